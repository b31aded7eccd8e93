// The toolkit's start on the user-interface thread.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

// The calling thread becomes the user-interface thread first, so later steps run as on it; only a
// failed window-class registration stops start-up, and StartInvoking gives the final result.
bool Initialize() {
    BecomeUiThread();
    InstallMessageFilter();
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    OleInitialize(nullptr);
    if (!RegisterWindowClass()) return false;
    RegisterPictureClass();
    return StartInvoking();
}

}  // namespace pg::ui

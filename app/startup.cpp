#include "app/startup.h"

#include "app/main_window.h"
#include "app/shared_state.h"
#include "platform/ui/ui.h"

namespace pg {

int RunStartup() {
    if (!ui::Initialize()) return 0;
    ProcessListCache().clear();
    ui::SetExitRoutine(ReleaseSharedState);
    ui::CreateFromLayout(MainWindowLayout(), MainWindowEvents());
    ui::RunMessageLoop();  // runs the exit routine at its end
    return 0;
}

}  // namespace pg

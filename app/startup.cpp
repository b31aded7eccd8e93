#include "app/startup.h"

#include "app/main_window.h"
#include "app/shared_state.h"
#include "platform/ui/ui.h"

namespace pg {

int RunStartup() {
    if (!ui::Initialize()) return 0;  // no window can be made
    ProcessListCache().clear();
    ui::SetExitRoutine(ReleaseSharedState);
    ui::CreateFromLayout(MainWindowLayout(), MainWindowEvents());
    ui::RunMessageLoop();  // runs the exit routine and ends the process with exit code 0
}

}  // namespace pg

#include "app/startup.h"

#include "app/main_window.h"
#include "app/shared_state.h"
#include "platform/ui/ui.h"
#include "programs/add_program_window.h"

namespace pg {

namespace {
// Exit code of a start-up that could not bring up the main window.
constexpr int kNoMainWindow = 1;
}  // namespace

int RunStartup() {
    if (!ui::Initialize()) return kNoMainWindow;
    ProcessListCache().clear();
    ui::SetExitRoutine(ReleaseSharedState);
    // The dialog's names are checked now rather than when it first opens.
    ui::DeclareWindow(AddProgramWindowLayout(), AddProgramWindowEvents());
    if (!ui::CreateFromLayout(MainWindowLayout(), MainWindowEvents())) {
        ReleaseSharedState();
        return kNoMainWindow;
    }
    ui::RunMessageLoop();  // runs the exit routine and ends the process with exit code 0
}

}  // namespace pg

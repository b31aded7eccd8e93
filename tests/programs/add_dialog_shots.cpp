// Screenshots of the add dialog for people to look at (tools/screenshots.sh runs it
// in both code pages): the dialog as it opens, filled by the finder, and during a
// finder drag. Usage: add_dialog_shots.exe LINUX_DIR NAME_SUFFIX
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/programs/add_dialog_driver.h"
#include "tests/support/ui_driver.h"

using namespace pg::test;

namespace {

bool Shot(const std::string& dir, const std::string& name) {
    // Let the last drawing reach the screen.
    Sleep(300);
    const std::string file = dir + "/" + name + ".png";
    if (!RunUnix("import -window root " + file)) return false;
    std::printf("%s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: add_dialog_shots LINUX_DIR SUFFIX\n");
        return 2;
    }
    const std::string dir = argv[1], suffix = argv[2];
    Guardian guardian;
    if (!guardian.Start()) return 1;
    AddDialog d = OpenAddDialog(guardian);
    if (!d.complete()) return 1;
    WaitFor([&] { return ComboCount(d.combo) > 0; });
    bool ok = Shot(dir, "add-dialog-" + suffix);

    // The finder dragged onto the dialog's own 添加 button and held there.
    RunXdotool("mousemove" + XdoPoint(d.finder, 16, 16) + " mousedown 1");
    RunXdotool("mousemove" + XdoPoint(d.top, 250, 100) + " sleep 0.2 mousemove" + XdoPoint(d.add, 40, 10) +
               " sleep 0.2 mousemove" + XdoPoint(d.add, 41, 10));
    WaitFor([&] { return Text(d.cls) == L"Button" && Text(d.title) == L"添加"; });
    ok = Shot(dir, "add-dialog-dragging-" + suffix) && ok;
    RunXdotool("mouseup 1 mousemove" + XdoPoint(d.top, 300, 100));
    WaitFor([&] { return CaptureHolder(d.top) == nullptr; });
    ok = Shot(dir, "add-dialog-filled-" + suffix) && ok;
    CancelAddDialog(d);
    guardian.Close();
    return ok ? 0 : 1;
}

#include "programs/add_program.h"

#include "programs/program_path.h"
#include "text/text.h"

namespace pg {

namespace {
// The finder's timer runs at the shortest period the system allows.
constexpr int kFinderPeriodMs = 1;
}  // namespace

std::string ProcessItemText(ProcessId id, std::string_view exe_name) {
    return "[" + std::to_string(id) + "]" + std::string(exe_name);
}

void RefreshProcessList(AddDialogControls& controls, AddDialogSystem& system, std::vector<ProcessEntry>& cache) {
    controls.ClearProcesses();
    controls.SetPathText("");
    cache = system.ListProcesses();
    for (const ProcessEntry& entry : cache)
        controls.AddProcess(ProcessItemText(entry.id, entry.exe_name), static_cast<std::int32_t>(entry.id));
}

void OnProcessChosen(AddDialogControls& controls, AddDialogSystem& system) {
    controls.SetTitleText("");
    controls.SetClassText("");
    const int index = controls.ProcessSelection();
    const std::int32_t id = controls.ProcessValue(index);
    controls.SetPathText(index < 0 ? std::string() : system.ProcessPathById(static_cast<ProcessId>(id)));
}

void OnFilesDropped(AddDialogControls& controls, AddDialogSystem& system, std::string_view dropped) {
    if (SplitText(dropped, "\r\n").size() >= 2) {
        system.ShowMessage(kSingleFileMessage);
        return;
    }
    controls.SetPathText(dropped);
}

void OnFinderPressed(AddDialogControls& controls, AddDialogSystem& system, FinderState& finder) {
    // The pointer keeps the finder image: it was set over the box, and the capture keeps it.
    controls.ShowFinderPicture(false);
    system.CaptureMouse(controls.FinderWindow());
    finder.dragging = 1;
}

void OnFinderTick(AddDialogControls& controls, AddDialogSystem& system, FinderState& finder) {
    controls.SetTimerPeriod(0);
    // Any non-zero state counts: a press since the last call counts as held.
    const bool held = system.LeftButtonHeld();
    if (held && finder.dragging) {
        const WindowHandle w = system.WindowUnderCursor();
        if (w != finder.last_window) {
            controls.SetTitleText(system.WindowTitle(w));
            controls.SetClassText(system.WindowClassName(w));
            controls.SetPathText(system.WindowProcessPath(w));
            controls.SetProcessText(system.WindowProcessName(w));
        }
        system.HighlightWindow(w, kFinderPenWidth, kFinderPenColour);
        finder.last_window = w;
    } else if (!held && finder.dragging) {
        finder.dragging = 0;
        system.ReleaseMouse();
        controls.ShowFinderPicture(true);
    }
    controls.SetTimerPeriod(kFinderPeriodMs);
}

void AddProgram(AddDialogControls& controls, AddDialogSystem& system) {
    const std::string path = controls.PathText();
    // "?" and "*" are no part of any file name: they are the marks of characters
    // that GBK cannot hold, and FindFirstFile would take them for wildcards.
    if (FindText(path, "?") != -1 || FindText(path, "*") != -1 || !system.FileExists(path)) {
        system.ShowMessage(kInvalidPathMessage);
        return;
    }
    GuardedProgram row;
    row.number = std::to_string(system.NextFreeProgramNumber());
    row.title = controls.TitleText();
    row.class_name = controls.ClassText();
    row.file_name = FileNameFromPath(path);
    row.directory = DirectoryFromPath(path);
    // The section first, then the whole row: a monitor pass never meets the row
    // before its section, nor a row without its path. A refused write is not
    // reported, and the row goes in all the same.
    system.WriteProfileValue(row.number, "窗口标题", row.title);
    system.WriteProfileValue(row.number, "窗口类名", row.class_name);
    system.WriteProfileValue(row.number, "文件名称", row.file_name);
    system.WriteProfileValue(row.number, "运行目录", row.directory);
    system.AppendProgram(std::move(row));
    controls.Close();
}

}  // namespace pg

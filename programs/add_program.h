// The add-program dialog's routines, written against two small interfaces so that
// they run the same on the dialog and in tests: the dialog's controls, and what the
// dialog asks of the rest of the system. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/process_queries.h"
#include "platform/window/window.h"
#include "programs/program_table.h"

namespace pg {

inline constexpr char kInvalidPathMessage[] = "无效参数！";
inline constexpr char kSingleFileMessage[] = "只能拖放单个文件！";
inline constexpr char kMessageCaption[] = "信息：";
// The finder frames the window under the cursor with a red pen this wide.
inline constexpr int kFinderPenWidth = 4;
inline constexpr std::uint32_t kFinderPenColour = 255;

class AddDialogControls {
public:
    virtual ~AddDialogControls() = default;
    // 组合框_进程列表: items with the process id as value, and its edit field.
    virtual void ClearProcesses() = 0;  // items and edit text at once
    virtual void AddProcess(std::string_view text, std::int32_t value) = 0;
    virtual int ProcessSelection() = 0;                // -1 for none
    virtual std::int32_t ProcessValue(int index) = 0;  // -1 out of range
    virtual void SetProcessText(std::string_view text) = 0;
    // 编辑框_进程路径, 编辑框_窗口标题, 编辑框_窗口类名.
    virtual std::string PathText() = 0;
    virtual void SetPathText(std::string_view text) = 0;
    virtual std::string TitleText() = 0;
    virtual void SetTitleText(std::string_view text) = 0;
    virtual std::string ClassText() = 0;
    virtual void SetClassText(std::string_view text) = 0;
    // 图片框1, the finder: its picture shown or taken away, and its window.
    virtual void ShowFinderPicture(bool shown) = 0;
    virtual WindowHandle FinderWindow() = 0;
    // 时钟1: 0 stops it, a positive period starts it again.
    virtual void SetTimerPeriod(int milliseconds) = 0;
    virtual void Close() = 0;
};

class AddDialogSystem {
public:
    virtual ~AddDialogSystem() = default;
    virtual std::vector<ProcessEntry> ListProcesses() = 0;
    virtual std::string ProcessPathById(ProcessId id) = 0;
    // The finder: GetAsyncKeyState (VK_LBUTTON) is not 0, the window queries, the
    // frame and the mouse capture.
    virtual bool LeftButtonHeld() = 0;
    virtual WindowHandle WindowUnderCursor() = 0;
    virtual std::string WindowTitle(WindowHandle window) = 0;
    virtual std::string WindowClassName(WindowHandle window) = 0;
    virtual std::string WindowProcessPath(WindowHandle window) = 0;
    virtual std::string WindowProcessName(WindowHandle window) = 0;
    virtual void HighlightWindow(WindowHandle window, int pen_width, std::uint32_t colour) = 0;
    virtual void CaptureMouse(WindowHandle window) = 0;
    virtual void ReleaseMouse() = 0;
    // Adding: the file test, the configuration file and the program table.
    virtual bool FileExists(std::string_view path) = 0;
    virtual int NextFreeProgramNumber() = 0;
    virtual bool WriteProfileValue(std::string_view section, std::string_view key, std::string_view value) = 0;
    virtual void AppendProgram(GuardedProgram row) = 0;
    // A task-modal message box without owner, captioned "信息：", with the exclamation icon.
    virtual void ShowMessage(std::string_view text) = 0;
};

// The finder's shared state (FinderDragging, FinderLastWindow). The last window is
// never reset, not between drags nor between openings of the dialog.
struct FinderState {
    int& dragging;
    WindowHandle& last_window;
};

// "[" + decimal id + "]" + executable name, e.g. [4321]notepad.exe.
std::string ProcessItemText(ProcessId id, std::string_view exe_name);

// At creation and on "刷新": empties the combo box and the path field (title and
// class stay), keeps the new process list in `cache` and lists it in snapshot order.
void RefreshProcessList(AddDialogControls& controls, AddDialogSystem& system, std::vector<ProcessEntry>& cache);
// A list item picked: title and class cleared, the picked process's path.
void OnProcessChosen(AddDialogControls& controls, AddDialogSystem& system);
// Files dropped on the path field: `dropped` is one path, or every path followed by
// CR LF when several came.
void OnFilesDropped(AddDialogControls& controls, AddDialogSystem& system, std::string_view dropped);
// Left button down on the finder.
void OnFinderPressed(AddDialogControls& controls, AddDialogSystem& system, FinderState& finder);
// A tick of 时钟1. The timer is stopped first and started again last, so the tick
// cannot run again inside the frame's wait, which handles messages.
void OnFinderTick(AddDialogControls& controls, AddDialogSystem& system, FinderState& finder);
// "添加": the path must name an existing file or folder; the section's four keys are
// written first, then the row goes into the table whole, then the dialog closes.
void AddProgram(AddDialogControls& controls, AddDialogSystem& system);

}  // namespace pg

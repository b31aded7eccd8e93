/*
 * Builds the add-program dialog from a fixed layout of fourteen controls and a table that binds
 * their events to the routines in programs/add_program.h. Every handler builds a fresh
 * DialogControls and DialogSystem on the stack. These adapters hold no state and look up each
 * control by name on every call, so the routines see only the two interfaces. The process list
 * cache and the finder's dragging flag and last window are kept outside the dialog, so they last
 * across openings of it. OpenAddProgramDialog runs this layout and these events modally.
 */
#include "programs/add_program_window.h"

#include <vector>

#include "app/shared_state.h"
#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "inspect/process_queries.h"
#include "inspect/window_queries.h"
#include "platform/files/files.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "programs/add_program.h"
#include "programs/program_table.h"

namespace pg {

namespace {

using ui::Kind;
using namespace add_dialog;

// The timer starts at a 1 ms period, the same period OnFinderTick restarts it with after each
// tick.
constexpr ui::ControlLayout kControls[] = {
    {Kind::PictureBox, kFinder, nullptr, 20, 20, 32, 32},
    {.kind = Kind::Timer, .name = kTimer, .parent = nullptr, .x = 0, .y = 0, .width = 0, .height = 0, .period = 1},
    {Kind::Label, kProcessLabel, nullptr, 70, 20, 60, 20, "进程名称："},
    {Kind::ComboBox, kProcessCombo, nullptr, 130, 20, 170, 20},
    {Kind::Button, kRefreshButton, nullptr, 300, 20, 50, 20, "刷新"},
    {Kind::Label, kPathLabel, nullptr, 70, 50, 60, 20, "进程路径："},
    {Kind::EditBox, kPathField, nullptr, 128, 50, 220, 20, "", ui::kReadOnly},
    {Kind::Label, kTitleLabel, nullptr, 70, 80, 60, 20, "窗口标题："},
    {Kind::EditBox, kTitleField, nullptr, 130, 80, 220, 20, "", ui::kReadOnly},
    {Kind::Label, kClassLabel, nullptr, 70, 110, 60, 20, "窗口类名："},
    {Kind::EditBox, kClassField, nullptr, 130, 110, 220, 20, "", ui::kReadOnly},
    {Kind::Button, kAddButton, nullptr, 120, 150, 80, 20, "添加"},
    {Kind::Button, kCancelButton, nullptr, 220, 150, 80, 20, "取消"},
    {Kind::DropTarget, kDropTarget, nullptr, 0, 0, 0, 0},
};

constexpr ui::WindowLayout kLayout{
    kAddProgramWindow, "", 380, 220, ui::kCentered | ui::kMinimizeBox, kControls,
};

// No control handle is kept: each call finds the control again by the dialog's name and its own
// name.
ui::Control Get(const char* name) { return ui::Find(kAddProgramWindow, name); }

// Forwards each interface call to the ui call on the named control, so the dialog routines never
// touch the toolkit directly.
class DialogControls : public AddDialogControls {
public:
    void ClearProcesses() override { ui::ComboReset(Get(kProcessCombo)); }
    void AddProcess(std::string_view text, std::int32_t value) override {
        ui::ComboAddItem(Get(kProcessCombo), text, value);
    }
    int ProcessSelection() override { return ui::ComboSelection(Get(kProcessCombo)); }
    std::int32_t ProcessValue(int index) override { return ui::ComboItemValue(Get(kProcessCombo), index); }
    void SetProcessText(std::string_view text) override { ui::SetText(Get(kProcessCombo), text); }
    std::string PathText() override { return ui::GetText(Get(kPathField)); }
    void SetPathText(std::string_view text) override { ui::SetText(Get(kPathField), text); }
    std::string TitleText() override { return ui::GetText(Get(kTitleField)); }
    void SetTitleText(std::string_view text) override { ui::SetText(Get(kTitleField), text); }
    std::string ClassText() override { return ui::GetText(Get(kClassField)); }
    void SetClassText(std::string_view text) override { ui::SetText(Get(kClassField), text); }
    // Shown means the finder cursor image from the resource; hidden means an empty picture, so the
    // box looks empty while the capture keeps the cursor.
    void ShowFinderPicture(bool shown) override {
        ui::SetPicture(Get(kFinder), shown ? ui::ResourceData(kFinderCursorResource) : std::string());
    }
    WindowHandle FinderWindow() override { return ui::ControlWindow(Get(kFinder)); }
    void SetTimerPeriod(int milliseconds) override { ui::SetTimerPeriod(Get(kTimer), milliseconds); }
    void Close() override { ui::CloseWindow(kAddProgramWindow); }
};

// Forwards each request to the free functions of the inspect, platform, config and program-table
// code. Profile writes always go to ConfigPath().
class DialogSystem : public AddDialogSystem {
public:
    std::vector<ProcessEntry> ListProcesses() override { return pg::ListProcesses(); }
    std::string ProcessPathById(ProcessId id) override { return pg::ProcessPathById(id); }
    bool LeftButtonHeld() override { return platform::LeftButtonHeld(); }
    WindowHandle WindowUnderCursor() override { return pg::WindowUnderCursor(); }
    std::string WindowTitle(WindowHandle w) override { return pg::WindowTitle(w); }
    std::string WindowClassName(WindowHandle w) override { return pg::WindowClassName(w); }
    std::string WindowProcessPath(WindowHandle w) override { return pg::WindowProcessPath(w); }
    std::string WindowProcessName(WindowHandle w) override { return pg::WindowProcessName(w); }
    void HighlightWindow(WindowHandle w, int width, std::uint32_t colour) override {
        pg::HighlightWindow(w, width, colour);
    }
    void CaptureMouse(WindowHandle w) override { pg::CaptureMouse(w); }
    void ReleaseMouse() override { pg::ReleaseMouse(); }
    bool FileExists(std::string_view path) override { return pg::FileExists(path); }
    int NextFreeProgramNumber() override { return pg::NextFreeProgramNumber(); }
    bool WriteProfileValue(std::string_view section, std::string_view key, std::string_view value) override {
        return pg::WriteProfileValue(ConfigPath(), section, key, value);
    }
    // The row goes into the shared Programs() table, whose listener (set by ShowProgramTable)
    // tells the main window's list to catch up.
    void AppendProgram(GuardedProgram row) override { Programs().Append(std::move(row)); }
    void ShowMessage(std::string_view text) override {
        ui::ShowMessageBox(text, kMessageCaption, ui::kMessageOk | ui::kMessageExclamation | ui::kMessageTaskModal);
    }
};

// Runs both when the dialog is created and from the refresh button, and refills the shared
// ProcessListCache each time.
void Refresh() {
    DialogControls controls;
    DialogSystem system;
    RefreshProcessList(controls, system, ProcessListCache());
}

// The pointer set over the finder here is the image that the mouse capture in OnFinderPressed
// keeps while dragging.
void OnCreated() {
    // The pointer first, then the picture: the same cursor image serves as both.
    const std::string image = ui::ResourceData(kFinderCursorResource);
    ui::SetPointer(Get(kFinder), image);
    ui::SetPicture(Get(kFinder), image);
    ui::BindDropTarget(Get(kDropTarget), Get(kPathField));  // files land on the path field only
    Refresh();
}

// The drop target is bound to the path field, so the dropped text only ever reaches
// OnFilesDropped.
void Dropped(const std::string& text) {
    DialogControls controls;
    DialogSystem system;
    OnFilesDropped(controls, system, text);
}

// Turns a two-interface routine into a plain no-argument function for the event table, with fresh
// adapters built on each event.
template <void (*Routine)(AddDialogControls&, AddDialogSystem&)>
void With() {
    DialogControls controls;
    DialogSystem system;
    Routine(controls, system);
}

// FinderState holds references to FinderDragging and FinderLastWindow, so a drag started by the
// button press is still seen by later timer ticks.
template <void (*Routine)(AddDialogControls&, AddDialogSystem&, FinderState&)>
void WithFinder() {
    DialogControls controls;
    DialogSystem system;
    FinderState finder{FinderDragging, FinderLastWindow};
    Routine(controls, system, finder);
}

// The static vector is built once, on the first call, and the same object then backs both RunModal
// and the span given out by AddProgramWindowEvents.
const std::vector<ui::EventBinding>& Events() {
    static const std::vector<ui::EventBinding> events = {
        {kAddProgramWindow, ui::Event::Created, OnCreated},
        {kRefreshButton, ui::Event::Clicked, Refresh},
        {kProcessCombo, ui::Event::ItemChosen, With<OnProcessChosen>},
        // Nothing is typed into the combo box, and only the mouse picks its items.
        {.source = kProcessCombo, .event = ui::Event::KeyDown, .filter = [] { return false; }},
        {.source = kProcessCombo, .event = ui::Event::RightButtonDown, .filter = [] { return false; }},
        {.source = kDropTarget, .event = ui::Event::FileDropped, .dropped = Dropped},
        {kFinder, ui::Event::LeftButtonDown, WithFinder<OnFinderPressed>},
        {kTimer, ui::Event::Tick, WithFinder<OnFinderTick>},
        {kAddButton, ui::Event::Clicked, With<AddProgram>},
        {kCancelButton, ui::Event::Clicked, [] { ui::CloseWindow(kAddProgramWindow); }},
    };
    return events;
}

}  // namespace

// The layout and the events are exposed so that the toolkit and the tests can check control names
// against them.
const ui::WindowLayout& AddProgramWindowLayout() { return kLayout; }
std::span<const ui::EventBinding> AddProgramWindowEvents() { return Events(); }

// Blocks until the dialog closes, whether through AddProgram or the cancel button.
void OpenAddProgramDialog() { ui::RunModal(kLayout, Events()); }

}  // namespace pg

/*
 * Builds the main window from constant data: a table of controls, a menu and a table that binds
 * events by control name to handlers. MainWindowLayout and MainWindowEvents give these to the
 * user-interface toolkit, which creates the window and calls the handlers. On creation, the
 * handler sets ConfigPath first, then loads the mail settings, binds the list to the program table
 * and only then starts the list loader on its own thread. A right click in the list shows only the
 * one menu item that fits the current selection.
 */
#include "app/main_window.h"

#include <vector>

#include "config/config_path.h"
#include "mail/mail_settings.h"
#include "mail/smtp_buttons.h"
#include "monitor/monitor_button.h"
#include "platform/thread/thread.h"
#include "platform/ui/ui.h"
#include "programs/add_program_window.h"
#include "programs/program_list.h"

namespace pg {

namespace {

using ui::Kind;
using namespace main_window;

// Headers and pixel widths of the list, left to right. The five visible columns take 4 × 100 + 160
// = 560 of the list's 580 pixels, and the first column takes none.
constexpr ui::Column kListColumns[] = {
    {"ID", 0},  // hidden, but it holds the program number of every row
    {"窗口标题", 100},
    {"窗口类名", 100},
    {"文件名称", 100},
    {"运行目录", 100},
    {"状态", 160},
};

// The tab titles are also page names: the list names kListPage as its parent and the mail group
// names kSettingsPage.
constexpr const char* kPageTitles[] = {kListPage, kSettingsPage};
// The only entry in the server combo box. Choosing it fires ItemChosen, which is bound to
// ApplyMailPreset.
constexpr const char* kSmtpHosts[] = {"smtp.qq.com"};

// Each entry gives the kind, name, parent, position and size, then text, items, picture or
// columns. A null parent puts the control on the window itself. A named parent puts it inside that
// tab page or group box, so the labels and fields below sit inside the mail group.
constexpr ui::ControlLayout kControls[] = {
    {Kind::Button, kMonitorButton, nullptr, 20, 20, 80, 20, "监视"},
    {.kind = Kind::PictureBox, .name = kMailPicture, .parent = nullptr, .x = 120, .y = 20, .width = 20, .height = 20,
     .picture = "ENVELOPE"},
    {Kind::Label, kMailStatus, nullptr, 142, 20, 316, 20, "发信服务：等待连接"},
    {.kind = Kind::TabControl, .name = kTabs, .parent = nullptr, .x = 20, .y = 50, .width = 580, .height = 252,
     .items = kPageTitles},
    {.kind = Kind::ListView, .name = kProgramList, .parent = kListPage, .x = 0, .y = 22, .width = 580, .height = 230,
     .columns = kListColumns},
    {Kind::GroupBox, kMailGroup, kSettingsPage, 10, 30, 320, 210, "异常通知"},
    {Kind::Label, kServerLabel, kMailGroup, 20, 20, 70, 20, "SMTP服务器："},
    {.kind = Kind::ComboBox, .name = kServerField, .parent = kMailGroup, .x = 90, .y = 20, .width = 150, .height = 20,
     .items = kSmtpHosts},
    {Kind::Label, kPortLabel, kMailGroup, 20, 50, 70, 20, "服务器端口："},
    {Kind::EditBox, kPortField, kMailGroup, 90, 50, 150, 20},
    {Kind::Label, kUserLabel, kMailGroup, 20, 80, 70, 20, "　　用户名："},
    {Kind::EditBox, kUserField, kMailGroup, 90, 80, 150, 20},
    {Kind::Label, kPasswordLabel, kMailGroup, 20, 110, 70, 20, "　　　密码："},
    // Masked: the password is not shown to whoever looks at the screen.
    {Kind::EditBox, kPasswordField, kMailGroup, 90, 110, 150, 20, "", ui::kPassword},
    {Kind::Label, kMailboxLabel, kMailGroup, 20, 140, 70, 20, "　收信邮箱："},
    {Kind::EditBox, kMailboxField, kMailGroup, 90, 140, 150, 20},
    {Kind::Button, kConnectButton, kMailGroup, 240, 20, 60, 20, "连接"},
    {Kind::Button, kTestButton, kMailGroup, 240, 140, 60, 20, "测试"},
    {Kind::Button, kSaveButton, kMailGroup, 100, 175, 90, 20, "保存参数"},
};

// Both items live in one menu, and OnListRightClick hides whichever does not fit before showing
// it.
constexpr const char* kMenuItems[] = {kAddItem, kRemoveItem};
constexpr ui::MenuLayout kMenu{"菜单", true, kMenuItems};

// Window name, title, width 630 and height 370, centred with a minimize box, then the controls and
// the menu.
constexpr ui::WindowLayout kLayout{
    kMainWindow,
    "Kavrel进程守护1.0(Brenhollow论坛)",
    630,
    370,
    ui::kCentered | ui::kMinimizeBox,
    kControls,
    &kMenu,
};

// The bindings hold handler objects, so they cannot be constexpr. A function-local static builds
// them once, on the first call, and keeps them alive until exit, so the span from MainWindowEvents
// never dangles.
const std::vector<ui::EventBinding>& Events() {
    static const std::vector<ui::EventBinding> events = {
        {kMainWindow, ui::Event::Created, OnMainWindowCreated},
        {kProgramList, ui::Event::RightClick, OnListRightClick},
        {kAddItem, ui::Event::MenuChosen, OpenAddProgramDialog},
        {kRemoveItem, ui::Event::MenuChosen, RemoveSelectedProgram},
        {kMonitorButton, ui::Event::Clicked, ToggleMonitoring},
        {kServerField, ui::Event::ItemChosen, ApplyMailPreset},
        {kConnectButton, ui::Event::Clicked, ToggleSmtpSession},
        {kTestButton, ui::Event::Clicked, SendTestMail},
        {kSaveButton, ui::Event::Clicked, SaveMailSettings},
    };
    return events;
}

}  // namespace

const ui::WindowLayout& MainWindowLayout() { return kLayout; }
std::span<const ui::EventBinding> MainWindowEvents() { return Events(); }

// The loader thread is started last, after ConfigPath is set and the list is bound to the program
// table, so this handler returns without waiting for the program list to be read.
void OnMainWindowCreated() {
    SetConfigPath(LocateConfigPath());
    LoadMailSettings();
    ShowProgramTable();
    StartThread(LoadProgramList);  // a failed start leaves the list empty, as documented
}

// A result of -1 means no row is selected. In that case only Add is shown; with any row selected,
// only Remove is shown.
void OnListRightClick() {
    int sel = ui::ListSelection(ui::Find(kMainWindow, main_window::kProgramList));
    ui::SetMenuItemVisible(kMainWindow, main_window::kAddItem, sel == -1);
    ui::SetMenuItemVisible(kMainWindow, main_window::kRemoveItem, sel != -1);
    ui::ShowPopupMenu(kMainWindow);
}

}  // namespace pg

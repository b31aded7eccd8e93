#include "app/main_window.h"

#include <vector>

#include "app/pending_handlers.h"
#include "config/config_path.h"
#include "mail/mail_settings.h"
#include "mail/smtp_buttons.h"
#include "platform/thread/thread.h"
#include "platform/ui/ui.h"
#include "programs/add_program_window.h"
#include "programs/program_list.h"

namespace pg {

namespace {

using ui::Kind;

constexpr ui::Column kListColumns[] = {
    {"ID", 0},  // hidden, but it holds the program number of every row
    {"窗口标题", 100},
    {"窗口类名", 100},
    {"文件名称", 100},
    {"运行目录", 100},
    {"状态", 160},
};

constexpr const char* kPages[] = {"程序列表", "设置"};
constexpr const char* kSmtpHosts[] = {"smtp.qq.com"};

constexpr ui::ControlLayout kControls[] = {
    {Kind::Button, "按钮1", nullptr, 20, 20, 80, 20, "监视"},
    {.kind = Kind::PictureBox, .name = "图片框1", .parent = nullptr, .x = 120, .y = 20, .width = 20, .height = 20,
     .picture = "ENVELOPE"},
    {Kind::Label, "透明标签6", nullptr, 142, 20, 316, 20, "发信服务：等待连接"},
    {.kind = Kind::TabControl, .name = "高级选择夹1", .parent = nullptr, .x = 20, .y = 50, .width = 580, .height = 252,
     .items = kPages},
    {.kind = Kind::ListView, .name = "超级列表框1", .parent = "程序列表", .x = 0, .y = 22, .width = 580, .height = 230,
     .columns = kListColumns},
    {Kind::GroupBox, "分组框1", "设置", 10, 30, 320, 210, "异常通知"},
    {Kind::Label, "透明标签1", "分组框1", 20, 20, 70, 20, "SMTP服务器："},
    {.kind = Kind::ComboBox, .name = "组合框1", .parent = "分组框1", .x = 90, .y = 20, .width = 150, .height = 20,
     .items = kSmtpHosts},
    {Kind::Label, "透明标签2", "分组框1", 20, 50, 70, 20, "服务器端口："},
    {Kind::EditBox, "编辑框1", "分组框1", 90, 50, 150, 20},
    {Kind::Label, "透明标签3", "分组框1", 20, 80, 70, 20, "　　用户名："},
    {Kind::EditBox, "编辑框2", "分组框1", 90, 80, 150, 20},
    {Kind::Label, "透明标签4", "分组框1", 20, 110, 70, 20, "　　　密码："},
    // Masked: the password is not shown to whoever looks at the screen.
    {Kind::EditBox, "编辑框3", "分组框1", 90, 110, 150, 20, "", ui::kPassword},
    {Kind::Label, "透明标签5", "分组框1", 20, 140, 70, 20, "　收信邮箱："},
    {Kind::EditBox, "编辑框4", "分组框1", 90, 140, 150, 20},
    {Kind::Button, "按钮4", "分组框1", 240, 20, 60, 20, "连接"},
    {Kind::Button, "按钮3", "分组框1", 240, 140, 60, 20, "测试"},
    {Kind::Button, "按钮2", "分组框1", 100, 175, 90, 20, "保存参数"},
};

constexpr const char* kMenuItems[] = {"添加", "移除"};
constexpr ui::MenuLayout kMenu{"菜单", true, kMenuItems};

constexpr ui::WindowLayout kLayout{
    kMainWindow,
    "Kavrel进程守护1.0(Brenhollow论坛)",
    630,
    370,
    ui::kCentered | ui::kMinimizeBox,
    kControls,
    &kMenu,
};

const std::vector<ui::EventBinding>& Events() {
    static const std::vector<ui::EventBinding> events = {
        {kMainWindow, ui::Event::Created, OnMainWindowCreated},
        {"超级列表框1", ui::Event::RightClick, OnListRightClick},
        {"添加", ui::Event::MenuChosen, OpenAddProgramDialog},
        {"移除", ui::Event::MenuChosen, RemoveSelectedProgram},
        {"按钮1", ui::Event::Clicked, ToggleMonitoring},
        {"组合框1", ui::Event::ItemChosen, ApplyMailPreset},
        {"按钮4", ui::Event::Clicked, ToggleSmtpSession},
        {"按钮3", ui::Event::Clicked, SendTestMail},
        {"按钮2", ui::Event::Clicked, SaveMailSettings},
    };
    return events;
}

}  // namespace

const ui::WindowLayout& MainWindowLayout() { return kLayout; }
std::span<const ui::EventBinding> MainWindowEvents() { return Events(); }

void OnMainWindowCreated() {
    SetConfigPath(LocateConfigPath());
    LoadMailSettings();
    ShowProgramTable();
    StartThread(LoadProgramList);  // a failed start leaves the list empty, as documented
}

void OnListRightClick() {
    int sel = ui::ListSelection(ui::Find(kMainWindow, "超级列表框1"));
    ui::SetMenuItemVisible(kMainWindow, "添加", sel == -1);
    ui::SetMenuItemVisible(kMainWindow, "移除", sel != -1);
    ui::ShowPopupMenu(kMainWindow);
}

}  // namespace pg

// The main window's name and the names in its layout (app/main_window.cpp): its
// controls, its tab pages and its menu items. Whatever finds a control of the main
// window or binds an event to one takes the name from here, so a misspelt name
// does not compile; the toolkit checks the names against the layout besides.
#pragma once

namespace pg {

inline constexpr char kMainWindow[] = "MainWindow";

namespace main_window {

inline constexpr char kMonitorButton[] = "按钮1";   // 监视 / 停止
inline constexpr char kMailPicture[] = "图片框1";   // the envelope
inline constexpr char kMailStatus[] = "透明标签6";  // 发信服务：...
inline constexpr char kTabs[] = "高级选择夹1";
inline constexpr char kListPage[] = "程序列表";     // tab page titles
inline constexpr char kSettingsPage[] = "设置";
inline constexpr char kProgramList[] = "超级列表框1";
inline constexpr char kMailGroup[] = "分组框1";     // 异常通知
inline constexpr char kServerLabel[] = "透明标签1";
inline constexpr char kServerField[] = "组合框1";
inline constexpr char kPortLabel[] = "透明标签2";
inline constexpr char kPortField[] = "编辑框1";
inline constexpr char kUserLabel[] = "透明标签3";
inline constexpr char kUserField[] = "编辑框2";
inline constexpr char kPasswordLabel[] = "透明标签4";
inline constexpr char kPasswordField[] = "编辑框3";
inline constexpr char kMailboxLabel[] = "透明标签5";
inline constexpr char kMailboxField[] = "编辑框4";
inline constexpr char kConnectButton[] = "按钮4";   // 连接 / 断开
inline constexpr char kTestButton[] = "按钮3";      // 测试
inline constexpr char kSaveButton[] = "按钮2";      // 保存参数

// The list's context menu.
inline constexpr char kAddItem[] = "添加";
inline constexpr char kRemoveItem[] = "移除";

// Every control, in the layout's order (a test holds the layout to it).
inline constexpr const char* kControls[] = {
    kMonitorButton, kMailPicture, kMailStatus, kTabs, kProgramList, kMailGroup,
    kServerLabel,   kServerField, kPortLabel,  kPortField, kUserLabel, kUserField,
    kPasswordLabel, kPasswordField, kMailboxLabel, kMailboxField, kConnectButton, kTestButton,
    kSaveButton,
};

}  // namespace main_window
}  // namespace pg

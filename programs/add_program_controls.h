// The add dialog's name and the names in its layout (programs/add_program_window.cpp).
// Whatever finds a control of the dialog or binds an event to one takes the name
// from here; the toolkit checks the names against the layout besides.
#pragma once

namespace pg {

inline constexpr char kAddProgramWindow[] = "AddProgramWindow";

namespace add_dialog {

inline constexpr char kFinder[] = "图片框1";
inline constexpr char kTimer[] = "时钟1";  // the finder's drag
inline constexpr char kProcessLabel[] = "透明标签4";
inline constexpr char kProcessCombo[] = "组合框_进程列表";
inline constexpr char kRefreshButton[] = "按钮1";
inline constexpr char kPathLabel[] = "透明标签3";
inline constexpr char kPathField[] = "编辑框_进程路径";
inline constexpr char kTitleLabel[] = "透明标签1";
inline constexpr char kTitleField[] = "编辑框_窗口标题";
inline constexpr char kClassLabel[] = "透明标签2";
inline constexpr char kClassField[] = "编辑框_窗口类名";
inline constexpr char kAddButton[] = "按钮2";
inline constexpr char kCancelButton[] = "按钮3";
inline constexpr char kDropTarget[] = "拖放对象1";

// Every control, in the layout's order (a test holds the layout to it).
inline constexpr const char* kControls[] = {
    kFinder,     kTimer,      kProcessLabel, kProcessCombo, kRefreshButton, kPathLabel,  kPathField,
    kTitleLabel, kTitleField, kClassLabel,   kClassField,   kAddButton,     kCancelButton, kDropTarget,
};

}  // namespace add_dialog
}  // namespace pg

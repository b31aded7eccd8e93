// The guarded programs in 超级列表框1: filled from the configuration file at
// start, removed through the list's context menu.
#pragma once

namespace pg {

// The list-loader thread's routine: one row per section other than "发信参数",
// in file order.
void LoadProgramList();
// "移除": cuts the selected program's keys and section out of the file and
// deletes its row. Without a selection it does nothing.
void RemoveSelectedProgram();

}  // namespace pg

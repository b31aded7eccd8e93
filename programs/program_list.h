// The guarded programs in 超级列表框1: the program table shown by the list, filled
// from the configuration file at start, removed through the list's context menu.
#pragma once

namespace pg {

// Binds the list 超级列表框1 to the program table: it shows the table's rows and
// follows its changes. On the user-interface thread, before any other thread uses
// the table.
void ShowProgramTable();
// The list-loader thread's routine: one row per section other than "发信参数", in
// file order, read from one reading of the file and appended in one step.
void LoadProgramList();
// "移除": cuts the selected program's keys and section out of the file and removes
// its row. Without a selection it does nothing. User-interface thread.
void RemoveSelectedProgram();

}  // namespace pg

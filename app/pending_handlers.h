// Handlers bound on the main window whose work is not built yet; each does
// nothing until its own code replaces the stub in pending_handlers.cpp.
#pragma once

namespace pg {

void ToggleMonitoring();      // 按钮1
void OpenAddProgramDialog();  // menu item "添加"
void ToggleSmtpSession();     // 按钮4
void SendTestMail();          // 按钮3

}  // namespace pg

// Handlers bound on the main window whose work is built elsewhere. Until their own
// code is in the tree, each is a stub in pending_handlers.cpp that does nothing.
#pragma once

namespace pg {

void ToggleMonitoring();      // 按钮1
void OpenAddProgramDialog();  // menu item "添加"

}  // namespace pg

// The mail buttons come with the SMTP session code when it is in the tree.
#if __has_include("mail/smtp_buttons.h")
#include "mail/smtp_buttons.h"
#define PG_MAIL_BUTTONS_BUILT 1
#else
namespace pg {
void ToggleSmtpSession();  // 按钮4
void SendTestMail();       // 按钮3
}  // namespace pg
#endif

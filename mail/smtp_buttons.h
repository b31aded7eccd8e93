// The mail service on the main window: the handlers of 按钮4 and 按钮3, and the one
// way a mail is sent (the monitor thread calls it too).
#pragma once

#include <string_view>

namespace pg {

// Window's thread only. Each returns at once; the server is dealt with on a thread
// of its own while both buttons are off, and the outcome follows on the window.
void ToggleSmtpSession();  // 按钮4
void SendTestMail();       // 按钮3
// Reads 编辑框4, sends through the process's session, shows the outcome in 透明标签6;
// returns when the outcome is shown. Any thread.
void SendNotification(std::string_view subject, std::string_view body);

}  // namespace pg

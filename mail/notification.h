// The mail buttons and the status line: ToggleSmtpSession (按钮4), SendTestMail
// (按钮3) and SendNotification, written against two small interfaces so they run
// the same on the window and in tests.
#pragma once

#include <string>
#include <string_view>

namespace pg {

// The controls the mail service reads and writes. From a worker thread each call is
// carried out by the window's thread.
class MailControls {
public:
    virtual ~MailControls() = default;
    virtual std::string ConnectCaption() = 0;  // 按钮4
    virtual void SetConnectCaption(std::string_view text) = 0;
    virtual std::string ServerText() = 0;    // 组合框1
    virtual std::string PortText() = 0;      // 编辑框1
    virtual std::string UserText() = 0;      // 编辑框2
    virtual std::string PasswordText() = 0;  // 编辑框3
    virtual std::string MailboxText() = 0;   // 编辑框4
    virtual void SetStatus(std::string_view text) = 0;  // 透明标签6
};

// The mail facility: SmtpConnect, SmtpDisconnect, SmtpSendMail.
class MailFacility {
public:
    virtual ~MailFacility() = default;
    virtual bool Connect(std::string_view host, int port, std::string_view user, std::string_view password) = 0;
    virtual void Disconnect() = 0;
    virtual std::string SendMail(std::string_view subject, std::string_view body, std::string_view to,
                                 std::string_view from) = 0;
};

void ToggleSmtpSession(MailControls& controls, MailFacility& facility);
void SendNotification(MailControls& controls, MailFacility& facility, std::string_view subject,
                      std::string_view body);
void SendTestMail(MailControls& controls, MailFacility& facility);

}  // namespace pg

#include "mail/smtp_buttons.h"

#include "mail/notification.h"
#include "mail/smtp_facility.h"
#include "platform/ui/ui.h"

namespace pg {

namespace {

// The mail controls of the main window. From a worker thread each access is
// carried out by the window's thread; the routines in notification.cpp never
// make one while the session is taken.
class WindowControls : public MailControls {
public:
    std::string ConnectCaption() override { return ui::GetText(Get("按钮4")); }
    void SetConnectCaption(std::string_view text) override { ui::SetText(Get("按钮4"), text); }
    std::string ServerText() override { return ui::GetText(Get("组合框1")); }
    std::string PortText() override { return ui::GetText(Get("编辑框1")); }
    std::string UserText() override { return ui::GetText(Get("编辑框2")); }
    std::string PasswordText() override { return ui::GetText(Get("编辑框3")); }
    std::string MailboxText() override { return ui::GetText(Get("编辑框4")); }
    void SetStatus(std::string_view text) override { ui::SetText(Get("透明标签6"), text); }

private:
    static ui::Control Get(const char* name) { return ui::Find("MainWindow", name); }
};

}  // namespace

void ToggleSmtpSession() {
    WindowControls controls;
    ToggleSmtpSession(controls, ProcessMailFacility());
}

void SendTestMail() {
    WindowControls controls;
    SendTestMail(controls, ProcessMailFacility());
}

void SendNotification(std::string_view subject, std::string_view body) {
    WindowControls controls;
    SendNotification(controls, ProcessMailFacility(), subject, body);
}

}  // namespace pg

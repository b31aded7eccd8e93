#include "mail/smtp_buttons.h"

#include "mail/notification.h"
#include "mail/smtp_facility.h"
#include "platform/thread/thread.h"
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
    void SetButtonsEnabled(bool enabled) override {
        ui::SetEnabled(Get("按钮4"), enabled);
        ui::SetEnabled(Get("按钮3"), enabled);
    }

private:
    static ui::Control Get(const char* name) { return ui::Find("MainWindow", name); }
};

// One thread per operation, ended when the outcome is shown; its handle is not kept.
// A window closed meanwhile ends the process, and the thread with it.
class ThreadWorker : public MailWorker {
public:
    bool Start(std::function<void()> work, std::function<void()> done) override {
        return StartWorkerThread([work = std::move(work), done = std::move(done)] {
            work();
            ui::RunOnUiThread(done);
        });
    }
};

// Never destroyed: a worker may still be inside them while the process ends.
MailButtons& Buttons() {
    static MailButtons* buttons = new MailButtons(*new WindowControls, ProcessMailFacility(), *new ThreadWorker);
    return *buttons;
}

}  // namespace

void ToggleSmtpSession() { Buttons().ToggleSmtpSession(); }

void SendTestMail() { Buttons().SendTestMail(); }

void SendNotification(std::string_view subject, std::string_view body) {
    WindowControls controls;
    SendNotification(controls, ProcessMailFacility(), subject, body);
}

}  // namespace pg

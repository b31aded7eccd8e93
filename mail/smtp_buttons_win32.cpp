#include "mail/smtp_buttons.h"

#include "app/main_window_controls.h"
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
    std::string ConnectCaption() override { return ui::GetText(Get(main_window::kConnectButton)); }
    void SetConnectCaption(std::string_view text) override { ui::SetText(Get(main_window::kConnectButton), text); }
    std::string ServerText() override { return ui::GetText(Get(main_window::kServerField)); }
    std::string PortText() override { return ui::GetText(Get(main_window::kPortField)); }
    std::string UserText() override { return ui::GetText(Get(main_window::kUserField)); }
    std::string PasswordText() override { return ui::GetText(Get(main_window::kPasswordField)); }
    std::string MailboxText() override { return ui::GetText(Get(main_window::kMailboxField)); }
    void SetStatus(std::string_view text) override { ui::SetText(Get(main_window::kMailStatus), text); }
    void SetButtonsEnabled(bool enabled) override {
        ui::SetEnabled(Get(main_window::kConnectButton), enabled);
        ui::SetEnabled(Get(main_window::kTestButton), enabled);
    }

private:
    static ui::Control Get(const char* name) { return ui::Find(kMainWindow, name); }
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

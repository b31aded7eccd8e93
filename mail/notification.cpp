/*
 * Connects the mail buttons and the status line to a MailFacility through small interfaces.
 * SessionMailFacility adapts one SmtpSession and turns a failed connect into a reason text.
 * MailButtons::Run frames each button operation: it sets busy_, disables both buttons and shows a
 * progress text, then runs the network work through the MailWorker and finally the show step,
 * which puts the outcome on the controls and turns the buttons back on. The handlers read every
 * field before Run, and work and show share their result through a shared_ptr. SendNotification is
 * the blocking path; it does not use the busy flag.
 */
#include "mail/notification.h"

#include "mail/port_text.h"
#include "mail/smtp_session.h"
#include "mail/smtp_texts.h"

#include <memory>

namespace pg {

std::string SessionMailFacility::Connect(std::string_view host, int port, std::string_view user,
                                         std::string_view password) {
    if (session_.Connect(host, port, user, password)) return {};
    // Connects come one at a time from the buttons, so the reason read here is this
    // connect's own.
    std::string why = session_.LastError();
    // The session may fail without giving a reason; kErrConnectFailed then stands in as the shown
    // text.
    return why.empty() ? kErrConnectFailed : why;
}

void SessionMailFacility::Disconnect() { session_.Disconnect(); }

std::string SessionMailFacility::SendMail(std::string_view subject, std::string_view body, std::string_view to,
                                          std::string_view from) {
    return session_.SendMail(subject, body, to, from);
}

// Every control is read before the facility is called and written after it
// returns: the facility may wait for another thread that waits for the window.
void MailButtons::Run(const char* progress, std::function<void()> work, std::function<void()> show) {
    // Set before the worker starts, so a second click, also handled on the window's thread,
    // returns at the top of either handler.
    busy_ = true;
    controls_.SetButtonsEnabled(false);
    controls_.SetStatus(progress);
    auto done = [this, show = std::move(show)] {
        show();
        controls_.SetButtonsEnabled(true);
        busy_ = false;
    };
    // Without a thread the work is done here, as a blocking handler would.
    if (!worker_.Start(work, done)) {
        work();
        done();
    }
}

void MailButtons::ToggleSmtpSession() {
    if (busy_) return;
    // Any caption other than the connect caption counts as connected, so the click disconnects.
    if (controls_.ConnectCaption() != kCaptionConnect) {
        Run(kStatusDisconnecting, [this] { facility_.Disconnect(); },
            [this] {
                controls_.SetStatus(kStatusDisconnected);
                controls_.SetConnectCaption(kCaptionConnect);
            });
        return;
    }
    // The fields are read here, on the window's thread, and moved by value into the work lambda.
    const int port = PortFromText(controls_.PortText());
    std::string host = controls_.ServerText();
    std::string user = controls_.UserText();
    std::string password = controls_.PasswordText();
    // Work and show are separate function objects that may run on different threads; the shared
    // string carries the connect result from one to the other and lives until both are gone.
    auto error = std::make_shared<std::string>();
    Run(
        kStatusConnecting,
        [this, error, port, host = std::move(host), user = std::move(user), password = std::move(password)] {
            *error = facility_.Connect(host, port, user, password);
        },
        [this, error] {
            // On failure the caption stays on connect, so the next click tries again.
            if (!error->empty()) {
                controls_.SetStatus(kStatusPrefix + *error);
                return;
            }
            controls_.SetStatus(kStatusConnected);
            controls_.SetConnectCaption(kCaptionDisconnect);
        });
}

void MailButtons::SendTestMail() {
    if (busy_) return;
    std::string mailbox = controls_.MailboxText();
    auto result = std::make_shared<std::string>();
    Run(
        kStatusSending,
        [this, result, mailbox = std::move(mailbox)] {
            *result = facility_.SendMail(kNoticeSubject, kTestMailBody, mailbox, mailbox);
        },
        [this, result] { controls_.SetStatus(kStatusPrefix + (result->empty() ? kStatusSent : *result)); });
}

void SendNotification(MailControls& controls, MailFacility& facility, std::string_view subject,
                      std::string_view body) {
    const std::string mailbox = controls.MailboxText();
    std::string r = facility.SendMail(subject, body, mailbox, mailbox);
    // An empty result means the server took the mail.
    if (r.empty()) r = kStatusSent;
    controls.SetStatus(kStatusPrefix + r);
}

}  // namespace pg

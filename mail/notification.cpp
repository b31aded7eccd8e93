#include "mail/notification.h"

#include "mail/port_text.h"
#include "mail/smtp_texts.h"

namespace pg {

// Every control is read before the facility is called and written after it
// returns: the facility may wait for another thread that waits for the window.
void ToggleSmtpSession(MailControls& controls, MailFacility& facility) {
    if (controls.ConnectCaption() != kCaptionConnect) {
        facility.Disconnect();
        controls.SetStatus(kStatusDisconnected);
        controls.SetConnectCaption(kCaptionConnect);
        return;
    }
    const int port = PortFromText(controls.PortText());
    const std::string host = controls.ServerText();
    const std::string user = controls.UserText();
    const std::string password = controls.PasswordText();
    if (!facility.Connect(host, port, user, password)) return;
    controls.SetStatus(kStatusConnected);
    controls.SetConnectCaption(kCaptionDisconnect);
}

void SendNotification(MailControls& controls, MailFacility& facility, std::string_view subject,
                      std::string_view body) {
    const std::string mailbox = controls.MailboxText();
    std::string r = facility.SendMail(subject, body, mailbox, mailbox);
    if (r.empty()) r = kStatusSent;
    controls.SetStatus(kStatusPrefix + r);
}

void SendTestMail(MailControls& controls, MailFacility& facility) {
    SendNotification(controls, facility, kNoticeSubject, kTestMailBody);
}

}  // namespace pg

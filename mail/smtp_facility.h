// The platform's mail facility: the one SMTP session of the process, over Winsock
// and Schannel.
#pragma once

#include "mail/notification.h"
#include "mail/smtp_session.h"

#include <string>
#include <string_view>

namespace pg {

SmtpSession& ProcessSmtpSession();

bool SmtpConnect(std::string_view host, int port, std::string_view user, std::string_view password);
void SmtpDisconnect();
// cc, bcc and reply-to are never used by the system and so not offered.
std::string SmtpSendMail(std::string_view subject, std::string_view body, std::string_view to,
                         std::string_view from);

// The facility as the mail buttons see it.
MailFacility& ProcessMailFacility();

}  // namespace pg

// The outgoing mail: the mailbox check and the message text handed to DATA.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pg {

enum class MailboxCheck { kOk, kEmpty, kInvalid };

// A bare address that may go between "<" and ">" of MAIL FROM / RCPT TO: printable
// ASCII without blanks, "<" or ">", and exactly one "@" with text on both sides.
MailboxCheck CheckMailbox(std::string_view mailbox);

struct MailMessage {
    std::string from;     // checked mailbox
    std::string to;       // checked mailbox
    std::string subject;  // GBK
    std::string body;     // GBK
};

// RFC 5322 date in UTC, e.g. "Sun, 13 Dec 2026 01:56:17 +0000".
std::string FormatMailDate(std::int64_t unix_seconds);

// The full message (header, blank line, base64 body), CR LF throughout, not yet
// dot-stuffed. `unique` makes the Message-ID unique (random text from the caller).
std::string BuildMessage(const MailMessage& mail, std::int64_t unix_seconds, std::string_view unique);

}  // namespace pg

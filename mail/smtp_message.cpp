/*
 * Checks mailbox addresses before they go into SMTP commands, formats the Date header, and builds
 * the full message text from a MailMessage. BuildMessage takes the time from FormatMailDate and
 * converts the GBK subject and body to UTF-8. It then encodes the subject as header words and the
 * body as base64 lines under a fixed header block. The result is not dot-stuffed, so whoever sends
 * it after DATA must do that.
 */
#include "mail/smtp_message.h"

#include "mail/mime.h"
#include "platform/core/encoding.h"

#include <cstdio>

namespace pg {

MailboxCheck CheckMailbox(std::string_view mailbox) {
    if (mailbox.empty()) return MailboxCheck::kEmpty;
    size_t at = std::string_view::npos;
    for (size_t i = 0; i < mailbox.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(mailbox[i]);
        // Control bytes, blanks and non-ASCII (a GBK address would need SMTPUTF8)
        // never enter a command line.
        if (c <= 0x20 || c >= 0x7F || c == '<' || c == '>') return MailboxCheck::kInvalid;
        if (c == '@') {
            if (at != std::string_view::npos) return MailboxCheck::kInvalid;
            at = i;
        }
    }
    // The loop already rejected a second '@'. Here the single '@' must exist and have text on both
    // sides: "@b" and "a@" are kInvalid, while "a@b" is kOk.
    if (at == std::string_view::npos || at == 0 || at + 1 == mailbox.size()) return MailboxCheck::kInvalid;
    return MailboxCheck::kOk;
}

std::string FormatMailDate(std::int64_t unix_seconds) {
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::int64_t days = unix_seconds / 86400;
    std::int64_t secs = unix_seconds % 86400;
    // Division truncates toward zero, so a negative time borrows from the previous day. For
    // example, -1 gives days 0 and secs -1, which becomes day -1 and 86399, printed as "Wed, 31
    // Dec 1969 23:59:59 +0000".
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    int weekday = static_cast<int>(((days % 7) + 7) % 7);  // 1970-01-01 was a Thursday
    // Civil date from a day count (proleptic Gregorian).
    std::int64_t z = days + 719468;
    // Floor division by the 146097-day 400-year cycle, so negative day counts fall into the
    // earlier era instead of rounding toward zero.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %lld %02d:%02d:%02d +0000", kDays[weekday], day, kMonths[month - 1],
                  static_cast<long long>(year), static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                  static_cast<int>(secs % 60));
    return buf;
}

std::string BuildMessage(const MailMessage& mail, std::int64_t unix_seconds, std::string_view unique) {
    // SendMail's CheckMailbox guarantees exactly one '@'. Without one, npos plus 1 wraps to 0 and
    // the whole address becomes the Message-ID domain.
    const std::string domain = mail.from.substr(mail.from.find('@') + 1);
    std::string subject = EncodeHeaderWords(GbkToUtf8(mail.subject));
    std::string m;
    m += "Date: " + FormatMailDate(unix_seconds) + "\r\n";
    m += "From: <" + mail.from + ">\r\n";
    m += "To: <" + mail.to + ">\r\n";
    m += "Subject: " + subject + "\r\n";
    m += "Message-ID: <" + std::string(unique) + "@" + domain + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    m += Base64Lines(NormalizeLineEnds(GbkToUtf8(mail.body)));
    return m;
}

}  // namespace pg

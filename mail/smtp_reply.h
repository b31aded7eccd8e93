// Server replies: cutting the byte stream into (possibly multi-line) replies, and
// reading the extensions out of an EHLO reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

struct SmtpReply {
    int code = 0;                    // 200..599
    std::vector<std::string> lines;  // text after "ddd-" / "ddd ", one per line
};

// Collects received bytes and hands out complete replies. A line that is not
// "ddd", "ddd-text" or "ddd text", codes that change within a reply, or a reply
// beyond the size limits make the stream bad for good.
class SmtpReplyReader {
public:
    void Feed(std::string_view bytes);
    // The next complete reply, if one has arrived.
    std::optional<SmtpReply> Next();
    bool Bad() const { return bad_; }
    // Bytes received but not yet part of a reply handed out.
    bool HasPending() const { return !buffer_.empty() || !partial_.lines.empty(); }

private:
    std::string buffer_;
    SmtpReply partial_;
    size_t partial_bytes_ = 0;
    bool bad_ = false;
};

struct EhloCapabilities {
    bool starttls = false;
    bool auth_plain = false;
    bool auth_login = false;
};

EhloCapabilities ParseEhlo(const SmtpReply& reply);

// "550 text" for error texts: code and the first line, printable ASCII only and
// shortened, since it comes from the server.
std::string DescribeReply(const SmtpReply& reply);

}  // namespace pg

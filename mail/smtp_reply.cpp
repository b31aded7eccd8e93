/*
 * Cuts the server's byte stream into SMTP replies and reads EHLO capabilities and short error
 * descriptions from them. Feed appends raw bytes, and Next takes complete lines off the front of
 * the buffer. It collects "ddd-" continuation lines in partial_ until a "ddd " line completes the
 * reply and returns it. Any malformed or oversized line sets bad_; from then on Feed drops input
 * and Next returns nothing.
 */
#include "mail/smtp_reply.h"

#include <cctype>

namespace pg {

namespace {
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxReplyBytes = 64 * 1024;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

void SmtpReplyReader::Feed(std::string_view bytes) {
    if (!bad_) buffer_.append(bytes);
}

std::optional<SmtpReply> SmtpReplyReader::Next() {
    while (!bad_) {
        size_t lf = buffer_.find('\n');
        if (lf == std::string::npos) {
            // Room for the CR of a line of the longest length whose LF is still on its way.
            if (buffer_.size() > kMaxLine + 1) bad_ = true;
            return std::nullopt;
        }
        std::string line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // partial_bytes_ adds up the text of every line of the reply being collected, so a flood
        // of short continuation lines still reaches kMaxReplyBytes.
        partial_bytes_ += line.size();
        if (line.size() > kMaxLine || partial_bytes_ > kMaxReplyBytes || line.size() < 3) {
            bad_ = true;
            break;
        }
        int code = 0;
        for (int i = 0; i < 3; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
                bad_ = true;
                return std::nullopt;
            }
            code = code * 10 + (line[i] - '0');
        }
        // A bare "250" with nothing after the code counts as a final line with empty text.
        char sep = line.size() > 3 ? line[3] : ' ';
        if (code < 200 || code > 599 || (sep != ' ' && sep != '-') ||
            (!partial_.lines.empty() && code != partial_.code)) {
            bad_ = true;
            break;
        }
        partial_.code = code;
        // For example, "250-SIZE 1000" stores "SIZE 1000", while "250" stores the empty string.
        partial_.lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
        if (sep == ' ') {
            SmtpReply done = std::move(partial_);
            partial_ = SmtpReply();
            partial_bytes_ = 0;
            return done;
        }
    }
    return std::nullopt;
}

EhloCapabilities ParseEhlo(const SmtpReply& reply) {
    EhloCapabilities caps;
    // The first line is the server's greeting to us, not an extension.
    for (size_t i = 1; i < reply.lines.size(); ++i) {
        std::string line = Upper(reply.lines[i]);
        std::vector<std::string> words;
        size_t pos = 0;
        while (pos < line.size()) {
            // Splits at blanks and '=', so "AUTH=LOGIN PLAIN" gives AUTH, LOGIN and PLAIN. The
            // line was uppercased, so keywords match in any letter case.
            size_t end = line.find_first_of(" =", pos);
            if (end == std::string::npos) end = line.size();
            if (end > pos) words.push_back(line.substr(pos, end - pos));
            pos = end + 1;
        }
        if (words.empty()) continue;
        if (words[0] == "STARTTLS") caps.starttls = true;
        if (words[0] == "AUTH") {
            for (size_t w = 1; w < words.size(); ++w) {
                if (words[w] == "PLAIN") caps.auth_plain = true;
                if (words[w] == "LOGIN") caps.auth_login = true;
            }
        }
    }
    return caps;
}

std::string DescribeReply(const SmtpReply& reply) {
    constexpr size_t kMaxText = 120;
    std::string out = std::to_string(reply.code);
    if (!reply.lines.empty() && !reply.lines[0].empty()) {
        out += ' ';
        for (char c : reply.lines[0]) {
            // kMaxText limits the whole result including the code and its blank, so the text is at
            // most 120 characters.
            if (out.size() >= kMaxText) break;
            unsigned char u = static_cast<unsigned char>(c);
            out += (u >= 0x20 && u < 0x7F) ? c : '?';
        }
    }
    return out;
}

}  // namespace pg

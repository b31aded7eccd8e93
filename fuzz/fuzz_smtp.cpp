// The SMTP client against a server whose every byte comes from the fuzz input: it
// connects, logs in, sends and quits without crashing or waiting forever, sends only
// well-formed command lines, never sends credentials in clear, never shows the
// password, and the messages it builds keep the line rules of mail.
//
// Input: one flag byte, four bytes of mail time (little endian), then five fields
// each ended by a NUL (subject and body in GBK, recipient, sender, port text), then
// the server's bytes. The server's bytes arrive one line per receive; escapes:
//   FF c  the peer closes        FF t  one receive times out   FF f  one receive fails
//   FF +  the next line end does not end the chunk (several lines in one receive)
//   FF T r  (right where the client starts TLS) the handshake's result by the low
//         three bits of r: 0 ok, 1 failed, 2 closed, 3 untrusted, 4 expired,
//         5 wrong host, 6 timeout, 7 ok; without it the handshake succeeds
//   FF FF a literal FF byte
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "mail/mime.h"
#include "mail/port_text.h"
#include "mail/smtp_client.h"
#include "mail/smtp_message.h"
#include "mail/smtp_reply.h"
#include "platform/core/encoding.h"

namespace {

// The flag byte.
constexpr uint8_t kTlsFromStart = 1;
constexpr uint8_t kNoUser = 2;
constexpr int kPasswordShift = 2;  // bits 2 and 3: which password
constexpr uint8_t kSecondMail = 16;
constexpr uint8_t kGbkUser = 32;

// Passwords with bytes no server description or base64 text can produce by itself.
const char* const kPasswords[] = {"Pa55!word", "\xC3\xDC\xC2\xEB!9", "p@ss word!", "!\"#$%&'()*+,-./:;<=>"};

bool Contains(std::string_view hay, std::string_view needle) {
    return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict: whole groups of four, "=" only as padding at the end.
std::optional<std::string> Base64Decode(std::string_view s) {
    if (s.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < s.size(); i += 4) {
        int pad = 0;
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = s[i + k];
            if (c == '=' && i + 4 == s.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            int d = Base64Value(c);
            if (d < 0 || pad > 0) return std::nullopt;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        out += static_cast<char>(v >> 16);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

// Splits CR LF lines; nullopt when a CR or LF stands alone or the text does not end
// with CR LF.
std::optional<std::vector<std::string>> CrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') return std::nullopt;
        if (text[i] == '\r') {
            if (i + 1 == text.size() || text[i + 1] != '\n') return std::nullopt;
            lines.emplace_back(text.substr(start, i - start));
            start = ++i + 1;
        }
    }
    if (start != text.size()) return std::nullopt;
    return lines;
}

std::string WithoutLineBreaks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// The built message: CR LF lines of at most 998 bytes, 7-bit header, the subject in
// encoded words that give back the subject, a base64 body in lines of at most 76
// that gives back the body.
void CheckMessage(const std::string& message, const std::string& subject, const std::string& body) {
    auto lines = CrLfLines(message);
    Check(lines.has_value());
    size_t blank = 0;
    while (blank < lines->size() && !(*lines)[blank].empty()) ++blank;
    Check(blank < lines->size());
    std::string subject_field;
    bool in_subject = false;
    for (size_t i = 0; i < blank; ++i) {
        const std::string& line = (*lines)[i];
        Check(line.size() <= 998);
        for (char c : line) Check(c >= 0x20 && c < 0x7F);
        if (line[0] == ' ' || line[0] == '\t') {
            Check(i > 0);
        } else {
            in_subject = line.compare(0, 9, "Subject: ") == 0;
        }
        if (in_subject) {
            Check(line.size() <= 78);
            subject_field += line;
        }
    }
    // Unfolded, the subject is "Subject: " and encoded words apart by single spaces.
    Check(subject_field.compare(0, 9, "Subject: ") == 0);
    std::string decoded_subject;
    size_t pos = 9;
    while (pos < subject_field.size()) {
        size_t end = subject_field.find(' ', pos);
        if (end == std::string::npos) end = subject_field.size();
        std::string_view word(subject_field.data() + pos, end - pos);
        Check(word.size() <= 75);
        Check(word.size() > 12 && word.substr(0, 10) == "=?UTF-8?B?" && word.substr(word.size() - 2) == "?=");
        auto part = Base64Decode(word.substr(10, word.size() - 12));
        Check(part.has_value() && !part->empty());
        // A word never begins inside a UTF-8 sequence.
        Check((static_cast<unsigned char>((*part)[0]) & 0xC0) != 0x80);
        decoded_subject += *part;
        pos = end + 1;
    }
    Check(decoded_subject == pg::GbkToUtf8(subject));

    std::string encoded_body;
    for (size_t i = blank + 1; i < lines->size(); ++i) {
        const std::string& line = (*lines)[i];
        Check(!line.empty() && line.size() <= 76);
        encoded_body += line;
    }
    auto decoded_body = Base64Decode(encoded_body);
    Check(decoded_body.has_value());
    Check(CrLfLines(*decoded_body + "\r\n").has_value());
    Check(WithoutLineBreaks(*decoded_body) == WithoutLineBreaks(pg::GbkToUtf8(body)));
}

// What DATA carried: CR LF lines, the lone "." only at the end, and without the
// added dots the message itself.
void CheckPayload(const std::string& payload, const std::string& message) {
    auto lines = CrLfLines(payload);
    Check(lines.has_value() && !lines->empty() && lines->back() == ".");
    std::string unstuffed;
    for (size_t i = 0; i + 1 < lines->size(); ++i) {
        const std::string& line = (*lines)[i];
        Check(line != ".");
        unstuffed += (line[0] == '.' ? line.substr(1) : line) + "\r\n";
    }
    std::string want = message;
    if (want.size() < 2 || want.compare(want.size() - 2, 2, "\r\n") != 0) want += "\r\n";
    Check(unstuffed == want);
}

// Port text: the folded text read as a number, against the C library's reading.
void CheckPort(const std::string& text) {
    const std::string folded = pg::FoldFullWidth(text);
    Check(folded.size() <= text.size());
    long long ref = std::strtoll(folded.c_str(), nullptr, 10);
    if (ref > INT32_MAX) ref = INT32_MAX;
    if (ref < INT32_MIN) ref = INT32_MIN;
    Check(pg::AtoiText(folded) == ref);
    Check(pg::PortFromText(text) == ref);
}

// The reply reader hands out the same replies however the bytes are cut.
void CheckReaderCuts(std::string_view bytes) {
    auto drain = [](pg::SmtpReplyReader& r, std::vector<pg::SmtpReply>& out) {
        while (auto reply = r.Next()) {
            Check(reply->code >= 200 && reply->code <= 599 && !reply->lines.empty());
            out.push_back(std::move(*reply));
        }
    };
    pg::SmtpReplyReader whole, cut;
    std::vector<pg::SmtpReply> a, b;
    whole.Feed(bytes);
    drain(whole, a);
    for (size_t pos = 0, n = 1; pos < bytes.size(); pos += n, n = n % 13 + 1) {
        cut.Feed(bytes.substr(pos, n));
        drain(cut, b);
    }
    Check(whole.Bad() == cut.Bad());
    Check(a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i) Check(a[i].code == b[i].code && a[i].lines == b[i].lines);
}

// PG_FUZZ_TRACE=1 shows the dialogue, for reading a crash input.
void Trace(const char* who, std::string_view text) {
    static const bool on = std::getenv("PG_FUZZ_TRACE") != nullptr;
    if (!on) return;
    std::fprintf(stderr, "%s%.*s%s", who, static_cast<int>(text.size()), text.data(),
                 text.empty() || text.back() != '\n' ? "\n" : "");
}

class ScriptedServer : public pg::SmtpTransport {
public:
    ScriptedServer(std::string_view script, bool tls, std::string_view host)
        : script_(script), host_(host), tls_(tls) {}

    // Sends are commands, one line each, except the message after DATA.
    pg::NetResult Send(std::string_view bytes) override {
        Check(++sends_ <= 64);
        Trace(tls_ ? "C* " : "C: ", bytes.substr(0, 80));
        if (last_verb_ == "DATA" && !payload_taken_ && IsPayload(bytes)) {
            payload_taken_ = true;
            CheckPayload(std::string(bytes), message_);
            if (closed_) return pg::NetResult::kClosed;
            ++delivered_;
            return pg::NetResult::kOk;
        }
        // One line: its only CR and LF are the final CR LF.
        Check(bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n");
        const std::string_view line = bytes.substr(0, bytes.size() - 2);
        Check(line.find_first_of("\r\n") == std::string_view::npos);
        Check(!line.empty());
        last_verb_ = std::string(line.substr(0, line.find(' ')));
        payload_taken_ = false;
        // The extensions offered in clear are void once TLS is up.
        if (ehlo_due_) Check(last_verb_ == "EHLO");
        ehlo_due_ = false;
        if (last_verb_ == "STARTTLS") Check(!tls_);
        // Anything but these plain commands carries credentials.
        static const char* const kPlain[] = {"EHLO", "HELO", "STARTTLS", "MAIL", "RCPT", "DATA", "RSET", "QUIT"};
        bool plain = false;
        for (const char* v : kPlain) plain = plain || last_verb_ == v;
        if (!plain) Check(tls_);
        if (last_verb_ == "AUTH") auth_sent_ = true;
        // The password only ever goes out encoded.
        Check(!Contains(line, password_in_clear_));
        if (closed_) return pg::NetResult::kClosed;
        return pg::NetResult::kOk;
    }

    pg::NetResult Receive(std::string& out) override {
        if (closed_) return Idle(pg::NetResult::kClosed);
        std::string chunk;
        bool join = false;
        while (pos_ < script_.size()) {
            unsigned char c = static_cast<unsigned char>(script_[pos_]);
            if (c == 0xFF && pos_ + 1 < script_.size()) {
                char e = script_[pos_ + 1];
                if (e == 'c' || e == 't' || e == 'f') {
                    if (!chunk.empty()) break;
                    pos_ += 2;
                    if (e == 'c') closed_ = true;
                    return e == 'c' ? pg::NetResult::kClosed
                                    : (e == 't' ? pg::NetResult::kTimeout : pg::NetResult::kFailed);
                }
                if (e == '+' || e == 'T') {
                    pos_ += e == 'T' ? 3 : 2;
                    join = join || e == '+';
                    continue;
                }
                if (e == '\xFF') ++pos_;
            }
            chunk += static_cast<char>(c);
            ++pos_;
            if (c == '\n') {
                if (!join) break;
                join = false;
            }
        }
        if (chunk.empty()) return Idle(pg::NetResult::kTimeout);
        Trace("S: ", chunk);
        out += chunk;
        return pg::NetResult::kOk;
    }

    pg::NetResult StartTls(std::string_view host) override {
        Check(!tls_ && last_verb_ == "STARTTLS" && host == host_);
        pg::NetResult r = pg::NetResult::kOk;
        if (pos_ + 2 < script_.size() && script_[pos_] == '\xFF' && script_[pos_ + 1] == 'T') {
            static const pg::NetResult kResults[] = {
                pg::NetResult::kOk,           pg::NetResult::kFailed,      pg::NetResult::kClosed,
                pg::NetResult::kCertUntrusted, pg::NetResult::kCertExpired, pg::NetResult::kCertWrongHost,
                pg::NetResult::kTimeout,      pg::NetResult::kOk};
            r = kResults[static_cast<unsigned char>(script_[pos_ + 2]) % 8];
            pos_ += 3;
        }
        Trace("TLS ", r == pg::NetResult::kOk ? "up\n" : "failed\n");
        if (r == pg::NetResult::kOk) {
            tls_ = true;
            ehlo_due_ = true;
        }
        return r;
    }

    bool TlsActive() const override { return tls_; }
    std::string LocalName() const override { return "[127.0.0.1]"; }

    void Expect(const std::string& message) { message_ = message; }
    // Empty when the addresses themselves contain it.
    void WatchFor(const std::string& password) { password_in_clear_ = password; }
    int delivered() const { return delivered_; }
    int sends() const { return sends_; }
    bool closed() const { return closed_; }
    bool auth_sent() const { return auth_sent_; }

private:
    // Once the server's bytes are used up, a client that keeps reading would hang.
    pg::NetResult Idle(pg::NetResult r) {
        Check(++idle_reads_ <= 16);
        return r;
    }
    static bool IsPayload(std::string_view bytes) {
        return bytes.size() >= 3 && bytes.substr(bytes.size() - 3) == ".\r\n";
    }

    std::string_view script_;
    std::string host_;
    bool tls_;
    size_t pos_ = 0;
    bool closed_ = false;
    bool ehlo_due_ = false;
    bool auth_sent_ = false;
    bool payload_taken_ = false;
    std::string last_verb_;
    std::string message_;
    std::string password_in_clear_;
    int sends_ = 0;
    int idle_reads_ = 0;
    int delivered_ = 0;
};

std::string TakeField(std::string_view& rest) {
    size_t end = rest.find('\0');
    std::string field(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (rest.size() < 5) return 0;
    const uint8_t flags = static_cast<uint8_t>(rest[0]);
    uint32_t time = 0;
    for (int i = 4; i >= 1; --i) time = (time << 8) | static_cast<unsigned char>(rest[i]);
    rest.remove_prefix(5);
    const std::string subject = TakeField(rest);
    const std::string body = TakeField(rest);
    const std::string to = TakeField(rest);
    std::string from = TakeField(rest);
    const std::string port = TakeField(rest);
    const std::string_view script = rest;

    CheckPort(port);
    CheckReaderCuts(script);

    // The window refuses to send to a mailbox that fails the check; addresses beyond
    // the 254 bytes mail allows are not ours to fold.
    const bool addresses_ok = pg::CheckMailbox(to) == pg::MailboxCheck::kOk &&
                              pg::CheckMailbox(from) == pg::MailboxCheck::kOk && to.size() <= 254 &&
                              from.size() <= 254;
    if (!addresses_ok) from = "guard@example.com";
    const std::string message = pg::BuildMessage({from, addresses_ok ? to : from, subject, body}, time, "fuzz.1");
    CheckMessage(message, subject, body);

    const pg::SmtpLogin login{"smtp.example.com", (flags & kNoUser) ? "" : (flags & kGbkUser) ? "\xD3\xC3\xBB\xA7" : "guard",
                              kPasswords[(flags >> kPasswordShift) & 3]};
    const std::string token = std::string(1, '\0') + pg::GbkToUtf8(login.user) + '\0' + pg::GbkToUtf8(login.password);
    const std::string secrets[] = {login.password, pg::Base64Encode(pg::GbkToUtf8(login.password)),
                                   pg::Base64Encode(token)};
    // Error texts: one line, and no password unless the server itself sent it.
    auto check_error = [&](const std::string& e) {
        for (char c : e) Check(static_cast<unsigned char>(c) >= 0x20);
        for (const std::string& s : secrets)
            if (!Contains(script, s)) Check(!Contains(e, s));
    };

    ScriptedServer server(script, flags & kTlsFromStart, login.host);
    if (!Contains(from, login.password) && !Contains(to, login.password)) server.WatchFor(login.password);
    pg::SmtpClient client(server);
    const std::string opened = client.Open(login);
    Trace("Open: ", opened);
    check_error(opened);
    if (opened.empty()) {
        Check(login.user.empty() || (server.TlsActive() && server.auth_sent()));
        for (int mail = 0; mail < ((flags & kSecondMail) ? 2 : 1) && addresses_ok; ++mail) {
            server.Expect(message);
            const int delivered = server.delivered();
            const bool was_closed = server.closed();
            const std::string sent = client.Send(from, to, message);
            Trace("Send: ", sent);
            check_error(sent);
            if (sent.empty()) Check(server.delivered() == delivered + 1);
            if (was_closed) Check(!sent.empty());
        }
    }
    client.Quit();
    // After QUIT nothing more goes out, and a send says so.
    Check(client.Broken());
    const int sends = server.sends();
    if (addresses_ok) Check(!client.Send(from, to, message).empty());
    Check(server.sends() == sends);
    return 0;
}

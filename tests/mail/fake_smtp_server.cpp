/*
 * A fake SMTP server that the client drives through Send, Receive and StartTls. Send buffers
 * bytes, cuts out each complete CRLF line and passes it to Line. Line answers according to the
 * current mode and the config by appending replies to pending_, and Receive hands over everything
 * pending at once. Command lines are recorded with whether TLS was active, while DATA lines build
 * up a message until a lone "." ends it.
 */
#include "fake_smtp_server.h"

namespace pg::test {

// Collects 6 bits per alphabet character and emits a byte whenever 8 are held. For example, "QQ=="
// gives acc 16, then 1040 with 12 bits, and (1040>>4)&0xFF is 65, so the result is "A".
std::string Base64Decode(std::string_view text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        size_t v = alphabet.find(c);
        if (v == std::string::npos) continue;  // '=', CR, LF
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

FakeSmtpServer::FakeSmtpServer(FakeServerConfig config) : c_(std::move(config)), tls_(c_.tls_from_start) {
    // Queuing the greeting here makes it the first thing Receive returns; a silent server queues
    // nothing.
    if (!c_.silent) Reply(c_.greeting);
}

bool FakeSmtpServer::Sent(std::string_view prefix) const {
    for (const SentLine& l : lines_)
        if (l.text.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

bool FakeSmtpServer::SentInClear(std::string_view prefix) const {
    for (const SentLine& l : lines_)
        if (!l.tls && l.text.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

NetResult FakeSmtpServer::Send(std::string_view bytes) {
    if (closed_) return NetResult::kClosed;
    // A partial line stays in in_ until its CRLF arrives.
    in_.append(bytes);
    size_t crlf;
    // Once a line closes the connection (QUIT, drop_in_data), the remaining buffered lines are
    // never handled.
    while (!closed_ && (crlf = in_.find("\r\n")) != std::string::npos) {
        std::string line = in_.substr(0, crlf);
        in_.erase(0, crlf + 2);
        Line(line);
    }
    return NetResult::kOk;
}

NetResult FakeSmtpServer::Receive(std::string& out) {
    if (!pending_.empty()) {
        out += pending_;
        pending_.clear();
        return NetResult::kOk;
    }
    // Never blocks: with nothing pending, an open connection reports kTimeout.
    return closed_ ? NetResult::kClosed : NetResult::kTimeout;
}

NetResult FakeSmtpServer::StartTls(std::string_view host) {
    ++starttls_calls_;
    tls_host_ = std::string(host);
    // On a failing tls_result the TLS flag keeps its previous value.
    if (c_.tls_result == NetResult::kOk) tls_ = true;
    return c_.tls_result;
}

void FakeSmtpServer::Line(const std::string& line) {
    if (mode_ == Mode::kData) {
        // DATA lines are not recorded in lines_.
        if (line == ".") {
            messages_.push_back(data_);
            data_.clear();
            mode_ = Mode::kCommand;
            Reply("250 2.0.0 queued");
        } else {
            if (c_.drop_in_data) {
                // The first content line closes the connection, so nothing is queued.
                closed_ = true;
                return;
            }
            // Strips one leading dot, so "..x" is stored as ".x".
            data_ += (line.compare(0, 1, ".") == 0 ? line.substr(1) : line) + "\r\n";
        }
        return;
    }
    // Recorded before the silent check, so a silent server still records what it got.
    lines_.push_back({line, tls_});
    if (c_.silent) return;
    if (mode_ == Mode::kLoginUser) {
        login_user_ = Base64Decode(line);
        mode_ = Mode::kLoginPassword;
        Reply("334 UGFzc3dvcmQ6");
        return;
    }
    if (mode_ == Mode::kLoginPassword) {
        mode_ = Mode::kCommand;
        bool ok = login_user_ == c_.user && Base64Decode(line) == c_.password;
        // A careless server echoes what it got; none of it may reach the user.
        Reply(ok ? "235 2.7.0 ok" : "535 5.7.8 bad credentials " + login_user_ + " " + Base64Decode(line));
        return;
    }
    // Upper-casing makes "ehlo" match; a line without a space is taken whole as the verb.
    std::string verb = line.substr(0, line.find(' '));
    for (char& ch : verb) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    // AUTH is offered only once TLS is up, unless auth_in_clear is set.
    bool offer_auth = !c_.auth.empty() && (tls_ || c_.auth_in_clear);
    if (verb == "EHLO") {
        if (c_.ehlo_refused) return Reply("502 5.5.1 no EHLO here");
        std::string r = "250-fake.example greets you\r\n";
        // STARTTLS is no longer offered once TLS is active.
        if (c_.offer_starttls && !tls_) r += "250-STARTTLS\r\n";
        if (offer_auth) r += "250-AUTH " + c_.auth + "\r\n";
        r += "250 8BITMIME";
        Reply(r);
    } else if (verb == "HELO") {
        Reply("250 fake.example");
    } else if (verb == "STARTTLS") {
        Reply("220 2.0.0 ready");
        // The injected reply lands in the same pending buffer, so the client receives it together
        // with the 220.
        if (c_.extra_after_starttls) Reply("250 injected");
    } else if (verb == "AUTH") {
        if (!offer_auth) return Reply("503 5.5.1 no AUTH");
        // Only PLAIN with an initial response is accepted, and the mechanism match here is
        // case-sensitive, unlike the verb. The decoded token must be NUL, user, NUL, password.
        if (line.compare(0, 11, "AUTH PLAIN ") == 0) {
            std::string token = Base64Decode(line.substr(11));
            bool ok = token == std::string(1, '\0') + c_.user + std::string(1, '\0') + c_.password;
            Reply(ok ? "235 2.7.0 ok" : "535 5.7.8 bad credentials " + token.substr(1));
        } else if (line == "AUTH LOGIN") {
            mode_ = Mode::kLoginUser;
            Reply("334 VXNlcm5hbWU6");
        } else {
            Reply("504 5.5.4 unknown mechanism");
        }
    } else if (verb == "MAIL") {
        Reply("250 2.1.0 ok");
    } else if (verb == "RCPT") {
        size_t lt = line.find('<'), gt = line.find('>');
        // The address is taken between the first '<' and the first '>'; if either is missing, it
        // is "".
        std::string who = lt != std::string::npos && gt != std::string::npos ? line.substr(lt + 1, gt - lt - 1) : "";
        Reply(c_.refused_rcpt.count(who) ? "550 5.1.1 <" + who + "> no such user" : "250 2.1.5 ok");
    } else if (verb == "DATA") {
        mode_ = Mode::kData;
        Reply("354 go ahead");
    } else if (verb == "RSET") {
        Reply("250 2.0.0 ok");
    } else if (verb == "QUIT") {
        Reply("221 2.0.0 bye");
        closed_ = true;
    } else {
        Reply("500 5.5.2 what");
    }
}

}  // namespace pg::test

/*
 * Runs the SMTP dialogue on one connection. Open reads the greeting, sends EHLO (falling back to
 * HELO), upgrades with STARTTLS when offered and not yet encrypted, and authenticates only under
 * TLS. Send runs MAIL FROM, RCPT TO and DATA, and sends RSET after a refused step. Quit ends the
 * dialogue. Every command goes through Command and Read, which feed received chunks into reader_
 * until one whole reply is parsed. Transport failures pass through Fail, which sets broken_; after
 * that, Send reports the loss without sending and Quit does nothing. Results are texts, and an
 * empty text means success.
 */
#include "mail/smtp_client.h"

#include "mail/mime.h"
#include "mail/smtp_texts.h"
#include "platform/core/encoding.h"

namespace pg {

// kFailed and any value outside the listed cases share the connection-lost text.
const char* NetResultText(NetResult r) {
    switch (r) {
        case NetResult::kOk: return "";
        case NetResult::kClosed: return kErrConnectionLost;
        case NetResult::kTimeout: return kErrTimeout;
        case NetResult::kCertUntrusted: return kErrCertUntrusted;
        case NetResult::kCertExpired: return kErrCertExpired;
        case NetResult::kCertWrongHost: return kErrCertWrongHost;
        case NetResult::kFailed: break;
    }
    return kErrConnectionLost;
}

// The reader is asked first, because one received chunk may hold more than one reply; more is
// received only when no whole reply is ready.
NetResult SmtpClient::Read(SmtpReply& reply) {
    for (;;) {
        if (auto r = reader_.Next()) {
            reply = std::move(*r);
            return NetResult::kOk;
        }
        if (reader_.Bad()) return NetResult::kFailed;
        std::string chunk;
        NetResult n = t_.Receive(chunk);
        if (n != NetResult::kOk) return n;
        reader_.Feed(chunk);
    }
}

NetResult SmtpClient::Command(std::string_view line, SmtpReply& reply) {
    std::string out(line);
    out += "\r\n";
    NetResult n = t_.Send(out);
    if (n != NetResult::kOk) return n;
    return Read(reply);
}

std::string SmtpClient::Fail(NetResult r) {
    broken_ = true;
    // A garbled reply also arrives as kFailed; the reader's bad state tells it apart from a socket
    // failure.
    if (r == NetResult::kFailed && reader_.Bad()) return kErrProtocol;
    return NetResultText(r);
}

std::string SmtpClient::Ehlo(EhloCapabilities& caps) {
    SmtpReply reply;
    NetResult n = Command("EHLO " + t_.LocalName(), reply);
    if (n != NetResult::kOk) return Fail(n);
    // Cleared so that the EHLO after STARTTLS keeps nothing offered in clear, and the HELO path
    // offers nothing.
    caps = EhloCapabilities();
    if (reply.code == 250) {
        caps = ParseEhlo(reply);
        return {};
    }
    // A server without extensions: plain HELO, nothing offered.
    n = Command("HELO " + t_.LocalName(), reply);
    if (n != NetResult::kOk) return Fail(n);
    // A refused HELO is a server answer, not a transport failure, so broken_ stays false.
    if (reply.code != 250) return kErrGreeting + DescribeReply(reply);
    return {};
}

std::string SmtpClient::Open(const SmtpLogin& login) {
    SmtpReply reply;
    NetResult n = Read(reply);
    if (n != NetResult::kOk) return Fail(n);
    if (reply.code != 220) return kErrGreeting + DescribeReply(reply);

    EhloCapabilities caps;
    if (std::string e = Ehlo(caps); !e.empty()) return e;

    if (!t_.TlsActive() && caps.starttls) {
        n = Command("STARTTLS", reply);
        if (n != NetResult::kOk) return Fail(n);
        if (reply.code != 220) return kErrTlsFailed;
        // Whatever the server sent beyond its 220 was sent in clear: not trusted.
        if (reader_.HasPending()) {
            broken_ = true;
            return kErrTlsFailed;
        }
        n = t_.StartTls(login.host);
        if (n != NetResult::kOk) {
            broken_ = true;
            // A closed or failed handshake gets the TLS-failure text; certificate problems and
            // timeouts keep their own texts.
            if (n == NetResult::kClosed || n == NetResult::kFailed) return kErrTlsFailed;
            return NetResultText(n);
        }
        // The extensions offered in clear are void after the handshake.
        if (std::string e = Ehlo(caps); !e.empty()) return e;
    }

    // With no user name, no AUTH is sent even when the server offers it.
    if (login.user.empty()) return {};
    // Credentials never cross an unencrypted connection.
    if (!t_.TlsActive()) return kErrNoTls;
    return Authenticate(login, caps);
}

std::string SmtpClient::Authenticate(const SmtpLogin& login, const EhloCapabilities& caps) {
    const std::string user = GbkToUtf8(login.user);
    const std::string password = GbkToUtf8(login.password);
    SmtpReply reply;
    NetResult n;
    // PLAIN is preferred; its token is NUL, user, NUL, password: user "a" with password "b" gives
    // the bytes 00 61 00 62, sent as "AGEAYg==".
    if (caps.auth_plain) {
        std::string token;
        token += '\0';
        token += user;
        token += '\0';
        token += password;
        n = Command("AUTH PLAIN " + Base64Encode(token), reply);
        if (n != NetResult::kOk) return Fail(n);
    } else if (caps.auth_login) {
        // The prompts' texts vary between servers; only their code counts.
        n = Command("AUTH LOGIN", reply);
        if (n != NetResult::kOk) return Fail(n);
        // A reply other than 334 skips the remaining steps and reaches the 235 check as a refused
        // login.
        if (reply.code == 334) {
            n = Command(Base64Encode(user), reply);
            if (n != NetResult::kOk) return Fail(n);
        }
        if (reply.code == 334) {
            n = Command(Base64Encode(password), reply);
            if (n != NetResult::kOk) return Fail(n);
        }
    } else {
        return kErrNoAuthMethod;
    }
    if (reply.code != 235) return kErrLoginRefused;
    return {};
}

std::string SmtpClient::Send(std::string_view from, std::string_view to, std::string_view message) {
    if (broken_) return kErrConnectionLost;
    SmtpReply reply;
    NetResult n = Command("MAIL FROM:<" + std::string(from) + ">", reply);
    if (n != NetResult::kOk) return Fail(n);
    std::string error;
    // A refused step is not a transport failure; the RSET below keeps the session usable.
    if (reply.code != 250) {
        error = kErrSenderRefused + DescribeReply(reply);
    } else {
        n = Command("RCPT TO:<" + std::string(to) + ">", reply);
        if (n != NetResult::kOk) return Fail(n);
        // 251 is also an acceptance, with the server forwarding the mail.
        if (reply.code != 250 && reply.code != 251) {
            error = kErrRecipientRefused + DescribeReply(reply);
        } else {
            n = Command("DATA", reply);
            if (n != NetResult::kOk) return Fail(n);
            if (reply.code != 354) {
                error = kErrMailRefused + DescribeReply(reply);
            } else {
                std::string data = DotStuff(message);
                // The message must end in CR LF, or the final ".\r\n" would be joined onto its
                // last line.
                if (data.size() < 2 || data.compare(data.size() - 2, 2, "\r\n") != 0) data += "\r\n";
                data += ".\r\n";
                n = t_.Send(data);
                // The reply is read only if the whole message was sent.
                if (n == NetResult::kOk) n = Read(reply);
                if (n != NetResult::kOk) return Fail(n);
                if (reply.code == 250) return {};
                // After the final dot the transaction is over either way.
                return kErrMailRefused + DescribeReply(reply);
            }
        }
    }
    // Leave the session ready for the next mail.
    n = Command("RSET", reply);
    // The RSET reply code is not checked; only a transport failure marks the session broken.
    if (n != NetResult::kOk) broken_ = true;
    return error;
}

void SmtpClient::Quit() {
    if (broken_) return;
    SmtpReply reply;
    // The outcome does not matter: broken_ is set either way, so no second QUIT is sent and later
    // Send calls report the loss.
    Command("QUIT", reply);
    broken_ = true;
}

}  // namespace pg

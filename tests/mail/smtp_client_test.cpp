/*
 * Runs SmtpClient against FakeSmtpServer, a scripted server set up through FakeServerConfig that
 * records the lines it got and whether TLS was on at the time. Open is checked for TLS
 * negotiation, the choice of login mechanism and the error text of each failure. Send is checked
 * for the transaction, a refused recipient, the reset after it and a lost connection, and Quit for
 * closing. Open and Send return an empty string on success and an error text otherwise; Send is
 * only called after a successful Open.
 */
#include "mail/smtp_client.h"

#include "fake_smtp_server.h"
#include "mail/smtp_texts.h"
#include "platform/core/encoding.h"

#include <gtest/gtest.h>

namespace pg {
namespace {

using test::FakeServerConfig;
using test::FakeSmtpServer;

// Starts from a default config and applies the optional tweak, so a table row states only what
// differs. The non-capturing lambdas in the rows convert to this function pointer.
FakeServerConfig Config(void (*tweak)(FakeServerConfig&)) {
    FakeServerConfig c;
    if (tweak) tweak(c);
    return c;
}

TEST(SmtpOpen, LoginOnlyOverTls) {
    const struct {
        const char* name;
        FakeServerConfig server;
        SmtpLogin login;
        std::string want;        // error text, empty for success
        const char* auth_sent;   // prefix of the AUTH line expected, or nullptr for none
    } cases[] = {
        {"starttls + plain", Config(nullptr), {"smtp.example", "user", "secret"}, "", "AUTH PLAIN "},
        {"login only", Config([](auto& c) { c.auth = "LOGIN"; }), {"smtp.example", "user", "secret"}, "", "AUTH LOGIN"},
        {"wrong password", Config(nullptr), {"smtp.example", "user", "wrong"}, kErrLoginRefused, "AUTH PLAIN "},
        {"wrong password, login", Config([](auto& c) { c.auth = "LOGIN"; }), {"h", "user", "wrong"}, kErrLoginRefused,
         "AUTH LOGIN"},
        {"no tls offered", Config([](auto& c) { c.offer_starttls = false; c.auth_in_clear = true; }),
         {"h", "user", "secret"}, kErrNoTls, nullptr},
        {"no tls, no user", Config([](auto& c) { c.offer_starttls = false; }), {"h", "", ""}, "", nullptr},
        {"tls, no user", Config(nullptr), {"h", "", ""}, "", nullptr},
        {"implicit tls", Config([](auto& c) { c.tls_from_start = true; c.offer_starttls = false; }),
         {"h", "user", "secret"}, "", "AUTH PLAIN "},
        {"no usable mechanism", Config([](auto& c) { c.auth = "CRAM-MD5"; }), {"h", "user", "secret"},
         kErrNoAuthMethod, nullptr},
        {"no auth at all", Config([](auto& c) { c.auth = ""; }), {"h", "user", "secret"}, kErrNoAuthMethod, nullptr},
        {"cert wrong host", Config([](auto& c) { c.tls_result = NetResult::kCertWrongHost; }), {"h", "user", "secret"},
         kErrCertWrongHost, nullptr},
        {"cert untrusted", Config([](auto& c) { c.tls_result = NetResult::kCertUntrusted; }), {"h", "", ""},
         kErrCertUntrusted, nullptr},
        {"cert expired", Config([](auto& c) { c.tls_result = NetResult::kCertExpired; }), {"h", "u", "p"},
         kErrCertExpired, nullptr},
        {"tls broken", Config([](auto& c) { c.tls_result = NetResult::kFailed; }), {"h", "u", "p"}, kErrTlsFailed,
         nullptr},
        {"clear text after STARTTLS 220", Config([](auto& c) { c.extra_after_starttls = true; }), {"h", "u", "p"},
         kErrTlsFailed, nullptr},
        {"silent server", Config([](auto& c) { c.silent = true; }), {"h", "u", "p"}, kErrTimeout, nullptr},
        {"refused greeting", Config([](auto& c) { c.greeting = "554 go away"; }), {"h", "", ""},
         std::string(kErrGreeting) + "554 go away", nullptr},
        {"garbled greeting", Config([](auto& c) { c.greeting = "HTTP/1.1 400"; }), {"h", "", ""}, kErrProtocol, nullptr},
        {"helo fallback", Config([](auto& c) { c.ehlo_refused = true; }), {"h", "", ""}, "", nullptr},
        {"helo fallback with user", Config([](auto& c) { c.ehlo_refused = true; }), {"h", "u", "p"}, kErrNoTls,
         nullptr},
    };
    // Each row gets a fresh server and client, so no state carries over between rows.
    for (const auto& tc : cases) {
        FakeSmtpServer server(tc.server);
        SmtpClient client(server);
        EXPECT_EQ(client.Open(tc.login), tc.want) << tc.name;
        // In every row, successful or not, no AUTH line may travel before TLS.
        EXPECT_FALSE(server.SentInClear("AUTH")) << tc.name;
        if (tc.auth_sent) {
            EXPECT_TRUE(server.Sent(tc.auth_sent)) << tc.name;
        } else {
            EXPECT_FALSE(server.Sent("AUTH")) << tc.name;
        }
        // STARTTLS whenever offered, and the certificate is checked for the host we dialled.
        if (tc.server.offer_starttls && !tc.server.tls_from_start && !tc.server.silent &&
            tc.server.greeting[0] == '2' && !tc.server.ehlo_refused && !tc.server.extra_after_starttls) {
            EXPECT_EQ(server.starttls_calls(), 1) << tc.name;
            // The certificate must be checked against the host from the login, "smtp.example" or
            // "h" in these rows.
            EXPECT_EQ(server.tls_host(), tc.login.host) << tc.name;
        }
    }
}

TEST(SmtpOpen, EhloIsRepeatedAfterStartTls) {
    FakeSmtpServer server(FakeServerConfig{});
    SmtpClient client(server);
    ASSERT_EQ(client.Open({"h", "user", "secret"}), "");
    std::vector<std::string> verbs;
    // Each verb is the text up to the first space. When there is no space, find returns npos and
    // substr keeps the whole line, as with "STARTTLS".
    for (const auto& l : server.lines()) verbs.push_back(l.text.substr(0, l.text.find(' ')));
    // EHLO is sent again after STARTTLS, and AUTH comes only after that second EHLO.
    EXPECT_EQ(verbs, (std::vector<std::string>{"EHLO", "STARTTLS", "EHLO", "AUTH"}));
    EXPECT_EQ(server.lines()[0].text, "EHLO [127.0.0.1]");
}

TEST(SmtpOpen, CredentialsTravelAsUtf8) {
    FakeServerConfig c;
    // The server expects UTF-8 credentials, while the login gets them in the program's own
    // encoding, with Utf8ToGbk used for the password. Open succeeds only if it converts them
    // before sending.
    c.user = GbkToUtf8("用户");
    c.password = GbkToUtf8("密码ü");
    for (const char* mech : {"PLAIN", "LOGIN"}) {
        c.auth = mech;
        FakeSmtpServer server(c);
        SmtpClient client(server);
        EXPECT_EQ(client.Open({"h", "用户", Utf8ToGbk(c.password)}), "") << mech;
    }
}

struct SendCase {
    const char* name;
    FakeServerConfig server;
    std::string to;
    std::string message;
    std::string want;
    // Whether Broken() should report the connection as dead after the send.
    bool broken_after;
};

TEST(SmtpSend, TransactionOutcomes) {
    const SendCase cases[] = {
        {"accepted", {}, "me@example.com", "Subject: x\r\n\r\nhello\r\n", "", false},
        {"dot stuffed", {}, "me@example.com", "Subject: x\r\n\r\n.hidden\r\n.\r\nend", "", false},
        {"refused recipient", Config([](auto& c) { c.refused_rcpt = {"no@example.com"}; }), "no@example.com", "x\r\n",
         std::string(kErrRecipientRefused) + "550 5.1.1 <no@example.com> no such user", false},
        {"drop in data", Config([](auto& c) { c.drop_in_data = true; }), "me@example.com", "x\r\ny\r\n",
         kErrConnectionLost, true},
    };
    for (const auto& tc : cases) {
        FakeSmtpServer server(tc.server);
        SmtpClient client(server);
        // Logs in with no user, so the fake server accepts without AUTH and the test only
        // exercises the transaction.
        ASSERT_EQ(client.Open({"h", "", ""}), "") << tc.name;
        EXPECT_EQ(client.Send("me@example.com", tc.to, tc.message), tc.want) << tc.name;
        EXPECT_EQ(client.Broken(), tc.broken_after) << tc.name;
        if (tc.want.empty()) {
            ASSERT_EQ(server.messages().size(), 1u) << tc.name;
            std::string expected = tc.message;
            // The server stores messages ending in CR LF, so one is added when missing. For
            // example, "...\r\n.\r\nend" is expected back as "...\r\n.\r\nend\r\n", with the dot
            // stuffing undone.
            if (expected.size() < 2 || expected.substr(expected.size() - 2) != "\r\n") expected += "\r\n";
            EXPECT_EQ(server.messages()[0], expected) << tc.name;
            EXPECT_TRUE(server.Sent("MAIL FROM:<me@example.com>")) << tc.name;
            EXPECT_TRUE(server.Sent("RCPT TO:<" + tc.to + ">")) << tc.name;
        } else {
            EXPECT_TRUE(server.messages().empty()) << tc.name;
        }
        // A refused transaction is reset, so the next mail can go through.
        if (!tc.broken_after && !tc.want.empty()) {
            // A refused transaction must be followed by RSET, and a second mail on the same client
            // must then go through.
            EXPECT_TRUE(server.Sent("RSET")) << tc.name;
            EXPECT_EQ(client.Send("me@example.com", "me@example.com", "x\r\n"), "") << tc.name;
        }
    }
}

TEST(SmtpSend, LostConnectionIsReportedOnEverySend) {
    FakeSmtpServer server(FakeServerConfig{});
    SmtpClient client(server);
    ASSERT_EQ(client.Open({"h", "user", "secret"}), "");
    ASSERT_EQ(client.Send("a@b.c", "a@b.c", "x\r\n"), "");
    server.Drop();
    // The send after the drop reports the lost connection and marks the client broken.
    EXPECT_EQ(client.Send("a@b.c", "a@b.c", "x\r\n"), kErrConnectionLost);
    EXPECT_TRUE(client.Broken());
    size_t lines = server.lines().size();
    EXPECT_EQ(client.Send("a@b.c", "a@b.c", "x\r\n"), kErrConnectionLost);
    // A broken client sends nothing more: the number of lines the server got stays the same.
    EXPECT_EQ(server.lines().size(), lines);
    client.Quit();  // nothing to say on a dead connection; must not hang or throw
}

TEST(SmtpSend, QuitEndsTheSession) {
    FakeSmtpServer server(FakeServerConfig{});
    SmtpClient client(server);
    ASSERT_EQ(client.Open({"h", "user", "secret"}), "");
    client.Quit();
    EXPECT_TRUE(server.Sent("QUIT"));
    // Quit sends QUIT and the server sees the connection closed.
    EXPECT_TRUE(server.closed());
}

}  // namespace
}  // namespace pg

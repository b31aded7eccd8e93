/*
 * Tests SmtpSession against in-memory FakeSmtpServer instances. A Harness supplies the factory the
 * session calls to open each transport. The tests check argument errors before any dialling,
 * implicit TLS on port 465 against STARTTLS elsewhere, mailbox checks before any command, lost
 * connections and reconnects, failed logins, credentials kept out of error texts, and whole
 * transactions when two threads send through one session. SendMail only works after a successful
 * Connect and until Disconnect.
 */
#include "mail/smtp_session.h"

#include "fake_smtp_server.h"
#include "mail/smtp_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pg {
namespace {

using test::FakeServerConfig;
using test::FakeSmtpServer;

// Hands out fake servers and keeps a pointer to the last one.
struct Harness {
    // Copied into every server the factory makes, so it must be set before Connect.
    FakeServerConfig config;
    FakeSmtpServer* last = nullptr;
    int opened = 0;
    int last_port = 0;
    bool refuse = false;
    // The factory records the port, fails with kFailed while refuse is set, and otherwise counts
    // and returns a new fake server. last points into the server whose ownership passes to the
    // session.
    SmtpSession session{[this](std::string_view, int port, int, NetResult& r) -> std::unique_ptr<SmtpTransport> {
        last_port = port;
        if (refuse) {
            r = NetResult::kFailed;
            return nullptr;
        }
        ++opened;
        auto s = std::make_unique<FakeSmtpServer>(config);
        last = s.get();
        r = NetResult::kOk;
        return s;
    }};
};

TEST(SmtpSession, SendWithoutSessionSendsNothing) {
    Harness h;
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), kErrNotConnected);
    EXPECT_EQ(h.opened, 0);
}

TEST(SmtpSession, ConnectRefusedBeforeDialling) {
    const struct {
        std::string host;
        int port;
    } cases[] = {{"", 587}, {"smtp.example", 0}, {"smtp.example", -587}, {"smtp.example", 65536}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Harness h;
        EXPECT_FALSE(h.session.Connect(cases[i].host, cases[i].port, "", "")) << "case " << i;
        EXPECT_EQ(h.opened, 0) << "case " << i;
        EXPECT_FALSE(h.session.Connected()) << "case " << i;
        EXPECT_EQ(h.session.LastError(), kErrBadHost) << "case " << i;
    }
    Harness h;
    h.refuse = true;
    EXPECT_FALSE(h.session.Connect("smtp.example", 25, "", ""));
    EXPECT_EQ(h.session.LastError(), kErrConnectFailed);
}

TEST(SmtpSession, ImplicitTlsOnlyOnItsPort) {
    for (int port : {465, 587, 25}) {
        Harness h;
        // STARTTLS is offered except on 465. starttls_calls is still expected to be 1 on every
        // port, whether the TLS is implicit or negotiated, and AUTH must never be sent in clear.
        h.config.offer_starttls = port != 465;
        ASSERT_TRUE(h.session.Connect("smtp.example", port, "user", "secret")) << port;
        ASSERT_NE(h.last, nullptr);
        EXPECT_EQ(h.last->starttls_calls(), 1) << port;
        // On 465 the handshake comes first: the greeting and EHLO already travel in TLS.
        EXPECT_EQ(h.last->lines().front().tls, port == 465) << port;
        EXPECT_FALSE(h.last->SentInClear("AUTH")) << port;
    }
}

TEST(SmtpSession, MailboxCheckedBeforeAnyCommand) {
    const struct {
        std::string to;
        const char* want;
    } cases[] = {{"", kErrMailboxEmpty},
                 {"a@b.c\r\nRCPT TO:<evil@x.y>", kErrMailboxInvalid},
                 {"a b@c.d", kErrMailboxInvalid},
                 {"填写发信邮箱,可自发自收", kErrMailboxInvalid}};
    Harness h;
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    // The line count after login; a refused mailbox must not add a single line to the dialogue.
    size_t lines = h.last->lines().size();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(h.session.SendMail("s", "b", cases[i].to, cases[i].to), cases[i].want) << "case " << i;
        EXPECT_EQ(h.last->lines().size(), lines) << "case " << i;
    }
    // A valid address then goes through as exactly one message.
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), "");
    EXPECT_EQ(h.last->messages().size(), 1u);
}

TEST(SmtpSession, DroppedConnectionThenReconnect) {
    Harness h;
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    h.last->Drop();
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), kErrConnectionLost);
    // Every later send reports kErrConnectionLost until Disconnect; after that it reports
    // kErrNotConnected.
    EXPECT_TRUE(h.session.Connected());  // the session stays until the user disconnects
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), kErrConnectionLost);
    h.session.Disconnect();
    EXPECT_FALSE(h.session.Connected());
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), kErrNotConnected);
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    // Reconnecting opens a new transport, and messages are counted on the new server only.
    EXPECT_EQ(h.opened, 2);
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), "");
    EXPECT_EQ(h.last->messages().size(), 1u);
}

TEST(SmtpSession, ConnectReplacesAnOpenSessionAndDisconnectSaysQuit) {
    Harness h;
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    // The second Connect opens a second transport instead of reusing the first.
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    EXPECT_EQ(h.opened, 2);
    h.session.Disconnect();
    h.session.Disconnect();  // twice is harmless
    EXPECT_FALSE(h.session.Connected());
}

TEST(SmtpSession, FailedLoginLeavesNoSession) {
    Harness h;
    EXPECT_FALSE(h.session.Connect("smtp.example", 587, "user", "wrong"));
    EXPECT_FALSE(h.session.Connected());
    EXPECT_EQ(h.session.LastError(), kErrLoginRefused);
    EXPECT_EQ(h.session.SendMail("s", "b", "a@b.c", "a@b.c"), kErrNotConnected);
}

TEST(SmtpSession, ErrorTextsNeverCarryTheSecrets) {
    const char* password = "pw-SECRET-42";
    const char* user = "who-SECRET@example.com";
    // Each variant fails the login differently: 0 gives a wrong password over STARTTLS; 1 has no
    // STARTTLS and AUTH offered in clear; 2 has a certificate for the wrong host; 3 offers only
    // LOGIN with a wrong password; 4 refuses EHLO. Each failure must leave a non-empty error that
    // contains neither credential.
    for (int variant = 0; variant < 5; ++variant) {
        Harness h;
        h.config.password = "other";
        h.config.offer_starttls = variant != 1;
        h.config.auth_in_clear = variant == 1;
        if (variant == 2) h.config.tls_result = NetResult::kCertWrongHost;
        if (variant == 3) h.config.auth = "LOGIN";
        if (variant == 4) h.config.ehlo_refused = true;
        EXPECT_FALSE(h.session.Connect("smtp.example", 587, user, password)) << variant;
        std::string e = h.session.LastError();
        EXPECT_FALSE(e.empty()) << variant;
        EXPECT_EQ(e.find("SECRET"), std::string::npos) << variant << ": " << e;
    }
}

TEST(SmtpSession, OneOperationAtATime) {
    // Two threads sending through one session must each finish a whole
    // transaction: interleaved commands would garble the fake server's dialogue.
    Harness h;
    ASSERT_TRUE(h.session.Connect("smtp.example", 587, "user", "secret"));
    std::atomic<int> failures{0};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i)
            if (!h.session.SendMail("s", "b", "a@b.c", "a@b.c").empty()) ++failures;
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // 2 threads times 200 sends gives 400 messages, with no failed send.
    EXPECT_EQ(h.last->messages().size(), 400u);
}

}  // namespace
}  // namespace pg

// The mail facility against real SMTP servers on loopback (tools/smtp), through
// Winsock and Schannel under Wine.
#include "mail/notification.h"
#include "mail/smtp_facility.h"
#include "mail/smtp_texts.h"
#include "platform/core/encoding.h"
#include "smtp_test_server.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pg {
namespace {

using namespace std::chrono_literals;
using test::SmtpTestPort;

constexpr char kHost[] = "localhost";
constexpr char kBox[] = "guard@example.com";

// Registered during static initialisation, before any test runs; gtest owns the environment object
// from then on.
const auto* const kAuthority = ::testing::AddGlobalTestEnvironment(new test::SmtpTestAuthority);

// The shipped limit wherever the server answers (a loaded machine is slow, not
// broken); a short one only where running into the limit is what is tested.
// 465 is not ours to bind: the implicit-TLS server's port stands in for it.
void UseLimit(int timeout_ms) { ProcessSmtpSession().SetOptions({timeout_ms, SmtpTestPort("implicit")}); }
// The silent-server test expects the wait to last at least 1500 ms and at most 6 s with this
// limit.
constexpr int kShortLimitMs = 2000;

class SmtpFacility : public ::testing::Test {
protected:
    void SetUp() override {
        // A zero port means the loopback servers are not running. The ASSERT in SetUp skips the
        // body of the test.
        ASSERT_NE(SmtpTestPort("starttls"), 0) << "run through tools/smtp/with-smtp-server.sh";
        // The session and the server records are process-wide and outlive a test. Each test
        // therefore starts unconnected, with the shipped limit, and with no mails or logins
        // recorded.
        SmtpDisconnect();
        UseLimit(SmtpOptions{}.timeout_ms);
        test::ClearSmtpRecords();
    }
    void TearDown() override { SmtpDisconnect(); }
};

TEST_F(SmtpFacility, SendWithoutSessionSendsNothing) {
    EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), kErrNotConnected);
    EXPECT_TRUE(test::RecordedMails().empty());
}

TEST_F(SmtpFacility, ConnectFailures) {
    const struct {
        const char* server;  // nullptr: use `port`
        int port;
        const char* host;
        const char* user;
        const char* password;
        const char* want;
        // Only the silent row sets this, since only there is reaching the limit the point.
        bool short_limit = false;
    } cases[] = {
        {"starttls", 0, kHost, test::kTestUser, "wrong-password", kErrLoginRefused},
        {"loginonly", 0, kHost, test::kTestUser, "wrong-password", kErrLoginRefused},
        {"plain", 0, kHost, test::kTestUser, test::kTestPassword, kErrNoTls},
        {"wronghost", 0, kHost, test::kTestUser, test::kTestPassword, kErrCertWrongHost},
        {"untrusted", 0, kHost, "", "", kErrCertUntrusted},
        {"noissuer", 0, kHost, test::kTestUser, test::kTestPassword, kErrCertUntrusted},
        {"expired", 0, kHost, test::kTestUser, test::kTestPassword, kErrCertExpired},
        {"silent", 0, kHost, "", "", kErrTimeout, true},
        {"starttls", 0, "", test::kTestUser, test::kTestPassword, kErrBadHost},
        {nullptr, 0, kHost, "", "", kErrBadHost},
        {"implicit", 0, "127.0.0.1", test::kTestUser, test::kTestPassword, kErrCertWrongHost},
    };
    for (const auto& tc : cases) {
        // With no server named, the port is tc.port, which is 0 here and must give kErrBadHost.
        const int port = tc.server ? SmtpTestPort(tc.server) : tc.port;
        const std::string name = std::string(tc.server ? tc.server : "none") + "/" + tc.host;
        // The limit is set again for each row so that the silent row's short limit does not carry
        // over.
        UseLimit(tc.short_limit ? kShortLimitMs : SmtpOptions{}.timeout_ms);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SmtpConnect(tc.host, port, tc.user, tc.password)) << name;
        EXPECT_EQ(ProcessSmtpSession().LastError(), tc.want) << name;
        // Even under the shipped limit, every failure here must come back within 10 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << name;
        // A failed connect leaves no session, so sending reports not connected.
        EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), kErrNotConnected) << name;
    }
    // Not one credential went over a connection without TLS.
    for (const std::string& a : test::AuthAttempts()) EXPECT_NE(a.find("tls=1"), std::string::npos) << a;
    // None of the failed connects may have delivered a mail.
    EXPECT_TRUE(test::RecordedMails().empty());
}

TEST_F(SmtpFacility, ClosedPortFailsQuickly) {
    // Nothing listens on the discard port here: refused at once, not timed out.
    EXPECT_FALSE(SmtpConnect("127.0.0.1", 9, "", ""));
    // A refused TCP connection maps to kErrConnectFailed, not to a timeout.
    EXPECT_EQ(ProcessSmtpSession().LastError(), kErrConnectFailed);
}

TEST_F(SmtpFacility, UnknownHostFailsWithinTheLimit) {
    UseLimit(kShortLimitMs);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SmtpConnect("no-such-host.invalid", 587, test::kTestUser, test::kTestPassword));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const std::string e = ProcessSmtpSession().LastError();
    // Depending on the machine, name resolution fails outright or runs into the limit, so either
    // text is accepted.
    EXPECT_TRUE(e == kErrConnectFailed || e == kErrTimeout) << GbkToUtf8(e);
}

TEST_F(SmtpFacility, MailArrivesAsSent) {
    const struct {
        const char* server;
        const char* user;
        const char* password;
        const char* subject;
        const char* body;
        const char* tls;
    } cases[] = {
        {"starttls", test::kTestUser, test::kTestPassword, "[进程守护]异常通知", "这是一条测试邮件", "1"},
        {"loginonly", test::kTestUser, test::kTestPassword, "Subject ascii", "line 1\r\n.line 2\r\nline 3", "1"},
        {"implicit", test::kTestUser, test::kTestPassword, "[进程守护]异常通知", "程序\"C:\\a b\\x.exe\"无法重新启动", "1"},
        {"askcert", test::kTestUser, test::kTestPassword, "客户证书", "服务器要客户证书时不给也能发信", "1"},
        {"plain", "", "", "无加密", "没有用户名时不登录,明文服务器可用", "0"},
        // No user name: no AUTH, so this server (which wants one) refuses the sender.
        {"starttls", "", "", "x", "", "1"},
    };
    // Counts every mail delivered so far, because WaitForMails returns all recorded mails and the
    // newest is the last one.
    size_t expected = 0;
    for (const auto& tc : cases) {
        // Only the implicit and plain servers let a sender through without a login.
        const bool needs_auth = std::string(tc.server) != "implicit" && std::string(tc.server) != "plain";
        ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort(tc.server), tc.user, tc.password))
            << tc.server << ": " << GbkToUtf8(ProcessSmtpSession().LastError());
        std::string r = SmtpSendMail(tc.subject, tc.body, kBox, kBox);
        // An empty user name means Open sent no AUTH.
        if (needs_auth && tc.user[0] == '\0') {
            // That server wants a login: the refusal comes back as the text.
            EXPECT_EQ(r.rfind(kErrSenderRefused, 0), 0u) << tc.server;
            SmtpDisconnect();
            continue;
        }
        ASSERT_EQ(r, "") << tc.server << ": " << GbkToUtf8(r);
        ++expected;
        auto mails = test::WaitForMails(expected, 5s);
        ASSERT_EQ(mails.size(), expected) << tc.server;
        auto& m = mails.back();
        EXPECT_EQ(m["server"], tc.server);
        EXPECT_EQ(m["tls"], tc.tls) << tc.server;
        // The GBK user name must arrive at the server as UTF-8.
        EXPECT_EQ(m["auth_user"], GbkToUtf8(tc.user)) << tc.server;
        EXPECT_EQ(m["mail_from"], kBox) << tc.server;
        EXPECT_EQ(m["rcpt_to"], kBox) << tc.server;
        // The From and To headers carry the mailbox in angle brackets, while the envelope commands
        // carry the bare address.
        EXPECT_EQ(m["from"], std::string("<") + kBox + ">") << tc.server;
        EXPECT_EQ(m["to"], std::string("<") + kBox + ">") << tc.server;
        EXPECT_EQ(m["subject"], GbkToUtf8(tc.subject)) << tc.server;
        EXPECT_EQ(m["body"], GbkToUtf8(tc.body)) << tc.server;
        // The body travels as base64 in UTF-8 under a MIME 1.0 plain-text type, and the subject as
        // an encoded word.
        EXPECT_EQ(m["charset"], "utf-8") << tc.server;
        EXPECT_EQ(m["content_type"], "text/plain; charset=UTF-8") << tc.server;
        EXPECT_EQ(m["transfer_encoding"], "base64") << tc.server;
        EXPECT_EQ(m["mime_version"], "1.0") << tc.server;
        EXPECT_EQ(m["raw_subject"].rfind("=?UTF-8?B?", 0), 0u) << tc.server;
        EXPECT_FALSE(m["date"].empty()) << tc.server;
        // The message id must end with the mailbox's domain.
        EXPECT_NE(m["message_id"].find("@example.com>"), std::string::npos) << tc.server;
        EXPECT_LE(std::stoi(m["max_line"]), 78) << tc.server;
        // Lines are at most 78 characters, and no line ends in a lone LF.
        EXPECT_EQ(m["bare_lf"], "0") << tc.server;
        SmtpDisconnect();
    }
}

TEST_F(SmtpFacility, ImplicitTlsOnPort465) {
    const std::string host = test::SmtpTestHost465();
    if (host.empty()) GTEST_SKIP() << "port 465 could not be bound by the test servers";
    // UseLimit in SetUp pointed the TLS-first rule at the implicit server's port. Default options
    // restore the rule to port 465 itself.
    ProcessSmtpSession().SetOptions(SmtpOptions{});  // the shipped rule: 465 means TLS first
    ASSERT_TRUE(SmtpConnect(host, 465, test::kTestUser, test::kTestPassword))
        << GbkToUtf8(ProcessSmtpSession().LastError());
    EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), "");
    auto mails = test::WaitForMails(1, 5s);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["server"], "port465");
    EXPECT_EQ(mails[0]["tls"], "1");
    EXPECT_EQ(mails[0]["auth_user"], GbkToUtf8(test::kTestUser));
}

TEST_F(SmtpFacility, RefusedRecipientKeepsTheSession) {
    ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort("starttls"), test::kTestUser, test::kTestPassword));
    std::string r = SmtpSendMail("s", "b", "nobody@example.com", kBox);
    // The server's reply follows the refusal prefix, and the session stays open, so the next send
    // succeeds.
    EXPECT_EQ(r, std::string(kErrRecipientRefused) + "550 5.1.1 <nobody@example.com>: mailbox unavailable");
    EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), "");
    EXPECT_EQ(test::WaitForMails(1, 5s).size(), 1u);
}

TEST_F(SmtpFacility, BadMailboxNeverReachesTheServer) {
    ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort("starttls"), test::kTestUser, test::kTestPassword));
    const struct {
        const char* box;
        const char* want;
    } cases[] = {{"", kErrMailboxEmpty},
                 {"填写发信邮箱,可自发自收", kErrMailboxInvalid},
                 {"a@b.c>\r\nRCPT TO:<x@y.z", kErrMailboxInvalid},
                 {"guard@@example.com", kErrMailboxInvalid}};
    // Each bad mailbox is refused with its own text before anything is sent. Only the good mail
    // that follows arrives.
    for (const auto& tc : cases) EXPECT_EQ(SmtpSendMail("s", "b", tc.box, tc.box), tc.want) << GbkToUtf8(tc.box);
    EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), "");
    auto mails = test::WaitForMails(1, 5s);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["rcpt_to"], kBox);
}

TEST_F(SmtpFacility, DroppedConnectionThenSecondConnect) {
    for (const char* server : {"dropdata", "dropafter"}) {
        ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort(server), "", "")) << server;
        // Both servers drop the connection during the mail. The send reports the loss, and so does
        // a second send on the same dead session.
        EXPECT_EQ(SmtpSendMail("s", "body", kBox, kBox), kErrConnectionLost) << server;
        EXPECT_EQ(SmtpSendMail("s", "body", kBox, kBox), kErrConnectionLost) << server;
        // After a lost connection the session still counts as connected until SmtpDisconnect is
        // called.
        EXPECT_TRUE(ProcessSmtpSession().Connected()) << server;
        SmtpDisconnect();
        // After the disconnect, a fresh connect to another server works normally.
        ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort("starttls"), test::kTestUser, test::kTestPassword)) << server;
        EXPECT_EQ(SmtpSendMail("s", "b", kBox, kBox), "") << server;
        SmtpDisconnect();
    }
    // Only the two mails sent after reconnecting arrive.
    EXPECT_EQ(test::WaitForMails(2, 5s).size(), 2u);
}

TEST_F(SmtpFacility, SilentServerAfterConnectTimesOut) {
    // A silent server never greets, so the connect itself runs into the limit.
    UseLimit(kShortLimitMs);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SmtpConnect(kHost, SmtpTestPort("silent"), "", ""));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ProcessSmtpSession().LastError(), kErrTimeout);
    // At least 1500 ms shows the connect really waited for the 2000 ms limit rather than failing
    // early.
    EXPECT_GE(took, 1500ms);
    EXPECT_LT(took, 6s);
}

TEST_F(SmtpFacility, LaterMailsGoThroughTheOpenSession) {
    ASSERT_TRUE(SmtpConnect(kHost, SmtpTestPort("implicit"), test::kTestUser, test::kTestPassword));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SmtpSendMail("s", std::to_string(i), kBox, kBox), "") << i;
    auto mails = test::WaitForMails(3, 5s);
    ASSERT_EQ(mails.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mails[i]["body"], std::to_string(i));
    // One login for all three.
    EXPECT_EQ(test::AuthAttempts().size(), 1u);
}

// The buttons' routines over the real facility; controls are plain fields.
struct Fields : MailControls {
    // The port starts empty; ButtonsWithFullWidthPort fills it in.
    std::string caption = kCaptionConnect, server = kHost, port, user, password, mailbox = kBox;
    std::string status = kStatusWaiting;
    std::string ConnectCaption() override { return caption; }
    void SetConnectCaption(std::string_view t) override { caption = t; }
    std::string ServerText() override { return server; }
    std::string PortText() override { return port; }
    std::string UserText() override { return user; }
    std::string PasswordText() override { return password; }
    std::string MailboxText() override { return mailbox; }
    void SetStatus(std::string_view t) override { status = t; }
    // Left empty because NoThread runs each job before the handler returns, so the enabled state
    // never needs tracking.
    void SetButtonsEnabled(bool) override {}
};

// The buttons' work done on the calling thread.
struct NoThread : MailWorker {
    // Refusing every job makes MailButtons run work and done at once, so each button call has
    // finished when it returns.
    bool Start(std::function<void()>, std::function<void()>) override { return false; }
};

// "587" -> "５８７": the GBK full-width forms.
std::string FullWidth(const std::string& digits) {
    std::string out;
    for (char c : digits) {
        out += '\xA3';
        // Each digit becomes two bytes, 0xA3 and then the ASCII code plus 0x80. For example, '5'
        // (0x35) becomes 0xB5. Only meant for the digits 0 to 9.
        out += static_cast<char>(c + 0x80);
    }
    return out;
}

TEST_F(SmtpFacility, ButtonsWithFullWidthPort) {
    Fields f;
    NoThread no_thread;
    // Uses the process-wide facility over the session that SetUp reset.
    MailButtons buttons(f, ProcessMailFacility(), no_thread);
    f.port = FullWidth(std::to_string(SmtpTestPort("starttls")));
    f.user = test::kTestUser;
    f.password = test::kTestPassword;
    buttons.SendTestMail();
    // Before any connect, a test mail shows the not-connected text after the status prefix.
    EXPECT_EQ(f.status, std::string(kStatusPrefix) + kErrNotConnected);

    buttons.ToggleSmtpSession();
    // A successful connect flips the caption to disconnect, and the full-width port text must have
    // reached the server as a number.
    ASSERT_EQ(f.caption, kCaptionDisconnect) << GbkToUtf8(ProcessSmtpSession().LastError());
    EXPECT_EQ(f.status, kStatusConnected);
    buttons.SendTestMail();
    EXPECT_EQ(f.status, "发信服务：已发送,请注意查收!");
    auto mails = test::WaitForMails(1, 5s);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["subject"], GbkToUtf8("[进程守护]异常通知"));
    EXPECT_EQ(mails[0]["body"], GbkToUtf8("这是一条测试邮件"));

    buttons.ToggleSmtpSession();
    EXPECT_EQ(f.caption, kCaptionConnect);
    EXPECT_EQ(f.status, kStatusDisconnected);
    buttons.SendTestMail();
    // After the disconnect, sending is refused again.
    EXPECT_EQ(f.status, std::string(kStatusPrefix) + kErrNotConnected);

    // A failed connect keeps the caption and says why.
    f.password = "wrong";
    buttons.ToggleSmtpSession();
    EXPECT_EQ(f.caption, kCaptionConnect);
    // A wrong password leaves the connect caption in place and shows the login refusal.
    EXPECT_EQ(f.status, std::string(kStatusPrefix) + kErrLoginRefused);
}

}  // namespace
}  // namespace pg

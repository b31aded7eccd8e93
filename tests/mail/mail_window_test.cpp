// The mail service of the running guardian, driven as a user would: the fields,
// 连接/断开 (按钮4), 测试 (按钮3) and the status line, against the loopback servers.
#include "mail/smtp_texts.h"
#include "platform/core/encoding.h"
#include "smtp_test_server.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pg::test {
namespace {

using namespace std::chrono_literals;

const auto* const kAuthority = ::testing::AddGlobalTestEnvironment(new SmtpTestAuthority);

const std::wstring kBox = L"guard@example.com";

// "587" -> "５８７"
std::wstring FullWidth(int port) {
    std::wstring out;
    for (wchar_t c : std::to_wstring(port)) out += static_cast<wchar_t>(c - L'0' + L'０');
    return out;
}

std::wstring Status(const char* error_gbk) { return FromGbk(std::string(kStatusPrefix) + error_gbk); }

class MailWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SmtpTestPort("starttls"), 0) << "run through tools/smtp/with-smtp-server.sh";
        ClearSmtpRecords();
        ASSERT_TRUE(g_.Start());
        c_ = LocateControls(g_.window());
        for (HWND h : {c_.combo, c_.port, c_.user, c_.password, c_.mailbox, c_.connect, c_.test, c_.status})
            ASSERT_NE(h, nullptr);
    }

    // Clicks a mail button and waits for its outcome: the click only starts the
    // work, and both buttons are off until the outcome is on the window.
    void Press(HWND button) {
        Click(button);
        EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(c_.connect) && IsWindowEnabled(c_.test); }, 20s))
            << "the mail buttons stayed off";
    }

    void Fill(const char* server, const std::wstring& port, const std::wstring& user, const std::wstring& password,
              const std::wstring& mailbox = kBox) {
        SetTextOf(c_.combo, L"localhost");
        SetTextOf(c_.port, server ? FullWidth(SmtpTestPort(server)) : port);
        SetTextOf(c_.user, user);
        SetTextOf(c_.password, password);
        SetTextOf(c_.mailbox, mailbox);
    }

    Guardian g_;
    MainWindowControls c_;
};

const std::wstring kUser = FromGbk(kTestUser);
const std::wstring kPassword = FromGbk(kTestPassword);

TEST_F(MailWindowTest, ConnectTestMailAndDisconnect) {
    EXPECT_EQ(Text(c_.status), L"发信服务：等待连接");
    EXPECT_EQ(Text(c_.connect), L"连接");

    // 测试 before any connect: nothing is sent.
    Press(c_.test);
    EXPECT_EQ(Text(c_.status), Status(kErrNotConnected));

    // An empty port, then a refused login: the caption stays, the status line says why.
    Fill("starttls", L"", kUser, kPassword);
    SetTextOf(c_.port, L"");
    Press(c_.connect);
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_EQ(Text(c_.status), Status(kErrBadHost));
    Fill("starttls", L"", kUser, L"wrong");
    Press(c_.connect);
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_EQ(Text(c_.status), Status(kErrLoginRefused));

    // The port in full-width digits, the right password.
    Fill("starttls", L"", kUser, kPassword);
    Press(c_.connect);
    ASSERT_EQ(Text(c_.connect), L"断开");
    EXPECT_EQ(Text(c_.status), L"发信服务：已连接到SMTP服务器!");

    Press(c_.test);
    EXPECT_EQ(Text(c_.status), L"发信服务：已发送,请注意查收!");
    auto mails = WaitForMails(1, 5s);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["subject"], GbkToUtf8("[进程守护]异常通知"));
    EXPECT_EQ(mails[0]["body"], GbkToUtf8("这是一条测试邮件"));
    EXPECT_EQ(mails[0]["mail_from"], "guard@example.com");
    EXPECT_EQ(mails[0]["rcpt_to"], "guard@example.com");
    EXPECT_EQ(mails[0]["tls"], "1");
    EXPECT_EQ(mails[0]["auth_user"], GbkToUtf8(kTestUser));

    // Bad mailboxes and a refused recipient: the text says why, the session stays.
    const struct {
        std::wstring mailbox;
        std::wstring status;
    } refusals[] = {
        {L"", Status(kErrMailboxEmpty)},
        {L"填写发信邮箱,可自发自收", Status(kErrMailboxInvalid)},
        {L"guard@example.com other@example.com", Status(kErrMailboxInvalid)},
        {L"nobody@example.com",
         Status(kErrRecipientRefused) + L"550 5.1.1 <nobody@example.com>: mailbox unavailable"},
    };
    for (const auto& r : refusals) {
        SetTextOf(c_.mailbox, r.mailbox);
        Press(c_.test);
        EXPECT_EQ(Text(c_.status), r.status) << ToGbk(r.mailbox);
        EXPECT_EQ(Text(c_.connect), L"断开");
    }
    SetTextOf(c_.mailbox, kBox);
    Press(c_.test);
    EXPECT_EQ(Text(c_.status), L"发信服务：已发送,请注意查收!");
    EXPECT_EQ(WaitForMails(2, 5s).size(), 2u);

    Press(c_.connect);
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_EQ(Text(c_.status), L"发信服务：已断开!");
    Press(c_.test);
    EXPECT_EQ(Text(c_.status), Status(kErrNotConnected));
    EXPECT_EQ(RecordedMails().size(), 2u);
    // The password never shows on the status line.
    EXPECT_EQ(Text(c_.status).find(kPassword), std::wstring::npos);
}

TEST_F(MailWindowTest, WhichServersTakeTheLogin) {
    const struct {
        const char* server;
        std::wstring user, password;
        const char* error;  // why the connect fails; nullptr: it succeeds
        const char* tls;    // of the test mail, when connected
    } cases[] = {
        {"plain", kUser, kPassword, kErrNoTls, nullptr},  // no TLS: the password stays home
        {"wronghost", kUser, kPassword, kErrCertWrongHost, nullptr},
        {"untrusted", kUser, kPassword, kErrCertUntrusted, nullptr},
        {"noissuer", kUser, kPassword, kErrCertUntrusted, nullptr},
        {"expired", kUser, kPassword, kErrCertExpired, nullptr},
        {"plain", L"", L"", nullptr, "0"},  // no user name: no login, clear text is acceptable
        {"loginonly", kUser, kPassword, nullptr, "1"},
        // (Implicit TLS needs port 465 in the guardian: tested on the facility itself.)
    };
    size_t sent = 0;
    for (const auto& tc : cases) {
        Fill(tc.server, L"", tc.user, tc.password);
        Press(c_.connect);
        if (tc.error) {
            EXPECT_EQ(Text(c_.connect), L"连接") << tc.server;
            EXPECT_EQ(Text(c_.status), Status(tc.error)) << tc.server;
            continue;
        }
        ASSERT_EQ(Text(c_.connect), L"断开") << tc.server;
        Press(c_.test);
        EXPECT_EQ(Text(c_.status), L"发信服务：已发送,请注意查收!") << tc.server;
        auto mails = WaitForMails(++sent, 5s);
        ASSERT_EQ(mails.size(), sent) << tc.server;
        EXPECT_EQ(mails.back()["server"], tc.server);
        EXPECT_EQ(mails.back()["tls"], tc.tls) << tc.server;
        Press(c_.connect);
        EXPECT_EQ(Text(c_.connect), L"连接") << tc.server;
    }
    for (const std::string& a : AuthAttempts()) EXPECT_NE(a.find("tls=1"), std::string::npos) << a;
}

// The window answers while 连接 waits for a server that never says a word (until
// the session's 15-s limit), and takes no second mail operation meanwhile.
TEST_F(MailWindowTest, SilentServerLeavesTheWindowAnswering) {
    Fill("silent", L"", L"", L"");
    Click(c_.connect);  // returns as soon as the click is handled
    EXPECT_EQ(Text(c_.status), FromGbk(kStatusConnecting));
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_FALSE(IsWindowEnabled(c_.connect));
    EXPECT_FALSE(IsWindowEnabled(c_.test));

    Click(c_.test);  // a program's click reaches a disabled button; it does nothing
    EXPECT_EQ(Text(c_.status), FromGbk(kStatusConnecting));

    // Past the 5 s after which Windows calls a window "not responding".
    const double start = Now();
    while (Now() - start < 6.5 && !IsWindowEnabled(c_.connect)) {
        DWORD_PTR result = 0;
        ASSERT_NE(SendMessageTimeoutW(g_.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0u)
            << "the window did not answer " << (Now() - start) << " s after the click";
        WaitFor([&] { return IsWindowEnabled(c_.connect); }, 200ms);
    }
    EXPECT_FALSE(IsWindowEnabled(c_.connect)) << "the silent server was given up too early";

    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(c_.connect) && IsWindowEnabled(c_.test); }, 20s));
    EXPECT_EQ(Text(c_.status), Status(kErrTimeout));
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_TRUE(RecordedMails().empty());
}

// Closing the window while 连接 waits ends the guardian at once, and cleanly.
TEST_F(MailWindowTest, ClosingDuringASlowConnectEndsTheProcess) {
    Fill("silent", L"", L"", L"");
    Click(c_.connect);
    ASSERT_FALSE(IsWindowEnabled(c_.connect));
    ASSERT_TRUE(g_.Close(5s)) << "the guardian still runs after its window was closed";
    DWORD code = 99;
    ASSERT_TRUE(GetExitCodeProcess(g_.process(), &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(MailWindowTest, DroppedConnectionIsReportedThenReconnected) {
    Fill("dropafter", L"", L"", L"");
    Press(c_.connect);
    ASSERT_EQ(Text(c_.connect), L"断开");
    Press(c_.test);
    EXPECT_EQ(Text(c_.status), Status(kErrConnectionLost));
    EXPECT_EQ(Text(c_.connect), L"断开");  // the guardian does not reconnect by itself

    Press(c_.connect);
    EXPECT_EQ(Text(c_.connect), L"连接");
    EXPECT_EQ(Text(c_.status), L"发信服务：已断开!");

    Fill("starttls", L"", kUser, kPassword);
    Press(c_.connect);
    ASSERT_EQ(Text(c_.connect), L"断开");
    Press(c_.test);
    EXPECT_EQ(Text(c_.status), L"发信服务：已发送,请注意查收!");
    EXPECT_EQ(WaitForMails(1, 5s).size(), 1u);
}

}  // namespace
}  // namespace pg::test

/*
 * Drives MailButtons and SendNotification through Recorder, which plays the window's controls, the
 * mail facility and the worker at once, logging every call in order. A button handler reads the
 * fields, disables the buttons, sets a status and hands two closures to Start. Finish then runs
 * the work closure and the done closure, so each test compares the log before the job and after
 * it. One test puts SessionMailFacility over an SmtpSession whose transport factory returns
 * FakeSmtpServer, to check the status a real failed connect shows.
 */
#include "mail/notification.h"

#include "fake_smtp_server.h"
#include "mail/smtp_session.h"
#include "mail/smtp_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

using Log = std::vector<std::string>;
// Held as std::string so that expressions such as "status " + kPrefix + kErrTimeout can join
// string literals through it.
const std::string kPrefix = kStatusPrefix;

// Records every control access, facility call and worker step in order. The worker
// holds the job until Finish(), so a test sees the window in the middle of it.
struct Recorder : MailControls, MailFacility, MailWorker {
    Log log;
    // Starts on the connect caption, so by default a toggle connects rather than disconnects.
    std::string caption = kCaptionConnect;
    std::string server = "smtp.example", port = "587", user = "u", password = "p", mailbox = "a@b.c";
    std::string status = kStatusWaiting;
    bool buttons_enabled = true;
    std::string connect_error;  // empty: the connect succeeds
    // An empty result is what the tests treat as a sent mail, shown with the fixed sent text.
    std::string send_result;
    // When false, Start refuses the job and MailButtons runs it on the calling thread, as
    // WithoutAThreadTheWorkIsDoneAtOnce checks.
    bool thread_starts = true;
    // Hold the closures from the latest accepted Start until Finish takes them.
    std::function<void()> work, done;
    // The got_ fields keep the arguments of the last Connect and SendMail. A port of -1 shows that
    // Connect was never called.
    int got_port = -1;
    std::string got_host, got_user, got_password, got_to, got_from, got_subject, got_body;

    std::string ConnectCaption() override { log.push_back("read caption"); return caption; }
    void SetConnectCaption(std::string_view t) override { log.push_back("caption " + std::string(t)); caption = t; }
    std::string ServerText() override { log.push_back("read server"); return server; }
    std::string PortText() override { log.push_back("read port"); return port; }
    std::string UserText() override { log.push_back("read user"); return user; }
    std::string PasswordText() override { log.push_back("read password"); return password; }
    std::string MailboxText() override { log.push_back("read mailbox"); return mailbox; }
    void SetStatus(std::string_view t) override { log.push_back("status " + std::string(t)); status = t; }
    void SetButtonsEnabled(bool on) override {
        log.push_back(on ? "buttons on" : "buttons off");
        buttons_enabled = on;
    }

    std::string Connect(std::string_view host, int p, std::string_view u, std::string_view pw) override {
        log.push_back("connect");
        got_host = host;
        got_port = p;
        got_user = u;
        got_password = pw;
        return connect_error;
    }
    void Disconnect() override { log.push_back("disconnect"); }
    std::string SendMail(std::string_view s, std::string_view b, std::string_view to, std::string_view from) override {
        log.push_back("send");
        got_subject = s;
        got_body = b;
        got_to = to;
        got_from = from;
        return send_result;
    }

    bool Start(std::function<void()> w, std::function<void()> d) override {
        log.push_back("start");
        // "start" is logged even when the job is refused, which is why the no-thread log has
        // "start" right before "connect".
        if (!thread_starts) return false;
        work = std::move(w);
        done = std::move(d);
        return true;
    }
    // The worker's thread does the work, then the window's thread shows it.
    void Finish() {
        // An ASSERT in a void member only returns from Finish. A Finish with no pending job
        // therefore fails the test and runs nothing.
        ASSERT_TRUE(work && done);
        // The closures are moved out, and the members are cleared explicitly because a moved-from
        // std::function has an unspecified state. A second Finish without a new Start then fails
        // the assertion.
        auto w = std::move(work), d = std::move(done);
        work = nullptr;
        done = nullptr;
        w();
        // The marker separates what the worker's thread did from what the done closure shows on
        // the window.
        log.push_back("back on the window");
        d();
    }
};

TEST(MailButtons, ConnectAndDisconnectByCaption) {
    // The full log is compared, so the order of these reads matters: caption, then port before
    // server, and all of them before the buttons go off and "start".
    const Log connect_reads = {"read caption", "read port", "read server", "read user", "read password",
                               "buttons off", std::string("status ") + kStatusConnecting, "start"};
    // A disconnect reads only the caption and none of the fields.
    const Log disconnect_reads = {"read caption", "buttons off", std::string("status ") + kStatusDisconnecting,
                                  "start"};
    const struct {
        const char* name;
        std::string caption;
        std::string connect_error;
        Log begin;  // up to the moment the worker has the job
        Log end;    // from then on
        std::string caption_after;
        std::string status_after;
    } cases[] = {
        {"connect ok", kCaptionConnect, "", connect_reads,
         {"connect", "back on the window", std::string("status ") + kStatusConnected,
          std::string("caption ") + kCaptionDisconnect, "buttons on"},
         kCaptionDisconnect, kStatusConnected},
        // A failed connect says why; the caption stays.
        {"timeout", kCaptionConnect, kErrTimeout, connect_reads,
         {"connect", "back on the window", "status " + kPrefix + kErrTimeout, "buttons on"}, kCaptionConnect,
         kPrefix + kErrTimeout},
        {"login refused", kCaptionConnect, kErrLoginRefused, connect_reads,
         {"connect", "back on the window", "status " + kPrefix + kErrLoginRefused, "buttons on"}, kCaptionConnect,
         kPrefix + kErrLoginRefused},
        {"certificate", kCaptionConnect, kErrCertUntrusted, connect_reads,
         {"connect", "back on the window", "status " + kPrefix + kErrCertUntrusted, "buttons on"}, kCaptionConnect,
         kPrefix + kErrCertUntrusted},
        {"disconnect", kCaptionDisconnect, "", disconnect_reads,
         {"disconnect", "back on the window", std::string("status ") + kStatusDisconnected,
          std::string("caption ") + kCaptionConnect, "buttons on"},
         kCaptionConnect, kStatusDisconnected},
        // Anything but "连接" byte for byte means the session is regarded open.
        {"odd caption", "连接 ", "", disconnect_reads,
         {"disconnect", "back on the window", std::string("status ") + kStatusDisconnected,
          std::string("caption ") + kCaptionConnect, "buttons on"},
         kCaptionConnect, kStatusDisconnected},
    };
    for (const auto& tc : cases) {
        Recorder r;
        r.caption = tc.caption;
        r.connect_error = tc.connect_error;
        // One Recorder fills all three roles, so the controls, the facility and the worker write
        // into one shared log.
        MailButtons buttons(r, r, r);
        buttons.ToggleSmtpSession();
        // The handler has returned; the server has not been touched yet.
        EXPECT_EQ(r.log, tc.begin) << tc.name;
        // Busy stays true from the click until the done closure has run.
        EXPECT_TRUE(buttons.Busy()) << tc.name;
        EXPECT_FALSE(r.buttons_enabled) << tc.name;
        EXPECT_EQ(r.caption, tc.caption) << tc.name;
        r.log.clear();
        r.Finish();
        EXPECT_EQ(r.log, tc.end) << tc.name;
        EXPECT_EQ(r.caption, tc.caption_after) << tc.name;
        EXPECT_EQ(r.status, tc.status_after) << tc.name;
        EXPECT_TRUE(r.buttons_enabled) << tc.name;
        EXPECT_FALSE(buttons.Busy()) << tc.name;
    }
}

TEST(MailButtons, FieldsAreReadOnTheWindowAndPassedToTheFacility) {
    const struct {
        std::string text;
        int port;
    } cases[] = {{"５８７", 587}, {"465", 465}, {"", 0}, {"abc", 0}, {" 25 ", 25}};
    // The table shows how the port text reaches Connect. Full-width digits fold to 587, empty or
    // non-numeric text gives 0, and spaces around the digits are skipped.
    for (const auto& tc : cases) {
        Recorder r;
        r.port = tc.text;
        MailButtons buttons(r, r, r);
        buttons.ToggleSmtpSession();
        // Fields changed after the click do not reach the connect.
        r.server = "changed";
        r.user = "changed";
        r.password = "changed";
        r.Finish();
        EXPECT_EQ(r.got_port, tc.port) << tc.text;
        EXPECT_EQ(r.got_host, "smtp.example");
        EXPECT_EQ(r.got_user, "u");
        EXPECT_EQ(r.got_password, "p");
    }
}

// A mail's outcome as the facility gives it, and the status line that shows it.
struct SendOutcome {
    std::string result;
    std::string status;
};
// An empty facility result shows the fixed sent text, while any other result appears after the
// status prefix. The table is shared by the button test and the SendNotification test.
const SendOutcome kSendOutcomes[] = {
    {"", "发信服务：已发送,请注意查收!"},
    {"未连接SMTP服务器", "发信服务：未连接SMTP服务器"},
    {"收信人被拒绝:550 no", "发信服务：收信人被拒绝:550 no"},
};

TEST(MailButtons, TestMailShowsTheOutcome) {
    for (const SendOutcome& tc : kSendOutcomes) {
        Recorder r;
        r.send_result = tc.result;
        r.mailbox = "me@example.com";
        MailButtons buttons(r, r, r);
        buttons.SendTestMail();
        // Only the mailbox is read for a test mail. It serves as both recipient and sender.
        EXPECT_EQ(r.log, (Log{"read mailbox", "buttons off", std::string("status ") + kStatusSending, "start"}));
        // Changing the field after the click must not reach the send; got_to below still shows the
        // address read at the click.
        r.mailbox = "changed@example.com";
        r.log.clear();
        r.Finish();
        EXPECT_EQ(r.log, (Log{"send", "back on the window", "status " + tc.status, "buttons on"}));
        EXPECT_EQ(r.status, tc.status);
        EXPECT_EQ(r.got_to, "me@example.com");
        EXPECT_EQ(r.got_from, "me@example.com");
        EXPECT_EQ(r.got_subject, "[进程守护]异常通知");
        EXPECT_EQ(r.got_body, "这是一条测试邮件");
        // A test mail leaves the connect caption as it was.
        EXPECT_EQ(r.caption, kCaptionConnect);
    }
}

TEST(MailButtons, OneOperationAtATime) {
    Recorder r;
    MailButtons buttons(r, r, r);
    buttons.ToggleSmtpSession();
    // Clearing the log leaves only what the clicks made while busy.
    r.log.clear();
    // Clicks while the connect is under way (a disabled button still takes a click
    // sent by a program) read nothing and start nothing.
    buttons.ToggleSmtpSession();
    buttons.SendTestMail();
    EXPECT_TRUE(r.log.empty());
    r.Finish();
    // The first job still completes normally after the ignored clicks.
    EXPECT_EQ(r.caption, kCaptionDisconnect);
    // Afterwards the buttons work again.
    buttons.SendTestMail();
    r.Finish();
    EXPECT_EQ(r.status, "发信服务：已发送,请注意查收!");
    buttons.ToggleSmtpSession();
    r.Finish();
    EXPECT_EQ(r.caption, kCaptionConnect);
    EXPECT_EQ(r.status, kStatusDisconnected);
}

TEST(MailButtons, WithoutAThreadTheWorkIsDoneAtOnce) {
    Recorder r;
    r.thread_starts = false;
    MailButtons buttons(r, r, r);
    buttons.ToggleSmtpSession();
    // Both closures ran inside ToggleSmtpSession, so the log has no "back on the window" marker,
    // and the connected status and caption follow "connect" directly.
    EXPECT_EQ(r.log, (Log{"read caption", "read port", "read server", "read user", "read password", "buttons off",
                          std::string("status ") + kStatusConnecting, "start", "connect",
                          std::string("status ") + kStatusConnected, std::string("caption ") + kCaptionDisconnect,
                          "buttons on"}));
    EXPECT_FALSE(buttons.Busy());
    r.log.clear();
    buttons.SendTestMail();
    EXPECT_EQ(r.log, (Log{"read mailbox", "buttons off", std::string("status ") + kStatusSending, "start", "send",
                          "status 发信服务：已发送,请注意查收!", "buttons on"}));
}

// The buttons over a real session and a scripted server: the status line names the
// cause of a failed connect, and never the user name or the password.
TEST(MailButtons, FailedConnectSaysWhyAndNothingSecret) {
    // The SECRET markers make it easy to search the status for the credentials.
    const std::string user = "who-SECRET@example.com", password = "pw-SECRET-42";
    const struct {
        const char* name;
        std::string host, port;
        test::FakeServerConfig config;
        bool refuse;
        std::string status;
    } cases[] = {
        {"no host", "", "587", {}, false, kPrefix + kErrBadHost},
        {"port 0", "smtp.example", "", {}, false, kPrefix + kErrBadHost},
        {"unreachable", "smtp.example", "587", {}, true, kPrefix + kErrConnectFailed},
        {"login refused", "smtp.example", "587", {.user = user, .password = "other"}, false,
         kPrefix + kErrLoginRefused},
        {"silent", "smtp.example", "587", {.silent = true}, false, kPrefix + kErrTimeout},
        {"wrong certificate", "smtp.example", "587", {.tls_result = NetResult::kCertWrongHost}, false,
         kPrefix + kErrCertWrongHost},
        {"no TLS", "smtp.example", "587", {.offer_starttls = false, .auth_in_clear = true}, false,
         kPrefix + kErrNoTls},
        {"greeting refused", "smtp.example", "587", {.greeting = "554 go away"}, false,
         kPrefix + kErrGreeting + "554 go away"},
    };
    for (const auto& tc : cases) {
        // The factory ignores the host and both integers. With refuse set, it reports kFailed and
        // returns no transport, which the "unreachable" row expects to show as kErrConnectFailed.
        SmtpSession session([&](std::string_view, int, int, NetResult& result) -> std::unique_ptr<SmtpTransport> {
            result = tc.refuse ? NetResult::kFailed : NetResult::kOk;
            if (tc.refuse) return nullptr;
            return std::make_unique<test::FakeSmtpServer>(tc.config);
        });
        SessionMailFacility facility(session);
        Recorder r;
        r.server = tc.host;
        r.port = tc.port;
        r.user = user;
        r.password = password;
        // Here the real SessionMailFacility sits under the buttons, while Recorder still supplies
        // the controls and the worker.
        MailButtons buttons(r, facility, r);
        buttons.ToggleSmtpSession();
        r.Finish();
        EXPECT_EQ(r.status, tc.status) << tc.name;
        EXPECT_EQ(r.caption, kCaptionConnect) << tc.name;
        // Only the password is searched for here; the status is also compared whole against
        // tc.status above.
        EXPECT_EQ(r.status.find(password), std::string::npos) << tc.name;
        // Whatever the failure, the session stays closed afterwards.
        EXPECT_FALSE(session.Connected()) << tc.name;
    }
}

// The blocking form, for the monitor thread: it leaves the buttons alone.
TEST(SendNotification, StatusShowsTheOutcome) {
    for (const SendOutcome& tc : kSendOutcomes) {
        Recorder r;
        r.send_result = tc.result;
        r.mailbox = "me@example.com";
        // SendNotification takes no worker. It runs on the calling thread, and the log below shows
        // it never touches the buttons or the caption.
        SendNotification(r, r, "subj", "body");
        EXPECT_EQ(r.status, tc.status);
        // The mailbox is read before the facility is entered, the status written after.
        EXPECT_EQ(r.log, (Log{"read mailbox", "send", "status " + tc.status}));
        EXPECT_EQ(r.got_to, "me@example.com");
        EXPECT_EQ(r.got_from, "me@example.com");
        EXPECT_EQ(r.got_subject, "subj");
        EXPECT_EQ(r.got_body, "body");
    }
}

}  // namespace
}  // namespace pg

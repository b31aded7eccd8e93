#include "mail/notification.h"

#include "mail/smtp_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pg {
namespace {

// Records every control access and facility call in order.
struct Recorder : MailControls, MailFacility {
    std::vector<std::string> log;
    std::string caption = kCaptionConnect;
    std::string server = "smtp.example", port = "587", user = "u", password = "p", mailbox = "a@b.c";
    std::string status = kStatusWaiting;
    bool connect_ok = true;
    std::string send_result;
    int got_port = -1;
    std::string got_host, got_to, got_from, got_subject, got_body;

    std::string ConnectCaption() override { log.push_back("read caption"); return caption; }
    void SetConnectCaption(std::string_view t) override { log.push_back("write caption"); caption = t; }
    std::string ServerText() override { log.push_back("read server"); return server; }
    std::string PortText() override { log.push_back("read port"); return port; }
    std::string UserText() override { log.push_back("read user"); return user; }
    std::string PasswordText() override { log.push_back("read password"); return password; }
    std::string MailboxText() override { log.push_back("read mailbox"); return mailbox; }
    void SetStatus(std::string_view t) override { log.push_back("write status"); status = t; }

    bool Connect(std::string_view host, int p, std::string_view, std::string_view) override {
        log.push_back("connect");
        got_host = host;
        got_port = p;
        return connect_ok;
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
};

using Log = std::vector<std::string>;

TEST(ToggleSmtpSession, ConnectAndDisconnectByCaption) {
    const struct {
        const char* name;
        std::string caption;
        bool connect_ok;
        Log log;
        std::string caption_after;
        std::string status_after;
    } cases[] = {
        {"connect ok", kCaptionConnect, true,
         {"read caption", "read port", "read server", "read user", "read password", "connect", "write status",
          "write caption"},
         kCaptionDisconnect, kStatusConnected},
        {"connect fails", kCaptionConnect, false,
         {"read caption", "read port", "read server", "read user", "read password", "connect"}, kCaptionConnect,
         kStatusWaiting},
        {"disconnect", kCaptionDisconnect, true, {"read caption", "disconnect", "write status", "write caption"},
         kCaptionConnect, kStatusDisconnected},
        // Anything but "连接" byte for byte means the session is regarded open.
        {"odd caption", "连接 ", true, {"read caption", "disconnect", "write status", "write caption"},
         kCaptionConnect, kStatusDisconnected},
    };
    for (const auto& tc : cases) {
        Recorder r;
        r.caption = tc.caption;
        r.connect_ok = tc.connect_ok;
        ToggleSmtpSession(r, r);
        EXPECT_EQ(r.log, tc.log) << tc.name;
        EXPECT_EQ(r.caption, tc.caption_after) << tc.name;
        EXPECT_EQ(r.status, tc.status_after) << tc.name;
    }
}

TEST(ToggleSmtpSession, PortFieldConvertedBeforeConnect) {
    const struct {
        std::string text;
        int port;
    } cases[] = {{"５８７", 587}, {"465", 465}, {"", 0}, {"abc", 0}, {" 25 ", 25}};
    for (const auto& tc : cases) {
        Recorder r;
        r.port = tc.text;
        ToggleSmtpSession(r, r);
        EXPECT_EQ(r.got_port, tc.port) << tc.text;
        EXPECT_EQ(r.got_host, "smtp.example");
    }
}

TEST(SendNotification, StatusShowsTheOutcome) {
    const struct {
        std::string result;
        std::string status;
    } cases[] = {
        {"", "发信服务：已发送,请注意查收!"},
        {"未连接SMTP服务器", "发信服务：未连接SMTP服务器"},
        {"收信人被拒绝:550 no", "发信服务：收信人被拒绝:550 no"},
    };
    for (const auto& tc : cases) {
        Recorder r;
        r.send_result = tc.result;
        r.mailbox = "me@example.com";
        SendNotification(r, r, "subj", "body");
        EXPECT_EQ(r.status, tc.status);
        // The mailbox is read before the facility is entered, the status written after.
        EXPECT_EQ(r.log, (Log{"read mailbox", "send", "write status"}));
        EXPECT_EQ(r.got_to, "me@example.com");
        EXPECT_EQ(r.got_from, "me@example.com");
        EXPECT_EQ(r.got_subject, "subj");
        EXPECT_EQ(r.got_body, "body");
    }
}

TEST(SendTestMail, FixedSubjectAndBody) {
    Recorder r;
    SendTestMail(r, r);
    EXPECT_EQ(r.got_subject, "[进程守护]异常通知");
    EXPECT_EQ(r.got_body, "这是一条测试邮件");
    EXPECT_EQ(r.status, "发信服务：已发送,请注意查收!");
}

}  // namespace
}  // namespace pg

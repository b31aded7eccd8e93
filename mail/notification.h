// The mail buttons and the status line: 连接/断开 (按钮4), 测试 (按钮3) and
// SendNotification, written against small interfaces so they run the same on the
// window and in tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pg {

class SmtpSession;

// The controls the mail service reads and writes. From a worker thread each call is
// carried out by the window's thread.
class MailControls {
public:
    virtual ~MailControls() = default;
    virtual std::string ConnectCaption() = 0;  // 按钮4
    virtual void SetConnectCaption(std::string_view text) = 0;
    virtual std::string ServerText() = 0;    // 组合框1
    virtual std::string PortText() = 0;      // 编辑框1
    virtual std::string UserText() = 0;      // 编辑框2
    virtual std::string PasswordText() = 0;  // 编辑框3
    virtual std::string MailboxText() = 0;   // 编辑框4
    virtual void SetStatus(std::string_view text) = 0;  // 透明标签6
    // 按钮4 and 按钮3 together.
    virtual void SetButtonsEnabled(bool enabled) = 0;
};

// The mail facility: SmtpConnect, SmtpDisconnect, SmtpSendMail. Each call blocks
// until the server has answered or the time limit has passed.
class MailFacility {
public:
    virtual ~MailFacility() = default;
    // The empty text when the session is open, else why not (never a secret).
    virtual std::string Connect(std::string_view host, int port, std::string_view user,
                                std::string_view password) = 0;
    virtual void Disconnect() = 0;
    virtual std::string SendMail(std::string_view subject, std::string_view body, std::string_view to,
                                 std::string_view from) = 0;
};

// The facility over one session.
class SessionMailFacility : public MailFacility {
public:
    explicit SessionMailFacility(SmtpSession& session) : session_(session) {}
    std::string Connect(std::string_view host, int port, std::string_view user, std::string_view password) override;
    void Disconnect() override;
    std::string SendMail(std::string_view subject, std::string_view body, std::string_view to,
                         std::string_view from) override;

private:
    SmtpSession& session_;
};

// Carries the network part of a button's work away from the window's thread.
class MailWorker {
public:
    virtual ~MailWorker() = default;
    // Runs `work` on a thread of its own, then `done` on the window's thread (not at
    // all once the window's message loop has ended). False when no thread could be
    // started; neither has run then.
    virtual bool Start(std::function<void()> work, std::function<void()> done) = 0;
};

// The handlers of 按钮4 and 按钮3, called on the window's thread. A click reads its
// fields, turns both buttons off and says on the status line what is going on; the
// worker talks to the server; back on the window's thread the outcome is shown and
// the buttons come on again. One operation at a time: a click meanwhile does nothing.
class MailButtons {
public:
    MailButtons(MailControls& controls, MailFacility& facility, MailWorker& worker)
        : controls_(controls), facility_(facility), worker_(worker) {}
    MailButtons(const MailButtons&) = delete;
    MailButtons& operator=(const MailButtons&) = delete;

    // Connects or disconnects by the caption of 按钮4.
    void ToggleSmtpSession();
    // Sends the test mail.
    void SendTestMail();
    bool Busy() const { return busy_; }

private:
    void Run(const char* progress, std::function<void()> work, std::function<void()> show);

    MailControls& controls_;
    MailFacility& facility_;
    MailWorker& worker_;
    bool busy_ = false;  // window's thread only
};

// Sends one mail and shows the outcome in the status line; returns when it is shown.
// For any thread: from a worker thread the controls are reached through the window's.
void SendNotification(MailControls& controls, MailFacility& facility, std::string_view subject,
                      std::string_view body);

}  // namespace pg

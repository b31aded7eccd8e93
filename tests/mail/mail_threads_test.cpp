// Notices sent from a worker thread while the window's thread connects and
// disconnects: both sides wait for each other only briefly, never for good.
// The worker reads 编辑框4 and writes 透明标签6 through the window's thread, and the
// window's thread waits for the session; neither may hold what the other waits for.
#include "app/main_window.h"
#include "mail/smtp_buttons.h"
#include "mail/smtp_texts.h"
#include "platform/core/encoding.h"
#include "platform/ui/ui.h"
#include "smtp_test_server.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace pg {
namespace {

using namespace std::chrono_literals;

std::string FullWidth(int port) {
    std::string out;
    for (char c : std::to_string(port)) {
        out += '\xA3';
        out += static_cast<char>(c + 0x80);
    }
    return out;
}

TEST(MailThreads, WorkerNoticesMeetTheConnectButton) {
    ASSERT_NE(test::SmtpTestPort("starttls"), 0) << "run through tools/smtp/with-smtp-server.sh";
    ASSERT_TRUE(test::TrustSmtpTestAuthority());
    test::ClearSmtpRecords();
    ASSERT_TRUE(ui::Initialize());
    ui::SetNameFaultHandler([](std::string_view fault) { ADD_FAILURE() << "a name that fits nothing: " << fault; });
    ASSERT_TRUE(ui::CreateFromLayout(MainWindowLayout(), MainWindowEvents()));
    auto field = [](const char* name) { return ui::Find(kMainWindow, name); };
    ui::SetText(field(main_window::kServerField), "localhost");
    ui::SetText(field(main_window::kPortField), FullWidth(test::SmtpTestPort("starttls")));
    ui::SetText(field(main_window::kUserField), test::kTestUser);
    ui::SetText(field(main_window::kPasswordField), test::kTestPassword);
    ui::SetText(field(main_window::kMailboxField), "guard@example.com");

    // A deadlock would stop this thread for good: the watchdog ends the run.
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + 45s;
        while (!finished && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        if (!finished) {
            std::fprintf(stderr, "deadlock: the window's thread and the worker wait for each other\n");
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    });

    // At least kNotices, and on until one has arrived: a notice that meets the
    // session closed is refused, so the count alone proves nothing went out.
    constexpr int kNotices = 30;
    constexpr int kMostNotices = 300;
    std::atomic<bool> worker_done{false};
    std::thread worker([&] {
        for (int i = 0; i < kMostNotices && (i < kNotices || test::RecordedMails().empty()); ++i) {
            SendNotification("[进程守护]异常通知", "worker " + std::to_string(i));
        }
        worker_done = true;
    });
    // 按钮4 as a user would press it: whenever it is on. Its work runs on a thread of
    // its own, whose outcome comes back through this thread's messages.
    int toggles = 0;
    while (!worker_done) {
        if (ui::IsEnabled(field(main_window::kConnectButton))) {
            ToggleSmtpSession();  // on this, the window's thread
            ++toggles;
        }
        ui::PumpMessagesUntil([](void*) { return false; }, nullptr, 5);
    }
    worker.join();
    const bool settled = ui::PumpMessagesUntil(
        [](void*) { return ui::IsEnabled(ui::Find(kMainWindow, main_window::kConnectButton)); }, nullptr, 20000);
    finished = true;
    watchdog.join();
    ASSERT_TRUE(settled) << "the last connect or disconnect never came back";

    EXPECT_GT(toggles, 1);
    const std::string status = ui::GetText(field(main_window::kMailStatus));
    EXPECT_EQ(status.rfind(kStatusPrefix, 0), 0u) << GbkToUtf8(status);
    // Every mail that went out went out whole, and some did.
    std::vector<test::MailRecord> mails = test::RecordedMails();
    EXPECT_FALSE(mails.empty());
    for (auto& m : mails) {
        EXPECT_EQ(m["subject"], GbkToUtf8("[进程守护]异常通知"));
        EXPECT_EQ(m["body"].rfind("worker ", 0), 0u) << m["body"];
        EXPECT_EQ(m["tls"], "1");
    }
}

}  // namespace
}  // namespace pg

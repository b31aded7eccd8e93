// Figures of the mail facility against the loopback STARTTLS server: connect and
// login, the first and later mails of one session, and connect-send-disconnect
// (compared with msmtp by run.sh).
#include "mail/smtp_facility.h"
#include "platform/core/encoding.h"
#include "smtp_test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value so sorting leaves the caller's copy alone; an even count gives the
// upper middle value, e.g. index 5 of 10, and an empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// step() is called before ok is read, so a step still runs and is timed after an earlier failure,
// while ok stays false from then on.
double Time(const std::function<bool()>& step, bool& ok) {
    auto t0 = Clock::now();
    ok = step() && ok;
    return Ms(Clock::now() - t0);
}

}  // namespace

int main() {
    using namespace pg;
    const int port = test::SmtpTestPort("starttls");
    // A missing server or an untrusted test authority ends with exit code 0, not 1, so runs
    // without the server still pass.
    if (port == 0 || !test::TrustSmtpTestAuthority()) {
        std::printf("bench_smtp: no test SMTP server around; run bench/mail/run.sh\n");
        return 0;
    }
    const char* host = "localhost";
    const char* box = "bench@example.com";
    const char* subject = "[进程守护]异常通知";
    const char* body = "程序无法重新启动\r\n路径: C:\\Program Files\\app\\app.exe\r\n请检查该程序";
    std::string last_error;
    // connect and send record the latest error text for the final report; a successful call leaves
    // the earlier text in place.
    auto connect = [&] {
        bool good = SmtpConnect(host, port, test::kTestUser, test::kTestPassword);
        if (!good) last_error = ProcessSmtpSession().LastError();
        return good;
    };
    auto send = [&] {
        std::string e = SmtpSendMail(subject, body, box, box);
        if (!e.empty()) last_error = e;
        return e.empty();
    };
    bool ok = true;

    // The first chain check of a process loads the root store.
    double cold = Time(connect, ok);
    // The cold connection is closed so each round below starts with its own connect.
    SmtpDisconnect();

    constexpr int kRounds = 10;
    std::vector<double> connects, firsts, laters, whole;
    // Each round is one connect, one first mail, five more mails in the same session and a
    // disconnect; 10 rounds give 10 connect and first-mail times and 50 later-mail times.
    for (int r = 0; r < kRounds; ++r) {
        connects.push_back(Time(connect, ok));
        firsts.push_back(Time(send, ok));
        for (int i = 0; i < 5; ++i) laters.push_back(Time(send, ok));
        SmtpDisconnect();
    }
    for (int r = 0; r < kRounds; ++r) {
        whole.push_back(Time([&] {
            // send runs only if connect succeeded, and the disconnect is inside the timed span
            // either way.
            bool good = connect() && send();
            SmtpDisconnect();
            return good;
        }, ok));
    }
    std::printf("bench_smtp (STARTTLS + AUTH PLAIN on loopback, medians of %d)\n", kRounds);
    std::printf("  first connect+login in the process (root store load): %8.2f ms\n", cold);
    std::printf("  connect+login:                                        %8.2f ms\n", Median(connects));
    std::printf("  first mail in a session:                             %8.2f ms\n", Median(firsts));
    std::printf("  later mail in the same session:                       %8.2f ms  (target < 50)\n", Median(laters));
    std::printf("  connect+login+send+quit:                              %8.2f ms\n", Median(whole));
    // The same median as the line above, as key=value for a script to pick up.
    std::printf("connect_send_ms=%.2f\n", Median(whole));
    // last_error is converted from GBK to UTF-8 before printing.
    if (!ok) std::printf("bench_smtp: some operations FAILED (%s)\n", GbkToUtf8(last_error).c_str());
    return ok ? 0 : 1;
}

// Shared by the configuration benches: the sample files and the timing loop.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace pg::bench {

// A configuration file as the guardian writes it: the mail section and `programs`
// program sections of four keys each.
inline std::string SampleFile(int programs) {
    std::string text = "[发信参数]\r\nSMTP服务器=smtp.example.com\r\n服务器端口=587\r\n用户名=guard\r\n密码=secret\r\n"
                       "收信邮箱=guard@example.com\r\n";
    for (int n = 1; n <= programs; ++n) {
        const std::string id = std::to_string(n);
        text += "[" + id + "]\r\n窗口标题=记事本 " + id + "\r\n窗口类名=Notepad\r\n文件名称=worker" + id +
                ".exe\r\n运行目录=C:\\Program Files\\Worker\\" + id + "\\\r\n";
    }
    return text;
}

// Mean microseconds per call of `op`, over at least `min_ms` milliseconds and 5 calls.
inline double MicrosPerCall(const std::function<void()>& op, int min_ms = 300) {
    using Clock = std::chrono::steady_clock;
    op();  // warm up
    int calls = 0;
    const auto start = Clock::now();
    auto now = start;
    while (calls < 5 || now - start < std::chrono::milliseconds(min_ms)) {
        op();
        ++calls;
        now = Clock::now();
    }
    return std::chrono::duration<double, std::micro>(now - start).count() / calls;
}

}  // namespace pg::bench

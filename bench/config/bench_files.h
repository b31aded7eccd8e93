// Shared by the configuration benches: the sample files and the timing loop.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "config/profile_text.h"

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

// The text routines on a file of `programs` programs at `path`: microseconds per
// ReadSectionNames and NextFreeProgramNumber call (ConfigPath must be `path`), and
// per removal of one program (four key cuts and the section cut) on a fresh copy
// of `sample`, written with `put`.
struct TextRoutineTimes {
    double list = 0, next = 0, remove = 0;
};

inline TextRoutineTimes TimeTextRoutines(const std::string& path, const std::string& sample, int programs,
                                         const std::function<void(const std::string&)>& put) {
    TextRoutineTimes t;
    put(sample);
    std::vector<std::string> names;
    t.list = MicrosPerCall([&] {
        names.clear();
        ReadSectionNames(path, names);
    });
    t.next = MicrosPerCall([&] {
        if (NextFreeProgramNumber() != programs + 1) std::abort();
    });
    const std::string middle = std::to_string(programs / 2 + 1);
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        put(sample);
        const auto start = std::chrono::steady_clock::now();
        for (const char* key : {"窗口标题", "窗口类名", "文件名称", "运行目录"}) DeleteProfileKey(path, middle, key);
        DeleteProfileSection(path, middle);
        t.remove += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    t.remove /= rounds;
    return t;
}

}  // namespace pg::bench

// Under Windows (or Wine): our keyed operations against the system's profile calls
// on the same file, and the cost of the profile text routines.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/config/bench_files.h"
#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "platform/core/encoding.h"
#include "platform/files/files.h"
#include "tests/support/test_env.h"

namespace {

// The alternative is the system temp folder, with its trailing backslash dropped so the name
// appended in main gets exactly one separator.
std::wstring ScratchFolder() {
    // Under the test harness the scratch folder is a Linux path, reached through Z:.
    if (std::wstring w = pg::test::WindowsPathFromEnv("PG_TEST_TMP"); !w.empty()) return w;
    wchar_t buf[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buf);
    std::wstring w(buf, n);
    if (!w.empty() && w.back() == L'\\') w.pop_back();
    return w;
}

}  // namespace

int main() {
    const std::wstring dir = ScratchFolder() + L"\\pg-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    // The path is converted to the narrow GBK form because both our routines and the ANSI profile
    // calls below take narrow paths.
    const std::string path = pg::WideToGbk(dir + L"\\config.ini");
    pg::SetConfigPath(path);

    // The ...A profile calls read the section name, key and path bytes in the ANSI code page, so
    // the printed code page shows how the GBK text was interpreted.
    std::printf("configuration routines under Windows (ANSI code page %u): ours against the profile calls\n", GetACP());
    std::printf("%-9s %10s | %10s %10s %7s | %10s %10s %7s\n", "sections", "file bytes", "Read us", "GetPPS us",
                "ratio", "Write us", "WritePPS", "ratio");
    struct Row {
        int programs;
        double names, next, remove;
    };
    std::vector<Row> rows;
    for (int programs : {10, 100, 1000}) {
        const std::string sample = pg::bench::SampleFile(programs);
        pg::WriteWholeFile(path, sample);
        const std::string last = std::to_string(programs), middle = std::to_string(programs / 2 + 1);
        // The buffer size matches the 10240 passed to GetPrivateProfileStringA below.
        std::vector<char> buf(10240);

        double ours_read = pg::bench::MicrosPerCall([&] {
            if (pg::ReadProfileValue(path, last, "运行目录").empty()) std::abort();
        });
        double sys_read = pg::bench::MicrosPerCall([&] {
            // A result of 0 means the value was not found, or was empty, which the sample file
            // never has for this key.
            if (GetPrivateProfileStringA(last.c_str(), "运行目录", "", buf.data(), 10240, path.c_str()) == 0) std::abort();
        });
        // One counter serves both write loops, so the system writes keep alternating where ours
        // left off.
        int flip = 0;
        double ours_write = pg::bench::MicrosPerCall([&] {
            pg::WriteProfileValue(path, middle, "窗口标题", ++flip % 2 ? "记事本" : "写字板");
        });
        double sys_write = pg::bench::MicrosPerCall([&] {
            WritePrivateProfileStringA(middle.c_str(), "窗口标题", ++flip % 2 ? "记事本" : "写字板", path.c_str());
        });
        // The system call may hold its changes in a cache; make it write them out.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());

        const pg::bench::TextRoutineTimes t = pg::bench::TimeTextRoutines(
            path, sample, programs, [&](const std::string& bytes) { pg::WriteWholeFile(path, bytes); });
        // The text routine times are kept and printed in a second table after the comparison
        // table.
        rows.push_back({programs, t.list, t.next, t.remove});
        std::printf("%-9d %10zu | %10.1f %10.1f %6.2fx | %10.1f %10.1f %6.2fx\n", programs, sample.size(), ours_read,
                    sys_read, sys_read / ours_read, ours_write, sys_write, sys_write / ours_write);
    }
    std::printf("(ratio = system time / our time: above 1 means ours is faster)\n\n");
    std::printf("%-9s %12s %14s %16s\n", "sections", "Names us", "NextFree us", "Remove prog us");
    for (const Row& r : rows) std::printf("%-9d %12.1f %14.1f %16.1f\n", r.programs, r.names, r.next, r.remove);

    // The file is deleted first because RemoveDirectoryW removes only an empty folder.
    DeleteFileW((dir + L"\\config.ini").c_str());
    RemoveDirectoryW(dir.c_str());
    return 0;
}

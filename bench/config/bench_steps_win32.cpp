// Under Windows (or Wine): what one keyed read and one keyed write of the
// configuration file spend, call by call, on the file the guardian uses (in the
// documents folder) and on one reached through a drive letter of the Linux root.
// Each figure is microseconds per call: the best and the median of many short batches.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/config/bench_files.h"
#include "config/ini_scan.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "platform/core/encoding.h"
#include "platform/files/files.h"
#include "tests/support/test_env.h"

namespace {

// Microseconds per call: the best and the median batch.
struct Figure {
    double best, median;
};

// Microseconds per call over 41 batches of about 5 ms each: the best batch and the
// median one. On a shared machine the best batch is the one least disturbed.
Figure MicrosPerCall(const std::function<void()>& op) {
    using Clock = std::chrono::steady_clock;
    op();  // warm up
    std::vector<double> batches;
    for (int b = 0; b < 41; ++b) {
        int calls = 0;
        const auto start = Clock::now();
        auto now = start;
        while (calls < 3 || now - start < std::chrono::milliseconds(5)) {
            op();
            ++calls;
            now = Clock::now();
        }
        batches.push_back(std::chrono::duration<double, std::micro>(now - start).count() / calls);
    }
    std::sort(batches.begin(), batches.end());
    return {batches.front(), batches[batches.size() / 2]};
}

// The file is opened for reading only, with read and delete sharing, and must already exist.
HANDLE OpenForRead(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Line(const char* what, Figure us) { std::printf("  %-56s %9.1f %9.1f\n", what, us.best, us.median); }

// The read steps are timed cumulatively: each line adds one step to the one before, so the
// difference between two lines is the cost of that step. Each write-side step is timed on its own.
void Steps(const std::string& path, int programs) {
    const std::wstring wide = pg::GbkToWide(path);
    const std::string sample = pg::bench::SampleFile(programs);
    if (!pg::WriteWholeFile(path, sample)) {
        std::printf("cannot write %s\n", path.c_str());
        return;
    }
    // For 1000 programs, last is "1000" and middle is "501".
    const std::string last = std::to_string(programs), middle = std::to_string(programs / 2 + 1);
    std::printf("%d sections, %zu bytes: %s\n", programs, sample.size(), path.c_str());
    std::printf("  %-56s %9s %9s\n", "microseconds per call", "best", "median");

    std::printf(" keyed read\n");
    Line("ReadProfileValue (last section)", MicrosPerCall([&] {
             if (pg::ReadProfileValue(path, last, "运行目录").empty()) std::abort();
         }));
    // Section "1" sits near the top of the file. Its time against the last section's shows what
    // scanning the whole file costs.
    Line("ReadProfileValue (first section)", MicrosPerCall([&] {
             if (pg::ReadProfileValue(path, "1", "运行目录").empty()) std::abort();
         }));
    Line("path to UTF-16", MicrosPerCall([&] {
             if (pg::GbkToWide(path).empty()) std::abort();
         }));
    Line("CreateFileW + CloseHandle", MicrosPerCall([&] {
             HANDLE h = OpenForRead(wide);
             if (h == INVALID_HANDLE_VALUE) std::abort();
             CloseHandle(h);
         }));
    Line("  + GetFileSizeEx", MicrosPerCall([&] {
             HANDLE h = OpenForRead(wide);
             LARGE_INTEGER size;
             GetFileSizeEx(h, &size);
             CloseHandle(h);
         }));
    // The read asks for one byte more than the file size, so a file that has not grown returns
    // fewer bytes than requested.
    std::string buffer(sample.size() + 1, '\0');
    Line("  + GetFileSizeEx + one ReadFile of the size + 1", MicrosPerCall([&] {
             HANDLE h = OpenForRead(wide);
             LARGE_INTEGER size;
             GetFileSizeEx(h, &size);
             DWORD got = 0;
             ReadFile(h, buffer.data(), static_cast<DWORD>(size.QuadPart + 1), &got, nullptr);
             CloseHandle(h);
         }));
    std::vector<char> chunk(65536);
    Line("  + GetFileSizeEx + 64 KB ReadFiles to a zero read", MicrosPerCall([&] {
             HANDLE h = OpenForRead(wide);
             LARGE_INTEGER size;
             GetFileSizeEx(h, &size);
             DWORD got = 0;
             // The loop ends when ReadFile fails or returns zero bytes, which marks the end of the
             // file.
             while (ReadFile(h, chunk.data(), 65536, &got, nullptr) && got > 0) {
             }
             CloseHandle(h);
         }));
    std::string bytes;
    Line("ReadWholeFile", MicrosPerCall([&] {
             if (pg::ReadWholeFile(path, bytes) != pg::ReadStatus::kOk) std::abort();
         }));
    // Scanning the sample already in memory gives the parse cost apart from any file access.
    Line("scan for the last section's key (in memory)", MicrosPerCall([&] {
             if (!pg::ini::Locate(sample, last, "运行目录").key_found) std::abort();
         }));

    std::printf(" keyed write\n");
    int flip = 0;
    Line("WriteProfileValue (middle section)", MicrosPerCall([&] {
             pg::WriteProfileValue(path, middle, "窗口标题", ++flip % 2 ? "记事本" : "写字板");
         }));
    Line("WriteWholeFile", MicrosPerCall([&] {
             if (!pg::WriteWholeFile(path, sample)) std::abort();
         }));
    Line("GetFileAttributesW", MicrosPerCall([&] { GetFileAttributesW(wide.c_str()); }));
    // The folder is kept with its trailing backslash, and the temp file is placed in it, so the
    // moves below are renames within the same folder.
    const std::wstring folder = wide.substr(0, wide.find_last_of(L'\\') + 1);
    const std::wstring temp = folder + L"~bench.tmp";
    auto write_temp = [&](bool flush) {
        // CREATE_NEW fails if the temp file still exists, so every lambda that calls this must
        // delete it or move it away before the next call.
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) std::abort();
        DWORD written = 0;
        WriteFile(h, sample.data(), static_cast<DWORD>(sample.size()), &written, nullptr);
        if (flush) FlushFileBuffers(h);
        CloseHandle(h);
    };
    Line("temp CreateFileW + WriteFile + CloseHandle + DeleteFileW", MicrosPerCall([&] {
             write_temp(false);
             DeleteFileW(temp.c_str());
         }));
    Line("  the same with FlushFileBuffers", MicrosPerCall([&] {
             write_temp(true);
             DeleteFileW(temp.c_str());
         }));
    // The temp file holds the same sample bytes, so replacing the file leaves it unchanged for the
    // next step.
    Line("temp written (no flush) + MoveFileExW over the file", MicrosPerCall([&] {
             write_temp(false);
             if (!MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                 std::abort();
         }));
    // Compared with the line above, this line shows what MOVEFILE_WRITE_THROUGH adds.
    Line("  the same without MOVEFILE_WRITE_THROUGH", MicrosPerCall([&] {
             write_temp(false);
             if (!MoveFileExW(temp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING)) std::abort();
         }));
    DeleteFileW(wide.c_str());
}

// Milliseconds of `op` over 7 runs: the best and the median.
Figure MillisPerRun(const std::function<void()>& op) {
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        op();
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2]};
}

// What the list loader reads at start-up: every section with its four keys in one
// reading of the file; beside it, for 1000 programs, the keyed reads one value at a
// time that it replaces.
void LoaderReads(const std::string& path, int programs) {
    const std::string sample = pg::bench::SampleFile(programs);
    if (!pg::WriteWholeFile(path, sample)) return;
    const std::string_view keys[] = {"窗口标题", "窗口类名", "文件名称", "运行目录"};
    const Figure one_pass = MillisPerRun([&] {
        // The expected count is programs + 1 because the mail section is returned too.
        if (pg::ReadAllSections(path, keys).size() != static_cast<size_t>(programs) + 1) std::abort();
    });
    std::printf("the list loader's one reading, %d programs x 4 keys: best %.1f ms, median %.1f ms\n", programs,
                one_pass.best, one_pass.median);
    // main calls this with 1000 and 5000 programs, so the value-by-value comparison runs only for
    // 1000. With 4 keys per section, that is 4000 keyed reads plus one read of the names.
    if (programs <= 1000) {
        const Figure keyed = MillisPerRun([&] {
            std::vector<std::string> names;
            pg::ReadSectionNames(path, names);
            for (const std::string& name : names)
                for (std::string_view key : keys) pg::ReadProfileValue(path, name, key);
        });
        std::printf("  the same values by keyed reads, one value at a time: best %.1f ms, median %.1f ms\n",
                    keyed.best, keyed.median);
    }
    DeleteFileW(pg::GbkToWide(path).c_str());
}

// An empty result makes main skip the scratch-folder runs.
std::string ScratchFolder() {
    // Under the test harness the scratch folder is a Linux path, reached through Z:.
    return pg::WideToGbk(pg::test::WindowsPathFromEnv("PG_TEST_TMP"));
}

}  // namespace

int main() {
    std::printf("one keyed read and write of the configuration file, call by call\n");
    // If the documents folder cannot be found, the result is empty and every run there is skipped.
    const std::string docs = pg::DocumentsFolder();
    for (int programs : {10, 1000}) {
        if (!docs.empty()) Steps(docs + "\\bench-steps.ini", programs);
        const std::string scratch = ScratchFolder();
        if (!scratch.empty()) Steps(scratch + "\\bench-steps.ini", programs);
    }
    // The loader reads use only the documents folder, the one the guardian uses.
    for (int programs : {1000, 5000})
        if (!docs.empty()) LoaderReads(docs + "\\bench-steps.ini", programs);
    return 0;
}

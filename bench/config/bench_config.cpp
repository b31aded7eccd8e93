// Prints the cost of the configuration routines on files with 10, 100 and 1000
// program sections.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/config/bench_files.h"
#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"

namespace {

// Binary mode keeps the CRLF line ends byte for byte, and trunc replaces the whole file with the
// new bytes.
void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // The folder may be given (its file system decides what a flushed write costs).
    std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    // The process id in the folder name keeps runs started at the same time apart. The folder is
    // removed at the end of main.
    std::string dir = folder + "/pg-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/config.ini";
    pg::SetConfigPath(path);

    std::printf("configuration routines, native (files in %s)\n", folder.c_str());
    std::printf("%-9s %10s %12s %12s %12s %14s %16s\n", "sections", "file bytes", "Read us", "Write us",
                "Names us", "NextFree us", "Remove prog us");
    for (int programs : {10, 100, 1000}) {
        const std::string sample = pg::bench::SampleFile(programs);
        Put(path, sample);
        // The last section is the farthest from the top of the file. The middle one is programs /
        // 2 + 1, so 1000 programs gives section "501".
        const std::string last = std::to_string(programs), middle = std::to_string(programs / 2 + 1);
        double read = pg::bench::MicrosPerCall([&] {
            if (pg::ReadProfileValue(path, last, "运行目录").empty()) std::abort();
        });
        // The title alternates between two values, so every write changes the file and none is a
        // no-op.
        int flip = 0;
        double write = pg::bench::MicrosPerCall([&] {
            pg::WriteProfileValue(path, middle, "窗口标题", ++flip % 2 ? "记事本" : "写字板");
        });
        // The put callback rewrites the sample before each removal round, so every removal starts
        // from the full file.
        const pg::bench::TextRoutineTimes t =
            pg::bench::TimeTextRoutines(path, sample, programs, [&](const std::string& bytes) { Put(path, bytes); });
        std::printf("%-9d %10zu %12.1f %12.1f %12.1f %14.1f %16.1f\n", programs, sample.size(), read, write, t.list,
                    t.next, t.remove);
    }
    std::filesystem::remove_all(dir);
    return 0;
}

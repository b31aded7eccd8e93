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

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // The folder may be given (its file system decides what a flushed write costs).
    std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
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
        const std::string last = std::to_string(programs), middle = std::to_string(programs / 2 + 1);
        double read = pg::bench::MicrosPerCall([&] {
            if (pg::ReadProfileValue(path, last, "运行目录").empty()) std::abort();
        });
        int flip = 0;
        double write = pg::bench::MicrosPerCall([&] {
            pg::WriteProfileValue(path, middle, "窗口标题", ++flip % 2 ? "记事本" : "写字板");
        });
        std::vector<std::string> names;
        double list = pg::bench::MicrosPerCall([&] {
            names.clear();
            pg::ReadSectionNames(path, names);
        });
        double next = pg::bench::MicrosPerCall([&] {
            if (pg::NextFreeProgramNumber() != programs + 1) std::abort();
        });
        // Removing one program: four keys, then the section, each time on a fresh file.
        double remove_total = 0;
        const int rounds = 20;
        for (int i = 0; i < rounds; ++i) {
            Put(path, sample);
            const auto start = std::chrono::steady_clock::now();
            for (const char* key : {"窗口标题", "窗口类名", "文件名称", "运行目录"}) pg::DeleteProfileKey(path, middle, key);
            pg::DeleteProfileSection(path, middle);
            remove_total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%-9d %10zu %12.1f %12.1f %12.1f %14.1f %16.1f\n", programs, sample.size(), read, write, list,
                    next, remove_total / rounds);
    }
    std::filesystem::remove_all(dir);
    return 0;
}

// The profile text routines against the plain model on files that the system makes
// with its keyed writes and cuts: listing, numbering and both cuts give its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "tests/support/profile_model.h"
#include "tests/support/temp_dir.h"

namespace pg {
namespace {

using test::GetFile;
using test::PutFile;
using test::Shown;
using test::TempDir;

// Names and texts the system writes, with the awkward GBK characters whose second
// byte is "]", "[", "|" or "\\", and names that differ only in letter case.
const std::vector<std::string> kSections = {"发信参数", "1", "2", "3", "10", "11", "12", "21",
                                            "\xC4\x5D", "\xC4\x5B", "\xC4\x7C", "\x81\x5C", "Ab", "ab"};
const std::vector<std::string> kKeys = {"窗口标题", "窗口类名", "文件名称", "运行目录", "SMTP服务器",
                                        "k", "K", "\xC4\x5D"};
const std::vector<std::string> kValues = {"", "v", "记事本", "C:\\Windows\\", "a=b", "\xC4\x5D", "\xC4\x5B",
                                          " sp ", "x|y", "]", "Mark", "\"q\"", "D:\\\x81\x5C"};

template <typename T>
const T& Pick(std::mt19937& rng, const std::vector<T>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// A file made the way the system makes it: keyed writes, now and then a cut.
std::string MakeFile(std::mt19937& rng, const std::string& path) {
    std::remove(path.c_str());
    int steps = std::uniform_int_distribution<int>(1, 30)(rng);
    for (int i = 0; i < steps; ++i) {
        int what = std::uniform_int_distribution<int>(0, 9)(rng);
        if (what == 0) {
            DeleteProfileKey(path, Pick(rng, kSections), Pick(rng, kKeys));
        } else if (what == 1) {
            DeleteProfileSection(path, Pick(rng, kSections));
        } else {
            WriteProfileValue(path, Pick(rng, kSections), Pick(rng, kKeys), Pick(rng, kValues));
        }
    }
    return GetFile(path);
}

TEST(ProfileTextModel, RoutinesGiveTheModelsBytesOnFilesTheKeyedWriteMakes) {
    TempDir dir;
    const std::string path = dir.File("config.ini");
    const std::string ours = dir.File("ours.ini"), model = dir.File("model.ini");
    SetConfigPath(path);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const std::string file = MakeFile(rng, path);
        ASSERT_FALSE(file.empty()) << "seed " << seed;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + Shown(file));

        std::vector<std::string> names = {"old"};
        ReadSectionNames(path, names);
        EXPECT_EQ(names, model::SectionNames(path, {"old"}));
        EXPECT_EQ(NextFreeProgramNumber(), model::NextFreeProgramNumber());
        for (const std::string& s : kSections) EXPECT_EQ(SectionExists(s), model::SectionExists(s)) << Shown(s);

        for (int i = 0; i < 6; ++i) {
            const std::string& section = Pick(rng, kSections);
            const std::string& key = Pick(rng, kKeys);
            PutFile(ours, file);
            PutFile(model, file);
            DeleteProfileKey(ours, section, key);
            ASSERT_TRUE(model::DeleteKey(model, section, key));
            EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(ours), GetFile(model))
                << "key " << Shown(key) << " of " << Shown(section);
        }
        for (const std::string& section : kSections) {
            PutFile(ours, file);
            PutFile(model, file);
            DeleteProfileSection(ours, section);
            model::DeleteSection(model, section);
            EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(ours), GetFile(model)) << "section " << Shown(section);
        }
    }
    SetConfigPath("");
}

}  // namespace
}  // namespace pg

// The profile text routines against a plain model built from the text and file
// operations alone: on files that the keyed write makes (CR LF lines, no NUL, no "["
// inside values), listing, numbering and both cuts must give the model's bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "config/config_path.h"
#include "config/profile.h"
#include "config/profile_text.h"
#include "tests/support/temp_dir.h"
#include "text/files.h"
#include "text/text.h"

namespace pg {
namespace {

using test::GetFile;
using test::PutFile;
using test::Shown;
using test::TempDir;

const std::string kMarker = "Mark2928198601074334";

// The file as one text: its bytes up to the first NUL.
std::string WholeText(const std::string& path) {
    std::string t = ReadWholeFile(path);
    return t.substr(0, t.find('\0'));
}

std::vector<std::string> ModelSectionNames(const std::string& path, std::vector<std::string> names) {
    if (!FileExists(path)) return names;
    TextFile file(path);
    std::string joined;
    while (!AtFileEnd(file)) {
        std::string line = ReadTextLine(file);
        if (TextLeft(line, 1) != "[") continue;
        int p = FindText(line, "]", 1);
        if (p == -1) continue;
        std::string name = TextMid(line, 2, p - 2);
        joined = joined.empty() ? name : joined + "|" + name;
    }
    return SplitText(joined, "|");
}

bool ModelSectionExists(const std::string& name) {
    for (const std::string& n : ModelSectionNames(ConfigPath(), {}))
        if (n == name) return true;
    return false;
}

int ModelNextFreeProgramNumber() {
    int n = 1;
    while (ModelSectionExists(std::to_string(n))) ++n;
    return n;
}

void ModelDeleteKey(const std::string& path, const std::string& section, const std::string& key) {
    if (!FileExists(path)) return;
    WriteProfileValue(path, section, key, kMarker);
    std::string t = WholeText(path);
    int l = static_cast<int>(t.size());
    int m = FindText(t, kMarker, 1);
    int p = FindTextReverse(t, "\r\n", m);
    int e = FindText(t, "\r\n", m);
    if (e == -1) e = l;
    WriteWholeFile(path, TextLeft(t, p) + TextRight(t, l - e));
}

void ModelDeleteSection(const std::string& path, const std::string& section) {
    if (!FileExists(path)) return;
    std::string t = WholeText(path);
    int l = static_cast<int>(t.size());
    int s = FindText(t, "[" + section + "]", 1);
    if (s == -1) return;
    int n = FindText(t, "[", s + static_cast<int>(section.size()) + 1);
    n = n == -1 ? l : n - 1;
    WriteWholeFile(path, TextLeft(t, s - 1) + TextRight(t, l - n));
}

// Names and texts the system writes, with the awkward GBK characters whose second
// byte is "]", "[", "|" or "\\", and names that differ only in letter case.
const std::vector<std::string> kSections = {"发信参数", "1", "2", "3", "10", "11", "12", "21",
                                            "\xC4\x5D", "\xC4\x5B", "\xC4\x7C", "Ab", "ab"};
const std::vector<std::string> kKeys = {"窗口标题", "窗口类名", "文件名称", "运行目录", "SMTP服务器",
                                        "k", "K", "\xC4\x5D"};
const std::vector<std::string> kValues = {"", "v", "记事本", "C:\\Windows\\", "a=b", "\xC4\x5D", "\xC4\x5B",
                                          " sp ", "x|y", "]", "Mark", "\"q\""};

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
        EXPECT_EQ(names, ModelSectionNames(path, {"old"}));
        EXPECT_EQ(NextFreeProgramNumber(), ModelNextFreeProgramNumber());
        for (const std::string& s : kSections) EXPECT_EQ(SectionExists(s), ModelSectionExists(s)) << Shown(s);

        for (int i = 0; i < 6; ++i) {
            const std::string& section = Pick(rng, kSections);
            const std::string& key = Pick(rng, kKeys);
            PutFile(ours, file);
            PutFile(model, file);
            DeleteProfileKey(ours, section, key);
            ModelDeleteKey(model, section, key);
            EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(ours), GetFile(model))
                << "key " << Shown(key) << " of " << Shown(section);
        }
        for (const std::string& section : kSections) {
            PutFile(ours, file);
            PutFile(model, file);
            DeleteProfileSection(ours, section);
            ModelDeleteSection(model, section);
            EXPECT_PRED_FORMAT2(test::SameBytes, GetFile(ours), GetFile(model)) << "section " << Shown(section);
        }
    }
    SetConfigPath("");
}

}  // namespace
}  // namespace pg

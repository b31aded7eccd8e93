// The pass's configuration reads: one reading of the file serves the reads that follow
// it closely; a read after a wait, or of another file, reads the file again.
#include "monitor/program_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/config_path.h"
#include "tests/support/temp_dir.h"

namespace pg {
namespace {

class ProfileConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.File("guard.ini");  // ASCII: the name on disk is the name given
        SetConfigPath(path_);
    }
    void TearDown() override { SetConfigPath(""); }

    test::TempDir dir_;
    std::string path_;
    std::uint32_t now_ = 0xFFFFFFF0u;  // about to wrap around
    ProfileConfig config_{[this] { return now_; }};
};

TEST_F(ProfileConfigTest, OneReadingServesTheReadsThatFollowClosely) {
    test::PutFile(path_, "[1]\r\n窗口类名=Alpha\r\n窗口标题=\"One\"\r\n[2]\r\nwindow=x\r\n");
    struct Step {
        std::uint32_t after_ms;  // since the previous step
        const char* file;        // written before the step; nullptr: unchanged; "": removed
        const char* section;
        const char* key;
        const char* expected;
    };
    const Step steps[] = {
        {0, nullptr, "1", "窗口类名", "Alpha"},
        {0, nullptr, "1", "窗口标题", "One"},          // quotes dropped, as the keyed read does
        {0, nullptr, " 1 ", "窗口类名", "Alpha"},      // blanks around the name
        {0, nullptr, "3", "窗口类名", ""},
        {40, "[1]\r\n窗口类名=Beta\r\n", "1", "窗口类名", "Alpha"},  // read 40 ms ago: still that reading
        {kConfigFreshMs - 40, nullptr, "1", "窗口类名", "Alpha"},    // just fresh
        {1, nullptr, "1", "窗口类名", "Beta"},                       // older: read again (the clock wrapped)
        {1, nullptr, "1", "窗口标题", ""},
        {kConfigFreshMs + 1, "", "1", "窗口类名", ""},               // the file is gone
        {kConfigFreshMs + 1, "[1]\r\n窗口类名=Gamma\r\n", "1", "窗口类名", "Gamma"},
    };
    int n = 0;
    for (const Step& s : steps) {
        ++n;
        now_ += s.after_ms;
        if (s.file && *s.file) test::PutFile(path_, s.file);
        if (s.file && !*s.file) std::remove(path_.c_str());
        EXPECT_EQ(config_.Read(s.section, s.key), s.expected) << "step " << n;
    }
}

TEST_F(ProfileConfigTest, AnotherFileIsReadAtOnce) {
    test::PutFile(path_, "[1]\r\n窗口类名=Here\r\n");
    const std::string other = dir_.File("other.ini");
    test::PutFile(other, "[1]\r\n窗口类名=There\r\n");
    EXPECT_EQ(config_.Read("1", "窗口类名"), "Here");
    SetConfigPath(other);
    EXPECT_EQ(config_.Read("1", "窗口类名"), "There");
}

}  // namespace
}  // namespace pg

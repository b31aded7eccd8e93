#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace pg::test {
namespace {

// Points TMPDIR somewhere for one test and puts the old value back.
class TmpDirVariable {
public:
    explicit TmpDirVariable(const char* value) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", value, 1);
    }
    ~TmpDirVariable() {
        if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

TEST(TempDir, MadeFreshAndRemovedWithItsFiles) {
    std::string path;
    {
        TempDir dir;
        path = dir.path();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(dir.Entries().empty());
        PutFile(dir.File("a.ini"), "x");
        EXPECT_EQ(GetFile(path + "/a.ini"), "x");
    }
    EXPECT_FALSE(Exists(path));
}

TEST(TempDir, FolderThatCannotBeMadeThrows) {
    // A directory where nobody, root included, can make a folder.
    TmpDirVariable tmp("/proc");
    EXPECT_THROW(TempDir(), std::system_error);
}

}  // namespace
}  // namespace pg::test

// The mail fields of the running guardian: loading, the preset, saving, and the
// password kept masked on screen and protected in the file.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/app/app_fixture.h"

namespace pg::test {
namespace {

struct Field {
    HWND MainWindowControls::*control;
    const char* key;
};
const Field kFields[] = {
    {&MainWindowControls::combo, "SMTP服务器"}, {&MainWindowControls::port, "服务器端口"},
    {&MainWindowControls::user, "用户名"},      {&MainWindowControls::password, "密码"},
    {&MainWindowControls::mailbox, "收信邮箱"},
};

class MailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeleteFileIfAny(ConfigFile())); }

    void Start(Guardian& g, MainWindowControls& c) {
        ASSERT_TRUE(g.Start());
        c = LocateControls(g.window());
        for (const Field& f : kFields) ASSERT_NE(c.*f.control, nullptr) << f.key;
        ASSERT_NE(c.save, nullptr);
    }

    static std::vector<std::wstring> Fields(const MainWindowControls& c) {
        std::vector<std::wstring> out;
        for (const Field& f : kFields) out.push_back(Text(c.*f.control));
        return out;
    }
};

const std::vector<std::wstring> kPreset = {L"smtp.qq.com", L"587", L"你的QQ邮箱完整的地址", L"生成的授权码",
                                           L"填写发信邮箱,可自发自收"};

TEST_F(MailSettingsTest, FirstStartPresetAndSave) {
    Guardian g;
    MainWindowControls c;
    Start(g, c);
    EXPECT_EQ(Fields(c), std::vector<std::wstring>(5, L"")) << "no file: empty fields";
    EXPECT_EQ(Text(c.status), L"发信服务：等待连接");
    EXPECT_EQ(ListCount(c.list), 0);

    // Saving empty fields writes the five keys with empty values, in field order.
    Click(c.save);
    const std::string empty = Ini({"[发信参数]", "SMTP服务器=", "服务器端口=", "用户名=", "密码=", "收信邮箱="});
    EXPECT_EQ(ReadBytes(ConfigFile()), empty);

    // Typed texts are not the preset; choosing the list item overwrites them all and saves nothing.
    SetTextOf(c.port, L"25");
    SetTextOf(c.user, L"someone");
    ASSERT_TRUE(ComboChoose(c.combo, 0));
    EXPECT_TRUE(WaitFor([&] { return Fields(c) == kPreset; })) << ToGbk(Text(c.user));
    EXPECT_EQ(ReadBytes(ConfigFile()), empty);

    // Saved: the keys keep their places; the password line holds the protected form.
    Click(c.save);
    const std::string file = ReadBytes(ConfigFile());
    const std::string stored = LineValue(file, "密码");
    EXPECT_EQ(UnprotectStored(stored), "生成的授权码");
    EXPECT_EQ(file, Ini({"[发信参数]", "SMTP服务器=smtp.qq.com", "服务器端口=587", "用户名=你的QQ邮箱完整的地址",
                         "密码=" + stored, "收信邮箱=填写发信邮箱,可自发自收"}));
    EXPECT_EQ(file.find("生成的授权码"), std::string::npos) << "no clear password in the file";
    for (char ch : stored) EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << "plain ASCII, no line breaks";
    ASSERT_TRUE(g.Close());

    // The next start reads the protected form back into the fields.
    Guardian again;
    Start(again, c);
    EXPECT_TRUE(WaitFor([&] { return Fields(c) == kPreset; }));
    EXPECT_EQ(SendMessageW(c.combo, CB_GETCURSEL, 0, 0), CB_ERR) << "the loaded text selects no list item";
    EXPECT_EQ(ReadBytes(ConfigFile()), file) << "loading writes nothing";
}

TEST_F(MailSettingsTest, PlainPasswordOfAnEarlierVersionIsProtectedAtTheNextSave) {
    const std::string ini = Ini({"[1]", "文件名称=a.exe", "[发信参数]", "SMTP服务器=mail.example.com",
                                 "服务器端口=465", "用户名=我@example.com", "密码=plain-secret", "收信邮箱=box@example.com",
                                 "[2]", "文件名称=b.exe"});
    ASSERT_TRUE(WriteBytes(ConfigFile(), ini));
    Guardian g;
    MainWindowControls c;
    Start(g, c);
    EXPECT_EQ(Fields(c), (std::vector<std::wstring>{L"mail.example.com", L"465", L"我@example.com", L"plain-secret",
                                                     L"box@example.com"}));
    EXPECT_NE(GetWindowLongW(c.password, GWL_STYLE) & ES_PASSWORD, 0) << "the password field is masked";
    EXPECT_NE(SendMessageW(c.password, EM_GETPASSWORDCHAR, 0, 0), 0) << "drawn with a mask character";

    Click(c.save);
    const std::string file = ReadBytes(ConfigFile());
    const std::string stored = LineValue(file, "密码");
    EXPECT_EQ(UnprotectStored(stored), "plain-secret");
    std::string expected = ini;
    expected.replace(expected.find("密码=plain-secret"), std::string("密码=plain-secret").size(), "密码=" + stored);
    EXPECT_EQ(file, expected) << "every other byte stays";

    // A marked value that is not ours (damaged, or another user's) gives an empty
    // field, not the marked text.
    ASSERT_TRUE(g.Close());
    std::string damaged = file;
    damaged.replace(damaged.find(stored), stored.size(), "DPAPI:00FF");
    ASSERT_TRUE(WriteBytes(ConfigFile(), damaged));
    Guardian again;
    Start(again, c);
    EXPECT_EQ(Text(c.password), L"");
    EXPECT_EQ(Text(c.port), L"465");
}

}  // namespace
}  // namespace pg::test

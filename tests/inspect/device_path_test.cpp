// Device-to-drive mapping against made-up QueryDosDeviceW answers.
#include "inspect/device_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pg {
namespace {

// A QueryDosDeviceW answer for one device name: the name, its NUL and the list's NUL.
std::wstring Answer(const std::wstring& device) { return device + L'\0' + L'\0'; }

// Letters missing from answers get an empty answer. Each answer is a raw QueryDosDeviceW buffer.
struct Case {
    const char* what;
    std::map<wchar_t, std::wstring> answers;
    std::wstring image;
    std::wstring expected;
};

TEST(DeviceToDrivePath, MapsByTheRules) {
    // Volume1 is a string prefix of Volume10. A match must therefore be followed by a backslash.
    const std::wstring vol1 = L"\\Device\\HarddiskVolume1";
    const std::wstring vol10 = L"\\Device\\HarddiskVolume10";
    // In the second case the image "…Volume10\a.exe" starts with C's Volume1, but the next
    // character is '0', not '\'. So C is skipped and D matches.
    const std::vector<Case> cases = {
        {"plain drive C", {{L'C', Answer(vol1)}}, vol1 + L"\\Tools\\app.exe", L"C:\\Tools\\app.exe"},
        {"Volume1 is no prefix of Volume10",
         {{L'C', Answer(vol1)}, {L'D', Answer(vol10)}},
         vol10 + L"\\a.exe",
         L"D:\\a.exe"},
        {"image on Volume1 with Volume10 on an earlier letter",
         {{L'C', Answer(vol10)}, {L'E', Answer(vol1)}},
         vol1 + L"\\a.exe",
         L"E:\\a.exe"},
        {"a device on two letters gives the earlier", {{L'F', Answer(vol1)}, {L'M', Answer(vol1)}},
         vol1 + L"\\x\\y.exe", L"F:\\x\\y.exe"},
        {"no letter for the device", {{L'C', Answer(vol1)}}, L"\\Device\\Mup\\server\\share\\a.exe", L""},
        {"answer of two characters passed over",
         {{L'A', std::wstring(2, L'\0')}, {L'C', Answer(vol1)}},
         vol1 + L"\\a.exe",
         L"C:\\a.exe"},
        {"answer of one character passed over",
         {{L'A', std::wstring(1, L'\0')}, {L'B', std::wstring(L"\\")}, {L'C', Answer(vol1)}},
         vol1 + L"\\a.exe",
         L"C:\\a.exe"},
        {"only the first of several device names counts",
         {{L'C', L"\\Device\\Old" + std::wstring(1, L'\0') + vol1 + L'\0' + L'\0'}},
         vol1 + L"\\a.exe",
         L""},
        {"first of several device names matches",
         {{L'C', vol1 + L'\0' + L"\\Device\\Old" + L'\0' + L'\0'}},
         vol1 + L"\\a.exe",
         L"C:\\a.exe"},
        {"device name alone, no backslash after it", {{L'C', Answer(vol1)}}, vol1, L""},
        {"letter case of the device counts", {{L'C', Answer(L"\\device\\harddiskvolume1")}}, vol1 + L"\\a.exe",
         L""},
        {"prefix must be at the start", {{L'C', Answer(vol1)}}, L"\\X" + vol1 + L"\\a.exe", L""},
        {"empty image", {{L'C', Answer(vol1)}}, L"", L""},
        {"letter Z", {{L'Z', Answer(L"\\Device\\HarddiskVolume2")}}, L"\\Device\\HarddiskVolume2\\usr\\a.exe",
         L"Z:\\usr\\a.exe"},
        {"path beyond the prefix kept with its characters",
         {{L'C', Answer(vol1)}},
         vol1 + L"\\\x4E2D\x6587\\\x00E9.exe",
         L"C:\\\x4E2D\x6587\\\x00E9.exe"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Returns the map's buffer for a letter, or an empty string for a letter not in the map.
        const auto answer = [&c](wchar_t letter) {
            auto it = c.answers.find(letter);
            return it == c.answers.end() ? std::wstring() : it->second;
        };
        // Every case is checked twice: once asking letters on demand, and once from a table
        // recorded in advance.
        EXPECT_EQ(DeviceToDrivePath(c.image, answer), c.expected) << "case " << i << ": " << c.what;
        // The same from the letters recorded once, as a monitor pass asks them.
        EXPECT_EQ(DeviceToDrivePath(c.image, RecordDosDevices(answer)), c.expected)
            << "case " << i << " (recorded): " << c.what;
    }
}

TEST(DeviceToDrivePath, AsksLettersInOrderAndStopsAtTheMatch) {
    std::wstring asked;
    // Records each letter in the order it is asked.
    const auto answer = [&asked](wchar_t letter) {
        asked += letter;
        return letter == L'C' ? Answer(L"\\Device\\HarddiskVolume1") : std::wstring();
    };
    EXPECT_EQ(DeviceToDrivePath(L"\\Device\\HarddiskVolume1\\a.exe", answer), L"C:\\a.exe");
    // Only A, B and C were asked: the search stops at the first matching letter.
    EXPECT_EQ(asked, L"ABC");

    asked.clear();
    EXPECT_EQ(DeviceToDrivePath(L"\\Device\\Cdrom0\\a.exe", answer), L"");
    // With no match, all 26 letters from A to Z are asked, each once.
    EXPECT_EQ(asked, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(RecordDosDevices, AsksEveryLetterOnceAndNeverAgain) {
    std::wstring asked;
    const auto live = [&asked](wchar_t letter) {
        asked += letter;
        return letter == L'Z' ? Answer(L"\\Device\\HarddiskVolume2") : std::wstring();
    };
    // Recording asks all 26 letters once, before any lookup.
    const DosDeviceAnswer recorded = RecordDosDevices(live);
    EXPECT_EQ(asked, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < 3; ++i) {
        // Repeated lookups answer from the recording; asked stays at 26, as checked below.
        EXPECT_EQ(DeviceToDrivePath(L"\\Device\\HarddiskVolume2\\tmp\\a.exe", recorded), L"Z:\\tmp\\a.exe");
    }
    // Only upper-case letters were recorded, so a lower-case letter answers empty.
    EXPECT_EQ(recorded(L'z'), L"") << "letters are upper case";
    EXPECT_EQ(asked.size(), 26u);
}

}  // namespace
}  // namespace pg

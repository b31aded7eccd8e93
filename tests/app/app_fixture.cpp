/*
 * Gives the app tests shared tools: controls found by class and position from the top window into
 * the tab and the group, INI text joined from lines, a stored password unprotected, and a key's
 * value read from file text; none keeps state.
 */
#include "tests/app/app_fixture.h"

#include <wincrypt.h>

#include "platform/core/unique.h"

namespace pg::test {

MainWindowControls LocateControls(HWND top) {
    MainWindowControls c;
    c.top = top;
    c.button1 = ChildAt(top, L"Button", 20, 20);
    c.status = ChildAt(top, L"Static", 142, 20);
    c.tab = ChildAt(top, L"SysTabControl32", 20, 50);
    // Without the tab, the list, the group and its fields stay null, and the tests' null checks
    // report that.
    if (!c.tab) return c;
    c.list = ChildAt(c.tab, L"SysListView32", 0, 22);
    c.group = ChildAt(c.tab, L"Button", 10, 30);
    if (!c.group) return c;
    c.combo = ChildAt(c.group, L"ComboBox", 90, 20);
    c.port = ChildAt(c.group, L"Edit", 90, 50);
    c.user = ChildAt(c.group, L"Edit", 90, 80);
    c.password = ChildAt(c.group, L"Edit", 90, 110);
    c.mailbox = ChildAt(c.group, L"Edit", 90, 140);
    c.connect = ChildAt(c.group, L"Button", 240, 20);
    c.test = ChildAt(c.group, L"Button", 240, 140);
    c.save = ChildAt(c.group, L"Button", 100, 175);
    return c;
}

std::string Ini(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string UnprotectStored(const std::string& value) {
    const std::string marker = "DPAPI:";
    if (value.compare(0, marker.size(), marker) != 0) return "<not protected>";
    std::string blob;
    // Reads two hex digits per byte; an odd last digit is dropped: "DPAPI:0AF" gives the one byte
    // 0x0A.
    for (size_t i = marker.size(); i + 1 < value.size(); i += 2)
        blob += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
    DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(blob.data())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return "<undecipherable>";
    pg::UniqueLocal<BYTE> owned(out.pbData);
    return std::string(reinterpret_cast<char*>(out.pbData), out.cbData);
}

std::string LineValue(const std::string& file, const std::string& key) {
    size_t at = 0;
    while (at < file.size()) {
        // Lines end only at CR LF; the last line may lack one, and a lone LF stays inside its
        // line.
        size_t end = file.find("\r\n", at);
        std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Matching "key=" from the start of the line keeps key a from matching a line ab=1.
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return "<missing>";
}

}  // namespace pg::test

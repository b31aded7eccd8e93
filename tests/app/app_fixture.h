// What the app tests share: the main window's controls found through the layout,
// INI texts built from lines, and the protected password form.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/ui_driver.h"

namespace pg::test {

struct MainWindowControls {
    HWND top = nullptr, tab = nullptr, list = nullptr, group = nullptr;
    HWND button1 = nullptr, status = nullptr, combo = nullptr, port = nullptr, user = nullptr, password = nullptr,
         mailbox = nullptr, connect = nullptr, test = nullptr, save = nullptr;
};

// Finds every control by its class and its position in the layout.
MainWindowControls LocateControls(HWND top);

// Lines joined, each ended by CR LF (GBK literals).
std::string Ini(const std::vector<std::string>& lines);

// The secret inside a stored password value "DPAPI:<hex>", or "<not protected>".
std::string UnprotectStored(const std::string& value);

// The value of `key` in the file text, first occurrence; "<missing>" when absent.
std::string LineValue(const std::string& file, const std::string& key);

}  // namespace pg::test

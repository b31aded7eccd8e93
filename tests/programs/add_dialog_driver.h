// The add dialog of the running guardian, driven from outside: opened from the
// list's context menu as a user opens it, its controls found by their layout.
#pragma once

#include <windows.h>

#include <chrono>

#include "tests/support/ui_driver.h"

namespace pg::test {

struct AddDialog {
    HWND top = nullptr;
    HWND finder = nullptr, combo = nullptr, combo_edit = nullptr, refresh = nullptr;
    HWND path = nullptr, title = nullptr, cls = nullptr, add = nullptr, cancel = nullptr;
    bool complete() const {
        return top && finder && combo && combo_edit && refresh && path && title && cls && add && cancel;
    }
};

// The list 超级列表框1 of the main window.
HWND ProgramList(HWND main_window);
// The open add dialog of the process (its window has the empty title), or nullptr.
HWND FindAddDialog(DWORD pid);
AddDialog LocateAddDialog(HWND top);
// A right click in the list below its rows, then the menu's only item, "添加";
// waits for the dialog. Returns its controls (top nullptr when it did not open).
AddDialog OpenAddDialog(const Guardian& guardian, std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Picks an item as a user does, with real clicks: the combo box's arrow, then the
// item in the list that drops down (scrolled into view first).
bool PickProcess(const AddDialog& dialog, int index);
// 取消, waiting until the dialog has gone.
bool CancelAddDialog(const AddDialog& dialog);

}  // namespace pg::test

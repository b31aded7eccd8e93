/*
 * Drives the guardian's add dialog from outside its process: it finds the program list inside the
 * main window's tab control, right-clicks below the last row and confirms the pop-up menu with
 * Down and Return, then finds each of the dialog's controls from a class name and a pair of
 * coordinates. Picking a process clicks the combo box and then the item with xdotool. Each step
 * waits for the result before it returns.
 */
#include "tests/programs/add_dialog_driver.h"

namespace pg::test {

HWND ProgramList(HWND main_window) {
    HWND tab = ChildAt(main_window, L"SysTabControl32", 20, 50);
    return tab ? ChildAt(tab, L"SysListView32", 0, 22) : nullptr;
}

HWND FindAddDialog(DWORD pid) { return FindProcessWindow(pid, L"PgWindow", L""); }

AddDialog LocateAddDialog(HWND top) {
    AddDialog d;
    d.top = top;
    d.finder = ChildAt(top, L"PgPicture", 20, 20);
    d.combo = ChildAt(top, L"ComboBox", 130, 20);
    d.combo_edit = d.combo ? GetWindow(d.combo, GW_CHILD) : nullptr;
    d.refresh = ChildAt(top, L"Button", 300, 20);
    d.path = ChildAt(top, L"Edit", 128, 50);
    d.title = ChildAt(top, L"Edit", 130, 80);
    d.cls = ChildAt(top, L"Edit", 130, 110);
    d.add = ChildAt(top, L"Button", 120, 150);
    d.cancel = ChildAt(top, L"Button", 220, 150);
    return d;
}

AddDialog OpenAddDialog(const Guardian& guardian, std::chrono::milliseconds deadline) {
    static int shift = 0;
    HWND list = ProgramList(guardian.window());
    if (!list) return {};
    int below = 60;
    // Twenty below the last row, or 60 when the list is empty, so the click lands under the rows;
    // a last row ending at 100 gives 120.
    if (int rows = ListCount(list); rows > 0) below = ListItemRect(guardian.process(), list, rows - 1).bottom + 20;
    // Never twice at one spot: that would be a double click.
    shift = (shift + 13) % 200;
    RightClickAt(list, 150 + shift, below);
    HWND menu = WaitForPopupMenu(guardian.pid());
    if (!menu) return {};
    SendKeysToMenu(menu, {VK_DOWN, VK_RETURN});
    HWND top = nullptr;
    // The wait's result goes unused: on timeout top stays null and an empty dialog comes back.
    WaitFor([&] { return (top = FindAddDialog(guardian.pid())) != nullptr; }, deadline);
    return top ? LocateAddDialog(top) : AddDialog{};
}

bool PickProcess(const AddDialog& dialog, int index) {
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog.top, &pid);
    RECT rc;
    GetClientRect(dialog.combo, &rc);
    // Eight pixels in from the combo's right edge, where the drop-down arrow is.
    if (!RunXdotool("mousemove" + XdoPoint(dialog.combo, rc.right - 8, rc.bottom / 2) + " click 1")) return false;
    HWND list = nullptr;
    if (!WaitFor([&] { return (list = FindProcessWindow(pid, L"ComboLBox")) != nullptr; })) return false;
    // Scrolls the item into view before its rectangle is asked for; an index out of range makes
    // LB_GETITEMRECT return LB_ERR.
    SendMessageW(list, LB_SETTOPINDEX, index, 0);
    RECT item{};
    if (SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR) return false;
    if (!RunXdotool("mousemove" + XdoPoint(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2) +
                    " click 1"))
        return false;
    // Success needs both the drop-down closed and the combo's selection equal to index.
    return WaitFor([&] { return !IsWindowVisible(list); }) &&
           WaitFor([&] { return SendMessageW(dialog.combo, CB_GETCURSEL, 0, 0) == index; });
}

bool CancelAddDialog(const AddDialog& dialog) {
    // Posted rather than sent, so this call does not wait on the dialog's handling of the click.
    PostMessageW(dialog.cancel, BM_CLICK, 0, 0);
    return WaitFor([&] { return !IsWindow(dialog.top); });
}

}  // namespace pg::test

// Texts, combo boxes, the popup menu, timers, pictures, pointers, drop targets.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <string>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

std::wstring WindowTextW(HWND h) {
    int n = GetWindowTextLengthW(h);
    // Room for the reported length plus the terminator GetWindowTextW writes; a negative length
    // counts as 0.
    std::wstring s(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    int got = GetWindowTextW(h, s.data(), static_cast<int>(s.size()));
    // Cut to the count actually copied, which can be shorter than the length estimate; on failure
    // got is 0 and the text is empty.
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

}  // namespace

std::string GetText(Control c) {
    std::wstring text;
    OnUi([&] {
        // A control that is not live or has no window leaves the text empty.
        if (ControlInfo* info = Live(c); info && info->hwnd) text = WindowTextW(info->hwnd);
    });
    return WideToGbk(text);
}

void SetText(Control c, std::string_view text) {
    std::wstring wide = GbkToWide(text);
    OnUi([&] {
        ControlInfo* info = Live(c);
        if (!info || !info->hwnd) return;
        SetWindowTextW(info->hwnd, wide.c_str());
        if (info->kind == Kind::Label) {
            // A transparent label cannot erase its old text: the parent repaints under it.
            HWND parent = GetParent(info->hwnd);
            RECT rc;
            GetWindowRect(info->hwnd, &rc);
            // Maps the label's screen rectangle into the parent's client coordinates, treating the
            // RECT as two POINTs.
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
            // RDW_ALLCHILDREN repaints the children in that area too, so the label draws its new
            // text over a freshly erased background.
            RedrawWindow(parent, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    });
}

void SetEnabled(Control c, bool enabled) {
    OnUi([&] {
        if (ControlInfo* info = Live(c); info && info->hwnd) EnableWindow(info->hwnd, enabled);
    });
}

bool IsEnabled(Control c) {
    bool enabled = false;
    OnUi([&] {
        if (ControlInfo* info = Live(c); info && info->hwnd) enabled = IsWindowEnabled(info->hwnd);
    });
    return enabled;
}

void ComboReset(Control combo) {
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox) return;
        SendMessageW(info->hwnd, CB_RESETCONTENT, 0, 0);
        // CB_RESETCONTENT empties the list, but the edit part keeps its text, so that text is
        // cleared as well.
        SetWindowTextW(info->hwnd, L"");
    });
}

int ComboAddItem(Control combo, std::string_view text, std::int32_t value) {
    std::wstring wide = GbkToWide(text);
    int index = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox) return;
        // CB_ADDSTRING returns the new item's index, which for a sorted combo need not be the
        // last; the value is stored on that index, and a negative error code is returned as given.
        index = static_cast<int>(SendMessageW(info->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
        if (index >= 0) SendMessageW(info->hwnd, CB_SETITEMDATA, index, static_cast<LPARAM>(value));
    });
    return index;
}

int ComboSelection(Control combo) {
    int sel = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        // CB_GETCURSEL gives -1 when nothing is selected, the same as the default for a missing
        // control.
        if (info && info->kind == Kind::ComboBox) sel = static_cast<int>(SendMessageW(info->hwnd, CB_GETCURSEL, 0, 0));
    });
    return sel;
}

std::int32_t ComboItemValue(Control combo, int index) {
    std::int32_t value = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox || index < 0) return;
        // An index outside 0 to count - 1 returns -1 without asking for item data.
        if (index >= SendMessageW(info->hwnd, CB_GETCOUNT, 0, 0)) return;
        value = static_cast<std::int32_t>(SendMessageW(info->hwnd, CB_GETITEMDATA, index, 0));
    });
    return value;
}

WindowHandle ControlWindow(Control c) {
    WindowHandle h = 0;
    OnUi([&] {
        // Unlike the other calls, a live control without a window is accepted and its null hwnd
        // comes back as 0.
        if (ControlInfo* info = Live(c)) h = reinterpret_cast<WindowHandle>(info->hwnd);
    });
    return h;
}

void SetMenuItemVisible(std::string_view window, std::string_view item, bool visible) {
    OnUi([&] {
        CheckMenuItem("SetMenuItemVisible", window, item);
        // Every menu entry with that text changes, duplicates included; the flags take effect when
        // ShowPopupMenu next builds the menu.
        if (WindowState* w = WindowByName(window))
            for (auto& m : w->menu)
                if (m.text == item) m.visible = visible;
    });
}

void ShowPopupMenu(std::string_view window) {
    OnUi([&] {
        CheckWindowName("ShowPopupMenu", window);
        WindowState* w = WindowByName(window);
        if (!w) return;
        UniqueMenu menu(CreatePopupMenu());
        for (const auto& m : w->menu)
            if (m.visible) AppendMenuW(menu.get(), MF_STRING, m.id, GbkToWide(m.text).c_str());
        POINT pt{};
        GetCursorPos(&pt);
        HWND owner = w->hwnd;
        // Without the owner in front the menu would not close on a click elsewhere.
        SetForegroundWindow(owner);
        // Opens 3 pixels right of and below the cursor; without TPM_RETURNCMD the chosen command
        // reaches owner as a WM_COMMAND message.
        TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON, pt.x + 3, pt.y + 3, 0, owner, nullptr);
        // A harmless WM_NULL is posted after the menu returns, the usual companion of the
        // SetForegroundWindow call above.
        PostMessageW(owner, WM_NULL, 0, 0);
    });
}

void SetTimerPeriod(Control timer, int milliseconds) {
    OnUi([&] {
        ControlInfo* info = Live(timer);
        if (!info || info->kind != Kind::Timer || !info->window->hwnd) return;
        // Zero or negative stops the timer; a positive period starts it or replaces the running
        // one under the same id, so 500 gives a tick every half second.
        if (milliseconds <= 0) KillTimer(info->window->hwnd, info->timer_id);
        else SetTimer(info->window->hwnd, info->timer_id, static_cast<UINT>(milliseconds), nullptr);
    });
}

void SetPicture(Control picture, std::string_view image_data) {
    OnUi([&] {
        ControlInfo* info = Live(picture);
        if (!info || info->kind != Kind::PictureBox) return;
        // The old picture is dropped first, so empty data or a failed scaling leaves the box
        // blank.
        info->picture.reset();
        RECT rc;
        GetClientRect(info->hwnd, &rc);
        // The image is scaled once, to the client size at this moment.
        if (!image_data.empty()) info->picture = MakeScaledBitmap(image_data, rc.right, rc.bottom);
        InvalidateRect(info->hwnd, nullptr, TRUE);
    });
}

void SetPointer(Control control, std::string_view cursor_data) {
    OnUi([&] {
        ControlInfo* info = Live(control);
        if (!info) return;
        info->pointer.reset();
        // A .cur file: ICONDIR (6 bytes), then entries of 16 bytes with the hot spot
        // in place of planes and bit count. Resource form is hot spot + image.
        if (cursor_data.size() < 22) return;
        // Reads a little-endian 16-bit value; u32 joins two of them.
        auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(cursor_data[at]) |
                                                                 static_cast<unsigned char>(cursor_data[at + 1]) << 8); };
        auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        // Type 2 marks a cursor file and the entry count must be non-zero; only the first entry is
        // used.
        if (u16(2) != 2 || u16(4) == 0) return;
        // The first entry starts at offset 6: hot spot at 10 and 12, image size at 14, image
        // offset at 18, which is why 22 bytes is the minimum.
        unsigned hot_x = u16(10), hot_y = u16(12), size = u32(14), offset = u32(18);
        // The range check avoids overflow: offset 100 with size 200 needs at least 300 bytes of
        // data.
        if (offset > cursor_data.size() || size > cursor_data.size() - offset) return;
        // Builds the resource form: hot spot x and y as little-endian 16-bit values, then the
        // image bytes.
        std::string res(4, '\0');
        res[0] = static_cast<char>(hot_x & 0xFF);
        res[1] = static_cast<char>(hot_x >> 8);
        res[2] = static_cast<char>(hot_y & 0xFF);
        res[3] = static_cast<char>(hot_y >> 8);
        res.append(cursor_data.substr(offset, size));
        // 0x00030000 is the format version the call expects, FALSE asks for a cursor rather than
        // an icon, and sizes of 0 keep the image's own; a failure leaves pointer empty.
        info->pointer.reset(CreateIconFromResourceEx(reinterpret_cast<BYTE*>(res.data()),
                                                     static_cast<DWORD>(res.size()), FALSE, 0x00030000, 0, 0,
                                                     LR_DEFAULTCOLOR));
    });
}

bool BindDropTarget(Control target, Control window) {
    bool bound = false;
    OnUi([&] {
        ControlInfo* t = Live(target);
        ControlInfo* w = Live(window);
        if (!t || !w || !w->hwnd || t->kind != Kind::DropTarget) return;
        // Any earlier registration is released first, then the target it named.
        t->drop_registration.reset();
        t->drop.reset();
        ComPtr<IDropTarget> drop = NewDropTarget(t);
        // Refused (no OLE on this thread, a target there already): nothing is kept.
        if (FAILED(RegisterDragDrop(w->hwnd, drop.get()))) return;
        t->drop = std::move(drop);
        t->drop_registration.reset(w->hwnd);
        bound = true;
    });
    return bound;
}

// The exported style constants must equal the Win32 flags because style is passed to MessageBoxW
// unchanged.
static_assert(kMessageOk == MB_OK && kMessageExclamation == MB_ICONEXCLAMATION && kMessageTaskModal == MB_TASKMODAL);

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
    // Shown with no owner window; the button id MessageBoxW returns, or 0 on failure, is passed
    // back.
    return MessageBoxW(nullptr, GbkToWide(text).c_str(), GbkToWide(caption).c_str(), style);
}

std::string ResourceData(const char* name) {
    HMODULE exe = GetModuleHandleW(nullptr);
    std::wstring wide = GbkToWide(name);
    // name is looked up as a resource name, not an integer id, in the RCDATA type.
    HRSRC res = FindResourceW(exe, wide.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!res) return {};
    HGLOBAL data = LoadResource(exe, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return {};
    // The bytes belong to the loaded module image, so they are copied into the string,
    // SizeofResource bytes long.
    return std::string(static_cast<const char*>(bytes), SizeofResource(exe, res));
}

}  // namespace pg::ui

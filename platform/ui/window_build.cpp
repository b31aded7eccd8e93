// Building windows from their layout tables: the top-level window, each control
// in its place and with its settings, then the Created event.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

// Menu items get consecutive ids from here in layout order; WindowProc matches a menu WM_COMMAND's
// LOWORD against them to find the item's text.
constexpr UINT kFirstMenuId = 40001;

// Makes a combo box's selection field as high as its layout says (its list drops
// below that).
void FitComboHeight(HWND combo, int height) {
    // Wine reports the field's height 2 more than the value it was set to: steer by
    // the measured outer height instead of the reported one.
    int value = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // Each round moves the item height by the gap between wanted and measured outer height, e.g.
    // wanted 22, measured 24, item height 18 becomes 16; at most four rounds, and it stops when
    // the gap is 0 or the height would drop to 0 or below.
    for (int i = 0; i < 4; ++i) {
        RECT rc;
        GetWindowRect(combo, &rc);
        int diff = height - (rc.bottom - rc.top);
        if (diff == 0 || value + diff <= 0) return;
        value += diff;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), value);
    }
}

// Control IDs follow the layout rows (first row kFirstControlId), so a driver from
// outside finds a control again with GetDlgItem.
constexpr int kFirstControlId = 101;

// Returns the new child window, or nullptr for a timer, a drop target or a failed creation; the
// caller adds the ControlInfo either way, with hwnd left null.
HWND CreateControl(WindowState* w, ControlInfo* c, const ControlLayout& l, HWND parent, HFONT font, int id) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    int height = l.height;
    // A null layout text becomes the empty text; the kinds that clear it below take no caption.
    std::wstring text = GbkToWide(l.text ? l.text : "");
    switch (l.kind) {
    case Kind::Button:
        cls = WC_BUTTONW;
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    case Kind::GroupBox:
        cls = WC_BUTTONW;
        style |= BS_GROUPBOX;
        break;
    case Kind::Label:
        cls = WC_STATICW;
        style |= SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
        ex = WS_EX_TRANSPARENT;
        break;
    case Kind::PictureBox:
        cls = kPictureClass;
        text.clear();
        break;
    case Kind::TabControl:
        cls = WC_TABCONTROLW;
        style |= WS_CLIPCHILDREN | WS_TABSTOP;
        text.clear();
        break;
    case Kind::ListView:
        cls = WC_LISTVIEWW;
        // LVS_OWNERDATA: the list keeps no rows of its own, it asks for each cell it shows, which
        // is how a ListSource feeds it.
        style |= WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
        text.clear();
        break;
    case Kind::ComboBox:
        cls = WC_COMBOBOXW;
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
        // The window height covers the drop-down list too; FitComboHeight then brings the
        // selection field to l.height.
        height = l.height + 160;  // room for the drop-down list
        break;
    case Kind::EditBox:
        cls = WC_EDITW;
        style |= WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
        if (l.settings & kReadOnly) style |= ES_READONLY;
        if (l.settings & kPassword) style |= ES_PASSWORD;
        break;
    case Kind::Timer:
    case Kind::DropTarget:
        return nullptr;
    }
    HWND h = CreateWindowExW(ex, cls, text.c_str(), style, l.x, l.y, l.width, height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!h) return nullptr;
    // Mapped before any setup so that ByHwnd finds it when its WM_COMMAND and WM_NOTIFY reach the
    // parent.
    MapControlWindow(c, h);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (l.kind) {
    case Kind::PictureBox:
        // The ControlInfo pointer is stored in the picture window's user data.
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        if (l.picture) c->picture = MakeScaledBitmap(ResourceData(l.picture), l.width, l.height);
        break;
    case Kind::TabControl: {
        // One font per window, made by its first tab control, shared by later ones and released
        // with the window state.
        if (!w->tab_font)
            w->tab_font.reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          DEFAULT_PITCH | FF_DONTCARE, L"SimSun"));
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w->tab_font.get()), FALSE);
        // The page titles are kept: BuildWindow matches later controls' parent names against them
        // to put a control on a page.
        c->pages.assign(l.items.begin(), l.items.end());
        for (size_t i = 0; i < c->pages.size(); ++i) {
            std::wstring title = GbkToWide(c->pages[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            SendMessageW(h, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        // The subclass passes the children's messages on to HandleChildMessage and shows the page
        // chosen by TCM_SETCURSEL.
        SetWindowSubclass(h, ContainerProc, 1, reinterpret_cast<DWORD_PTR>(c));
        break;
    }
    case Kind::GroupBox:
        SetWindowSubclass(h, ContainerProc, 1, reinterpret_cast<DWORD_PTR>(c));
        break;
    case Kind::ListView: {
        // Cell texts are asked for in UTF-16 whatever the parent answered at creation.
        SendMessageW(h, LVM_SETUNICODEFORMAT, TRUE, 0);
        SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        SendMessageW(h, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
        SendMessageW(h, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
        // Columns are not reordered by dragging their headers; Wine gives the header
        // the drag style anyway.
        if (HWND header = reinterpret_cast<HWND>(SendMessageW(h, LVM_GETHEADER, 0, 0)))
            SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~HDS_DRAGDROP);
        SendMessageW(h, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
        int index = 0;
        for (const Column& col : l.columns) {
            std::wstring header = GbkToWide(col.header);
            LVCOLUMNW lc{};
            lc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            lc.fmt = LVCFMT_LEFT;
            lc.cx = col.width;
            lc.pszText = header.data();
            // Columns go in layout order, each its index as subitem, so cell column numbers follow
            // the layout.
            lc.iSubItem = index;
            SendMessageW(h, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&lc));
            ++index;
        }
        break;
    }
    case Kind::ComboBox:
        for (const char* item : l.items) {
            std::wstring t = GbkToWide(item);
            SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        }
        FitComboHeight(h, l.height);
        break;
    case Kind::EditBox:
        // A limit of 0 lifts the default text limit to the largest the edit control allows.
        SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
        break;
    default:
        break;
    }
    return h;
}

}  // namespace

namespace detail {

// Declares first so a wrong name is reported before anything is built; the state is added before
// CreateWindowExW because WM_NCCREATE takes it from lpCreateParams.
HWND BuildWindow(const WindowLayout& layout, std::span<const EventBinding> events) {
    DeclareWindow(layout, events);
    auto owned = std::make_unique<WindowState>();
    owned->name = layout.name;
    owned->events.assign(events.begin(), events.end());
    if (layout.menu) {
        UINT id = kFirstMenuId;
        for (const char* item : layout.menu->items) owned->menu.push_back({item, true, id++});
    }
    WindowState* w = AddWindow(std::move(owned));

    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (layout.settings & kMinimizeBox) style |= WS_MINIMIZEBOX;
    if (layout.settings & kMaximizeBox) style |= WS_MAXIMIZEBOX;
    if (layout.settings & kResizable) style |= WS_THICKFRAME;
    // Centring: a screen 1920 wide and a window 800 wide give x = 560; otherwise the system places
    // it.
    DWORD ex = (layout.settings & kTopmost) ? WS_EX_TOPMOST : 0;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (layout.settings & kCentered) {
        x = (GetSystemMetrics(SM_CXSCREEN) - layout.width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - layout.height) / 2;
    }
    std::wstring caption = GbkToWide(layout.caption ? layout.caption : "");
    HWND h = CreateWindowExW(ex, kWindowClass, caption.c_str(), style, x, y, layout.width, layout.height, nullptr,
                             nullptr, GetModuleHandleW(nullptr), w);
    if (!h) {
        // A window that failed after WM_NCCREATE has had its WM_NCDESTROY, which
        // already let go of its state.
        RemoveWindow(w);
        return nullptr;
    }
    auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const ControlLayout& l : layout.controls) {
        auto c = std::make_unique<ControlInfo>();
        c->kind = l.kind;
        c->name = l.name;
        c->window = w;
        HWND parent = h;
        // Only controls of earlier rows can be parents; for each, its tab pages are checked before
        // its own name, and a control on a page records tab and page so ShowPage can show or hide
        // it.
        if (l.parent) {
            for (auto& other : w->controls) {
                if (other->kind == Kind::TabControl) {
                    auto it = std::find(other->pages.begin(), other->pages.end(), l.parent);
                    if (it != other->pages.end()) {
                        parent = other->hwnd;
                        c->tab = other->hwnd;
                        c->page = static_cast<int>(it - other->pages.begin());
                        break;
                    }
                }
                if (other->name == l.parent && other->hwnd) {
                    parent = other->hwnd;
                    break;
                }
            }
        }
        // Ids follow row positions because every row is added, timers included: row 0 gets 101,
        // row 3 gets 104.
        CreateControl(w, c.get(), l, parent, font, kFirstControlId + static_cast<int>(w->controls.size()));
        if (l.kind == Kind::Timer) {
            c->timer_id = NewTimerId();
            // Timers run on the top-level window; a period of 0 leaves the timer stopped until
            // SetTimerPeriod.
            if (l.period > 0) SetTimer(h, c->timer_id, static_cast<UINT>(l.period), nullptr);
        }
        AddControl(w, std::move(c));
    }
    for (auto& c : w->controls)
        if (c->kind == Kind::TabControl) ShowPage(c.get(), 0);
    // The Created handler may close the window, so it is shown only if it still exists.
    Raise(w, w->name, Event::Created);
    if (IsWindow(h)) {
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
    }
    // Null when the Created handler destroyed the window, which CreateFromLayout reports as false.
    return IsWindow(h) ? h : nullptr;
}

}  // namespace detail

bool CreateFromLayout(const WindowLayout& layout, std::span<const EventBinding> events) {
    bool ok = false;
    OnUi([&] { ok = BuildWindow(layout, events) != nullptr; });
    return ok;
}

void CloseWindow(std::string_view window) {
    OnUi([&] {
        CheckWindowName("CloseWindow", window);
        // DestroyWindow leads to WM_DESTROY and WM_NCDESTROY, which release the state and post the
        // quit message when it was the last window.
        if (WindowState* w = WindowByName(window)) DestroyWindow(w->hwnd);
    });
}

}  // namespace pg::ui

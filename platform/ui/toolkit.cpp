// Windows, controls, events and the message loop.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <uxtheme.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

namespace pg::ui {

using namespace detail;

namespace {

constexpr wchar_t kWindowClass[] = L"PgWindow";
constexpr wchar_t kInvokeClass[] = L"PgInvoke";
constexpr UINT kFirstMenuId = 40001;
constexpr UINT_PTR kFirstTimerId = 1;

DWORD g_ui_thread = 0;
std::atomic<HWND> g_invoke{nullptr};
void (*g_exit_routine)() = nullptr;
std::vector<std::unique_ptr<WindowState>> g_windows;
std::unordered_map<HWND, ControlInfo*> g_by_hwnd;
std::unordered_set<const ControlInfo*> g_live;
UINT_PTR g_next_timer = kFirstTimerId;

}  // namespace

namespace detail {

bool OnUiThread() { return GetCurrentThreadId() == g_ui_thread; }

HWND InvokeWindow() { return g_invoke.load(); }

void OnUi(const std::function<void()>& fn) {
    if (GetCurrentThreadId() == g_ui_thread) {
        fn();
        return;
    }
    HWND target = g_invoke.load();
    if (target) SendMessageW(target, kInvokeMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

ControlInfo* Live(Control c) {
    auto* info = static_cast<ControlInfo*>(c.handle);
    return info && g_live.count(info) ? info : nullptr;
}

ControlInfo* ByHwnd(HWND h) {
    auto it = g_by_hwnd.find(h);
    return it == g_by_hwnd.end() ? nullptr : it->second;
}

WindowState* WindowByName(std::string_view name) {
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
        if ((*it)->name == name && (*it)->hwnd) return it->get();
    return nullptr;
}

}  // namespace detail

namespace {

void ShowPage(ControlInfo* tab, int page) {
    for (auto& c : tab->window->controls)
        if (c->tab == tab->hwnd && c->hwnd) ShowWindow(c->hwnd, c->page == page ? SW_SHOW : SW_HIDE);
}

// Messages that children send to their parent; tab controls and group boxes pass
// them on, so a control's events do not depend on where it sits.
bool HandleChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    switch (msg) {
    case WM_COMMAND: {
        ControlInfo* c = ByHwnd(reinterpret_cast<HWND>(lp));
        if (!c) return false;
        WORD code = HIWORD(wp);
        if (c->kind == Kind::Button && code == BN_CLICKED) Raise(c->window, c->name, Event::Clicked);
        else if (c->kind == Kind::ComboBox && code == CBN_SELENDOK) Raise(c->window, c->name, Event::ItemChosen);
        else return false;
        *result = 0;
        return true;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        ControlInfo* c = ByHwnd(hdr->hwndFrom);
        if (!c) return false;
        // A second right click soon after at the same spot comes as a double click:
        // it is a right click all the same.
        if (c->kind == Kind::ListView && (hdr->code == NM_RCLICK || hdr->code == NM_RDBLCLK)) {
            Raise(c->window, c->name, Event::RightClick);
            *result = 0;
            return true;
        }
        if (c->kind == Kind::ListView) return ListNotify(c, hdr, result);
        if (c->kind == Kind::TabControl && hdr->code == TCN_SELCHANGE) {
            ShowPage(c, static_cast<int>(SendMessageW(c->hwnd, TCM_GETCURSEL, 0, 0)));
            *result = 0;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC: {
        ControlInfo* c = ByHwnd(reinterpret_cast<HWND>(lp));
        if (!c) return false;
        auto dc = reinterpret_cast<HDC>(wp);
        if (c->kind == Kind::Label) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        }
        if (c->kind == Kind::EditBox) {  // read-only edits: black on white like the others
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            *result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    LRESULT r = 0;
    if (HandleChildMessage(msg, wp, lp, &r)) return r;
    auto* self = reinterpret_cast<ControlInfo*>(ref);
    if (msg == TCM_SETCURSEL && self->kind == Kind::TabControl) {
        // A page chosen by message sends no TCN_SELCHANGE: show it here as a click would.
        r = DefSubclassProc(h, msg, wp, lp);
        ShowPage(self, static_cast<int>(SendMessageW(h, TCM_GETCURSEL, 0, 0)));
        return r;
    }
    if (msg == WM_ERASEBKGND && self->kind == Kind::GroupBox) {
        // The group box leaves its inside unpainted; it shows what lies beneath
        // (a themed tab page is not the dialog colour), and labels draw over it.
        RECT rc;
        GetClientRect(h, &rc);
        if (FAILED(DrawThemeParentBackground(h, reinterpret_cast<HDC>(wp), &rc)))
            FillRect(reinterpret_cast<HDC>(wp), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return DefSubclassProc(h, msg, wp, lp);
}

void ReleaseWindowState(WindowState* w) {
    for (auto& c : w->controls) {
        if (c->drop) {
            RevokeDragDrop(c->drop_window);
            c->drop->Release();
            c->drop = nullptr;
        }
        if (c->picture) DeleteObject(c->picture);
        if (c->pointer) DestroyCursor(c->pointer);
        c->picture = nullptr;
        c->pointer = nullptr;
        if (c->hwnd) g_by_hwnd.erase(c->hwnd);
        g_live.erase(c.get());
    }
    if (w->tab_font) DeleteObject(w->tab_font);
    w->tab_font = nullptr;
}

LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* w = reinterpret_cast<WindowState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        w = static_cast<WindowState*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
        w->hwnd = h;
    }
    if (!w) return DefWindowProcW(h, msg, wp, lp);
    LRESULT r = 0;
    switch (msg) {
    case WM_COMMAND:
        if (lp == 0 && HIWORD(wp) == 0) {
            for (const auto& item : w->menu)
                if (item.id == LOWORD(wp)) {
                    std::string text = item.text;  // the handler may change the menu
                    Raise(w, text, Event::MenuChosen);
                    return 0;
                }
            return 0;
        }
        if (HandleChildMessage(msg, wp, lp, &r)) return r;
        break;
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
        if (HandleChildMessage(msg, wp, lp, &r)) return r;
        break;
    case WM_TIMER:
        for (auto& c : w->controls)
            if (c->kind == Kind::Timer && c->timer_id == wp) {
                std::string name = c->name;
                Raise(w, name, Event::Tick);
                return 0;
            }
        break;
    case WM_DESTROY:
        ReleaseWindowState(w);
        break;
    case WM_NCDESTROY: {
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        w->hwnd = nullptr;
        auto it = std::find_if(g_windows.begin(), g_windows.end(), [w](auto& p) { return p.get() == w; });
        if (it != g_windows.end()) g_windows.erase(it);
        if (g_windows.empty()) PostQuitMessage(0);
        // A loop waiting for this window to go (the modal loop) may be blocked in
        // GetMessage when it goes inside a sent message: wake it.
        else if (HWND invoke = g_invoke.load()) PostMessageW(invoke, WM_NULL, 0, 0);
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

struct DroppedEvent {
    ControlInfo* target;
    std::string text;
};

LRESULT CALLBACK InvokeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kInvokeMessage) {
        (*reinterpret_cast<const std::function<void()>*>(lp))();
        return 0;
    }
    if (msg == kDroppedMessage) {
        std::unique_ptr<DroppedEvent> event(reinterpret_cast<DroppedEvent*>(lp));
        if (ControlInfo* c = Live(Control{event->target})) RaiseDropped(c->window, c->name, event->text);
        return 0;
    }
    if (msg == kCatchUpMessage) {
        CatchUpPosted(lp);
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

// Makes a combo box's selection field as high as its layout says (its list drops
// below that).
void FitComboHeight(HWND combo, int height) {
    // Wine reports the field's height 2 more than the value it was set to: steer by
    // the measured outer height instead of the reported one.
    int value = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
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

HWND CreateControl(WindowState* w, ControlInfo* c, const ControlLayout& l, HWND parent, HFONT font, int id) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    int height = l.height;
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
        style |= WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
        text.clear();
        break;
    case Kind::ComboBox:
        cls = WC_COMBOBOXW;
        style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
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
    c->hwnd = h;
    g_by_hwnd[h] = c;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (l.kind) {
    case Kind::PictureBox:
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        if (l.picture) c->picture = MakeScaledBitmap(ResourceData(l.picture), l.width, l.height);
        break;
    case Kind::TabControl: {
        if (!w->tab_font)
            w->tab_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"SimSun");
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w->tab_font), FALSE);
        c->pages.assign(l.items.begin(), l.items.end());
        for (size_t i = 0; i < c->pages.size(); ++i) {
            std::wstring title = GbkToWide(c->pages[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            SendMessageW(h, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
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
        SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
        break;
    default:
        break;
    }
    return h;
}

HWND BuildWindow(const WindowLayout& layout, std::span<const EventBinding> events) {
    DeclareWindow(layout, events);
    auto owned = std::make_unique<WindowState>();
    WindowState* w = owned.get();
    w->name = layout.name;
    w->events.assign(events.begin(), events.end());
    if (layout.menu) {
        UINT id = kFirstMenuId;
        for (const char* item : layout.menu->items) w->menu.push_back({item, true, id++});
    }
    g_windows.push_back(std::move(owned));

    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (layout.settings & kMinimizeBox) style |= WS_MINIMIZEBOX;
    if (layout.settings & kMaximizeBox) style |= WS_MAXIMIZEBOX;
    if (layout.settings & kResizable) style |= WS_THICKFRAME;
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
        auto it = std::find_if(g_windows.begin(), g_windows.end(), [w](auto& p) { return p.get() == w; });
        if (it != g_windows.end()) g_windows.erase(it);
        return nullptr;
    }
    auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const ControlLayout& l : layout.controls) {
        auto c = std::make_unique<ControlInfo>();
        c->kind = l.kind;
        c->name = l.name;
        c->window = w;
        HWND parent = h;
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
        CreateControl(w, c.get(), l, parent, font, kFirstControlId + static_cast<int>(w->controls.size()));
        if (l.kind == Kind::Timer) {
            c->timer_id = g_next_timer++;
            if (l.period > 0) SetTimer(h, c->timer_id, static_cast<UINT>(l.period), nullptr);
        }
        g_live.insert(c.get());
        w->controls.push_back(std::move(c));
    }
    for (auto& c : w->controls)
        if (c->kind == Kind::TabControl) ShowPage(c.get(), 0);
    Raise(w, w->name, Event::Created);
    if (IsWindow(h)) {
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
    }
    return IsWindow(h) ? h : nullptr;
}

// Key and right-button filters see the message before it is translated and
// dispatched; a combo box's edit field counts as the combo box.
bool Discarded(const MSG& m) {
    Event ev;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) ev = Event::KeyDown;
    // The whole right click: the release would still open an edit field's context
    // menu (Paste, Delete) after its press was discarded.
    else if (m.message == WM_RBUTTONDOWN || m.message == WM_RBUTTONDBLCLK || m.message == WM_RBUTTONUP)
        ev = Event::RightButtonDown;
    else return false;
    ControlInfo* c = ByHwnd(m.hwnd);
    if (!c && m.hwnd) c = ByHwnd(GetParent(m.hwnd));
    if (!c) return false;
    for (const auto& b : c->window->events)
        if (b.event == ev && b.filter && b.source == c->name) {
            auto filter = b.filter;
            return !filter();
        }
    return false;
}

// Every loop of the thread filters alike: the toolkit's own loops here, and the
// waits that handle messages elsewhere (platform/window) through this hook. A
// worker thread that handles its own messages has no controls to filter, and the
// control tables belong to the user-interface thread.
bool Pretranslate(void* msg) { return OnUiThread() && Discarded(*static_cast<const MSG*>(msg)); }

void Pump(const MSG& m) {
    if (Discarded(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

}  // namespace

namespace detail {

bool Raise(WindowState* w, std::string_view source, Event event) {
    for (const auto& b : w->events)
        if (b.event == event && b.source == source && b.handler) {
            auto handler = b.handler;  // the handler may close the window
            handler();
            return true;
        }
    return false;
}

void PostDropped(ControlInfo* target, std::string text) {
    auto event = std::make_unique<DroppedEvent>(DroppedEvent{target, std::move(text)});
    HWND invoke = g_invoke.load();
    if (invoke && PostMessageW(invoke, kDroppedMessage, 0, reinterpret_cast<LPARAM>(event.get()))) event.release();
}

void RaiseDropped(WindowState* w, std::string_view source, const std::string& text) {
    for (const auto& b : w->events)
        if (b.event == Event::FileDropped && b.source == source && b.dropped) {
            auto dropped = b.dropped;
            dropped(text);
            return;
        }
}

}  // namespace detail

bool Initialize() {
    g_ui_thread = GetCurrentThreadId();
    platform::SetMessagePretranslator(Pretranslate);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    OleInitialize(nullptr);
    HINSTANCE inst = GetModuleHandleW(nullptr);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = inst;
    wc.hIcon = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) return false;

    WNDCLASSEXW pc{};
    pc.cbSize = sizeof pc;
    pc.lpfnWndProc = PictureProc;
    pc.hInstance = inst;
    pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pc.lpszClassName = kPictureClass;
    RegisterClassExW(&pc);

    WNDCLASSEXW ic{};
    ic.cbSize = sizeof ic;
    ic.lpfnWndProc = InvokeProc;
    ic.hInstance = inst;
    ic.lpszClassName = kInvokeClass;
    RegisterClassExW(&ic);
    g_invoke = CreateWindowExW(0, kInvokeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
    return g_invoke.load() != nullptr;
}

void SetExitRoutine(void (*routine)()) { g_exit_routine = routine; }

bool CreateFromLayout(const WindowLayout& layout, std::span<const EventBinding> events) {
    bool ok = false;
    OnUi([&] { ok = BuildWindow(layout, events) != nullptr; });
    return ok;
}

void RunModal(const WindowLayout& layout, std::span<const EventBinding> events) {
    if (GetCurrentThreadId() != g_ui_thread) return;
    std::vector<HWND> disabled;
    for (auto& w : g_windows)
        if (w->hwnd && IsWindowEnabled(w->hwnd)) {
            EnableWindow(w->hwnd, FALSE);
            disabled.push_back(w->hwnd);
        }
    HWND dialog = BuildWindow(layout, events);
    MSG m;
    while (dialog && IsWindow(dialog)) {
        BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (got < 0) break;
        Pump(m);
    }
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    if (!disabled.empty() && IsWindow(disabled.front())) SetForegroundWindow(disabled.front());
}

void CloseWindow(std::string_view window) {
    OnUi([&] {
        CheckWindowName("CloseWindow", window);
        if (WindowState* w = WindowByName(window)) DestroyWindow(w->hwnd);
    });
}

void RunMessageLoop() {
    MSG m;
    while (!g_windows.empty() && GetMessageW(&m, nullptr, 0, 0) > 0) Pump(m);
    // Workers that still call in now get the empty result instead of waiting.
    HWND invoke = g_invoke.exchange(nullptr);
    if (invoke) DestroyWindow(invoke);
    if (g_exit_routine) g_exit_routine();
    ExitProcess(0);
}

bool PumpMessagesUntil(bool (*done)(void*), void* context, unsigned milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done(context)) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(milliseconds - elapsed, 10), QS_ALLINPUT);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                return done(context);
            }
            Pump(m);
        }
    }
}

void RunOnUiThread(const std::function<void()>& fn) { OnUi(fn); }

Control Find(std::string_view window, std::string_view control) {
    Control out;
    OnUi([&] {
        CheckControlName("Find", window, control);
        if (WindowState* w = WindowByName(window))
            for (auto& c : w->controls)
                if (c->name == control) {
                    out.handle = c.get();
                    return;
                }
    });
    return out;
}

}  // namespace pg::ui

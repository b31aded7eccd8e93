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

namespace pg::ui {

using namespace detail;

namespace {

constexpr wchar_t kWindowClass[] = L"PgWindow";
constexpr wchar_t kInvokeClass[] = L"PgInvoke";
constexpr UINT kInvokeMessage = WM_APP + 1;
constexpr UINT kFirstMenuId = 40001;
constexpr UINT_PTR kFirstTimerId = 1;

DWORD g_ui_thread = 0;
std::atomic<HWND> g_invoke{nullptr};
void (*g_exit_routine)() = nullptr;
std::vector<std::unique_ptr<WindowState>> g_windows;
std::unordered_map<HWND, ControlInfo*> g_by_hwnd;
std::unordered_set<const ControlInfo*> g_live;
RowId g_last_row_id = 0;
UINT_PTR g_next_timer = kFirstTimerId;

// Carries `fn` out on the user-interface thread and waits for it.
void OnUi(const std::function<void()>& fn) {
    if (GetCurrentThreadId() == g_ui_thread) {
        fn();
        return;
    }
    HWND target = g_invoke.load();
    if (target) SendMessageW(target, kInvokeMessage, 0, reinterpret_cast<LPARAM>(&fn));
}

bool OnUiThread() { return GetCurrentThreadId() == g_ui_thread; }

ControlInfo* Live(Control c);

constexpr UINT kListCatchUpMs = 40;

void CALLBACK ResumeListPaint(HWND invoke, UINT, UINT_PTR id, DWORD) {
    KillTimer(invoke, id);
    ControlInfo* info = Live(Control{reinterpret_cast<void*>(id)});
    if (!info || !info->paint_deferred) return;
    info->paint_deferred = false;
    SendMessageW(info->hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(info->hwnd, nullptr, TRUE);
}

// A worker that fills a list one cell at a time would have it repainted after
// every cell (thousands of paints for a long list): its changes are shown in
// batches instead, at most one repaint per catch-up period.
void DeferListPaint(ControlInfo* info, bool from_worker) {
    if (!from_worker || info->paint_deferred) return;
    HWND invoke = g_invoke.load();
    if (!invoke) return;
    info->paint_deferred = true;
    SendMessageW(info->hwnd, WM_SETREDRAW, FALSE, 0);
    SetTimer(invoke, reinterpret_cast<UINT_PTR>(info), kListCatchUpMs, ResumeListPaint);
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

std::vector<std::string> SplitBar(std::string_view s) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    size_t start = 0;
    for (;;) {
        size_t bar = s.find('|', start);
        out.emplace_back(s.substr(start, bar == std::string_view::npos ? s.npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

std::wstring WindowTextW(HWND h) {
    int n = GetWindowTextLengthW(h);
    std::wstring s(static_cast<size_t>(std::max(n, 0)) + 1, L'\0');
    int got = GetWindowTextW(h, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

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
        if (c->kind == Kind::ListView && hdr->code == NM_RCLICK) {
            Raise(c->window, c->name, Event::RightClick);
            *result = 0;
            return true;
        }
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
    if (msg == WM_ERASEBKGND && reinterpret_cast<ControlInfo*>(ref)->kind == Kind::GroupBox) {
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
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK InvokeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kInvokeMessage) {
        (*reinterpret_cast<const std::function<void()>*>(lp))();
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

HWND CreateControl(WindowState* w, ControlInfo* c, const ControlLayout& l, HWND parent, HFONT font) {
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
        style |= WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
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
    HWND h = CreateWindowExW(ex, cls, text.c_str(), style, l.x, l.y, l.width, height, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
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
        c->pages = SplitBar(l.text ? l.text : "");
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
        SendMessageW(h, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        SendMessageW(h, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
        SendMessageW(h, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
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
        for (const std::string& item : SplitBar(l.items ? l.items : "")) {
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
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        x = work.left + (work.right - work.left - layout.width) / 2;
        y = work.top + (work.bottom - work.top - layout.height) / 2;
    }
    std::wstring caption = GbkToWide(layout.caption ? layout.caption : "");
    HWND h = CreateWindowExW(ex, kWindowClass, caption.c_str(), style, x, y, layout.width, layout.height, nullptr,
                             nullptr, GetModuleHandleW(nullptr), w);
    if (!h) {
        g_windows.pop_back();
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
        CreateControl(w, c.get(), l, parent, font);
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
    else if (m.message == WM_RBUTTONDOWN) ev = Event::RightButtonDown;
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

Control Find(std::string_view window, std::string_view control) {
    Control out;
    OnUi([&] {
        if (WindowState* w = WindowByName(window))
            for (auto& c : w->controls)
                if (c->name == control) {
                    out.handle = c.get();
                    return;
                }
    });
    return out;
}

std::string GetText(Control c) {
    std::wstring text;
    OnUi([&] {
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
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
            RedrawWindow(parent, &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    });
}

int ListRowCount(Control list) {
    int n = 0;
    OnUi([&] {
        if (ControlInfo* info = Live(list)) n = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
    });
    return n;
}

int ListAppendRow(Control list, RowId* id) {
    int index = -1;
    if (id) *id = 0;
    bool from_worker = !OnUiThread();
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView) return;
        DeferListPaint(info, from_worker);
        wchar_t empty[] = L"";
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = empty;
        item.lParam = ++g_last_row_id;
        index = static_cast<int>(SendMessageW(info->hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (index >= 0) {
            info->found_id = item.lParam;
            info->found_row = index;
            if (id) *id = item.lParam;
        }
    });
    return index;
}

int ListAppendRowWith(Control list, std::span<const std::string> cells, RowId* id) {
    std::vector<std::wstring> wide;
    for (const std::string& cell : cells) wide.push_back(GbkToWide(cell));
    int index = -1;
    if (id) *id = 0;
    bool from_worker = !OnUiThread();
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView) return;
        DeferListPaint(info, from_worker);
        index = ListAppendRow(list, id);
        for (size_t column = 0; index >= 0 && column < wide.size(); ++column) {
            LVITEMW item{};
            item.iSubItem = static_cast<int>(column);
            item.pszText = wide[column].data();
            SendMessageW(info->hwnd, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
        }
    });
    return index;
}

std::string ListCell(Control list, int row, int column) {
    std::wstring text;
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView || row < 0 || column < 0) return;
        if (row >= SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0)) return;
        std::wstring buf(256, L'\0');
        for (;;) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = buf.data();
            item.cchTextMax = static_cast<int>(buf.size());
            auto n = static_cast<size_t>(SendMessageW(info->hwnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
            if (n + 1 < buf.size()) {
                text.assign(buf.data(), n);
                return;
            }
            buf.resize(buf.size() * 4);
        }
    });
    return WideToGbk(text);
}

void ListSetCell(Control list, int row, int column, std::string_view text) {
    std::wstring wide = GbkToWide(text);
    bool from_worker = !OnUiThread();
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView || row < 0 || column < 0) return;
        if (row >= SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0)) return;
        DeferListPaint(info, from_worker);
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = wide.data();
        SendMessageW(info->hwnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    });
}

void ListDeleteRow(Control list, int row) {
    bool from_worker = !OnUiThread();
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView || row < 0) return;
        DeferListPaint(info, from_worker);
        SendMessageW(info->hwnd, LVM_DELETEITEM, row, 0);
    });
}

int ListSelection(Control list) {
    int sel = -1;
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (info && info->kind == Kind::ListView)
            sel = static_cast<int>(SendMessageW(info->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    });
    return sel;
}

RowId ListRowId(Control list, int row) {
    RowId id = 0;
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView || row < 0) return;
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(info->hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) id = item.lParam;
    });
    return id;
}

namespace {
int FindRowOnUi(ControlInfo* info, RowId id) {
    if (!info || info->kind != Kind::ListView || id == 0) return -1;
    if (info->found_id == id) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = info->found_row;
        if (SendMessageW(info->hwnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam == id)
            return info->found_row;
    }
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = id;
    int row = static_cast<int>(
        SendMessageW(info->hwnd, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    info->found_id = row >= 0 ? id : 0;
    info->found_row = row;
    return row;
}
}  // namespace

int ListFindRow(Control list, RowId id) {
    int row = -1;
    OnUi([&] { row = FindRowOnUi(Live(list), id); });
    return row;
}

std::string ListCellById(Control list, RowId id, int column) {
    std::string text;
    OnUi([&] {
        int row = FindRowOnUi(Live(list), id);
        if (row >= 0) text = ListCell(list, row, column);
    });
    return text;
}

void ListSetCellById(Control list, RowId id, int column, std::string_view text) {
    bool from_worker = !OnUiThread();
    OnUi([&] {
        int row = FindRowOnUi(Live(list), id);
        if (row < 0) return;
        DeferListPaint(Live(list), from_worker);
        ListSetCell(list, row, column, text);
    });
}

void ComboReset(Control combo) {
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox) return;
        SendMessageW(info->hwnd, CB_RESETCONTENT, 0, 0);
        SetWindowTextW(info->hwnd, L"");
    });
}

int ComboAddItem(Control combo, std::string_view text, std::int32_t value) {
    std::wstring wide = GbkToWide(text);
    int index = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox) return;
        index = static_cast<int>(SendMessageW(info->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
        if (index >= 0) SendMessageW(info->hwnd, CB_SETITEMDATA, index, static_cast<LPARAM>(value));
    });
    return index;
}

int ComboSelection(Control combo) {
    int sel = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (info && info->kind == Kind::ComboBox) sel = static_cast<int>(SendMessageW(info->hwnd, CB_GETCURSEL, 0, 0));
    });
    return sel;
}

std::int32_t ComboItemValue(Control combo, int index) {
    std::int32_t value = -1;
    OnUi([&] {
        ControlInfo* info = Live(combo);
        if (!info || info->kind != Kind::ComboBox || index < 0) return;
        if (index >= SendMessageW(info->hwnd, CB_GETCOUNT, 0, 0)) return;
        value = static_cast<std::int32_t>(SendMessageW(info->hwnd, CB_GETITEMDATA, index, 0));
    });
    return value;
}

void SetMenuItemVisible(std::string_view window, std::string_view item, bool visible) {
    OnUi([&] {
        if (WindowState* w = WindowByName(window))
            for (auto& m : w->menu)
                if (m.text == item) m.visible = visible;
    });
}

void ShowPopupMenu(std::string_view window) {
    OnUi([&] {
        WindowState* w = WindowByName(window);
        if (!w) return;
        HMENU menu = CreatePopupMenu();
        for (const auto& m : w->menu)
            if (m.visible) AppendMenuW(menu, MF_STRING, m.id, GbkToWide(m.text).c_str());
        POINT pt{};
        GetCursorPos(&pt);
        HWND owner = w->hwnd;
        // Without the owner in front the menu would not close on a click elsewhere.
        SetForegroundWindow(owner);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, pt.x + 3, pt.y + 3, 0, owner, nullptr);
        PostMessageW(owner, WM_NULL, 0, 0);
        DestroyMenu(menu);
    });
}

void SetTimerPeriod(Control timer, int milliseconds) {
    OnUi([&] {
        ControlInfo* info = Live(timer);
        if (!info || info->kind != Kind::Timer || !info->window->hwnd) return;
        if (milliseconds <= 0) KillTimer(info->window->hwnd, info->timer_id);
        else SetTimer(info->window->hwnd, info->timer_id, static_cast<UINT>(milliseconds), nullptr);
    });
}

void SetPicture(Control picture, std::string_view image_data) {
    OnUi([&] {
        ControlInfo* info = Live(picture);
        if (!info || info->kind != Kind::PictureBox) return;
        if (info->picture) DeleteObject(info->picture);
        info->picture = nullptr;
        RECT rc;
        GetClientRect(info->hwnd, &rc);
        if (!image_data.empty()) info->picture = MakeScaledBitmap(image_data, rc.right, rc.bottom);
        InvalidateRect(info->hwnd, nullptr, TRUE);
    });
}

void SetPointer(Control control, std::string_view cursor_data) {
    OnUi([&] {
        ControlInfo* info = Live(control);
        if (!info) return;
        if (info->pointer) DestroyCursor(info->pointer);
        info->pointer = nullptr;
        // A .cur file: ICONDIR (6 bytes), then entries of 16 bytes with the hot spot
        // in place of planes and bit count. Resource form is hot spot + image.
        if (cursor_data.size() < 22) return;
        auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(cursor_data[at]) |
                                                                 static_cast<unsigned char>(cursor_data[at + 1]) << 8); };
        auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        if (u16(2) != 2 || u16(4) == 0) return;
        unsigned hot_x = u16(10), hot_y = u16(12), size = u32(14), offset = u32(18);
        if (offset > cursor_data.size() || size > cursor_data.size() - offset) return;
        std::string res(4, '\0');
        res[0] = static_cast<char>(hot_x & 0xFF);
        res[1] = static_cast<char>(hot_x >> 8);
        res[2] = static_cast<char>(hot_y & 0xFF);
        res[3] = static_cast<char>(hot_y >> 8);
        res.append(cursor_data.substr(offset, size));
        info->pointer = reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(
            reinterpret_cast<BYTE*>(res.data()), static_cast<DWORD>(res.size()), FALSE, 0x00030000, 0, 0,
            LR_DEFAULTCOLOR));
    });
}

void BindDropTarget(Control target, Control window) {
    OnUi([&] {
        ControlInfo* t = Live(target);
        ControlInfo* w = Live(window);
        if (!t || !w || !w->hwnd || t->kind != Kind::DropTarget) return;
        if (t->drop) {
            RevokeDragDrop(t->drop_window);
            t->drop->Release();
        }
        t->drop = NewDropTarget(t);
        t->drop_window = w->hwnd;
        RegisterDragDrop(w->hwnd, t->drop);
    });
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
    return MessageBoxW(nullptr, GbkToWide(text).c_str(), GbkToWide(caption).c_str(), style);
}

std::string ResourceData(const char* name) {
    HMODULE exe = GetModuleHandleW(nullptr);
    std::wstring wide = GbkToWide(name);
    HRSRC res = FindResourceW(exe, wide.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!res) return {};
    HGLOBAL data = LoadResource(exe, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) return {};
    return std::string(static_cast<const char*>(bytes), SizeofResource(exe, res));
}

}  // namespace pg::ui

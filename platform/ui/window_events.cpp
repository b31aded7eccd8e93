// The toolkit's window procedures: controls' messages become the events bound to
// their names, and the key and right-button filters see messages first.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <string>

#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui::detail {

const wchar_t kWindowClass[] = L"PgWindow";

namespace {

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

// At WM_DESTROY, while the controls' windows still exist (a drop target must be
// revoked from a live window).
void ReleaseWindowState(WindowState* w) {
    for (auto& c : w->controls) {
        c->drop_registration.reset();
        c->drop.reset();
        c->picture.reset();
        c->pointer.reset();
        ForgetControl(c.get());
    }
    w->tab_font.reset();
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
    case WM_NCDESTROY:
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        w->hwnd = nullptr;
        if (RemoveWindow(w)) PostQuitMessage(0);
        // A loop waiting for this window to go (the modal loop) may be blocked in
        // GetMessage when it goes inside a sent message: wake it.
        else WakeUiThread();
        break;
    default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

bool RegisterWindowClass() {
    WNDCLASSEXW wc = ClassOf(kWindowClass, WindowProc);
    HINSTANCE inst = wc.hInstance;
    wc.hIcon = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassExW(&wc) != 0;
}

LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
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
    // The window is going: the subclass goes with it (comctl32 keeps it, and its
    // bookkeeping, until it is removed).
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, ContainerProc, id);
    return DefSubclassProc(h, msg, wp, lp);
}

void ShowPage(ControlInfo* tab, int page) {
    for (auto& c : tab->window->controls)
        if (c->tab == tab->hwnd && c->hwnd) ShowWindow(c->hwnd, c->page == page ? SW_SHOW : SW_HIDE);
}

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

}  // namespace pg::ui::detail

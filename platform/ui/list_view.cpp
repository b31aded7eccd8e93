// The list control: an owner-data list view whose rows live in a ListSource.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

// The lists that show a source; user-interface thread only. A list found here is
// used only while it is live and still bound to that source.
std::vector<std::pair<ListSource*, Control>> g_bound;

ControlInfo* ListOf(ListSource* source) {
    for (const auto& [bound, control] : g_bound)
        if (bound == source)
            if (ControlInfo* info = Live(control); info && info->source == source) return info;
    return nullptr;
}

void Apply(ControlInfo* info, const ListChanges& changes) {
    HWND list = info->hwnd;
    // One deletion per row (the list then moves the selection and focus of the
    // rows after it up with them); they come last first so the indexes hold.
    for (auto it = changes.removed.rbegin(); it != changes.removed.rend(); ++it)
        SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != changes.count)
        SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(std::max(changes.count, 0)),
                     LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    if (changes.cells_changed) InvalidateRect(list, nullptr, FALSE);
}

// A source that no live list shows is not touched: a message posted for it may
// arrive after it is gone.
void CatchUp(ListSource* source) {
    ControlInfo* info = ListOf(source);
    if (!info) return;
    // Cleared before the source is read: a change made from now on posts again.
    source->catch_up_posted.store(false);
    Apply(info, source->CatchUp());
}

// Rows whose first cell matches the sought text, from `start` on (wrapping around
// when asked), ignoring letter case: the list's type-ahead search.
int FindRow(ControlInfo* info, const NMLVFINDITEMW& find) {
    const LVFINDINFOW& what = find.lvfi;
    if (!(what.flags & (LVFI_STRING | LVFI_PARTIAL)) || !what.psz) return -1;
    const std::wstring sought = what.psz;
    const int n = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
    const int start = std::clamp(find.iStart, 0, std::max(n - 1, 0));
    for (int k = 0; k < n; ++k) {
        int row = start + k;
        if (row >= n) {
            if (!(what.flags & LVFI_WRAP)) break;
            row -= n;
        }
        const std::wstring text = GbkToWide(info->source->CellText(row, 0));
        const bool match = (what.flags & LVFI_PARTIAL)
                               ? text.size() >= sought.size() && _wcsnicmp(text.c_str(), sought.c_str(), sought.size()) == 0
                               : _wcsicmp(text.c_str(), sought.c_str()) == 0;
        if (match) return row;
    }
    return -1;
}

}  // namespace

namespace detail {

void CatchUpPosted(LPARAM source) { CatchUp(reinterpret_cast<ListSource*>(source)); }

bool ListNotify(ControlInfo* info, NMHDR* hdr, LRESULT* result) {
    if (!info->source) return false;
    switch (hdr->code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(hdr)->item;
        // Copied into the asker's buffer, cut to its size, as the list itself does
        // with the texts it stores.
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
            const std::wstring text = GbkToWide(info->source->CellText(item.iItem, item.iSubItem));
            const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
            std::copy_n(text.data(), n, item.pszText);
            item.pszText[n] = L'\0';
        }
        *result = 0;
        return true;
    }
    case LVN_ODFINDITEMW:
        *result = FindRow(info, *reinterpret_cast<NMLVFINDITEMW*>(hdr));
        return true;
    default:
        return false;
    }
}

}  // namespace detail

void ListBindSource(Control list, ListSource* source) {
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView) return;
        // A list that showed this source before shows nothing now.
        for (const auto& [bound, control] : g_bound)
            if (ControlInfo* other = Live(control); other && other != info && source && bound == source &&
                                                    other->source == source) {
                other->source = nullptr;
                SendMessageW(other->hwnd, LVM_SETITEMCOUNT, 0, 0);
            }
        std::erase_if(g_bound, [&](const auto& entry) {
            return entry.second.handle == list.handle || entry.first == source || !Live(entry.second);
        });
        info->source = source;
        if (!source) {
            SendMessageW(info->hwnd, LVM_SETITEMCOUNT, 0, 0);
            return;
        }
        g_bound.emplace_back(source, list);
        CatchUp(source);
    });
}

void ListSourceChanged(ListSource& source) {
    if (OnUiThread()) {
        CatchUp(&source);
        return;
    }
    if (source.catch_up_posted.exchange(true)) return;  // one is on its way already
    HWND invoke = InvokeWindow();
    if (!invoke || !PostMessageW(invoke, kCatchUpMessage, 0, reinterpret_cast<LPARAM>(&source)))
        source.catch_up_posted.store(false);
}

int ListRowCount(Control list) {
    int n = 0;
    OnUi([&] {
        if (ControlInfo* info = Live(list)) n = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
    });
    return n;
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

int ListSelection(Control list) {
    int sel = -1;
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (info && info->kind == Kind::ListView)
            sel = static_cast<int>(SendMessageW(info->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    });
    return sel;
}

}  // namespace pg::ui

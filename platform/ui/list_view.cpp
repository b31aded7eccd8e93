// The list control: rows, cells and row identities.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"
#include "platform/ui/ui.h"

namespace pg::ui {

using namespace detail;

namespace {

RowId g_last_row_id = 0;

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
    HWND invoke = InvokeWindow();
    if (!invoke) return;
    info->paint_deferred = true;
    SendMessageW(info->hwnd, WM_SETREDRAW, FALSE, 0);
    SetTimer(invoke, reinterpret_cast<UINT_PTR>(info), kListCatchUpMs, ResumeListPaint);
}

}  // namespace

int ListRowCount(Control list) {
    int n = 0;
    OnUi([&] {
        if (ControlInfo* info = Live(list)) n = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
    });
    return n;
}

namespace {

// Appends a row whose first cell is `first` (on the user-interface thread); gives its
// index, or -1.
int InsertRow(ControlInfo* info, std::wstring first, RowId* id) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(SendMessageW(info->hwnd, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = first.data();
    item.lParam = ++g_last_row_id;
    int index = static_cast<int>(SendMessageW(info->hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (index >= 0) {
        info->found_id = item.lParam;
        info->found_row = index;
        if (id) *id = item.lParam;
    }
    return index;
}

}  // namespace

int ListAppendRow(Control list, RowId* id) { return ListAppendRowWith(list, {}, id); }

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
        index = InsertRow(info, wide.empty() ? std::wstring() : wide[0], id);
        for (size_t column = 1; index >= 0 && column < wide.size(); ++column) {
            LVITEMW item{};
            item.iSubItem = static_cast<int>(column);
            item.pszText = wide[column].data();
            SendMessageW(info->hwnd, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item));
        }
    });
    return index;
}

int ListAppendRows(Control list, std::span<const std::vector<std::string>> rows) {
    int appended = 0;
    bool from_worker = !OnUiThread();
    OnUi([&] {
        ControlInfo* info = Live(list);
        if (!info || info->kind != Kind::ListView) return;
        DeferListPaint(info, from_worker);
        for (const std::vector<std::string>& cells : rows) {
            if (ListAppendRowWith(list, cells) < 0) return;
            ++appended;
        }
    });
    return appended;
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

}  // namespace pg::ui

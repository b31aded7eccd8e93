// Drop target for files from the shell (OLE drag and drop, CF_HDROP).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>

#include "platform/core/encoding.h"
#include "platform/ui/internal.h"

namespace pg::ui::detail {

namespace {

bool HasFiles(IDataObject* data) {
    // Asks for CF_HDROP in global memory, any index (-1), content aspect.
    FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data && data->QueryGetData(&fmt) == S_OK;
}

// One path as it is; several each followed by CR LF.
std::string DroppedText(IDataObject* data) {
    FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // On success medium owns the global memory until ReleaseStgMedium, which runs whether or not
    // the lock works.
    if (data->GetData(&fmt, &medium) != S_OK) return {};
    std::wstring text;
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    if (drop) {
        // Index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // With no buffer the call returns the length without terminator, so n + 1 makes room
            // for it and the resize drops it again.
            UINT n = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(n + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), n + 1);
            path.resize(n);
            text += path;
            // A separator only with several files: one path a gives a, two give a CR LF b CR LF.
            if (count > 1) text += L"\r\n";
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return WideToGbk(text);
}

class FileDropTarget final : public IDropTarget {
public:
    explicit FileDropTarget(ControlInfo* c) : control_(c) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        // Only IUnknown and IDropTarget are answered, both with the same pointer and an added
        // reference.
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken from the decrement before delete, since refs_ is gone afterwards.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // The verdict holds for every DragOver until the next DragEnter, because DragOver gets no
        // data object to test.
        accept_ = HasFiles(data);
        *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect = accept_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        *effect = DROPEFFECT_NONE;
        if (!HasFiles(data)) return S_OK;
        std::string text = DroppedText(data);
        if (text.empty()) return S_OK;  // no path came with it: nothing was dropped
        *effect = DROPEFFECT_COPY;
        // The handler may show a message box: the source program must not wait on it.
        if (control_) PostDropped(control_, std::move(text));
        return S_OK;
    }

private:
    ControlInfo* control_;
    // Starts at 1: the creator holds the first reference.
    ULONG refs_ = 1;
    bool accept_ = false;
};

}  // namespace

// Hands the new target, with its count of 1, to a ComPtr.
ComPtr<IDropTarget> NewDropTarget(ControlInfo* c) { return ComPtr<IDropTarget>(new FileDropTarget(c)); }

}  // namespace pg::ui::detail

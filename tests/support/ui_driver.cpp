/*
 * Drives a Windows program under test from outside its process: it starts the program, finds its
 * windows, reads and sets its controls, and moves the real mouse through xdotool run by a Unix
 * shell. Waits are polls through WaitFor, which checks a condition every 5 ms until a deadline.
 * Controls whose messages carry pointers (list views, tabs, column headers) are read through a
 * RemoteBuffer: memory allocated inside the target process, filled with the request, passed in the
 * message, and read back. Guardian holds the started program's process handle, pid and main
 * window, which Close and the destructor then use. Paths from the harness's environment become Z:
 * paths, and text moves between wide strings and code page 936.
 */
#include "tests/support/ui_driver.h"

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace pg::test {

namespace {

// Two passes: a call with a null buffer returns the number of wide characters, and the second call
// fills them. Empty input returns early because a zero length makes MultiByteToWideChar fail.
std::wstring Convert(UINT cp, const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// Input and result of FindTop; a null cls or caption matches any window, and found stays null when
// nothing matches.
struct FindData {
    DWORD pid;
    const wchar_t* cls;
    const wchar_t* caption;
    HWND found;
};

// Returning FALSE stops EnumWindows, so the first visible top-level window of the pid that
// matches, in enumeration order, wins. The class comparison is exact and case-sensitive.
BOOL CALLBACK FindTop(HWND h, LPARAM lp) {
    auto* d = reinterpret_cast<FindData*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != d->pid || !IsWindowVisible(h)) return TRUE;
    wchar_t cls[256] = {};
    GetClassNameW(h, cls, 256);
    if (d->cls && wcscmp(cls, d->cls) != 0) return TRUE;
    if (d->caption && Text(h) != d->caption) return TRUE;
    d->found = h;
    return FALSE;
}

// EnumChildWindows visits grandchildren too, so each entry records its parent, which lets callers
// such as ChildAt keep direct children only.
BOOL CALLBACK CollectChild(HWND h, LPARAM lp) {
    auto* out = reinterpret_cast<std::vector<ChildInfo>*>(lp);
    wchar_t cls[256] = {};
    GetClassNameW(h, cls, 256);
    out->push_back({h, GetParent(h), cls, RectInParent(h), static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)),
                    static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE))});
    return TRUE;
}

// The real cursor is moved first and the messages are posted after it, in client coordinates, so
// they return without waiting for the window to handle them.
void PostMouse(HWND h, UINT down, UINT up, WPARAM key, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(h, &pt);
    SetCursorPos(pt.x, pt.y);
    // The move reaches other processes a moment later under Wine.
    WaitFor([&] {
        POINT now{};
        GetCursorPos(&now);
        return now.x == pt.x && now.y == pt.y;
    });
    PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(h, down, key, MAKELPARAM(x, y));
    PostMessageW(h, up, 0, MAKELPARAM(x, y));
}

}  // namespace

// Without PG_TEST_DOCS, WindowsPath gives "Z:", so ConfigFile becomes "Z:\进程守护.ini".
std::wstring DocumentsFolder() { return WindowsPath(Env("PG_TEST_DOCS")); }
std::wstring ConfigFile() { return DocumentsFolder() + L"\\进程守护.ini"; }
// PG_BUILD_DIR wins. Otherwise up to four parent folders of this exe are tried: for
// Z:\b\tests\bench\x.exe these are Z:\b\tests\bench, Z:\b\tests, Z:\b and Z:. The bare fallback
// name, passed to CreateProcessW as the application name, is looked up in the current directory.
std::wstring GuardianExe() {
    if (!Env("PG_BUILD_DIR").empty()) return WindowsPath(Env("PG_BUILD_DIR")) + L"\\ProcessGuardian.exe";
    // Without the variable (a benchmark run by hand): the build tree above this exe.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    for (int up = 0; up < 4; ++up) {
        dir = dir.substr(0, dir.find_last_of(L'\\'));
        std::wstring candidate = dir + L"\\ProcessGuardian.exe";
        if (FileExists(candidate)) return candidate;
    }
    return L"ProcessGuardian.exe";
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file is opened with read, write and delete sharing, so a file the program under test holds
// open can still be read. It is read in 64 KiB chunks until ReadFile reports zero bytes. ok is
// optional and is false only when the open fails.
std::string ReadBytes(const std::wstring& path, bool* ok) {
    if (ok) *ok = false;
    pg::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string out;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(file.get(), buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    if (ok) *ok = true;
    return out;
}

// CREATE_ALWAYS creates the file or truncates it, and share mode 0 keeps others out while it is
// written. The result is true only when every byte was written.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    pg::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    DWORD n = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
}

// True when the file was deleted or was already absent; false only when it is still there.
bool DeleteFileIfAny(const std::wstring& path) { return DeleteFileW(path.c_str()) || !FileExists(path); }

// Code page 936 both ways; ToGbk mirrors Convert with the same two passes.
std::wstring FromGbk(const std::string& gbk) { return Convert(936, gbk); }

std::string ToGbk(const std::wstring& wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// done is checked before any sleep, so a condition already true returns at once; with a zero
// deadline done is checked exactly once before the call returns false.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Seconds from the performance counter; only differences between two calls mean anything.
double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// A program still running when the Guardian goes away is killed with exit code 1, so a failed test
// leaves nothing behind; Close is the gentle way.
Guardian::~Guardian() {
    if (Running()) TerminateProcess(process_.get(), 1);
}

bool Guardian::Start(std::chrono::milliseconds deadline) { return StartExe(GuardianExe(), L"PgWindow", deadline); }

// The exe is quoted so that a path with spaces stays one argument. cmd.data() is passed because
// CreateProcessW may write into the command line. started_at comes before the launch and shown_at
// after the window search, so their difference spans start-up to a visible window, or to the
// deadline. Only the process handle is kept, so a timed-out start is still killed later.
bool Guardian::StartExe(const std::wstring& exe, const wchar_t* window_class, std::chrono::milliseconds deadline) {
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    started_at = Now();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    pg::UniqueHandle thread(pi.hThread);
    process_.reset(pi.hProcess);
    pid_ = pi.dwProcessId;
    bool ok = WaitFor(
        [&] {
            window_ = FindProcessWindow(pid_, window_class);
            return window_ != nullptr;
        },
        deadline);
    shown_at = Now();
    return ok;
}

// With no process this returns true. WM_CLOSE goes to the main window when one was found, and the
// result is true only when the process has ended within the deadline.
bool Guardian::Close(std::chrono::milliseconds deadline) {
    if (!process_) return true;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    return WaitForSingleObject(process_.get(), static_cast<DWORD>(deadline.count())) == WAIT_OBJECT_0;
}

// A zero wait returns WAIT_TIMEOUT only while the process has not ended.
bool Guardian::Running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* caption) {
    FindData d{pid, cls, caption, nullptr};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

// Holds every descendant, not only direct children, in EnumChildWindows order.
std::vector<ChildInfo> Descendants(HWND top) {
    std::vector<ChildInfo> out;
    EnumChildWindows(top, CollectChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

// A control is identified by its class and the top-left corner of its rectangle in the parent's
// client coordinates. Only direct children of parent count, and the first match wins.
HWND ChildAt(HWND parent, const wchar_t* cls, int x, int y) {
    for (const ChildInfo& c : Descendants(parent))
        if (c.parent == parent && c.cls == cls && c.rect.left == x && c.rect.top == y) return c.hwnd;
    return nullptr;
}

// A RECT passed as two POINTs maps both corners from screen to parent-client coordinates; a window
// without a parent keeps its screen rectangle.
RECT RectInParent(HWND h) {
    RECT rc{};
    GetWindowRect(h, &rc);
    HWND parent = GetParent(h);
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The buffer has one more character for the terminator, and it is cut to the count WM_GETTEXT
// returns, which can be smaller than WM_GETTEXTLENGTH reported.
std::wstring Text(HWND h) {
    auto n = static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    auto got = static_cast<int>(SendMessageW(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data())));
    s.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return s;
}

void SetTextOf(HWND h, const std::wstring& text) { SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// BM_CLICK is sent rather than posted, so the call returns once the program has handled the click.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// Each call gets its own status file, named from the pid and a counter. The shell writes the
// status to ".tmp" and then renames it, so the file appears only once complete. The command sits
// inside double quotes of sh -c, so it must not contain a double quote. True only when the exit
// status is 0 within the deadline.
bool RunUnix(const std::string& command, std::chrono::milliseconds deadline) {
    // Wine starts a Unix program without a process handle to wait on: the shell
    // leaves the exit status in a file when the command has ended.
    static std::atomic<int> counter{0};
    std::string dir = Env("PG_TEST_TMP");
    if (dir.empty()) dir = "/tmp";
    const std::string done = dir + "/unix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    // With PG_TEST_TMP /t, pid 12, a first call and command "true": Z:\bin\sh -c "true; echo $?
    // >/t/unix-12-1.tmp && mv /t/unix-12-1.tmp /t/unix-12-1".
    std::wstring cmd = L"Z:\\bin\\sh -c \"" + Convert(CP_UTF8, command) + L"; echo $? >" + Convert(CP_UTF8, done) +
                       L".tmp && mv " + Convert(CP_UTF8, done) + L".tmp " + Convert(CP_UTF8, done) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    pg::UniqueHandle thread(pi.hThread), process(pi.hProcess);
    const std::wstring status_file = WindowsPath(done);
    if (!WaitFor([&] { return FileExists(status_file); }, deadline)) return false;
    const std::string status = ReadBytes(status_file);
    DeleteFileW(status_file.c_str());
    // echo writes the status and a newline, so success reads exactly "0\n".
    return status == "0\n";
}

bool RunXdotool(const std::string& args) { return RunUnix("/usr/bin/xdotool " + args); }

// The leading space lets the point follow a command word directly: {100, 200} gives " 100 200".
std::string XdoPoint(POINT screen) { return " " + std::to_string(screen.x) + " " + std::to_string(screen.y); }

std::string XdoPoint(HWND h, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(h, &pt);
    return XdoPoint(pt);
}

// The screen DC (null window) reads the colour at screen coordinates.
COLORREF ScreenPixel(int x, int y) {
    return GetPixel(pg::TakeDc(nullptr).get().dc, x, y);
}

// The window holding mouse capture on the thread that owns window; null when none does or the
// query fails.
HWND CaptureHolder(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndCapture;
}

// Null when the cursor is hidden or the query fails.
HCURSOR CurrentCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING)) return nullptr;
    return info.hCursor;
}

// "#32770" is the dialog class, so any visible dialog of the process counts; null on timeout.
HWND WaitForMessageBox(DWORD pid, std::chrono::milliseconds deadline) {
    HWND box = nullptr;
    WaitFor([&] { return (box = FindProcessWindow(pid, L"#32770")) != nullptr; }, deadline);
    return box;
}

// Buttons are listed in enumeration order, and the icon rectangle is in screen coordinates, filled
// only when the icon is visible. The icon test comes before the text test so that an icon static
// is never taken as the text. The last non-empty static wins.
MessageBoxView ReadMessageBox(HWND box) {
    MessageBoxView view;
    view.window = box;
    view.owner = GetWindow(box, GW_OWNER);
    view.caption = Text(box);
    for (const ChildInfo& c : Descendants(box)) {
        if (c.cls == L"Button") {
            view.buttons.push_back(Text(c.hwnd));
        } else if (c.cls == L"Static" && (c.style & SS_TYPEMASK) == SS_ICON) {
            if (IsWindowVisible(c.hwnd)) GetWindowRect(c.hwnd, &view.icon);
        } else if (c.cls == L"Static" && !Text(c.hwnd).empty()) {
            view.text = Text(c.hwnd);
        }
    }
    return view;
}

// Posting BM_CLICK to the first button found avoids blocking on the box's modal loop; the result
// is true once the box window is destroyed.
bool DismissMessageBox(HWND box) {
    for (const ChildInfo& c : Descendants(box))
        if (c.cls == L"Button") {
            PostMessageW(c.hwnd, BM_CLICK, 0, 0);
            break;
        }
    return WaitFor([&] { return !IsWindow(box); });
}

namespace {

// CF_HDROP data of wide paths.
class FileData final : public IDataObject {
public:
    // Serves only CF_HDROP in global memory. Release never deletes, because the object lives on
    // DragFiles' stack and the counts are only kept.
    explicit FileData(const std::vector<std::wstring>& paths) : paths_(paths) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the caller's stack
    // The layout is a DROPFILES header, then each path with its terminator, then one more
    // terminator. For "a" and "bc", chars = 1 + 2 + 3 = 6, giving a\0bc\0\0. GMEM_ZEROINIT
    // supplies those zeros and the zero drop point, since only the characters are copied.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* medium) override {
        if (QueryGetData(fmt) != S_OK) return DV_E_FORMATETC;
        size_t chars = 1;
        for (const auto& p : paths_) chars += p.size() + 1;
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
        if (!mem) return E_OUTOFMEMORY;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(mem));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* text = reinterpret_cast<wchar_t*>(drop + 1);
        for (const auto& p : paths_) {
            std::copy(p.begin(), p.end(), text);
            text += p.size() + 1;
        }
        GlobalUnlock(mem);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = mem;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Only the format and the HGLOBAL medium bit are checked; the aspect and index are not.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override {
        return fmt && fmt->cfFormat == CF_HDROP && (fmt->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    // The output's ptd is cleared even though the call reports E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    // One format for reading; the shell builds the enumerator.
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC fmt{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &fmt, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> paths_;
    std::atomic<ULONG> refs_{1};
};

// Goes on while the real left button is down (xdotool holds it), drops when it is up.
class HeldButtonSource final : public IDropSource {
public:
    // The counts are fixed because the object is on the caller's stack.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Escape cancels the drag. Otherwise the physical left-button state decides, so the drop
    // happens when xdotool releases the button.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

// The button is pressed through xdotool and reported down before DoDragDrop starts, because
// QueryContinueDrag drops at once when the button is up. DoDragDrop blocks in its own loop, so the
// moves come from the mover thread. OleUninitialize runs only if OleInitialize succeeded, S_FALSE
// included. The result is the drop effect: DROPEFFECT_COPY when the target took the files,
// otherwise 0.
DWORD DragFiles(const std::vector<std::wstring>& paths, POINT from, POINT to) {
    HRESULT ole = OleInitialize(nullptr);
    FileData data(paths);
    HeldButtonSource source;
    RunXdotool("mousemove" + XdoPoint(from) + " mousedown 1");
    WaitFor([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; });
    // The moves and the release come while DoDragDrop runs on this thread.
    std::thread mover([&] {
        std::string path = "sleep 0.3";
        for (int step = 1; step <= 4; ++step) {
            // Integer quarter points: from (0,0) to (100,40) they are (25,10), (50,20), (75,30)
            // and (100,40), each held 0.15 s, then one last move to (101,40) before the release.
            POINT p{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4};
            path += " mousemove" + XdoPoint(p) + " sleep 0.15";
        }
        RunXdotool(path + " mousemove" + XdoPoint(POINT{to.x + 1, to.y}) + " sleep 0.3 mouseup 1");
    });
    DWORD effect = 0;
    DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
    mover.join();
    if (SUCCEEDED(ole)) OleUninitialize();
    return effect;
}

// A real right click through xdotool at the client point converted to screen coordinates, unlike
// LeftClickAt, which posts messages.
void RightClickAt(HWND h, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(h, &pt);
    RunXdotool("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 3");
}
void LeftClickAt(HWND h, int x, int y) { PostMouse(h, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, x, y); }

// Committed read-write memory in the target process; base_ is null when allocation fails, and
// Write and Read then return false. MEM_RELEASE needs size 0.
RemoteBuffer::RemoteBuffer(HANDLE process, size_t size)
    : process_(process), base_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}

RemoteBuffer::~RemoteBuffer() {
    if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
}

// True only when every byte was copied.
bool RemoteBuffer::Write(const void* data, size_t size, size_t offset) {
    SIZE_T n = 0;
    return base_ && WriteProcessMemory(process_, at(offset), data, size, &n) && n == size;
}

bool RemoteBuffer::Read(void* data, size_t size, size_t offset) const {
    SIZE_T n = 0;
    return base_ && ReadProcessMemory(process_, at(offset), data, size, &n) && n == size;
}

int ListCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// The item and its text buffer both live in the list's process: pszText points into the same block
// just after the struct. The zero written there first makes a failed read empty. The message
// returns the character count, and that many characters are read back.
std::wstring ListCell(HANDLE process, HWND list, int row, int column) {
    constexpr size_t kChars = 4096;
    RemoteBuffer buf(process, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = static_cast<wchar_t*>(buf.at(sizeof(LVITEMW)));
    item.cchTextMax = kChars;
    wchar_t zero = 0;
    buf.Write(&item, sizeof item);
    buf.Write(&zero, sizeof zero, sizeof(LVITEMW));
    auto n = static_cast<size_t>(SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(buf.at())));
    std::wstring text(n, L'\0');
    if (n) buf.Read(text.data(), n * sizeof(wchar_t), sizeof(LVITEMW));
    return text;
}

// Each cell makes its own remote allocation; the caller supplies the column count.
std::vector<std::vector<std::wstring>> ListRows(HANDLE process, HWND list, int columns) {
    std::vector<std::vector<std::wstring>> rows;
    int n = ListCount(list);
    for (int r = 0; r < n; ++r) {
        std::vector<std::wstring> row;
        for (int c = 0; c < columns; ++c) row.push_back(ListCell(process, list, r, c));
        rows.push_back(row);
    }
    return rows;
}

// Starting at -1 searches from the first item; the result is -1 when nothing is selected.
int ListSelected(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Row -1 applies the state to every item, so ListSelect(p, l, -1) clears selection and focus from
// all rows.
bool ListSelect(HANDLE process, HWND list, int row) {
    RemoteBuffer buf(process, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = row >= 0 ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
    buf.Write(&item, sizeof item);
    return SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buf.at())) != 0;
}

// LVM_GETITEMRECT reads the kind of rectangle from rc.left, so LVIR_BOUNDS is written before the
// send; the result is in the list's client coordinates.
RECT ListItemRect(HANDLE process, HWND list, int row) {
    RemoteBuffer buf(process, sizeof(RECT));
    RECT rc{};
    rc.left = LVIR_BOUNDS;
    buf.Write(&rc, sizeof rc);
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(buf.at()));
    buf.Read(&rc, sizeof rc);
    return rc;
}

std::wstring ListHeader(HANDLE process, HWND list, int column) {
    constexpr size_t kChars = 256;
    RemoteBuffer buf(process, sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t));
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT;
    col.pszText = static_cast<wchar_t*>(buf.at(sizeof(LVCOLUMNW)));
    col.cchTextMax = kChars;
    buf.Write(&col, sizeof col);
    if (!SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(buf.at()))) return L"<none>";
    wchar_t text[kChars] = {};
    buf.Read(text, sizeof text, sizeof(LVCOLUMNW));
    text[kChars - 1] = 0;
    return text;
}

// -1 when the column does not exist; otherwise the LVCFMT_ flags.
int ListColumnFormat(HANDLE process, HWND list, int column) {
    RemoteBuffer buf(process, sizeof(LVCOLUMNW));
    LVCOLUMNW col{};
    col.mask = LVCF_FMT | LVCF_IMAGE;
    buf.Write(&col, sizeof col);
    if (!SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(buf.at()))) return -1;
    buf.Read(&col, sizeof col);
    return col.fmt;
}

int TabCount(HWND tab) { return static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)); }

std::wstring TabTitle(HANDLE process, HWND tab, int index) {
    constexpr size_t kChars = 256;
    RemoteBuffer buf(process, sizeof(TCITEMW) + kChars * sizeof(wchar_t));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = static_cast<wchar_t*>(buf.at(sizeof(TCITEMW)));
    item.cchTextMax = kChars;
    buf.Write(&item, sizeof item);
    if (!SendMessageW(tab, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(buf.at()))) return L"<none>";
    wchar_t text[kChars] = {};
    buf.Read(text, sizeof text, sizeof(TCITEMW));
    text[kChars - 1] = 0;
    return text;
}

// The result is not checked, and freshly committed remote pages are zero, so a failed query gives
// an empty rectangle in the tab's client coordinates.
RECT TabItemRect(HANDLE process, HWND tab, int index) {
    RemoteBuffer buf(process, sizeof(RECT));
    RECT rc{};
    SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(buf.at()));
    buf.Read(&rc, sizeof rc);
    return rc;
}

int ComboCount(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }

std::wstring ComboItem(HWND combo, int index) {
    auto n = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (n < 0) return L"<none>";
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// The drop-down list is found as a visible "ComboLBox" window of the combo's process. The item is
// scrolled into view, then clicked at the centre of its rectangle: {0,32,120,48} gives (60,40).
// Success means the list hid after the click.
bool ComboChoose(HWND combo, int index) {
    DWORD pid = 0;
    GetWindowThreadProcessId(combo, &pid);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = nullptr;
    if (!WaitFor([&] { return (list = FindProcessWindow(pid, L"ComboLBox")) != nullptr; }))
        return false;
    SendMessageW(list, LB_SETTOPINDEX, index, 0);  // items below the list's height scrolled into view
    RECT rc{};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
    int x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    LeftClickAt(list, x, y);
    return WaitFor([&] { return !IsWindowVisible(list); });
}

// "#32768" is the menu class; null on timeout.
HWND WaitForPopupMenu(DWORD pid, std::chrono::milliseconds deadline) {
    HWND menu = nullptr;
    WaitFor([&] { return (menu = FindProcessWindow(pid, L"#32768")) != nullptr; }, deadline);
    return menu;
}

bool PopupMenuGone(DWORD pid) { return FindProcessWindow(pid, L"#32768") == nullptr; }

// Key-down lParam 1 is a repeat count of 1; key-up 0xC0000001 also sets the previous-state and
// transition bits. Both are posted, so the call returns before the menu handles them.
void SendKeysToMenu(HWND menu, const std::vector<WORD>& keys) {
    for (WORD k : keys) {
        PostMessageW(menu, WM_KEYDOWN, k, 1);
        PostMessageW(menu, WM_KEYUP, k, 0xC0000001);
    }
}

}  // namespace pg::test

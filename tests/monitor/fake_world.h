// A desktop, a configuration and a mail service made up for the monitor pass, with a
// log of everything the pass asked and did, and a hook that runs before each step so a
// test can change the list at a chosen moment.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitor/monitor_round.h"
#include "monitor/program_rows.h"
#include "monitor/window_search.h"

namespace pg::test {

// Rows with the hook called before every access to them.
class HookedRows : public MonitorRows {
public:
    // Wraps any MonitorRows by reference, so the wrapped rows must outlive this object. Each
    // access first calls the hook with "rows", "status" or "set" and then forwards. A test can
    // therefore change the table just before the pass reads or writes it.
    explicit HookedRows(MonitorRows& inner) : inner_(inner) {}
    std::vector<MonitorRow> Rows() override {
        Hook("rows");
        return inner_.Rows();
    }
    std::optional<std::string> Status(ProgramId id) override {
        Hook("status");
        return inner_.Status(id);
    }
    bool SetStatus(ProgramId id, std::string_view status) override {
        Hook("set");
        return inner_.SetStatus(id, status);
    }

    // Optional; when empty, accesses are forwarded with no call. Tests often give it the same
    // function as FakeWorld::hook, so row steps and world steps reach one schedule.
    std::function<void(const std::string& step)> hook;

private:
    void Hook(const std::string& step) {
        if (hook) hook(step);
    }
    MonitorRows& inner_;
};

// Plays the desktop, configuration and action roles at once, so tests hand the same object to the
// pass three times. Queries and actions go through Step, which logs them and fires the hook.
// WindowExists, OwnProcessId and Read are neither logged nor hooked.
class FakeWorld : public MonitorDesktop, public MonitorConfig, public MonitorActions {
public:
    struct Process {
        ProcessId id;
        std::string path;
    };
    struct Window {
        WindowRecord record;
        bool visible = true;
        bool owned = false;
    };

    // --- the world ---
    std::vector<Process> processes;
    // Vector order is the z-order: both TopLevelWindows and FindProgramWindow see earlier entries
    // as higher.
    std::vector<Window> windows;  // z-order from the top
    // Answers to the answer test per window, used in turn; the last one repeats. A
    // window without an entry answers at once.
    std::map<WindowHandle, std::vector<WindowAnswer>> answers;
    // Section name to key to value; Read answers "" for a missing section or a missing key.
    std::map<std::string, std::map<std::string, std::string>> sections;
    // The id OwnProcessId reports; tests give a process with this id the path in own_path.
    ProcessId own_id = 4242;
    // Id 0 stands for this process in the path query, as on Windows.
    std::string own_path = "C:\\Guard\\ProcessGuardian.exe";

    // --- what happened ---
    std::vector<std::string> log;
    // One entry per StartProgram call. No process is added, so a started program is still not
    // running on the next pass unless a test adds it.
    std::vector<std::string> started;       // "file|directory"
    std::vector<ProcessId> terminated;
    std::vector<std::string> notices;       // bodies
    std::vector<std::string> notice_subjects;
    std::function<void(const std::string& step)> hook;
    // Overwritten by every TopLevelWindows call, so it holds only the latest pass's request.
    std::vector<ProcessId> last_watched;  // the processes whose windows the pass asked for

    void AddProgram(const std::string& number, const std::string& directory, const std::string& file,
                    const std::string& cls, const std::string& title = "") {
        // Replaces any earlier section of this number as a whole, storing title, class, file and
        // directory under the four keys the pass reads.
        sections[number] = {{"窗口标题", title}, {"窗口类名", cls}, {"文件名称", file}, {"运行目录", directory}};
    }
    // A running process with one visible unowned main window of the class.
    WindowHandle AddRunning(ProcessId id, const std::string& path, const std::string& cls,
                            const std::string& title = "Main") {
        processes.push_back({id, path});
        const WindowHandle w = next_window_++;
        // The thread id is the process id plus one. The window is visible and unowned. The first
        // call in a world gets handle 0x100, which is 256.
        windows.push_back({{w, id, id + 1, title, cls}, true, false});
        return w;
    }
    WindowHandle AddErrorDialog(ProcessId id) {
        const WindowHandle w = next_window_++;
        // Visible and owned, with class "#32770". No process entry is added, so the dialog can
        // belong to an id that is not in the process list.
        windows.push_back({{w, id, id + 1, "错误", "#32770"}, true, true});
        return w;
    }

    // MonitorDesktop
    std::vector<ProcessId> ProcessIds() override {
        Step("processes");
        std::vector<ProcessId> ids;
        for (const Process& p : processes) ids.push_back(p.id);
        return ids;
    }
    std::string ProcessPath(ProcessId id) override {
        Step("path " + std::to_string(id));
        // Id 0 is answered before the list is searched, so a listed process {0, ""} never yields
        // its own "" path here.
        if (id == 0) return own_path;
        for (const Process& p : processes) {
            if (p.id == id) return p.path;
        }
        // An unknown id gives "", the same answer as an unreadable path.
        return "";
    }
    const WindowList& TopLevelWindows(const std::vector<ProcessId>& watched) override {
        Step("windows");
        // The watched ids are only recorded; every window is returned whatever they say.
        last_watched = watched;
        // list_ is a member so the returned reference stays valid until the next call.
        list_.clear();
        for (const Window& w : windows) list_.push_back(w.record);
        return list_;
    }
    WindowHandle FindProgramWindow(ProcessId id, std::string_view title, bool match_title,
                                   std::string_view cls) override {
        // Logs "-" in place of the title when the title is not matched, e.g. "find 100 - MainCls".
        Step("find " + std::to_string(id) + " " + (match_title ? std::string(title) : "-") + " " + std::string(cls));
        WindowList all;
        for (const Window& w : windows) all.push_back(w.record);
        Probe probe(*this);
        // Runs the real search over a copy of every window, with a Probe that answers visibility
        // and ownership from this world, and both trailing flags set.
        return FindProcessWindowIn(all, probe, id, title, match_title, cls, true, true);
    }
    bool WindowExists(WindowHandle window) override {
        // Handle 0 never exists; the counter hands out handles from 0x100.
        if (window == 0) return false;
        for (const Window& w : windows) {
            if (w.record.window == window) return true;
        }
        return false;
    }
    WindowAnswer AskWindow(WindowHandle window, std::uint32_t limit_ms) override {
        Step("ask " + std::to_string(window) + " " + std::to_string(limit_ms));
        auto it = answers.find(window);
        // With no entry, or an empty list, the window answers at once: {true, 0}.
        if (it == answers.end() || it->second.empty()) return {true, 0};
        const WindowAnswer a = it->second.front();
        // The front answer is dropped only while more than one is left, so the last one repeats
        // for every later ask.
        if (it->second.size() > 1) it->second.erase(it->second.begin());
        return a;
    }
    // Only logs: no time passes.
    void Wait(std::uint32_t ms) override { Step("wait " + std::to_string(ms)); }
    ProcessId OwnProcessId() override { return own_id; }

    // MonitorConfig
    std::string Read(std::string_view section, std::string_view key) override {
        auto s = sections.find(std::string(section));
        if (s == sections.end()) return "";
        auto k = s->second.find(std::string(key));
        return k == s->second.end() ? "" : k->second;
    }

    // MonitorActions
    void StartProgram(std::string_view file, std::string_view directory) override {
        Step("start");
        started.push_back(std::string(file) + "|" + std::string(directory));
    }
    void TerminateProgram(ProcessId id) override {
        Step("terminate " + std::to_string(id));
        terminated.push_back(id);
    }
    void Notify(std::string_view subject, std::string_view body) override {
        Step("notify");
        notice_subjects.emplace_back(subject);
        notices.emplace_back(body);
    }

    // Empties the records only; the world, the hooks and last_watched stay.
    void ClearRecords() {
        log.clear();
        started.clear();
        terminated.clear();
        notices.clear();
        notice_subjects.clear();
    }

private:
    // Looks windows up by handle in the live list on every call, so a hook's change between calls
    // is seen. An unknown handle is neither visible nor owned.
    class Probe : public WindowProbe {
    public:
        explicit Probe(FakeWorld& world) : world_(world) {}
        bool Visible(WindowHandle h) override { return Get(h) && Get(h)->visible; }
        bool Owned(WindowHandle h) override { return Get(h) && Get(h)->owned; }

    private:
        const Window* Get(WindowHandle h) const {
            for (const Window& w : world_.windows) {
                if (w.record.window == h) return &w;
            }
            return nullptr;
        }
        FakeWorld& world_;
    };

    // The step is logged before the hook runs, so a hook that changes the world acts before the
    // step itself proceeds.
    void Step(const std::string& step) {
        log.push_back(step);
        if (hook) hook(step);
    }
    WindowList list_;
    // The first handle is 0x100 (256), which InstantHungAnswerIsConfirmed asserts.
    WindowHandle next_window_ = 0x100;
};

}  // namespace pg::test

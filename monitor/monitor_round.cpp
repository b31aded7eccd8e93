#include "monitor/monitor_round.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "mail/smtp_texts.h"
#include "monitor/monitor_texts.h"
#include "monitor/pass_map.h"

namespace pg {

namespace {

constexpr char kErrorDialogClass[] = "#32770";
constexpr char kErrorDialogTitle[] = "错误";

// A value of PathToProgram: the program number of the first row with the path, and
// the ids of the running processes with that path, in process-list order. Kept apart
// rather than joined into one text "N|id1|id2", so that a section name holding "|"
// (a file edited by hand) is still one program number and never reads as a process id.
struct ProgramProcesses {
    std::string number;
    std::vector<ProcessId> ids;
};

class Pass {
public:
    Pass(MonitorRows& rows, MonitorDesktop& desktop, MonitorConfig& config, MonitorActions& actions)
        : rows_(rows), desktop_(desktop), config_(config), actions_(actions) {}

    void Run() {
        MapRowPaths();
        MapRunningProcesses();
        MapErrorDialogs();
        // The rows afresh: one appended since the first look has no key yet and waits for
        // the next pass; one removed meanwhile is passed over at its first status read.
        for (const MonitorRow& row : rows_.Rows()) JudgeRow(row);
    }

private:
    // A. Row paths.
    void MapRowPaths() {
        for (const MonitorRow& row : rows_.Rows()) path_to_program_.Add(row.path, {row.number, {}});
    }

    // B. Running processes.
    void MapRunningProcesses() {
        for (ProcessId id : desktop_.ProcessIds()) {
            // Id 0 in a snapshot is the system's idle process, and the path query takes
            // 0 for this process: asking would make the idle process the guardian.
            if (id == 0) continue;
            const std::string path = desktop_.ProcessPath(id);
            // A path that cannot be read matches no row, not even a row without a path.
            if (path.empty()) continue;
            if (const ProgramProcesses* found = path_to_program_.Find(path)) {
                ProgramProcesses more = *found;
                more.ids.push_back(id);
                path_to_program_.Set(path, std::move(more));
            }
        }
    }

    // C. Error dialogs, visible or hidden. Only the first process of each running program
    // is ever looked up, so only its windows are asked for.
    void MapErrorDialogs() {
        std::vector<ProcessId> watched;
        path_to_program_.ForEach([&](const std::string&, const ProgramProcesses& program) {
            if (!program.ids.empty()) watched.push_back(program.ids.front());
        });
        std::sort(watched.begin(), watched.end());
        watched.erase(std::unique(watched.begin(), watched.end()), watched.end());
        for (const WindowRecord& w : desktop_.TopLevelWindows(watched)) {
            if (w.class_name == kErrorDialogClass && w.title == kErrorDialogTitle) {
                error_dialog_by_pid_.Add(w.process_id, w.window);
            }
        }
    }

    // D. One row, addressed by its identity from here on: a row removed meanwhile reads
    // no status and takes none, and its judgement simply ends.
    void JudgeRow(const MonitorRow& row) {
        const ProgramProcesses* program = path_to_program_.Find(row.path);
        if (!program) return;
        std::optional<std::string> notice;
        if (program->ids.empty()) {
            JudgeNotRunning(row, *program, notice);
        } else {
            JudgeRunning(row, *program, notice);
        }
        if (notice) actions_.Notify(kNoticeSubject, *notice);
    }

    void JudgeNotRunning(const MonitorRow& row, const ProgramProcesses& program, std::optional<std::string>& notice) {
        const std::optional<std::string> status = rows_.Status(row.id);
        if (!status || *status == kStatusCannotRestart) return;
        if (*status == kStatusRestarting) {
            if (rows_.SetStatus(row.id, kStatusCannotRestart)) notice = CannotRestartBody(row.path);
            return;
        }
        Start(program.number);
        rows_.SetStatus(row.id, kStatusRestarting);
    }

    void JudgeRunning(const MonitorRow& row, const ProgramProcesses& program, std::optional<std::string>& notice) {
        const std::optional<std::string> status = rows_.Status(row.id);
        if (!status) return;
        if (*status == kStatusCannotRestart && !rows_.SetStatus(row.id, kStatusRunning)) return;

        const ProcessId pid = program.ids.front();
        const std::string title = config_.Read(program.number, "窗口标题");
        const std::string class_fragment = config_.Read(program.number, "窗口类名");
        if (class_fragment.empty()) {  // no window check, whatever the title fragment
            rows_.SetStatus(row.id, kStatusRunning);
            return;
        }
        const WindowHandle window = desktop_.FindProgramWindow(pid, title, !title.empty(), class_fragment);
        if (!desktop_.WindowExists(window)) {
            JudgeWindowMissing(row, notice);
            return;
        }
        if (!WindowAnswersConfirmed(desktop_, window)) {
            if (rows_.SetStatus(row.id, kStatusNotResponding)) Terminate(pid);
            return;
        }
        if (error_dialog_by_pid_.Has(pid)) {
            if (rows_.SetStatus(row.id, kStatusErrorShown)) Terminate(pid);
            return;
        }
        rows_.SetStatus(row.id, kStatusRunning);
    }

    void JudgeWindowMissing(const MonitorRow& row, std::optional<std::string>& notice) {
        const std::optional<std::string> status = rows_.Status(row.id);
        if (!status || *status == kStatusWindowMissingTwice) return;
        if (*status == kStatusWindowMissing) {
            if (rows_.SetStatus(row.id, kStatusWindowMissingTwice)) notice = WindowMissingBody(row.path);
            return;
        }
        rows_.SetStatus(row.id, kStatusWindowMissing);
    }

    void Start(const std::string& number) {
        const std::string file = config_.Read(number, "文件名称");
        const std::string directory = config_.Read(number, "运行目录");
        actions_.StartProgram(file, directory);
    }

    // The guardian judges a row with its own path like any other but never ends itself;
    // id 0 would mean this process too.
    void Terminate(ProcessId pid) {
        if (pid == 0 || pid == desktop_.OwnProcessId()) return;
        actions_.TerminateProgram(pid);
    }

    MonitorRows& rows_;
    MonitorDesktop& desktop_;
    MonitorConfig& config_;
    MonitorActions& actions_;
    PassMap<std::string, ProgramProcesses> path_to_program_;
    PassMap<ProcessId, WindowHandle> error_dialog_by_pid_;
};

}  // namespace

bool WindowAnswersConfirmed(MonitorDesktop& desktop, WindowHandle window, std::uint32_t limit_ms) {
    const WindowAnswer first = desktop.AskWindow(window, limit_ms);
    if (first.answered) return true;
    // A busy window has had its whole time. One refused at once may be a window that
    // really hangs, or one that Wine reports hung for a moment after it idled: it is
    // asked once more, and a window that hangs fails again.
    if (first.waited_ms >= limit_ms / 2) return false;
    desktop.Wait(kConfirmHungPauseMs);
    return desktop.AskWindow(window, limit_ms).answered;
}

void MonitorRound(MonitorRows& rows, MonitorDesktop& desktop, MonitorConfig& config, MonitorActions& actions) {
    Pass(rows, desktop, config, actions).Run();
}

}  // namespace pg

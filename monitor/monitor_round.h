// The monitor pass, MonitorRound: one look at every guarded program, deciding from the
// running processes, the top-level windows and the status its row already shows whether
// to start it, terminate it, flag it or mail a notice. Written against four small
// interfaces, so that the window, the desktop and the mail can be played by tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/window_checks.h"
#include "programs/program_table.h"

namespace pg {

// One guarded program as the pass sees it: its identity, its program number (column 0)
// and its row path (column 4 followed by column 3).
struct MonitorRow {
    ProgramId id = 0;
    std::string number;
    std::string path;
};

// The list's rows. A row keeps its identity while others come and go; its number and
// path never change, only its status.
class MonitorRows {
public:
    virtual ~MonitorRows() = default;
    // Every row, in list order, as it stood at one moment.
    virtual std::vector<MonitorRow> Rows() = 0;
    // The row's status; nullopt once the row is gone.
    virtual std::optional<std::string> Status(ProgramId id) = 0;
    // False, and nothing written, once the row is gone.
    virtual bool SetStatus(ProgramId id, std::string_view status) = 0;
};

// What the answer test saw: whether the window handled WM_NULL in time, and how long
// the call took.
struct WindowAnswer {
    bool answered = false;
    std::uint32_t waited_ms = 0;
};

// The processes and windows of the desktop.
class MonitorDesktop {
public:
    virtual ~MonitorDesktop() = default;
    // The running processes, in snapshot order.
    virtual std::vector<ProcessId> ProcessIds() = 0;
    // Executable path in drive-letter form, GBK; "" when it cannot be read.
    virtual std::string ProcessPath(ProcessId id) = 0;
    // The top-level windows, visible or not, owned or not, in z-order from the top; valid
    // until the next call. Those of the `watched` processes (sorted) at least: the pass
    // looks at no other, and may be given only these.
    virtual const WindowList& TopLevelWindows(const std::vector<ProcessId>& watched) = 0;
    // The topmost visible unowned top-level window of the process whose class holds
    // `class_fragment` and, when `match_title`, whose title holds `title_fragment`; 0 for none.
    virtual WindowHandle FindProgramWindow(ProcessId id, std::string_view title_fragment, bool match_title,
                                           std::string_view class_fragment) = 0;
    virtual bool WindowExists(WindowHandle window) = 0;
    // SendMessageTimeout(WM_NULL, SMTO_ABORTIFHUNG, limit_ms).
    virtual WindowAnswer AskWindow(WindowHandle window, std::uint32_t limit_ms) = 0;
    virtual void Wait(std::uint32_t ms) = 0;
    virtual ProcessId OwnProcessId() = 0;
};

// ReadProfileValue (ConfigPath, section, key): "" for anything missing.
class MonitorConfig {
public:
    virtual ~MonitorConfig() = default;
    virtual std::string Read(std::string_view section, std::string_view key) = 0;
};

// What the pass does to the world. None of it reports back: the next pass sees the outcome.
class MonitorActions {
public:
    virtual ~MonitorActions() = default;
    // The file's default action in the directory, shown normally.
    virtual void StartProgram(std::string_view file, std::string_view directory) = 0;
    virtual void TerminateProgram(ProcessId id) = 0;
    // Returns when the send has ended, whatever its outcome.
    virtual void Notify(std::string_view subject, std::string_view body) = 0;
};

inline constexpr std::uint32_t kConfirmHungPauseMs = 100;

// The hung test: one ask with the full limit; an ask that failed without having waited
// (a window the system already counts as hung, or Wine's passing report on a window
// that has idled) is asked once more after a short pause, and only the second answer counts.
bool WindowAnswersConfirmed(MonitorDesktop& desktop, WindowHandle window,
                            std::uint32_t limit_ms = kWindowAnswerLimitMs);

// One pass over all rows.
void MonitorRound(MonitorRows& rows, MonitorDesktop& desktop, MonitorConfig& config, MonitorActions& actions);

}  // namespace pg

// The guarded programs of this run: one table, the only in-memory record of them.
// The list 超级列表框1 shows it; the loader, the add dialog and removal change it;
// the monitor reads it and writes statuses into it. Every operation is atomic under
// one lock, may be called from any thread and never waits for the window's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

// Identity of a row for the run: given when the row is appended, never reused,
// kept while other rows come and go. 0 is no row.
using ProgramId = std::uint64_t;

// The list's columns, in their order.
enum ProgramColumn : int {
    kColumnNumber = 0,     // "ID": the program number, the name of its section
    kColumnTitle = 1,      // "窗口标题"
    kColumnClass = 2,      // "窗口类名"
    kColumnFileName = 3,   // "文件名称"
    kColumnDirectory = 4,  // "运行目录"
    kColumnStatus = 5,     // "状态"
    kColumnCount = 6,
};

// One row: the exact bytes of its section name, its four values and its status.
struct GuardedProgram {
    ProgramId id = 0;
    std::string number;
    std::string title;
    std::string class_name;
    std::string file_name;
    std::string directory;
    std::string status;

    // Column 4 followed by column 3.
    std::string RowPath() const { return directory + file_name; }
    // The text of a column; the empty text for a column out of range.
    const std::string& Cell(int column) const;
};

// How many changes a table has seen, by kind; both counts only grow. A reader that
// reads the same counts twice has missed nothing in between.
struct TableChanges {
    std::uint64_t rows = 0;      // appends and removals
    std::uint64_t statuses = 0;  // status writes that changed a text
};

class ProgramTable {
public:
    // Appends a whole row at the end (its id field is ignored); gives its new id.
    ProgramId Append(GuardedProgram row);
    // Appends rows at the end, in order, in one step; gives their ids.
    std::vector<ProgramId> AppendAll(std::vector<GuardedProgram> rows);
    // False when no row has the id.
    bool Remove(ProgramId id);

    std::optional<GuardedProgram> Find(ProgramId id) const;
    std::optional<std::string> Cell(ProgramId id, int column) const;
    std::optional<std::string> Status(ProgramId id) const;
    // False (and nothing written) when the row is gone.
    bool SetStatus(ProgramId id, std::string_view status);

    // Every row, in list order, as it stood at one moment.
    std::vector<GuardedProgram> Snapshot() const;
    std::vector<ProgramId> Ids() const;
    // The ids, and the change counts they belong to, in one step.
    std::vector<ProgramId> Ids(TableChanges& changes) const;
    std::size_t Count() const;
    TableChanges Changes() const;

    // Called after each change, outside the lock, on the thread that made the change.
    // It must not wait for another thread (the window posts itself a message). Set it
    // before any other thread uses the table.
    void SetListener(std::function<void()> listener);

private:
    // Rows in list order; ids grow along it, so a row is found by binary search.
    const GuardedProgram* FindLocked(ProgramId id) const;
    void Changed();

    mutable std::mutex mutex_;
    std::vector<GuardedProgram> rows_;
    ProgramId last_id_ = 0;
    TableChanges changes_;
    std::function<void()> listener_;
};

// The process-wide table behind 超级列表框1.
ProgramTable& Programs();

}  // namespace pg

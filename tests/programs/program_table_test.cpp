// The table of guarded programs: identities, exact bytes, and its use from several
// threads at once.
#include "programs/program_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace pg {
namespace {

// Every row shares the title, class and a directory ending in byte 0x5C, so RowPath checks that
// this byte survives concatenation with the file name.
GuardedProgram Row(std::string number, std::string file = "a.exe") {
    GuardedProgram row;
    row.number = std::move(number);
    row.title = "标题";
    row.class_name = "Cls";
    row.file_name = std::move(file);
    row.directory = "C:\\深\x5C";  // a GBK character whose second byte is 0x5C
    return row;
}

// Ids rise with each append. A second Remove of the same id fails, and Cell or SetStatus on a
// removed id yields nullopt or false.
TEST(ProgramTable, RowsKeepTheirIdentityAndBytesWhileOthersGo) {
    ProgramTable table;
    const ProgramId one = table.Append(Row("1"));
    const std::vector<ProgramId> more = table.AppendAll({Row("\xFF\x80 odd"), Row("3", "b.exe")});
    ASSERT_EQ(more.size(), 2u);
    EXPECT_LT(one, more[0]);
    EXPECT_LT(more[0], more[1]);
    EXPECT_EQ(table.Count(), 3u);

    EXPECT_TRUE(table.Remove(more[0]));
    EXPECT_FALSE(table.Remove(more[0])) << "gone already";
    EXPECT_EQ(table.Ids(), (std::vector<ProgramId>{one, more[1]}));
    EXPECT_EQ(table.Cell(more[1], kColumnFileName), "b.exe");
    EXPECT_EQ(table.Cell(more[0], kColumnNumber), std::nullopt);

    EXPECT_TRUE(table.SetStatus(more[1], "运行中"));
    EXPECT_FALSE(table.SetStatus(more[0], "运行中")) << "a removed row takes no status";
    EXPECT_EQ(table.Status(more[1]), "运行中");
    EXPECT_EQ(table.Status(one), "");

    // more[0] was removed, yet the new id is still above more[1]. Snapshot keeps append order: 1,
    // 3, 2.
    const ProgramId again = table.Append(Row("2"));
    EXPECT_GT(again, more[1]) << "ids are never reused";
    const std::vector<GuardedProgram> rows = table.Snapshot();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[1].number, "3");
    EXPECT_EQ(rows[2].number, "2");
    EXPECT_EQ(rows[0].RowPath(), "C:\\深\x5C" "a.exe");
    EXPECT_EQ(rows[1].Cell(kColumnStatus), "运行中");
    // A column never set, such as the count, reads as an empty string.
    EXPECT_EQ(rows[1].Cell(kColumnCount), "");
}

// Only real changes notify: an empty AppendAll and a repeated identical status do not call the
// listener.
TEST(ProgramTable, ListenerHearsEveryChangeAndMayReadTheTable) {
    ProgramTable table;
    int calls = 0;
    std::size_t seen = 0;
    table.SetListener([&] {
        ++calls;
        seen = table.Count();  // called outside the lock
    });
    const ProgramId id = table.Append(Row("1"));
    table.AppendAll({});
    EXPECT_EQ(calls, 1) << "an empty append changes nothing";
    table.SetStatus(id, "运行中");
    table.SetStatus(id, "运行中");
    EXPECT_EQ(calls, 2) << "the same status again changes nothing";
    table.Remove(id);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen, 0u);
}

// rows counts append and remove calls, one per call however many rows it moves, and statuses
// counts each status that actually changed. No-ops count nothing.
TEST(ProgramTable, CountsItsChangesByKind) {
    ProgramTable table;
    auto counts = [&] {
        const TableChanges c = table.Changes();
        return std::make_pair(c.rows, c.statuses);
    };
    using Counts = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(counts(), Counts(0, 0));
    const std::vector<ProgramId> ids = table.AppendAll({Row("1"), Row("2")});
    EXPECT_EQ(counts(), Counts(1, 0)) << "one append of two rows is one change";
    table.AppendAll({});
    table.SetStatus(ids[0], "");
    table.Remove(12345);
    EXPECT_EQ(counts(), Counts(1, 0)) << "nothing changed";
    table.SetStatus(ids[0], "运行中");
    table.SetStatus(ids[1], "运行中");
    EXPECT_EQ(counts(), Counts(1, 2));
    table.Remove(ids[0]);
    EXPECT_EQ(counts(), Counts(2, 2));
    // Ids fills the counters in the same call, so a caller gets ids and counts from one read.
    TableChanges with_ids;
    EXPECT_EQ(table.Ids(with_ids), std::vector<ProgramId>{ids[1]});
    EXPECT_EQ(with_ids.rows, 2u);
    EXPECT_EQ(with_ids.statuses, 2u);
}

// A writer that addresses rows by identity never puts a status into another row,
// however rows are appended and removed around it.
TEST(ProgramTable, StatusesByIdentityNeverLandInAnotherRow) {
    ProgramTable table;
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        std::mt19937 random(7);
        for (int i = 0; i < 20000; ++i) {
            // Only this thread appends or removes, so once Count is nonzero, Ids below is nonempty
            // and the modulo is safe from division by zero.
            if (random() % 2 || table.Count() == 0) {
                table.Append(Row(std::to_string(i)));
            } else {
                const std::vector<ProgramId> ids = table.Ids();
                table.Remove(ids[random() % ids.size()]);
            }
        }
        stop = true;
    });
    while (!stop) {
        // A row from the snapshot may be removed before SetStatus runs; the call then returns
        // false and is ignored.
        for (const GuardedProgram& row : table.Snapshot()) table.SetStatus(row.id, "状态" + row.number);
    }
    changer.join();
    for (const GuardedProgram& row : table.Snapshot()) {
        if (!row.status.empty()) {
            EXPECT_EQ(row.status, "状态" + row.number) << "row " << row.number;
        }
    }
}

}  // namespace
}  // namespace pg

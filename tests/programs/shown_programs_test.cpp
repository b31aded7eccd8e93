// The rows the list shows: they follow the table only when the list catches up, and
// each catch-up tells the list exactly which of its rows went.
#include "programs/shown_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace pg {
namespace {

GuardedProgram Row(std::string number) {
    GuardedProgram row;
    row.number = std::move(number);
    row.file_name = "p.exe";
    return row;
}

std::vector<std::string> Numbers(const ShownPrograms& shown) {
    std::vector<std::string> numbers;
    for (int i = 0; i < shown.Count(); ++i) numbers.push_back(shown.CellText(i, kColumnNumber));
    return numbers;
}

TEST(ShownPrograms, IndexesMoveOnlyWhenTheListCatchesUp) {
    ProgramTable table;
    ShownPrograms shown(table);
    EXPECT_EQ(shown.CatchUp().count, 0);
    const std::vector<ProgramId> ids = table.AppendAll({Row("1"), Row("2"), Row("3"), Row("4")});

    ShownPrograms::Update u = shown.CatchUp();
    EXPECT_TRUE(u.removed.empty());
    EXPECT_EQ(u.count, 4);
    EXPECT_FALSE(u.statuses_changed);
    EXPECT_EQ(shown.IdAt(2), ids[2]);

    // Another thread removes rows and appends one: until the catch-up, index 2 is
    // still program 3, and a removed row reads empty rather than as its neighbour.
    table.Remove(ids[0]);
    table.Remove(ids[2]);
    const ProgramId five = table.Append(Row("5"));
    EXPECT_EQ(shown.IdAt(2), ids[2]);
    EXPECT_EQ(shown.CellText(2, kColumnNumber), "");
    EXPECT_EQ(shown.CellText(3, kColumnNumber), "4");
    EXPECT_EQ(shown.Count(), 4);

    u = shown.CatchUp();
    EXPECT_EQ(u.removed, (std::vector<int>{0, 2})) << "indexes as the list showed them";
    EXPECT_EQ(u.count, 3);
    EXPECT_EQ(Numbers(shown), (std::vector<std::string>{"2", "4", "5"}));
    EXPECT_EQ(shown.IdAt(2), five);
    EXPECT_EQ(shown.IdAt(3), 0u);
    EXPECT_EQ(shown.IdAt(-1), 0u);
    EXPECT_EQ(shown.CellText(7, kColumnNumber), "");
    EXPECT_EQ(shown.CellText(0, kColumnCount), "");

    // Statuses: no row moves, the texts are new.
    table.SetStatus(five, "运行中");
    u = shown.CatchUp();
    EXPECT_TRUE(u.removed.empty());
    EXPECT_EQ(u.count, 3);
    EXPECT_TRUE(u.statuses_changed);
    EXPECT_EQ(shown.CellText(2, kColumnStatus), "运行中");

    // Nothing new: nothing to do.
    u = shown.CatchUp();
    EXPECT_TRUE(u.removed.empty());
    EXPECT_FALSE(u.statuses_changed);
    EXPECT_EQ(u.count, 3);

    // A row appended and removed between two catch-ups is never seen.
    table.Remove(table.Append(Row("6")));
    u = shown.CatchUp();
    EXPECT_TRUE(u.removed.empty());
    EXPECT_EQ(u.count, 3);
}

// However the table changes between catch-ups, applying each update to a copy of the
// shown rows (removing the reported indexes, then appending up to the count) gives
// the table's rows, in order.
TEST(ShownPrograms, UpdatesReplayedOnTheListGiveTheTable) {
    ProgramTable table;
    ShownPrograms shown(table);
    std::vector<ProgramId> list;  // what a list that applies the updates holds
    std::mt19937 random(11);
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        const int changes = static_cast<int>(random() % 6);
        for (int c = 0; c < changes; ++c) {
            const std::vector<ProgramId> ids = table.Ids();
            if (ids.empty() || random() % 3) {
                std::vector<GuardedProgram> rows(random() % 3 + 1);
                for (GuardedProgram& row : rows) row.number = std::to_string(++next);
                table.AppendAll(std::move(rows));
            } else {
                table.Remove(ids[random() % ids.size()]);
            }
        }
        const ShownPrograms::Update u = shown.CatchUp();
        ASSERT_TRUE(std::is_sorted(u.removed.begin(), u.removed.end()));
        for (auto it = u.removed.rbegin(); it != u.removed.rend(); ++it) {
            ASSERT_LT(static_cast<size_t>(*it), list.size());
            list.erase(list.begin() + *it);
        }
        const std::vector<ProgramId> ids = table.Ids();
        ASSERT_EQ(u.count, static_cast<int>(ids.size()));
        ASSERT_LE(list.size(), ids.size());
        ASSERT_TRUE(std::equal(list.begin(), list.end(), ids.begin())) << "round " << round;
        list = ids;
        for (int i = 0; i < shown.Count(); ++i) ASSERT_EQ(shown.IdAt(i), ids[static_cast<size_t>(i)]);
    }
}

// Catch-ups on one thread while another appends, removes and writes statuses: every
// update stays consistent, and the last one shows the table as it ends.
TEST(ShownPrograms, CatchesUpWhileAnotherThreadChangesTheTable) {
    ProgramTable table;
    ShownPrograms shown(table);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::mt19937 random(3);
        for (int i = 0; i < 5000; ++i) {
            const std::vector<ProgramId> ids = table.Ids();
            const unsigned pick = random() % 4;
            if (ids.empty() || pick == 0) table.Append(Row(std::to_string(i)));
            else if (pick == 1) table.Remove(ids[random() % ids.size()]);
            else table.SetStatus(ids[random() % ids.size()], "状态" + std::to_string(i));
        }
        done = true;
    });
    int shown_count = 0;
    for (bool last = false; !last;) {
        last = done.load();
        const ShownPrograms::Update u = shown.CatchUp();
        ASSERT_LE(static_cast<int>(u.removed.size()), shown_count);
        ASSERT_EQ(u.count, shown.Count());
        shown_count = u.count;
    }
    writer.join();
    shown.CatchUp();
    EXPECT_EQ(shown.Count(), static_cast<int>(table.Count()));
    const std::vector<GuardedProgram> rows = table.Snapshot();
    for (int i = 0; i < shown.Count(); ++i) {
        EXPECT_EQ(shown.CellText(i, kColumnNumber), rows[static_cast<size_t>(i)].number);
        EXPECT_EQ(shown.CellText(i, kColumnStatus), rows[static_cast<size_t>(i)].status);
    }
}

}  // namespace
}  // namespace pg

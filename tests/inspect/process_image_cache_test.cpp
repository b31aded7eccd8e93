// The image cache of the monitor passes against a made-up desktop whose processes end
// and whose ids are taken again by later processes, also between a list and its queries.
#include "inspect/process_image_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace pg {
namespace {

// The running processes by id, and how often each was asked about.
struct Desktop {
    std::map<ProcessId, ProcessImage> running;
    std::map<ProcessId, int> asked;

    ProcessImageCache::Ask Ask() {
        return [this](ProcessId id) {
            ++asked[id];
            const auto found = running.find(id);
            return found == running.end() ? ProcessImage{} : found->second;
        };
    }
    std::vector<RunningProcess> List() const {
        std::vector<RunningProcess> list;
        for (const auto& [id, p] : running) list.push_back({id, p.started});
        return list;
    }
    int Asks() const {
        int n = 0;
        for (const auto& [id, count] : asked) n += count;
        return n;
    }
};

TEST(ProcessImageCache, AsksOnlyAboutProcessesNotMetBefore) {
    struct Case {
        const char* what;
        ProcessImage first;        // the process as the first list and ask see it
        ProcessImage second_list;  // the process of the second list (started 0: the same)
        ProcessImage second_ask;   // what the second ask would say
        std::wstring expected;     // the second pass's image
        int asks;                  // asks in both passes
    };
    const std::wstring a = L"\\Device\\HarddiskVolume1\\a.exe", b = L"\\Device\\HarddiskVolume1\\b.exe";
    const std::vector<Case> cases = {
        {"still running: taken from the cache", {a, 10}, {a, 10}, {b, 10}, a, 1},
        {"id taken by a later process", {a, 10}, {b, 11}, {b, 11}, b, 2},
        {"unreadable image: asked again", {L"", 10}, {a, 10}, {a, 10}, a, 2},
        {"no creation time: never kept", {a, 0}, {a, 0}, {b, 0}, b, 2},
    };
    for (const Case& c : cases) {
        Desktop desktop;
        ProcessImageCache cache;
        desktop.running[7] = c.first;
        EXPECT_EQ(cache.Image(7, c.first.started, desktop.Ask()), c.first.image) << c.what;
        desktop.running[7] = c.second_ask;
        cache.KeepOnly({{7, c.second_list.started}});
        EXPECT_EQ(cache.Image(7, c.second_list.started, desktop.Ask()), c.expected) << c.what;
        EXPECT_EQ(desktop.Asks(), c.asks) << c.what;
    }
}

// An id that went to another process between the list and the ask: the answer is
// returned as the system gave it, but not kept for the listed process.
TEST(ProcessImageCache, AnAnswerAboutAnotherProcessIsNotKept) {
    Desktop desktop;
    ProcessImageCache cache;
    desktop.running[7] = {L"\\Device\\HarddiskVolume1\\later.exe", 11};
    EXPECT_EQ(cache.Image(7, 10, desktop.Ask()), L"\\Device\\HarddiskVolume1\\later.exe");
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Image(7, 11, desktop.Ask()), L"\\Device\\HarddiskVolume1\\later.exe");
    EXPECT_EQ(cache.Image(7, 11, desktop.Ask()), L"\\Device\\HarddiskVolume1\\later.exe");
    EXPECT_EQ(desktop.Asks(), 2);
}

// Thousands of passes over a desktop where processes end and start, ids are reused and
// some of it happens between a pass's list and its queries: every image the cache gives
// is that of the listed process or what asking gives; when nothing changed in between it
// is what asking gives; the cache holds no process that has ended.
TEST(ProcessImageCache, RandomDesktopGivesWhatAskingGives) {
    std::mt19937 random(20261213);
    Desktop desktop;
    ProcessImageCache cache;
    ProcessStart clock = 1;
    auto churn = [&](int changes) {
        for (int i = 0; i < changes; ++i) {
            const ProcessId id = 4 * (1 + random() % 24);  // few ids, so they are reused often
            if (random() % 3 == 0) {
                desktop.running.erase(id);
            } else {
                ProcessImage& p = desktop.running[id];
                const int image = static_cast<int>(random() % 6);
                p = {image == 0 ? L"" : L"\\Device\\HarddiskVolume1\\p" + std::to_wstring(image) + L".exe",
                     random() % 8 == 0 ? 0 : ++clock};
            }
        }
    };
    int cached = 0;
    for (int pass = 0; pass < 5000; ++pass) {
        churn(static_cast<int>(random() % 3));
        const auto before = desktop.running;
        const std::vector<RunningProcess> list = desktop.List();
        cache.KeepOnly(list);
        const bool race = random() % 4 == 0;
        if (race) churn(2);
        for (const RunningProcess& p : list) {
            const int asks = desktop.Asks();
            const std::wstring image = cache.Image(p.id, p.started, desktop.Ask());
            const auto now = desktop.running.find(p.id);
            const std::wstring asked = now == desktop.running.end() ? L"" : now->second.image;
            if (desktop.Asks() == asks) ++cached;
            if (!race) {
                ASSERT_EQ(image, asked) << "pass " << pass << " id " << p.id;
            } else {
                ASSERT_TRUE(image == asked || image == before.at(p.id).image) << "pass " << pass << " id " << p.id;
            }
        }
        ASSERT_LE(cache.Size(), list.size());
    }
    EXPECT_GT(cached, 10000);  // the cache served most of the queries
}

}  // namespace
}  // namespace pg

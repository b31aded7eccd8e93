// The names of a layout and its bindings: every way a name can fit nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/layout.h"

namespace pg::ui {
namespace {

// A routine that does nothing, given wherever a binding needs one; only whether a routine is
// present matters to the checks, never what it does.
void Nothing() {}

// The tab control's page names; a control whose parent is "甲页" or "乙页" names one of these pages,
// and the page counts as a parent as long as the tab control comes earlier.
constexpr const char* kPages[] = {"甲页", "乙页"};
// The order matters: "分组框" comes before "组合框", which names it as parent, and the tab control comes
// before the controls placed on its pages, so this layout raises no parent fault.
constexpr ControlLayout kControls[] = {
    {Kind::Button, "按钮1", nullptr, 0, 0, 10, 10, "点我"},
    {.kind = Kind::TabControl, .name = "选择夹", .parent = nullptr, .x = 0, .y = 0, .width = 10, .height = 10,
     .items = kPages},
    {Kind::GroupBox, "分组框", "乙页", 0, 0, 10, 10},
    {Kind::ComboBox, "组合框", "分组框", 0, 0, 10, 10},
    {Kind::ListView, "列表", "甲页", 0, 0, 10, 10},
    {Kind::PictureBox, "图片框", nullptr, 0, 0, 10, 10},
    {Kind::Timer, "时钟", nullptr, 0, 0, 0, 0},
    {Kind::DropTarget, "拖放对象", nullptr, 0, 0, 0, 0},
};
constexpr const char* kItems[] = {"添加", "移除"};
// "添加" is a MenuChosen source in the passing bindings, while "加", only part of it, fits nothing
// below, so menu items are matched by whole name.
constexpr MenuLayout kMenu{"菜单", true, kItems};
// The window's name "W" begins every fault, and a binding whose source is "W" means the window
// itself, as with Created.
constexpr WindowLayout kWindow{"W", "", 100, 100, 0, kControls, &kMenu};

TEST(LayoutFaults, EveryBindingThatFitsPasses) {
    // KeyDown and RightButtonDown bind through a filter and FileDropped through a dropped routine;
    // the rest give the plain routine, and each pairs its source with an event that source raises.
    const EventBinding events[] = {
        {"W", Event::Created, Nothing},
        {"按钮1", Event::Clicked, Nothing},
        {"列表", Event::RightClick, Nothing},
        {"组合框", Event::ItemChosen, Nothing},
        {"添加", Event::MenuChosen, Nothing},
        {"时钟", Event::Tick, Nothing},
        {"图片框", Event::LeftButtonDown, Nothing},
        {.source = "组合框", .event = Event::KeyDown, .filter = [] { return false; }},
        {.source = "组合框", .event = Event::RightButtonDown, .filter = [] { return false; }},
        {.source = "拖放对象", .event = Event::FileDropped, .dropped = [](const std::string&) {}},
    };
    EXPECT_EQ(LayoutFaults(kWindow, events), std::vector<std::string>{});
}

TEST(LayoutFaults, BindingsThatFitNothing) {
    // Each binding is checked alone against the shared window, so every case expects exactly one
    // fault; "列表" exists but does not raise Clicked, and "甲页" is a page, yet both get the same
    // wording as an unknown name.
    const struct {
        EventBinding binding;
        const char* fault;
    } cases[] = {
        {{"按钮9", Event::Clicked, Nothing}, "W: Clicked of \"按钮9\": the window has no source of that name that raises it"},
        {{"列表", Event::Clicked, Nothing}, "W: Clicked of \"列表\": the window has no source of that name that raises it"},
        {{"Window", Event::Created, Nothing}, "W: Created of \"Window\": the window has no source of that name that raises it"},
        {{"加", Event::MenuChosen, Nothing}, "W: MenuChosen of \"加\": the window has no menu item of that name that raises it"},
        {{"时钟", Event::FileDropped, {}, {}, [](const std::string&) {}},
         "W: FileDropped of \"时钟\": the window has no source of that name that raises it"},
        {{"甲页", Event::Clicked, Nothing}, "W: Clicked of \"甲页\": the window has no source of that name that raises it"},
        {{"按钮1", Event::Clicked}, "W: Clicked of \"按钮1\": bound without its routine"},
        {{"组合框", Event::KeyDown, Nothing}, "W: KeyDown of \"组合框\": bound without its routine"},
        {{nullptr, Event::Clicked, Nothing}, "W: Clicked of (none): no source"},
    };
    for (const auto& c : cases) {
        const EventBinding one[] = {c.binding};
        EXPECT_EQ(LayoutFaults(kWindow, one), std::vector<std::string>{c.fault}) << c.fault;
    }
    // A repeated binding gives one fault for the pair, not one for each copy.
    const EventBinding twice[] = {{"按钮1", Event::Clicked, Nothing}, {"按钮1", Event::Clicked, Nothing}};
    EXPECT_EQ(LayoutFaults(kWindow, twice),
              std::vector<std::string>{"W: Clicked of \"按钮1\": bound twice (only the first runs)"});
}

TEST(LayoutFaults, NamesAndParentsThatFitNothing) {
    // Two controls of different kinds that share one name still collide.
    const ControlLayout twice[] = {{Kind::Button, "按钮", nullptr, 0, 0, 1, 1}, {Kind::Label, "按钮", nullptr, 0, 0, 1, 1}};
    // "标签" faults although "分组框" follows it, because a parent must come earlier; "丙页" faults
    // because this layout has no tab control with such a page.
    const ControlLayout lost[] = {{Kind::Label, "标签", "分组框", 0, 0, 1, 1},  // before its parent
                                  {Kind::GroupBox, "分组框", nullptr, 0, 0, 1, 1},
                                  {Kind::Label, "标签2", "丙页", 0, 0, 1, 1}};
    // A null name is reported on its own, with no name to quote.
    const ControlLayout unnamed[] = {{Kind::Label, nullptr, nullptr, 0, 0, 1, 1}};
    static constexpr const char* kTwiceItems[] = {"添加", "添加"};
    static constexpr MenuLayout kTwiceMenu{"菜单", true, kTwiceItems};
    const struct {
        WindowLayout layout;
        std::vector<std::string> faults;
    } cases[] = {
        {{"W", "", 1, 1, 0, twice}, {"W: control \"按钮\" twice"}},
        {{"W", "", 1, 1, 0, lost},
         {"W: control \"标签\" in \"分组框\", which is no control or page before it",
          "W: control \"标签2\" in \"丙页\", which is no control or page before it"}},
        {{"W", "", 1, 1, 0, unnamed}, {"W: a control without a name"}},
        {{"W", "", 1, 1, 0, {}, &kTwiceMenu}, {"W: menu item \"添加\" twice"}},
    };
    // No bindings are passed, so only faults of the layout itself show.
    for (const auto& c : cases) EXPECT_EQ(LayoutFaults(c.layout, {}), c.faults);
}

}  // namespace
}  // namespace pg::ui

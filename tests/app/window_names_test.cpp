// The names of both windows: every binding fits its window's layout, and the names
// headers hold exactly the layouts' controls, pages and menu items, so whatever
// finds a control by a name from them finds one.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "programs/add_program_controls.h"
#include "programs/add_program_window.h"

namespace pg {
namespace {

std::vector<std::string> ControlNames(const ui::WindowLayout& layout) {
    std::vector<std::string> names;
    // A control without a name is listed as "(none)", so it still takes its place in the ordered
    // comparison with the names header.
    for (const ui::ControlLayout& c : layout.controls) names.emplace_back(c.name ? c.name : "(none)");
    return names;
}

std::vector<std::string> PageTitles(const ui::WindowLayout& layout) {
    std::vector<std::string> titles;
    // Titles are gathered from every tab control in layout order; the items of several tab
    // controls would be concatenated.
    for (const ui::ControlLayout& c : layout.controls)
        if (c.kind == ui::Kind::TabControl) titles.insert(titles.end(), c.items.begin(), c.items.end());
    return titles;
}

std::vector<std::string> MenuItems(const ui::WindowLayout& layout) {
    // A layout without a menu gives an empty list, the same as a menu with no items.
    if (!layout.menu) return {};
    return {layout.menu->items.begin(), layout.menu->items.end()};
}

template <size_t N>
std::vector<std::string> Listed(const char* const (&names)[N]) {
    return {std::begin(names), std::end(names)};
}

TEST(WindowNames, MainWindow) {
    const ui::WindowLayout& layout = MainWindowLayout();
    EXPECT_STREQ(layout.name, kMainWindow);
    // An empty vector means no faults were found; comparing whole vectors prints each fault
    // message when the check fails.
    EXPECT_EQ(ui::LayoutFaults(layout, MainWindowEvents()), std::vector<std::string>{});
    // The comparison is ordered, so the names header must list the controls in the layout's order.
    EXPECT_EQ(ControlNames(layout), Listed(main_window::kControls));
    EXPECT_EQ(PageTitles(layout), (std::vector<std::string>{main_window::kListPage, main_window::kSettingsPage}));
    EXPECT_EQ(MenuItems(layout), (std::vector<std::string>{main_window::kAddItem, main_window::kRemoveItem}));
}

TEST(WindowNames, AddDialog) {
    const ui::WindowLayout& layout = AddProgramWindowLayout();
    EXPECT_STREQ(layout.name, kAddProgramWindow);
    EXPECT_EQ(ui::LayoutFaults(layout, AddProgramWindowEvents()), std::vector<std::string>{});
    EXPECT_EQ(ControlNames(layout), Listed(add_dialog::kControls));
    // The add dialog has neither tab pages nor a menu, so both of its lists must be empty.
    EXPECT_EQ(PageTitles(layout), std::vector<std::string>{});
    EXPECT_EQ(MenuItems(layout), std::vector<std::string>{});
}

}  // namespace
}  // namespace pg

// The X11 convention (menu paths, the menu bar text, control names): everything of the X11 side
// that needs no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/editor_automation.h"
#include "desktop/x11/menu_bar.h"

namespace {

using desktop::x11::MenuItem;

// Each item is given as optional id, checked flag, label and children; the top menus have no ids.
// File and Edit fill positions 0 and 1, so View is #2, and the checked state of 55302 follows
// single.
std::vector<MenuItem> editor_menus(bool single) {
    return {
        {std::nullopt, false, "File", {{57601, false, "Open", {}}}},
        {std::nullopt, false, "Edit", {}},
        {std::nullopt,
         false,
         "View",
         {{55301, true, "Other", {}},
          {55302, single, "Single Mode", {}},
          {std::nullopt, false, "Layout", {{700, true, "Wide", {}}}}}},
    };
}

TEST(MenuBar, TextRoundTripsAndFindsItemsByPositionAndCommand) {
    for (bool single : {true, false}) {
        // Formatting and then parsing tests both directions of the text form. Running it for both
        // values of single shows that the checked flag of 55302 survives as checked and as
        // unchecked.
        auto bar = desktop::x11::parse_menu_bar(desktop::x11::format_menu_bar(editor_menus(single)));
        auto find = [&](const char* path) -> const MenuItem& {
            // Each path goes through parse_menu_path and then find_menu_item; the result is a
            // reference into bar, which outlives the lambda's uses.
            return desktop::x11::find_menu_item(bar, desktop::parse_menu_path(path));
        };
        EXPECT_EQ(find("#2 -> $55302").checked, single);
        EXPECT_EQ(find("#2 -> #1").label, "Single Mode");
        EXPECT_TRUE(find("#2 -> $55301").checked);
        // Selectors mix along one path: #2 picks View, #2 inside it picks Layout, and $700 matches
        // Wide by its id.
        EXPECT_EQ(find("#2 -> #2 -> $700").label, "Wide");
        EXPECT_EQ(find("#0").label, "File");
    }
}

TEST(MenuBar, MissingItemsAndSubmenusAreNotFound) {
    // Each path must throw ElementNotFound. #3 is past the last menu, #2 -> #3 is past View's last
    // item, and a bare $55302 is looked for among the top menus, which carry no ids.
    auto bar = desktop::x11::parse_menu_bar(desktop::x11::format_menu_bar(editor_menus(true)));
    // "#1" has no items, "$55302" opens no submenu, "$57601" is not in the third menu.
    for (const char* path : {"#3", "#2 -> $57601", "#1 -> #0", "#2 -> $55302 -> #0", "$55302", "#2 -> #3"})
        EXPECT_THROW(desktop::x11::find_menu_item(bar, desktop::parse_menu_path(path)),
                     desktop::ElementNotFound)
            << path;
}

TEST(MenuBar, MalformedTextIsAnAutomationErrorNotNotFound) {
    // Going by these rows and the next test, each line has four tab-separated fields: position,
    // with items written as menu.item; id or '-'; checked or unchecked; and the label.
    for (const char* text : {"0\t-\tunchecked",                              // three fields
                             "0\tx\tunchecked\tFile\n",                      // id not a number
                             "0\t-\tmaybe\tFile\n",                          // unknown state
                             "1\t-\tunchecked\tEdit\n",                      // position out of order
                             "0.0\t5\tunchecked\tOpen\n",                    // item before its menu
                             "0\t-\tunchecked\tFile\n0.1\t5\tchecked\tX\n",  // gap in the menu
                             "a\t-\tunchecked\tFile\n"}) {
        // Parsing must throw, but not ElementNotFound. That handler comes first so that a
        // not-found report counts as a failure, and any other AutomationError is the wanted
        // outcome, taken by the empty handler.
        try {
            desktop::x11::parse_menu_bar(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const desktop::ElementNotFound&) {
            ADD_FAILURE() << "reported as not found: " << text;
        } catch (const desktop::AutomationError&) {
        }
    }
}

TEST(MenuBar, LabelsKeepTabsAndBlanks) {
    // The label is everything after the third tab up to the newline, so the leading blank, the
    // inner tab and the trailing blank are all kept.
    auto bar = desktop::x11::parse_menu_bar("0\t12\tchecked\t A\tB \n");
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].label, " A\tB ");
    EXPECT_EQ(bar[0].id, 12);
}

}  // namespace

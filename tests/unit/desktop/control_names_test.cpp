// The control name rule over a list of children in enumeration order, shared by every backend.
#include <gtest/gtest.h>

#include "desktop/control_names.h"

namespace {

using desktop::ChildControl;
using desktop::find_control;

// Like the editor: a status line, two buttons, the dual viewer, the timeline, a third button
// that carries another button's class name as its text, and a button class with a number.
const std::vector<ChildControl> kChildren = {
    {"Static", "status"},         // 0
    {"Button", "Play"},           // 1
    {"Button", "Single viewer"},  // 2
    {"CtsGuiClass.Halview", ""},  // 3
    {"ListBox", ""},              // 4
    {"Button", "Static"},         // 5
    {"Edit1", "field"},           // 6
};

struct NameCase {
    const char* name;
    std::optional<std::size_t> index;
};

TEST(ControlLookup, NamesResolveExactly) {
    const NameCase cases[] = {
        {"Button", 1},
        {"Button0", 1},
        {"Button1", 1},
        {"Button2", 2},
        {"Button3", 5},
        {"Button4", std::nullopt},
        {"CtsGuiClass.Halview", 3},
        {"CtsGuiClass.Halview1", 3},
        {"CtsGuiClass.Halview2", std::nullopt},
        {"Halview", std::nullopt},
        {"Play", 1},
        {"Single viewer", 2},
        {"single viewer", std::nullopt},
        {"Static", 0},  // the class of the first child before the text of the sixth
        {"Static1", 0},
        {"Static2", std::nullopt},
        {"Edit1", 6},  // an exact class name wins over "<class><n>"
        {"Edit", std::nullopt},
        {"Button02", std::nullopt},
        {"button2", std::nullopt},
        {"Button 2", std::nullopt},
        {"", std::nullopt},
        {"2", std::nullopt},
        {"Button99999999999999999999", std::nullopt},
    };
    for (const NameCase& c : cases) EXPECT_EQ(find_control(kChildren, c.name), c.index) << c.name;
}

TEST(ControlLookup, NoChildrenNoControl) {
    EXPECT_EQ(find_control({}, "Button2"), std::nullopt);
}

TEST(ControlLookup, ATextOrAClassEndingInADigitMatchesAsItStands) {
    const std::vector<ChildControl> children = {
        {"Button", "A"}, {"Button", "B"}, {"Static", "Button2"}, {"Canopus.Edius.1", ""}};
    EXPECT_EQ(find_control(children, "Button2"), 2u);
    EXPECT_EQ(find_control(children, "Canopus.Edius.1"), 3u);
}

}  // namespace

// Menu paths parse before anything is looked up.
#include <gtest/gtest.h>

#include "desktop/editor_automation.h"
#include "desktop/menu_path.h"

namespace {

using desktop::MenuStep;
using desktop::parse_menu_path;
// In the cases below, a number after '#' parses to a position step and a number after '$' parses
// to a command_id step.
constexpr auto position = MenuStep::By::position;
constexpr auto command_id = MenuStep::By::command_id;

struct ParseCase {
    const char* path;
    std::vector<MenuStep> steps;
};

TEST(MenuPath, ParsesPositionsAndCommandIds) {
    const ParseCase cases[] = {
        {"#2 -> $55302", {{position, 2}, {command_id, 55302}}},
        {"#2->$55302", {{position, 2}, {command_id, 55302}}},
        {"  #0  ->  #1 -> $7 ", {{position, 0}, {position, 1}, {command_id, 7}}},
        {"$4294967295", {{command_id, 4294967295u}}},
        {"#0", {{position, 0}}},
    };
    // The path is streamed after each comparison so that a failure names its row. Blanks around
    // steps and the arrow are optional, as the first three rows show.
    for (const ParseCase& c : cases) EXPECT_EQ(parse_menu_path(c.path), c.steps) << c.path;
}

TEST(MenuPath, RejectsWhatDoesNotParse) {
    for (const char* path :
         {"", " ", "#", "$", "2", "#2 $55302", "#2 > $55302", "#2 -> ", "-> #2", "#2 -> -> $1", "#-1", "#+1",
          "#1.5", "#two", "$0x10", "$4294967296", "View -> Mode", "#2 -> $55302 #"}) {
        // Each path must throw InvalidMenuPath: an empty or blank path, a bare sign, a missing or
        // doubled arrow, a sign, fraction, word or hex number, 4294967296 (one past the largest
        // value the fourth parse case accepts), plain words, or trailing text.
        EXPECT_THROW(parse_menu_path(path), desktop::InvalidMenuPath) << '"' << path << '"';
    }
}

TEST(MenuPath, TheFailureQuotesThePath) {
    try {
        parse_menu_path("#2 -> x");
        FAIL() << "no failure";
    } catch (const desktop::InvalidMenuPath& e) {
        // The message must hold the whole path in double quotes, not only the step that failed.
        EXPECT_NE(std::string(e.what()).find("\"#2 -> x\""), std::string::npos) << e.what();
    }
}

}  // namespace

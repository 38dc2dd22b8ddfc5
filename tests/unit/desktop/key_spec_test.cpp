// The key-spec parser: specs become key events before anything is sent.
#include "desktop/key_spec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
namespace {

// Builds the event a spec gives for pressing `key`; up() gives its release. The tests compare
// whole event vectors, so each helper must put the flag exactly as parse_key_spec does.
KeyEvent down(Key key) {
    return {key, true};
}
KeyEvent up(Key key) {
    return {key, false};
}

// One spec and the events parse_key_spec must return for it, in the order they are sent.
struct ValidCase {
    const char* spec;
    std::vector<KeyEvent> events;
};

class ValidSpec : public testing::TestWithParam<ValidCase> {};

// Equality on the whole vector checks both the events and their order: "^{VK_NUMPAD2}" must give
// Ctrl down, keypad 2 down, keypad 2 up, Ctrl up, and any other order fails.
TEST_P(ValidSpec, GivesTheEventsInSendingOrder) {
    EXPECT_EQ(parse_key_spec(GetParam().spec), GetParam().events) << GetParam().spec;
}

// The name generator calls each row "case" plus its index, because specs such as "{F5}" or the
// empty one hold characters that a test name cannot.
INSTANTIATE_TEST_SUITE_P(
    KeySpec, ValidSpec,
    testing::Values(
        // The specs the transfer sends.
        ValidCase{"{F5}", {down(Key::f5), up(Key::f5)}}, ValidCase{"{F8}", {down(Key::f8), up(Key::f8)}},
        ValidCase{"{VK_RETURN}", {down(Key::enter), up(Key::enter)}}, ValidCase{"{v down}", {down(Key::v)}},
        ValidCase{"{v up}", {up(Key::v)}}, ValidCase{"{VK_NUMPAD0}", {down(Key::numpad0), up(Key::numpad0)}},
        ValidCase{"{VK_NUMPAD7}", {down(Key::numpad7), up(Key::numpad7)}},
        ValidCase{"{VK_NUMPAD9}", {down(Key::numpad9), up(Key::numpad9)}},
        ValidCase{"^{VK_NUMPAD2}",
                  {down(Key::control), down(Key::numpad2), up(Key::numpad2), up(Key::control)}},
        // The release of Ctrl before the first key, should a killed run have left it down.
        ValidCase{"{VK_CONTROL up}", {up(Key::control)}}, ValidCase{"{ctrl up}", {up(Key::control)}},
        // Names: case-insensitive, aliases, the two-digit F keys, single characters in braces.
        ValidCase{"{f12}", {down(Key::f12), up(Key::f12)}}, ValidCase{"{F1}", {down(Key::f1), up(Key::f1)}},
        ValidCase{"{vk_numpad3}", {down(Key::numpad3), up(Key::numpad3)}},
        ValidCase{"{ENTER}", {down(Key::enter), up(Key::enter)}},
        ValidCase{"{Esc}", {down(Key::escape), up(Key::escape)}},
        ValidCase{"{VK_TAB}{SPACE}", {down(Key::tab), up(Key::tab), down(Key::space), up(Key::space)}},
        ValidCase{"{V}", {down(Key::v), up(Key::v)}}, ValidCase{"{5}", {down(Key::digit5), up(Key::digit5)}},
        // Bare characters: letters fold to one key, digits are the main row, not the keypad.
        ValidCase{"V", {down(Key::v), up(Key::v)}},
        ValidCase{"a7", {down(Key::a), up(Key::a), down(Key::digit7), up(Key::digit7)}},
        // A modifier covers exactly the one key after it.
        ValidCase{"^ab",
                  {down(Key::control), down(Key::a), up(Key::a), up(Key::control), down(Key::b), up(Key::b)}},
        ValidCase{
            "+%{F4}",
            {down(Key::shift), down(Key::alt), down(Key::f4), up(Key::f4), up(Key::alt), up(Key::shift)}},
        ValidCase{"^{v down}", {down(Key::control), down(Key::v), up(Key::control)}}, ValidCase{"", {}}),
    [](const testing::TestParamInfo<ValidCase>& row) { return "case" + std::to_string(row.index); });

// Each parameter is a spec that parse_key_spec must reject as a whole.
class InvalidSpec : public testing::TestWithParam<const char*> {};

TEST_P(InvalidSpec, IsAKeySpecErrorQuotingIt) {
    const std::string spec = GetParam();
    try {
        // If this returns, the test fails. Only a KeySpecError passes, and gtest reports any other
        // exception as a failure.
        parse_key_spec(spec);
        FAIL() << "parsed: \"" << spec << "\"";
    } catch (const KeySpecError& error) {
        // The message must quote the spec in double quotes. For "{F5 }", what() must contain
        // "\"{F5 }\"" somewhere.
        EXPECT_NE(std::string(error.what()).find("\"" + spec + "\""), std::string::npos) << error.what();
    }
}

// Blanks inside or after braces, unknown names, a modifier with no key after it, non-ASCII
// characters and a trailing blank are all rejected rather than skipped.
INSTANTIATE_TEST_SUITE_P(KeySpec, InvalidSpec,
                         testing::Values("{F5", "{}", "{F13}", "{VK_NUMPAD10}", "{NUMPAD1}", "{v sideways}",
                                         "{v down }", "{F5 }", "{ F5}", "{v  up}", "^", "{F5}^", "^+", "}",
                                         " ", "{F5}{", "{ä}", "ä", "!", "{VK_RETURN} "),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return "case" + std::to_string(row.index);
                         });

// key_name gives upper-case names without a VK_ prefix, and Enter is named RETURN, not ENTER.
TEST(KeyName, NamesEveryKindOfKey) {
    const std::pair<Key, const char*> names[] = {
        {Key::v, "V"},
        {Key::a, "A"},
        {Key::z, "Z"},
        {Key::digit0, "0"},
        {Key::digit9, "9"},
        {Key::numpad0, "NUMPAD0"},
        {Key::numpad7, "NUMPAD7"},
        {Key::f1, "F1"},
        {Key::f5, "F5"},
        {Key::f12, "F12"},
        {Key::enter, "RETURN"},
        {Key::escape, "ESCAPE"},
        {Key::control, "CONTROL"},
        {Key::shift, "SHIFT"},
        {Key::alt, "ALT"},
    };
    for (const auto& [key, name] : names) EXPECT_EQ(key_name(key), name);
}

}  // namespace
}  // namespace desktop

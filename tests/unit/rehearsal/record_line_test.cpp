// The record's line format that both rehearsal editors write.
#include "record_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using std::chrono::microseconds;
using std::chrono::system_clock;

TEST(RecordLine, TimeIsSecondsSinceTheEpochWithSixDecimals) {
    struct Row {
        long long micros;
        const char* time;
    };
    for (const Row& row : {Row{0, "0.000000"}, Row{42, "0.000042"}, Row{1'500'000, "1.500000"},
                           Row{1'765'000'000'123'456, "1765000000.123456"}}) {
        const system_clock::time_point when{microseconds(row.micros)};
        EXPECT_EQ(rehearsal::record_line(when, "quit"), std::string(row.time) + " quit");
    }
}

TEST(RecordLine, StartAndClickLines) {
    EXPECT_EQ(rehearsal::start_event(true, "EDIUS"), "start mode=single title=EDIUS");
    EXPECT_EQ(rehearsal::start_event(false, "EDIUS 2"), "start mode=dual title=EDIUS 2");
    EXPECT_EQ(rehearsal::click_event("CtsGuiClass.Halview"), "click CtsGuiClass.Halview");
}

// Both editors record a click when the left button goes down, as the X server and Windows deliver
// it; a release, or a right-button click, is no click.
TEST(RecordLine, OnlyALeftButtonPressIsAClick) {
    using rehearsal::PointerButton;
    struct Row {
        PointerButton button;
        bool down;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {PointerButton::left, true, {"click Button2"}},
        {PointerButton::left, false, {}},
        {PointerButton::other, true, {}},
        {PointerButton::other, false, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rehearsal::button_events(row.button, row.down, "Button2"), row.lines)
            << (row.button == PointerButton::left ? "left" : "other") << (row.down ? " down" : " up");
}

// A press adds what the interpreter made of it after its key line; a release only its key line.
TEST(RecordLine, KeyEventsCarryTheJumpAndTheCutOfAPress) {
    rehearsal::KeyInterpreter keys;
    struct Row {
        const char* keysym;
        bool down;
        bool ctrl;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"F5", true, false, {"key F5 down ctrl=0"}},
        {"F5", false, false, {"key F5 up ctrl=0"}},
        {"KP_7", true, false, {"key KP_7 down ctrl=0"}},
        {"Return", true, false, {"key Return down ctrl=0", "goto 00:00:00:07"}},
        {"Return", false, false, {"key Return up ctrl=0"}},
        {"Control_L", true, false, {"key Control_L down ctrl=0"}},
        {"KP_3", true, true, {"key KP_3 down ctrl=1", "cut 00:00:00:07 3"}},
        {"KP_3", false, true, {"key KP_3 up ctrl=1"}},
        {"KP_0", true, true, {"key KP_0 down ctrl=1"}},
        {"Control_L", false, true, {"key Control_L up ctrl=1"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(rehearsal::key_events(keys, row.keysym, row.down, row.ctrl), row.lines)
            << row.keysym << (row.down ? " down" : " up");
}

// The Win32 editor's virtual keys go by the names the X11 editor's keysyms have.
TEST(RecordLine, VirtualKeysAreNamedByTheirKeysyms) {
    struct Row {
        unsigned vk;
        bool extended;
        const char* keysym;
    };
    for (const Row& row :
         {Row{0x74, false, "F5"}, Row{0x77, false, "F8"}, Row{0x70, false, "F1"}, Row{0x60, false, "KP_0"},
          Row{0x69, false, "KP_9"}, Row{0x56, false, "v"}, Row{0x41, false, "a"}, Row{0x39, false, "9"},
          Row{0x0D, false, "Return"}, Row{0x0D, true, "KP_Enter"}, Row{0x11, false, "Control_L"},
          Row{0x11, true, "Control_R"}, Row{0xA3, false, "Control_R"}, Row{0x1B, false, "Escape"},
          Row{0x90, false, "Num_Lock"}, Row{0xBA, false, "VK_BA"}})
        EXPECT_EQ(rehearsal::keysym_of_virtual_key(row.vk, row.extended), row.keysym) << std::hex << row.vk;
}

}  // namespace

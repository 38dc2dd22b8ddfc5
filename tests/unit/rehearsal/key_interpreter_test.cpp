// The rehearsal editors' key interpreter: what the keys the transfer sends make of the timeline.
#include "key_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The rehearsal editor reads the keys the way the transfer sends them.
void press_all(rehearsal::KeyInterpreter& keys, const std::vector<std::pair<std::string, bool>>& presses) {
    // Each pair is a keysym and whether Ctrl is held. Presses must go in order, because the
    // interpreter carries its open entry and position from one press to the next.
    for (const auto& [keysym, ctrl] : presses) keys.press(keysym, ctrl);
}

TEST(RehearsalKeys, OneCutProtocolGoesToTheTimecodeAndSwitchesTheCamera) {
    rehearsal::KeyInterpreter keys;
    // F5 opens an entry, the eight keypad digits 00044805 fill it, and Return jumps there. The
    // second F5, v, F8 and the bare Control_L leave the position where Return put it. Ctrl with
    // KP_2 then cuts to camera 2 at that timecode.
    press_all(keys, {{"F5", false},
                     {"KP_0", false},
                     {"KP_0", false},
                     {"KP_0", false},
                     {"KP_4", false},
                     {"KP_4", false},
                     {"KP_8", false},
                     {"KP_0", false},
                     {"KP_5", false},
                     {"Return", false},
                     {"F5", false},
                     {"v", false},
                     {"F8", false},
                     {"Control_L", false},
                     {"KP_2", true}});
    EXPECT_EQ(keys.position(), "00:04:48:05");
    ASSERT_EQ(keys.cuts().size(), 1u);
    EXPECT_EQ(keys.cuts()[0].timecode, "00:04:48:05");
    EXPECT_EQ(keys.cuts()[0].camera, 2);
}

TEST(RehearsalKeys, EntryClosesOnOtherKeysAndModifiersDoNotCount) {
    rehearsal::KeyInterpreter keys;
    // Num_Lock between KP_1 and KP_2 does not close the entry, so both digits count and Return
    // lands on frame 12.
    press_all(keys,
              {{"F5", false}, {"KP_1", false}, {"Num_Lock", false}, {"KP_2", false}, {"Return", false}});
    EXPECT_EQ(keys.position(), "00:00:00:12");
    press_all(keys, {{"F5", false}, {"KP_9", false}, {"v", false}, {"Return", false}});
    EXPECT_EQ(keys.position(), "00:00:00:12");  // v closed the entry: Enter alone does not move
    // Ctrl+KP_3 cuts camera 3 at frame 12. The entry then moves the position to frame 5, where
    // Ctrl+KP_1 and then Ctrl+KP_2 both cut. The frame-5 cut comes first in cuts() even though it
    // was added after the frame-12 one.
    press_all(
        keys,
        {{"KP_3", true}, {"F5", false}, {"KP_5", false}, {"Return", false}, {"KP_1", true}, {"KP_2", true}});
    ASSERT_EQ(keys.cuts().size(), 2u);  // the later switch at 00:00:00:05 replaced the earlier one
    EXPECT_EQ(keys.cuts()[0].timecode, "00:00:00:05");
    EXPECT_EQ(keys.cuts()[0].camera, 2);
    EXPECT_EQ(keys.cuts()[1].timecode, "00:00:00:12");
    EXPECT_EQ(keys.cuts()[1].camera, 3);
}

TEST(RehearsalKeys, DigitsAreRightAlignedAndOnlyTheLastEightCount) {
    struct Row {
        const char* digits;
        const char* timecode;
    };
    // Digits fill the timecode from the right, two per field. 1234 gives 00:00:12:34, and from
    // 9901000000 only the last eight, 01000000, count, giving 01:00:00:00.
    for (const Row& row : {Row{"", "00:00:00:00"}, Row{"5", "00:00:00:05"}, Row{"1234", "00:00:12:34"},
                           Row{"01000000", "01:00:00:00"}, Row{"9901000000", "01:00:00:00"}}) {
        // Each row is checked on timecode_of_digits directly and then through keypad presses, so
        // both routes must agree.
        EXPECT_EQ(rehearsal::timecode_of_digits(row.digits), row.timecode) << row.digits;
        rehearsal::KeyInterpreter keys;
        keys.press("F5", false);
        // Each digit character becomes its keypad keysym, such as KP_7 for '7'.
        for (const char* d = row.digits; *d; ++d) keys.press(std::string("KP_") + *d, false);
        // The outcome of a press reports in went_to the timecode jumped to, and leaves it empty
        // when there was no jump.
        auto outcome = keys.press("Return", false);
        // Enter on an empty entry goes nowhere.
        if (*row.digits)
            EXPECT_EQ(outcome.went_to, std::optional<std::string>(row.timecode)) << row.digits;
        else
            EXPECT_FALSE(outcome.went_to);
    }
}

TEST(RehearsalKeys, CtrlWithADigitClosesTheEntryAndCameraZeroMakesNoCut) {
    rehearsal::KeyInterpreter keys;
    press_all(keys, {{"F5", false}, {"KP_1", false}, {"KP_2", false}});
    // Ctrl+KP_0 ends the open entry of 12 without a jump and makes no cut.
    EXPECT_FALSE(keys.press("KP_0", true).cut) << "there is no camera 0";
    EXPECT_FALSE(keys.entry()) << "a Ctrl+digit closes the entry, whatever the digit";
    press_all(keys, {{"F5", false}, {"KP_1", false}, {"KP_2", false}});
    // With KP_4 the chord does cut, and the position is still 00:00:00:00, because no Return
    // confirmed either entry of 12.
    ASSERT_TRUE(keys.press("KP_4", true).cut);
    EXPECT_FALSE(keys.entry());
    press_all(keys, {{"KP_3", false}, {"KP_4", false}});
    EXPECT_FALSE(keys.press("Return", false).went_to) << "digits after the chord fill no entry";
    EXPECT_EQ(keys.position(), "00:00:00:00");
    // Only the KP_4 chord left a cut; the KP_0 chord added nothing to the list.
    ASSERT_EQ(keys.cuts().size(), 1u);
    EXPECT_EQ(keys.cuts()[0].camera, 4);
}

}  // namespace

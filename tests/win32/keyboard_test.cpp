// SendInput keystrokes as the rehearsal editor, another process, receives them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "desktop/win32/keyboard.h"
#include "rehearsal_process.h"
#include "support/key_sequence.h"
#include "support/rehearsal_record.h"

namespace {

struct KeyCase {
    const char* spec;
    // The lines are in the editor's own format; ctrl=1 means the editor saw Ctrl held at that
    // event.
    std::vector<std::string> arrives;  ///< the editor's key events, in order
};

// The specs are sent one after another, and their lines are joined into one expected list. "{v
// down}" and "{v up}" each send one half of a keystroke.
const std::vector<KeyCase> kKeyCases = {
    {"{F5}", {"key F5 down ctrl=0", "key F5 up ctrl=0"}},
    {"{VK_NUMPAD0}", {"key KP_0 down ctrl=0", "key KP_0 up ctrl=0"}},
    {"{VK_NUMPAD9}", {"key KP_9 down ctrl=0", "key KP_9 up ctrl=0"}},
    {"{VK_RETURN}", {"key Return down ctrl=0", "key Return up ctrl=0"}},
    {"{v down}", {"key v down ctrl=0"}},
    {"{v up}", {"key v up ctrl=0"}},
    {"{F8}", {"key F8 down ctrl=0", "key F8 up ctrl=0"}},
    // Ctrl goes down before the digit and up after it, and only around it.
    {"^{VK_NUMPAD2}",
     {"key Control_L down ctrl=0", "key KP_2 down ctrl=1", "key KP_2 up ctrl=1", "key Control_L up ctrl=1"}},
    {"{VK_NUMPAD7}", {"key KP_7 down ctrl=0", "key KP_7 up ctrl=0"}},
};

TEST(Win32Keyboard, KeysArriveInOrderWithTheirCtrlState) {
    wine_tests::TempFolder folder;
    // SendInput goes to the foreground window, so the editor in its own process must be in front
    // before any keys are sent.
    wine_tests::RehearsalEditor editor(folder.path(), {});
    editor.bring_to_front();

    desktop::win32::Win32Keyboard keyboard;
    std::vector<std::string> expected;
    for (const KeyCase& c : kKeyCases) {
        keyboard.send(c.spec);
        expected.insert(expected.end(), c.arrives.begin(), c.arrives.end());
    }
    const auto events = editor.wait_for(
        [&](const auto& e) { return rehearsal_tests::starting_with(e, "key ").size() >= expected.size(); });
    EXPECT_EQ(rehearsal_tests::starting_with(events, "key "), expected);
}

TEST(Win32Keyboard, EveryNumpadDigitHasItsOwnVirtualKey) {
    for (int digit = 0; digit <= 9; ++digit) {
        const auto events = desktop::parse_key_spec("{VK_NUMPAD" + std::to_string(digit) + "}");
        // Windows numbers the numpad digit keys consecutively, so, for example, digit 7 must map
        // to VK_NUMPAD0 + 7.
        EXPECT_EQ(desktop::win32::virtual_key(events.front().key), VK_NUMPAD0 + digit);
    }
}

TEST(Win32Keyboard, TheTimecodeAndCameraKeysAreUnderstood) {
    wine_tests::TempFolder folder;
    wine_tests::RehearsalEditor editor(folder.path(), {});
    editor.bring_to_front();

    desktop::win32::Win32Keyboard keyboard;
    // After F5, the digits 0,0,0,4,4,8,0,5 and Return give 00:04:48:05; Ctrl with numpad 3 then
    // adds 3 to the cut line.
    for (const char* spec :
         {"{F5}", "{VK_NUMPAD0}", "{VK_NUMPAD0}", "{VK_NUMPAD0}", "{VK_NUMPAD4}", "{VK_NUMPAD4}",
          "{VK_NUMPAD8}", "{VK_NUMPAD0}", "{VK_NUMPAD5}", "{VK_RETURN}", "^{VK_NUMPAD3}"})
        keyboard.send(spec);
    const auto events =
        editor.wait_for([](const auto& e) { return !rehearsal_tests::starting_with(e, "cut ").empty(); });
    EXPECT_EQ(rehearsal_tests::starting_with(events, "goto "), std::vector<std::string>{"goto 00:04:48:05"});
    EXPECT_EQ(rehearsal_tests::starting_with(events, "cut "), std::vector<std::string>{"cut 00:04:48:05 3"});
}

// The X11 editor under Xvfb is held to the same fixture (tests/e2e/x11_backend_test.cpp).
TEST(Win32Keyboard, KeySequenceGivesTheRecordLinesBothEditorsShare) {
    // The steps come from the fixture file that the X11 test also reads, and the expected lines
    // are computed from those same steps.
    const auto steps = rehearsal_tests::read_key_sequence(ZV_KEY_SEQUENCE);
    const auto expected = rehearsal_tests::expected_lines(steps);
    wine_tests::TempFolder folder;
    wine_tests::RehearsalEditor editor(folder.path(), {});
    editor.bring_to_front();

    desktop::win32::Win32Keyboard keyboard;
    for (const auto& step : steps) keyboard.send(step.spec);
    const auto events = editor.wait_for(
        [&](const auto& e) { return rehearsal_tests::key_record(e).size() >= expected.size(); });
    EXPECT_EQ(rehearsal_tests::key_record(events), expected);
}

}  // namespace

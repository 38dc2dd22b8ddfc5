// SendInput keystrokes as the rehearsal editor, another process, receives them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "rehearsal_process.h"
#include "win32_backends.h"

namespace {

struct KeyCase {
    const char* spec;
    std::vector<std::string> arrives;  ///< the editor's key events, in order
};

const std::vector<KeyCase> kKeyCases = {
    {"{F5}", {"key down F5 vk=0x74 ctrl=0", "key up F5 vk=0x74 ctrl=0"}},
    {"{VK_NUMPAD0}", {"key down NUMPAD0 vk=0x60 ctrl=0", "key up NUMPAD0 vk=0x60 ctrl=0"}},
    {"{VK_NUMPAD9}", {"key down NUMPAD9 vk=0x69 ctrl=0", "key up NUMPAD9 vk=0x69 ctrl=0"}},
    {"{VK_RETURN}", {"key down RETURN vk=0x0D ctrl=0", "key up RETURN vk=0x0D ctrl=0"}},
    {"{v down}", {"key down V vk=0x56 ctrl=0"}},
    {"{v up}", {"key up V vk=0x56 ctrl=0"}},
    {"{F8}", {"key down F8 vk=0x77 ctrl=0", "key up F8 vk=0x77 ctrl=0"}},
    // Ctrl goes down before the digit and up after it, and only around it.
    {"^{VK_NUMPAD2}",
     {"key down CONTROL vk=0x11 ctrl=1", "key down NUMPAD2 vk=0x62 ctrl=1", "key up NUMPAD2 vk=0x62 ctrl=1",
      "key up CONTROL vk=0x11 ctrl=0"}},
    {"{VK_NUMPAD7}", {"key down NUMPAD7 vk=0x67 ctrl=0", "key up NUMPAD7 vk=0x67 ctrl=0"}},
};

TEST(Win32Keyboard, KeysArriveInOrderWithTheirCtrlState) {
    wine_tests::TempFolder folder;
    wine_tests::RehearsalEditor editor(folder.path(), {});
    editor.bring_to_front();

    desktop::win32::Win32Keyboard keyboard;
    std::vector<std::string> expected;
    for (const KeyCase& c : kKeyCases) {
        keyboard.send(c.spec);
        expected.insert(expected.end(), c.arrives.begin(), c.arrives.end());
    }
    const auto events = editor.wait_for(
        [&](const auto& e) { return wine_tests::starting_with(e, "key ").size() >= expected.size(); });
    EXPECT_EQ(wine_tests::starting_with(events, "key "), expected);
}

TEST(Win32Keyboard, EveryNumpadDigitHasItsOwnVirtualKey) {
    for (int digit = 0; digit <= 9; ++digit) {
        const auto events = desktop::parse_key_spec("{VK_NUMPAD" + std::to_string(digit) + "}");
        EXPECT_EQ(desktop::win32::virtual_key(events.front().key), VK_NUMPAD0 + digit);
    }
}

TEST(Win32Keyboard, TheTimecodeAndCameraKeysAreUnderstood) {
    wine_tests::TempFolder folder;
    wine_tests::RehearsalEditor editor(folder.path(), {});
    editor.bring_to_front();

    desktop::win32::Win32Keyboard keyboard;
    for (const char* spec :
         {"{F5}", "{VK_NUMPAD0}", "{VK_NUMPAD0}", "{VK_NUMPAD0}", "{VK_NUMPAD4}", "{VK_NUMPAD4}",
          "{VK_NUMPAD8}", "{VK_NUMPAD0}", "{VK_NUMPAD5}", "{VK_RETURN}", "^{VK_NUMPAD3}"})
        keyboard.send(spec);
    const auto events =
        editor.wait_for([](const auto& e) { return !wine_tests::starting_with(e, "cut ").empty(); });
    EXPECT_EQ(wine_tests::starting_with(events, "goto "), std::vector<std::string>{"goto 00:04:48:05"});
    EXPECT_EQ(wine_tests::starting_with(events, "cut "), std::vector<std::string>{"cut 00:04:48:05 cam 3"});
}

}  // namespace

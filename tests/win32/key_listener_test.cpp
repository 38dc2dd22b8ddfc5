// The low-level keyboard hook hears keys sent with SendInput, on its own thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "desktop/win32/key_listener.h"
#include "desktop/win32/keyboard.h"

namespace {

using namespace std::chrono_literals;

// The callback runs on the listener's thread while the test thread reads these fields, so every
// field is atomic.
struct Heard {
    std::atomic<int> escapes{0};
    std::atomic<int> others{0};
    std::atomic<DWORD> thread{0};
};

// Polls every 10 ms and gives up once the timeout has passed.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(Win32KeyListener, HearsEscAndOtherKeysOnItsOwnThread) {
    Heard heard;
    desktop::win32::Win32KeyListener listener;
    listener.start([&](desktop::PressedKey key) {
        // Records the thread that ran the callback, so the test can check it is not the test's own
        // thread.
        heard.thread = GetCurrentThreadId();
        (key == desktop::PressedKey::escape ? heard.escapes : heard.others)++;
    });
    desktop::win32::Win32Keyboard keyboard;

    keyboard.send("{ESC}");
    ASSERT_TRUE(wait_until([&] { return heard.escapes == 1; }));
    // One Esc press and one release arrive; only the press reaches the callback.
    EXPECT_EQ(heard.others, 0) << "the release of Esc is no press";
    EXPECT_NE(heard.thread, GetCurrentThreadId());

    // Ctrl and the numpad 2 are two separate presses, and neither is Esc, so `others` reaches 2.
    keyboard.send("^{VK_NUMPAD2}");  // two presses: Ctrl and the digit
    ASSERT_TRUE(wait_until([&] { return heard.others == 2; }));
    EXPECT_EQ(heard.escapes, 1);

    listener.stop();
    keyboard.send("{ESC}");
    // The absence of a callback cannot be waited for, so the test sleeps and then checks the count
    // has not moved.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(heard.escapes, 1) << "no callback after stop";
}

TEST(Win32KeyListener, StartsAgainAfterStopAndStopsTwice) {
    std::atomic<int> escapes{0};
    desktop::win32::Win32KeyListener listener;
    // Calling stop() before any start() is allowed.
    listener.stop();  // without start
    listener.start([&](desktop::PressedKey key) { escapes += key == desktop::PressedKey::escape; });
    // Calling start() again while the listener is running throws ProgramFault.
    EXPECT_THROW(listener.start([](desktop::PressedKey) {}), zelvane::ProgramFault);
    listener.stop();
    listener.stop();

    // After stop(), start() runs the listener again, and the new callback hears keys.
    listener.start([&](desktop::PressedKey key) { escapes += key == desktop::PressedKey::escape; });
    desktop::win32::Win32Keyboard().send("{ESC}");
    EXPECT_TRUE(wait_until([&] { return escapes == 1; }));
}

TEST(Win32KeyListener, AThrowingCallbackKeepsTheHookAlive) {
    std::atomic<int> calls{0};
    desktop::win32::Win32KeyListener listener;
    listener.start([&](desktop::PressedKey) {
        ++calls;
        // Both Esc presses still reach the callback although each call throws, so the exception
        // does not end the hook.
        throw std::runtime_error("callback failure");
    });
    desktop::win32::Win32Keyboard keyboard;
    keyboard.send("{ESC}");
    keyboard.send("{ESC}");
    EXPECT_TRUE(wait_until([&] { return calls == 2; }));
}

}  // namespace

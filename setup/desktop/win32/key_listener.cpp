// The global key listener: a low-level keyboard hook on a thread of its own.
#include <windows.h>

#include <future>
#include <stdexcept>

#include "desktop/editor_automation.h"
#include "key_listener.h"
#include "last_error.h"
#include "text/error.h"

namespace desktop::win32 {
namespace {

// The hook procedure runs on the thread that installed the hook, so each listener thread keeps
// its callback in a thread-local slot.
thread_local std::function<void(PressedKey)>* hook_callback = nullptr;

LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && hook_callback) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        try {
            (*hook_callback)(key->vkCode == VK_ESCAPE ? PressedKey::escape : PressedKey::other);
        } catch (...) {
            // A failing callback must not take the hook, and with it every key, down.
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

Win32KeyListener::~Win32KeyListener() {
    stop();
}

void Win32KeyListener::start(std::function<void(PressedKey)> on_press) {
    if (thread_.joinable()) throw zelvane::ProgramFault("KeyListener::start: already listening");
    std::promise<std::uint32_t> started;
    std::future<std::uint32_t> thread_id = started.get_future();
    // The promise moves into the thread, so that nothing the thread touches dies with this frame.
    thread_ = std::thread([callback = std::move(on_press), started = std::move(started)]() mutable {
        MSG message;
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the message queue
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
        if (!hook) {
            started.set_exception(std::make_exception_ptr(AutomationError(
                last_call_failure("KeyListener::start", "SetWindowsHookExW(WH_KEYBOARD_LL)"))));
            return;
        }
        hook_callback = &callback;
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        UnhookWindowsHookEx(hook);
        hook_callback = nullptr;
    });
    try {
        thread_id_ = thread_id.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

void Win32KeyListener::stop() {
    if (!thread_.joinable()) return;
    // The queue exists before start() returns, so the message cannot be lost.
    while (!PostThreadMessageW(thread_id_, WM_QUIT, 0, 0)) {
        if (GetLastError() != ERROR_NOT_ENOUGH_QUOTA) break;
        Sleep(10);
    }
    thread_.join();
    thread_id_ = 0;
}

}  // namespace desktop::win32

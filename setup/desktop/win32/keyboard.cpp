// Synthesised keystrokes with SendInput.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "desktop/editor_automation.h"
#include "keyboard.h"
#include "last_error.h"

namespace desktop::win32 {

std::uint16_t virtual_key(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::a && key <= Key::z) return static_cast<std::uint16_t>('A' + k - static_cast<int>(Key::a));
    if (key >= Key::digit0 && key <= Key::digit9)
        return static_cast<std::uint16_t>('0' + k - static_cast<int>(Key::digit0));
    if (key >= Key::numpad0 && key <= Key::numpad9)
        return static_cast<std::uint16_t>(VK_NUMPAD0 + k - static_cast<int>(Key::numpad0));
    if (key >= Key::f1 && key <= Key::f12)
        return static_cast<std::uint16_t>(VK_F1 + k - static_cast<int>(Key::f1));
    switch (key) {
        case Key::enter:
            return VK_RETURN;
        case Key::escape:
            return VK_ESCAPE;
        case Key::tab:
            return VK_TAB;
        case Key::space:
            return VK_SPACE;
        case Key::control:
            return VK_CONTROL;
        case Key::shift:
            return VK_SHIFT;
        case Key::alt:
            return VK_MENU;
        default:
            throw AutomationError("Keyboard::send_events: virtual_key failed: no virtual-key code for " +
                                  key_name(key));
    }
}

void Win32Keyboard::send_events(const std::vector<KeyEvent>& events) {
    std::vector<INPUT> inputs;
    std::vector<std::uint16_t> down = down_;
    for (const KeyEvent& event : events) {
        const WORD vk = virtual_key(event.key);
        // A release of a key that is not down (neither pressed by this keyboard nor held, say by a
        // run that died before letting it go) is not sent: the window would get a key-up out of
        // nowhere.
        const auto pressed = std::find(down.begin(), down.end(), vk);
        if (event.down) {
            if (pressed == down.end()) down.push_back(vk);
        } else if (pressed != down.end()) {
            down.erase(pressed);
        } else if ((GetAsyncKeyState(vk) & 0x8000) == 0) {
            continue;
        }
        INPUT& input = inputs.emplace_back();
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        // The scan code too: some programs read it instead of the virtual key.
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = event.down ? 0 : KEYEVENTF_KEYUP;
    }
    if (inputs.empty()) return;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw AutomationError(last_call_failure(
            "Keyboard::send_events",
            "SendInput (" + std::to_string(sent) + " of " + std::to_string(inputs.size()) + " events)"));
    down_ = std::move(down);
}

}  // namespace desktop::win32

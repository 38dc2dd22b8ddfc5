#pragma once
// Key events sent with SendInput to whatever window has the focus.
#include <cstdint>
#include <vector>

#include "desktop/keyboard.h"

namespace desktop::win32 {

/// The virtual-key code of a key (VK_NUMPAD0.., VK_F1.., 'A'.., VK_CONTROL).
std::uint16_t virtual_key(Key key);

/// Keyboard with SendInput; the events of one call go out in one SendInput call, so nothing
/// else is interleaved with a chord.
class Win32Keyboard final : public Keyboard {
public:
    void send_events(const std::vector<KeyEvent>& events) override;
};

}  // namespace desktop::win32

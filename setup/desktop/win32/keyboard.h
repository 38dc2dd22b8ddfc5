#pragma once
// Key events sent with SendInput to whatever window has the focus.
#include <cstdint>
#include <vector>

#include "desktop/keyboard.h"

namespace desktop::win32 {

/// The virtual-key code of a key (VK_NUMPAD0.., VK_F1.., 'A'.., VK_CONTROL).
std::uint16_t virtual_key(Key key);

/// Keyboard with SendInput; the events of one call go out in one SendInput call, so nothing
/// else is interleaved with a chord. A release of a key that is not down (this keyboard has not
/// pressed it, and the system does not hold it) is not sent, as the X server drops one.
class Win32Keyboard final : public Keyboard {
public:
    void send_events(const std::vector<KeyEvent>& events) override;

private:
    std::vector<std::uint16_t> down_;  ///< the keys this keyboard pressed and has not released
};

}  // namespace desktop::win32

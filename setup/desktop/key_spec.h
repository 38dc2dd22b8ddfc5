#pragma once
// Key specs such as "{F5}", "{VK_NUMPAD7}", "{v down}" and "^{VK_NUMPAD2}", parsed into
// key events before anything is sent, so that the parser is tested without a keyboard.
//
// Grammar: a spec is a sequence of keys. A key is a single letter or digit, or a name in
// braces, optionally followed by " down" or " up" inside the braces ("{v down}"). Names: F1..F12,
// VK_RETURN (ENTER), VK_ESCAPE (ESC), VK_TAB (TAB), VK_SPACE (SPACE), VK_CONTROL (CTRL),
// VK_NUMPAD0..VK_NUMPAD9, and single letters or digits; letter case of names does not matter. A
// modifier "^" (Ctrl), "+" (Shift) or "%" (Alt) covers exactly the one key that follows it: the
// modifier goes down before that key and up after it. Anything else is a KeySpecError.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/error.h"

namespace desktop {

/// The keys a spec can name.
enum class Key : std::uint8_t {
    // One row per family of keys.
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    numpad0, numpad1, numpad2, numpad3, numpad4, numpad5, numpad6, numpad7, numpad8, numpad9,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    enter, escape, tab, space,
    control, shift, alt,
    // clang-format on
};

/// One key going down or up.
struct KeyEvent {
    Key key;
    bool down;  ///< true: pressed, false: released
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

/// A spec that does not parse; the message quotes it.
struct KeySpecError : zelvane::Failure {
    using zelvane::Failure::Failure;
};

/// The key events of `spec`, in the order they are to be sent.
std::vector<KeyEvent> parse_key_spec(std::string_view spec);

/// A readable name of the key ("F5", "NUMPAD7", "CONTROL", "V"), for records and messages.
std::string key_name(Key key);

}  // namespace desktop

// Parsing of key specs ("{F5}", "^{VK_NUMPAD1}", "{v down}") into key presses.
#include "key_spec.h"

#include <array>
#include <optional>
#include <utility>

#include "text/ascii_case.h"

namespace desktop {
namespace {

// Pairs a name accepted inside braces with its key; the names are stored upper-case, so named_key
// compares them against an upper-cased copy of the input.
struct NamedKey {
    const char* name;
    Key key;
};

// Names accepted inside braces besides single letters and digits; compared upper-cased.
constexpr NamedKey kNamedKeys[] = {
    {"F1", Key::f1},
    {"F2", Key::f2},
    {"F3", Key::f3},
    {"F4", Key::f4},
    {"F5", Key::f5},
    {"F6", Key::f6},
    {"F7", Key::f7},
    {"F8", Key::f8},
    {"F9", Key::f9},
    {"F10", Key::f10},
    {"F11", Key::f11},
    {"F12", Key::f12},
    {"VK_RETURN", Key::enter},
    {"ENTER", Key::enter},
    {"VK_ESCAPE", Key::escape},
    {"ESC", Key::escape},
    {"VK_TAB", Key::tab},
    {"TAB", Key::tab},
    {"VK_SPACE", Key::space},
    {"SPACE", Key::space},
    {"VK_CONTROL", Key::control},
    {"CTRL", Key::control},
    {"VK_NUMPAD0", Key::numpad0},
    {"VK_NUMPAD1", Key::numpad1},
    {"VK_NUMPAD2", Key::numpad2},
    {"VK_NUMPAD3", Key::numpad3},
    {"VK_NUMPAD4", Key::numpad4},
    {"VK_NUMPAD5", Key::numpad5},
    {"VK_NUMPAD6", Key::numpad6},
    {"VK_NUMPAD7", Key::numpad7},
    {"VK_NUMPAD8", Key::numpad8},
    {"VK_NUMPAD9", Key::numpad9},
};

// Letters are matched case-insensitively and mapped by their offset from Key::a, digits by their
// offset from Key::digit0, so both depend on the enumerators keeping alphabetical and numeric
// order: 'V' lowers to 'v', 21 past 'a', giving Key::v. Any other character gives nullopt.
std::optional<Key> character_key(char c) {
    const char lower = text::ascii_lower(c);
    if (lower >= 'a' && lower <= 'z') return static_cast<Key>(static_cast<int>(Key::a) + (lower - 'a'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::digit0) + (c - '0'));
    return std::nullopt;
}

// A one-character name goes to character_key, so "{v}" and "{7}" mean the same as "v" and "7".
// Longer names are upper-cased and searched linearly, so "vk_return" and "Enter" both give
// Key::enter; an empty name, as in "{}", matches nothing.
std::optional<Key> named_key(std::string_view name) {
    if (name.size() == 1) return character_key(name[0]);
    const std::string upper = text::ascii_upper(name);
    for (const NamedKey& named : kNamedKeys)
        if (upper == named.name) return named.key;
    return std::nullopt;
}

// Every parse error quotes the whole spec, not just the part that failed.
[[noreturn]] void fail(std::string_view spec, const std::string& why) {
    throw KeySpecError("key spec \"" + std::string(spec) + "\": " + why);
}

enum class Action { press, down, up };

// The key written at `i` of the key text: a character or "{NAME}" / "{NAME down}" /
// "{NAME up}"; moves `i` past it.
std::pair<Key, Action> next_key(std::string_view spec, std::size_t& i) {
    const char c = spec[i];
    if (c != '{') {
        auto found = character_key(c);
        if (!found) fail(spec, "unknown key '" + std::string(1, c) + "'");
        ++i;
        return {*found, Action::press};
    }
    // Braces do not nest: the first '}' after the opening brace closes the key.
    std::size_t close = spec.find('}', i + 1);
    if (close == std::string_view::npos) fail(spec, "no closing brace");
    std::string_view inside = spec.substr(i + 1, close - i - 1);
    // Only the first blank splits the name from the action, and the rest must be exactly "down" or
    // "up", so "{v  down}" fails with the action " down".
    std::size_t blank = inside.find(' ');
    std::string_view name = inside.substr(0, blank);
    Action action = Action::press;
    if (blank != std::string_view::npos) {
        std::string_view word = inside.substr(blank + 1);
        if (word == "down")
            action = Action::down;
        else if (word == "up")
            action = Action::up;
        else
            fail(spec, "unknown action \"" + std::string(word) + "\"");
    }
    auto found = named_key(name);
    if (!found) fail(spec, "unknown key \"" + std::string(name) + "\"");
    // `i` moves past the closing brace only once the key is known, so on error `i` is left
    // unchanged.
    i = close + 1;
    return {*found, action};
}

}  // namespace

// Modifiers pile up until a key arrives and then cover only that key: "^+a" gives Ctrl down, Shift
// down, A down, A up, Shift up, Ctrl up, releasing in reverse order.
std::vector<KeyEvent> parse_key_spec(std::string_view spec) {
    std::vector<KeyEvent> events;
    std::vector<Key> modifiers;
    std::size_t i = 0;
    while (i < spec.size()) {
        const char c = spec[i];
        if (c == '^' || c == '+' || c == '%') {
            modifiers.push_back(c == '^' ? Key::control : c == '+' ? Key::shift : Key::alt);
            ++i;
            continue;
        }
        const auto [key, action] = next_key(spec, i);
        for (Key modifier : modifiers) events.push_back({modifier, true});
        // A plain press sends down then up; "{v down}" sends only the down and "{v up}" only the
        // up, so "^{v down}" leaves V held after Ctrl is released.
        if (action != Action::up) events.push_back({key, true});
        if (action != Action::down) events.push_back({key, false});
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) events.push_back({*it, false});
        modifiers.clear();
    }
    // A spec ending in a modifier, such as "a^", is refused instead of dropping it.
    if (!modifiers.empty()) fail(spec, "modifier without a key");
    return events;
}

// The range checks rely on enumerator order: Key::f5 is 4 past Key::f1, giving "F5"; Key::numpad7
// gives "NUMPAD7".
std::string key_name(Key key) {
    int k = static_cast<int>(key);
    if (key >= Key::a && key <= Key::z)
        return std::string(1, static_cast<char>('A' + k - static_cast<int>(Key::a)));
    if (key >= Key::digit0 && key <= Key::digit9)
        return std::string(1, static_cast<char>('0' + k - static_cast<int>(Key::digit0)));
    if (key >= Key::numpad0 && key <= Key::numpad9)
        return "NUMPAD" + std::to_string(k - static_cast<int>(Key::numpad0));
    if (key >= Key::f1 && key <= Key::f12) return "F" + std::to_string(k - static_cast<int>(Key::f1) + 1);
    switch (key) {
        case Key::enter:
            return "RETURN";
        case Key::escape:
            return "ESCAPE";
        case Key::tab:
            return "TAB";
        case Key::space:
            return "SPACE";
        case Key::control:
            return "CONTROL";
        case Key::shift:
            return "SHIFT";
        case Key::alt:
            return "ALT";
        default:
            return "?";
    }
}

}  // namespace desktop

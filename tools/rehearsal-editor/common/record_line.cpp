// The record's lines, and the key names both editors write into them.
#include "record_line.h"

#include <cstdio>

namespace rehearsal {

std::string record_line(std::chrono::system_clock::time_point when, std::string_view event) {
    using namespace std::chrono;
    const long long micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%06lld ", micros / 1000000, micros % 1000000);
    return time + std::string(event);
}

std::string start_event(bool single_mode, std::string_view title) {
    return std::string("start mode=") + (single_mode ? "single" : "dual") + " title=" + std::string(title);
}

std::string click_event(std::string_view control) {
    return "click " + std::string(control);
}

std::vector<std::string> button_events(PointerButton button, bool down, std::string_view control) {
    if (button != PointerButton::left || !down) return {};
    return {click_event(control)};
}

std::vector<std::string> key_events(KeyInterpreter& keys, std::string_view keysym, bool down, bool ctrl) {
    const std::string name(keysym);
    std::vector<std::string> events = {"key " + name + (down ? " down" : " up") +
                                       " ctrl=" + (ctrl ? "1" : "0")};
    if (!down) return events;
    const Outcome outcome = keys.press(name, ctrl);
    if (outcome.went_to) events.push_back("goto " + *outcome.went_to);
    if (outcome.cut)
        events.push_back("cut " + outcome.cut->timecode + " " + std::to_string(outcome.cut->camera));
    return events;
}

namespace {

struct NamedVirtualKey {
    unsigned vk;
    const char* keysym;
};

// The virtual keys whose name does not depend on the extended flag.
constexpr NamedVirtualKey named_virtual_keys[] = {
    {0x08, "BackSpace"}, {0x09, "Tab"},         {0x10, "Shift_L"},    {0xA0, "Shift_L"},
    {0xA1, "Shift_R"},   {0xA2, "Control_L"},   {0xA3, "Control_R"},  {0xA4, "Alt_L"},
    {0xA5, "Alt_R"},     {0x14, "Caps_Lock"},   {0x1B, "Escape"},     {0x20, "space"},
    {0x25, "Left"},      {0x26, "Up"},          {0x27, "Right"},      {0x28, "Down"},
    {0x2E, "Delete"},    {0x5B, "Super_L"},     {0x5C, "Super_R"},    {0x6A, "KP_Multiply"},
    {0x6B, "KP_Add"},    {0x6D, "KP_Subtract"}, {0x6E, "KP_Decimal"}, {0x6F, "KP_Divide"},
    {0x90, "Num_Lock"},
};

}  // namespace

std::string keysym_of_virtual_key(unsigned vk, bool extended) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= 0x60 && vk <= 0x69) return "KP_" + std::to_string(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    // Enter, Ctrl and Alt on the right-hand side or the keypad carry the extended flag.
    if (vk == 0x0D) return extended ? "KP_Enter" : "Return";
    if (vk == 0x11) return extended ? "Control_R" : "Control_L";
    if (vk == 0x12) return extended ? "Alt_R" : "Alt_L";
    for (const NamedVirtualKey& named : named_virtual_keys)
        if (named.vk == vk) return named.keysym;
    char name[16];
    std::snprintf(name, sizeof name, "VK_%02X", vk & 0xFFu);
    return name;
}

}  // namespace rehearsal

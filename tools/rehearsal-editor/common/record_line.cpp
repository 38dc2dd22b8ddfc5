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

std::string keysym_of_virtual_key(unsigned vk, bool extended) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    if (vk >= 0x60 && vk <= 0x69) return "KP_" + std::to_string(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
    switch (vk) {
        case 0x08:
            return "BackSpace";
        case 0x09:
            return "Tab";
        case 0x0D:
            return extended ? "KP_Enter" : "Return";
        case 0x10:
        case 0xA0:
            return "Shift_L";
        case 0xA1:
            return "Shift_R";
        case 0x11:
            return extended ? "Control_R" : "Control_L";
        case 0xA2:
            return "Control_L";
        case 0xA3:
            return "Control_R";
        case 0x12:
            return extended ? "Alt_R" : "Alt_L";
        case 0xA4:
            return "Alt_L";
        case 0xA5:
            return "Alt_R";
        case 0x14:
            return "Caps_Lock";
        case 0x1B:
            return "Escape";
        case 0x20:
            return "space";
        case 0x25:
            return "Left";
        case 0x26:
            return "Up";
        case 0x27:
            return "Right";
        case 0x28:
            return "Down";
        case 0x2E:
            return "Delete";
        case 0x5B:
            return "Super_L";
        case 0x5C:
            return "Super_R";
        case 0x6A:
            return "KP_Multiply";
        case 0x6B:
            return "KP_Add";
        case 0x6D:
            return "KP_Subtract";
        case 0x6E:
            return "KP_Decimal";
        case 0x6F:
            return "KP_Divide";
        case 0x90:
            return "Num_Lock";
        default: {
            char name[16];
            std::snprintf(name, sizeof name, "VK_%02X", vk & 0xFFu);
            return name;
        }
    }
}

}  // namespace rehearsal

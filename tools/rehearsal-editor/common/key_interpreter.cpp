// The rehearsal editor's key interpreter: the timecode entry and the camera switches.
#include "key_interpreter.h"

#include <algorithm>

namespace rehearsal {
namespace {

std::optional<int> keypad_digit(const std::string& keysym) {
    if (keysym.size() == 4 && keysym.rfind("KP_", 0) == 0 && keysym[3] >= '0' && keysym[3] <= '9')
        return keysym[3] - '0';
    return std::nullopt;
}

bool is_modifier(const std::string& keysym) {
    for (const char* name : {"Control_L", "Control_R", "Shift_L", "Shift_R", "Alt_L", "Alt_R", "Meta_L",
                             "Meta_R", "Super_L", "Super_R", "Num_Lock", "Caps_Lock", "ISO_Level3_Shift"})
        if (keysym == name) return true;
    return false;
}

}  // namespace

std::string timecode_of_digits(const std::string& digits) {
    std::string last = digits.size() > 8 ? digits.substr(digits.size() - 8) : digits;
    std::string padded = std::string(8 - last.size(), '0') + last;
    return padded.substr(0, 2) + ":" + padded.substr(2, 2) + ":" + padded.substr(4, 2) + ":" +
           padded.substr(6, 2);
}

double timecode_position(const std::string& timecode) {
    long long fields[4] = {0, 0, 0, 0};
    int field = 0;
    for (char c : timecode) {
        if (c == ':' && field < 3)
            ++field;
        else if (c >= '0' && c <= '9')
            fields[field] = fields[field] * 10 + (c - '0');
    }
    return static_cast<double>(fields[0] * 3600 + fields[1] * 60 + fields[2]) +
           static_cast<double>(fields[3]) / 100.0;
}

Outcome KeyInterpreter::press(const std::string& keysym, bool ctrl) {
    Outcome outcome;
    auto digit = keypad_digit(keysym);
    if (is_modifier(keysym)) return outcome;  // a modifier alone does nothing
    if (ctrl && digit) {
        entry_.reset();
        if (*digit >= 1) {
            Cut cut{position_, *digit};
            auto same = std::find_if(cuts_.begin(), cuts_.end(),
                                     [&](const Cut& c) { return c.timecode == position_; });
            if (same != cuts_.end()) {
                same->camera = *digit;
            } else {
                auto after = std::find_if(cuts_.begin(), cuts_.end(), [&](const Cut& c) {
                    return timecode_position(c.timecode) > timecode_position(position_);
                });
                cuts_.insert(after, cut);
            }
            outcome.cut = cut;
        }
        return outcome;
    }
    if (keysym == "F5") {
        entry_ = std::string();
        return outcome;
    }
    if (entry_ && digit && !ctrl) {
        *entry_ += static_cast<char>('0' + *digit);
        return outcome;
    }
    if (entry_ && (keysym == "Return" || keysym == "KP_Enter")) {
        if (!entry_->empty()) {
            position_ = timecode_of_digits(*entry_);
            outcome.went_to = position_;
        }
        entry_.reset();
        return outcome;
    }
    entry_.reset();
    return outcome;
}

}  // namespace rehearsal

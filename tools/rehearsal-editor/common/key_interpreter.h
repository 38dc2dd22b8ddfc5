#pragma once
// How the rehearsal editor understands the keys it gets, the way the real editor would:
// F5 opens the timecode entry, keypad digits fill it, Enter goes to that timecode; any other key
// closes an open entry without moving; modifier keys alone do nothing. Ctrl with a keypad digit 1..9 switches
// the multicam camera at the current position. Keys go by their X keysym names under both window
// systems (record_line.h names the Win32 virtual keys the same way). Free of any window system, so
// that both rehearsal editors share it and it is tested on its own.
#include <optional>
#include <string>
#include <vector>

namespace rehearsal {

/// A camera switch on the timeline.
struct Cut {
    std::string timecode;  ///< HH:MM:SS:FF
    int camera;            ///< 1..9
};

/// What a key press did.
struct Outcome {
    std::optional<std::string> went_to;  ///< the new position after Enter
    std::optional<Cut> cut;              ///< the camera switch made
};

class KeyInterpreter {
public:
    /// Takes one key press: the keysym name ("F5", "KP_3", "Return") and the Control state.
    Outcome press(const std::string& keysym, bool ctrl);

    /// The current position, HH:MM:SS:FF.
    const std::string& position() const { return position_; }
    /// The digits typed since F5, while the entry is open.
    const std::optional<std::string>& entry() const { return entry_; }
    /// The cuts in timeline order; a second switch at the same position replaces the first.
    const std::vector<Cut>& cuts() const { return cuts_; }

private:
    std::string position_ = "00:00:00:00";
    std::optional<std::string> entry_;
    std::vector<Cut> cuts_;
};

/// The timecode of typed digits, right-aligned into HH:MM:SS:FF ("1234" gives 00:00:12:34); only
/// the last eight digits count.
std::string timecode_of_digits(const std::string& digits);

/// Where a timecode lies on the timeline, in seconds; the editor does not know the frame rate, so
/// the frames count as hundredths, which keeps the order and nearly the spacing.
double timecode_position(const std::string& timecode);

}  // namespace rehearsal

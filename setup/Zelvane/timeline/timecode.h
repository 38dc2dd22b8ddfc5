#pragma once
// Exact time values and timecode labels: a rational number of seconds, the duration of one frame,
// the frame a time falls on and that frame's HH:MM:SS:FF label, non-drop or drop frame.
// Everything is integer arithmetic; a value that does not fit is an error, never a wrap.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/error.h"

namespace zelvane {

/// A time value that cannot be read, or that does not fit the arithmetic.
struct TimeValueError : Failure {
    using Failure::Failure;
};

/// A non-negative time: num / den seconds.
struct RationalTime {
    std::int64_t num = 0;  ///< numerator, >= 0
    std::int64_t den = 1;  ///< denominator, > 0

    /// Reads "N/Ds" or "Ns" ("s" optional), N and D decimal digits only. Throws TimeValueError for
    /// anything else, a negative value, a zero denominator or a number beyond 64 bits.
    static RationalTime from_text(std::string_view text);

    /// The value in seconds, rounded to the nearest double.
    double seconds() const { return static_cast<double>(num) / static_cast<double>(den); }
};

/// How frames are labelled.
enum class TimecodeFormat {
    ndf,  ///< non-drop frame: every frame index has the label of its count at the nominal rate
    df,   ///< SMPTE drop frame at nominal 30 or 60: labels 0-1 (0-3) skipped each minute but every tenth
};

/// The duration of one frame: num / den seconds, both > 0 (1001/30000 at 29.97 frames a second).
struct FrameDuration {
    std::int64_t num = 1;
    std::int64_t den = 25;

    /// Reads a rational time value as a frame duration; a zero duration is a TimeValueError too.
    static FrameDuration from_text(std::string_view text);

    /// Frames per second (den / num), rounded to the nearest double.
    double rate() const { return static_cast<double>(den) / static_cast<double>(num); }

    /// The frames a labelled second has: the rate rounded up (30 for 1001/30000, 25 for 1/25).
    std::int64_t nominal_rate() const { return den / num + (den % num != 0 ? 1 : 0); }

    /// The index of the frame that `time` falls on: time / duration rounded half to even.
    /// Throws TimeValueError when the products do not fit 64 bits.
    std::int64_t frame_index(RationalTime time) const;
};

/// Whether drop-frame labels apply: format DF at a nominal rate of 30 or 60.
bool drops_frames(std::int64_t nominal_rate, TimecodeFormat format);

/// The label HH:MM:SS:FF of frame `frame` (>= 0) at `nominal_rate` (> 0) frames a labelled
/// second; hours do not wrap. Throws TimeValueError for values out of range.
std::string frame_label(std::int64_t frame, std::int64_t nominal_rate, TimecodeFormat format);

/// The label of the frame that `time` falls on.
std::string timecode_of(RationalTime time, FrameDuration frame, TimecodeFormat format);

/// A timecode label as shown to the user: with drop-frame labels ";" before the frames
/// (01:11:00;02); the label is returned as it is otherwise.
std::string shown_timecode(std::string_view label, bool drop_frame);

}  // namespace zelvane

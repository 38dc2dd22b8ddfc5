#pragma once
// Exact signed times for the arithmetic of storylines: offsets, starts and the differences
// between a timeline and the media it shows.
#include <compare>
#include <cstdint>

#include "timecode.h"

namespace zelvane {

/// Products of two 64-bit terms.
__extension__ typedef __int128 WideInt;

/// num / den seconds, reduced, den > 0; num may be negative.
struct Moment {
    std::int64_t num = 0;
    std::int64_t den = 1;

    static Moment of(RationalTime time);
    /// Throws TimeValueError when reduced terms do not fit 64 bits.
    static Moment of(WideInt num, WideInt den);

    /// The frame it falls on (half to even); throws TimeValueError for a negative time.
    std::int64_t frame(FrameDuration frame) const;

    friend Moment operator+(Moment a, Moment b);
    friend Moment operator-(Moment a, Moment b);
    friend std::strong_ordering operator<=>(Moment a, Moment b);
    friend bool operator==(Moment a, Moment b) { return a.num == b.num && a.den == b.den; }
};

inline Moment min(Moment a, Moment b) {
    return b < a ? b : a;
}
inline Moment max(Moment a, Moment b) {
    return a < b ? b : a;
}

}  // namespace zelvane

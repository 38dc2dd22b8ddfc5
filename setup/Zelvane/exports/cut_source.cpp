// The camera clip and the source frames behind a cut.
#include "cut_source.h"

#include <limits>

#include "Zelvane/timeline/moment.h"

namespace zelvane::exports {

std::int64_t source_frame_at(const ClipInstance& instance, const FrameClock& timeline, std::int64_t frame) {
    // How far into the clip the part lies, counted in timeline frames from where the clip starts
    // on the timeline.
    const std::int64_t offset = frame - instance.timeline_in;
    if (offset < 0) throw TimeValueError("timeline frame before the clip's start");
    // Checks that offset * timeline.frame.num fits in int64 before that product is formed below. A
    // zero offset skips the check and so avoids dividing by zero.
    if (offset != 0 && timeline.frame.num > std::numeric_limits<std::int64_t>::max() / offset)
        throw TimeValueError("timeline frame too large to find its source frame");
    // The offset as a time, then as frames of the source's own clock.
    const std::int64_t frames =
        instance.source.frame.frame_index(RationalTime{offset * timeline.frame.num, timeline.frame.den});
    // Guards the addition below against passing the int64 maximum.
    if (instance.source_in > std::numeric_limits<std::int64_t>::max() - frames)
        throw TimeValueError("source frame too large");
    return instance.source_in + frames;
}

namespace {

WideInt gcd(WideInt a, WideInt b) {
    // Euclid's algorithm. The only caller passes two positive values, so the result is positive
    // and never zero.
    while (b != 0) {
        const WideInt rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

}  // namespace

std::int64_t frame_in_clock(std::int64_t frame, const FrameClock& from, const FrameClock& to) {
    if (frame < 0) throw TimeValueError("a negative frame has no frame in another clock");
    // frame * from / to, with the ratio reduced first so that the product fits.
    WideInt num = static_cast<WideInt>(from.frame.num) * to.frame.den;
    WideInt den = static_cast<WideInt>(from.frame.den) * to.frame.num;
    // Rejecting zero or negative lengths also keeps gcd and the division below away from zero.
    if (num <= 0 || den <= 0) throw TimeValueError("a clock without a frame duration");
    const WideInt common = gcd(num, den);
    num /= common;
    den /= common;
    constexpr WideInt limit = std::numeric_limits<std::int64_t>::max();
    if (num > limit) throw TimeValueError("the clocks are too far apart to count one in the other");
    // frame is never negative here, so the integer division rounds down to the frame that holds
    // the start.
    const WideInt result = static_cast<WideInt>(frame) * num / den;
    if (result > limit) throw TimeValueError("frame too large for the other clock");
    return static_cast<std::int64_t>(result);
}

bool is_drop_frame(const FrameClock& clock) {
    return drops_frames(clock.frame.nominal_rate(), clock.format);
}

std::string edit_label(std::int64_t frame, const FrameClock& clock) {
    return shown_frame_label(frame, clock.frame.nominal_rate(), clock.format);
}

}  // namespace zelvane::exports

// Time values: a rational time and a frame duration read from text, the frame the time falls on,
// and that frame's label in both formats. Input: time "\n====\n" duration "\n====\n" anything.
// Reading and counting fail only with TimeValueError; a label has the form HH:MM:SS:FF with minutes
// and seconds below 60 and frames below the nominal rate, counts back to its frame, and in drop
// frame never uses a dropped label. The double-based _timecode never fails but with a TimeValueError.
#include <cstring>
#include <stdexcept>
#include <string>

#include "Zelvane/timeline/timecode.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "fuzz_support.h"

namespace {

using zelvane::TimecodeFormat;
using zelvane::TimeValueError;

struct Label {
    std::int64_t hours, minutes, seconds, frames;
};

std::int64_t field(const std::string& text, std::size_t from, std::size_t to) {
    fuzz::check(to > from + 1, "a label field with fewer than two digits");
    std::int64_t value = 0;
    for (std::size_t i = from; i < to; ++i) {
        fuzz::check(text[i] >= '0' && text[i] <= '9', "a label field that is not a number");
        fuzz::check(value <= (INT64_MAX - 9) / 10, "a label field beyond 64 bits");
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

Label read_label(const std::string& text) {
    const std::size_t a = text.find(':'), b = text.find(':', a + 1), c = text.find(':', b + 1);
    fuzz::check(a != std::string::npos && b != std::string::npos && c != std::string::npos &&
                    text.find(':', c + 1) == std::string::npos,
                "a label without four fields");
    return {field(text, 0, a), field(text, a + 1, b), field(text, b + 1, c), field(text, c + 1, text.size())};
}

// The label of `frame`, when it has one, read back and counted.
void check_label(std::int64_t frame, std::int64_t rate, TimecodeFormat format) {
    std::string text;
    try {
        text = zelvane::frame_label(frame, rate, format);
    } catch (const TimeValueError&) {
        return;
    }
    const Label label = read_label(text);
    fuzz::check(label.minutes < 60 && label.seconds < 60 && label.frames < rate,
                "a label field out of range");
    const __int128 counted =
        ((static_cast<__int128>(label.hours) * 60 + label.minutes) * 60 + label.seconds) * rate +
        label.frames;
    __int128 dropped = 0;
    if (zelvane::drops_frames(rate, format)) {
        const std::int64_t drop = rate / 15;
        fuzz::check(!(label.seconds == 0 && label.frames < drop && label.minutes % 10 != 0),
                    "a drop-frame label that is dropped");
        const __int128 minutes = static_cast<__int128>(label.hours) * 60 + label.minutes;
        dropped = drop * (minutes - minutes / 10);
    }
    fuzz::check(counted - dropped == frame, "a label that does not count back to its frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split(data, size, 3);
    zelvane::RationalTime time;
    zelvane::FrameDuration duration;
    try {
        time = zelvane::RationalTime::from_text(parts[0]);
        fuzz::check(time.num >= 0 && time.den > 0, "a time that is negative or has no denominator");
        const zelvane::RationalTime again =
            zelvane::RationalTime::from_text(std::to_string(time.num) + "/" + std::to_string(time.den) + "s");
        fuzz::check(again.num == time.num && again.den == time.den, "a time that does not read back");
    } catch (const TimeValueError&) {
    }
    try {
        duration = zelvane::FrameDuration::from_text(parts[1]);
        fuzz::check(duration.num > 0 && duration.den > 0, "a frame duration that is not positive");
    } catch (const TimeValueError&) {
    }
    const std::int64_t rate = duration.nominal_rate();
    fuzz::check(rate >= 1, "a nominal rate below one");
    try {
        const std::int64_t frame = duration.frame_index(time);
        fuzz::check(frame >= 0, "a negative frame index");
        // The frame's start is at or before the time, the next frame's after it (to half a frame).
        const __int128 start = static_cast<__int128>(frame) * duration.num * time.den;
        const __int128 at = static_cast<__int128>(time.num) * duration.den;
        const __int128 half = static_cast<__int128>(duration.num) * time.den;
        fuzz::check(2 * (start - at) <= half && 2 * (at - start) <= half,
                    "a frame more than half a frame off");
        for (TimecodeFormat format : {TimecodeFormat::ndf, TimecodeFormat::df}) {
            check_label(frame, rate, format);
            if (frame < INT64_MAX) check_label(frame + 1, rate, format);
        }
    } catch (const TimeValueError&) {
    }
    for (std::int64_t fixed : {30, 60, 25})
        for (TimecodeFormat format : {TimecodeFormat::ndf, TimecodeFormat::df})
            check_label(time.num, fixed, format);

    double values[2] = {0, 25};
    std::memcpy(values, parts[2].data(), std::min(parts[2].size(), sizeof values));
    try {
        const std::string text = zelvane::EDIUS_SHOGUN::_timecode(values[0], values[1]);
        const Label label = read_label(text);
        fuzz::check(label.minutes < 60 && label.seconds < 60, "a _timecode label out of range");
    } catch (const TimeValueError&) {
    }
    return 0;
}

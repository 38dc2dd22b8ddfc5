// Rational time values ("100/2500s", "3600s") and frame-exact timecode text (HH:MM:SS:FF).
#include "timecode.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

#include "text/shortened.h"

namespace zelvane {
namespace {

// Reads rational time text such as "100/2500s" into a numerator and a denominator. It converts a
// time to a frame index by exact integer division, rounded half to even. It turns that index into
// an HH:MM:SS:FF label, first adding the skipped drop-frame labels when the format is DF at
// nominal 30 or 60. Every multiplication that could leave 64 bits is checked and throws
// TimeValueError instead of wrapping. timecode_of chains frame_index into frame_label, and
// shown_frame_label adds the ";" form.
constexpr std::int64_t max_int = std::numeric_limits<std::int64_t>::max();

std::string quoted(std::string_view text) {
    return "\"" + text::shortened(text) + "\"";
}

// The digit check rejects signs, spaces and empty text, so from_chars can then fail only on
// overflow: twenty nines pass the check and are refused here.
std::int64_t digits(std::string_view piece, std::string_view whole) {
    if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos)
        throw TimeValueError("not a time value: " + quoted(whole));
    std::int64_t value = 0;
    auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || stop != piece.data() + piece.size())
        throw TimeValueError("time value too large: " + quoted(whole));
    return value;
}

std::int64_t times(std::int64_t a, std::int64_t b) {
    // Both factors are non-negative here, so dividing the limit by a is the whole overflow test.
    if (a != 0 && b > max_int / a) throw TimeValueError("time value too large to count frames");
    return a * b;
}

// a / b rounded half to even; a >= 0, b > 0.
std::int64_t divide_half_even(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    std::int64_t remainder = a % b;
    std::int64_t rest = b - remainder;
    // Rounds up when the remainder is past half of b, and on an exact half only when that makes
    // the quotient even: 5/2 stays 2, 7/2 becomes 4.
    if (remainder > rest || (remainder == rest && quotient % 2 != 0)) ++quotient;
    return quotient;
}

}  // namespace

RationalTime RationalTime::from_text(std::string_view text) {
    std::string_view rest = text;
    // The "s" goes first, so "3600s" and "3600" read alike; without a slash, substr(0, npos) is
    // the whole rest and den keeps 1.
    if (!rest.empty() && rest.back() == 's') rest.remove_suffix(1);
    if (!rest.empty() && rest.front() == '-') throw TimeValueError("negative time value: " + quoted(text));
    std::size_t slash = rest.find('/');
    RationalTime time;
    time.num = digits(rest.substr(0, slash), text);
    if (slash != std::string_view::npos) {
        std::string_view denominator = rest.substr(slash + 1);
        if (!denominator.empty() && denominator.front() == '-')
            throw TimeValueError("negative time value: " + quoted(text));
        time.den = digits(denominator, text);
        if (time.den == 0) throw TimeValueError("zero denominator in time value: " + quoted(text));
    }
    return time;
}

FrameDuration FrameDuration::from_text(std::string_view text) {
    RationalTime time = RationalTime::from_text(text);
    if (time.num == 0) throw TimeValueError("zero frame duration: " + quoted(text));
    return {time.num, time.den};
}

std::int64_t FrameDuration::frame_index(RationalTime time) const {
    // (time.num / time.den) / (num / den), reduced crosswise first so that real values fit.
    std::int64_t g1 = std::gcd(time.num, num);
    std::int64_t g2 = std::gcd(den, time.den);
    // gcd(0, 0) is 0, and the divisions below need a non-zero divisor.
    if (g1 == 0) g1 = 1;
    // Reducing crosswise keeps the products small. For 100/2500 s at 1/25: g1 = 1, g2 = 25, so 100
    // / 100 gives frame 1.
    return divide_half_even(times(time.num / g1, den / g2), times(time.den / g2, num / g1));
}

bool drops_frames(std::int64_t nominal_rate, TimecodeFormat format) {
    return format == TimecodeFormat::df && (nominal_rate == 30 || nominal_rate == 60);
}

std::string frame_label(std::int64_t frame, std::int64_t nominal_rate, TimecodeFormat format) {
    // This bound keeps nominal_rate * 3600 and the other products below within 64 bits.
    if (nominal_rate <= 0 || nominal_rate > max_int / 36000) throw TimeValueError("frame rate out of range");
    if (frame < 0) throw TimeValueError("negative frame index");
    std::int64_t counted = frame;
    if (drops_frames(nominal_rate, format)) {
        // Labels 0..drop-1 of every minute but each tenth are skipped.
        const std::int64_t drop = nominal_rate / 15;
        const std::int64_t per_minute = nominal_rate * 60 - drop;
        const std::int64_t per_ten_minutes = nominal_rate * 600 - drop * 9;
        const std::int64_t tens = frame / per_ten_minutes;
        const std::int64_t within = frame % per_ten_minutes;
        std::int64_t skipped = drop * 9 * tens;
        // At 30: drop 2, 1798 frames a minute, 17982 every ten minutes. Frame 1800 gives within
        // 1800, skipped 2 and counted 1802, which is labelled 00:01:00:02.
        if (within > drop) skipped += drop * ((within - drop) / per_minute);
        if (counted > max_int - skipped) throw TimeValueError("frame index out of range");
        counted += skipped;
    }
    const std::int64_t per_hour = nominal_rate * 3600;
    // A label per cut: written by hand, as a formatted print costs more than the rest of the cut.
    const std::int64_t fields[] = {counted / per_hour, counted / (nominal_rate * 60) % 60,
                                   counted / nominal_rate % 60, counted % nominal_rate};
    std::string text;
    text.reserve(11);
    for (std::int64_t field : fields) {
        if (!text.empty()) text += ':';
        char digits[20];
        int count = 0;
        // Writes at least two digits, and more where hours pass 99.
        for (std::int64_t rest = field; rest > 0 || count < 2; rest /= 10)
            digits[count++] = static_cast<char>('0' + rest % 10);
        while (count > 0) text += digits[--count];
    }
    return text;
}

std::string shown_timecode(std::string_view label, bool drop_frame) {
    std::string shown(label);
    if (!drop_frame) return shown;
    // Only the last colon, the one before the frames, becomes ";".
    if (const std::size_t colon = shown.rfind(':'); colon != std::string::npos) shown[colon] = ';';
    return shown;
}

std::string shown_frame_label(std::int64_t frame, std::int64_t nominal_rate, TimecodeFormat format) {
    return shown_timecode(frame_label(frame, nominal_rate, format), drops_frames(nominal_rate, format));
}

std::string timecode_of(RationalTime time, FrameDuration frame, TimecodeFormat format) {
    // The label counts at the nominal rate, so 1001/30000 frames are labelled at 30 a second.
    return frame_label(frame.frame_index(time), frame.nominal_rate(), format);
}

}  // namespace zelvane

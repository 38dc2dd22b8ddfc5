// Rational time values ("100/2500s") and timecode text (HH:MM:SS:FF).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "edius_shogun.h"

namespace zelvane {
namespace {

// Above this many seconds the fields no longer fit the integers they are printed from.
constexpr double max_timecode_seconds = 1e15;

long long parse_integer(std::string_view piece, std::string_view whole) {
    long long value = 0;
    const char* end = piece.data() + piece.size();
    auto [stop, error] = std::from_chars(piece.data(), end, value);
    if (piece.empty() || error != std::errc() || stop != end)
        throw std::invalid_argument("not a rational time value: \"" + std::string(whole) + "\"");
    return value;
}

// Numerator and denominator of "N/D" or "N/Ds"; pieces after the second "/" are ignored.
std::pair<long long, long long> parse_rational(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && rest.back() == 's') rest.remove_suffix(1);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        throw std::invalid_argument("not a rational time value (no \"/\"): \"" + std::string(text) + "\"");
    std::string_view numerator = rest.substr(0, slash);
    std::string_view denominator = rest.substr(slash + 1);
    denominator = denominator.substr(0, denominator.find('/'));
    return {parse_integer(numerator, text), parse_integer(denominator, text)};
}

}  // namespace

double EDIUS_SHOGUN::_get_float(std::string_view text) {
    auto [numerator, denominator] = parse_rational(text);
    if (denominator == 0)
        throw std::invalid_argument("zero denominator in time value: \"" + std::string(text) + "\"");
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void EDIUS_SHOGUN::_num_denum_pars(std::string_view text) {
    auto [numerator, denominator] = parse_rational(text);
    num = numerator;
    den = denominator;
}

std::string EDIUS_SHOGUN::_timecode(double seconds, double framerate) {
    if (!std::isfinite(framerate) || framerate <= 0)
        throw std::domain_error("frame rate out of range: " + std::to_string(framerate));
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= max_timecode_seconds)
        throw std::domain_error("time out of range for a timecode: " + std::to_string(seconds));

    auto hours = static_cast<long long>(seconds / 3600);
    auto minutes = static_cast<long long>(std::fmod(seconds / 60, 60));
    auto secs = static_cast<long long>(std::fmod(seconds, 60));
    // Ties go to the even neighbour: nearbyint under the default rounding mode.
    auto frames = static_cast<long long>(std::nearbyint((seconds - std::trunc(seconds)) * framerate));

    // A frames field equal to the frame rate is no valid timecode: it is the next second's frame 0.
    if (static_cast<double>(frames) >= std::ceil(framerate)) {
        frames = 0;
        if (++secs == 60) {
            secs = 0;
            if (++minutes == 60) {
                minutes = 0;
                ++hours;
            }
        }
    }

    char text[96];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", hours, minutes, secs, frames);
    return text;
}

double EDIUS_SHOGUN::_seconds(std::optional<double> value, double framerate) {
    return value ? *value / framerate : 0.0;
}

std::string EDIUS_SHOGUN::frames_to_timecode(std::optional<double> frames, double framerate) {
    return _timecode(_seconds(frames, framerate), framerate);
}

}  // namespace zelvane

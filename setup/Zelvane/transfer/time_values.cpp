// The transfer object's time values: seconds of a time text, the frame duration, timecode texts.
#include <cmath>
#include <cstdint>
#include <string>

#include "Zelvane/timeline/timecode.h"
#include "edius_shogun.h"

namespace zelvane {

double EDIUS_SHOGUN::_get_float(std::string_view text) {
    return RationalTime::from_text(text).seconds();
}

void EDIUS_SHOGUN::_num_denum_pars(std::string_view text) {
    FrameDuration frame = FrameDuration::from_text(text);
    num = frame.num;
    den = frame.den;
}

std::string EDIUS_SHOGUN::_timecode(double seconds, double framerate) {
    // Frames are counted as whole numbers below 2^53, where doubles are still exact.
    constexpr double max_frames = 9007199254740992.0;
    if (!std::isfinite(framerate) || framerate <= 0 || framerate >= max_frames / 36000)
        throw TimeValueError("frame rate out of range: " + std::to_string(framerate));
    const double product = seconds * framerate;
    if (!std::isfinite(seconds) || seconds < 0 || !(product < max_frames))
        throw TimeValueError("time out of range for a timecode: " + std::to_string(seconds));
    // A rate a rounding error away from a whole number is that number (25.000000001 is 25).
    const double whole = std::round(framerate);
    const double nominal = std::fabs(framerate - whole) < 1e-9 * whole ? whole : std::ceil(framerate);
    // Ties go to the even neighbour: nearbyint under the default rounding mode.
    return frame_label(static_cast<std::int64_t>(std::nearbyint(product)), static_cast<std::int64_t>(nominal),
                       TimecodeFormat::ndf);
}

double EDIUS_SHOGUN::_seconds(std::optional<double> value, double framerate) {
    return value ? *value / framerate : 0.0;
}

std::string EDIUS_SHOGUN::frames_to_timecode(std::optional<double> frames, double framerate) {
    return _timecode(_seconds(frames, framerate), framerate);
}

}  // namespace zelvane

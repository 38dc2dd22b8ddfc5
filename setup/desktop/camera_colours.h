#pragma once
// The colour of each camera, one for every place that paints cameras: the prompt's strip, legend
// and table, and both rehearsal editors. Header only, so that the stand-in editors need no library.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

namespace desktop {

/// A colour as 8-bit red, green and blue.
struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

/// The colour of camera `camera`: ten clearly distinct colours for cameras 1 to 10, then hues
/// spread around the colour wheel by the golden angle, so that neighbours stay far apart.
inline Rgb camera_colour(int camera) {
    static constexpr Rgb palette[] = {
        {0x4E, 0x79, 0xA7}, {0xF2, 0x8E, 0x2B}, {0xE1, 0x57, 0x59}, {0x76, 0xB7, 0xB2}, {0x59, 0xA1, 0x4F},
        {0xED, 0xC9, 0x48}, {0xB0, 0x7A, 0xA1}, {0xFF, 0x9D, 0xA7}, {0x9C, 0x75, 0x5F}, {0xBA, 0xB0, 0xAC}};
    constexpr int listed = static_cast<int>(std::size(palette));
    if (camera >= 1 && camera <= listed) return palette[camera - 1];
    // HSV with saturation 0.55 and value 0.85, turned into RGB.
    const double hue = std::fmod(std::abs(static_cast<double>(camera)) * 0.618033988749895, 1.0) * 6.0;
    const double value = 0.85, chroma = value * 0.55;
    const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    const double m = value - chroma;
    const auto byte = [m](double c) { return static_cast<std::uint8_t>(std::lround((c + m) * 255.0)); };
    return {byte(r), byte(g), byte(b)};
}

/// The colour as "#rrggbb", as X11 colour names take it.
inline std::string colour_name(Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

/// Whether black text reads better than white on `colour`.
inline bool is_light(Rgb colour) {
    const double luminance = (0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue) / 255.0;
    return luminance > 0.55;
}

}  // namespace desktop

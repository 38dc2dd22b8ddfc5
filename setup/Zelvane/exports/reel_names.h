#pragma once
// Reel names for edit lists: eight upper-case letters and digits at most, one per media file.
#include <map>
#include <string>
#include <string_view>

#include "Zelvane/timeline/layout.h"

namespace zelvane::exports {

/// The reel of a cut without a clip: black.
inline constexpr std::string_view black_reel = "BL";

/// The reel a file name suggests: the name without its last extension, folded to ASCII, only its
/// letters (upper-cased) and digits kept, cut at eight; "CLIP" when nothing is left.
std::string reel_base(std::string_view file_name);

/// The reel of every media file of the layout, keyed by its path. Files get their reels in the
/// order the instances name them; a reel already given, or one the lists reserve ("BL", "AX"),
/// makes the next file's reel end in the lowest number from 2 up that is free, the base cut
/// short to keep eight characters.
std::map<std::string, std::string> reel_names(const TimelineLayout& layout);

}  // namespace zelvane::exports

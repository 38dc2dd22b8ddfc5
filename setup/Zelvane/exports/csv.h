#pragma once
// The cut list as comma-separated values for spreadsheets and scripts.
#include <string>
#include <string_view>

#include "Zelvane/timeline/layout.h"

namespace zelvane::exports {

/// `field` as one RFC 4180 field: with a leading "'" when it begins with "=", "+", "-", "@", tab or
/// CR, which a spreadsheet would take for the start of a formula; then quoted, with its quotes
/// doubled, when it holds a comma, a quote, CR or LF, as it is otherwise.
std::string csv_field(std::string_view field);

/// The cuts of `layout` as RFC 4180 text in UTF-8 without a byte order mark, every line ended by
/// CR LF: the header row "Number,Timecode,Camera,Angle,Clip file,Source timecode,Segment", then
/// one row per cut: its number from 1, its timeline timecode, its camera, its angle's name, the
/// media path of the clip that shows it and the source timecode there (both empty without one),
/// its segment. Timecodes read as in the edit list (";" before drop-frame frames).
std::string cuts_csv(const TimelineLayout& layout);

}  // namespace zelvane::exports

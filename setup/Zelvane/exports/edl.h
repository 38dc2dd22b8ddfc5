#pragma once
// The switched cut as CMX 3600 edit decision lists.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "Zelvane/timeline/layout.h"
#include "text/error.h"

namespace zelvane::exports {

/// The most events one list holds.
inline constexpr std::size_t max_edl_events = 999;

/// A layout that an edit list cannot carry (a timecode of 100 hours or more).
struct EdlError : Failure {
    using Failure::Failure;
};

/// The cuts of `layout` as CMX 3600 lists, "\n" line ends: one list for up to 999 cuts, else as
/// many lists as needed of 999 events each (the last one the rest), numbered from 001 in each.
/// Each list has the TITLE line (the name in ASCII, cut at 70 characters; " (k/n)" at its end
/// when the cuts take several lists), the FCM line and a blank line, then per cut its event line,
/// its comment lines and a blank line. Every timecode is in the list's clock: a source frame is
/// counted in it (rounded down), the source out lies the record length after the source in, and a
/// source of another clock keeps its own timecodes in a "* SOURCE TC:" comment. Comments keep to
/// one line. Reels come from reel_names. Throws EdlError or TimeValueError.
std::vector<std::string> edl_lists(const TimelineLayout& layout);

}  // namespace zelvane::exports

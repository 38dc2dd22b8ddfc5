#pragma once
// The layout as Final Cut Pro 7 XML (xmeml) sequences: a track per camera with its clips where
// the timeline shows them, for EDIUS to import; and the switched cut in a file of its own.
#include <string>
#include <string_view>

#include "Zelvane/timeline/layout.h"

namespace zelvane::exports {

/// The file URL of a local path, every byte but unreserved characters and "/" percent-encoded
/// (UTF-8, upper-case hex), always on the local host. A drive path "C:\a b\c.mov" gives
/// "file://localhost/C:/a%20b/c.mov", a share "\\srv\s\c.mov" gives
/// "file://localhost//srv/s/c.mov", "/a b/c.mov" gives "file://localhost/a%20b/c.mov"; backslashes
/// separate only in drive and share paths. A relative path (the reader resolves every one it
/// knows the folder of) stays a relative reference, encoded the same way.
std::string path_to_url(std::string_view path);

/// The layout file: an xmeml (version 5) document, "\n" line ends, UTF-8, of one sequence
/// named after the timeline at its rate, drop-frame flag, frame size and start timecode. Video
/// track N holds camera N's clip instances that have a picture, for N = 1 to the highest camera
/// (a camera without clips keeps its empty track); audio track N those of camera N that carry
/// sound, when any does. Nothing else: the cut is cut_xml's. Start and end count sequence frames
/// from the timeline's start, in and out source frames from the media's start (media_start, or
/// the earliest source frame the layout uses of that file when it is unknown). Each media file is
/// described once, later clip items name it by its id. Throws TimeValueError when the arithmetic
/// does not fit, Failure when libxml2 fails.
std::string layout_xml(const TimelineLayout& layout);

/// The cut file: the same sequence with the switched cut, as EDIUS shows it after the keying and
/// as the edit list lists it, part by part (cut_parts): one video track with a clip item per part
/// whose clip has media and a picture, and one audio track with one per part whose sound comes
/// with its own camera. A part without a clip leaves a gap. Throws as layout_xml.
std::string cut_xml(const TimelineLayout& layout);

}  // namespace zelvane::exports

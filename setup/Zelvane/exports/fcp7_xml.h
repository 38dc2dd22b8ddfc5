#pragma once
// The layout as a Final Cut Pro 7 XML (xmeml) sequence: a track per camera with its clips where
// the timeline shows them, and the switched cut on top.
#include <string>
#include <string_view>

#include "Zelvane/layout.h"

namespace zelvane::exports {

/// The file URL of a local path, every byte but unreserved characters and "/" percent-encoded
/// (UTF-8, upper-case hex), always on the local host. A drive path "C:\a b\c.mov" gives
/// "file://localhost/C:/a%20b/c.mov", a share "\\srv\s\c.mov" gives
/// "file://localhost//srv/s/c.mov", "/a b/c.mov" gives "file://localhost/a%20b/c.mov"; backslashes
/// separate only in drive and share paths. A relative path (the reader resolves every one it
/// knows the folder of) stays a relative reference, encoded the same way.
std::string path_to_url(std::string_view path);

/// The xmeml (version 5) document of `layout`, "\n" line ends, UTF-8. Tracks 1 to N hold the
/// clip instances of cameras 1 to N; track N+1 one clip item per cut that has a clip and a
/// picture. Start and end count sequence frames from the timeline's start, in and out source
/// frames from the media's start (media_start, or the earliest source frame the layout uses of
/// that file when it is unknown). Each media file is described once, later clip items name it by
/// its id. Throws TimeValueError when the arithmetic does not fit, Failure when
/// libxml2 fails.
std::string fcp7_xml(const TimelineLayout& layout);

}  // namespace zelvane::exports

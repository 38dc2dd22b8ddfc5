#pragma once
// Where a media file of the FCPXML file lies: its file:// URL as a local path, and the parts a
// person looks for first, the file name and then its folder.
#include <string>
#include <string_view>

namespace zelvane {

/// A media file's local path, split for display.
struct MediaPath {
    std::string path;       ///< the whole local path
    std::string file_name;  ///< the last part of it
    std::string folder;     ///< everything before the last part, without the separator ("" when none)
};

/// The local path of `url`. A file URL loses its scheme and is percent-decoded; one with a drive
/// letter ("file:///C:/Clips/a.mov") or a share ("file://server/share/a.mov",
/// "file:////server/share/a.mov", "file://localhost//server/share/a.mov") names a Windows place
/// and is written in Windows form ("C:\Clips\a.mov", "\\server\share\a.mov") on every
/// platform; any other keeps its slashes. Text that is no file URL comes back as it is.
std::string local_path(std::string_view url);

/// The local path of a media reference `src` of an FCPXML file in `folder` (UTF-8): local_path(src)
/// for a file URL, `src` as it is for an absolute path or another scheme. A relative reference
/// ("CAM1.mov", "clips/A%20B.mov", "file:CAM1.mov") is percent-decoded and resolved against
/// `folder`, in the platform's form; it stays relative only when `folder` is empty.
std::string media_file(std::string_view src, std::string_view folder);

/// local_path(url) with its file name and folder.
MediaPath media_path(std::string_view url);

}  // namespace zelvane

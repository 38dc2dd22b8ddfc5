// file:// URLs of media files as the local paths and names a person looks for.
#include "Zelvane/timeline/media_path.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaPath, DecodesFileUrlsIntoLocalPathsNamesAndFolders) {
    const struct {
        const char* url;
        const char* path;
        const char* file_name;
        const char* folder;
    } cases[] = {
        {"file:///Volumes/Card/Cam%201.mov", "/Volumes/Card/Cam 1.mov", "Cam 1.mov", "/Volumes/Card"},
        // UTF-8 bytes percent-encoded, in either case of hex digit.
        {"file:///Users/j/K%C3%B6ln%20%c3%a9t%C3%A9/A.mov", "/Users/j/K\xc3\xb6ln \xc3\xa9t\xc3\xa9/A.mov",
         "A.mov", "/Users/j/K\xc3\xb6ln \xc3\xa9t\xc3\xa9"},
        // Already decoded letters pass as they are.
        {"file:///media/Gr\xc3\xbc\xc3\x9f"
         "e/b.mxf",
         "/media/Gr\xc3\xbc\xc3\x9f"
         "e/b.mxf",
         "b.mxf",
         "/media/Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"file:///C:/Clips/Day%201/a.mov", "C:\\Clips\\Day 1\\a.mov", "a.mov", "C:\\Clips\\Day 1"},
        {"file:///d|/b.mov", "d:\\b.mov", "b.mov", "d:\\"},
        {"FILE://localhost/C:/x.mov", "C:\\x.mov", "x.mov", "C:\\"},
        {"file://nas/Share/Cam%20A/c.mov", "\\\\nas\\Share\\Cam A\\c.mov", "c.mov", "\\\\nas\\Share\\Cam A"},
        {"file:////nas/Share/c.mov", "\\\\nas\\Share\\c.mov", "c.mov", "\\\\nas\\Share"},
        {"file://localhost//nas/Share/c.mov", "\\\\nas\\Share\\c.mov", "c.mov", "\\\\nas\\Share"},
        {"file:///root.mov", "/root.mov", "root.mov", "/"},
        {"file:/short/form.mov", "/short/form.mov", "form.mov", "/short"},
        // A query or fragment is cut off; an encoded "#" or "?" is part of the name.
        {"file:///a/b%23c%3F.mov?x=1#t", "/a/b#c?.mov", "b#c?.mov", "/a"},
        // Broken or NUL escapes stay as they are written.
        {"file:///a/100%/b%2/%zz%00.mov", "/a/100%/b%2/%zz%00.mov", "%zz%00.mov", "/a/100%/b%2"},
        {"file:///a/b%2", "/a/b%2", "b%2", "/a"},
        // No file URL: a relative name or another scheme is returned untouched.
        {"a.mov", "a.mov", "a.mov", ""},
        {"https://example.com/Cam%201.mov", "https://example.com/Cam%201.mov", "Cam%201.mov",
         "https://example.com"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(zelvane::local_path(c.url), c.path);
        const zelvane::MediaPath media = zelvane::media_path(c.url);
        EXPECT_EQ(media.path, c.path);
        EXPECT_EQ(media.file_name, c.file_name);
        EXPECT_EQ(media.folder, c.folder);
    }
}

// A reference without a scheme is relative to the FCPXML file's folder (POSIX form here; Windows
// joins with backslashes); file URLs, absolute paths and other schemes are not.
TEST(MediaFile, ResolvesRelativeReferencesAgainstTheFilesFolder) {
    const struct {
        const char* src;
        const char* folder;
        const char* path;
    } cases[] = {
        {"CAM1.mov", "/shoot/Day 1", "/shoot/Day 1/CAM1.mov"},
        {"clips/Tom%20%26%20Jerry%27s.mov", "/shoot", "/shoot/clips/Tom & Jerry's.mov"},
        {"./cards/../CAM2.mov", "/shoot", "/shoot/CAM2.mov"},
        // A name written as it is, with a "%" that escapes nothing.
        {"R&D 100%.mov", "/shoot", "/shoot/R&D 100%.mov"},
        {"file:CAM3.mov", "/shoot", "/shoot/CAM3.mov"},
        {"file:///media/Card/A.mov", "/shoot", "/media/Card/A.mov"},
        {"file:///C:/Clips/a.mov", "/shoot", "C:\\Clips\\a.mov"},
        {"/abs/B.mov", "/shoot", "/abs/B.mov"},
        {"D:\\Dreh\\C.mxf", "/shoot", "D:\\Dreh\\C.mxf"},
        {"\\\\nas\\s\\D.mov", "/shoot", "\\\\nas\\s\\D.mov"},
        {"https://example.com/E.mov", "/shoot", "https://example.com/E.mov"},
        // Bytes in memory have no folder: the reference stays relative.
        {"CAM1.mov", "", "CAM1.mov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(zelvane::media_file(c.src, c.folder), c.path);
    }
}

}  // namespace

// UTF-8 text and paths: the same characters on both sides, whatever the platform's path encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "text/utf8_path.h"

namespace {

struct PathCase {
    const char* utf8;
    const char8_t* expected;  ///< the same name as a char8_t literal, UTF-8 by definition
    const char* file_name;    ///< the last component, as UTF-8
};

// The rows cover nested components, where file_name must be only the last one, four-byte
// characters outside the BMP, and the empty path.
const PathCase kCases[] = {
    {"Shoot", u8"Shoot", "Shoot"},
    {"Shoot K\xc3\xb6ln", u8"Shoot Köln", "Shoot K\xc3\xb6ln"},
    {"Aufnahme Gr\xc3\xb6\xc3\x9f"
     "e/K\xc3\xb6ln/shoot.fcpxml",
     u8"Aufnahme Größe/Köln/shoot.fcpxml", "shoot.fcpxml"},
    {"/tmp/\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xac", u8"/tmp/東京 🎬",
     "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xac"},
    {"", u8"", ""},
};

TEST(Utf8Path, NamesTheSameCharactersAndRoundTrips) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(c.utf8);
        const std::filesystem::path path = text::utf8_path(c.utf8);
        // A path built from char8_t text is taken as UTF-8 by std::filesystem on every platform,
        // so equality shows utf8_path does not go through the native narrow encoding.
        EXPECT_EQ(path, std::filesystem::path(c.expected));
        EXPECT_EQ(text::path_utf8(path), c.utf8);
        EXPECT_EQ(text::path_utf8(path.filename()), c.file_name);
        // Converts the char8_t-built path back, testing path_utf8 on its own rather than only as
        // the inverse of utf8_path.
        EXPECT_EQ(text::path_utf8(std::filesystem::path(c.expected)), c.utf8);
    }
}

TEST(Utf8Path, JoinedComponentsKeepTheirCharacters) {
    // The literal is split because a hex escape takes every following hex digit: "\x9fe" would be
    // read as one escape, not 0x9F followed by e.
    const std::filesystem::path folder = text::utf8_path("Shoot K\xc3\xb6ln") / text::utf8_path(
                                                                                    "Gr\xc3\xb6\xc3\x9f"
                                                                                    "e.fcpxml");
    EXPECT_EQ(text::path_utf8(folder.parent_path()), "Shoot K\xc3\xb6ln");
    EXPECT_EQ(text::path_utf8(folder.stem()),
              "Gr\xc3\xb6\xc3\x9f"
              "e");
    EXPECT_EQ(text::path_utf8(folder.extension()), ".fcpxml");
}

}  // namespace

// File access: open_file with and without the read cache, CachedBuffer, the memory filesystem,
// listing, has_locale, _clean_path and close.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "text/utf8_path.h"

namespace {

using namespace catalogue_test;
using translator::CachedBuffer;
using translator::IoError;
using translator::MemoryFilesystem;

// Only backslashes change. A leading slash is neither added nor removed, and "\\\\" becomes "//"
// without being collapsed.
TEST(CleanPath, TurnsBackslashesIntoSlashes) {
    const std::pair<const char*, const char*> cases[] = {{"\\backups\\de.xml", "/backups/de.xml"},
                                                         {"/backups/de.xml", "/backups/de.xml"},
                                                         {"de.xml", "de.xml"},
                                                         {"a\\\\b", "a//b"}};
    for (const auto& [input, expected] : cases) EXPECT_EQ(Translator::_clean_path(input), expected) << input;
}

// An ordinary close keeps the buffer readable after rewind, and it refuses writes. bak_close is
// the real close, after which rewind and read throw.
TEST(CachedBufferTest, OrdinaryCloseKeepsItUsableRealCloseEndsIt) {
    CachedBuffer buffer("content");
    EXPECT_EQ(buffer.read(), "content");
    EXPECT_EQ(buffer.read(), "");
    buffer.close();
    buffer.rewind();
    EXPECT_EQ(buffer.read(), "content");
    EXPECT_THROW(buffer.write("x"), IoError);
    buffer.bak_close();
    EXPECT_TRUE(buffer.really_closed());
    EXPECT_THROW(buffer.rewind(), IoError);
    EXPECT_THROW(buffer.read(), IoError);
}

TEST(MemoryFilesystemTest, BehavesLikeAFolder) {
    MemoryFilesystem fs;
    // Opening for writing needs the folder to exist first. makedirs creates every missing parent.
    EXPECT_THROW(fs.open("backups/x.xml", "wb"), IoError) << "no such folder yet";
    fs.makedirs("/backups/deep");
    // Names with and without a leading slash refer to the same entry, and "/" is the root folder.
    EXPECT_TRUE(fs.isdir("/backups") && fs.isdir("backups/deep") && fs.isdir("/"));
    fs.open("a.xml", "wb")->write("A");
    fs.open("/b.xml", "w")->write("B");
    EXPECT_EQ(fs.open("/a.xml", "rb")->read(), "A");
    // The listing here comes out in creation order, not sorted.
    EXPECT_EQ(fs.listdir("/"), (std::vector<std::string>{"backups", "a.xml", "b.xml"}));
    EXPECT_EQ(fs.listdir("/backups"), (std::vector<std::string>{"deep"}));

    // A move without overwrite onto an existing file throws and leaves both files as they were.
    // The two-argument form replaces the target.
    EXPECT_THROW(fs.move("/a.xml", "/b.xml", false), IoError);
    EXPECT_EQ(fs.open("b.xml", "rb")->read(), "B") << "a refused move replaces nothing";
    fs.move("/a.xml", "/backups/a.xml", false);
    EXPECT_FALSE(fs.isfile("a.xml"));
    fs.move("/backups/a.xml", "b.xml");
    EXPECT_EQ(fs.open("b.xml", "rb")->read(), "A");
    EXPECT_THROW(fs.move("missing.xml", "c.xml"), IoError);
    EXPECT_THROW(fs.remove("missing.xml"), IoError);
    // A name climbing above the root is refused even when writing.
    EXPECT_THROW(fs.open("../outside.xml", "wb"), IoError);
    EXPECT_THROW(fs.open("missing.xml", "rb"), IoError);

    // After close every call throws, queries included.
    fs.close();
    EXPECT_THROW(fs.isfile("b.xml"), IoError);
    EXPECT_THROW(fs.open("b.xml", "rb"), IoError);
}

// Same catalogue for each Setup: "Welcome" in default.xml and in de.xml.
class FileAccess : public testing::TestWithParam<Setup> {
protected:
    FileAccess() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
    }
    Translator open() { return Translator(catalogue.options({.cache = GetParam().cache})); }

    Catalogue catalogue;
};

TEST_P(FileAccess, CachedReadsMissChangesUntilTheCatalogueWrites) {
    Translator t = open();
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
    catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Hallo"}}));
    // With the cache on, a change made behind the translator's back stays unseen. Without it, the
    // next lookup reads the new text.
    EXPECT_EQ(t.gettext("Welcome"), GetParam().cache ? "Willkommen" : "Hallo");

    // Any write through open_file empties the cache.
    auto file = t.open_file("unrelated.xml", "wb");
    // The written file is unrelated to the lookup, yet the next lookup sees "Hallo" because
    // writing empties the whole cache.
    file->write("<r />");
    file->close();
    EXPECT_EQ(t.gettext("Welcome"), "Hallo");
    EXPECT_EQ(catalogue.get("unrelated.xml"), "<r />");
}

TEST_P(FileAccess, ReadsFromDiskOncePerFileWhileCached) {
    LogCapture log;
    Translator t(catalogue.options({.cache = GetParam().cache, .update_version = false}));
    t.gettext("Welcome");
    t.gettext("Welcome");
    // Per lookup: default.xml for the default test, de.xml for the link and for the entry.
    EXPECT_EQ(log.count(spdlog::level::debug, "Open File: default.xml (rb)"), GetParam().cache ? 1u : 2u);
    // Two lookups uncached: 2 × 1 = 2 opens of default.xml and 2 × 2 = 4 of de.xml. Cached, each
    // file is opened once.
    EXPECT_EQ(log.count(spdlog::level::debug, "Open File: de.xml (rb)"), GetParam().cache ? 1u : 4u);
}

TEST_P(FileAccess, ListsTheFolderAndFindsLocales) {
    Translator t = open();
    std::vector<std::string> names = t.listdir();
    // t.listdir gives no order, so it is sorted before being compared with Catalogue::list, which
    // sorts.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, catalogue.list());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "de.xml") != names.end());
    EXPECT_TRUE(t.has_locale("de"));
    EXPECT_FALSE(t.has_locale("fr"));
}

// A folder named "xx.xml" does not count as a language file, so "xx" is reported as missing.
TEST(CatalogueFolder, FolderNamedLikeALanguageFileIsNoLanguage) {
    Catalogue catalogue(Backend::disk);
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    std::filesystem::create_directories(catalogue.folder() / "xx.xml");
    Translator t(catalogue.options({.locale = "xx"}));
    EXPECT_FALSE(t.has_locale("xx"));
    EXPECT_EQ(t.list_missing_locales(), std::vector<std::string>{"xx"});
}

TEST_P(FileAccess, RefusesNamesOutsideTheCatalogue) {
    Translator t = open();
    // The backslash form is refused as well, matching _clean_path turning backslashes into
    // slashes.
    for (const char* name : {"../escape.xml", "backups/../../escape.xml", "..\\escape.xml"})
        EXPECT_THROW(t.open_file(name, "wb"), IoError) << name;
    // The absolute outside path is only checked on disk.
    if (GetParam().backend == Backend::disk) {
        EXPECT_THROW(t.open_file("/tmp/escape.xml", "wb"), IoError);
    }
}

// On memory the shared MemoryFilesystem ends up closed, and its description "<memfs>" is logged.
// The disk backend logs no "Closing:" line.
TEST_P(FileAccess, CloseReleasesTheFilesystemObject) {
    LogCapture log(spdlog::level::info);
    Translator t = open();
    t.close();
    if (GetParam().backend == Backend::memory) {
        EXPECT_TRUE(catalogue.memory()->is_closed());
        EXPECT_TRUE(log.has(spdlog::level::info, "Closing: <memfs>"));
    } else {
        EXPECT_FALSE(log.has_prefix(spdlog::level::info, "Closing:"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FileAccess, testing::ValuesIn(kAllSetups), setup_name);

// After close the next lookup reads the files again, cache or not, and so sees the new text.
TEST(CatalogueFolder, ReadAfterCloseLoadsAgain) {
    for (bool cache : {false, true}) {
        Catalogue catalogue(Backend::disk);
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
        Translator t(catalogue.options({.cache = cache}));
        EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
        t.close();
        EXPECT_TRUE(t.closed());
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Nach dem Schliessen"}}));
        EXPECT_EQ(t.gettext("Welcome"), "Nach dem Schliessen") << "cache " << cache;
    }
}

// The folder name contains non-ASCII UTF-8 bytes and has a parent that does not exist yet. The
// constructor creates both.
TEST(CatalogueFolder, IsCreatedWithItsParentsAndMayHoldNonAsciiNames) {
    TempFolder temp;
    std::filesystem::path folder = temp.path() /
                                   text::utf8_path(
                                       "\xC3\x9C"
                                       "bersetzungen K\xC3\xB6ln") /
                                   "sub";
    Translator t(Translator::Options{.folder = folder, .locale = "de", .now = [] { return kNow; }});
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(t.path(), folder);
    // With no files at all, a lookup returns the key.
    EXPECT_EQ(t.gettext("Welcome"), "Welcome") << "no files: the key itself";
    // create_file makes de.xml, and settext then stores the translation in it.
    t.create_file("Deutsch", "de");
    t.settext("Welcome", "Willkommen in K\xC3\xB6ln");
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen in K\xC3\xB6ln");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "de.xml"));
}

// An empty folder means the current directory. A relative one is resolved against it with "./" and
// the trailing slash dropped, and it is created.
TEST(CatalogueFolder, RelativeAndEmptyFoldersAreMadeAbsolute) {
    TempFolder temp;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    {
        Translator here(Translator::Options{.folder = "", .locale = "de", .candidates = false});
        Translator below(Translator::Options{.folder = "cat/./inner/", .locale = "de", .candidates = false});
        EXPECT_EQ(here.path(), std::filesystem::current_path());
        EXPECT_EQ(below.path(), std::filesystem::current_path() / "cat" / "inner");
        EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "cat" / "inner"));
    }
    // The working directory belongs to the whole process, so it is put back before TempFolder
    // removes the folder.
    std::filesystem::current_path(previous);
}

}  // namespace

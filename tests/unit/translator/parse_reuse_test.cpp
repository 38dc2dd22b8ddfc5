// Catalogue files are parsed once and the parsed form is reused while their bytes stay the same:
// a change in place that keeps the size and the modification time must still show at the next
// lookup (with the read cache on, once the cache is dropped), and so must a file that breaks and
// is mended, and this process's own rewrites.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;

const std::string kGerman = language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}});

class ParseReuse : public testing::TestWithParam<Setup> {
protected:
    ParseReuse() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
        catalogue.put("de.xml", kGerman);
    }

    // Writes de.xml over itself, keeping its modification time on disk.
    void change_in_place(const std::string& content) {
        if (GetParam().backend == Backend::memory) return catalogue.put("de.xml", content);
        const std::filesystem::path file = catalogue.disk_path("de.xml");
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << content;
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }

    // The lookup of "Welcome" shows `expected`; a read cache first shows what it read before.
    void expect_seen(Translator& t, const std::string& before, const std::string& expected) {
        if (GetParam().cache) {
            EXPECT_EQ(t.gettext("Welcome"), before) << "the read cache keeps what it read";
            t._clean_cache();
        }
        EXPECT_EQ(t.gettext("Welcome"), expected);
    }

    Catalogue catalogue;
};

TEST_P(ParseReuse, AChangeBehindItsBackShowsEvenAtTheSameSizeAndTime) {
    Translator t(catalogue.options({.cache = GetParam().cache}));
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
    std::string changed = kGerman;
    changed.replace(changed.find("Willkommen"), 10, "Willkommex");
    change_in_place(changed);
    expect_seen(t, "Willkommen", "Willkommex");

    std::string broken = kGerman;
    broken.replace(broken.find("<entry"), 6, "<entr<");
    change_in_place(broken);
    expect_seen(t, "Willkommex", "Welcome");
    change_in_place(kGerman);
    expect_seen(t, "Welcome", "Willkommen");
}

TEST_P(ParseReuse, OwnRewritesShowAtOnce) {
    Translator t(catalogue.options({.cache = GetParam().cache}));
    for (const char* text : {"Hallo", "Servus", "Moin"}) {
        t.settext("Welcome", text);
        EXPECT_EQ(t.gettext("Welcome"), text);
        EXPECT_EQ(t.list_translations().at(0).status, "1/1");
    }
    t.deltext("Welcome");
    EXPECT_EQ(t.gettext("Welcome"), "Welcome");
    t.delete_locale("de");
    EXPECT_TRUE(t.list_translations().empty());
    EXPECT_EQ(t.gettext("Welcome"), "Welcome");
}

INSTANTIATE_TEST_SUITE_P(Backends, ParseReuse, testing::ValuesIn(kAllSetups), setup_name);

}  // namespace

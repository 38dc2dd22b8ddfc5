// Editing: new language files, switching language, entries and meta tags, the freeze marker.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using translator::IoError;
namespace level = spdlog::level;

// Parameterised over Setup (backend and cache). Each test starts with default.xml holding two
// keys, and de.xml and en.xml holding one translation and a name meta each. open() without a
// locale reads and edits de.xml, as the tests expect.
class Editing : public testing::TestWithParam<Setup> {
protected:
    Editing() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
        catalogue.put("en.xml", language_file({{"name", "English"}}, {{"Welcome", "Welcome (en)"}}));
    }
    // The cache setting always comes from the parameter and overrides any value the caller passed.
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }
    // Counts raw "<entry " matches in the stored bytes. The writer escapes '<' in text, so only
    // real entry tags match. The ++at moves each search one byte past the last match.
    std::size_t entries_in(const std::string& file) {
        std::string xml = catalogue.get(file);
        std::size_t count = 0;
        for (std::size_t at = 0; (at = xml.find("<entry ", at)) != std::string::npos; ++at) ++count;
        return count;
    }

    Catalogue catalogue;
};

// The first settext appends an entry (2 in all), and the second rewrites it in place (still 2).
// Each write leaves one backup, so 2 backups. The appended entry goes last and follows the indent
// layout.
TEST_P(Editing, SettextAppendsOnceThenUpdatesWithABackupEachTime) {
    Translator t = open();
    t.settext("Error", "Fehler");
    EXPECT_EQ(entries_in("de.xml"), 2u);
    EXPECT_EQ(t.gettext("Error"), "Fehler");
    t.settext("Error", "Ein Fehler");
    EXPECT_EQ(entries_in("de.xml"), 2u);
    EXPECT_EQ(t.gettext("Error"), "Ein Fehler");
    EXPECT_EQ(catalogue.list("backups").size(), 2u);
    EXPECT_EQ(catalogue.get("de.xml"),
              "<translations>\n"
              "  <meta>\n"
              "    <metatag value=\"name\">Deutsch</metatag>\n"
              "  </meta>\n"
              "<text>\n"
              "    <entry value=\"Welcome\">Willkommen</entry>\n"
              "  <entry value=\"Error\">Ein Fehler</entry>\n"
              "  </text>\n"
              "</translations>\n");
}

// An empty translation is stored and returned as "", not replaced by the default text.
TEST_P(Editing, EmptyTargetGivesAnEmptyText) {
    Translator t = open();
    t.settext("Welcome", "");
    EXPECT_EQ(t.gettext("Welcome"), "");
}

// Duplicate keys and tags are all removed. Welcome then falls back to default.xml's text. One
// backup is made per edit, two in all.
TEST_P(Editing, DeltextAndDelmetaRemoveEveryMatch) {
    catalogue.put("de.xml",
                  language_file({{"name", "Deutsch"}, {"note", "a"}, {"note", "b"}},
                                {{"Welcome", "Willkommen"}, {"Error", "Fehler"}, {"Welcome", "Nochmal"}}));
    Translator t = open();
    t.deltext("Welcome");
    EXPECT_EQ(t.gettext("Welcome"), "Welcome");
    EXPECT_EQ(t.gettext("Error"), "Fehler");
    t.delmeta("note");
    EXPECT_EQ(t.getmeta("note"), std::nullopt);
    EXPECT_EQ(t.getmeta("name"), "Deutsch");
    EXPECT_EQ(catalogue.list("backups").size(), 2u);
}

// "EN" is accepted and sends lookups to en.xml. getmeta returns the value as stored.
TEST_P(Editing, SetmetaLinkedRedirectsLookups) {
    Translator t = open();
    t.setmeta("linked", "EN");
    EXPECT_EQ(t.gettext("Welcome"), "Welcome (en)");
    t.setmeta("linked", "de");
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
    EXPECT_EQ(t.getmeta("linked"), "de");
    EXPECT_EQ(catalogue.list("backups").size(), 2u);
}

// Empty names and values fail with these exact IoError messages before anything is written. The
// file is unchanged and no backup exists.
TEST_P(Editing, RefusedEditsTouchNothing) {
    Translator t = open();
    const std::string before = catalogue.get("de.xml");
    const std::pair<std::function<void()>, const char*> refused[] = {
        {[&] { t.setmeta("", "x"); }, "Option is None"},
        {[&] { t.setmeta("name", ""); }, "value is None"},
        {[&] { t.delmeta(""); }, "Option is None"},
    };
    for (const auto& [edit, message] : refused) {
        try {
            edit();
            ADD_FAILURE() << "accepted: " << message;
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_EQ(catalogue.get("de.xml"), before);
    EXPECT_TRUE(catalogue.list("backups").empty());
}

TEST_P(Editing, TextThatXmlCannotHoldIsRefusedWholeNotCut) {
    using namespace std::string_literals;
    Translator t = open();
    const std::string before = catalogue.get("de.xml");
    // The s suffix builds std::string literals, so the NUL stays inside the key or text instead of
    // ending a const char* early.
    const std::pair<std::function<void()>, const char*> refused[] = {
        {[&] { t.settext("Wel\0come"s, "x"); }, "NUL in a key"},
        {[&] { t.settext("Welcome", "Will\0kommen"s); }, "NUL in a text"},
        {[&] { t.settext("Welcome", "bell \x07"); }, "control character"},
        {[&] { t.settext("Welcome", "\xC3("); }, "malformed UTF-8"},
        {[&] { t.settext("Welcome", "\xEF\xBF\xBE"); }, "U+FFFE"},
        {[&] { t.setmeta("na\0me"s, "x"); }, "NUL in a tag name"},
        {[&] { t.setmeta("name", "Deu\0tsch"s); }, "NUL in a tag value"},
        {[&] {
             t.add_candidate("Un\0known"s, {"run.cpp", 1});
         },
         "NUL in a candidate"},
    };
    for (const auto& [edit, what] : refused) {
        EXPECT_THROW(edit(), translator::CatalogueError) << what;
    }
    // Every refusal happens before writing: no file change, no backup and no candidates file, and
    // the old translation still reads.
    EXPECT_EQ(catalogue.get("de.xml"), before);
    EXPECT_TRUE(catalogue.list("backups").empty());
    EXPECT_FALSE(catalogue.exists("candidates"));
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
}

// fr has no file, so each edit throws. A fr.xml without a text element makes settext throw
// XmlError. Neither case leaves a backup.
TEST_P(Editing, FailuresReachTheCaller) {
    Translator t = open({.locale = "fr"});
    EXPECT_ANY_THROW(t.settext("Welcome", "Bienvenue"));
    EXPECT_ANY_THROW(t.deltext("Welcome"));
    EXPECT_ANY_THROW(t.setmeta("name", "x"));
    catalogue.put("fr.xml", "<translations><meta /></translations>");
    EXPECT_THROW(t.settext("Welcome", "Bienvenue"), translator::XmlError) << "no text element";
    EXPECT_TRUE(catalogue.list("backups").empty());
}

// The language code "SV" gives the lowercase file sv.xml, with name and linked metas and an empty
// <text />. The later delmeta and settext back up first, so the oldest backup is the created file
// verbatim.
TEST_P(Editing, CreateFileThenSettextKeepsTheCreatedFileAsFirstBackup) {
    Translator t = open();
    t.create_file("Svenska", "SV", "en");
    const std::string created = catalogue.get("sv.xml");
    EXPECT_EQ(created,
              "<translations>\n"
              "  <meta>\n"
              "    <metatag value=\"name\">Svenska</metatag>\n"
              "  <metatag value=\"linked\">en</metatag>\n"
              "  </meta>\n"
              "<text />\n"
              "</translations>\n");
    t.set_locale("sv");
    t.delmeta("linked");
    t.settext("Welcome", "V\xC3\xA4lkommen");
    EXPECT_EQ(t.gettext("Welcome"), "V\xC3\xA4lkommen");
    std::vector<std::string> backups = catalogue.list("backups");
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(backups[0], "sv_old_1700000001.xml");
    EXPECT_EQ(catalogue.get("backups/" + backups[0]), created);

    // Creating over an existing sv.xml replaces it without a backup, so the translation is gone
    // and the count stays 2.
    t.create_file("Svenska", "sv");
    EXPECT_EQ(t.gettext("Welcome"), "Welcome") << "overwritten without a backup";
    EXPECT_EQ(catalogue.list("backups").size(), 2u);
}

// The locale is lowercased. The en.xml written after opening is read after the switch, so no
// cached text of the old state is served. A locale without a file is recorded as missing.
TEST_P(Editing, SetLocaleSwitchesDropsTheCacheAndRecordsMissingLanguages) {
    LogCapture log;
    Translator t = open();
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
    catalogue.put("en.xml", language_file({{"name", "English"}}, {{"Welcome", "Hello"}}));
    t.set_locale("EN");
    EXPECT_EQ(t.get_locale(), "en");
    EXPECT_EQ(t.gettext("Welcome"), "Hello");
    EXPECT_TRUE(log.has(level::info, "Locale Changed: en"));
    EXPECT_TRUE(log.has_prefix(level::debug, "Executed from: editing_test.cpp:"));
    EXPECT_TRUE(t.list_missing_locales().empty());
    t.set_locale("pt");
    EXPECT_EQ(t.list_missing_locales(), std::vector<std::string>{"pt"});
}

// freeze writes an empty "frozen" marker, and unfreeze removes it. A second unfreeze throws. The
// frozen option sets is_frozen without a marker, so unfreeze still throws.
TEST_P(Editing, FreezeMarker) {
    Translator t = open();
    EXPECT_FALSE(t.is_frozen());
    t.freeze();
    EXPECT_TRUE(t.is_frozen());
    EXPECT_EQ(catalogue.get("frozen"), "");
    t.unfreeze();
    EXPECT_FALSE(t.is_frozen());
    EXPECT_THROW(t.unfreeze(), IoError);

    Translator forced = open({.frozen = true});
    EXPECT_TRUE(forced.is_frozen());
    EXPECT_THROW(forced.unfreeze(), IoError) << "the option is no marker file";
}

INSTANTIATE_TEST_SUITE_P(Backends, Editing, testing::ValuesIn(kAllSetups), setup_name);

}  // namespace

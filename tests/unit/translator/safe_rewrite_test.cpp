// Safe rewrites and backups, the version stamp of default.xml, and the language listing.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using translator::LanguageRow;
namespace level = spdlog::level;

const std::string kUnstamped = default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}, false);

class SafeRewrite : public testing::TestWithParam<Setup> {
protected:
    SafeRewrite() : catalogue(GetParam().backend) {}
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }

    Catalogue catalogue;
};

TEST_P(SafeRewrite, FirstStartStampsTheVersionSecondFindsItInPlace) {
    catalogue.put("default.xml", kUnstamped);
    {
        LogCapture log;
        Translator t = open();
        EXPECT_TRUE(log.has(level::warn, "Update Version"));
        EXPECT_EQ(t.getversion(), "0.2.7");
    }
    EXPECT_EQ(catalogue.list("backups"), std::vector<std::string>{"default_old_1700000001.xml"});
    EXPECT_EQ(catalogue.get("backups/default_old_1700000001.xml"), kUnstamped);
    EXPECT_FALSE(catalogue.exists("default.xml.tmp"));
    const std::string stamped = catalogue.get("default.xml");
    EXPECT_EQ(stamped, default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}, true));

    LogCapture log;
    Translator again = open();
    EXPECT_TRUE(log.has(level::debug, "Version Match"));
    EXPECT_FALSE(log.has(level::warn, "Update Version"));
    EXPECT_FALSE(log.has_prefix(level::debug, "Open File: default.xml.tmp"));
    EXPECT_EQ(catalogue.get("default.xml"), stamped);
    EXPECT_EQ(catalogue.list("backups").size(), 1u);
}

TEST_P(SafeRewrite, VersionIsNotStampedWhenTheListingFailsOrWhenTurnedOff) {
    const std::string without_text = "<translations><meta /><version>0.1</version></translations>";
    catalogue.put("default.xml", without_text);
    {
        LogCapture log;
        Translator t = open();
        EXPECT_FALSE(log.has(level::warn, "Update Version"));
        EXPECT_THROW(t.list_translations(), translator::XmlError);
        EXPECT_EQ(t.getversion(), "0.1");
    }
    catalogue.put("default.xml", kUnstamped);
    Translator off = open({.update_version = false});
    EXPECT_EQ(off.getversion(), std::nullopt);
    EXPECT_EQ(catalogue.get("default.xml"), kUnstamped);
    EXPECT_TRUE(catalogue.list("backups").empty());
}

TEST_P(SafeRewrite, BackupNamesMovePastNamesThatExistWithinOneSecond) {
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    const std::string original = language_file({{"name", "Deutsch"}}, {});
    catalogue.put("de.xml", original);
    catalogue.put("backups/de_old_1700000001.xml", "someone else's");
    Translator t = open();
    t.settext("Welcome", "Willkommen");
    const std::string first = catalogue.get("de.xml");
    t.settext("Welcome", "Hallo");
    EXPECT_EQ(catalogue.list("backups"),
              (std::vector<std::string>{"de_old_1700000001.xml", "de_old_1700000002.xml",
                                        "de_old_1700000003.xml"}));
    EXPECT_EQ(catalogue.get("backups/de_old_1700000001.xml"), "someone else's");
    EXPECT_EQ(catalogue.get("backups/de_old_1700000002.xml"), original);
    EXPECT_EQ(catalogue.get("backups/de_old_1700000003.xml"), first);
    EXPECT_FALSE(catalogue.exists("de.tmp"));
    EXPECT_EQ(t.gettext("Welcome"), "Hallo");
}

TEST_P(SafeRewrite, DeleteMovesTheLanguageIntoBackups) {
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    catalogue.put("fr.xml", language_file({{"name",
                                            "Fran\xC3\xA7"
                                            "ais"}},
                                          {}));
    Translator t = open();
    t.delete_locale("fr");
    EXPECT_FALSE(t.has_locale("fr"));
    EXPECT_EQ(catalogue.list("backups"), std::vector<std::string>{"fr_deleted_1700000001.xml"});
    EXPECT_THROW(t.delete_locale("fr"), translator::IoError) << "no file to move";
}

TEST_P(SafeRewrite, ListsLanguagesByDisplayName) {
    catalogue.put("default.xml", default_file({{"a", "A"}, {"b", "B"}, {"c", "C"}}));
    catalogue.put("zz.xml", language_file({{"name", "deutsch"}}, {{"a", "x"}, {"b", "y"}}));
    catalogue.put("aa.xml", language_file({{"name", "ENGLISH"}, {"name", "english (uk)"}}, {{"a", "x"}}));
    catalogue.put("fr.xml.xml", language_file({{"name",
                                                "fran\xC3\xA7"
                                                "ais"}},
                                              {}));
    catalogue.put("NL.xml", language_file({{"linked", "zz"}, {"name", "nederlands"}}, {{"a", "x"}}));
    catalogue.put("it.xml", language_file({{"name", ""}, {"linked", ""}}, {{"a", "x"}}));
    catalogue.put("broken.xml", "<translations><meta>");
    catalogue.put("nometa.xml", "<translations><text /></translations>");
    catalogue.put("DE.XML", language_file({{"name", "Upper"}}, {}));
    catalogue.put("notes.txt", "not a language");
    Translator t = open();
    std::vector<LanguageRow> rows = t.list_translations();

    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>, bool, std::string>>
        named = {
            {"zz", "Deutsch", std::nullopt, false, "2/3"},
            {"aa", "English (Uk)", std::nullopt, false, "1/3"},
            {"fr",
             "Fran\xC3\xA7"
             "ais",
             std::nullopt, false, "0/3"},
            {"nl", "Nederlands", "zz", false, ""},
        };
    ASSERT_EQ(rows.size(), named.size() + 3);
    for (std::size_t i = 0; i < named.size(); ++i) {
        const auto& [locale, name, linked, broken, status] = named[i];
        EXPECT_EQ(rows[i].locale, locale);
        EXPECT_EQ(rows[i].name, name);
        EXPECT_EQ(rows[i].linked, linked);
        EXPECT_EQ(rows[i].broken, broken);
        EXPECT_EQ(rows[i].status, status);
    }
    // The "Unknown" rows keep the listing order, which the platform chooses.
    std::map<std::string, const LanguageRow*> unknown;
    for (std::size_t i = named.size(); i < rows.size(); ++i) unknown[rows[i].locale] = &rows[i];
    ASSERT_EQ(unknown.size(), 3u);
    EXPECT_EQ(unknown.at("it")->name, "Unknown");
    EXPECT_EQ(unknown.at("it")->linked, "");
    EXPECT_EQ(unknown.at("it")->status, "1/3");
    EXPECT_FALSE(unknown.at("it")->broken);
    for (const char* locale : {"broken", "nometa"}) {
        EXPECT_TRUE(unknown.at(locale)->broken) << locale;
        EXPECT_EQ(unknown.at(locale)->name, "Unknown");
        EXPECT_EQ(unknown.at(locale)->status, "");
        EXPECT_EQ(unknown.at(locale)->linked, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SafeRewrite, testing::ValuesIn(kAllSetups), setup_name);

TEST(TitleCase, CapitalisesEveryRunOfLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"deutsch", "Deutsch"},
        {"ENGLISH (uk)", "English (Uk)"},
        {"espa\xC3\xB1ol", "Espa\xC3\xB1ol"},
        {"\xC3\x89SPA\xC3\x91OL", "\xC3\x89spa\xC3\xB1ol"},
        {"\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
         "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"o'neil 2nd", "O'Neil 2Nd"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(translator::title_case(input), expected) << input;
}

}  // namespace

// Reports about the current language, and cleanup of what default.xml no longer defines.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using translator::CleanupLanguage;
using translator::CleanupReport;
using translator::ContentRow;
using translator::ExtraEntryRow;
using translator::TagRecord;

// The entries are out of key order (b, a, c) and c is empty, so sorting and empty defaults both
// show. The "linked" and "blank" tags exist but are empty.
const std::string kDefault =
    "<translations><meta><metatag value=\"name\">Default</metatag><metatag value=\"author\">Team</metatag>"
    "<metatag value=\"linked\" /><metatag value=\"blank\" /></meta>"
    "<text><entry value=\"b\">B</entry><entry value=\"a\">A</entry><entry value=\"c\" /></text>"
    "<version>0.2.7</version></translations>";

// Only default.xml is written here. Each test adds the language files it needs.
class Reports : public testing::TestWithParam<Setup> {
protected:
    Reports() : catalogue(GetParam().backend) { catalogue.put("default.xml", kDefault); }
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }

    Catalogue catalogue;
};

TEST_P(Reports, TagsOfTheLanguageThenOfDefault) {
    // de.xml repeats "note", so the last text is kept. Its "name" and "extra" tags are empty.
    catalogue.put(
        "de.xml",
        language_file({{"name", ""}, {"note", "first"}, {"note", ""}, {"note", "last"}, {"extra", ""}}, {}));
    Translator t = open();
    translator::TagReport tags = t.list_tags();
    // A tag holding text in the language file has orig true. An empty one has orig false and no
    // data, even where default has text. A tag found only in default has orig false and carries
    // default's text, or nullopt if that text is empty.
    const std::map<std::string, TagRecord> expected = {
        {"name", {false, std::nullopt}},  // empty here: default's text is not used
        {"note", {true, "last"}},          {"extra", {false, std::nullopt}}, {"author", {false, "Team"}},
        {"linked", {false, std::nullopt}}, {"blank", {false, std::nullopt}},
    };
    // The report holds the union of tag names from both files: six here.
    EXPECT_EQ(tags.size(), expected.size());
    for (const auto& [name, record] : expected) {
        ASSERT_TRUE(tags.contains(name)) << name;
        EXPECT_EQ(tags.at(name).orig, record.orig) << name;
        EXPECT_EQ(tags.at(name).data, record.data) << name;
    }
}

TEST_P(Reports, ContentRowsByKeyAndExtraEntriesInFileOrder) {
    // "zz" is not in default.xml, and "c" is present but empty.
    catalogue.put("de.xml",
                  language_file({{"name", "Deutsch"}}, {{"zz", "obsolete"}, {"a", "Ah"}, {"c", ""}}));
    Translator t = open();
    std::vector<ContentRow> content = t.list_content();
    ASSERT_EQ(content.size(), 3u);
    // Rows follow sorted key order, not default.xml's b, a, c. A present but empty entry, "c",
    // still counts as translated.
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"a", "A", true}, {"b", "B", false}, {"c", "", true}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(content[i].key, std::get<0>(rows[i]));
        EXPECT_EQ(content[i].default_text, std::get<1>(rows[i]));
        EXPECT_EQ(content[i].translated, std::get<2>(rows[i]));
    }
    // These rows keep de.xml's own order, zz, a, c, and flag only zz as absent from default.xml.
    std::vector<ExtraEntryRow> extra = t.list_content_nodefault();
    ASSERT_EQ(extra.size(), 3u);
    EXPECT_EQ(extra[0].key, "zz");
    EXPECT_TRUE(extra[0].missing);
    EXPECT_FALSE(extra[1].missing);
    EXPECT_FALSE(extra[2].missing);
    EXPECT_TRUE(t.is_default("a"));
    // "c" counts as a default key even though its default text is empty.
    EXPECT_TRUE(t.is_default("c"));
    EXPECT_FALSE(t.is_default("zz"));
}

// de has obsolete entries and an obsolete tag. fr's empty link is no link, so fr is cleaned. nl is
// linked and therefore skipped.
class Cleanup : public Reports {
protected:
    Cleanup() {
        // de: two neighbouring obsolete entries with the same key, one obsolete tag.
        catalogue.put(
            "de.xml",
            language_file({{"name", "Deutsch"}, {"old tag", "x"}},
                          {{"a", "A"}, {"gone", "1"}, {"gone", "2"}, {"b", "B"}, {"gone too", "3"}}));
        // fr: linked with an empty text, which is no link.
        catalogue.put("fr.xml", language_file({{"name",
                                                "Fran\xC3\xA7"
                                                "ais"},
                                               {"linked", ""}},
                                              {{"a", "A"}}));
        // nl: linked to de, left alone.
        catalogue.put("nl.xml", language_file({{"name", "Nederlands"}, {"linked", "de"}}, {{"gone", "x"}}));
    }
};

TEST_P(Cleanup, DryRunReportsRemovesNothingAndBacksUpEveryUnlinkedLanguage) {
    Translator t = open();
    const std::string dutch = catalogue.get("nl.xml");
    CleanupReport report = t.cleanup();
    // The report has two entries: de, and fr with nothing to remove. nl is skipped entirely.
    ASSERT_EQ(report.size(), 2u);
    // "gone" appears twice in de.xml but once in the report.
    EXPECT_EQ(report.at("de").texts, (std::vector<std::string>{"gone", "gone too"}));
    EXPECT_EQ(report.at("de").metas, std::vector<std::string>{"old tag"});
    EXPECT_TRUE(report.at("fr").texts.empty());
    EXPECT_TRUE(report.at("fr").metas.empty());
    EXPECT_FALSE(report.contains("nl"));

    EXPECT_EQ(t.gettext("gone"), "1") << "nothing removed";
    EXPECT_EQ(t.getmeta("old tag"), "x");
    // Even a dry run makes backups, one for each language it checks: de and fr, but not the linked
    // nl.
    EXPECT_EQ(catalogue.list("backups"),
              (std::vector<std::string>{"de_old_1700000001.xml", "fr_old_1700000001.xml"}));
    EXPECT_EQ(catalogue.get("nl.xml"), dutch);
}

TEST_P(Cleanup, RealRunRemovesNeighbouringObsoleteEntries) {
    Translator t = open();
    CleanupReport report = t.cleanup(false);
    EXPECT_EQ(report.at("de").texts, (std::vector<std::string>{"gone", "gone too"}));
    // The exact bytes are compared, so any change in how the rewrite keeps whitespace around
    // surviving and removed nodes breaks this test.
    EXPECT_EQ(catalogue.get("de.xml"),
              "<translations>\n"
              "  <meta>\n"
              "    <metatag value=\"name\">Deutsch</metatag>\n"
              "  </meta>\n"
              "<text>\n"
              "    <entry value=\"a\">A</entry>\n"
              "  <entry value=\"b\">B</entry>\n"
              "  </text>\n"
              "</translations>\n");
    EXPECT_EQ(t.gettext("gone"), "gone");
    // A second run still reports de, now with an empty list.
    EXPECT_EQ(t.cleanup(false).at("de").texts, std::vector<std::string>{}) << "a second run finds nothing";
}

TEST_P(Cleanup, BrokenLanguageIsReportedAndLeftWhileTheOthersAreCleaned) {
    // The loop restores de.xml for each broken form, so each pass starts from the same obsolete
    // entries.
    const std::string german = catalogue.get("de.xml");
    // Cut short, empty (as a failed create_file once left it), and without its text element.
    for (const char* broken : {"<translations>", "", "<translations><meta /></translations>"}) {
        SCOPED_TRACE(broken);
        catalogue.put("de.xml", german);
        // A listing name can be Unknown here because zz.xml cannot be parsed.
        catalogue.put("zz.xml", broken);  // listed last: its name is Unknown
        catalogue.put("aa.xml", language_file({{"name", "Afrikaans"}}, {{"a", "A"}, {"gone", "weg"}}));
        LogCapture log;
        Translator t = open();
        CleanupReport report = t.cleanup(false);
        ASSERT_TRUE(report.contains("zz"));
        EXPECT_TRUE(report.at("zz").error.has_value());
        EXPECT_TRUE(report.at("zz").texts.empty());
        EXPECT_TRUE(log.has_prefix(spdlog::level::warn, "Cannot clean up zz.xml: "));
        // The broken file is neither rewritten nor backed up, while aa and de are cleaned in the
        // same run.
        EXPECT_EQ(catalogue.get("zz.xml"), broken) << "left as it is";
        EXPECT_EQ(report.at("aa").texts, std::vector<std::string>{"gone"});
        EXPECT_FALSE(report.at("aa").error.has_value());
        EXPECT_EQ(report.at("de").texts, (std::vector<std::string>{"gone", "gone too"}));
        // Only a and b remain in de.xml after cleanup.
        EXPECT_EQ(t.list_content_nodefault().size(), 2u) << "de was cleaned";
        for (const std::string& backup : catalogue.list("backups"))
            EXPECT_FALSE(backup.starts_with("zz_")) << backup;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Reports, testing::ValuesIn(kAllSetups), setup_name);
INSTANTIATE_TEST_SUITE_P(Backends, Cleanup, testing::ValuesIn(kAllSetups), setup_name);

TEST(ShippedCatalogue, PassesADryRunCleanupUnchanged) {
    // ZV_TRANSLATIONS is the folder the build names. The catalogue is copied so that the dry run's
    // backups go into a temporary folder.
    const std::filesystem::path shipped = ZV_TRANSLATIONS;
    ASSERT_TRUE(std::filesystem::is_regular_file(shipped / "default.xml"))
        << "no shipped catalogue in " << shipped;
    TempFolder copy;
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), copy.path() / entry.path().filename());

    // The fixed clock makes backup names repeatable.
    Translator t(Translator::Options{.folder = copy.path(), .locale = "de", .now = [] { return kNow; }});
    CleanupReport report = t.cleanup(true);
    std::vector<std::string> languages;
    for (const auto& [locale, removed] : report) {
        languages.push_back(locale);
        EXPECT_FALSE(removed.error.has_value()) << locale << ": " << removed.error.value_or("");
        EXPECT_TRUE(removed.texts.empty()) << locale << ": " << removed.texts.front();
        EXPECT_TRUE(removed.metas.empty()) << locale << ": " << removed.metas.front();
    }
    EXPECT_EQ(languages, (std::vector<std::string>{"de", "en", "es", "fr", "it", "nl"}));
}

}  // namespace

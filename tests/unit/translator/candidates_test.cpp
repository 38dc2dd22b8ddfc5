// The candidate log of unknown keys and the missing-locale log.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using translator::CandidateRecord;
namespace level = spdlog::level;

// Fixture run once per Setup: default.xml holds "Welcome" and an "Empty" key with no text, and
// de.xml adds "Only here", a key that default.xml lacks.
class Candidates : public testing::TestWithParam<Setup> {
protected:
    Candidates() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}, {"Empty", ""}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}},
                                              {{"Welcome", "Willkommen"}, {"Only here", "Nur hier"}}));
    }
    // The Setup's cache flag overrides any cache value the caller passed. Catalogue::options then
    // adds the folder or filesystem and the fixed clock, and sets locale "de" when neither a
    // locale nor a probe is given.
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }

    Catalogue catalogue;
};

// Two calls from one source location record one found entry. A call from another line adds a
// second entry to the same record, in call order, rather than a second record.
TEST_P(Candidates, SameLineOnceAnotherLineAgain) {
    Translator t = open();
    const std::source_location here = std::source_location::current();
    EXPECT_EQ(t.gettext("Unknown key", nullptr, here), "Unknown key");
    EXPECT_EQ(t.gettext("Unknown key", nullptr, here), "Unknown key");
    // The expected entry is the file's base name, a colon and the line number.
    const std::string first = "candidates_test.cpp:" + std::to_string(here.line());
    ASSERT_EQ(t.get_candidates().size(), 1u);
    EXPECT_EQ(t.get_candidates()[0].found, std::vector<std::string>{first});

    t.gettext("Unknown key");
    // __LINE__ - 1 is the line of the gettext call above, which has no explicit location, so the
    // expected entry points at that call.
    const std::string second = "candidates_test.cpp:" + std::to_string(__LINE__ - 1);
    std::vector<CandidateRecord> records = t.get_candidates();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Unknown key");
    EXPECT_EQ(records[0].found, (std::vector<std::string>{first, second}));
}

// A key is recorded when default.xml lacks it even though de.xml translates it ("Only here"), or
// when default.xml has it with empty text ("Empty", which returns an error text). "Welcome" exists
// in both files, so it stays out. Records keep first-seen order.
TEST_P(Candidates, RecordsKeysThatDefaultLacksEvenWhenTranslated) {
    Translator t = open();
    EXPECT_EQ(t.gettext("Only here"), "Nur hier");
    EXPECT_EQ(t.gettext("Empty"), "gettext: No Translation in default.xml");
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
    std::vector<std::string> names;
    for (const CandidateRecord& record : t.get_candidates()) names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Only here", "Empty"}));
}

// now is captured by reference, so the second add_candidate gets the new time. kNow carries 123456
// microseconds, so its date shows a fraction. The whole-second time point shows none.
TEST_P(Candidates, LogFileHoldsWhereAndWhen) {
    std::chrono::system_clock::time_point now = kNow;
    Translator t = open({.now = [&now] { return now; }});
    t.add_candidate("Line\nbreak & <more>", {"run.cpp", 12});
    now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    t.add_candidate("Line\nbreak & <more>", {"run.cpp", 40});
    // The value attribute escapes the newline as &#10;, & as &amp; and < > as &lt; &gt;. The
    // expected text also fixes the writer's exact indentation.
    EXPECT_EQ(catalogue.get("candidates"),
              "<candidates>\n"
              "  <candidate value=\"Line&#10;break &amp; &lt;more&gt;\">\n"
              "    <found date=\"2023-11-14T22:13:20.123456+00:00\">run.cpp:12</found>\n"
              "  <found date=\"2023-11-14T22:13:20+00:00\">run.cpp:40</found>\n"
              "  </candidate>\n"
              "</candidates>\n");
    // Reading the log back turns the escapes into the raw name again.
    EXPECT_EQ(t.get_candidates().at(0).name, "Line\nbreak & <more>");
}

// The log is written after the Translator opens, so it is read when each call is made. Its
// duplicate "a" candidate checks that deleting removes every element with that value.
TEST_P(Candidates, DeleteReportsWhetherTheKeyWasThereAndRewritesAnyway) {
    Translator t = open();
    catalogue.put(
        "candidates",
        "<candidates><candidate value=\"a\"><found>x:1</found></candidate>"
        "<candidate value=\"b\"><found>x:2</found></candidate><candidate value=\"a\" /></candidates>");
    // Deleting an absent key returns false but still rewrites the file in the writer's layout, as
    // the next expectation shows.
    EXPECT_FALSE(t.del_candidate("missing"));
    EXPECT_EQ(catalogue.get("candidates"),
              "<candidates>\n"
              "  <candidate value=\"a\">\n"
              "    <found>x:1</found>\n"
              "  </candidate>\n"
              "<candidate value=\"b\">\n"
              "    <found>x:2</found>\n"
              "  </candidate>\n"
              "<candidate value=\"a\" />\n"
              "</candidates>\n");
    EXPECT_TRUE(t.del_candidate("a"));
    ASSERT_EQ(t.get_candidates().size(), 1u);
    EXPECT_EQ(t.get_candidates()[0].name, "b");
}

// With candidates off, no empty log is created at open. Reading the missing log gives an empty
// list, an info line and a warning starting "Exception ", and it creates no file.
TEST_P(Candidates, MissingLogReadsAsEmpty) {
    LogCapture log(level::info);
    Translator t = open({.candidates = false});
    EXPECT_TRUE(t.get_candidates().empty());
    EXPECT_FALSE(t.del_candidate("a"));
    EXPECT_FALSE(catalogue.exists("candidates"));
    EXPECT_TRUE(log.has(level::info, "get candidates"));
    EXPECT_TRUE(log.has_prefix(level::warn, "Exception "));
    EXPECT_TRUE(t.list_missing_locales().empty());
}

// Locale "sv" has no file, yet with candidates off neither log appears after a lookup.
TEST_P(Candidates, NoCandidatesNoLogs) {
    Translator t = open({.locale = "sv", .candidates = false});
    t.gettext("Unknown key");
    EXPECT_FALSE(catalogue.exists("candidates"));
    EXPECT_FALSE(catalogue.exists("missing_locale"));
}

// Two Translators open on "sv" and an explicit add still leave "sv" in the file once.
TEST_P(Candidates, MissingLocaleIsRecordedOnceAndHiddenOnceItExists) {
    {
        Translator t = open({.locale = "sv"});
        Translator again = open({.locale = "sv"});
        again.add_missing_locale("sv");
    }
    const std::string log = catalogue.get("missing_locale");
    EXPECT_EQ(log, "<missing>\n  <lang>sv</lang>\n</missing>\n");
    Translator t = open({.locale = "sv"});
    t.add_missing_locale("pt");
    // New locales are appended after existing ones, in the order they were added.
    EXPECT_EQ(t.list_missing_locales(), (std::vector<std::string>{"sv", "pt"}));
    const std::string both = catalogue.get("missing_locale");

    // Once sv.xml exists, "sv" drops out of the list, while the file stays byte for byte
    // unchanged.
    catalogue.put("sv.xml", language_file({{"name", "Svenska"}}, {}));
    EXPECT_EQ(t.list_missing_locales(), std::vector<std::string>{"pt"});
    EXPECT_EQ(catalogue.get("missing_locale"), both);
}

// Each broken log must be kept byte for byte under backups. A fresh log holding the new record
// takes its place.
TEST_P(Candidates, UnreadableLogIsMovedAsideNeverOverwritten) {
    struct LogCase {
        const char* file;
        std::function<void(Translator&)> record;
        const char* kept;  ///< what the new log must hold
    };
    const LogCase cases[] = {
        {"candidates",
         [](Translator& t) {
             t.add_candidate("New", {"run.cpp", 3});
         },
         "<candidate value=\"New\">"},
        {"missing_locale", [](Translator& t) { t.add_missing_locale("pt"); }, "<lang>pt</lang>"},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.file);
        int round = 0;
        // Cut short, empty, and not XML at all.
        for (const char* broken : {"<candidates><candidate value=\"a\"><found>x:1</fo", "", "30 keys"}) {
            catalogue.put(c.file, broken);
            LogCapture log(level::warn);
            Translator t = open({.candidates = false});
            c.record(t);
            const std::string aside =
                "backups/" + std::string(c.file) + "_broken_" + std::to_string(1700000001 + round++) + ".xml";
            EXPECT_EQ(catalogue.get(aside), broken);
            EXPECT_TRUE(
                log.has_prefix(level::warn, "Moved the unreadable " + std::string(c.file) + " aside to "));
            EXPECT_NE(catalogue.get(c.file).find(c.kept), std::string::npos) << catalogue.get(c.file);
        }
    }
}

// Names that climb out of the folder are treated as having no language file, so they stay listed.
// "de" has de.xml and is hidden.
TEST_P(Candidates, MissingLocaleWithANameThatLeavesTheFolderCountsAsNoFile) {
    catalogue.put("missing_locale",
                  "<missing><lang>../x</lang><lang>de</lang><lang>a/../../b</lang><lang>sv</lang></missing>");
    Translator t = open({.candidates = false});
    EXPECT_EQ(t.list_missing_locales(), (std::vector<std::string>{"../x", "a/../../b", "sv"}));
}

// Runs every test over disk and memory, each with the cache off and on; setup_name gives suffixes
// such as "disk_cached".
INSTANTIATE_TEST_SUITE_P(Backends, Candidates, testing::ValuesIn(kAllSetups), setup_name);

// A filesystem whose writes to the candidate log come out cut short.
class CuttingFilesystem final : public translator::CatalogueFilesystem {
public:
    bool isfile(std::string_view name) const override { return inner.isfile(name); }
    bool isdir(std::string_view name) const override { return inner.isdir(name); }
    // Only writes ("wb") to names starting with "candidates" are wrapped, which includes the
    // temporary file. Reads and all other files pass through unchanged.
    std::unique_ptr<translator::CatalogueFile> open(std::string_view name, std::string_view mode) override {
        std::unique_ptr<translator::CatalogueFile> file = inner.open(name, mode);
        // The log is written through a temporary file named after it.
        if (!name.starts_with("candidates") || mode != "wb") return file;
        struct Cut final : translator::CatalogueFile {
            std::unique_ptr<translator::CatalogueFile> file;
            std::string read() override { return file->read(); }
            // Each write keeps only its first half: 10 bytes in, 5 stored.
            void write(std::string_view data) override { file->write(data.substr(0, data.size() / 2)); }
            void rewind() override { file->rewind(); }
            void close() override { file->close(); }
        };
        auto cut = std::make_unique<Cut>();
        cut->file = std::move(file);
        return cut;
    }
    // Names passed to remove are kept so the test can check which file was dropped.
    void remove(std::string_view name) override {
        removed.emplace_back(name);
        inner.remove(name);
    }
    void makedirs(std::string_view name) override { inner.makedirs(name); }
    void move(std::string_view source, std::string_view target, bool overwrite) override {
        inner.move(source, target, overwrite);
    }
    std::vector<std::string> listdir(std::string_view name) const override { return inner.listdir(name); }
    void close() override { inner.close(); }
    std::string description() const override { return "<cutting>"; }

    translator::MemoryFilesystem inner;
    std::vector<std::string> removed;
};

// The halved write leaves a log that no longer parses. The translator logs an error naming the
// location and the key, then removes the log at its rooted path "/candidates".
TEST(CandidateLog, ThatNoLongerParsesAfterWritingIsDropped) {
    auto fs = std::make_shared<CuttingFilesystem>();
    LogCapture log;
    Translator t(Translator::Options{.locale = "de", .filesystem = fs, .now = [] { return kNow; }});
    t.add_candidate("It's", {"run.cpp", 7});
    EXPECT_TRUE(log.has(level::err, "Got no String type (run.cpp:7): \"It's\""));
    EXPECT_EQ(fs->removed, std::vector<std::string>{"/candidates"});
    EXPECT_FALSE(fs->isfile("candidates"));
}

// The first lookup creates the log. BEL is not allowed in XML 1.0 text, so recording that key
// fails: gettext still returns the key, logs a warning and leaves the log as it was.
TEST(CandidateLog, KeyThatXmlCannotHoldFailsWithoutTouchingTheLog) {
    Catalogue catalogue(Backend::memory);
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    LogCapture log;
    Translator t(catalogue.options());
    t.gettext("Kept");
    const std::string before = catalogue.get("candidates");
    EXPECT_EQ(t.gettext("bell \x07"), "bell \x07");
    EXPECT_TRUE(log.has_prefix(level::warn, "Translation not found: bell \x07 (candidate add error) "));
    EXPECT_EQ(catalogue.get("candidates"), before);
}

}  // namespace

// Lookups: the fallback from the language file to default.xml to the key, named values, links,
// meta tags, plural forms, the language guess and the start of a catalogue.
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cstdlib>

#include "catalogue_fixture.h"
#include "text/utf8_path.h"

namespace {

using namespace catalogue_test;
using spdlog::level::level_enum;
using text::NamedValues;
namespace level = spdlog::level;

// Each entry covers one fallback case: a key found only here, an empty default, a default behind
// an empty German text, a named-value template, a template whose German form refers to a value
// that is never supplied, and the singular and plural keys that ngettext picks between.
const std::string kDefault = default_file({
    {"Welcome", "Welcome"},
    {"Only default", "Default text"},
    {"Empty default", ""},
    {"Empty here", "Default for empty"},
    {"FINISHED_MSG", "%(count)s timecodes in %(path)s"},
    {"Broken format", "broken"},
    {"%(num)s file", "%(num)s file"},
    {"%(num)s files", "%(num)s files"},
});

// The empty "note" tag and the empty "Empty here" text let the tests tell an entry that is present
// but blank from one that is absent. "Broken format" uses a name that no case supplies, so its
// text cannot be filled.
const std::string kGerman = language_file({{"name", "Deutsch"}, {"note", ""}},
                                          {
                                              {"Welcome", "Willkommen"},
                                              {"Empty here", ""},
                                              {"FINISHED_MSG", "%(count)s Timecodes in %(path)s"},
                                              {"Broken format", "100%% von %(missing)s"},
                                              {"%(num)s file", "%(num)s Datei"},
                                              {"%(num)s files", "%(num)s Dateien"},
                                          });

// Every test runs once for each Setup in kAllSetups, which pairs a backend with a cache mode. The
// constructor writes both files before any Translator is opened.
class Lookup : public testing::TestWithParam<Setup> {
protected:
    Lookup() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", kDefault);
        catalogue.put("de.xml", kGerman);
    }
    // The parameter's cache flag replaces whatever the caller passed, so the same test body
    // exercises both cache modes.
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }

    Catalogue catalogue;
};

// An empty `values` means no map is passed, which gettext receives as a null pointer. An engaged
// but empty map is a separate case.
struct LookupCase {
    const char* key;
    std::optional<text::NamedValues> values;
    const char* expected;
};

// In this trace, "Empty default" has no German entry and an empty default text, so the diagnostic
// string is returned instead of the key. "Empty here" has an empty German text, which is returned
// as it is. A template that cannot be filled comes back verbatim, "%%" included. A key found
// nowhere is still formatted: count 3 turns "Nowhere %(count)s%%" into "Nowhere 3%". An unclosed
// "%(count" stays untouched.
TEST_P(Lookup, FallsBackFromLanguageToDefaultToKey) {
    const text::NamedValues finished{{"count", "3"}, {"path", "C:\\log.txt"}};
    const LookupCase cases[] = {
        {"Welcome", {}, "Willkommen"},
        {"Only default", {}, "Default text"},
        {"Empty default", {}, "gettext: No Translation in default.xml"},
        {"Empty here", {}, ""},
        {"Nowhere", {}, "Nowhere"},
        {"FINISHED_MSG", finished, "3 Timecodes in C:\\log.txt"},
        {"FINISHED_MSG", {}, "%(count)s Timecodes in %(path)s"},
        {"FINISHED_MSG", text::NamedValues{}, "%(count)s Timecodes in %(path)s"},
        {"Broken format", finished, "100%% von %(missing)s"},
        {"Nowhere %(count)s%%", finished, "Nowhere 3%"},
        {"Nowhere %(count", finished, "Nowhere %(count"},
    };
    Translator t = open();
    for (const LookupCase& c : cases) {
        // A null pointer makes gettext skip formatting, so the placeholders come back intact. The
        // next case shows that an empty map leaves them intact too.
        const text::NamedValues* values = c.values ? &*c.values : nullptr;
        EXPECT_EQ(t.gettext(c.key, values), c.expected) << c.key;
    }
}

// Text lookups follow the link in lower case, to en.xml. getmeta uses the link as written and
// reads EN.xml.
TEST_P(Lookup, LinkIsLowerCasedForTextsButNotForMetaTags) {
    catalogue.put("de.xml", language_file({{"linked", "EN"}}, {{"Welcome", "Willkommen"}}));
    catalogue.put("en.xml", language_file({{"name", "English"}}, {{"Welcome", "Welcome, English"}}));
    LogCapture log;
    Translator t = open();
    EXPECT_EQ(t.is_linked(), "EN");
    EXPECT_EQ(t.gettext("Welcome"), "Welcome, English");
    EXPECT_TRUE(log.has(level::info, "Relinked: EN"));
    // This key is in neither en.xml nor de.xml, so default.xml answers even while the link is set.
    EXPECT_EQ(t.gettext("Only default"), "Default text");

    // getmeta reads EN.xml, which does not exist: default.xml answers.
    EXPECT_EQ(t.getmeta("name"), "Default");
    catalogue.put("EN.xml", language_file({{"name", "Upper English"}}, {}));
    // With the read cache on, the earlier "Default" answer would otherwise be kept, and the newly
    // written EN.xml would not be seen.
    t._clean_cache();
    EXPECT_EQ(t.getmeta("name"), "Upper English");
    // Adding EN.xml leaves text lookups on en.xml.
    EXPECT_EQ(t.gettext("Welcome"), "Welcome, English");
}

TEST_P(Lookup, EmptyLinkIsNoLink) {
    catalogue.put("de.xml",
                  language_file({{"name", "Deutsch"}, {"linked", ""}}, {{"Welcome", "Willkommen"}}));
    // This is the file an empty link would point to. It is never read, so de's own "Willkommen"
    // answers.
    catalogue.put(".xml", language_file({}, {{"Welcome", "the empty link's file"}}));
    Translator t = open();
    EXPECT_EQ(t.is_linked(), "");
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
}

TEST_P(Lookup, MetaTagsComeFromLanguageLinkOrDefault) {
    // The default file gains "author" and an empty "empty" tag. The cases walk the chain: de's
    // name wins, de's empty note is returned empty and not replaced, author comes from default, an
    // empty default tag gives diagnostic text, and an unknown tag gives nullopt.
    catalogue.put("default.xml",
                  "<translations><meta><metatag value=\"name\">Default</metatag><metatag "
                  "value=\"author\">Team</metatag>"
                  "<metatag value=\"empty\" /></meta><text /><version>0.2.7</version></translations>");
    const std::pair<const char*, std::optional<std::string>> cases[] = {{"name", "Deutsch"},
                                                                        {"note", ""},
                                                                        {"author", "Team"},
                                                                        {"empty", "No Meta in default.xml"},
                                                                        {"nope", std::nullopt}};
    // The capture is kept at info so getmeta's info-level lines are recorded.
    LogCapture log(level::info);
    Translator t = open();
    for (const auto& [tag, expected] : cases) EXPECT_EQ(t.getmeta(tag), expected) << tag;
    EXPECT_TRUE(log.has(level::info, "getmeta found (de.xml)"));
    EXPECT_TRUE(log.has(level::info, "getmeta found (default.xml)"));
    EXPECT_TRUE(log.has(level::info, "getmeta: Default Metatag empty: empty"));
    EXPECT_TRUE(log.has(level::info, "getmeta: Metatag not found: nope"));
}

TEST_P(Lookup, PluralPicksByNumberAndFillsIt) {
    Translator t = open();
    // A count of 1 picks the singular key, while 0 and 12 pick the plural. The count fills
    // %(num)s.
    EXPECT_EQ(t.ngettext("%(num)s file", "%(num)s files", 1), "1 Datei");
    EXPECT_EQ(t.ngettext("%(num)s file", "%(num)s files", 0), "0 Dateien");
    EXPECT_EQ(t.ngettext("%(num)s file", "%(num)s files", 12), "12 Dateien");
    // There is no plural entry here, yet the singular translation is returned for a count of 1.
    EXPECT_EQ(t.ngettext("Welcome", "Welcomes", 1), "Willkommen");
    // A positional "%s" template cannot be filled by name, and this raises FormatError instead of
    // falling back to the key.
    EXPECT_THROW(t.ngettext("%s item", "%s items", 2), text::FormatError);
}

TEST_P(Lookup, LazyLookupAnswersAtOnce) {
    LogCapture log;
    Translator t = open();
    EXPECT_EQ(t.lazy_gettext("Welcome"), "Willkommen");
    // lazy_gettext returns the finished text at once and logs a debug note that the lazy form is
    // not implemented yet.
    EXPECT_TRUE(log.has(level::debug, "Not implemented yet"));
}

TEST_P(Lookup, LogsWhatItFoundAndWhatItMissed) {
    LogCapture log;
    // Candidates are switched off so that the miss on "Nowhere" does not try to write a candidate
    // log.
    Translator t = open({.candidates = false});
    t.gettext("Welcome");
    t.gettext("Empty here");
    t.gettext("Empty default");
    t.gettext("Nowhere");
    // Hits and empty translations log at debug, an empty default logs at info, and a full miss
    // logs at warn.
    const std::pair<level_enum, const char*> expected[] = {
        {level::debug, "gettext for: Welcome"},
        {level::debug, "gettext found (de.xml)"},
        {level::debug, "return: 'Willkommen'"},
        {level::debug, "Value: None, return \"\""},
        {level::info, "Default text empty: Empty default"},
        {level::warn, "Translation not found: Nowhere"},
    };
    for (const auto& [lvl, text] : expected) EXPECT_TRUE(log.has(lvl, text)) << text;
}

TEST_P(Lookup, MissingLanguageFileFallsBackToDefault) {
    LogCapture log(level::info);
    // No fr.xml exists. Opening logs an info line that starts with "Exception ", and lookups then
    // answer from default.xml or the key.
    Translator t = open({.locale = "fr"});
    EXPECT_EQ(t.gettext("Welcome"), "Welcome");
    EXPECT_EQ(t.gettext("Nowhere"), "Nowhere");
    EXPECT_TRUE(log.has_prefix(level::info, "Exception "));
}

// At debug level the start line is the long form. It carries the version, the locale lower-cased
// from "DE", the cache flag as True or False, and the catalogue path, which is "/" for the memory
// store and the folder's UTF-8 path on disk. A "Filesystem" line appears only for memory, along
// with the caller's source file.
TEST_P(Lookup, StartIsLoggedByTheLoggersLevel) {
    {
        LogCapture log(level::debug);
        Translator t = open({.locale = "DE"});
        EXPECT_EQ(t.get_locale(), "de");
        const std::string path =
            GetParam().backend == Backend::memory ? "/" : text::path_utf8(catalogue.folder());
        const std::string cache = GetParam().cache ? "True" : "False";
        EXPECT_TRUE(log.has(level::debug, "Translator started: v:0.2.7 l:de c:" + cache + " p:" + path));
        EXPECT_EQ(log.has(level::info, "Filesystem: <memfs>"), GetParam().backend == Backend::memory);
        EXPECT_TRUE(log.has_prefix(level::debug, "Started from: lookup_test.cpp:"));
    }
    // At info level only the short start line appears.
    LogCapture log(level::info);
    Translator t = open();
    EXPECT_TRUE(log.has(level::info, "Translator (0.2.7) started: de"));
    EXPECT_FALSE(log.has_prefix(level::debug, "Translator started"));
}

// setup_name gives each instantiation a readable name for its backend and cache mode.
INSTANTIATE_TEST_SUITE_P(Backends, Lookup, testing::ValuesIn(kAllSetups), setup_name);

TEST(Construction, StartLineTakesTheDebugFormWhileNobodyHasSetTheLoggersLevel) {
    // The shared logger is dropped, and LogCapture(std::nullopt) leaves the level unset, so the
    // start line must take the debug form.
    spdlog::drop("translator");  // as at the program's start: the catalogue makes its own logger
    Catalogue catalogue(Backend::memory);
    LogCapture log(std::nullopt);
    Translator t(catalogue.options());
    EXPECT_TRUE(log.has(level::debug, "Translator started: v:0.2.7 l:de c:False p:/"));
    EXPECT_FALSE(log.has_prefix(level::info, "Translator (0.2.7) started"));
}

TEST(Construction, NeedsAFolderOrAFilesystem) {
    // Options that name neither a folder nor a filesystem are rejected when the Translator is
    // constructed.
    EXPECT_THROW(Translator(Translator::Options{.locale = "de"}), std::invalid_argument);
}

// `id` is the UI language id the probe reports, and `process` is the process locale string. Either
// may be absent.
struct GuessCase {
    std::optional<std::uint16_t> id;
    std::optional<std::string> process;
    const char* expected;
};

TEST(GuessLocale, UiLanguageThenProcessLocaleThenEnglish) {
    // A recognised UI id wins over the process locale, as the first case shows. An id the guess
    // does not map, 0x7F7F, falls through to the process locale. The language is the part before
    // '_', '.' or '@'. An empty language part, as in "_US", or no data at all ends at "en".
    const GuessCase cases[] = {
        {0x0407, "fr_FR", "de"},          {0x0416, std::nullopt, "pt"},  {0x0409, std::nullopt, "en"},
        {0x0C0A, std::nullopt, "es"},     {0x7F7F, "fr_FR.UTF-8", "fr"}, {std::nullopt, "nl_NL@euro", "nl"},
        {std::nullopt, "it.UTF-8", "it"}, {std::nullopt, "_US", "en"},   {std::nullopt, std::nullopt, "en"},
        {0x7F7F, std::nullopt, "en"},
    };
    Catalogue catalogue(Backend::memory);
    for (const GuessCase& c : cases) {
        // A fixed probe feeds each case's values in, and candidates are off, so guessing touches
        // no files.
        auto probe = std::make_shared<FixedProbe>(c.id, c.process);
        Translator t(catalogue.options({.candidates = false, .locale_probe = probe}));
        EXPECT_EQ(t.guess_locale(), c.expected) << c.expected;
        // The guessed language also becomes the Translator's current locale.
        EXPECT_EQ(t.get_locale(), c.expected);
    }
}

TEST(GuessLocale, ProcessProbeReadsTheEnvironment) {
    struct EnvCase {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        std::optional<std::string> expected;
    };
    // The first non-empty variable decides, in the order LC_ALL, LC_MESSAGES, LANG. The fourth
    // case shows that "C" in LC_ALL gives nullopt, without moving on to LC_MESSAGES. POSIX and
    // C.UTF-8 count as no locale too.
    const EnvCase cases[] = {
        {"sv_SE.UTF-8", "de_DE", "fr_FR", "sv_SE.UTF-8"},
        {"", "de_DE", "fr_FR", "de_DE"},
        {"", "", "pt_BR.UTF-8", "pt_BR.UTF-8"},
        {"C", "de_DE", "", std::nullopt},
        {"", "", "POSIX", std::nullopt},
        {"", "", "C.UTF-8", std::nullopt},
    };
    auto probe = translator::process_locale_probe();
    // The process probe never reports a UI language id.
    EXPECT_EQ(probe->ui_language_id(), std::nullopt);
    for (const EnvCase& c : cases) {
        // Overwrite is set to 1, so each case replaces the last one. An empty string is set, not
        // unset, and counts as empty when the variables are read.
        setenv("LC_ALL", c.lc_all, 1);
        setenv("LC_MESSAGES", c.lc_messages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(probe->process_locale(), c.expected) << c.lc_all << "/" << c.lc_messages << "/" << c.lang;
    }
}

}  // namespace

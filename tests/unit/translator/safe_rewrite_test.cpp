// Safe rewrites and backups, the version stamp of default.xml, and the language listing.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "catalogue_fixture.h"
#include "translator/catalogue_disk.h"

namespace {

using namespace catalogue_test;
using translator::LanguageRow;
namespace level = spdlog::level;

// Passing false builds default.xml without a version stamp.
const std::string kUnstamped = default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}, false);

class SafeRewrite : public testing::TestWithParam<Setup> {
protected:
    // Nothing is written here. Each test lays out its own default.xml.
    SafeRewrite() : catalogue(GetParam().backend) {}
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }

    Catalogue catalogue;
};

// The first open logs "Update Version", stamps the file and backs up the unstamped original under
// the fixed clock's second. No .tmp file is left behind.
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
    // The result must equal the stamped form of the same entries byte for byte.
    EXPECT_EQ(stamped, default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}, true));

    LogCapture log;
    Translator again = open();
    // On the second open the stamp already matches. Nothing is written, no temporary file is
    // opened, and the backup count stays at one.
    EXPECT_TRUE(log.has(level::debug, "Version Match"));
    EXPECT_FALSE(log.has(level::warn, "Update Version"));
    EXPECT_FALSE(log.has_prefix(level::debug, "Open File: default.xml.tmp"));
    EXPECT_EQ(catalogue.get("default.xml"), stamped);
    EXPECT_EQ(catalogue.list("backups").size(), 1u);
}

TEST_P(SafeRewrite, VersionIsNotStampedWhenTheListingFailsOrWhenTurnedOff) {
    // This default.xml has no text element. The listing throws XmlError, no stamp is written, and
    // the stored "0.1" is reported as the version.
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
    // With update_version off, an unstamped file reports no version and is neither written nor
    // backed up.
    Translator off = open({.update_version = false});
    EXPECT_EQ(off.getversion(), std::nullopt);
    EXPECT_EQ(catalogue.get("default.xml"), kUnstamped);
    EXPECT_TRUE(catalogue.list("backups").empty());
}

TEST_P(SafeRewrite, BackupNamesMovePastNamesThatExistWithinOneSecond) {
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    const std::string original = language_file({{"name", "Deutsch"}}, {});
    catalogue.put("de.xml", original);
    // The first backup second is already taken, so the two rewrites move on to the next free
    // names, ending in 2 and 3.
    catalogue.put("backups/de_old_1700000001.xml", "someone else's");
    Translator t = open();
    t.settext("Welcome", "Willkommen");
    const std::string first = catalogue.get("de.xml");
    t.settext("Welcome", "Hallo");
    EXPECT_EQ(catalogue.list("backups"),
              (std::vector<std::string>{"de_old_1700000001.xml", "de_old_1700000002.xml",
                                        "de_old_1700000003.xml"}));
    EXPECT_EQ(catalogue.get("backups/de_old_1700000001.xml"), "someone else's");
    // Each backup holds de.xml as it was just before that rewrite: the original first, then the
    // "Willkommen" version.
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
    // Deleting moves the file into backups under a "deleted" name. It is not erased.
    t.delete_locale("fr");
    EXPECT_FALSE(t.has_locale("fr"));
    EXPECT_EQ(catalogue.list("backups"), std::vector<std::string>{"fr_deleted_1700000001.xml"});
    // A second delete finds no fr.xml to move and raises IoError.
    EXPECT_THROW(t.delete_locale("fr"), translator::IoError) << "no file to move";
}

// The files cover a repeated name tag, a doubled extension, an upper-case locale, an empty name,
// broken XML, a missing meta element, an upper-case extension and a non-XML file.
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
    // DE.XML and notes.txt are not listed, leaving seven rows: four named and three Unknown.
    std::vector<LanguageRow> rows = t.list_translations();

    // Named rows are sorted by display name, which is title-cased. In aa.xml the later name tag
    // wins. "fr.xml.xml" lists as "fr" and "NL.xml" as "nl". A linked language shows its link and
    // an empty status. Status counts filled entries out of default's three.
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
    // The three extra rows are those with no usable name: it, broken and nometa.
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
    // it has an empty name, so it is listed as Unknown. Its empty link gives "" rather than
    // nullopt, and its entries are still counted.
    EXPECT_EQ(unknown.at("it")->status, "1/3");
    EXPECT_FALSE(unknown.at("it")->broken);
    for (const char* locale : {"broken", "nometa"}) {
        EXPECT_TRUE(unknown.at(locale)->broken) << locale;
        EXPECT_EQ(unknown.at(locale)->name, "Unknown");
        EXPECT_EQ(unknown.at(locale)->status, "");
        // An unparsable file is flagged broken and shows no status and no link.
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
        // Malformed bytes pass through untouched and end a run: an overlong "A", a lone byte.
        {"\301\201bc", "\301\201Bc"},
        {"ab\377cd", "Ab\377Cd"},
        {"", ""},
    };
    // "O'Neil 2Nd" shows that an apostrophe or a digit ends a run, so the next letter is
    // capitalised.
    for (const auto& [input, expected] : cases) EXPECT_EQ(translator::title_case(input), expected) << input;
}

}  // namespace

namespace {

using translator::CleanupReport;
using translator::LockError;

// A file that a rewrite replaces or deletes, and the backup that keeps its old content (empty
// where the rewrite keeps none).
struct Rewritten {
    // This is the path of a file that the rewrite replaces, creates or deletes.
    std::string file;
    // When this is non-empty, the file at this path must end up holding the old content of `file`.
    std::string backup;
};

// One kind of rewrite, run on a catalogue laid out by `lay_out`.
struct RewriteKind {
    // The name is used only in the SCOPED_TRACE that labels each failure.
    const char* name;
    // This lays out the files through fs.inner, so no layout step counts toward the injected
    // failure.
    std::function<void(FaultyFilesystem&)> lay_out;
    // This starts the rewrite under test. The version stamp kind does nothing here because its
    // rewrite happens while the Translator is constructed.
    std::function<void(Translator&)> act;
    // Every file that the faultless run changes must be listed here, or the test fails.
    std::vector<Rewritten> rewrites;
    bool at_construction = false;  ///< the rewrite is construction's own, which logs its failures
};

// This writes straight to the inner filesystem, creating the parent folder first when the name has
// a '/'. No injected failure can hit it.
void put(FaultyFilesystem& fs, const std::string& name, const std::string& content) {
    if (name.find('/') != std::string::npos) fs.inner.makedirs(name.substr(0, name.rfind('/')));
    auto file = fs.inner.open(name, "wb");
    file->write(content);
    file->close();
}

// The obsolete tag and entry give cleanup work to do. The occupied backup name pushes de's backup
// to the next second.
void usual_catalogue(FaultyFilesystem& fs) {
    put(fs, "default.xml", default_file({{"Welcome", "Welcome"}, {"Error", "Error"}}));
    put(fs, "de.xml",
        language_file({{"name", "Deutsch"}, {"old tag", "x"}}, {{"Welcome", "Willkommen"}, {"gone", "weg"}}));
    put(fs, "candidates",
        "<candidates><candidate value=\"Old\"><found>a.cpp:1</found></candidate></candidates>");
    put(fs, "missing_locale", "<missing><lang>sv</lang></missing>");
    put(fs, "backups/de_old_1700000001.xml", "someone else's");
}

// The next free backup second after "someone else's".
const Rewritten kLanguage{"de.xml", "backups/de_old_1700000002.xml"};

// Each row names what the faultless run changes. create_file over an existing de.xml and the
// candidate logs keep no backup, so their backup field is empty.
const RewriteKind kRewriteKinds[] = {
    {"settext", usual_catalogue, [](Translator& t) { t.settext("Error", "Fehler"); }, {kLanguage}},
    {"deltext", usual_catalogue, [](Translator& t) { t.deltext("Welcome"); }, {kLanguage}},
    {"setmeta", usual_catalogue, [](Translator& t) { t.setmeta("note", "neu"); }, {kLanguage}},
    {"delmeta", usual_catalogue, [](Translator& t) { t.delmeta("name"); }, {kLanguage}},
    {"cleanup", usual_catalogue, [](Translator& t) { t.cleanup(false); }, {kLanguage}},
    {"dry cleanup", usual_catalogue, [](Translator& t) { t.cleanup(true); }, {kLanguage}},
    {"create_file", usual_catalogue, [](Translator& t) { t.create_file("Deutsch", "de"); }, {{"de.xml", ""}}},
    {"delete",
     usual_catalogue,
     [](Translator& t) { t.delete_locale("de"); },
     {{"de.xml", "backups/de_deleted_1700000001.xml"}}},
    {"candidate",
     usual_catalogue,
     [](Translator& t) {
         t.add_candidate("New", {"b.cpp", 2});
     },
     {{"candidates", ""}}},
    {"del_candidate", usual_catalogue, [](Translator& t) { t.del_candidate("Old"); }, {{"candidates", ""}}},
    {"missing locale",
     usual_catalogue,
     [](Translator& t) { t.add_missing_locale("pt"); },
     {{"missing_locale", ""}}},
    {"first candidate",
     [](FaultyFilesystem& fs) {
         usual_catalogue(fs);
         // With the log removed, the first add has to create it.
         fs.inner.remove("candidates");
     },
     [](Translator& t) {
         t.add_candidate("New", {"b.cpp", 2});
     },
     {{"candidates", ""}}},
    {"candidate over a broken log",
     [](FaultyFilesystem& fs) {
         usual_catalogue(fs);
         // A truncated candidate log is moved aside as a "broken" backup before the new one is
         // written.
         put(fs, "candidates", "<candidates><candidate value=\"a\"><found>x:1</fo");
     },
     [](Translator& t) {
         t.add_candidate("New", {"b.cpp", 2});
     },
     {{"candidates", "backups/candidates_broken_1700000001.xml"}}},
    {"version stamp",
     [](FaultyFilesystem& fs) {
         usual_catalogue(fs);
         // The unstamped default.xml makes construction stamp it. The act is empty, and
         // at_construction is set.
         put(fs, "default.xml", default_file({{"Welcome", "Welcome"}}, false));
     },
     [](Translator&) {},
     {{"default.xml", "backups/default_old_1700000001.xml"}},
     true},
};

using Files = std::map<std::string, std::string>;

// fail_at 0 injects no failure. `steps` reports how many counted steps ran. The failure is cleared
// before files() so that reading the result back is not itself failed. Only IoError is caught.
Files run_kind(const RewriteKind& kind, std::size_t fail_at, std::size_t* steps, bool* threw) {
    auto fs = std::make_shared<FaultyFilesystem>();
    kind.lay_out(*fs);
    fs->fail_at = fail_at;
    *threw = false;
    try {
        Translator t(Translator::Options{.locale = "de",
                                         .filesystem = fs,
                                         .candidates = false,
                                         .update_version = kind.at_construction,
                                         .now = [] { return kNow; }});
        kind.act(t);
    } catch (const translator::IoError&) {
        *threw = true;
    }
    *steps = fs->steps;
    fs->fail_at = 0;
    return fs->files();
}

std::optional<std::string> version_of(const Files& files, const std::string& name) {
    auto found = files.find(name);
    // A missing file gives nullopt, so a deleted file compares unequal to one with any content,
    // empty content included.
    return found == files.end() ? std::optional<std::string>() : found->second;
}

TEST(FaultInjection, EveryFailedStepLeavesEachRewriteWhollyOldOrNewAndNoTemporary) {
    for (const RewriteKind& kind : kRewriteKinds) {
        SCOPED_TRACE(kind.name);
        std::size_t total = 0;
        bool threw = false;
        auto fs = std::make_shared<FaultyFilesystem>();
        kind.lay_out(*fs);
        const Files before = fs->files();
        // The clock is fixed, so the faultless run's result can serve as "after" for every faulted
        // run of the same kind.
        const Files after = run_kind(kind, 0, &total, &threw);
        ASSERT_FALSE(threw);
        ASSERT_GT(total, 0u);
        ASSERT_NE(before, after);
        // The table against the run without a fault: every changed file is named, with its backup.
        std::set<std::string> named;
        for (const Rewritten& rewrite : kind.rewrites) {
            named.insert(rewrite.file);
            EXPECT_NE(version_of(after, rewrite.file), version_of(before, rewrite.file)) << rewrite.file;
            if (rewrite.backup.empty()) continue;
            named.insert(rewrite.backup);
            EXPECT_EQ(version_of(after, rewrite.backup), version_of(before, rewrite.file)) << rewrite.backup;
        }
        std::set<std::string> names;
        for (const Files* files : {&before, &after})
            for (const auto& [name, content] : *files) names.insert(name);
        // Any file whose content differs between before and after, including one created or
        // removed, must be named in the table.
        for (const std::string& name : names)
            EXPECT_TRUE(version_of(before, name) == version_of(after, name) || named.count(name))
                << name << " changes, but the table does not name it";

        // Each counted step of the faultless run is failed in turn, from the first to the last.
        for (std::size_t fail_at = 1; fail_at <= total; ++fail_at) {
            SCOPED_TRACE("failing step " + std::to_string(fail_at));
            std::size_t steps = 0;
            const Files now = run_kind(kind, fail_at, &steps, &threw);
            // Construction logs the failure of its own stamp and carries on, so only that kind may
            // end without a throw.
            EXPECT_TRUE(threw || kind.at_construction) << "the failure reaches the caller";
            std::set<std::string> all = names;
            for (const auto& [name, content] : now) all.insert(name);
            // Files that appear only in the faulted run are checked too, so a leftover temporary
            // file fails this test because it is neither before nor after.
            for (const std::string& name : all)
                EXPECT_TRUE(version_of(now, name) == version_of(before, name) ||
                            version_of(now, name) == version_of(after, name))
                    << name
                    << " is neither the old nor the new one: " << version_of(now, name).value_or("(none)");
            // Once a file no longer holds its old content, its backup must: a new file without its
            // backup, or a deleted one without, has lost it. A backup beside the old file is a second
            // copy of the old content.
            for (const Rewritten& rewrite : kind.rewrites) {
                // A file that still holds its old content needs no backup.
                if (rewrite.backup.empty() ||
                    version_of(now, rewrite.file) == version_of(before, rewrite.file))
                    continue;
                EXPECT_EQ(version_of(now, rewrite.backup), version_of(before, rewrite.file))
                    << rewrite.file << " is " << (now.count(rewrite.file) ? "new" : "gone") << " but "
                    << rewrite.backup << " does not hold its old content";
            }
        }
    }
}

// Each backend can hold the lock on behalf of another writer, so waiting and failure can be tested
// without a second process.
class WriteLocking : public testing::TestWithParam<Setup> {
protected:
    WriteLocking() : catalogue(GetParam().backend) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
    }
    Translator open(Translator::Options options = {}) {
        options.cache = GetParam().cache;
        return Translator(catalogue.options(std::move(options)));
    }
    // The lock another writer would hold.
    std::unique_ptr<translator::CatalogueLock> hold() {
        // A zero wait takes the lock at once or fails. This runs before the Translator under test
        // asks for the lock.
        if (catalogue.memory()) return catalogue.memory()->lock(std::chrono::milliseconds(0));
        return translator::disk::lock_folder(catalogue.folder(), std::chrono::milliseconds(0));
    }

    Catalogue catalogue;
};

TEST_P(WriteLocking, SecondWriterWaitsBrieflyThenFailsAndChangesNothing) {
    // A 100 ms wait keeps the failing cases quick while still showing that the writer waited.
    Translator t = open({.lock_wait = std::chrono::milliseconds(100)});
    const std::string before = catalogue.get("de.xml");
    {
        auto other = hold();
        const auto start = std::chrono::steady_clock::now();
        try {
            t.settext("Welcome", "Hallo");
            ADD_FAILURE() << "wrote under another writer's lock";
        } catch (const LockError& e) {
            EXPECT_NE(std::string(e.what()).find("try again"), std::string::npos) << e.what();
        }
        // The writer waits out the whole wait before it fails.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_THROW(t.cleanup(false), LockError);
        EXPECT_THROW(t.create_file("Svenska", "sv"), LockError);
        // A lookup goes on without its candidate.
        LogCapture log(spdlog::level::warn);
        // A miss would add a candidate under the lock. The add fails, and the failure is only
        // appended to the warning, so the lookup still answers.
        EXPECT_EQ(t.gettext("Unknown"), "Unknown");
        EXPECT_TRUE(
            log.has_prefix(spdlog::level::warn, "Translation not found: Unknown (candidate add error) "));
    }
    // None of the failed writes left a trace: no changed file, no backup and no candidate log.
    EXPECT_EQ(catalogue.get("de.xml"), before);
    EXPECT_TRUE(catalogue.list("backups").empty());
    EXPECT_FALSE(catalogue.exists("candidates"));
    // Once the other lock is gone, the same Translator writes normally.
    t.settext("Welcome", "Hallo");
    EXPECT_EQ(t.gettext("Welcome"), "Hallo");
}

TEST_P(WriteLocking, WriterThatWaitsGetsTheLockOnceReleased) {
    Translator t = open({.lock_wait = std::chrono::seconds(20)});
    auto other = hold();
    // The lock is released after 50 ms, well within the writer's 20 s wait, so settext must
    // succeed.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other.reset();
    });
    t.settext("Welcome", "Hallo");
    release.join();
    EXPECT_EQ(t.gettext("Welcome"), "Hallo");
}

TEST_P(WriteLocking, StartOverAnOldStampUnderAnotherWritersLockStillStarts) {
    catalogue.put("default.xml", kUnstamped);
    auto other = hold();
    LogCapture log(spdlog::level::info);
    // Construction tries to stamp default.xml under another writer's lock. It logs the exception,
    // leaves the file unstamped and still serves lookups.
    Translator t = open({.lock_wait = std::chrono::milliseconds(20)});
    EXPECT_TRUE(log.has_prefix(spdlog::level::info, "Exception "));
    EXPECT_EQ(catalogue.get("default.xml"), kUnstamped);
    EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
}

TEST_P(WriteLocking, TemporaryFileHasAFreshRandomNameAndIsGone) {
    LogCapture log;
    Translator t = open();
    t.settext("Welcome", "Hallo");
    t.settext("Welcome", "Servus");
    std::vector<std::string> temporaries;
    for (const auto& line : log.lines())
        if (line.text.starts_with("Open File: de.tmp.")) temporaries.push_back(line.text);
    ASSERT_EQ(temporaries.size(), 2u);
    // Each temporary name is de.tmp. followed by 16 lowercase hex digits. The two rewrites must
    // use different names.
    const std::regex named(R"(Open File: de\.tmp\.[0-9a-f]{16} \(wb\))");
    for (const std::string& line : temporaries) EXPECT_TRUE(std::regex_match(line, named)) << line;
    EXPECT_NE(temporaries[0], temporaries[1]);
    // No .tmp name is left in the folder or in backups.
    for (const std::string& name : catalogue.list()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    for (const std::string& name : catalogue.list("backups"))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_P(WriteLocking, TemporaryFilesLeftByAWriterThatDiedGoWithTheNextRewrite) {
    // What a writer killed before its rename leaves, beside names that only look alike.
    catalogue.put("de.tmp.4242", "<translations>half");
    catalogue.put("default.xml.tmp.17", "");
    catalogue.put("backups/de_old_1700000000.xml.tmp.99", "<translations>");
    // The kept names differ in shape: no suffix, a suffix containing 'x', and an empty base name.
    catalogue.put("notes.tmp", "kept");
    catalogue.put("de.tmp.x1", "kept");
    catalogue.put(".tmp.5", "kept");
    Translator t = open();
    t.settext("Welcome", "Hallo");
    EXPECT_FALSE(catalogue.exists("de.tmp.4242"));
    EXPECT_FALSE(catalogue.exists("default.xml.tmp.17"));
    EXPECT_FALSE(catalogue.exists("backups/de_old_1700000000.xml.tmp.99"));
    // Files that only look like temporaries must keep their content untouched.
    for (const char* kept : {"notes.tmp", "de.tmp.x1", ".tmp.5"})
        EXPECT_EQ(catalogue.get(kept), "kept") << kept;
    EXPECT_EQ(t.gettext("Welcome"), "Hallo");
}

INSTANTIATE_TEST_SUITE_P(Backends, WriteLocking, testing::ValuesIn(kAllSetups), setup_name);

TEST(CatalogueOnDisk, ReaderNeverFindsTheLanguageFileMissingOrCutDuringRewrites) {
    Catalogue catalogue(Backend::disk);
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
    std::atomic<bool> done{false};
    std::atomic<int> missing{0}, cut{0}, reads{0};
    // A plain ifstream reader polls de.xml while the writes run. It would count any moment when
    // the file is absent or lacks its closing tag.
    std::thread reader([&] {
        const std::filesystem::path file = catalogue.folder() / "de.xml";
        while (!done) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                ++missing;
                continue;
            }
            std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (xml.find("</translations>") == std::string::npos) ++cut;
            ++reads;
        }
    });
    Translator t(catalogue.options());
    // Each of the 40 rewrites replaces de.xml whole while the reader keeps reading.
    for (int i = 0; i < 40; ++i) t.settext("Welcome", "Willkommen " + std::to_string(i));
    done = true;
    reader.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(cut, 0);
    EXPECT_GT(reads, 0);
    // Each rewrite leaves its own backup, so 40 rewrites give 40 names. The first backup holds the
    // original content.
    EXPECT_EQ(catalogue.list("backups").size(), 40u);
    EXPECT_EQ(catalogue.get("backups/de_old_1700000001.xml"),
              language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
}

}  // namespace

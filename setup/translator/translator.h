#pragma once
// The message catalogue: maps a message key (normally the English text) to the text of the
// current language, from XML files in one catalogue folder or on a CatalogueFilesystem:
// default.xml defines every key, <locale>.xml translates them, and a language file may hand its
// work to another one by its "linked" meta tag. Every lookup reads the files again (through an
// optional read cache), so edits are seen at once. The catalogue also records unknown keys and
// missing languages, backs up every file it rewrites and stamps its version into default.xml.
// Everything it logs goes to the spdlog logger named "translator".
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_format.h"
#include "translator/catalogue_errors.h"
#include "translator/catalogue_filesystem.h"
#include "translator/catalogue_storage.h"
#include "translator/locale_probe.h"

namespace translator {

class XmlDocument;

/// Where a catalogue operation was called from.
struct CallerLocation {
    /// The source file name, without its folders.
    std::string file;
    /// The line number.
    unsigned line = 0;

    /// The location of `where`.
    static CallerLocation from(const std::source_location& where);
    /// "file:line", as the candidate log and the log lines write it.
    std::string text() const { return file + ":" + std::to_string(line); }
};

/// One language file, as list_translations reports it.
struct LanguageRow {
    /// The file name without ".xml", lower case.
    std::string locale;
    /// The `name` meta tag in title case, or "Unknown" (tag missing or empty, or file broken).
    std::string name;
    /// The `linked` meta tag's text (possibly empty); nullopt when the file has none.
    std::optional<std::string> linked;
    /// The file could not be read or parsed.
    bool broken = false;
    /// "<entries>/<default entries>"; "" for a linked or broken language.
    std::string status;
};

/// One key of the candidate log.
struct CandidateRecord {
    /// The key that was asked for.
    std::string name;
    /// The places it was asked from ("file:line"), in the order first seen.
    std::vector<std::string> found;
};

/// One meta tag in list_tags.
struct TagRecord {
    /// Whether the value comes from the current language's own file.
    bool orig = false;
    /// The tag's text; nullopt when no tag of that name has text.
    std::optional<std::string> data;
};

/// Meta tag name → record.
using TagReport = std::map<std::string, TagRecord>;

/// One key of default.xml in list_content.
struct ContentRow {
    /// The key.
    std::string key;
    /// Its text in default.xml.
    std::string default_text;
    /// Whether the current language's file has an entry for it.
    bool translated = false;
};

/// One entry of the current language in list_content_nodefault.
struct ExtraEntryRow {
    /// The key.
    std::string key;
    /// Whether default.xml lacks it.
    bool missing = false;
};

/// What cleanup removed (or would remove) from one language file, each without repeats.
struct CleanupLanguage {
    /// Keys from `text`, in the order found.
    std::vector<std::string> texts;
    /// Tag names from `meta`, in the order found.
    std::vector<std::string> metas;
    /// Why the file could not be read or parsed; it is then left as it is.
    std::optional<std::string> error{};
};

/// Language code → what cleanup removed there.
using CleanupReport = std::map<std::string, CleanupLanguage>;

/// The message catalogue; see the file comment.
class Translator {
public:
    /// The catalogue version that construction stamps into default.xml.
    static constexpr std::string_view VERSION = "0.2.7";

    /// Construction arguments; use designated initialisers: Options{.folder = dir, .cache = true}.
    /// (Every member has an initialiser, so that leaving one out draws no warning.)
    struct Options {
        /// The catalogue folder on disk (created with its parents when missing; "" is the
        /// working directory). Ignored when `filesystem` is given.
        std::optional<std::filesystem::path> folder{};
        /// The language code; nullopt guesses it from the system (guess_locale).
        std::optional<std::string> locale{};
        /// Report the catalogue as frozen whatever the `frozen` marker says.
        bool frozen = false;
        /// A virtual filesystem that holds the catalogue instead of `folder`.
        std::shared_ptr<CatalogueFilesystem> filesystem{};
        /// Record unknown keys and missing languages.
        bool candidates = true;
        /// Keep each file read in memory until the catalogue writes, changes language or closes.
        bool cache = false;
        /// Stamp default.xml with VERSION at construction.
        bool update_version = true;
        /// Where guess_locale asks for the user's language; null: no UI language, the process locale.
        std::shared_ptr<const LocaleProbe> locale_probe{};
        /// The clock for backup names and candidate dates; null: the system clock.
        std::function<std::chrono::system_clock::time_point()> now{};
        /// How long a rewrite waits for another writer's lock on the catalogue before it fails.
        std::chrono::milliseconds lock_wait{10000};
    };

    /// Opens the catalogue: picks the language, logs the start, stamps the version and records a
    /// missing language. Throws std::invalid_argument when neither folder nor filesystem is given.
    explicit Translator(Options options, std::source_location where = std::source_location::current());

    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;
    ~Translator();

    // --- Lookup ---

    /// The user's language code: the UI language, else the process locale, else "en".
    std::string guess_locale() const;

    /// The display text of `message`: from the language file (or the one it links to), else
    /// default.xml, else the key itself; filled with `values` when any are given (a text that
    /// does not fit them comes back unfilled). Records unknown keys as candidates.
    std::string gettext(std::string_view message, const text::NamedValues* values = nullptr,
                        std::source_location where = std::source_location::current());

    /// gettext with named values.
    std::string gettext(std::string_view message, const text::NamedValues& values,
                        std::source_location where = std::source_location::current()) {
        return gettext(message, &values, where);
    }

    /// gettext of `singular` when `num` is 1, else of `plural`, filled with the named value
    /// "num"; throws text::FormatError when the text does not fit.
    std::string ngettext(std::string_view singular, std::string_view plural, long long num,
                         std::source_location where = std::source_location::current());

    /// gettext, at once (lookups are never deferred).
    std::string lazy_gettext(std::string_view message, const text::NamedValues* values = nullptr,
                             std::source_location where = std::source_location::current());

    /// The text of the current language's first "linked" meta tag (possibly empty); nullopt
    /// when there is none or the file cannot be read. An empty text is no link.
    std::optional<std::string> is_linked();

    /// The value of meta tag `tag`: from the language file, its linked file, or default.xml
    /// ("No Meta in default.xml" when that text is empty); nullopt when none has it.
    std::optional<std::string> getmeta(std::string_view tag);

    // --- File access ---

    /// The catalogue file `filename` opened in `mode` ("r"/"rb" read, anything else writes),
    /// through the read cache when it is on. Names that leave the catalogue folder fail.
    std::shared_ptr<CatalogueFile> open_file(std::string_view filename, std::string_view mode);

    /// The names of the entries of the catalogue folder.
    std::vector<std::string> listdir() const;

    /// Whether the file `locale`.xml exists (a folder of that name does not count).
    bool has_locale(std::string_view locale) const;

    /// Empties the read cache, really closing its buffers.
    void _clean_cache();

    /// `path` with every "\" replaced by "/".
    static std::string _clean_path(std::string_view path);

    /// Closes the filesystem object, if any, and the cached buffers (a later read reloads them).
    void close();

    // --- Safe rewrite and version ---

    /// Moves `locale`.xml into the backups folder as <locale>_<prefix>_<counter>.xml, the counter
    /// starting after the current second and moving past names that exist.
    void delete_locale(std::string_view locale, std::string_view prefix = "deleted");

    /// Stamps default.xml with VERSION (when update_version is on), backing up the old file.
    void setversion();

    /// The version text of default.xml; nullopt when it has none or cannot be read.
    std::optional<std::string> getversion();

    /// The language files, sorted by display name.
    std::vector<LanguageRow> list_translations();

    // --- Candidates and missing locales ---

    /// Records `name` as asked for at `stack` in the candidate log.
    void add_candidate(std::string_view name, const CallerLocation& stack);

    /// Removes `name` from the candidate log; whether it was there. The log is rewritten anyway.
    bool del_candidate(std::string_view name);

    /// The candidate log, in file order; empty when it cannot be read.
    std::vector<CandidateRecord> get_candidates();

    /// Records `locale` in the missing-locale log, once.
    void add_missing_locale(std::string_view locale);

    /// The missing-locale log without the languages that have a file now.
    std::vector<std::string> list_missing_locales();

    // --- Editing ---

    /// Writes a new language file `locale`.xml (overwriting one that exists) with the meta tag
    /// name and, when `link` is given, linked.
    void create_file(std::string_view name, std::string_view locale,
                     std::optional<std::string_view> link = std::nullopt);

    /// Switches the current language (dropping the read cache) and records it when it has no file.
    void set_locale(std::string_view locale, std::source_location where = std::source_location::current());

    /// The current language code, lower case.
    const std::string& get_locale() const { return locale_; }

    /// Sets the current language's entry `source` to `target`, adding it when missing.
    void settext(std::string_view source, std::string_view target);

    /// Removes the current language's entries `source`.
    void deltext(std::string_view source);

    /// Sets the current language's meta tag `option` to `value`, adding it when missing; an empty
    /// option or value fails with IoError.
    void setmeta(std::string_view option, std::string_view value);

    /// Removes the current language's meta tags `option`; an empty option fails with IoError.
    void delmeta(std::string_view option);

    /// Whether the catalogue was opened frozen or the marker file "frozen" exists.
    bool is_frozen() const;

    /// Creates the empty marker file "frozen".
    void freeze();

    /// Removes the marker file "frozen"; fails when there is none.
    void unfreeze();

    // --- Reports ---

    /// The meta tags of the current language, then those only default.xml has.
    TagReport list_tags();

    /// Every key of default.xml with its default text and whether the language has it, by key.
    std::vector<ContentRow> list_content();

    /// Every entry of the current language and whether default.xml lacks it, in file order.
    std::vector<ExtraEntryRow> list_content_nodefault();

    /// Whether default.xml has an entry `option`.
    bool is_default(std::string_view option);

    /// Removes from every unlinked language file the entries and meta tags that default.xml does
    /// not define (only reports them when `dryrun`); every such file is rewritten with a backup.
    /// A language file that cannot be read or parsed is reported with its error and left alone.
    CleanupReport cleanup(bool dryrun = true);

    // --- State ---

    /// The catalogue folder: "/" on a filesystem object, else the absolute folder.
    const std::filesystem::path& path() const { return path_; }

    /// Whether close() has been called.
    bool closed() const { return closed_; }

private:
    // Holds the catalogue's write lock while it lives; a hold inside another one shares it.
    class WriteLock {
    public:
        explicit WriteLock(Translator& owner);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

    private:
        Translator& owner_;
    };

    std::string read_bytes(std::string_view filename);
    XmlDocument read_xml(std::string_view filename);
    std::shared_ptr<const XmlDocument> parsed(std::string_view filename);
    void forget_parsed(std::string_view filename);
    XmlDocument read_log(std::string_view filename, std::string_view root);
    void rewrite_xml(std::string_view filename, XmlDocument& doc, std::optional<std::string_view> backup_of);
    void remove_stale_temporaries();
    std::string free_backup_name(std::string_view locale, std::string_view prefix, long long& counter) const;
    std::string keep_backup(std::string_view source, std::string_view base, std::string_view prefix);
    std::unique_ptr<CatalogueFile> open_raw(std::string_view filename, std::string_view mode) const;
    void move_file(std::string_view source, std::string_view target, bool overwrite);
    void remove_file(std::string_view filename);
    bool file_exists(std::string_view filename) const;
    std::string checked(std::string_view filename) const;
    static std::string relative(std::string_view filename);
    void _safe_rewrite(std::string_view locale, XmlDocument& doc);
    void record_candidate(std::string_view key, const CallerLocation& caller);
    // The steps of gettext and getmeta.
    bool defines(const std::string& key);
    std::string text_file();
    std::optional<std::string> translated(const std::string& file, const std::string& key,
                                          const text::NamedValues* values, const CallerLocation& caller);
    std::optional<std::string> default_text(const std::string& key, const text::NamedValues* values,
                                            const CallerLocation& caller);
    std::optional<std::string> meta_in(const std::string& file, const std::string& wanted);
    std::optional<std::string> default_meta(const std::string& wanted);
    bool stamp_version();
    void record_missing_locale();
    std::chrono::system_clock::time_point current_time() const;

    bool force_frozen_;
    std::shared_ptr<CatalogueFilesystem> fs_;
    std::unique_ptr<CatalogueStorage> store_;
    bool candidates_;
    bool update_version_;
    std::shared_ptr<const LocaleProbe> probe_;
    std::function<std::chrono::system_clock::time_point()> now_;
    std::string locale_;
    bool closed_ = false;
    std::optional<std::map<std::string, std::shared_ptr<CachedBuffer>, std::less<>>> cache_;
    std::filesystem::path path_;
    std::chrono::milliseconds lock_wait_;
    std::unique_ptr<CatalogueLock> lock_;
    int lock_depth_ = 0;
    // A file's parsed form (or why it does not parse) with the bytes it was parsed from.
    struct Parsed {
        std::string bytes;
        std::shared_ptr<const XmlDocument> doc;
        std::string error;
    };
    std::map<std::string, Parsed, std::less<>> parsed_;
};

/// A LocaleProbe without a UI language whose process locale comes from LC_ALL, LC_MESSAGES or
/// LANG, else from std::locale(""); nullopt for "C", "POSIX" or nothing.
std::shared_ptr<const LocaleProbe> process_locale_probe();

}  // namespace translator

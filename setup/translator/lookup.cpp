// Construction and the lookups: gettext, ngettext, lazy_gettext, is_linked
// and getmeta. Every lookup reads the files it needs again, so edits show at once.
#include "text/ascii_case.h"
#include "text/file_name.h"
#include "text/flag_text.h"
#include "text/utf8_path.h"
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {
namespace {

// Writes the caller's file and line at the given level. Lookups call it before their own log
// lines, so each message can be traced to the code that asked for the text.
void log_started_from(spdlog::level::level_enum level, const CallerLocation& caller) {
    log::write(level, "Started from: %s:%s", {caller.file, std::to_string(caller.line)});
}

// A looked-up text filled with the caller's named values; left as it is when it does not fit.
std::string fill(const std::string& text, const text::NamedValues* values) {
    // With no values, or an empty set, the text is returned untouched and never passes through
    // text::format_named.
    if (values == nullptr || values->empty()) return text;
    // Any exception from text::format_named returns the text as it was looked up. A text that
    // cannot be filled still reaches the caller instead of failing the lookup.
    try {
        return text::format_named(text, *values);
    } catch (const std::exception&) {
        return text;
    }
}

// An empty folder means the current directory. A trailing separator survives lexically_normal, so
// "/data/cat/" has no filename and is cut to "/data/cat". The root "/" has no relative path and
// stays as it is.
std::filesystem::path absolute_folder(const std::filesystem::path& folder) {
    std::filesystem::path result = folder.empty() ? std::filesystem::current_path()
                                                  : std::filesystem::absolute(folder).lexically_normal();
    if (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

}  // namespace

CallerLocation CallerLocation::from(const std::source_location& where) {
    return {std::string(text::file_name_of(where.file_name())), static_cast<unsigned>(where.line())};
}

Translator::Translator(Options options, std::source_location where)
    : force_frozen_(options.frozen),
      fs_(std::move(options.filesystem)),
      candidates_(options.candidates),
      update_version_(options.update_version),
      probe_(options.locale_probe ? std::move(options.locale_probe) : process_locale_probe()),
      now_(options.now ? std::move(options.now) : [] { return std::chrono::system_clock::now(); }),
      lock_wait_(options.lock_wait) {
    if (!fs_ && !options.folder) throw std::invalid_argument("Translator needs a folder or a filesystem");
    // The body runs after every member initializer, so probe_ is already set when guess_locale
    // needs it. A given locale and a guessed one are both lowercased, so "DE" and "de" pick the
    // same file.
    locale_ = text::ascii_lower(options.locale ? *options.locale : guess_locale());
    closed_ = false;
    // With caching asked for, the cache starts empty; set_locale later replaces a non-empty one
    // with a fresh empty cache.
    if (options.cache) cache_.emplace();
    if (fs_) {
        path_ = "/";
        store_ = CatalogueStorage::on(fs_);
    } else {
        path_ = absolute_folder(*options.folder);
        store_ = CatalogueStorage::on_disk(path_);
    }

    std::shared_ptr<spdlog::logger> logger = log::logger();
    // At debug level the start line also carries the cache flag and the folder. At any higher
    // level it carries only the version and the locale.
    if (logger->level() <= spdlog::level::debug)
        log::debug("Translator started: v:%s l:%s c:%s p:%s",
                   {std::string(VERSION), locale_, text::flag_text(options.cache), text::path_utf8(path_)});
    else
        log::info("Translator (%s) started: %s", {std::string(VERSION), locale_});
    if (fs_) log::info("Filesystem: %s", {fs_->description()});
    log_started_from(spdlog::level::debug, CallerLocation::from(where));

    // A failing setversion is only logged, so a catalogue whose version cannot be set still yields
    // a working Translator.
    try {
        setversion();
    } catch (const std::exception& e) {
        log::info("Exception %s", {e.what()});
    }
    // Called last, once locale_ and the storage are both set.
    record_missing_locale();
}

Translator::~Translator() = default;

std::chrono::system_clock::time_point Translator::current_time() const {
    return now_();
}

// A failing add_candidate is logged at warning level and swallowed, so recording a candidate never
// stops a lookup from returning its text.
void Translator::record_candidate(std::string_view key, const CallerLocation& caller) {
    try {
        add_candidate(key, caller);
        log_started_from(spdlog::level::debug, caller);
        log::debug("Translation not found: %s (candidate added)", {std::string(key)});
    } catch (const std::exception& e) {
        log_started_from(spdlog::level::warn, caller);
        log::warning("Translation not found: %s (candidate add error) %s", {std::string(key), e.what()});
    }
}

// True only for an entry in default.xml that find_valued accepts with Need::text. A missing or
// unreadable default.xml counts as not defined rather than throwing.
bool Translator::defines(const std::string& key) {
    try {
        const auto doc = parsed("default.xml");
        return xml::find_valued(xml::require(doc->root(), "text", "default.xml"), key, xml::Need::text) !=
               nullptr;
    } catch (const std::exception&) {
        return false;  // unreadable: not defined
    }
}

// A non-empty "linked" meta tag sends the text lookup to that language's file, lowercased: a
// catalogue for "de_at" linked to "DE" reads "de.xml". An empty tag counts as no link.
std::string Translator::text_file() {
    std::optional<std::string> link = is_linked();
    if (!link || link->empty()) return locale_ + ".xml";
    log::info("Relinked: %s", {*link});
    return text::ascii_lower(*link) + ".xml";
}

// An entry that is present but empty yields "" rather than nullopt, so gettext stops at it and
// never falls back to default.xml. Only a missing entry or a failed read gives nullopt, and the
// read failure is logged at info level.
std::optional<std::string> Translator::translated(const std::string& file, const std::string& key,
                                                  const text::NamedValues* values,
                                                  const CallerLocation& caller) {
    try {
        const auto doc = parsed(file);
        if (xmlNodePtr entry = xml::find_valued(xml::require(doc->root(), "text", file), key)) {
            log::debug("gettext found (%s)", {file});
            std::string text = xml::text(entry);
            if (text.empty()) {
                log::debug("Value: None, return \"\"");
                return "";
            }
            log::debug("return: %s", {quoted_text(text)});
            return fill(text, values);
        }
    } catch (const std::exception& e) {
        log_started_from(spdlog::level::debug, caller);
        log::info("Exception %s", {e.what()});
    }
    return std::nullopt;
}

// A default entry with empty text yields a fixed notice string instead of the empty text. The
// result is nullopt only when the key is absent or the file is unreadable.
std::optional<std::string> Translator::default_text(const std::string& key, const text::NamedValues* values,
                                                    const CallerLocation& caller) {
    try {
        const auto doc = parsed("default.xml");
        if (xmlNodePtr entry = xml::find_valued(xml::require(doc->root(), "text", "default.xml"), key)) {
            std::string text = xml::text(entry);
            if (text.empty()) {
                log::info("Default text empty: %s", {key});
                return "gettext: No Translation in default.xml";
            }
            log::debug("gettext found (%s)", {"default.xml"});
            return fill(text, values);
        }
    } catch (const std::exception& e) {
        log_started_from(spdlog::level::warn, caller);
        log::warning("Exception %s", {e.what()});
    }
    return std::nullopt;
}

std::string Translator::gettext(std::string_view message, const text::NamedValues* values,
                                std::source_location where) {
    const CallerLocation caller = CallerLocation::from(where);
    const std::string key(message);
    log_started_from(spdlog::level::debug, caller);
    try {
        log::debug("gettext for: %s", {key});
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
    }
    // A key that default.xml does not define is recorded as a candidate before the lookup, even
    // when the language file does translate it.
    if (!defines(key) && candidates_) record_candidate(key, caller);
    if (std::optional<std::string> text = translated(text_file(), key, values, caller)) return *text;
    if (std::optional<std::string> text = default_text(key, values, caller)) return *text;
    // Reached only when neither file has the key. Without candidate recording the miss is still
    // logged as a warning.
    if (candidates_)
        record_candidate(key, caller);
    else
        log::warning("Translation not found: %s", {key});
    // The message itself is the last answer, filled with the same values, so an untranslated text
    // still shows its named values.
    return fill(key, values);
}

std::string Translator::ngettext(std::string_view singular, std::string_view plural, long long num,
                                 std::source_location where) {
    // Only a count of exactly 1 takes the singular; 0, 2 and negative counts all take the plural.
    std::string text = gettext(num == 1 ? singular : plural, nullptr, where);
    // The count is supplied as the named value "num". Unlike fill, a formatting failure here is
    // not caught and reaches the caller.
    return text::format_named(text, text::NamedValues{{"num", std::to_string(num)}});
}

std::string Translator::lazy_gettext(std::string_view message, const text::NamedValues* values,
                                     std::source_location where) {
    log::debug("Not implemented yet");
    return gettext(message, values, where);
}

// Reads the current language's own file only, and returns the tag's text even when it is empty;
// callers treat "" as no link. No file, no meta section or no tag gives nullopt.
std::optional<std::string> Translator::is_linked() {
    const std::string file = locale_ + ".xml";
    try {
        const auto doc = parsed(file);
        if (xmlNodePtr tag = xml::find_valued(xml::require(doc->root(), "meta", file), "linked"))
            return xml::text(tag);
    } catch (const std::exception& e) {
        log::info("Exception %s", {e.what()});
    }
    return std::nullopt;
}

// The first meta tag `wanted` of `file`, or nullopt; a read failure is logged.
std::optional<std::string> Translator::meta_in(const std::string& file, const std::string& wanted) {
    try {
        const auto doc = parsed(file);
        if (xmlNodePtr meta = xml::find_valued(xml::require(doc->root(), "meta", file), wanted)) {
            log::info("getmeta found (%s)", {file});
            return xml::text(meta);
        }
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
    }
    return std::nullopt;
}

// As with default_text, an empty default tag gives a fixed notice string. A missing tag or an
// unreadable file is logged and gives nullopt.
std::optional<std::string> Translator::default_meta(const std::string& wanted) {
    try {
        const auto doc = parsed("default.xml");
        if (xmlNodePtr meta = xml::find_valued(xml::require(doc->root(), "meta", "default.xml"), wanted)) {
            std::string text = xml::text(meta);
            if (text.empty()) {
                log::info("getmeta: Default Metatag empty: %s", {wanted});
                return "No Meta in default.xml";
            }
            log::info("getmeta found (%s)", {"default.xml"});
            return text;
        }
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
    }
    log::info("getmeta: Metatag not found: %s", {wanted});
    return std::nullopt;
}

std::optional<std::string> Translator::getmeta(std::string_view tag) {
    const std::string wanted(tag);
    try {
        log::info("getmeta: %s", {wanted});
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
    }
    // A tag present in the language's own file wins even when its text is empty, and then neither
    // the linked file nor default.xml is consulted.
    if (std::optional<std::string> own = meta_in(locale_ + ".xml", wanted)) return own;
    std::optional<std::string> link = is_linked();
    if (link && !link->empty()) {
        log::info("Relinked: %s", {*link});
        // Unlike gettext, the link names the file exactly as written.
        if (std::optional<std::string> linked = meta_in(*link + ".xml", wanted)) return linked;
    }
    return default_meta(wanted);
}

}  // namespace translator

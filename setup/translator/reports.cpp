// Read-only reports about the current language, and cleanup of what default.xml no longer defines.
#include <algorithm>
#include <set>

#include "text/flag_text.h"
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {
namespace {

// The `value`s of the child elements of `parent`, in order.
std::vector<std::string> values_of(xmlNodePtr parent) {
    std::vector<std::string> values;
    for (xmlNodePtr child : xml::children(parent)) values.push_back(xml::value_of(child));
    return values;
}

// Removes (unless `dryrun`) the children of `parent` whose value is not allowed, reporting each
// key once into `removed`. Walks again until a walk removes nothing.
void drop_unknown(xmlNodePtr parent, const std::vector<std::string>& allowed, bool dryrun,
                  std::vector<std::string>& removed) {
    // In a dry run nothing is removed and changed stays false, so one walk reports every unknown
    // key. Otherwise the walks repeat until one removes nothing.
    const std::set<std::string> known(allowed.begin(), allowed.end());
    bool changed = true;
    while (changed) {
        changed = false;
        for (xmlNodePtr child : xml::children(parent)) {
            std::string value = xml::value_of(child);
            if (known.contains(value)) continue;
            // A key carried by several children is listed only once.
            if (std::find(removed.begin(), removed.end(), value) == removed.end()) removed.push_back(value);
            if (!dryrun) {
                xml::remove(child);
                changed = true;
            }
        }
    }
}

}  // namespace

// For each tag name, the last same-named tag with non-empty text supplies data and sets orig, so
// tags "a"="x" then "a"="" give data "x". A name whose tags are all empty still gets a record,
// left as constructed.
TagReport Translator::list_tags() {
    TagReport report;
    const std::string file = locale_ + ".xml";
    {
        const auto doc = parsed(file);
        xmlNodePtr meta = xml::require(doc->root(), "meta", file);
        for (xmlNodePtr tag : xml::children(meta)) {
            std::string name = xml::value_of(tag);
            TagRecord record;
            for (xmlNodePtr same : xml::children(meta)) {
                if (xml::value_of(same) != name || xml::text(same).empty()) continue;
                record.data = xml::text(same);
                record.orig = true;
            }
            report[name] = record;
        }
    }
    // Names from default.xml fill only the gaps the language file leaves. Each takes the last
    // non-empty default text, without setting orig.
    const auto defaults = parsed("default.xml");
    xmlNodePtr meta = xml::require(defaults->root(), "meta", "default.xml");
    for (xmlNodePtr tag : xml::children(meta)) {
        std::string name = xml::value_of(tag);
        if (report.contains(name)) continue;
        TagRecord record;
        for (xmlNodePtr same : xml::children(meta))
            if (xml::value_of(same) == name && !xml::text(same).empty()) record.data = xml::text(same);
        report[name] = record;
    }
    return report;
}

// One row per default.xml entry, with the default text and whether the language file has the key
// at all; an empty translation counts as present.
std::vector<ContentRow> Translator::list_content() {
    const auto defaults = parsed("default.xml");
    const std::string file = locale_ + ".xml";
    const auto language = parsed(file);
    const std::vector<std::string> translated = values_of(xml::require(language->root(), "text", file));
    std::vector<ContentRow> rows;
    for (xmlNodePtr entry : xml::children(xml::require(defaults->root(), "text", "default.xml"))) {
        std::string key = xml::value_of(entry);
        bool has = std::find(translated.begin(), translated.end(), key) != translated.end();
        rows.push_back({key, xml::text(entry), has});
    }
    // stable_sort keeps default.xml order among rows with equal keys.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ContentRow& a, const ContentRow& b) { return a.key < b.key; });
    return rows;
}

// Lists every entry of the language file, in file order and unsorted, flagged true when
// default.xml does not define its key.
std::vector<ExtraEntryRow> Translator::list_content_nodefault() {
    const auto defaults = parsed("default.xml");
    const std::string file = locale_ + ".xml";
    const auto language = parsed(file);
    const std::vector<std::string> known = values_of(xml::require(defaults->root(), "text", "default.xml"));
    std::vector<ExtraEntryRow> rows;
    for (xmlNodePtr entry : xml::children(xml::require(language->root(), "text", file))) {
        std::string key = xml::value_of(entry);
        rows.push_back({key, std::find(known.begin(), known.end(), key) == known.end()});
    }
    return rows;
}

// Searches only the text entries of default.xml, not its meta tags.
bool Translator::is_default(std::string_view option) {
    log::debug("%s", {std::string(option)});
    const auto defaults = parsed("default.xml");
    bool result = false;
    for (xmlNodePtr entry : xml::children(xml::require(defaults->root(), "text", "default.xml")))
        if (xml::value_of(entry) == option) result = true;
    log::debug("%s", {text::flag_text(result)});
    return result;
}

CleanupReport Translator::cleanup(bool dryrun) {
    // The write lock is held for the whole run, across every language file.
    WriteLock lock(*this);
    std::vector<std::string> allowed_keys;
    std::vector<std::string> allowed_tags;
    {
        const auto defaults = parsed("default.xml");
        allowed_keys = values_of(xml::require(defaults->root(), "text", "default.xml"));
        allowed_tags = values_of(xml::require(defaults->root(), "meta", "default.xml"));
    }

    CleanupReport report;
    // Languages with a non-empty link are skipped and left out of the report.
    for (const LanguageRow& row : list_translations()) {
        if (row.linked && !row.linked->empty()) continue;
        // The report entry is made before the read, so a broken file still shows up, carrying its
        // error.
        CleanupLanguage& language = report[row.locale];
        const std::string file = row.locale + ".xml";
        log::debug("%s", {file});
        std::optional<XmlDocument> doc;
        try {
            doc.emplace(read_xml(file));
            // Both sections are required here, so a missing section is found before anything is
            // dropped.
            xml::require(doc->root(), "text", file);
            xml::require(doc->root(), "meta", file);
        } catch (const CatalogueError& e) {
            // One broken file (an empty one left by a failed write, say) holds up no other language.
            language.error = e.what();
            log::warning("Cannot clean up %s: %s", {file, e.what()});
            continue;
        }
        log::debug("Allowed: %s", {quoted_list(allowed_keys)});
        // Texts are checked against the default keys and meta tags against the default tags, each
        // into its own list in the report.
        drop_unknown(xml::require(doc->root(), "text", file), allowed_keys, dryrun, language.texts);
        log::debug("Allowed: %s", {quoted_list(allowed_tags)});
        drop_unknown(xml::require(doc->root(), "meta", file), allowed_tags, dryrun, language.metas);
        _safe_rewrite(row.locale, *doc);
    }
    return report;
}

}  // namespace translator

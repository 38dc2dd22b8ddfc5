// The candidate log (keys asked for that default.xml lacks, with where and when) and the
// missing-locale log (languages asked for that have no file). Both are rewritten whole through a
// temporary file, without backups, under the catalogue's write lock; a log that cannot be read
// is moved aside rather than overwritten.
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {

void Translator::add_candidate(std::string_view name, const CallerLocation& stack) {
    const std::string location = stack.text();
    // A key that XML cannot hold would be cut where the log stores it.
    xml::check_text(name);
    WriteLock lock(*this);
    XmlDocument doc = read_log("candidates", "candidates");

    auto add_found = [&](xmlNodePtr candidate) {
        xmlNodePtr found = xml::append(candidate, "found");
        xml::set_attribute(found, "date", iso_date_utc(current_time()));
        xml::set_text(found, location);
    };

    for (xmlNodePtr candidate : xml::children(doc.root())) {
        if (xml::value_of(candidate) != name) continue;
        for (xmlNodePtr found : xml::children(candidate))
            if (xml::text(found) == location) return;
        add_found(candidate);
        rewrite_xml("candidates", doc, std::nullopt);
        return;
    }

    xmlNodePtr candidate = xml::append(doc.root(), "candidate");
    xml::set_attribute(candidate, "value", name);
    add_found(candidate);
    rewrite_xml("candidates", doc, std::nullopt);

    // A log that no longer parses would hide every later candidate: drop it.
    try {
        parsed("candidates");
    } catch (const std::exception&) {
        log::error("Got no String type (%s): %s", {location, quoted_text(name)});
        remove_file("candidates");
        _clean_cache();
    }
}

bool Translator::del_candidate(std::string_view name) {
    WriteLock lock(*this);
    std::optional<XmlDocument> doc;
    try {
        doc.emplace(read_xml("candidates"));
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
        return false;
    }
    bool removed = false;
    for (xmlNodePtr candidate : xml::children(doc->root())) {
        if (xml::value_of(candidate) != name) continue;
        xml::remove(candidate);
        removed = true;
    }
    rewrite_xml("candidates", *doc, std::nullopt);
    return removed;
}

std::vector<CandidateRecord> Translator::get_candidates() {
    log::info("get candidates");
    std::shared_ptr<const XmlDocument> doc;
    try {
        doc = parsed("candidates");
    } catch (const std::exception& e) {
        log::warning("Exception %s", {e.what()});
        return {};
    }
    std::vector<CandidateRecord> records;
    for (xmlNodePtr candidate : xml::children(doc->root())) {
        CandidateRecord record{xml::value_of(candidate), {}};
        for (xmlNodePtr found : xml::children(candidate)) record.found.push_back(xml::text(found));
        records.push_back(std::move(record));
    }
    return records;
}

void Translator::add_missing_locale(std::string_view locale) {
    WriteLock lock(*this);
    XmlDocument doc = read_log("missing_locale", "missing");
    for (xmlNodePtr lang : xml::children(doc.root()))
        if (xml::text(lang) == locale) return;
    xml::set_text(xml::append(doc.root(), "lang"), locale);
    rewrite_xml("missing_locale", doc, std::nullopt);
}

std::vector<std::string> Translator::list_missing_locales() {
    std::shared_ptr<const XmlDocument> doc;
    try {
        doc = parsed("missing_locale");
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> locales;
    for (xmlNodePtr lang : xml::children(doc->root())) {
        std::string locale = xml::text(lang);
        bool has_file = false;
        try {
            has_file = has_locale(locale);
        } catch (const IoError&) {
            // A name that leaves the catalogue folder ("../x") names no language file.
        }
        if (!has_file) locales.push_back(locale);
    }
    return locales;
}

void Translator::record_missing_locale() {
    try {
        if (candidates_ && !has_locale(locale_)) add_missing_locale(locale_);
    } catch (const std::exception& e) {
        log::info("Exception %s", {e.what()});
    }
}

}  // namespace translator

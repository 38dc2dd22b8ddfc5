// Rewrites through a temporary file with the old file kept in backups, the version stamp of
// default.xml, and the listing of the language files.
#include <algorithm>
#include <cstdio>

#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {
namespace {

std::string backup_name(std::string_view locale, std::string_view prefix, long long counter) {
    char number[32];
    std::snprintf(number, sizeof number, "%03lld", counter);
    return std::string(locale) + "_" + std::string(prefix) + "_" + number + ".xml";
}

}  // namespace

void Translator::delete_locale(std::string_view locale, std::string_view prefix) {
    std::string backups;
    std::string source;
    if (fs_) {
        backups = _clean_path("/backups");
        source = _clean_path("/" + std::string(locale) + ".xml");
        if (!fs_->isdir(backups)) fs_->makedirs(backups);
    } else {
        backups = "backups";
        source = std::string(locale) + ".xml";
        std::filesystem::create_directories(path_ / backups);
    }

    long long counter = std::chrono::floor<std::chrono::seconds>(current_time().time_since_epoch()).count();
    std::string target;
    do {
        ++counter;
        target = backups + "/" + backup_name(locale, prefix, counter);
    } while (fs_ ? fs_->isfile(target) || fs_->isdir(target) : file_exists(target));

    move_file(source, target, false);
    _clean_cache();
}

void Translator::_safe_rewrite(std::string_view locale, XmlDocument& doc) {
    const std::string temporary = std::string(locale) + ".tmp";
    write_xml(temporary, doc);
    delete_locale(locale, "old");
    move_file(temporary, std::string(locale) + ".xml", true);
}

void Translator::setversion() {
    if (!update_version_) return;
    try {
        list_translations();
    } catch (const std::exception&) {
        return;
    }
    std::optional<XmlDocument> doc;
    try {
        doc.emplace(read_xml("default.xml"));
    } catch (const std::exception&) {
        return;
    }
    xmlNodePtr version = xml::find(doc->root(), "version");
    if (version == nullptr) version = xml::append(doc->root(), "version");
    if (xml::text(version) == VERSION) {
        log::debug("Version Match");
        return;
    }
    log::warning("Update Version");
    xml::set_text(version, VERSION);
    write_xml("default.xml.tmp", *doc);
    delete_locale("default", "old");
    move_file("default.xml.tmp", "default.xml", true);
}

std::optional<std::string> Translator::getversion() {
    try {
        XmlDocument doc = read_xml("default.xml");
        if (xmlNodePtr version = xml::find(doc.root(), "version")) return xml::text(version);
    } catch (const std::exception&) {
        // Unreadable: no version.
    }
    return std::nullopt;
}

std::vector<LanguageRow> Translator::list_translations() {
    std::size_t total = 0;
    {
        XmlDocument defaults = read_xml("default.xml");
        total = xml::children(xml::require(defaults.root(), "text", "default.xml")).size();
    }

    std::vector<LanguageRow> rows;
    for (const std::string& filename : listdir()) {
        if (filename == "default.xml" || !filename.ends_with(".xml")) continue;
        std::string locale = filename;
        for (std::size_t at; (at = locale.find(".xml")) != std::string::npos;) locale.erase(at, 4);
        try {
            XmlDocument doc = read_xml(filename);
            std::string name;
            std::optional<std::string> linked;
            for (xmlNodePtr tag : xml::children(xml::require(doc.root(), "meta", filename))) {
                std::string value = xml::value_of(tag);
                if (value == "name") name = xml::text(tag);
                if (value == "linked") linked = xml::text(tag);
            }
            std::size_t entries = xml::children(xml::require(doc.root(), "text", filename)).size();
            bool is_link = linked && !linked->empty();
            rows.push_back({lower_ascii(locale), name.empty() ? "Unknown" : title_case(name), linked, false,
                            is_link ? "" : std::to_string(entries) + "/" + std::to_string(total)});
        } catch (const std::exception&) {
            rows.push_back({lower_ascii(locale), "Unknown", std::nullopt, true, ""});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LanguageRow& a, const LanguageRow& b) { return a.name < b.name; });
    return rows;
}

}  // namespace translator

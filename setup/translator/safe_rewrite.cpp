// Rewrites that never leave a moment without the file: the new content goes to a temporary file
// of this process and reaches the disk, the old file gets a second name in backups, and one
// atomic rename puts the new file in place. All under the catalogue's write lock, together with
// the read that the change is made from. Also the version stamp of default.xml and the listing
// of the language files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "text/ascii_case.h"
#include "text/utf8_path.h"
#include "translator/catalogue_disk.h"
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

// "<name>.tmp.<process id>", the name of a rewrite's temporary file.
bool is_temporary_name(std::string_view name) {
    const std::size_t at = name.rfind(".tmp.");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view process = name.substr(at + 5);
    return !process.empty() &&
           std::all_of(process.begin(), process.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Translator::WriteLock::WriteLock(Translator& owner) : owner_(owner) {
    if (owner_.lock_depth_ == 0) {
        owner_.lock_ = owner_.fs_ ? owner_.fs_->lock(owner_.lock_wait_)
                                  : disk::lock_folder(owner_.path_, owner_.lock_wait_);
        // A read-modify-write reads what another writer may just have changed, never a cached copy.
        if (owner_.cache_) {
            for (auto& entry : *owner_.cache_) entry.second->bak_close();
            owner_.cache_->clear();
        }
        owner_.remove_stale_temporaries();
    }
    ++owner_.lock_depth_;
}

// Every temporary file is made and gone again under the write lock, so one that is there while
// the lock is held was left by a writer that died. Removing it is tidying only: a failure is
// logged and the rewrite goes on.
void Translator::remove_stale_temporaries() {
    for (const std::string folder : {"", "backups"}) {
        std::vector<std::string> names;
        try {
            if (fs_) {
                const std::string path = _clean_path("/" + folder);
                if (fs_->isdir(path)) names = fs_->listdir(path);
            } else {
                std::error_code error;
                for (const auto& entry : std::filesystem::directory_iterator(path_ / folder, error))
                    names.push_back(text::path_utf8(entry.path().filename()));
            }
        } catch (const std::exception& failure) {
            log::warning("Cannot list %s for left temporary files: %s", {folder, failure.what()});
            continue;
        }
        for (const std::string& name : names) {
            if (!is_temporary_name(name)) continue;
            const std::string file = folder.empty() ? name : folder + "/" + name;
            try {
                remove_file(fs_ ? _clean_path("/" + file) : file);
                log::info("Removed %s, left by a writer that stopped", {file});
            } catch (const std::exception& failure) {
                log::warning("Cannot remove %s: %s", {file, failure.what()});
            }
        }
    }
}

Translator::WriteLock::~WriteLock() {
    if (--owner_.lock_depth_ == 0) owner_.lock_.reset();
}

void Translator::make_backups_folder() {
    if (fs_) {
        const std::string backups = _clean_path("/backups");
        if (!fs_->isdir(backups)) fs_->makedirs(backups);
        return;
    }
    std::error_code error;
    if (std::filesystem::create_directories(path_ / "backups", error)) disk::sync_folder(path_);
    if (error) throw IoError("cannot create " + text::path_utf8(path_ / "backups") + ": " + error.message());
}

void Translator::sync_catalogue_folder(std::string_view folder) {
    if (!fs_) disk::sync_folder(folder.empty() ? path_ : path_ / text::utf8_path(folder));
}

std::string Translator::free_backup_name(std::string_view locale, std::string_view prefix,
                                         long long& counter) const {
    const std::string backups = fs_ ? _clean_path("/backups") : std::string("backups");
    std::string target;
    do {
        ++counter;
        target = backups + "/" + backup_name(locale, prefix, counter);
    } while (fs_ ? fs_->isfile(target) || fs_->isdir(target) : file_exists(target));
    return target;
}

std::string Translator::temporary_name(std::string_view filename) const {
    std::string base(filename);
    if (base != "default.xml" && base.ends_with(".xml")) base.erase(base.size() - 4);
    return base + ".tmp." + std::to_string(disk::process_id());
}

void Translator::delete_locale(std::string_view locale, std::string_view prefix) {
    WriteLock lock(*this);
    make_backups_folder();
    const std::string source =
        fs_ ? _clean_path("/" + std::string(locale) + ".xml") : std::string(locale) + ".xml";
    long long counter = std::chrono::floor<std::chrono::seconds>(current_time().time_since_epoch()).count();
    move_file(source, free_backup_name(locale, prefix, counter), false);
    sync_catalogue_folder("");
    sync_catalogue_folder("backups");
    _clean_cache();
}

// Gives `source` a second name <base>_<prefix>_<counter>.xml in backups (a copy where the filesystem
// has no hard links) and returns it; `source` itself stays in place.
std::string Translator::keep_backup(std::string_view source, std::string_view base, std::string_view prefix) {
    make_backups_folder();
    long long counter = std::chrono::floor<std::chrono::seconds>(current_time().time_since_epoch()).count();
    std::string target;
    for (;;) {
        target = free_backup_name(base, prefix, counter);
        if (!fs_) {
            disk::LinkResult linked =
                disk::hard_link(path_ / text::utf8_path(source), path_ / text::utf8_path(target));
            if (linked == disk::LinkResult::exists) continue;
            if (linked == disk::LinkResult::linked) break;
        }
        // No second name to be had: a copy, complete under its own name before it takes the backup's.
        std::unique_ptr<CatalogueFile> original = open_raw(source, "rb");
        const std::string content = original->read();
        original->close();
        const std::string temporary = target + ".tmp." + std::to_string(disk::process_id());
        try {
            std::unique_ptr<CatalogueFile> copy =
                fs_ ? fs_->open(temporary, "wb")
                    : disk::create_for_writing(path_ / text::utf8_path(temporary));
            copy->write(content);
            copy->close();
            move_file(temporary, target, false);
        } catch (...) {
            try {
                remove_file(temporary);
            } catch (const std::exception&) {
                // Nothing was written, or it cannot be removed either: the original is untouched.
            }
            throw;
        }
        break;
    }
    sync_catalogue_folder("backups");
    _clean_cache();
    return target;
}

void Translator::rewrite_xml(std::string_view filename, XmlDocument& doc,
                             std::optional<std::string_view> backup_of) {
    indent(doc.root());
    // Text that XML cannot hold fails here, before anything is written.
    const std::string bytes = doc.serialize();
    WriteLock lock(*this);
    const std::string temporary = temporary_name(filename);
    try {
        std::shared_ptr<CatalogueFile> file = open_file(temporary, "wb");
        file->write(bytes);
        file->close();
        if (backup_of) keep_backup(filename, *backup_of, "old");
        if (fs_)
            move_file(temporary, filename, true);
        else
            disk::replace(path_ / text::utf8_path(temporary), path_ / text::utf8_path(filename));
    } catch (...) {
        try {
            remove_file(temporary);
        } catch (const std::exception&) {
            // It was never created, or it cannot be removed: the file itself is untouched.
        }
        throw;
    }
    sync_catalogue_folder("");
}

void Translator::_safe_rewrite(std::string_view locale, XmlDocument& doc) {
    rewrite_xml(std::string(locale) + ".xml", doc, locale);
}

XmlDocument Translator::read_log(std::string_view filename, std::string_view root) {
    if (!file_exists(filename)) return XmlDocument::with_root(root);
    try {
        return read_xml(filename);
    } catch (const std::exception& e) {
        // Kept in backups before the new log replaces it: what it holds may still be read by hand.
        const std::string reason = e.what();
        const std::string target = keep_backup(filename, filename, "broken");
        log::warning("Moved the unreadable %s aside to %s: %s", {std::string(filename), target, reason});
        return XmlDocument::with_root(root);
    }
}

void Translator::setversion() {
    if (!update_version_) return;
    try {
        list_translations();
    } catch (const std::exception&) {
        return;
    }
    // default.xml with its version element (appended when missing), or nullopt when it cannot be read.
    auto read_stamped = [this]() -> std::optional<XmlDocument> {
        try {
            return read_xml("default.xml");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    auto version_of = [](XmlDocument& doc) {
        xmlNodePtr version = xml::find(doc.root(), "version");
        return version != nullptr ? version : xml::append(doc.root(), "version");
    };
    std::optional<XmlDocument> doc = read_stamped();
    if (!doc) return;
    if (xml::text(version_of(*doc)) != VERSION) {
        // Stamped again under the lock, from the file as it is then: another start may have won.
        WriteLock lock(*this);
        doc = read_stamped();
        if (!doc) return;
        xmlNodePtr version = version_of(*doc);
        if (xml::text(version) != VERSION) {
            log::warning("Update Version");
            xml::set_text(version, VERSION);
            rewrite_xml("default.xml", *doc, "default");
            return;
        }
    }
    log::debug("Version Match");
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
            rows.push_back({text::ascii_lower(locale), name.empty() ? "Unknown" : title_case(name), linked,
                            false, is_link ? "" : std::to_string(entries) + "/" + std::to_string(total)});
        } catch (const std::exception&) {
            rows.push_back({text::ascii_lower(locale), "Unknown", std::nullopt, true, ""});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LanguageRow& a, const LanguageRow& b) { return a.name < b.name; });
    return rows;
}

}  // namespace translator

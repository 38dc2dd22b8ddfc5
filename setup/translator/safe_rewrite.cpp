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

// A rewrite's temporary is "<locale>.tmp.<random>" for a language file, "<name>.tmp.<random>" for
// default.xml and the logs.
std::string temporary_base(std::string name) {
    if (name != "default.xml" && name.ends_with(".xml")) name.erase(name.size() - 4);
    return name;
}

}  // namespace

Translator::WriteLock::WriteLock(Translator& owner) : owner_(owner) {
    if (owner_.lock_depth_ == 0) {
        owner_.lock_ = owner_.store_->lock(owner_.lock_wait_);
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
// the lock is held was left by a writer that died. Only plain files by the name this program
// gives its temporaries go, never a link or a folder. Removing them is tidying only: a failure
// is logged and the rewrite goes on.
void Translator::remove_stale_temporaries() {
    for (const std::string folder : {"", "backups"}) {
        std::vector<disk::Entry> entries;
        try {
            entries = store_->list(folder);
        } catch (const std::exception& failure) {
            log::warning("Cannot list %s for left temporary files: %s", {folder, failure.what()});
            continue;
        }
        for (const disk::Entry& entry : entries) {
            if (entry.kind != disk::Kind::file || !disk::is_temporary_name(entry.name)) continue;
            const std::string file = folder.empty() ? entry.name : folder + "/" + entry.name;
            try {
                store_->remove(file);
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

std::string Translator::free_backup_name(std::string_view locale, std::string_view prefix,
                                         long long& counter) const {
    std::string target;
    do {
        ++counter;
        target = "backups/" + backup_name(locale, prefix, counter);
    } while (store_->kind(target) != disk::Kind::none);
    return target;
}

void Translator::delete_locale(std::string_view locale, std::string_view prefix) {
    WriteLock lock(*this);
    store_->make_folder("backups");
    long long counter = std::chrono::floor<std::chrono::seconds>(current_time().time_since_epoch()).count();
    for (;;) {
        const std::string target = free_backup_name(locale, prefix, counter);
        try {
            store_->move_new(std::string(locale) + ".xml", target);
            break;
        } catch (const IoError&) {
            // Taken since it was looked at: the next number. Anything else fails as it is.
            if (store_->kind(target) == disk::Kind::none) throw;
        }
    }
    store_->sync("");
    store_->sync("backups");
    forget_parsed(std::string(locale) + ".xml");
    _clean_cache();
}

// Gives `source` a second name <base>_<prefix>_<counter>.xml in backups (a copy where the filesystem
// has no hard links) and returns it; `source` itself stays in place.
std::string Translator::keep_backup(std::string_view source, std::string_view base, std::string_view prefix) {
    store_->make_folder("backups");
    long long counter = std::chrono::floor<std::chrono::seconds>(current_time().time_since_epoch()).count();
    std::string target;
    for (;;) {
        target = free_backup_name(base, prefix, counter);
        const disk::LinkResult linked = store_->hard_link(checked(source), target);
        if (linked == disk::LinkResult::exists) continue;
        if (linked == disk::LinkResult::linked) break;
        // No second name to be had: a copy, complete under its own name before it takes the backup's.
        std::unique_ptr<CatalogueFile> original = open_raw(source, "rb");
        disk::Created copy = store_->create_temporary(target);
        try {
            // In pieces: a broken log may be of any size.
            for (std::string piece; !(piece = original->read_at_most(1 << 20)).empty();)
                copy.file->write(piece);
            original->close();
            copy.file->close();
            store_->move_new(copy.name, target);
        } catch (...) {
            try {
                store_->remove(copy.name);
            } catch (const std::exception&) {
                // It cannot be removed either: the clean-up of leftovers takes it; the original is untouched.
            }
            if (store_->kind(target) != disk::Kind::none) continue;
            throw;
        }
        break;
    }
    store_->sync("backups");
    _clean_cache();
    return fs_ ? "/" + target : target;
}

void Translator::rewrite_xml(std::string_view filename, XmlDocument& doc,
                             std::optional<std::string_view> backup_of) {
    indent(doc.root());
    // Text that XML cannot hold fails here, before anything is written.
    const std::string bytes = doc.serialize();
    WriteLock lock(*this);
    disk::Created temporary = store_->create_temporary(temporary_base(checked(filename)));
    forget_parsed(filename);
    log::debug("Open File: %s (%s)", {temporary.name, std::string("wb")});
    if (cache_) _clean_cache();
    try {
        temporary.file->write(bytes);
        temporary.file->close();
        if (backup_of) keep_backup(filename, *backup_of, "old");
        store_->replace(temporary.name, checked(filename));
    } catch (...) {
        try {
            store_->remove(temporary.name);
        } catch (const std::exception&) {
            // It cannot be removed: the clean-up of leftovers takes it; the file itself is untouched.
        }
        throw;
    }
    store_->sync("");
}

void Translator::_safe_rewrite(std::string_view locale, XmlDocument& doc) {
    rewrite_xml(std::string(locale) + ".xml", doc, locale);
}

XmlDocument Translator::read_log(std::string_view filename, std::string_view root) {
    const disk::Kind kind = store_->kind(checked(filename));
    if (kind == disk::Kind::none) return XmlDocument::with_root(root);
    if (kind != disk::Kind::file) {
        // A link or a folder in the log's place is nothing this program wrote: the new log replaces it.
        log::warning("Replacing %s, which is not a plain file", {std::string(filename)});
        return XmlDocument::with_root(root);
    }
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

// Stamps default.xml again under the lock, from the file as it is then: another start may have
// won. False when it was stamped meanwhile.
bool Translator::stamp_version() {
    WriteLock lock(*this);
    std::optional<XmlDocument> doc;
    try {
        doc = read_xml("default.xml");
    } catch (const std::exception&) {
        return true;  // unreadable: nothing to stamp
    }
    xmlNodePtr version = xml::find(doc->root(), "version");
    if (version == nullptr) version = xml::append(doc->root(), "version");
    if (xml::text(version) == VERSION) return false;
    log::warning("Update Version");
    xml::set_text(version, VERSION);
    rewrite_xml("default.xml", *doc, "default");
    return true;
}

void Translator::setversion() {
    if (!update_version_) return;
    try {
        list_translations();
    } catch (const std::exception&) {
        return;
    }
    bool stamped = false;
    try {
        const auto doc = parsed("default.xml");
        const xmlNodePtr version = xml::find(doc->root(), "version");
        stamped = version != nullptr && xml::text(version) == VERSION;
    } catch (const std::exception&) {
        return;
    }
    if (!stamped && stamp_version()) return;
    log::debug("Version Match");
}

std::optional<std::string> Translator::getversion() {
    try {
        const auto doc = parsed("default.xml");
        if (xmlNodePtr version = xml::find(doc->root(), "version")) return xml::text(version);
    } catch (const std::exception&) {
        // Unreadable: no version.
    }
    return std::nullopt;
}

std::vector<LanguageRow> Translator::list_translations() {
    std::size_t total = 0;
    {
        const auto defaults = parsed("default.xml");
        total = xml::children(xml::require(defaults->root(), "text", "default.xml")).size();
    }

    std::vector<LanguageRow> rows;
    for (const std::string& filename : listdir()) {
        if (filename == "default.xml" || !filename.ends_with(".xml")) continue;
        std::string locale = filename;
        for (std::size_t at; (at = locale.find(".xml")) != std::string::npos;) locale.erase(at, 4);
        try {
            const auto doc = parsed(filename);
            std::string name;
            std::optional<std::string> linked;
            for (xmlNodePtr tag : xml::children(xml::require(doc->root(), "meta", filename))) {
                std::string value = xml::value_of(tag);
                if (value == "name") name = xml::text(tag);
                if (value == "linked") linked = xml::text(tag);
            }
            std::size_t entries = xml::children(xml::require(doc->root(), "text", filename)).size();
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

// File access: open_file and the read cache, the disk files behind it, and the folder helpers.
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "text/utf8_path.h"
#include "translator/catalogue_disk.h"
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {
namespace {

bool is_read_mode(std::string_view mode) {
    return mode == "r" || mode == "rb";
}

// Files whose content a link would let someone else choose: they are read only as themselves.
bool is_log_name(std::string_view name) {
    return name == "candidates" || name == "missing_locale";
}

// A file opened for writing under a fresh temporary name; close() puts it in place in one step,
// and a file dropped unclosed leaves nothing behind.
class ReplacingWriter final : public CatalogueFile {
public:
    ReplacingWriter(CatalogueStorage& storage, std::string target)
        : storage_(storage), target_(std::move(target)), created_(storage.create_temporary(target_)) {}
    ~ReplacingWriter() override {
        if (!created_.file) return;
        try {
            storage_.remove(created_.name);
        } catch (const std::exception&) {
            // Left for the clean-up of leftovers.
        }
    }
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    std::string read() override { throw IoError("not open for reading: " + target_); }
    void write(std::string_view data) override {
        if (!created_.file) throw IoError("not open for writing: " + target_);
        created_.file->write(data);
    }
    void rewind() override {
        if (!created_.file) throw IoError("rewind of a closed file: " + target_);
        created_.file->rewind();
    }
    void close() override {
        if (!created_.file) return;
        created_.file->close();
        storage_.replace(created_.name, target_);
        created_.file.reset();
        const std::size_t slash = target_.rfind('/');
        storage_.sync(slash == std::string::npos ? std::string() : target_.substr(0, slash));
    }

private:
    CatalogueStorage& storage_;
    std::string target_;
    disk::Created created_;
};

// Catalogue names are bare file names or paths below the catalogue folder, never above it.
void check_inside(std::string_view name, bool on_disk) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..")
            throw IoError("file name leaves the catalogue folder: " + std::string(name));
        start = end + 1;
    }
    if (on_disk) {
        std::filesystem::path path = text::utf8_path(name);
        if (path.has_root_name() || path.has_root_directory())
            throw IoError("file name leaves the catalogue folder: " + std::string(name));
    }
}

}  // namespace

CachedBuffer::CachedBuffer(std::string content, std::optional<std::uint64_t> size)
    : content_(std::move(content)), size_(size) {}

std::string CachedBuffer::read() {
    return read_at_most(content_.size());
}

std::string CachedBuffer::read_at_most(std::size_t most) {
    if (closed_) throw IoError("read from a closed buffer");
    std::string part = content_.substr(position_, most);
    position_ += part.size();
    return part;
}

void CachedBuffer::write(std::string_view) {
    throw IoError("a cached buffer is read-only");
}

void CachedBuffer::rewind() {
    if (closed_) throw IoError("rewind of a closed buffer");
    position_ = 0;
}

void CachedBuffer::bak_close() {
    closed_ = true;
    content_.clear();
    content_.shrink_to_fit();
}

std::unique_ptr<CatalogueFile> Translator::open_raw(std::string_view filename, std::string_view mode) const {
    check_inside(filename, !fs_);
    const std::string name = relative(filename);
    if (!is_read_mode(mode)) return std::make_unique<ReplacingWriter>(*store_, name);
    return store_->read(name, is_log_name(name));
}

std::shared_ptr<CatalogueFile> Translator::open_file(std::string_view filename, std::string_view mode) {
    if (!cache_) {
        log::debug("Open File: %s (%s)", {std::string(filename), std::string(mode)});
        return open_raw(filename, mode);
    }
    if (is_read_mode(mode)) {
        auto found = cache_->find(filename);
        if (found != cache_->end()) {
            try {
                found->second->rewind();
                return found->second;
            } catch (const IoError&) {
                // Really closed (by close()): load it again.
            }
        }
        log::debug("Open File: %s (%s)", {std::string(filename), std::string(mode)});
        std::unique_ptr<CatalogueFile> file = open_raw(filename, mode);
        // Never more than a catalogue file may hold: one larger by its size keeps only its size,
        // and one that grows while it is read keeps one byte past the limit; both are then refused.
        const std::optional<std::uint64_t> size = file->size();
        auto buffer = size && *size > XmlDocument::max_bytes
                          ? std::make_shared<CachedBuffer>(std::string(), size)
                          : std::make_shared<CachedBuffer>(file->read_at_most(XmlDocument::max_bytes + 1));
        file->close();
        buffer->rewind();
        (*cache_)[std::string(filename)] = buffer;
        return buffer;
    }
    log::debug("Open File: %s (%s)", {std::string(filename), std::string(mode)});
    _clean_cache();
    return open_raw(filename, mode);
}

std::vector<std::string> Translator::listdir() const {
    std::vector<std::string> names;
    for (disk::Entry& entry : store_->list("")) names.push_back(std::move(entry.name));
    return names;
}

bool Translator::has_locale(std::string_view locale) const {
    return store_->kind(checked(std::string(locale) + ".xml")) == disk::Kind::file;
}

bool Translator::file_exists(std::string_view filename) const {
    return store_->kind(checked(filename)) != disk::Kind::none;
}

void Translator::move_file(std::string_view source, std::string_view target, bool overwrite) {
    forget_parsed(source);
    forget_parsed(target);
    if (overwrite)
        store_->replace(checked(source), checked(target));
    else
        store_->move_new(checked(source), checked(target));
}

void Translator::remove_file(std::string_view filename) {
    forget_parsed(filename);
    store_->remove(checked(filename));
}

std::string Translator::checked(std::string_view filename) const {
    check_inside(filename, !fs_);
    return relative(filename);
}

// The name relative to the catalogue folder: "/backups\\de.xml" is "backups/de.xml".
std::string Translator::relative(std::string_view filename) {
    std::string name = _clean_path(filename);
    while (name.starts_with("/")) name.erase(0, 1);
    return name;
}

void Translator::_clean_cache() {
    log::info("Delete Cache");
    if (!cache_) return;
    for (auto& entry : *cache_) entry.second->bak_close();
    cache_->clear();
}

std::string Translator::_clean_path(std::string_view path) {
    std::string result(path);
    for (char& c : result)
        if (c == '\\') c = '/';
    return result;
}

void Translator::close() {
    if (fs_) {
        log::info("Closing: %s", {fs_->description()});
        fs_->close();
    }
    closed_ = true;
    if (cache_)
        for (auto& entry : *cache_) entry.second->bak_close();
}

// A file larger than a catalogue file may be is refused by its size, unread; one that grows while
// it is read is refused as soon as it is past the limit.
std::string Translator::read_bytes(std::string_view filename) {
    std::shared_ptr<CatalogueFile> file = open_file(filename, "rb");
    if (const std::optional<std::uint64_t> size = file->size()) XmlDocument::check_size(*size);
    std::string bytes = file->read_at_most(XmlDocument::max_bytes + 1);
    file->close();
    XmlDocument::check_size(bytes.size());
    return bytes;
}

XmlDocument Translator::read_xml(std::string_view filename) {
    return XmlDocument::parse(read_bytes(filename));
}

// The file is read every time, so that a change by anyone shows at once; it is parsed again only
// when its bytes differ from those it was last parsed from. Bytes rather than the file's size
// and time, which an edit in place within one tick of the clock leaves as they were.
std::shared_ptr<const XmlDocument> Translator::parsed(std::string_view filename) {
    std::string bytes = read_bytes(filename);
    auto found = parsed_.find(filename);
    if (found == parsed_.end() || found->second.bytes != bytes) {
        Parsed fresh{std::move(bytes), nullptr, {}};
        try {
            fresh.doc = std::make_shared<const XmlDocument>(XmlDocument::parse(fresh.bytes));
        } catch (const XmlError& error) {
            fresh.error = error.what();
        }
        found = parsed_.insert_or_assign(std::string(filename), std::move(fresh)).first;
    }
    if (!found->second.doc) throw XmlError(found->second.error);
    return found->second.doc;
}

void Translator::forget_parsed(std::string_view filename) {
    if (auto found = parsed_.find(filename); found != parsed_.end()) parsed_.erase(found);
}

}  // namespace translator

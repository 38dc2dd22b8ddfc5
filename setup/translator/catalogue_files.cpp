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

std::string last_error() {
    return std::error_code(errno, std::generic_category()).message();
}

// A file in the catalogue folder, read in binary so the bytes are the file's own. Writing goes
// through disk::create_for_writing, whose close() waits for the disk.
class DiskReader final : public CatalogueFile {
public:
    explicit DiskReader(std::filesystem::path path) : path_(std::move(path)) {
        errno = 0;
        stream_.open(path_, std::ios::in | std::ios::binary);
        if (!stream_.is_open()) throw IoError("cannot open " + text::path_utf8(path_) + ": " + last_error());
    }

    std::string read() override {
        if (!stream_.is_open()) throw IoError("not open for reading: " + text::path_utf8(path_));
        std::string data{std::istreambuf_iterator<char>(stream_), std::istreambuf_iterator<char>()};
        if (stream_.bad()) throw IoError("cannot read " + text::path_utf8(path_));
        return data;
    }

    void write(std::string_view) override {
        throw IoError("not open for writing: " + text::path_utf8(path_));
    }

    void rewind() override {
        if (!stream_.is_open()) throw IoError("rewind of a closed file: " + text::path_utf8(path_));
        stream_.clear();
        stream_.seekg(0);
    }

    void close() override {
        if (!stream_.is_open()) return;
        stream_.clear();
        stream_.close();
    }

private:
    std::filesystem::path path_;
    std::ifstream stream_;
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

CachedBuffer::CachedBuffer(std::string content) : content_(std::move(content)) {}

std::string CachedBuffer::read() {
    if (closed_) throw IoError("read from a closed buffer");
    std::string rest = content_.substr(position_);
    position_ = content_.size();
    return rest;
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
    if (fs_) return fs_->open(filename, mode);
    if (!is_read_mode(mode)) return disk::create_for_writing(path_ / text::utf8_path(filename));
    return std::make_unique<DiskReader>(path_ / text::utf8_path(filename));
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
        auto buffer = std::make_shared<CachedBuffer>(file->read());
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
    if (fs_) return fs_->listdir("/");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(text::path_utf8(entry.path().filename()));
    return names;
}

bool Translator::has_locale(std::string_view locale) const {
    const std::string filename = std::string(locale) + ".xml";
    check_inside(filename, !fs_);
    if (fs_) return fs_->isfile(filename);
    std::error_code error;
    return std::filesystem::is_regular_file(path_ / text::utf8_path(filename), error);
}

bool Translator::file_exists(std::string_view filename) const {
    check_inside(filename, !fs_);
    if (fs_) return fs_->isfile(filename);
    std::error_code error;
    return std::filesystem::exists(path_ / text::utf8_path(filename), error);
}

void Translator::move_file(std::string_view source, std::string_view target, bool overwrite) {
    check_inside(source, !fs_);
    check_inside(target, !fs_);
    if (fs_) {
        fs_->move(source, target, overwrite);
        return;
    }
    std::error_code error;
    if (!overwrite && std::filesystem::exists(path_ / text::utf8_path(target), error))
        throw IoError("cannot move " + std::string(source) + " to " + std::string(target) +
                      ": target exists");
    std::filesystem::rename(path_ / text::utf8_path(source), path_ / text::utf8_path(target), error);
    if (error)
        throw IoError("cannot move " + std::string(source) + " to " + std::string(target) + ": " +
                      error.message());
}

void Translator::remove_file(std::string_view filename) {
    check_inside(filename, !fs_);
    if (fs_) {
        fs_->remove(filename);
        return;
    }
    std::error_code error;
    if (!std::filesystem::remove(path_ / text::utf8_path(filename), error))
        throw IoError("cannot remove " + std::string(filename) + ": " +
                      (error ? error.message() : std::string("no such file")));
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

XmlDocument Translator::read_xml(std::string_view filename) {
    std::shared_ptr<CatalogueFile> file = open_file(filename, "rb");
    std::string bytes = file->read();
    file->close();
    return XmlDocument::parse(bytes);
}

}  // namespace translator

// The catalogue filesystem held in memory.
#include "translator/memory_filesystem.h"

#include <functional>

#include "translator/catalogue_errors.h"

namespace translator {
namespace {

// "/backups//de.xml" and "backups/de.xml" name the same file; the root is "".
std::string normal(std::string_view name) {
    // Splits at '/', drops empty and "." parts and joins the rest. "/backups//de.xml" gives the
    // parts "", "backups", "", "de.xml" and so "backups/de.xml", while "" and "/" both give the
    // root "". Any ".." part throws instead of being resolved.
    std::string result;
    std::size_t start = 0;
    // The <= lets the last part be read, whether it follows the final slash or is a name with no
    // slash at all. For "de.xml", end goes from npos to size, and the loop ends once start passes
    // size.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") throw IoError("path leaves the filesystem: " + std::string(name));
        if (!part.empty() && part != ".") {
            if (!result.empty()) result += '/';
            result += part;
        }
        start = end + 1;
    }
    return result;
}

// "backups/de.xml" gives "backups"; a top-level "de.xml" has no slash and gives the root "".
std::string parent_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

class MemoryReader final : public CatalogueFile {
public:
    // The reader works on its own copy taken at open, so later writes to the same file don't show
    // in it.
    explicit MemoryReader(std::string content) : content_(std::move(content)) {}
    std::string read() override { return read_at_most(content_.size()); }
    // substr stops at the end, so a read there returns "" and position_ never passes the size.
    std::string read_at_most(std::size_t most) override {
        if (closed_) throw IoError("read from a closed file");
        std::string part = content_.substr(position_, most);
        position_ += part.size();
        return part;
    }
    // Always the whole content size, whatever the current position.
    std::optional<std::uint64_t> size() const override { return content_.size(); }
    void write(std::string_view) override { throw IoError("file not open for writing"); }
    void rewind() override {
        if (closed_) throw IoError("rewind of a closed file");
        position_ = 0;
    }
    void close() override { closed_ = true; }

private:
    std::string content_;
    std::size_t position_ = 0;
    bool closed_ = false;
};

// Writes land in the filesystem's copy at once, as they would on disk.
class MemoryWriter final : public CatalogueFile {
public:
    // Shares the string held in files_, so each write is visible to a later open for reading and
    // stays with the file when it is moved.
    explicit MemoryWriter(std::shared_ptr<std::string> target) : target_(std::move(target)) {}
    std::string read() override { throw IoError("file not open for reading"); }
    void write(std::string_view data) override {
        if (closed_) throw IoError("write to a closed file");
        target_->append(data);
    }
    void rewind() override { throw IoError("file not open for reading"); }
    void close() override { closed_ = true; }

private:
    std::shared_ptr<std::string> target_;
    bool closed_ = false;
};

}  // namespace

void MemoryFilesystem::check_open() const {
    if (closed_) throw IoError("filesystem closed");
}

bool MemoryFilesystem::isfile(std::string_view name) const {
    check_open();
    return files_.contains(normal(name));
}

bool MemoryFilesystem::isdir(std::string_view name) const {
    check_open();
    std::string path = normal(name);
    return path.empty() || dirs_.contains(path);
}

std::unique_ptr<CatalogueFile> MemoryFilesystem::open(std::string_view name, std::string_view mode) {
    check_open();
    std::string path = normal(name);
    if (mode == "r" || mode == "rb") {
        auto found = files_.find(path);
        if (found == files_.end()) throw IoError("no such file: " + path);
        // Any mode other than "r" or "rb" opens for writing.
        return std::make_unique<MemoryReader>(*found->second);
    }
    if (path.empty() || dirs_.contains(path)) throw IoError("is a folder: " + path);
    // The parent folder must already exist; open never creates folders.
    if (!isdir(parent_of(path))) throw IoError("no such folder: " + parent_of(path));
    auto content = std::make_shared<std::string>();
    // A fresh empty string replaces any earlier content, so opening an existing file for writing
    // truncates it.
    files_[path] = content;
    return std::make_unique<MemoryWriter>(content);
}

void MemoryFilesystem::remove(std::string_view name) {
    check_open();
    auto found = files_.find(normal(name));
    if (found == files_.end()) throw IoError("no such file: " + normal(name));
    files_.erase(found);
}

void MemoryFilesystem::makedirs(std::string_view name) {
    check_open();
    std::string path = normal(name);
    // Inserts the folder and then each ancestor up to the root: "a/b/c" adds "a/b/c", "a/b" and
    // "a". A file standing at any of those paths throws.
    for (std::string folder = path; !folder.empty(); folder = parent_of(folder)) {
        if (files_.contains(folder)) throw IoError("is a file: " + folder);
        dirs_.insert(folder);
    }
}

void MemoryFilesystem::move(std::string_view source, std::string_view target, bool overwrite) {
    check_open();
    std::string from = normal(source);
    std::string to = normal(target);
    auto found = files_.find(from);
    if (found == files_.end()) throw IoError("no such file: " + from);
    // These checks run before the from == to test, so moving a file onto itself still throws when
    // overwrite is false.
    if (to.empty() || dirs_.contains(to)) throw IoError("is a folder: " + to);
    if (!overwrite && files_.contains(to)) throw IoError("destination exists: " + to);
    if (!isdir(parent_of(to))) throw IoError("no such folder: " + parent_of(to));
    if (from == to) return;
    // The same shared string moves to the new name, so a writer still open on the file keeps
    // appending to it there.
    std::shared_ptr<std::string> content = found->second;
    files_.erase(found);
    files_[to] = std::move(content);
}

std::vector<std::string> MemoryFilesystem::listdir(std::string_view name) const {
    check_open();
    std::string folder = normal(name);
    if (!isdir(folder)) throw IoError("no such folder: " + folder);
    std::vector<std::string> names;
    // Returns only direct children: a path counts when its parent equals the folder, and it is
    // returned relative to that folder, so "backups/de.xml" listed in "backups" gives "de.xml".
    // Folders come first, and each group is in sorted order.
    auto add_children = [&](const auto& paths) {
        for (const std::string& path : paths)
            if (!path.empty() && parent_of(path) == folder)
                names.push_back(folder.empty() ? path : path.substr(folder.size() + 1));
    };
    std::vector<std::string> file_names;
    file_names.reserve(files_.size());
    // The map's keys are copied out because add_children takes a range of strings, not of map
    // entries.
    for (const auto& entry : files_) file_names.push_back(entry.first);
    add_children(dirs_);
    add_children(file_names);
    return names;
}

namespace {

class MemoryLock final : public CatalogueLock {
public:
    explicit MemoryLock(std::function<void()> release) : release_(std::move(release)) {}
    ~MemoryLock() override { release_(); }
    MemoryLock(const MemoryLock&) = delete;
    MemoryLock& operator=(const MemoryLock&) = delete;

private:
    std::function<void()> release_;
};

}  // namespace

std::unique_ptr<CatalogueLock> MemoryFilesystem::lock(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> guard(lock_mutex_);
    // wait_for with the predicate returns false only when locked_ is still true after the whole
    // wait. The flag is not tied to a thread, so a holder that asks again waits and throws like
    // anyone else.
    if (!lock_released_.wait_for(guard, wait, [this] { return !locked_; }))
        throw LockError("another writer holds the catalogue in " + description() + " (waited " +
                        std::to_string(wait.count()) + " ms); try again when it has finished");
    locked_ = true;
    // The handle releases the lock when it is destroyed, so the filesystem must outlive every lock
    // it hands out.
    return std::make_unique<MemoryLock>([this] { unlock(); });
}

void MemoryFilesystem::unlock() {
    {
        std::lock_guard<std::mutex> guard(lock_mutex_);
        locked_ = false;
    }
    // Notified after the mutex is released, and only one waiter is woken, since only one can take
    // the flag.
    lock_released_.notify_one();
}

void MemoryFilesystem::close() {
    // Clearing drops every file. Readers keep their copies and writers their shared strings, but
    // nothing is reachable through this object again.
    closed_ = true;
    files_.clear();
    dirs_.clear();
}

}  // namespace translator

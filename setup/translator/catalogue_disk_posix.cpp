// The opened catalogue folder on POSIX systems: every call relative to the folder's descriptor
// (openat, renameat, linkat, unlinkat), new files with O_EXCL|O_NOFOLLOW, fsync of files and the
// folder, and flock on the folder's ".lock".
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "text/utf8_path.h"
#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"

namespace translator::disk {
namespace {

std::string where(const std::filesystem::path& folder, std::string_view name) {
    return text::path_utf8(name.empty() ? folder : folder / text::utf8_path(name));
}

[[noreturn]] void fail(const char* call, const std::string& what, int error) {
    throw IoError(std::string(call) + " " + what + ": " + std::strerror(error));
}

// Retries a call that a signal interrupted.
template <class Call>
auto retrying(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

std::string leaf(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        throw IoError("not a name inside the folder: " + std::string(name));
    return std::string(name);
}

class Reader final : public CatalogueFile {
public:
    Reader(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    ~Reader() override {
        if (fd_ >= 0) ::close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::string read() override { return read_at_most(std::string().max_size()); }

    std::string read_at_most(std::size_t most) override {
        if (fd_ < 0) throw IoError("not open for reading: " + what_);
        std::string data;
        char chunk[65536];
        while (data.size() < most) {
            const std::size_t want = std::min(sizeof chunk, most - data.size());
            ssize_t got = retrying([&] { return ::read(fd_, chunk, want); });
            if (got < 0) fail("read", what_, errno);
            if (got == 0) break;
            data.append(chunk, static_cast<std::size_t>(got));
        }
        return data;
    }

    std::optional<std::uint64_t> size() const override {
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(status.st_size);
    }

    void write(std::string_view) override { throw IoError("not open for writing: " + what_); }

    void rewind() override {
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) < 0) throw IoError("rewind of a closed file: " + what_);
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    std::string what_;
};

class DurableWriter final : public CatalogueFile {
public:
    DurableWriter(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    ~DurableWriter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    std::string read() override { throw IoError("not open for reading: " + what_); }

    void write(std::string_view data) override {
        if (fd_ < 0) throw IoError("not open for writing: " + what_);
        while (!data.empty()) {
            ssize_t written = retrying([&] { return ::write(fd_, data.data(), data.size()); });
            if (written < 0) fail("write", what_, errno);
            data.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void rewind() override {
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) < 0) throw IoError("rewind of a closed file: " + what_);
    }

    void close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        fd_ = -1;
        if (retrying([&] { return ::fsync(fd); }) != 0) {
            int error = errno;
            ::close(fd);
            fail("fsync", what_, error);
        }
        // After a successful fsync a failed close loses nothing, but it is reported all the same.
        if (::close(fd) != 0 && errno != EINTR) fail("close", what_, errno);
    }

private:
    int fd_;
    std::string what_;
};

class FolderLock final : public CatalogueLock {
public:
    explicit FolderLock(int fd) : fd_(fd) {}
    ~FolderLock() override {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int descriptor(std::intptr_t handle) {
    return static_cast<int>(handle);
}

}  // namespace

std::unique_ptr<Folder> Folder::open(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        throw IoError("the catalogue folder " + text::path_utf8(path) +
                      " is a link; use the folder itself, or remove the link");
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw IoError("cannot create " + text::path_utf8(path) + ": " + error.message());
    int fd = retrying([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw IoError("the catalogue folder " + text::path_utf8(path) +
                          " is a link or not a folder; use the folder itself");
        fail("open", text::path_utf8(path), errno);
    }
    return std::unique_ptr<Folder>(new Folder(fd, path));
}

Folder::~Folder() {
    ::close(descriptor(handle_));
}

std::unique_ptr<Folder> Folder::child(std::string_view name, bool create) {
    const std::string file = leaf(name);
    const int fd = descriptor(handle_);
    if (create && ::mkdirat(fd, file.c_str(), 0777) == 0) sync();
    int opened =
        retrying([&] { return ::openat(fd, file.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT && !create) return nullptr;
        if (error == ELOOP || error == ENOTDIR)
            throw IoError("the folder " + where(path_, file) +
                          " is a link or not a folder; nothing was written there. Remove it and try again");
        fail("open", where(path_, file), error);
    }
    return std::unique_ptr<Folder>(new Folder(opened, path_ / text::utf8_path(file)));
}

std::unique_ptr<CatalogueFile> Folder::read(std::string_view name, bool no_links) {
    const std::string file = leaf(name);
    // O_NONBLOCK: a FIFO planted at the name opens at once, and the type check refuses it.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (no_links ? O_NOFOLLOW : 0);
    int fd = retrying([&] { return ::openat(descriptor(handle_), file.c_str(), flags); });
    if (fd < 0) {
        if (no_links && errno == ELOOP)
            throw IoError("cannot open " + where(path_, file) + ": it is a link, which is not read");
        throw IoError("cannot open " + where(path_, file) + ": " + std::strerror(errno));
    }
    auto reader = std::make_unique<Reader>(fd, where(path_, file));
    struct stat status {};
    if (::fstat(fd, &status) != 0) fail("fstat", where(path_, file), errno);
    if (!S_ISREG(status.st_mode))
        throw IoError("cannot open " + where(path_, file) + ": it is not a regular file, which is not read");
    return reader;
}

Created Folder::create_temporary(std::string_view base) {
    const std::string prefix = std::string(base) + ".tmp.";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + random_suffix();
        leaf(name);
        int fd = retrying([&] {
            return ::openat(descriptor(handle_), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        });
        if (fd >= 0) return {name, std::make_unique<DurableWriter>(fd, where(path_, name))};
        // Taken, by anything at all (a file, a link, a folder): another name.
        if (errno != EEXIST) fail("open", where(path_, name), errno);
    }
    throw IoError("no free temporary name for " + where(path_, base));
}

void Folder::replace(std::string_view from, std::string_view to) {
    const std::string source = leaf(from), target = leaf(to);
    const int fd = descriptor(handle_);
    if (::renameat(fd, source.c_str(), fd, target.c_str()) != 0) fail("rename", where(path_, source), errno);
}

void Folder::move_to(std::string_view from, Folder& target, std::string_view to) {
    const std::string source = leaf(from), name = leaf(to);
    const int fd = descriptor(handle_), target_fd = descriptor(target.handle_);
#ifdef RENAME_NOREPLACE
    if (::renameat2(fd, source.c_str(), target_fd, name.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) {
        if (errno == EEXIST)
            throw IoError("cannot move " + where(path_, source) + " to " + where(target.path_, name) +
                          ": target exists");
        fail("rename", where(path_, source), errno);
    }
#endif
    // Without a rename that refuses to replace: a second name, which never replaces, then the
    // first name goes.
    if (::linkat(fd, source.c_str(), target_fd, name.c_str(), 0) != 0) {
        if (errno == EEXIST)
            throw IoError("cannot move " + where(path_, source) + " to " + where(target.path_, name) +
                          ": target exists");
        fail("link", where(path_, source), errno);
    }
    if (::unlinkat(fd, source.c_str(), 0) != 0) fail("unlink", where(path_, source), errno);
}

LinkResult Folder::hard_link(std::string_view file, Folder& target, std::string_view link) {
    const std::string source = leaf(file), name = leaf(link);
    if (::linkat(descriptor(handle_), source.c_str(), descriptor(target.handle_), name.c_str(), 0) == 0)
        return LinkResult::linked;
    switch (errno) {
        case EEXIST:
            return LinkResult::exists;
        case EPERM:
        case EXDEV:
        case EMLINK:
        case ENOSYS:
        case EOPNOTSUPP:
            return LinkResult::unsupported;
        default:
            fail("link", where(path_, source), errno);
    }
}

void Folder::remove(std::string_view name) {
    const std::string file = leaf(name);
    if (::unlinkat(descriptor(handle_), file.c_str(), 0) != 0)
        throw IoError("cannot remove " + where(path_, file) + ": " + std::strerror(errno));
}

Kind Folder::kind(std::string_view name) const {
    const std::string file = leaf(name);
    struct stat status {};
    if (::fstatat(descriptor(handle_), file.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Kind::none;
        fail("stat", where(path_, file), errno);
    }
    if (S_ISREG(status.st_mode)) return Kind::file;
    if (S_ISDIR(status.st_mode)) return Kind::folder;
    return Kind::other;
}

std::vector<Entry> Folder::list() const {
    int fd = retrying([&] { return ::openat(descriptor(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) fail("open", text::path_utf8(path_), errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        int error = errno;
        ::close(fd);
        fail("opendir", text::path_utf8(path_), error);
    }
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        Kind kind = Kind::other;
        switch (entry->d_type) {
            case DT_REG:
                kind = Kind::file;
                break;
            case DT_DIR:
                kind = Kind::folder;
                break;
            case DT_UNKNOWN:
                kind = this->kind(name);
                break;
            default:
                break;
        }
        entries.push_back({name, kind});
    }
    ::closedir(dir);
    return entries;
}

void Folder::sync() {
    // Some filesystems cannot sync a folder (EINVAL); their renames are as durable as they get.
    if (retrying([&] { return ::fsync(descriptor(handle_)); }) != 0 && errno != EINVAL)
        fail("fsync", text::path_utf8(path_), errno);
}

namespace {

// One try at ".lock": open it, never through a link, and flock it without waiting.
class PosixLockTurns final : public LockTurns {
public:
    PosixLockTurns(Folder& owner, int folder, std::string path)
        : owner_(owner), folder_(folder), path_(std::move(path)) {}

    LockTry try_once(std::unique_ptr<CatalogueLock>& held) override {
        const int fd = open_lock();
        if (fd < 0) {
            remake(errno);
            return LockTry::remade;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!still_named(fd)) {
                ::close(fd);
                return LockTry::passed;
            }
            held = std::make_unique<FolderLock>(fd);
            return LockTry::held;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR) fail("flock", path_, error);
        return LockTry::busy;
    }

    [[noreturn]] void give_up() override { fail("open", path_, ENOENT); }

private:
    // The lock file's descriptor, or -1 with errno set; anything but a regular file is ELOOP.
    int open_lock() {
        // O_NONBLOCK: a FIFO at the name opens at once instead of waiting for a writer.
        constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = retrying([&] { return ::openat(folder_, ".lock", O_RDWR | flags); });
        if (fd < 0 && errno == EACCES) {
            // A folder that cannot be written may still hold a lock file that can be read.
            fd = retrying([&] { return ::openat(folder_, ".lock", O_RDONLY | flags); });
        }
        if (fd < 0) return fd;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            fail("fstat", path_, error);
        }
        if (S_ISREG(opened.st_mode)) return fd;
        // A FIFO, socket or device is no lock file of ours: it goes as a link does.
        ::close(fd);
        errno = ELOOP;
        return -1;
    }

    // A link (or a socket, which does not open) there is never followed: it goes, and a lock
    // file of our own takes the name.
    void remake(int error) {
        if (error != ENOENT && error != ELOOP && error != ENXIO) fail("open", path_, error);
        if (error != ENOENT && owner_.kind(".lock") == Kind::other && ::unlinkat(folder_, ".lock", 0) != 0 &&
            errno != ENOENT)
            fail("unlink", path_, errno);
        // Made under a name of its own, then moved to ".lock" by a move that never replaces
        // the lock file that another process may have made meanwhile.
        Created fresh = owner_.create_temporary(".lock");
        fresh.file->close();
        try {
            owner_.move_to(fresh.name, owner_, ".lock");
        } catch (const IoError&) {
            // Someone else's ".lock" came first, or the holder's clean-up of leftovers took ours.
            try {
                owner_.remove(fresh.name);
            } catch (const IoError&) {
            }
        }
    }

    // A held lock only counts while the name still leads to this very file.
    bool still_named(int fd) const {
        struct stat held {
        }, named{};
        return ::fstat(fd, &held) == 0 && ::fstatat(folder_, ".lock", &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(named.st_mode) && same_file(held, named);
    }

    Folder& owner_;
    int folder_;
    std::string path_;
};

}  // namespace

std::unique_ptr<CatalogueLock> Folder::lock(std::chrono::milliseconds wait) {
    const std::string path = where(path_, ".lock");
    PosixLockTurns turns(*this, descriptor(handle_), path);
    return wait_for_lock(turns, wait, text::path_utf8(path_), path);
}

}  // namespace translator::disk

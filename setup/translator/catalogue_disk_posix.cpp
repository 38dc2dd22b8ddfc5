// The crash-safe disk operations on POSIX systems: write and fsync, link, rename, fsync of the
// folder, and flock on the folder's ".lock".
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "text/utf8_path.h"
#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"
#include "translator/catalogue_text.h"

namespace translator::disk {
namespace {

[[noreturn]] void fail(const char* call, const std::filesystem::path& path, int error) {
    throw IoError(std::string(call) + " " + text::path_utf8(path) + ": " + std::strerror(error));
}

// Retries a call that a signal interrupted.
template <class Call>
auto retrying(Call call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

class DurableWriter final : public CatalogueFile {
public:
    explicit DurableWriter(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = retrying([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
        if (fd_ < 0) fail("open", path_, errno);
    }
    ~DurableWriter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    std::string read() override { throw IoError("not open for reading: " + text::path_utf8(path_)); }

    void write(std::string_view data) override {
        if (fd_ < 0) throw IoError("not open for writing: " + text::path_utf8(path_));
        while (!data.empty()) {
            ssize_t written = retrying([&] { return ::write(fd_, data.data(), data.size()); });
            if (written < 0) fail("write", path_, errno);
            data.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void rewind() override {
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) < 0)
            throw IoError("rewind of a closed file: " + text::path_utf8(path_));
    }

    void close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        fd_ = -1;
        if (retrying([&] { return ::fsync(fd); }) != 0) {
            int error = errno;
            ::close(fd);
            fail("fsync", path_, error);
        }
        // After a successful fsync a failed close loses nothing, but it is reported all the same.
        if (::close(fd) != 0 && errno != EINTR) fail("close", path_, errno);
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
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

}  // namespace

std::unique_ptr<CatalogueFile> create_for_writing(const std::filesystem::path& path) {
    return std::make_unique<DurableWriter>(path);
}

LinkResult hard_link(const std::filesystem::path& file, const std::filesystem::path& link) {
    if (::link(file.c_str(), link.c_str()) == 0) return LinkResult::linked;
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
            fail("link", file, errno);
    }
}

void replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) fail("rename", from, errno);
}

void sync_folder(const std::filesystem::path& folder) {
    int fd = retrying([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) fail("open", folder, errno);
    // Some filesystems cannot sync a folder (EINVAL); their renames are as durable as they get.
    int result = retrying([&] { return ::fsync(fd); });
    int error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL) fail("fsync", folder, error);
}

std::unique_ptr<CatalogueLock> lock_folder(const std::filesystem::path& folder,
                                           std::chrono::milliseconds wait) {
    const std::filesystem::path path = folder / ".lock";
    int fd = retrying([&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
    if (fd < 0) {
        // A folder that cannot be written may still hold a lock file that can be read.
        int error = errno;
        fd = retrying([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
        if (fd < 0) fail("open", path, error);
    }

    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FolderLock>(fd);
        int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            fail("flock", path, error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            throw LockError("another program is writing the catalogue in " + text::path_utf8(folder) +
                            " (its lock " + text::path_utf8(path) + " stayed taken for " +
                            std::to_string(wait.count()) + " ms); try again when it has finished");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

unsigned long process_id() {
    return static_cast<unsigned long>(::getpid());
}

}  // namespace translator::disk

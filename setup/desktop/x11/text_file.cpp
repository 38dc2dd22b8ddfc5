// Text files as Linux programs expect them: UTF-8 and LF.
#include "desktop/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>

#include "desktop/input_file.h"
#include "text/utf8_path.h"

namespace desktop {

// Linux desktops use UTF-8 and "\n", so the text goes out unchanged.
void write_system_text_file(const std::filesystem::path& file, std::string_view text) {
    // The stream is checked after each step, so a failed open skips the write and a failed write
    // skips the close.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // close flushes the stream's buffer, so an error in the last write can show only here.
    if (out) out.close();
    if (!out) {
        const int error = errno;  // before the message is made, which may change it
        throw TextFileError({error, std::generic_category()}, "cannot write " + text::path_utf8(file));
    }
}

// The text already has the form this platform writes, so it is copied unchanged.
std::string system_text_bytes(std::string_view text) {
    return std::string(text);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    // On POSIX, rename replaces an existing file at `to` in one step; errno is saved before the
    // message is built.
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        throw TextFileError({error, std::generic_category()},
                            "cannot rename " + text::path_utf8(from) + " to " + text::path_utf8(to));
    }
}

namespace {

// A descriptor closed on every way out.
class Descriptor {
public:
    // Takes ownership of fd; a negative value means there is nothing to close.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error close reports (a full disk can show only here).
    int close() {
        // fd_ becomes -1 even when close fails, so the destructor never closes the same number a
        // second time.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Wraps an errno value in a TextFileError of the generic category; every failure below goes
// through here.
[[noreturn]] void fail(int error, const std::string& what) {
    throw TextFileError({error, std::generic_category()}, what);
}

// A plain name is exactly one directory entry: not empty, not . or .., with no slash to leave the
// folder and no NUL to cut the C string short.
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Loops because write may take fewer bytes than asked; EINTR retries, a zero-byte write sets errno
// to EIO so the caller always has an error to report, and any other failure returns false.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// O_PATH needs no read permission on the folder; write and search are what creating takes.
#ifdef O_PATH
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

OpenFolder::OpenFolder(const std::filesystem::path& folder) : path_(folder) {
    // The folder is opened once, and every later call works relative to this descriptor; path_
    // only builds the names shown in messages.
    handle_ = ::open(folder.c_str(), folder_flags);
    if (handle_ < 0) {
        const int error = errno;  // before the message is made, which may change it
        fail(error, "cannot open the folder " + text::path_utf8(folder));
    }
}

OpenFolder::~OpenFolder() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void OpenFolder::write_file(std::string_view name, std::string_view bytes,
                            const NameSuffixes& suffixes) const {
    const std::filesystem::path file = path_ / text::utf8_path(name);
    // The name is checked before anything touches the folder; the path above exists only for the
    // message.
    if (!plain_name(name)) fail(EINVAL, "cannot write " + text::path_utf8(file) + ": not a plain file name");
    const int directory = static_cast<int>(handle_);

    // Whatever exists at a temporary's name, a file or a link, is someone else's: a fresh name
    // is drawn. So many draws that all exist mean the source is not random at all.
    std::string temporary;
    int fd = -1;
    // At most 100 draws. O_CREAT|O_EXCL with O_NOFOLLOW fails with EEXIST on any existing entry, a
    // dangling link included, and only that error draws again; any other error stops the loop at
    // once. Mode 0666 is narrowed by the umask.
    for (int draw = 0; draw < 100 && fd < 0; ++draw) {
        temporary = temporary_name(name, suffixes());
        fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    const int open_error = errno;  // before the path is made, which may change it
    const std::filesystem::path temporary_file = path_ / temporary;
    // When every draw already existed, open_error is EEXIST and the message names the last name
    // drawn.
    if (fd < 0) fail(open_error, "cannot write " + text::path_utf8(temporary_file));
    Descriptor out(fd);
    // Each failure below unlinks the temporary, so the entry at `name` stays as it was.
    const auto remove_temporary = [&] { ::unlinkat(directory, temporary.c_str(), 0); };

    // Short-circuit evaluation skips out.close() when write_all fails, and the destructor closes
    // the descriptor then. A successful close is still checked, because an error in a delayed
    // write can appear only there.
    if (!write_all(out.get(), bytes) || out.close() != 0) {
        const int error = errno;
        remove_temporary();
        fail(error, "cannot write " + text::path_utf8(temporary_file));
    }
    // The rename replaces the entry at `name` itself: a link there is never followed.
    if (::renameat(directory, temporary.c_str(), directory, std::string(name).c_str()) != 0) {
        // After a failed rename, the old file at `name` is kept and only the temporary is removed.
        const int error = errno;
        remove_temporary();
        fail(error, "cannot rename " + text::path_utf8(temporary_file) + " to " + text::path_utf8(file));
    }
}

void OpenFolder::write_text_file(std::string_view name, std::string_view text,
                                 const NameSuffixes& suffixes) const {
    // system_text_bytes leaves the text unchanged here, so this writes exactly as write_file does.
    write_file(name, system_text_bytes(text), suffixes);
}

bool OpenFolder::holds(std::string_view name) const {
    // Any kind of entry counts, a link included, because fstatat is told not to follow it; a name
    // that is not plain counts as absent instead of raising an error.
    struct stat status {};
    return plain_name(name) &&
           ::fstatat(static_cast<int>(handle_), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool OpenFolder::remove(std::string_view name) const {
    const std::filesystem::path file = path_ / text::utf8_path(name);
    if (!plain_name(name)) fail(EINVAL, "cannot remove " + text::path_utf8(file) + ": not a plain file name");
    // Returns false when nothing was there and throws on any other error; unlinkat without
    // AT_REMOVEDIR does not remove a directory.
    if (::unlinkat(static_cast<int>(handle_), std::string(name).c_str(), 0) == 0) return true;
    const int error = errno;
    if (error == ENOENT) return false;
    fail(error, "cannot remove " + text::path_utf8(file));
}

std::string OpenFolder::read(std::string_view name, std::uint64_t max_bytes) const {
    using Reason = InputFileError::Reason;
    const std::string shown = text::path_utf8(path_ / text::utf8_path(name));
    const auto refuse = [&](Reason reason, const std::string& why) -> InputFileError {
        return InputFileError(reason, shown + ": " + why);
    };
    if (!plain_name(name)) throw refuse(Reason::cannot_open, "not a plain file name");
    // O_NONBLOCK: a FIFO opens at once, and the type check refuses it.
    const int fd = ::openat(static_cast<int>(handle_), std::string(name).c_str(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // O_NOFOLLOW makes openat fail with ELOOP when the name is a symbolic link, and that case
        // is reported as not regular.
        if (errno == ELOOP) throw refuse(Reason::not_regular, "it is a link, which is not read");
        throw refuse(Reason::cannot_open, std::generic_category().message(errno));
    }
    Descriptor in(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw refuse(Reason::cannot_open, std::generic_category().message(errno));
    // A directory, device or FIFO opened above is refused here, before any read.
    if (!S_ISREG(status.st_mode)) throw refuse(Reason::not_regular, "it is not a regular file");
    // fstat's size is checked first, and the loop checks again because the file can grow while it
    // is read. With max_bytes 10000, the third 4096-byte chunk brings the total to 12288 and
    // fails.
    if (static_cast<std::uint64_t>(status.st_size) > max_bytes)
        throw refuse(Reason::too_large, "it has " + std::to_string(status.st_size) + " bytes");
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw refuse(Reason::read_failed, std::generic_category().message(errno));
        // End of file returns what was read.
        if (got == 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > max_bytes) throw refuse(Reason::too_large, "it grew past the limit");
    }
}

// The name is checked before the folder is opened, so a bad name fails with EINVAL without
// touching the disk. A failure to open the folder is thrown again with a message that names the
// file, keeping its error code.
void write_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                       const NameSuffixes& suffixes) {
    const std::filesystem::path file = folder / text::utf8_path(name);
    if (!plain_name(name)) fail(EINVAL, "cannot write " + text::path_utf8(file) + ": not a plain file name");
    // Wrapping the folder in an optional puts only the constructor inside the try, so errors from
    // write_file pass through unchanged.
    std::optional<OpenFolder> opened;
    try {
        opened.emplace(folder);
    } catch (const std::system_error& failure) {
        fail(failure.code().value(), "cannot write " + text::path_utf8(file) + ": cannot open its folder");
    }
    opened->write_file(name, bytes, suffixes);
}

void write_text_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view text,
                            const NameSuffixes& suffixes) {
    // Same as write_file_safely, after system_text_bytes, which leaves the text unchanged on this
    // platform.
    write_file_safely(folder, name, system_text_bytes(text), suffixes);
}

}  // namespace desktop

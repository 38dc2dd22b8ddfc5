// Text files as Linux programs expect them: UTF-8 and LF.
#include "desktop/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "text/utf8_path.h"

namespace desktop {

// Linux desktops use UTF-8 and "\n", so the text goes out unchanged.
void write_system_text_file(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out) {
        const int error = errno;  // before the message is made, which may change it
        throw TextFileError({error, std::generic_category()}, "cannot write " + text::path_utf8(file));
    }
}

std::string system_text_bytes(std::string_view text) {
    return std::string(text);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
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
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, for the error close reports (a full disk can show only here).
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

[[noreturn]] void fail(int error, const std::string& what) {
    throw TextFileError({error, std::generic_category()}, what);
}

bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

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

void write_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                       const NameSuffixes& suffixes) {
    const std::filesystem::path file = folder / text::utf8_path(name);
    if (!plain_name(name)) fail(EINVAL, "cannot write " + text::path_utf8(file) + ": not a plain file name");
        // O_PATH needs no read permission on the folder; write and search are what creating takes.
#ifdef O_PATH
    constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    Descriptor directory(::open(folder.c_str(), folder_flags));
    if (directory.get() < 0) {
        const int error = errno;
        fail(error, "cannot write " + text::path_utf8(file) + ": cannot open its folder");
    }

    // Whatever exists at a temporary's name, a file or a link, is someone else's: a fresh name
    // is drawn. So many draws that all exist mean the source is not random at all.
    std::string temporary;
    int fd = -1;
    for (int draw = 0; draw < 100 && fd < 0; ++draw) {
        temporary = temporary_name(name, suffixes());
        fd = ::openat(directory.get(), temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    const int open_error = errno;  // before the path is made, which may change it
    const std::filesystem::path temporary_file = folder / temporary;
    if (fd < 0) fail(open_error, "cannot write " + text::path_utf8(temporary_file));
    Descriptor out(fd);
    const auto remove_temporary = [&] { ::unlinkat(directory.get(), temporary.c_str(), 0); };

    if (!write_all(out.get(), bytes) || out.close() != 0) {
        const int error = errno;
        remove_temporary();
        fail(error, "cannot write " + text::path_utf8(temporary_file));
    }
    // The rename replaces the entry at `name` itself: a link there is never followed.
    if (::renameat(directory.get(), temporary.c_str(), directory.get(), std::string(name).c_str()) != 0) {
        const int error = errno;
        remove_temporary();
        fail(error, "cannot rename " + text::path_utf8(temporary_file) + " to " + text::path_utf8(file));
    }
}

void write_text_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view text,
                            const NameSuffixes& suffixes) {
    write_file_safely(folder, name, system_text_bytes(text), suffixes);
}

}  // namespace desktop

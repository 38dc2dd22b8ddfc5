// The POSIX file reader: O_NONBLOCK so that opening a FIFO returns at once, then fstat decides.
#include "desktop/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/utf8_path.h"

namespace desktop {
namespace {

std::string system_words(const std::string& call, const std::string& file) {
    return call + " " + file + ": " + std::strerror(errno);
}

}  // namespace

InputFile::InputFile(const std::filesystem::path& file, std::uint64_t max_bytes)
    : handle_(-1), max_bytes_(max_bytes), name_(text::path_utf8(file)) {
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw InputFileError(InputFileError::Reason::cannot_open, system_words("open", name_));
    handle_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        std::string words = system_words("fstat", name_);
        ::close(fd);
        throw InputFileError(InputFileError::Reason::cannot_open, words);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw InputFileError(InputFileError::Reason::not_regular, name_ + " is not a regular file");
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    if (size_ > max_bytes_) {
        ::close(fd);
        throw InputFileError(InputFileError::Reason::too_large,
                             name_ + " has " + std::to_string(size_) + " bytes");
    }
}

InputFile::~InputFile() {
    ::close(static_cast<int>(handle_));
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw InputFileError(InputFileError::Reason::read_failed, system_words("read", name_));
        read_ += static_cast<std::uint64_t>(got);
        if (read_ > max_bytes_)
            throw InputFileError(InputFileError::Reason::too_large, name_ + " grew past the limit");
        return static_cast<std::size_t>(got);
    }
}

}  // namespace desktop

#pragma once
// Reading a file the user chose: only a regular file (links followed) of a bounded size, opened
// so that a FIFO or a device in its place can never block the program.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "text/error.h"

namespace desktop {

/// Why a chosen file cannot be read.
struct InputFileError : zelvane::Failure {
    enum class Reason {
        cannot_open,  ///< missing, no permission, or the system refused (detail says why)
        not_regular,  ///< a folder, FIFO, device or socket
        too_large,    ///< more bytes than the limit
        read_failed,  ///< a read failed part way
    };
    InputFileError(Reason reason_, const std::string& detail_)
        : zelvane::Failure(detail_), reason(reason_), detail(detail_) {}
    Reason reason;
    std::string detail;  ///< the system's own words and the file, for the debug report
};

/// A regular file open for reading, closed when the object goes.
class InputFile {
public:
    /// Opens `file` read-only without blocking; throws InputFileError unless it is a regular
    /// file of at most `max_bytes`.
    InputFile(const std::filesystem::path& file, std::uint64_t max_bytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Reads up to `size` bytes into `buffer`; 0 at the end of the file. Throws InputFileError
    /// (read_failed, or too_large when the file has grown past the limit meanwhile).
    std::size_t read(char* buffer, std::size_t size);

    /// The file's size when it was opened.
    std::uint64_t size() const { return size_; }

private:
    std::intptr_t handle_;
    std::uint64_t size_ = 0;
    std::uint64_t max_bytes_;
    std::uint64_t read_ = 0;
    std::string name_;
};

}  // namespace desktop

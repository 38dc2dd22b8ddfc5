#pragma once
// Writing a plain text file the way the system's own editors expect it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "text/error.h"

namespace desktop {

/// A text file that cannot be written, renamed or recoded: what() names the file and the step,
/// followed by the system's words for `error` (errno on Linux, GetLastError() on Windows).
struct TextFileError : zelvane::Failure {
    TextFileError(std::error_code error, const std::string& what)
        : zelvane::Failure(std::system_error(error, what).what()), code_(error) {}
    const std::error_code& code() const noexcept { return code_; }

private:
    std::error_code code_;
};

/// Writes UTF-8 `text`, whose line breaks are "\n", as a text file in the system's default code
/// page with the platform's line ends (CR LF on Windows), replacing any file of that name.
/// Throws TextFileError naming the file when it cannot be written.
void write_system_text_file(const std::filesystem::path& file, std::string_view text);

/// The bytes that write_system_text_file writes for `text`, for appending to such a file.
std::string system_text_bytes(std::string_view text);

/// Renames `from` to `to` in one step, replacing a file `to` that exists: at every moment `to`
/// is either the old file or the new one. Throws TextFileError naming both when it cannot.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

/// Gives the random part of a temporary file's name, a new one each call.
using NameSuffixes = std::function<std::string()>;

/// Sixteen hex digits from the system's random source, unpredictable to other users.
std::string random_name_suffix();

/// "<name>.tmp.<suffix>": the temporary file write_text_file_safely writes before the rename.
std::string temporary_name(std::string_view name, std::string_view suffix);

/// Writes `bytes` exactly as they are as the file `name` (a plain file name, no folder) of
/// `folder`, in a way no other user of the machine can turn towards a file of their choice:
/// the folder is opened once and everything after is relative to it; the bytes go to a new
/// temporary file, created exclusively (never through a link, never into a file that exists)
/// under an unpredictable name, then renamed over `name`. A name that exists only means a fresh
/// one. Whatever stands at `name` (a file, a link, a hard link to another file) is replaced, not
/// written through; at every moment `name` is its old or its new self. `suffixes` gives the
/// temporaries' random parts (random_name_suffix by default). Throws TextFileError naming the
/// file ("cannot write <temporary>: …", "cannot rename <temporary> to <file>: …"), leaving no
/// temporary behind.
void write_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                       const NameSuffixes& suffixes = random_name_suffix);

/// write_file_safely with the bytes write_system_text_file writes for `text` (on Windows the ANSI
/// code page and CR LF); throws as write_file_safely does, and when the text cannot be recoded.
void write_text_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view text,
                            const NameSuffixes& suffixes = random_name_suffix);

/// A folder opened once, for the files a run writes there: every write, rename and removal made
/// through it lands in the folder that was opened, even after its path has been made to name
/// another (a link swapped in for it). On Linux it holds an O_DIRECTORY descriptor and works
/// with openat, renameat and unlinkat. On Windows each call opens the folder by its path for the
/// call's length, held shared for neither deletion nor renaming, as write_file_safely does.
class OpenFolder {
public:
    /// Opens `folder`. Throws std::system_error naming it when it cannot.
    explicit OpenFolder(const std::filesystem::path& folder);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    /// The path it was opened by, for messages and for the user.
    const std::filesystem::path& path() const { return path_; }

    /// write_file_safely in this folder.
    void write_file(std::string_view name, std::string_view bytes,
                    const NameSuffixes& suffixes = random_name_suffix) const;
    /// write_text_file_safely in this folder.
    void write_text_file(std::string_view name, std::string_view text,
                         const NameSuffixes& suffixes = random_name_suffix) const;

    /// Whether anything is named `name` here (a link counts and is not followed).
    bool holds(std::string_view name) const;

    /// Removes the file `name` (a link itself, never what it leads to); false when there is none.
    /// Throws std::system_error naming it when it cannot.
    bool remove(std::string_view name) const;

    /// The bytes of the regular file `name`, never read through a link, a FIFO or a device, at most
    /// `max_bytes` of them. Throws InputFileError (desktop/input_file.h) when it cannot.
    std::string read(std::string_view name, std::uint64_t max_bytes) const;

private:
    std::filesystem::path path_;
    std::intptr_t handle_ = -1;  ///< the descriptor (Linux); unused on Windows
};

}  // namespace desktop

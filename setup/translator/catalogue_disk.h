#pragma once
// The catalogue folder on disk as an opened folder, one backend per platform
// (catalogue_disk_posix.cpp, catalogue_disk_win32.cpp). Everything is done relative to the opened
// folder, so a folder swapped for a link after it was opened is never reached through the link;
// nothing is created through a link that is already there: new files get a fresh random name,
// are created exclusively and are renamed into place. Writes reach the disk before close()
// returns. Failures throw IoError naming the call and the system's reason.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translator/catalogue_filesystem.h"

namespace translator::disk {

/// What hard_link did.
enum class LinkResult {
    linked,       ///< the link now names the same file
    exists,       ///< something of that name exists already; nothing changed
    unsupported,  ///< the filesystem has no hard links here; nothing changed
};

/// What a name in a folder is, the name itself looked at (a link is never followed).
enum class Kind { none, file, folder, other };

/// One entry of a folder.
struct Entry {
    std::string name;
    Kind kind = Kind::other;
};

/// A newly created file and the name it got.
struct Created {
    std::string name;
    std::unique_ptr<CatalogueFile> file;
};

/// 16 lower-case hexadecimal digits from the system's random source.
std::string random_suffix();

/// Whether `name` is `<something>.tmp.<suffix>` with a suffix this program gives its temporaries:
/// random_suffix()'s 16 hexadecimal digits, or the decimal process id older versions used.
bool is_temporary_name(std::string_view name);

/// An opened folder. It stays the same folder while the object lives, whatever happens to its
/// path.
class Folder {
public:
    /// The folder `path`, created with its parents when missing. A folder that is a link (or a
    /// junction) is refused with IoError and nothing is created.
    static std::unique_ptr<Folder> open(const std::filesystem::path& path);

    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    /// The sub-folder `name`, created when missing and `create` is set; nullptr when it is
    /// missing and `create` is not. One that is a link or not a folder is refused with IoError.
    std::unique_ptr<Folder> child(std::string_view name, bool create);

    /// The file `name` opened for reading. With `no_links` a link there is refused (IoError)
    /// instead of followed.
    std::unique_ptr<CatalogueFile> read(std::string_view name, bool no_links);

    /// A new file `<base>.tmp.<random_suffix()>`, created exclusively, never through a link; a
    /// name that exists is replaced by a fresh one.
    Created create_temporary(std::string_view base);

    /// Renames `from` to `to` in this folder in one step, replacing a file (or link) `to`.
    void replace(std::string_view from, std::string_view to);

    /// Moves `from` to `to` in the folder `target`, never replacing anything there: IoError when
    /// `to` exists.
    void move_to(std::string_view from, Folder& target, std::string_view to);

    /// Gives `file` the second name `link` in the folder `target`, never replacing anything.
    LinkResult hard_link(std::string_view file, Folder& target, std::string_view link);

    /// Deletes the file (or link) `name`; IoError when there is none.
    void remove(std::string_view name);

    /// What `name` is.
    Kind kind(std::string_view name) const;

    /// The folder's entries.
    std::vector<Entry> list() const;

    /// Flushes the folder's entries (new names, renames) to the disk where the system can.
    void sync();

    /// Locks the folder through its file ".lock" for the returned object's lifetime. Waits up to
    /// `wait` for another holder, then throws LockError.
    std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait);

    /// The folder's path, for messages.
    const std::filesystem::path& path() const { return path_; }

private:
    Folder(std::intptr_t handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}

    std::intptr_t handle_;
    std::filesystem::path path_;
};

/// What one try at a folder's ".lock" came to.
enum class LockTry {
    held,    ///< the lock is ours
    busy,    ///< another holder has it: wait a moment, then try again
    passed,  ///< taken, but the name no longer leads to that file: try again at once
    remade,  ///< ".lock" was missing or no lock file of ours and is made anew: try again at once
};

/// The platform's part of Folder::lock: one try at a time; the wait around it is the same on
/// every platform (wait_for_lock).
class LockTurns {
public:
    virtual ~LockTurns() = default;
    /// One try; `held` is filled when it returns LockTry::held.
    virtual LockTry try_once(std::unique_ptr<CatalogueLock>& held) = 0;
    /// Throws the failure for a ".lock" that keeps being taken away as it is made.
    [[noreturn]] virtual void give_up() = 0;
};

/// How often ".lock" may be made anew in one wait before the wait gives up.
inline constexpr int max_lock_remakes = 100;

/// Tries `turns` until the lock is held: a busy lock is tried again after a pause of 1 to 5 ms
/// until `wait` has passed, then LockError names `folder` and `lock`; after max_lock_remakes
/// remade names, turns.give_up().
std::unique_ptr<CatalogueLock> wait_for_lock(LockTurns& turns, std::chrono::milliseconds wait,
                                             const std::string& folder, const std::string& lock);

/// Locks the catalogue folder `folder` as Folder::lock does, for the returned object's lifetime.
std::unique_ptr<CatalogueLock> lock_folder(const std::filesystem::path& folder,
                                           std::chrono::milliseconds wait);

}  // namespace translator::disk

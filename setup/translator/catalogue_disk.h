#pragma once
// The few disk operations that make a rewrite of a catalogue file crash-safe, one backend per
// platform (catalogue_disk_posix.cpp, catalogue_disk_win32.cpp): writes that reach the disk before
// they return, second names for a file, a rename that replaces its target in one step, and the
// lock on the catalogue folder that keeps two writers apart. Failures throw IoError naming the
// call and the system's reason.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "translator/catalogue_filesystem.h"

namespace translator::disk {

/// The file `path`, created or emptied, open for writing; its close() returns once the bytes
/// are on the disk.
std::unique_ptr<CatalogueFile> create_for_writing(const std::filesystem::path& path);

/// What hard_link did.
enum class LinkResult {
    linked,       ///< `link` now names the same file as `file`
    exists,       ///< something named `link` exists already; nothing changed
    unsupported,  ///< the filesystem has no hard links here; nothing changed
};

/// Gives `file` the second name `link`, never replacing anything.
LinkResult hard_link(const std::filesystem::path& file, const std::filesystem::path& link);

/// Renames `from` to `to` in one step, replacing a file `to`; at no moment is there no `to`.
void replace(const std::filesystem::path& from, const std::filesystem::path& to);

/// Flushes the entries of `folder` (new names, renames) to the disk; nothing on systems whose
/// renames do that themselves.
void sync_folder(const std::filesystem::path& folder);

/// Locks the catalogue folder `folder` through its file ".lock" (created when missing) for the
/// returned object's lifetime. Waits up to `wait` for another holder, then throws LockError.
std::unique_ptr<CatalogueLock> lock_folder(const std::filesystem::path& folder,
                                           std::chrono::milliseconds wait);

/// This process's id, for temporary names no other process uses.
unsigned long process_id();

}  // namespace translator::disk

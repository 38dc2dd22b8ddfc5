#pragma once
// How the catalogue reaches its files: an open-file object that disk files, virtual filesystems
// and the read cache all provide, and the virtual filesystem a caller may give instead of a
// folder. Names on a filesystem are bare file names ("default.xml") or paths rooted at "/" with
// forward slashes ("/backups/de_old_1700000001.xml").
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace translator {

/// One open file, read or written as a whole.
class CatalogueFile {
public:
    virtual ~CatalogueFile() = default;

    /// Everything from the current position to the end; the position moves to the end.
    virtual std::string read() = 0;

    /// At most `most` bytes from the current position on, fewer only at the end; the position
    /// moves past what was read. Files that can stop early override it; this one reads the rest
    /// and keeps the first `most` bytes.
    virtual std::string read_at_most(std::size_t most) {
        std::string rest = read();
        if (rest.size() > most) rest.resize(most);
        return rest;
    }

    /// The file's size as its system tells it before anything is read; nullopt when it cannot.
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }

    /// Writes `data` at the current position (files opened for writing).
    virtual void write(std::string_view data) = 0;

    /// Moves the position back to the start; fails once the file is closed.
    virtual void rewind() = 0;

    /// Closes the file; what was written is complete when it returns.
    virtual void close() = 0;
};

/// An in-memory copy of a whole file for the read cache. Its close() does nothing, so a reader
/// that closes it leaves it usable for the next one; bak_close() really closes it.
class CachedBuffer final : public CatalogueFile {
public:
    /// A buffer holding `content`, positioned at the start. `size` is the size of the file it was
    /// loaded from when that file was too large to be held whole.
    explicit CachedBuffer(std::string content, std::optional<std::uint64_t> size = std::nullopt);

    /// The content from the current position on; fails once really closed.
    std::string read() override;

    /// At most `most` bytes of the content from the current position on; fails once really closed.
    std::string read_at_most(std::size_t most) override;

    /// The size of the file it was loaded from, else of the content.
    std::optional<std::uint64_t> size() const override { return size_ ? size_ : content_.size(); }

    /// Always fails: a cached copy is read-only.
    void write(std::string_view data) override;

    /// Back to the start; fails once really closed.
    void rewind() override;

    /// Does nothing: the buffer stays usable.
    void close() override {}

    /// Really closes the buffer: it can no longer be read or rewound.
    void bak_close();

    /// Whether bak_close() has been called.
    bool really_closed() const { return closed_; }

private:
    std::string content_;
    std::optional<std::uint64_t> size_;
    std::size_t position_ = 0;
    bool closed_ = false;
};

/// A held lock on a catalogue folder; destroying it releases the lock.
class CatalogueLock {
public:
    virtual ~CatalogueLock() = default;
};

/// A virtual filesystem that holds the catalogue instead of a folder on disk.
class CatalogueFilesystem {
public:
    virtual ~CatalogueFilesystem() = default;

    /// Whether a file of that name exists.
    virtual bool isfile(std::string_view name) const = 0;

    /// Whether a folder of that name exists.
    virtual bool isdir(std::string_view name) const = 0;

    /// The file opened in mode "rb"/"r" (read) or "wb"/"w" (created or truncated), closed by the caller.
    virtual std::unique_ptr<CatalogueFile> open(std::string_view name, std::string_view mode) = 0;

    /// Deletes a file; fails when there is none.
    virtual void remove(std::string_view name) = 0;

    /// Creates a folder and any missing parents.
    virtual void makedirs(std::string_view name) = 0;

    /// Renames or moves a file; with `overwrite` false an existing target makes it fail.
    virtual void move(std::string_view source, std::string_view target, bool overwrite = true) = 0;

    /// The names of the entries of the folder `name` ("/" for the root).
    virtual std::vector<std::string> listdir(std::string_view name) const = 0;

    /// Releases the filesystem.
    virtual void close() = 0;

    /// A short text naming the filesystem, for log lines.
    virtual std::string description() const = 0;

    /// Locks the catalogue for one writer until the result is destroyed, waiting up to `wait`
    /// for another holder and then throwing LockError. The default lock keeps nobody out: a
    /// filesystem that only one catalogue uses at a time needs none.
    virtual std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait) {
        (void)wait;
        return std::make_unique<CatalogueLock>();
    }
};

}  // namespace translator

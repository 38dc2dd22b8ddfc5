#pragma once
// Where the catalogue's files live, chosen once at construction: the folder on disk or a
// CatalogueFilesystem, behind one interface. Names are relative to the catalogue folder, with "/"
// between a sub-folder and its file ("backups/de_old_1700000001.xml"). Every file the catalogue
// creates is created here, under a fresh temporary name, and then moved into place.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translator/catalogue_disk.h"
#include "translator/catalogue_filesystem.h"

namespace translator {

class CatalogueStorage {
public:
    virtual ~CatalogueStorage() = default;

    /// The folder on disk at `folder` (created when missing; refused when it is a link).
    static std::unique_ptr<CatalogueStorage> on_disk(const std::filesystem::path& folder);

    /// The files of `filesystem`.
    static std::unique_ptr<CatalogueStorage> on(std::shared_ptr<CatalogueFilesystem> filesystem);

    /// The file opened for reading; with `no_links` a link there is refused, not followed.
    virtual std::unique_ptr<CatalogueFile> read(std::string_view name, bool no_links) = 0;

    /// A new temporary file `<base>.tmp.<random>` beside `base`, created exclusively.
    virtual disk::Created create_temporary(std::string_view base) = 0;

    /// Moves `from` to `to`, replacing `to`, in one step.
    virtual void replace(std::string_view from, std::string_view to) = 0;

    /// Moves `from` to `to`, failing when `to` exists.
    virtual void move_new(std::string_view from, std::string_view to) = 0;

    /// Gives `file` the second name `link`, never replacing anything.
    virtual disk::LinkResult hard_link(std::string_view file, std::string_view link) = 0;

    /// Deletes the file `name`.
    virtual void remove(std::string_view name) = 0;

    /// What `name` is (a link is not followed).
    virtual disk::Kind kind(std::string_view name) const = 0;

    /// The entries of the sub-folder `folder` ("" for the catalogue folder); none when it is missing.
    virtual std::vector<disk::Entry> list(std::string_view folder) const = 0;

    /// Creates the sub-folder `folder` when missing; one that is a link is refused.
    virtual void make_folder(std::string_view folder) = 0;

    /// Flushes the entries of `folder` to the disk.
    virtual void sync(std::string_view folder) = 0;

    /// The catalogue's write lock.
    virtual std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait) = 0;
};

}  // namespace translator

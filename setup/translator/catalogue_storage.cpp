// The two storages: the opened catalogue folder with its opened sub-folders, and a
// CatalogueFilesystem addressed by the paths it takes.
#include "translator/catalogue_storage.h"

#include "translator/catalogue_errors.h"

namespace translator {
namespace {

// "backups/de.xml" as its folder "backups" and its file "de.xml".
std::pair<std::string_view, std::string_view> split(std::string_view name) {
    // rfind splits at the last slash only: "a/b/c.xml" gives the folder "a/b", which find then
    // refuses. A name without a slash gives an empty folder, which stands for the catalogue folder
    // itself.
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), name};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

class DiskStorage final : public CatalogueStorage {
public:
    // The catalogue folder is opened once here and kept in root_ for the life of the object. Every
    // sub-folder is opened from it anew on each call.
    explicit DiskStorage(const std::filesystem::path& folder) : root_(disk::Folder::open(folder)) {}

    std::unique_ptr<CatalogueFile> read(std::string_view name, bool no_links) override {
        auto [folder, file] = split(name);
        // folder_of throws IoError when the sub-folder is missing, so a read from it fails before
        // any file is looked at.
        return folder_of(folder)->read(file, no_links);
    }

    disk::Created create_temporary(std::string_view base) override {
        auto [folder, file] = split(base);
        disk::Created created = folder_of(folder)->create_temporary(file);
        // The sub-folder's name for the temporary file does not include the folder, so the folder
        // is put back in front. The result then has the same catalogue-relative form as `base` and
        // can be passed straight to replace or remove.
        if (!folder.empty()) created.name = std::string(folder) + "/" + created.name;
        return created;
    }

    void replace(std::string_view from, std::string_view to) override {
        auto [folder, source] = split(from);
        auto [target_folder, target] = split(to);
        // The replace runs inside one opened folder, so both names must lie in the same folder.
        // For example, "backups/x" to "de.xml" is refused before anything is touched.
        if (folder != target_folder) throw IoError("cannot replace across folders: " + std::string(to));
        folder_of(folder)->replace(source, target);
    }

    void move_new(std::string_view from, std::string_view to) override {
        auto [folder, source] = split(from);
        auto [target_folder, target] = split(to);
        // The target's Opened is a temporary that lives until the end of this statement, so both
        // folders stay open while move_to runs.
        folder_of(folder)->move_to(source, *folder_of(target_folder), target);
    }

    disk::LinkResult hard_link(std::string_view file, std::string_view link) override {
        auto [folder, source] = split(file);
        auto [target_folder, target] = split(link);
        return folder_of(folder)->hard_link(source, *folder_of(target_folder), target);
    }

    void remove(std::string_view name) override {
        auto [folder, file] = split(name);
        folder_of(folder)->remove(file);
    }

    disk::Kind kind(std::string_view name) const override {
        auto [folder, file] = split(name);
        Opened opened = find(folder);
        // Unlike folder_of, a missing sub-folder is no error here: it reports none, just as list
        // reports no entries.
        return opened ? opened->kind(file) : disk::Kind::none;
    }

    std::vector<disk::Entry> list(std::string_view folder) const override {
        Opened opened = find(folder);
        return opened ? opened->list() : std::vector<disk::Entry>{};
    }

    // Opening with create set makes the sub-folder when it is missing; the Opened result is
    // dropped at once.
    void make_folder(std::string_view folder) override { find(folder, true); }

    void sync(std::string_view folder) override {
        // A missing sub-folder has nothing to flush and is skipped.
        if (Opened opened = find(folder)) opened->sync();
    }

    std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait) override { return root_->lock(wait); }

private:
    // A sub-folder opened for one call, or the catalogue folder itself. Opened anew each time,
    // so a sub-folder swapped for a link is refused at the next call.
    class Opened {
    public:
        // folder_ points into child_ when a sub-folder was opened, and at the borrowed root
        // otherwise; when both are null, the Opened tests false. Moving an Opened moves the
        // unique_ptr, so the pointee, and with it folder_, stays valid when find returns it by
        // value.
        Opened(disk::Folder* root, std::unique_ptr<disk::Folder> child)
            : folder_(child ? child.get() : root), child_(std::move(child)) {}
        explicit operator bool() const { return folder_ != nullptr; }
        disk::Folder& operator*() const { return *folder_; }
        disk::Folder* operator->() const { return folder_; }

    private:
        disk::Folder* folder_;
        std::unique_ptr<disk::Folder> child_;
    };

    Opened find(std::string_view folder, bool create = false) const {
        // The empty name means the catalogue folder: no child is opened and nothing is owned.
        if (folder.empty()) return Opened(root_.get(), nullptr);
        // Only one level of sub-folders is addressed; a nested path throws rather than being
        // walked.
        if (folder.find('/') != std::string_view::npos)
            throw IoError("not a folder of the catalogue: " + std::string(folder));
        return Opened(nullptr, root_->child(folder, create));
    }

    Opened folder_of(std::string_view folder) const {
        Opened opened = find(folder);
        if (!opened) throw IoError("no folder " + std::string(folder) + " in the catalogue");
        return opened;
    }

    std::unique_ptr<disk::Folder> root_;
};

class FilesystemStorage final : public CatalogueStorage {
public:
    explicit FilesystemStorage(std::shared_ptr<CatalogueFilesystem> fs) : fs_(std::move(fs)) {}

    // The no_links flag is ignored here; the file is opened for binary reading.
    std::unique_ptr<CatalogueFile> read(std::string_view name, bool) override {
        return fs_->open(path(name), "rb");
    }

    disk::Created create_temporary(std::string_view base) override {
        // Up to 100 random names are tried, and a name already taken by a file or folder is
        // skipped. IoError follows only when all of them are taken.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = std::string(base) + ".tmp." + disk::random_suffix();
            if (fs_->isfile(path(name)) || fs_->isdir(path(name))) continue;
            return {name, fs_->open(path(name), "wb")};
        }
        throw IoError("no free temporary name for " + std::string(base));
    }

    void replace(std::string_view from, std::string_view to) override {
        // replace and move_new differ only in the last argument they hand to move.
        fs_->move(path(from), path(to), true);
    }

    void move_new(std::string_view from, std::string_view to) override {
        fs_->move(path(from), path(to), false);
    }

    disk::LinkResult hard_link(std::string_view, std::string_view) override {
        // No second name can be made through this filesystem, so callers get unsupported instead
        // of an exception.
        return disk::LinkResult::unsupported;
    }

    void remove(std::string_view name) override {
        // Every name is rooted at "/" here, a bare one included: "de.xml" goes as "/de.xml".
        fs_->remove(name.starts_with("/") ? std::string(name) : "/" + std::string(name));
    }

    disk::Kind kind(std::string_view name) const override {
        if (fs_->isfile(path(name))) return disk::Kind::file;
        if (fs_->isdir(path(name))) return disk::Kind::folder;
        return disk::Kind::none;
    }

    std::vector<disk::Entry> list(std::string_view folder) const override {
        // The folder is always rooted at "/", so "" asks for "/" and "backups" asks for
        // "/backups".
        const std::string where = "/" + std::string(folder);
        std::vector<disk::Entry> entries;
        if (!fs_->isdir(where)) return entries;
        for (std::string& name : fs_->listdir(where)) {
            // Each entry's kind is asked for by its catalogue-relative name: the folder "backups"
            // and the entry "de.xml" give "backups/de.xml", which path() turns into
            // "/backups/de.xml".
            const std::string full = folder.empty() ? name : std::string(folder) + "/" + name;
            entries.push_back({std::move(name), kind(full)});
        }
        return entries;
    }

    void make_folder(std::string_view folder) override {
        if (!fs_->isdir(path(folder))) fs_->makedirs(path(folder));
    }

    // Nothing is flushed through this filesystem; the call does nothing.
    void sync(std::string_view) override {}

    std::unique_ptr<CatalogueLock> lock(std::chrono::milliseconds wait) override { return fs_->lock(wait); }

private:
    // Root files by their bare name, files in sub-folders by a path rooted at "/".
    static std::string path(std::string_view name) {
        // "de.xml" stays "de.xml" and "/x/y" stays as it is, while "backups/de.xml" becomes
        // "/backups/de.xml".
        if (name.starts_with("/") || name.find('/') == std::string_view::npos) return std::string(name);
        return "/" + std::string(name);
    }

    std::shared_ptr<CatalogueFilesystem> fs_;
};

}  // namespace

std::unique_ptr<CatalogueStorage> CatalogueStorage::on_disk(const std::filesystem::path& folder) {
    return std::make_unique<DiskStorage>(folder);
}

std::unique_ptr<CatalogueStorage> CatalogueStorage::on(std::shared_ptr<CatalogueFilesystem> filesystem) {
    return std::make_unique<FilesystemStorage>(std::move(filesystem));
}

}  // namespace translator

// The opened catalogue folder on Windows: the folder is held open by a handle that refuses to be
// renamed or deleted while it lives, so every name below it stays in this folder; new files are
// created with CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT (never through a link or junction),
// flushed with FlushFileBuffers and moved with MoveFileExW's write-through; the lock is LockFileEx
// on the folder's ".lock".
#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "text/utf8_path.h"
#include "text/win32/system_message.h"
#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"

namespace translator::disk {
namespace {

// "Access is denied (error 5)"; the code alone when Windows has no words for it.
std::string error_text(DWORD error) {
    const std::string words = text::win32::system_message(error);
    const std::string code = "error " + std::to_string(error);
    return words.empty() ? code : words + " (" + code + ")";
}

[[noreturn]] void fail(const char* call, const std::filesystem::path& path, DWORD error) {
    throw IoError(std::string(call) + " " + text::path_utf8(path) + ": " + error_text(error));
}

std::filesystem::path inside(const std::filesystem::path& folder, std::string_view name) {
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos || name == "." || name == "..")
        throw IoError("not a name inside the folder: " + std::string(name));
    return folder / text::utf8_path(name);
}

HANDLE handle_of(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool is_reparse_point(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(handle, &info) ||
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A file on a disk, not a folder, pipe or device: the only kind a catalogue file may be.
bool is_disk_file(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder held without FILE_SHARE_DELETE: nobody renames it or swaps it for a junction while
// the handle lives. One that is a link or junction is refused.
HANDLE open_folder(const std::filesystem::path& path) {
    HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) fail("CreateFileW", path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(handle, &info);
    if (!read || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        throw IoError("the folder " + text::path_utf8(path) +
                      " is a link, a junction or not a folder; nothing was written there. Use the folder "
                      "itself, or remove the link, and try again");
    }
    return handle;
}

Kind kind_of(DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::none;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::other;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::folder;
    return Kind::file;
}

class Reader final : public CatalogueFile {
public:
    Reader(HANDLE handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    ~Reader() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::string read() override { return read_at_most(std::string().max_size()); }

    std::string read_at_most(std::size_t most) override {
        if (handle_ == INVALID_HANDLE_VALUE) throw IoError("not open for reading: " + text::path_utf8(path_));
        std::string data;
        char chunk[65536];
        while (data.size() < most) {
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof chunk, most - data.size()));
            DWORD got = 0;
            if (!ReadFile(handle_, chunk, want, &got, nullptr)) fail("ReadFile", path_, GetLastError());
            if (got == 0) break;
            data.append(chunk, got);
        }
        return data;
    }

    std::optional<std::uint64_t> size() const override {
        LARGE_INTEGER bytes{};
        if (handle_ == INVALID_HANDLE_VALUE || GetFileType(handle_) != FILE_TYPE_DISK ||
            !GetFileSizeEx(handle_, &bytes))
            return std::nullopt;
        return static_cast<std::uint64_t>(bytes.QuadPart);
    }

    void write(std::string_view) override {
        throw IoError("not open for writing: " + text::path_utf8(path_));
    }

    void rewind() override {
        LARGE_INTEGER start{};
        if (handle_ == INVALID_HANDLE_VALUE || !SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
            throw IoError("rewind of a closed file: " + text::path_utf8(path_));
    }

    void close() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
    std::filesystem::path path_;
};

class DurableWriter final : public CatalogueFile {
public:
    DurableWriter(HANDLE handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    ~DurableWriter() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    DurableWriter(const DurableWriter&) = delete;
    DurableWriter& operator=(const DurableWriter&) = delete;

    std::string read() override { throw IoError("not open for reading: " + text::path_utf8(path_)); }

    void write(std::string_view data) override {
        if (handle_ == INVALID_HANDLE_VALUE) throw IoError("not open for writing: " + text::path_utf8(path_));
        while (!data.empty()) {
            DWORD chunk = data.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(data.size());
            DWORD written = 0;
            if (!WriteFile(handle_, data.data(), chunk, &written, nullptr))
                fail("WriteFile", path_, GetLastError());
            data.remove_prefix(written);
        }
    }

    void rewind() override {
        LARGE_INTEGER start{};
        if (handle_ == INVALID_HANDLE_VALUE || !SetFilePointerEx(handle_, start, nullptr, FILE_BEGIN))
            throw IoError("rewind of a closed file: " + text::path_utf8(path_));
    }

    void close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!FlushFileBuffers(handle)) {
            DWORD error = GetLastError();
            CloseHandle(handle);
            fail("FlushFileBuffers", path_, error);
        }
        if (!CloseHandle(handle)) fail("CloseHandle", path_, GetLastError());
    }

private:
    HANDLE handle_;
    std::filesystem::path path_;
};

class FolderLock final : public CatalogueLock {
public:
    explicit FolderLock(HANDLE handle) : handle_(handle) {}
    ~FolderLock() override {
        OVERLAPPED region{};
        UnlockFileEx(handle_, 0, 1, 0, &region);
        CloseHandle(handle_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<Folder> Folder::open(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw IoError("the catalogue folder " + text::path_utf8(path) +
                      " is a link or a junction; use the folder itself, or remove the link");
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw IoError("cannot create " + text::path_utf8(path) + ": " + error.message());
    HANDLE handle = open_folder(path);
    return std::unique_ptr<Folder>(new Folder(reinterpret_cast<std::intptr_t>(handle), path));
}

Folder::~Folder() {
    CloseHandle(handle_of(handle_));
}

std::unique_ptr<Folder> Folder::child(std::string_view name, bool create) {
    const std::filesystem::path path = inside(path_, name);
    if (create && !CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        fail("CreateDirectoryW", path, GetLastError());
    if (!create && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return nullptr;
    }
    HANDLE handle = open_folder(path);
    return std::unique_ptr<Folder>(new Folder(reinterpret_cast<std::intptr_t>(handle), path));
}

std::unique_ptr<CatalogueFile> Folder::read(std::string_view name, bool no_links) {
    const std::filesystem::path path = inside(path_, name);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                no_links ? FILE_FLAG_OPEN_REPARSE_POINT : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw IoError("cannot open " + text::path_utf8(path) + ": " + error_text(GetLastError()));
    if (no_links && is_reparse_point(handle)) {
        CloseHandle(handle);
        throw IoError("cannot open " + text::path_utf8(path) + ": it is a link, which is not read");
    }
    if (!is_disk_file(handle)) {
        CloseHandle(handle);
        throw IoError("cannot open " + text::path_utf8(path) +
                      ": it is not a regular file, which is not read");
    }
    return std::make_unique<Reader>(handle, path);
}

Created Folder::create_temporary(std::string_view base) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = std::string(base) + ".tmp." + random_suffix();
        const std::filesystem::path path = inside(path_, name);
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return {name, std::make_unique<DurableWriter>(handle, path)};
        const DWORD error = GetLastError();
        // Taken, by anything at all (a file, a link, a junction, a folder): another name.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
            !(error == ERROR_ACCESS_DENIED && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES))
            fail("CreateFileW", path, error);
    }
    throw IoError("no free temporary name for " + text::path_utf8(inside(path_, base)));
}

void Folder::replace(std::string_view from, std::string_view to) {
    const std::filesystem::path source = inside(path_, from), target = inside(path_, to);
    // A reader that has the target open without FILE_SHARE_DELETE holds the rename off briefly.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return;
        DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
            fail("MoveFileExW", source, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Folder::move_to(std::string_view from, Folder& target, std::string_view to) {
    const std::filesystem::path source = inside(path_, from), destination = inside(target.path_, to);
    if (MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) return;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        throw IoError("cannot move " + text::path_utf8(source) + " to " + text::path_utf8(destination) +
                      ": target exists");
    fail("MoveFileExW", source, error);
}

LinkResult Folder::hard_link(std::string_view file, Folder& target, std::string_view link) {
    const std::filesystem::path source = inside(path_, file), name = inside(target.path_, link);
    if (CreateHardLinkW(name.c_str(), source.c_str(), nullptr)) return LinkResult::linked;
    DWORD error = GetLastError();
    switch (error) {
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return LinkResult::exists;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SAME_DEVICE:
        case ERROR_TOO_MANY_LINKS:
            return LinkResult::unsupported;
        default:
            fail("CreateHardLinkW", source, error);
    }
}

void Folder::remove(std::string_view name) {
    const std::filesystem::path path = inside(path_, name);
    if (!DeleteFileW(path.c_str()))
        throw IoError("cannot remove " + text::path_utf8(path) + ": " + error_text(GetLastError()));
}

Kind Folder::kind(std::string_view name) const {
    return kind_of(GetFileAttributesW(inside(path_, name).c_str()));
}

std::vector<Entry> Folder::list() const {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found{};
    const std::filesystem::path pattern = path_ / L"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
        fail("FindFirstFileW", path_, GetLastError());
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({text::path_utf8(std::filesystem::path(name)), kind_of(found.dwFileAttributes)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

void Folder::sync() {
    // MOVEFILE_WRITE_THROUGH has flushed the renames; Windows cannot flush a folder by handle.
}

namespace {

// One try at ".lock": open it once, never through a link or junction, then LockFileEx it without
// waiting; the handle stays open between busy tries.
class Win32LockTurns final : public LockTurns {
public:
    Win32LockTurns(Folder& owner, std::filesystem::path path) : owner_(owner), path_(std::move(path)) {}
    ~Win32LockTurns() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Win32LockTurns(const Win32LockTurns&) = delete;
    Win32LockTurns& operator=(const Win32LockTurns&) = delete;

    LockTry try_once(std::unique_ptr<CatalogueLock>& held) override {
        if (handle_ == INVALID_HANDLE_VALUE && !open_lock()) return LockTry::remade;
        OVERLAPPED region{};
        if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region)) {
            held = std::make_unique<FolderLock>(std::exchange(handle_, INVALID_HANDLE_VALUE));
            return LockTry::held;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) fail("LockFileEx", path_, error);
        return LockTry::busy;
    }

    [[noreturn]] void give_up() override { fail("CreateFileW", path_, last_error_); }

private:
    // Opens the lock file into handle_; false when it had to be made anew (or was no lock file).
    bool open_lock() {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        if (owner_.kind(".lock") == Kind::other && !DeleteFileW(path_.c_str()) &&
            !RemoveDirectoryW(path_.c_str()))
            fail("DeleteFileW", path_, GetLastError());
        handle_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
            // A folder that cannot be written may still hold a lock file that can be read.
            handle_ = CreateFileW(path_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        }
        if (handle_ != INVALID_HANDLE_VALUE && (is_reparse_point(handle_) || !is_disk_file(handle_))) {
            // No lock file of ours: it goes at the next turn, as a link does.
            CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
            last_error_ = ERROR_INVALID_FUNCTION;
            return false;
        }
        if (handle_ != INVALID_HANDLE_VALUE) return true;
        last_error_ = GetLastError();
        if (last_error_ != ERROR_FILE_NOT_FOUND && last_error_ != ERROR_PATH_NOT_FOUND)
            fail("CreateFileW", path_, last_error_);
        remake();
        return false;
    }

    // Made under a name of its own, then moved to ".lock" without replacing the lock file
    // another process may have made meanwhile.
    void remake() {
        Created fresh = owner_.create_temporary(".lock");
        fresh.file->close();
        try {
            owner_.move_to(fresh.name, owner_, ".lock");
        } catch (const IoError&) {
            // Someone else's ".lock" came first, or the holder's clean-up of leftovers took ours.
            try {
                owner_.remove(fresh.name);
            } catch (const IoError&) {
            }
        }
    }

    Folder& owner_;
    std::filesystem::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    DWORD last_error_ = ERROR_FILE_NOT_FOUND;
};

}  // namespace

std::unique_ptr<CatalogueLock> Folder::lock(std::chrono::milliseconds wait) {
    const std::filesystem::path path = inside(path_, ".lock");
    Win32LockTurns turns(*this, path);
    return wait_for_lock(turns, wait, text::path_utf8(path_), text::path_utf8(path));
}

}  // namespace translator::disk

// The crash-safe disk operations on Windows: WriteFile and FlushFileBuffers, CreateHardLinkW,
// MoveFileExW with write-through, and LockFileEx on the folder's ".lock".
#include <windows.h>

#include <algorithm>
#include <thread>

#include "text/utf8_path.h"
#include "text/win32/system_message.h"
#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"
#include "translator/catalogue_text.h"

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

class DurableWriter final : public CatalogueFile {
public:
    explicit DurableWriter(std::filesystem::path path) : path_(std::move(path)) {
        handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) fail("CreateFileW", path_, GetLastError());
    }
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
    std::filesystem::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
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

std::unique_ptr<CatalogueFile> create_for_writing(const std::filesystem::path& path) {
    return std::make_unique<DurableWriter>(path);
}

LinkResult hard_link(const std::filesystem::path& file, const std::filesystem::path& link) {
    if (CreateHardLinkW(link.c_str(), file.c_str(), nullptr)) return LinkResult::linked;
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
            fail("CreateHardLinkW", file, error);
    }
}

void replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A reader that has the target open without FILE_SHARE_DELETE holds the rename off briefly.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
            fail("MoveFileExW", from, error);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void sync_folder(const std::filesystem::path&) {
    // MOVEFILE_WRITE_THROUGH has flushed the rename; Windows cannot flush a folder by handle.
}

std::unique_ptr<CatalogueLock> lock_folder(const std::filesystem::path& folder,
                                           std::chrono::milliseconds wait) {
    const std::filesystem::path path = folder / ".lock";
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // A folder that cannot be written may still hold a lock file that can be read.
        DWORD error = GetLastError();
        handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE) fail("CreateFileW", path, error);
    }

    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        OVERLAPPED region{};
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region))
            return std::make_unique<FolderLock>(handle);
        DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            CloseHandle(handle);
            fail("LockFileEx", path, error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            CloseHandle(handle);
            throw LockError("another program is writing the catalogue in " + text::path_utf8(folder) +
                            " (its lock " + text::path_utf8(path) + " stayed taken for " +
                            std::to_string(wait.count()) + " ms); try again when it has finished");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

unsigned long process_id() {
    return static_cast<unsigned long>(GetCurrentProcessId());
}

}  // namespace translator::disk

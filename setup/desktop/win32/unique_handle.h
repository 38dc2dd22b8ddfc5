#pragma once
// A kernel handle that closes itself on every way out, so no path of a backend leaks one.
#include <windows.h>

namespace desktop::win32 {

/// Owns one handle; null and INVALID_HANDLE_VALUE (what the opening calls give on failure) own
/// nothing.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { close(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    /// Whether a handle is owned.
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

    /// Hands the handle over to the caller, who closes it.
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

    /// Closes the handle now; false, with GetLastError() saying why, when CloseHandle fails.
    /// Owning nothing, it does nothing and succeeds.
    bool close() {
        if (!*this) return true;
        return CloseHandle(release()) != FALSE;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace desktop::win32

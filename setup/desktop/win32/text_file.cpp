// Text files as Windows programs expect them: the ANSI code page and CR LF.
#include "desktop/text_file.h"

#include <windows.h>
#include <winternl.h>

#include <climits>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/input_file.h"
#include "last_error.h"
#include "text/utf8_path.h"
#include "unique_handle.h"
#include "wide_text.h"

namespace desktop {

namespace {

// The ANSI code page bytes of `text` with CR LF line ends; `file` names the failure.
std::string ansi_text(std::string_view text, const std::filesystem::path& file) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf += '\r';
        crlf += text[i];
    }
    // Characters the code page lacks become its default character ('?').
    const std::wstring wide = win32::widen(crlf);
    std::string ansi;
    if (!wide.empty()) {
        if (wide.size() > static_cast<std::size_t>(INT_MAX))
            throw TextFileError({ERROR_ARITHMETIC_OVERFLOW, std::system_category()},
                                "cannot write " + text::path_utf8(file));
        const int length = static_cast<int>(wide.size());
        const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
        if (needed <= 0)
            throw TextFileError(
                {static_cast<int>(GetLastError()), std::system_category()},
                "cannot convert the text of " + text::path_utf8(file) + " to the ANSI code page");
        ansi.resize(static_cast<std::size_t>(needed));
        WideCharToMultiByte(CP_ACP, 0, wide.data(), length, ansi.data(), needed, nullptr, nullptr);
    }
    return ansi;
}

}  // namespace

std::string system_text_bytes(std::string_view text) {
    return ansi_text(text, {});
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw TextFileError(
            {static_cast<int>(GetLastError()), std::system_category()},
            "cannot rename " + text::path_utf8(from) + " to " + text::path_utf8(to) + " (MoveFileExW)");
}

void write_system_text_file(const std::filesystem::path& file, std::string_view text) {
    const std::string ansi = ansi_text(text, file);

    win32::UniqueHandle handle(CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        throw TextFileError({static_cast<int>(GetLastError()), std::system_category()},
                            "cannot write " + text::path_utf8(file) + " (CreateFileW)");
    DWORD written = 0;
    const bool ok = ansi.empty() || (WriteFile(handle.get(), ansi.data(), static_cast<DWORD>(ansi.size()),
                                               &written, nullptr) &&
                                     written == ansi.size());
    const DWORD error = ok ? 0 : GetLastError();
    const bool closed = handle.close();
    if (!ok)
        throw TextFileError({static_cast<int>(error), std::system_category()},
                            "cannot write " + text::path_utf8(file) + " (WriteFile)");
    if (!closed)
        throw TextFileError({static_cast<int>(GetLastError()), std::system_category()},
                            "cannot write " + text::path_utf8(file) + " (CloseHandle)");
}

namespace {

[[noreturn]] void fail(DWORD error, const std::string& what) {
    throw TextFileError({static_cast<int>(error), std::system_category()}, what);
}

bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// FILE_RENAME_INFORMATION, which winternl.h does not declare.
struct Rename {
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

constexpr NTSTATUS name_collision = static_cast<NTSTATUS>(0xC0000035L);  // STATUS_OBJECT_NAME_COLLISION

// Creates `name` in the opened `folder` as a new file, relative to the folder's handle: an
// existing entry of that name, a link or junction included, is never opened. Null when the name
// exists; throws for any other failure.
HANDLE create_new(HANDLE folder, const std::wstring& name, const std::string& shown) {
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name.c_str());
    text.Length = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE file = nullptr;
    const NTSTATUS status = NtCreateFile(
        &file, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
        FILE_SHARE_READ, FILE_CREATE,
        FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (status == name_collision) return nullptr;
    if (status < 0) fail(RtlNtStatusToDosError(status), "cannot write " + shown + " (NtCreateFile)");
    return file;
}

// Drops the temporary by its handle, so no other file of its name can be hit.
void delete_by_handle(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// A new file of a fresh temporary name in `directory`; `temporary` gets its name.
win32::UniqueHandle create_temporary(HANDLE directory, const std::filesystem::path& folder,
                                     std::string_view name, const NameSuffixes& suffixes,
                                     std::string& temporary) {
    HANDLE created = nullptr;
    for (int draw = 0; draw < 100 && !created; ++draw) {
        temporary = temporary_name(name, suffixes());
        created = create_new(directory, text::utf8_path(temporary).wstring(),
                             text::path_utf8(folder / text::utf8_path(temporary)));
    }
    if (!created)
        fail(ERROR_FILE_EXISTS,
             "cannot write " + text::path_utf8(folder / text::utf8_path(temporary)) + " (NtCreateFile)");
    return win32::UniqueHandle(created);
}

// The rename by handle, to a name relative to the folder's handle, replaces the entry at `name`
// (a link there included) and never follows it. NtSetInformationFile takes the folder handle as
// the root of the new name; SetFileInformationByHandle does not under every Windows.
void rename_into(HANDLE out, HANDLE directory, std::string_view name, const std::string& shown,
                 const std::filesystem::path& file) {
    const std::wstring target = text::utf8_path(name).wstring();
    std::vector<unsigned char> buffer(sizeof(Rename) + target.size() * sizeof(WCHAR));
    auto* rename = reinterpret_cast<Rename*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = directory;
    rename->FileNameLength = static_cast<ULONG>(target.size() * sizeof(WCHAR));
    std::memcpy(rename->FileName, target.c_str(), target.size() * sizeof(WCHAR));
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtSetInformationFile(out, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    if (status < 0) {
        delete_by_handle(out);
        fail(RtlNtStatusToDosError(status),
             "cannot rename " + shown + " to " + text::path_utf8(file) + " (NtSetInformationFile)");
    }
}

}  // namespace

void write_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                       const NameSuffixes& suffixes) {
    const std::filesystem::path file = folder / text::utf8_path(name);
    if (!plain_name(name)) fail(ERROR_INVALID_NAME, "cannot write " + text::path_utf8(file));
    if (bytes.size() > MAXDWORD) fail(ERROR_ARITHMETIC_OVERFLOW, "cannot write " + text::path_utf8(file));

    // The folder stays open, shared for neither deletion nor renaming, until the file is in place:
    // every step after is relative to this handle and the folder cannot be swapped meanwhile.
    const win32::UniqueHandle directory(CreateFileW(
        folder.wstring().c_str(), FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!directory)
        fail(GetLastError(),
             "cannot write " + text::path_utf8(file) + ": cannot open its folder (CreateFileW)");

    std::string temporary;
    win32::UniqueHandle out = create_temporary(directory.get(), folder, name, suffixes, temporary);
    const std::string shown = text::path_utf8(folder / text::utf8_path(temporary));
    DWORD written = 0;
    if (!bytes.empty() &&
        (!WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        const DWORD error = GetLastError();
        delete_by_handle(out.get());
        fail(error, "cannot write " + shown + " (WriteFile)");
    }
    rename_into(out.get(), directory.get(), name, shown, file);
    if (!out.close()) fail(GetLastError(), "cannot write " + text::path_utf8(file) + " (CloseHandle)");
}

void write_text_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view text,
                            const NameSuffixes& suffixes) {
    write_file_safely(folder, name, ansi_text(text, folder / text::utf8_path(name)), suffixes);
}

// Each call opens the folder by its path again and holds it for the call, shared for neither
// deletion nor renaming, as write_file_safely does.
OpenFolder::OpenFolder(const std::filesystem::path& folder) : path_(folder) {
    const DWORD attributes = GetFileAttributesW(folder.wstring().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        fail(GetLastError(), "cannot open the folder " + text::path_utf8(folder) + " (GetFileAttributesW)");
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        fail(ERROR_DIRECTORY, "cannot open the folder " + text::path_utf8(folder));
}

OpenFolder::~OpenFolder() = default;

void OpenFolder::write_file(std::string_view name, std::string_view bytes,
                            const NameSuffixes& suffixes) const {
    write_file_safely(path_, name, bytes, suffixes);
}

void OpenFolder::write_text_file(std::string_view name, std::string_view text,
                                 const NameSuffixes& suffixes) const {
    write_text_file_safely(path_, name, text, suffixes);
}

bool OpenFolder::holds(std::string_view name) const {
    return plain_name(name) &&
           GetFileAttributesW((path_ / text::utf8_path(name)).wstring().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool OpenFolder::remove(std::string_view name) const {
    const std::filesystem::path file = path_ / text::utf8_path(name);
    if (!plain_name(name)) fail(ERROR_INVALID_NAME, "cannot remove " + text::path_utf8(file));
    // DeleteFileW removes a link itself, never what it leads to.
    if (DeleteFileW(file.wstring().c_str())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    fail(error, "cannot remove " + text::path_utf8(file) + " (DeleteFileW)");
}

std::string OpenFolder::read(std::string_view name, std::uint64_t max_bytes) const {
    using Reason = InputFileError::Reason;
    const std::filesystem::path file = path_ / text::utf8_path(name);
    const std::string shown = text::path_utf8(file);
    if (!plain_name(name)) throw InputFileError(Reason::cannot_open, shown + ": not a plain file name");
    // The link itself is opened, never what it leads to, and then refused.
    win32::UniqueHandle handle(
        CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle)
        throw InputFileError(Reason::cannot_open,
                             win32::last_call_failure("OpenFolder::read " + shown, "CreateFileW"));
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        throw InputFileError(Reason::not_regular, shown + " is not a regular file");
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_bytes)
        throw InputFileError(Reason::too_large, shown + " has " + std::to_string(size) + " bytes");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    DWORD got = 0;
    if (size > 0 && (!ReadFile(handle.get(), bytes.data(), static_cast<DWORD>(size), &got, nullptr)))
        throw InputFileError(Reason::read_failed,
                             win32::last_call_failure("OpenFolder::read " + shown, "ReadFile"));
    bytes.resize(got);
    return bytes;
}

}  // namespace desktop

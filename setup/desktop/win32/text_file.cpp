// Text files as Windows programs expect them: the ANSI code page and CR LF.
#include "desktop/text_file.h"

#include <windows.h>
#include <winternl.h>

#include <climits>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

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
    HANDLE created = nullptr;
    for (int draw = 0; draw < 100 && !created; ++draw) {
        temporary = temporary_name(name, suffixes());
        created = create_new(directory.get(), text::utf8_path(temporary).wstring(),
                             text::path_utf8(folder / text::utf8_path(temporary)));
    }
    const std::string shown = text::path_utf8(folder / text::utf8_path(temporary));
    if (!created) fail(ERROR_FILE_EXISTS, "cannot write " + shown + " (NtCreateFile)");
    win32::UniqueHandle out(created);

    DWORD written = 0;
    if (!bytes.empty() &&
        (!WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        const DWORD error = GetLastError();
        delete_by_handle(out.get());
        fail(error, "cannot write " + shown + " (WriteFile)");
    }

    // The rename by handle, to a name relative to the folder's handle, replaces the entry at
    // `name` (a link there included) and never follows it. NtSetInformationFile takes the folder
    // handle as the root of the new name; SetFileInformationByHandle does not under every Windows.
    const std::wstring target = text::utf8_path(name).wstring();
    std::vector<unsigned char> buffer(sizeof(Rename) + target.size() * sizeof(WCHAR));
    auto* rename = reinterpret_cast<Rename*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = directory.get();
    rename->FileNameLength = static_cast<ULONG>(target.size() * sizeof(WCHAR));
    std::memcpy(rename->FileName, target.c_str(), target.size() * sizeof(WCHAR));
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = NtSetInformationFile(out.get(), &io, rename, static_cast<ULONG>(buffer.size()),
                                                 FileRenameInformation);
    if (status < 0) {
        delete_by_handle(out.get());
        fail(RtlNtStatusToDosError(status),
             "cannot rename " + shown + " to " + text::path_utf8(file) + " (NtSetInformationFile)");
    }
    if (!out.close()) fail(GetLastError(), "cannot write " + text::path_utf8(file) + " (CloseHandle)");
}

void write_text_file_safely(const std::filesystem::path& folder, std::string_view name, std::string_view text,
                            const NameSuffixes& suffixes) {
    write_file_safely(folder, name, ansi_text(text, folder / text::utf8_path(name)), suffixes);
}

}  // namespace desktop

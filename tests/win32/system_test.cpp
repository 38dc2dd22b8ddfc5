// The system text file, the system facts, the shell's open, the executable path and the system's
// words for an error code on Windows.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <system_error>
#include <thread>

#include "desktop/executable_path.h"
#include "desktop/text_file.h"
#include "desktop/win32/last_error.h"
#include "desktop/win32/shell.h"
#include "desktop/win32/system_info.h"
#include "desktop/win32/wide_text.h"
#include "rehearsal_process.h"
#include "text/language_ids.h"
#include "text/utf8_path.h"
#include "text/win32/system_message.h"

namespace {

// Opens in binary mode so the bytes come back exactly as written, with no CR LF translation; a
// file that cannot be opened gives an empty string, which the polling loop below relies on.
std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One conversion case: UTF-8 input and the exact bytes expected on disk.
struct TextCase {
    const char* utf8;
    const char* cp1252;
};

TEST(SystemTextFile, WritesTheAnsiCodePageWithCrLf) {
    // Every expected byte string below assumes code page 1252, so the test stops here under any
    // other ANSI code page.
    ASSERT_EQ(GetACP(), 1252u)
        << "the expected bytes are those of code page 1252 (scripts/test-wine sets it)";
    // Each "\n" becomes CR LF, an existing CR LF keeps its single CR, and characters outside 1252
    // become "?". The Größe literal is split because a hex escape takes every following hex digit,
    // so "\xDFe" would be read as one escape.
    const TextCase cases[] = {
        {"App did send (count: 2):\n\n00:00:01:00\n00:00:02:12",
         "App did send (count: 2):\r\n\r\n00:00:01:00\r\n00:00:02:12"},
        {"Größe Köln",
         "Gr\xF6\xDF"
         "e K\xF6ln"},
        {"5 \xE2\x82\xAC", "5 \x80"},                    // the euro sign has a place in 1252
        {"\xD0\x96 \xE6\x97\xA5", "? ?"},                // Cyrillic and CJK do not
        {"already\r\nCR LF\n", "already\r\nCR LF\r\n"},  // no CR doubled
        {"", ""},
    };
    wine_tests::TempFolder folder;
    const std::filesystem::path file = folder.path() / text::utf8_path("Protokoll Größe.txt");
    // All cases rewrite the same file in order, so each write must replace the earlier contents:
    // the last, empty case only passes if the write truncates what the CR LF case left.
    for (const TextCase& c : cases) {
        desktop::write_system_text_file(file, c.utf8);
        EXPECT_EQ(read_bytes(file), c.cp1252) << c.utf8;
    }
}

TEST(SystemTextFile, AFolderThatIsNotThereFailsNamingTheFile) {
    wine_tests::TempFolder folder;
    // The "missing" folder is never created, so the write has no directory to create the file in.
    const std::filesystem::path file = folder.path() / "missing" / "log.txt";
    try {
        desktop::write_system_text_file(file, "text");
        FAIL() << "no failure";
    } catch (const desktop::TextFileError& e) {
        // The message must carry the path in its UTF-8 form, and the error code must be set.
        EXPECT_NE(std::string(e.what()).find(text::path_utf8(file)), std::string::npos) << e.what();
        EXPECT_NE(e.code().value(), 0);
    }
}

TEST(Win32SystemInfo, LanguageAndLocaleHaveTheProgramsForm) {
    desktop::win32::Win32SystemInfo info;
    const auto language = info.ui_language_id();
    ASSERT_TRUE(language.has_value());
    // The reported UI language must be the user's default UI language id, and it must map to a
    // name like "de_DE".
    EXPECT_EQ(*language, GetUserDefaultUILanguage());
    const auto name = text::locale_name_for_langid(*language);
    ASSERT_TRUE(name.has_value()) << std::hex << *language;
    EXPECT_TRUE(std::regex_match(*name, std::regex("[a-z]{2,3}_[A-Z]{2}"))) << *name;

    const auto locale = info.process_locale();
    ASSERT_TRUE(locale.has_value());
    // The process locale is one or more underscore-joined parts; a form with hyphens fails the
    // check after it.
    EXPECT_TRUE(std::regex_match(*locale, std::regex("[a-z]{2,3}(_[A-Za-z0-9]+)+"))) << *locale;
    EXPECT_EQ(locale->find('-'), std::string::npos);
    EXPECT_EQ(info.is_admin(), IsUserAnAdmin() != FALSE);
}

// A file type of its own whose open action starts the rehearsal editor on the file, so that the
// test sees the shell really opened it: the editor writes its record into the opened file.
class ShellOpen : public ::testing::Test {
protected:
    void SetUp() override {
        // The editor sits next to the test executable; the command passes "%1" as the record path,
        // so the shell substitutes the opened file and the editor writes into it.
        const std::wstring editor =
            (wine_tests::executable_folder() / "rehearsal_editor_win32.exe").wstring();
        const std::wstring command = L"\"" + editor + L"\" --title \"Opened by the shell\" --record \"%1\"";
        // Maps the ".zvopen" extension to the "zvopen.file" type; REG_SZ sizes are in bytes and
        // include the terminating null, as sizeof on the literal and (size + 1) * sizeof(wchar_t)
        // both do.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, L".zvopen", nullptr, REG_SZ, L"zvopen.file",
                                  sizeof(L"zvopen.file")),
                  ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetKeyValueW(HKEY_CLASSES_ROOT, L"zvopen.file\\shell\\open\\command", nullptr, REG_SZ,
                            command.c_str(), static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
    }
    void TearDown() override {
        // Both keys are removed so the registration does not outlast the test.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zvopen");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"zvopen.file");
    }
};

TEST_F(ShellOpen, OpensAFileWithItsAssociatedProgram) {
    wine_tests::TempFolder folder;
    const std::filesystem::path file = folder.path() / text::utf8_path("Übertragung.zvopen");
    // The file must exist for the shell to open it; the editor then replaces "log" with its
    // record.
    desktop::write_system_text_file(file, "log");

    desktop::win32::Win32Shell().open(file);

    // The editor started on the file empties it and records its start there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms for up to 20 s, since the shell starts the program without waiting for it.
    while (read_bytes(file).find("start mode=single") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(read_bytes(file).find("start mode=single"), std::string::npos)
        << "the associated program did not start";
    // The class and title are the editor's default class and the title given on the command line,
    // so this finds only the window the shell started.
    if (HWND opened = FindWindowW(L"Canopus.Edius.1", L"Opened by the shell"))
        PostMessageW(opened, WM_CLOSE, 0, 0);
}

TEST_F(ShellOpen, AMissingFileFailsNamingTheCallAndTheFile) {
    wine_tests::TempFolder folder;
    // Never created, so the shell has nothing to open and the call must fail.
    const std::filesystem::path file = folder.path() / "not there.zvopen";
    try {
        desktop::win32::Win32Shell().open(file);
        FAIL() << "no failure";
    } catch (const desktop::AutomationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("ShellExecuteW"), std::string::npos) << what;
        EXPECT_NE(what.find(text::path_utf8(file)), std::string::npos) << what;
    }
}

// The visible top-level windows on the desktop and their titles.
std::map<HWND, std::wstring> shown_windows() {
    std::map<HWND, std::wstring> windows;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t title[512] = {};
            if (IsWindowVisible(window) && GetWindowTextW(window, title, 512) > 0)
                (*reinterpret_cast<std::map<HWND, std::wstring>*>(data))[window] = title;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The run's folder shown in the file manager: the call succeeds and a window of the folder comes
// up. Which files it selects is Explorer's to show and not read here.
TEST(ShellShowInFolder, ShowsTheRunsFolder) {
    wine_tests::TempFolder temp;
    const std::filesystem::path folder = temp.path() / text::utf8_path("Lauf K\xc3\xb6ln");
    std::filesystem::create_directory(folder);
    const std::filesystem::path log = folder / "fcpxml_mc_cut_transfer_log_1700000000.txt";
    desktop::write_system_text_file(log, "log");
    desktop::write_system_text_file(folder / "fcpxml_mc_cut_transfer_resume.txt", "record");
    // Windows already shown before the call are skipped below, so an earlier window of the same
    // name cannot satisfy the test.
    const std::map<HWND, std::wstring> before = shown_windows();

    EXPECT_NO_THROW(desktop::win32::Win32Shell().show_in_folder(
        folder, {log, folder / "fcpxml_mc_cut_transfer_resume.txt", folder / "gone.csv"}));

    HWND opened = nullptr;
    std::wstring seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 100 ms for up to 30 s; "seen" is rebuilt each pass, so a failure reports the new
    // windows of the last pass.
    while (!opened && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seen.clear();
        for (const auto& [window, title] : shown_windows()) {
            if (before.count(window)) continue;
            seen += L"[" + title + L"] ";
            if (title.find(L"Lauf K\u00f6ln") != std::wstring::npos) opened = window;
        }
    }
    EXPECT_NE(opened, nullptr) << "no window of the folder; new windows: " << desktop::win32::narrow(seen);
    if (opened) PostMessageW(opened, WM_CLOSE, 0, 0);
}

TEST(ShellShowInFolder, AFolderThatIsNotThereFailsNamingIt) {
    wine_tests::TempFolder temp;
    // Never created, so the call must fail and name both itself and the folder.
    const std::filesystem::path folder = temp.path() / "not there";
    try {
        desktop::win32::Win32Shell().show_in_folder(folder, {folder / "log.txt"});
        FAIL() << "no failure";
    } catch (const desktop::AutomationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Shell::show_in_folder"), std::string::npos) << what;
        EXPECT_NE(what.find(text::path_utf8(folder)), std::string::npos) << what;
    }
}

TEST(ExecutablePath, IsThisTestProgram) {
    const std::filesystem::path path = desktop::executable_path();
    EXPECT_EQ(path.filename(), "win32_layer_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_TRUE(path.is_absolute());
}

// The backends and the catalogue put these words inside a sentence of their own.
TEST(SystemMessage, GivesTheSystemsWordsWithoutLineEndOrFullStop) {
    for (DWORD code : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION}) {
        const std::string words = text::win32::system_message(code);
        ASSERT_FALSE(words.empty()) << code;
        // The last character may be none of space, full stop, CR or LF, because the words are put
        // inside a sentence.
        EXPECT_EQ(std::string(" .\r\n").find(words.back()), std::string::npos) << '"' << words << '"';
        // For ERROR_ACCESS_DENIED this is "Shell::open: ShellExecuteW failed: error 5 (" followed
        // by the system's words and ")".
        EXPECT_EQ(desktop::win32::call_failure("Shell::open", "ShellExecuteW", code),
                  "Shell::open: ShellExecuteW failed: error " + std::to_string(code) + " (" + words + ")");
    }
    // A code that Windows has no words for gives the number alone.
    constexpr DWORD unknown = 0x2000FFFF;
    // No words come back for this code, and call_failure then drops the parenthesised part.
    EXPECT_EQ(text::win32::system_message(unknown), "");
    EXPECT_EQ(desktop::win32::call_failure("Shell::open", "ShellExecuteW", unknown),
              "Shell::open: ShellExecuteW failed: error " + std::to_string(unknown));
}

}  // namespace

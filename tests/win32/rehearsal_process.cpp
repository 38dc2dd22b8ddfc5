// The Win32 rehearsal editor in a process of its own or on a thread of the test's, and its record.
#include "rehearsal_process.h"

#include <future>
#include <stdexcept>
#include <thread>

#include "desktop/win32/wide_text.h"
#include "rehearsal_window.h"
#include "support/rehearsal_record.h"
#include "text/utf8_path.h"

namespace wine_tests {
namespace {

// The double quotes keep paths with spaces, such as the temporary folder's "Aufnahme Größe", as
// one argument.
std::wstring quoted(const std::wstring& arg) {
    return L"\"" + arg + L"\"";
}

// Passed to the callback through the LPARAM of EnumWindows.
struct ProcessWindowSearch {
    DWORD pid;
    HWND found = nullptr;
};

// Takes the first visible window of the process that has a menu; returning FALSE stops the
// enumeration there.
BOOL CALLBACK find_process_window(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<ProcessWindowSearch*>(search_address);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search.pid && IsWindowVisible(window) && GetMenu(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

TempFolder::TempFolder() {
    // The process id and the counter keep folders apart across processes and within one process.
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("zv_wine_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter));
    // A space and non-ASCII names put text-to-path conversion to the test.
    path_ = root_ / text::utf8_path("Aufnahme Größe") / text::utf8_path("Köln");
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path executable_folder() {
    // The buffer has room for the longest extended-length path Windows allows.
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // GetModuleFileNameW returns the number of characters it copied, so the string is cut to that
    // length.
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
}

RecordedEditor::RecordedEditor(const std::filesystem::path& folder) {
    // The per-process counter gives each editor its own record file within the folder.
    static int counter = 0;
    record_ = folder / ("record_" + std::to_string(++counter) + ".txt");
}

RehearsalEditor::RehearsalEditor(const std::filesystem::path& folder, Options options)
    : RecordedEditor(folder) {
    const std::filesystem::path exe = executable_folder() / "rehearsal_editor_win32.exe";
    // The command line repeats the program path as its first token. CreateProcessW may write into
    // this buffer, which is why command.data() is passed.
    std::wstring command = quoted(exe.wstring()) + L" --mode " + desktop::win32::widen(options.mode) +
                           L" --record " + quoted(record_.wstring()) + L" --title " +
                           quoted(desktop::win32::widen(options.title)) + L" --class " +
                           quoted(desktop::win32::widen(options.window_class));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_))
        throw std::runtime_error("cannot start " + text::path_utf8(exe) + ": error " +
                                 std::to_string(GetLastError()));
    // The "start" line comes after the window is shown.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms, for up to 20 s, until the record's first line is "start" and the window
    // can be found. If the process exits first, the loop stops early.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto lines = rehearsal_tests::record_events(record_);
        if (!lines.empty() && lines.front().rfind("start ", 0) == 0) {
            ProcessWindowSearch search{process_.dwProcessId};
            EnumWindows(find_process_window, reinterpret_cast<LPARAM>(&search));
            window_ = search.found;
            if (window_) return;
        }
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A destructor does not run for a constructor that throws, so the process is closed here
    // before throwing.
    close();
    throw std::runtime_error("the rehearsal editor did not come up");
}

RehearsalEditor::~RehearsalEditor() {
    close();
}

void RehearsalEditor::close() {
    // process_ is reset at the end of close(), so a second call returns here.
    if (!process_.hProcess) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    // The editor gets 5 s to exit after WM_CLOSE; after that it is terminated.
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    window_ = nullptr;
}

InProcessEditor::InProcessEditor(const std::filesystem::path& folder, Options options)
    : RecordedEditor(folder) {
    rehearsal::Options window_options;
    // Any mode other than "single" gives a dual-mode editor.
    window_options.single_mode = options.mode == "single";
    window_options.record = record_.wstring();
    window_options.title = desktop::win32::widen(options.title);
    window_options.window_class = desktop::win32::widen(options.window_class);
    std::promise<HWND> ready;
    std::future<HWND> window = ready.get_future();
    // `ready` is set exactly once: either by the callback once the main window exists, or with
    // nullptr if run_editor returns without calling it. Setting a promise twice would throw.
    thread_ = std::thread([window_options, &ready] {
        bool told = false;
        const int status = rehearsal::run_editor(window_options, [&](HWND main) {
            told = true;
            ready.set_value(main);
        });
        if (!told) ready.set_value(nullptr);
        (void)status;
    });
    // Blocks until the editor thread has set the promise one way or the other.
    window_ = window.get();
    if (!window_) {
        // Destroying a std::thread that is still joinable calls std::terminate, so the thread is
        // joined before throwing.
        thread_.join();
        throw std::runtime_error("the in-process rehearsal editor did not come up");
    }
}

InProcessEditor::~InProcessEditor() {
    close();
}

void InProcessEditor::close() {
    // After a join the thread is no longer joinable, so a second close() returns here.
    if (!thread_.joinable()) return;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    // Waits for run_editor on the editor thread to return.
    thread_.join();
    window_ = nullptr;
}

desktop::WindowHandle RecordedEditor::handle() const {
    // The HWND's bits become the numeric window id that the automation expects.
    return {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window_))};
}

std::vector<std::string> RecordedEditor::events() {
    DWORD_PTR ignored = 0;
    // SendMessageTimeoutW returns once the window has processed the message, or after 5 s, or at
    // once if the window is hung. Lines written before that point can then be read, and the
    // editor's "sync" lines are filtered out below.
    if (window_)
        SendMessageTimeoutW(window_, rehearsal::kSyncMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    std::vector<std::string> lines;
    for (std::string& line : rehearsal_tests::record_events(record_))
        if (line != "sync") lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> RecordedEditor::keys() {
    return rehearsal_tests::starting_with(events(), "key ");
}
std::vector<std::string> RecordedEditor::clicks() {
    return rehearsal_tests::starting_with(events(), "click ");
}

std::vector<std::string> RecordedEditor::wait_for(
    const std::function<bool(const std::vector<std::string>&)>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The record is read once before the check, so a condition that is already met returns without
    // sleeping. After the timeout the latest lines are returned anyway, and callers check their
    // content.
    std::vector<std::string> lines = events();
    while (!done(lines) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = events();
    }
    return lines;
}

void RecordedEditor::bring_to_front() {
    // SetForegroundWindow can be refused, so the wait confirms that the editor actually came to
    // the front.
    SetForegroundWindow(window_);
    if (!wait_for_foreground(window_))
        throw std::runtime_error("the rehearsal editor did not come to the front");
}

// Polls every 10 ms until `window` is the foreground window, and returns false once the timeout
// has passed.
bool wait_for_foreground(HWND window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (GetForegroundWindow() != window) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace wine_tests

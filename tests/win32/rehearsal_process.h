#pragma once
// Starts the Win32 rehearsal editor (beside the test executable) and reads what it recorded.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/editor_automation.h"

namespace wine_tests {

/// A fresh folder under the temporary folder whose name needs UTF-16 ("Aufnahme Größe/Köln"),
/// removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

/// The directory of the running test executable.
std::filesystem::path executable_folder();

/// Options of a rehearsal editor under test.
struct EditorOptions {
    std::string mode = "single";
    std::string title = "EDIUS";
    std::string window_class = "Canopus.Edius.1";
};

/// A running rehearsal editor and its record.
class RecordedEditor {
public:
    using Options = EditorOptions;
    virtual ~RecordedEditor() = default;

    HWND window() const { return window_; }
    desktop::WindowHandle handle() const;
    const std::filesystem::path& record_path() const { return record_; }

    /// The record's events without their timestamps, after recording all queued input.
    std::vector<std::string> events();
    /// Only the "key ..." events.
    std::vector<std::string> keys();
    /// Only the "click ..." events.
    std::vector<std::string> clicks();
    /// Waits up to `timeout` until `done` holds for events(); returns the last events() read.
    std::vector<std::string> wait_for(const std::function<bool(const std::vector<std::string>&)>& done,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Makes the editor the foreground window the way a user's click would, and waits for it.
    void bring_to_front();
    /// Closes the editor now and waits for it to end.
    virtual void close() = 0;

protected:
    RecordedEditor(const std::filesystem::path& folder);

    std::filesystem::path record_;
    HWND window_ = nullptr;
};

/// The rehearsal editor program in a process of its own.
class RehearsalEditor final : public RecordedEditor {
public:
    /// Starts the editor with its record file in `folder` and waits until its window is up.
    RehearsalEditor(const std::filesystem::path& folder, Options options);
    /// Closes the editor (WM_CLOSE, then TerminateProcess).
    ~RehearsalEditor() override;
    RehearsalEditor(const RehearsalEditor&) = delete;
    RehearsalEditor& operator=(const RehearsalEditor&) = delete;
    void close() override;

private:
    PROCESS_INFORMATION process_{};
};

/// The rehearsal editor's window on a thread of this process. Wine keeps a program's menus to
/// itself, so reading the mode menu item there needs the editor in the same process.
class InProcessEditor final : public RecordedEditor {
public:
    InProcessEditor(const std::filesystem::path& folder, Options options);
    ~InProcessEditor() override;
    InProcessEditor(const InProcessEditor&) = delete;
    InProcessEditor& operator=(const InProcessEditor&) = delete;
    void close() override;

private:
    std::thread thread_;
};

/// Waits up to `timeout` until `window` is the foreground window.
bool wait_for_foreground(HWND window, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace wine_tests

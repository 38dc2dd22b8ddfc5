#pragma once
// Fakes of every seam, for tests of the run sequence. Keys, pauses and focus calls go into one
// shared protocol, so that a test asserts their exact interleaving without waiting.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/desktop.h"

namespace fakes {

/// The ordered record of what reached the editor side: "focus", "key {F5}", "pause 0.1", "click Button2".
struct Protocol {
    std::vector<std::string> entries;
    /// Called after each entry is recorded; lets a test act mid-sequence (press Esc, say).
    std::function<void(const std::string& entry)> observer;
    void add(std::string entry) {
        entries.push_back(std::move(entry));
        if (observer) observer(entries.back());
    }
};

/// Answers dialogs from a script and records every dialog shown.
///
/// The preparation prompt appears in `shown` as the OK/Cancel box it replaces (kind "message",
/// its title and summary), so that a test of the whole run reads the dialogs in order alike; its
/// whole view is in `prompts`. It answers from `prompt_answers`, else from `message_answers`
/// (OK or Cancel, no shift, continuing when offered), else OK.
class ScriptedDialogs : public desktop::Dialogs {
public:
    struct Shown {
        std::string kind;         ///< "message", "folder", "yes_no" or "timeline"
        desktop::MessageBox box;  ///< text and title (for yes_no too); buttons/icon for message boxes
        std::string yes_label, no_label;
    };
    std::vector<Shown> shown;
    std::deque<desktop::Answer> message_answers;       ///< answers for OK/Cancel boxes; OK when empty
    std::deque<std::string> folder_answers;            ///< paths for the folder chooser; "" when empty
    std::deque<bool> yes_no_answers;                   ///< answers for Yes/No; false (Exit) when empty
    std::deque<desktop::PromptAnswer> prompt_answers;  ///< answers for the prompt, taken first
    /// Each prompt shown, whole; check_shift is kept, so a test can ask it.
    std::vector<desktop::PromptView> prompts;
    /// What each prompt's check_shift said of the shift in its answer (nullopt: accepted), the
    /// shift given to it as the text a user would type.
    std::vector<std::optional<std::string>> shift_refusals;
    /// How often "Check again" is pressed in each prompt that offers it, before it is answered.
    std::size_t check_again_presses = 0;
    /// Called before each press (with its index from 0), so that a test can open the editor.
    std::function<void(std::size_t press)> before_check_again;
    /// What each press put in the warning's place ("found: TEXT" or "missing: TEXT"), in order,
    /// over all prompts.
    std::vector<std::string> editor_checks;
    /// How often each prompt's write-layout button is pressed (with the answer's shift) before it
    /// answers; taken one per prompt, none when empty.
    std::deque<int> write_layout_presses;
    std::vector<std::string> write_layout_lines;            ///< what each press showed, in order
    std::vector<desktop::TimelineChoice> timeline_choices;  ///< each timeline chooser shown
    /// Rows chosen in the timeline chooser; nullopt is Cancel. The preselected row when empty.
    std::deque<std::optional<std::size_t>> timeline_answers;

    desktop::PromptAnswer prompt(const desktop::PromptView& view) override {
        prompts.push_back(view);
        shown.push_back({"message", {view.summary, view.title, desktop::Buttons::ok_cancel}, "", ""});
        desktop::PromptAnswer answer{desktop::PromptButton::ok, 0, view.resume.has_value()};
        if (!prompt_answers.empty()) {
            answer = prompt_answers.front();
            prompt_answers.pop_front();
        } else if (!message_answers.empty()) {
            if (message_answers.front() == desktop::Answer::cancel)
                answer.button = desktop::PromptButton::cancel;
            message_answers.pop_front();
        }
        // The user opens the editor (or not) and presses "Check again", as often as scripted.
        for (std::size_t press = 0; press < check_again_presses && view.editor_check; ++press) {
            if (before_check_again) before_check_again(press);
            const desktop::EditorLook look = view.editor_check->look_again();
            editor_checks.push_back((look.found ? "found: " : "missing: ") + look.text);
        }
        const int presses = write_layout_presses.empty() ? 0 : write_layout_presses.front();
        if (!write_layout_presses.empty()) write_layout_presses.pop_front();
        for (int press = 0; press < presses; ++press) {
            if (!view.write_layout_label || !view.write_layout)
                throw std::logic_error("scripted prompt presses a write-layout button it does not show");
            write_layout_lines.push_back(view.write_layout(answer.shift_frames));
        }
        // As in the dialog: a refused shift cannot leave it by OK or Export only.
        std::optional<std::string> refusal;
        if (view.check_shift) {
            const desktop::ShiftVerdict verdict = view.check_shift(std::to_string(answer.shift_frames));
            if (!verdict.frames) refusal = verdict.refusal;
        }
        shift_refusals.push_back(refusal);
        if (shift_refusals.back() && answer.button != desktop::PromptButton::cancel)
            throw std::logic_error("scripted prompt answer leaves by a button the refused shift disables");
        return answer;
    }
    std::optional<std::size_t> choose_timeline(const desktop::TimelineChoice& choice) override {
        timeline_choices.push_back(choice);
        shown.push_back({"timeline", {choice.text, choice.title, desktop::Buttons::ok_cancel}, "", ""});
        if (timeline_answers.empty()) return choice.preselected;
        auto row = timeline_answers.front();
        timeline_answers.pop_front();
        return row;
    }

    desktop::Answer message_box(const desktop::MessageBox& box) override {
        shown.push_back({"message", box, "", ""});
        if (box.buttons == desktop::Buttons::ok) return desktop::Answer::ok;
        if (message_answers.empty()) return desktop::Answer::ok;
        auto answer = message_answers.front();
        message_answers.pop_front();
        return answer;
    }
    std::string choose_folder(const std::string& message) override {
        shown.push_back({"folder", {message, "", desktop::Buttons::ok, desktop::Icon::none, false}, "", ""});
        if (folder_answers.empty()) return "";
        auto path = folder_answers.front();
        folder_answers.pop_front();
        return path;
    }
    bool yes_no(const std::string& text, const std::string& title, const std::string& yes_label,
                const std::string& no_label) override {
        shown.push_back(
            {"yes_no", {text, title, desktop::Buttons::ok, desktop::Icon::none, false}, yes_label, no_label});
        if (yes_no_answers.empty()) return false;
        bool answer = yes_no_answers.front();
        yes_no_answers.pop_front();
        return answer;
    }
};

/// An editor that exists only in memory.
class FakeEditor : public desktop::EditorAutomation {
public:
    explicit FakeEditor(Protocol& protocol) : protocol_(protocol) {}

    enum class Attach { found, not_found, ambiguous };
    enum class Menu { checked, unchecked, invalid_path, not_found, read_fails };
    Attach attach_result = Attach::found;
    Menu menu_result = Menu::checked;
    std::vector<std::string> controls{"Button2", "CtsGuiClass.Halview"};
    /// When set, every click fails with this AutomationError message.
    std::string click_failure;
    /// Answers of has_focus in order; true when the script is used up.
    std::deque<bool> focus_answers;
    desktop::IntegrityLevels levels{};
    std::vector<std::pair<std::string, std::string>> attach_calls;  ///< (title, class)
    std::vector<std::pair<std::string, std::string>> count_calls;   ///< (title, class) of count_windows
    std::vector<std::string> menu_paths;
    /// Title and class of the one editor window that is open; attach matches them exactly.
    std::string window_title = "EDIUS";
    std::string window_class_name = "Canopus.Edius.1";

    desktop::WindowHandle attach(const std::string& title, const std::string& window_class) override {
        attach_calls.emplace_back(title, window_class);
        if (attach_result == Attach::not_found) throw desktop::ElementNotFound("no window \"" + title + "\"");
        if (attach_result == Attach::ambiguous)
            throw desktop::ElementAmbiguous("two windows \"" + title + "\"");
        if (title != window_title || window_class != window_class_name)
            throw desktop::ElementNotFound("no window \"" + title + "\" of class " + window_class);
        return window;
    }
    /// As many windows as attach finds: none when it finds none, two when it finds several.
    std::size_t count_windows(const std::string& title, const std::string& window_class) override {
        count_calls.emplace_back(title, window_class);
        if (attach_result == Attach::not_found) return 0;
        if (attach_result == Attach::ambiguous) return 2;
        return title == window_title && window_class == window_class_name ? 1 : 0;
    }
    bool is_menu_item_checked(desktop::WindowHandle, const std::string& menu_path) override {
        menu_paths.push_back(menu_path);
        switch (menu_result) {
            case Menu::invalid_path:
                throw desktop::InvalidMenuPath("bad path " + menu_path);
            case Menu::not_found:
                throw desktop::ElementNotFound("no item " + menu_path);
            case Menu::read_fails:
                throw desktop::AutomationError("GetMenuItemCount failed");
            case Menu::checked:
                return true;
            case Menu::unchecked:
                return false;
        }
        return false;
    }
    void click_control(desktop::WindowHandle, const std::string& control) override {
        if (!click_failure.empty()) throw desktop::AutomationError(click_failure);
        for (const auto& name : controls)
            if (name == control) {
                protocol_.add("click " + control);
                return;
            }
        throw desktop::ElementNotFound("no control " + control);
    }
    void set_focus(desktop::WindowHandle) override { protocol_.add("focus"); }
    bool has_focus(desktop::WindowHandle) override {
        if (focus_answers.empty()) return true;
        bool answer = focus_answers.front();
        focus_answers.pop_front();
        return answer;
    }
    desktop::IntegrityLevels integrity_levels(desktop::WindowHandle) override { return levels; }

    desktop::WindowHandle window{0x4711};

private:
    Protocol& protocol_;
};

/// Records each key spec as "key <spec>"; still parses it, so a bad one fails as for real.
class RecordingKeyboard : public desktop::Keyboard {
public:
    explicit RecordingKeyboard(Protocol& protocol) : protocol_(protocol) {}
    void send(std::string_view spec) override {
        desktop::parse_key_spec(spec);
        protocol_.add("key " + std::string(spec));
    }
    void send_events(const std::vector<desktop::KeyEvent>&) override {}

private:
    Protocol& protocol_;
};

/// Records each pause as "pause <seconds>" without sleeping; a pause counted from a key's
/// hand-off records its full length, so the protocol shows the pause the editor is given. What
/// runs in a pause's last moments follows it in the protocol, as it comes before the next key.
class RecordingPause : public desktop::Pause {
public:
    explicit RecordingPause(Protocol& protocol) : protocol_(protocol) {}
    void sleep(double seconds) override {
        std::string text = std::to_string(seconds);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        protocol_.add("pause " + text);
    }
    void sleep_since(Moment, double seconds) override { sleep(seconds); }
    void sleep_since(Moment, double seconds, double, const std::function<void()>& last) override {
        sleep(seconds);
        last();
    }

private:
    Protocol& protocol_;
};

/// A listener that never hears anything by itself; tests call press() to simulate a key.
class FakeListener : public desktop::KeyListener {
public:
    bool running = false;
    int starts = 0, stops = 0;
    void start(std::function<void(desktop::PressedKey)> on_press) override {
        callback_ = std::move(on_press);
        running = true;
        ++starts;
    }
    void stop() override {
        if (running) ++stops;
        running = false;
    }
    void press(desktop::PressedKey key) {
        if (callback_) callback_(key);
    }

private:
    std::function<void(desktop::PressedKey)> callback_;
};

class FakeShell : public desktop::Shell {
public:
    std::vector<std::filesystem::path> opened;    ///< files opened, and folders shown
    std::vector<std::filesystem::path> selected;  ///< the files each shown folder was to select
    void open(const std::filesystem::path& file) override { opened.push_back(file); }
    void show_in_folder(const std::filesystem::path& folder,
                        const std::vector<std::filesystem::path>& files) override {
        opened.push_back(folder);
        selected.insert(selected.end(), files.begin(), files.end());
    }
};

class FakeSystemInfo : public desktop::SystemInfo {
public:
    std::optional<std::uint16_t> langid;
    std::optional<std::string> locale;
    bool admin = false;
    std::optional<std::filesystem::path> documents;
    std::optional<std::uint16_t> ui_language_id() const override { return langid; }
    std::optional<std::string> process_locale() const override { return locale; }
    bool is_admin() const override { return admin; }
    std::optional<std::filesystem::path> documents_folder() const override { return documents; }
};

/// Records what the progress window shows and when it closes, against the dialogs shown so far.
class RecordingProgress : public desktop::ProgressWindow {
public:
    explicit RecordingProgress(const ScriptedDialogs& dialogs) : dialogs_(dialogs) {}
    /// "show <text> | <done>" and "close after <n> dialogs" (only when it was up), in order.
    std::vector<std::string> events;
    std::vector<std::string> texts;  ///< the texts shown, in order
    bool up = false;
    void show(const desktop::Progress& progress) override {
        texts.push_back(progress.text);
        std::string done = std::to_string(progress.done);
        events.push_back("show " + progress.text + " | " + done.substr(0, done.find('.') + 3));
        up = true;
    }
    void close() override {
        if (up) events.push_back("close after " + std::to_string(dialogs_.shown.size()) + " dialogs");
        up = false;
    }

private:
    const ScriptedDialogs& dialogs_;
};

class FixedClock : public desktop::Clock {
public:
    std::chrono::system_clock::time_point time{std::chrono::seconds(1'700'000'000)};
    std::chrono::system_clock::time_point now() const override { return time; }
};

/// A fresh empty folder that is the current working directory for the object's lifetime.
class TempWorkingDir {
public:
    TempWorkingDir() : previous_(std::filesystem::current_path()) {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("zv_test_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
        path_ = std::filesystem::canonical(path_);
        std::filesystem::current_path(path_);
    }
    ~TempWorkingDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempWorkingDir(const TempWorkingDir&) = delete;
    TempWorkingDir& operator=(const TempWorkingDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

/// Every fake, wired together.
struct FakeDesktop {
    Protocol protocol;
    ScriptedDialogs dialogs;
    FakeEditor editor{protocol};
    RecordingKeyboard keyboard{protocol};
    RecordingPause pause{protocol};
    FakeListener listener;
    FakeShell shell;
    FakeSystemInfo system;
    FixedClock clock;
    RecordingProgress progress{dialogs};

    desktop::Desktop view() {
        return {dialogs, editor, keyboard, pause, listener, shell, system, clock, progress};
    }
};

}  // namespace fakes

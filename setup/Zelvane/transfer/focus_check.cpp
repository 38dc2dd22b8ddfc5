// The focus check before every key: the editor's window is given the focus and confirmed to have
// it, in the last moments of the previous key's pause.
#include "focus_check.h"

#include "Zelvane/base/console.h"
#include "edius_shogun.h"

namespace zelvane {
namespace {

// Long enough for a window manager to act on a focus request, short against a cut's 0.7 s.
constexpr double focus_retry_pause = 0.05;

// How long before a key's pause ends the focus is checked for the next key: enough for a check on a
// busy machine, short enough that nobody can move the focus in between.
constexpr double focus_lead = 0.005;

}  // namespace

void EDIUS_SHOGUN::EDIUS_set_focus(desktop::WindowHandle window) {
    desktop::EditorAutomation& editor = desktop_.editor;
    editor.set_focus(window);
    if (editor.has_focus(window)) return;
    desktop_.pause.sleep(focus_retry_pause);
    editor.set_focus(window);
    if (editor.has_focus(window)) return;
    throw FocusLost("the editor window did not take the keyboard focus");
}

FocusCheckedKeys::FocusCheckedKeys(EDIUS_SHOGUN& transfer, desktop::Desktop desktop)
    : transfer_(transfer), pause_(desktop.pause), keyboard_(desktop.keyboard) {}

void FocusCheckedKeys::ready_for_key(desktop::WindowHandle window, const std::function<bool()>& before) {
    const auto last = [&] {
        if (before && !before()) return;
        transfer_.EDIUS_set_focus(window);
        focus_ready_ = true;
    };
    if (!running_pause_) {
        last();
        return;
    }
    // The check runs in the previous key's pause, so that it does not lengthen the gap between
    // the two keys, and close enough to its end that it still holds for the next key.
    const RunningPause previous = *running_pause_;
    running_pause_.reset();
    pause_.sleep_since(previous.since, previous.seconds, focus_lead, last);
}

void FocusCheckedKeys::send_key(desktop::WindowHandle window, const std::string& spec, double delay,
                                const std::function<void()>& sent) {
    if (!focus_ready_) ready_for_key(window);
    focus_ready_ = false;
    const desktop::Pause::Moment handed = pause_.now();
    keyboard_.send(spec);
    running_pause_ = RunningPause{handed, delay};
    if (sent) sent();
}

void FocusCheckedKeys::finish_pause() {
    focus_ready_ = false;
    if (!running_pause_) return;
    const RunningPause previous = *running_pause_;
    running_pause_.reset();
    pause_.sleep_since(previous.since, previous.seconds);
}

void FocusCheckedKeys::jump_to_tc(desktop::WindowHandle window, const std::string& tc,
                                  const std::function<void()>& after_first_key) {
    send_key(window, "{F5}", transfer_.delay_mc, after_first_key);
    for (char c : tc) {
        if (c < '0' || c > '9') {
            // A separator sends nothing; the focus is checked for it all the same.
            transfer_.EDIUS_set_focus(window);
            continue;
        }
        const std::string& spec = EDIUS_SHOGUN::keydict.at(c - '0');
        console_line("send:", c, spec);
        send_key(window, spec, transfer_.delay_tc);
    }
    send_key(window, "{VK_RETURN}", transfer_.delay_mc);
}

void EDIUS_SHOGUN::EDIUS_jump_to_tc(desktop::WindowHandle window, const std::string& tc,
                                    const std::function<void()>& after_first_key) {
    // A call of its own waits out Enter's pause; the keying keeps its keys' pauses running instead.
    FocusCheckedKeys keys(*this, desktop_);
    keys.jump_to_tc(window, tc, after_first_key);
    keys.finish_pause();
}

}  // namespace zelvane

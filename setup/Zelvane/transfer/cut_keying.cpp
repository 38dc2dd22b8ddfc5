// Keying the cuts into EDIUS: the timecode on the keypad, then the camera switch, cut by cut.
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/timeline/timecode.h"
#include "edius_shogun.h"
#include "focus_check.h"
#include "text/utf8_path.h"
#include "transfer_log.h"

namespace zelvane {

const std::map<int, std::string> EDIUS_SHOGUN::keydict = {
    {0, "{VK_NUMPAD0}"}, {1, "{VK_NUMPAD1}"}, {2, "{VK_NUMPAD2}"}, {3, "{VK_NUMPAD3}"}, {4, "{VK_NUMPAD4}"},
    {5, "{VK_NUMPAD5}"}, {6, "{VK_NUMPAD6}"}, {7, "{VK_NUMPAD7}"}, {8, "{VK_NUMPAD8}"}, {9, "{VK_NUMPAD9}"},
};

namespace {

// Shortest text that reads back as the same double ("288.2", "25").
std::string decimal(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return std::to_string(value);
    return std::string(text, end);
}

// The keypad key of each cut's camera from `first` on. Every cut to be keyed is checked before
// the first key, so that a bad cut cannot leave the editor with half a cut keyed.
std::vector<std::string> camera_keys(const std::vector<Cut>& cuts, std::size_t first) {
    if (first > cuts.size())
        throw ProgramFault("the first cut to send is " + std::to_string(first + 1) + " of " +
                           std::to_string(cuts.size()));
    std::vector<std::string> keys;
    for (std::size_t i = first; i < cuts.size(); ++i) {
        const Cut& cut = cuts[i];
        // Cameras count from 1, so keypad 0 is none of them.
        auto key = EDIUS_SHOGUN::keydict.find(cut.camera);
        if (cut.camera < 1 || key == EDIUS_SHOGUN::keydict.end())
            throw Failure("cut " + std::to_string(i + 1) + ": camera " + std::to_string(cut.camera) +
                          " is none the keypad switches (1 to 9)");
        keys.push_back(key->second);
    }
    return keys;
}

}  // namespace

namespace {

// The pauses of one cut: eight digits and two halves of V at delay_tc, five keys at delay_mc.
double cut_seconds(double delay_tc, double delay_mc) {
    return 10 * delay_tc + 5 * delay_mc;
}

// Keeps the progress window up while the cuts are keyed, and off the screen for every dialog
// after them, however the keying ends. A window that cannot be shown is only reported: the
// transfer does not need it.
class ProgressShown {
public:
    explicit ProgressShown(desktop::ProgressWindow& window) : window_(window) {}
    ~ProgressShown() { close(); }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

    void show(const desktop::Progress& progress) {
        if (broken_) return;
        try {
            window_.show(progress);
        } catch (const std::exception& failure) {
            broken_ = true;
            console_line("progress window:", failure.what());
        }
    }
    void close() {
        try {
            window_.close();
        } catch (const std::exception& failure) {
            console_line("progress window:", failure.what());
        }
    }

private:
    desktop::ProgressWindow& window_;
    bool broken_ = false;
};

}  // namespace

namespace {

// What the user is told of a failure whose cause is known; "" for any other.
std::string known_cause(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const LogNotOpened& failed) {
        try {
            return fill_named("LOG_NOT_OPENED_MSG",
                              {{"reason", failed.what()}, {"path", text::path_utf8(failed.file)}});
        } catch (const CatalogueTextFault& fault) {
            return catalogue_fault_message(fault);
        }
    } catch (const CatalogueTextFault& fault) {
        return catalogue_fault_message(fault);
    } catch (...) {
        return "";
    }
}

}  // namespace

// One call of the keying: the cuts from `first` on into one window, the record of what reached
// it, and the progress window while it lasts.
class KeyingRun {
public:
    KeyingRun(EDIUS_SHOGUN& transfer, desktop::Desktop desktop, const std::vector<Cut>& cuts,
              const ExportsWriter& exports, desktop::WindowHandle window, std::size_t first,
              std::optional<ResumeRecord> resume, bool drop_frame)
        : transfer_(transfer),
          desktop_(desktop),
          sender_(transfer, desktop),
          cuts_(cuts),
          exports_(exports),
          window_(window),
          first_(first),
          drop_frame_(drop_frame),
          keys_(camera_keys(cuts, first)),
          record_(desktop.clock, transfer.run_folders()),
          progress_(desktop.progress) {
        if (first_ > 0 && first_ < cuts_.size()) record_.continues({first_ + 1, cuts_[first_].tc()});
        if (resume) {
            // Counted from cut 1: the cuts before `first` reached the editor in the run this
            // one continues.
            resume->cuts = cuts_.size();
            resume->sent = first_;
            resume->finished = false;
            resume->log.clear();
            record_.keep_resume(std::move(*resume));
        }
    }

    // Keys the cuts, writes the log and the exports of the same second beside it (a keying that
    // stopped still leaves the whole cut list for another way in), then shows the end of the
    // transfer; false when the keying stopped short or no log was written. The exports do not
    // decide it: the dialog tells of them.
    bool run() {
        record_.begin();
        const KeyingEnd end = key_cuts();
        const std::chrono::system_clock::time_point now = desktop_.clock.now();
        const LogOutcome log = record_.finish(now);
        std::string exports;
        if (exports_)
            exports = exports_(now, log.file ? std::optional(log.file->parent_path()) : std::nullopt);
        const std::size_t count = record_.timecodes().size();
        const bool logged = show_transfer_end(
            desktop_, {count, first_ + count, cuts_.size(), end.where, exports, record_.resume().has_value()},
            log);
        return logged && !end.failed;
    }

private:
    // How the keying ended: where it stopped short ("" at the end), and whether by a failure
    // rather than the user's Esc.
    struct KeyingEnd {
        std::string where;
        bool failed = false;
    };

private:
    // Where the keying stopped, before cut `index` was keyed or in it.
    std::string stop_place(const char* key, std::size_t index) const {
        if (index >= cuts_.size()) return "";
        return fill_named(key, {{"cut", std::to_string(index + 1)}, {"timecode", shown(index)}});
    }

    // Keys every cut until the last, an Esc or a failure.
    KeyingEnd key_cuts() {
        std::size_t index = first_;
        try {
            {
                // The platform's finer timer, for the keys only.
                const std::unique_ptr<desktop::PausePrecision> precision = desktop_.pause.hold_precision();
                for (; index < cuts_.size(); ++index)
                    if (!key_one_cut(index)) break;
                // The last key gets its whole pause before the log is closed and the finish dialog
                // comes.
                sender_.finish_pause();
            }
            progress_.close();
            // An Esc before a cut's first key: nothing of that cut reached the editor.
            return {stop_place("stopped before cut %(cut)s (%(timecode)s)", index), false};
        } catch (const FocusLost&) {
            // Keys typed into whatever took the focus would do harm there: stop keying, then tell
            // the user how many cuts did reach the editor and which one to check.
            stop_keying();
            transfer_.message_box_error(_("FOCUS_LOST_MSG"));
        } catch (const std::exception&) {
            stop_keying();
            report_keying_failure(transfer_, std::current_exception());
        }
        return {stop_place("stopped in cut %(cut)s (%(timecode)s)", index), true};
    }

    // Keys one cut; false, with nothing sent, when the user pressed Esc before it.
    bool key_one_cut(std::size_t index) {
        const Cut& cut = cuts_[index];
        bool stop = false;
        desktop::Progress shown;
        // What comes before the cut's first key runs in the last moments of the previous cut's
        // last pause, so that an Esc during that pause still counts.
        sender_.ready_for_key(window_, [&] {
            stop = transfer_.stopp.load();
            console_line("self.stopp", flag_text(stop));
            if (stop) return false;
            shown = progress_at(index);
            console_line("_timecode start,fps:", cut.tc(), decimal(cut.seconds()), decimal(cut.fps()));
            return true;
        });
        if (stop) {
            stop_keying();
            desktop_.dialogs.message_box({_("You click ESC, exit now."), _("Stopped"), desktop::Buttons::ok,
                                          desktop::Icon::none, false});
            return false;
        }
        const double delay_tc = transfer_.delay_tc, delay_mc = transfer_.delay_mc;
        if (!released_) {
            // A run killed between V's press and its release, or inside a camera key, left the key
            // held, and the system repeats it into whatever has the focus: let both go before the
            // first key. A release types nothing.
            released_ = true;
            sender_.send_key(window_, "{v up}", delay_tc);
            sender_.send_key(window_, "{VK_CONTROL up}", delay_tc);
        }
        // Repainted in the pause after the cut's first key, so that it costs no time.
        sender_.jump_to_tc(window_, cut.tc(), [&] { progress_.show(shown); });
        sender_.send_key(window_, "{F5}", delay_mc);
        sender_.send_key(window_, "{v down}", delay_tc);
        release_v(delay_tc);
        sender_.send_key(window_, "{F8}", delay_mc);
        // Logged the moment its last key is out, so that a run that dies during the pause still
        // names this cut.
        sender_.send_key(window_, "^" + keys_[index - first_], delay_mc, [&] { record_.add(cut.tc()); });
        return true;
    }

    void release_v(double delay) {
        try {
            sender_.send_key(window_, "{v up}", delay);
        } catch (...) {
            // V is held down: let it go, or the system repeats it into whatever window has the
            // focus now. A release types nothing.
            try {
                desktop_.keyboard.send("{v up}");
            } catch (const std::exception& failure) {
                console_line("cannot release V:", failure.what());
            }
            throw;
        }
    }

    // The progress shown while cut `index` is keyed; the time left counts the pauses of the cuts
    // still to come, this one included.
    desktop::Progress progress_at(std::size_t index) const {
        const double left =
            static_cast<double>(cuts_.size() - index) * cut_seconds(transfer_.delay_tc, transfer_.delay_mc);
        return {fill_named("PROGRESS_MSG", {{"cut", std::to_string(index + 1)},
                                            {"count", std::to_string(cuts_.size())},
                                            {"timecode", shown(index)},
                                            {"camera", std::to_string(cuts_[index].camera)},
                                            {"left", std::to_string(std::lround(left))}}),
                static_cast<double>(index) / static_cast<double>(cuts_.size())};
    }

    // Cut `index`'s timecode as the user reads it: ";" before the frames where frames are dropped.
    std::string shown(std::size_t index) const { return shown_timecode(cuts_[index].tc(), drop_frame_); }

    // Takes the progress window off the screen and waits out the last key's pause.
    void stop_keying() {
        progress_.close();
        sender_.finish_pause();
    }

public:
    // The cause where it is known, else the bare "Error occured"; debug mode adds the full report.
    static void report_keying_failure(EDIUS_SHOGUN& transfer, const std::exception_ptr& failure) {
        std::string message = known_cause(failure);
        if (message.empty() && !DEBUG) message = "Error occured";
        transfer.message_box_error(with_debug_report(std::move(message), failure));
    }

private:
    EDIUS_SHOGUN& transfer_;
    desktop::Desktop desktop_;
    FocusCheckedKeys sender_;  ///< the keys with their pauses, each once the focus is confirmed
    const std::vector<Cut>& cuts_;
    const ExportsWriter& exports_;  ///< writes the cut list files; empty for none
    desktop::WindowHandle window_;
    std::size_t first_;
    bool drop_frame_;
    std::vector<std::string> keys_;
    bool released_ = false;  ///< V and Ctrl were released before this run's first key
    TransferRecord record_;
    ProgressShown progress_;
};

void EDIUS_SHOGUN::EDIUS_send_tc_list(const std::vector<Cut>& cuts, desktop::WindowHandle window,
                                      std::size_t first) {
    send_cuts(cuts, {}, window, first, std::nullopt);
}

void EDIUS_SHOGUN::EDIUS_send_tc_list(const Preparation& preparation, desktop::WindowHandle window,
                                      const ExportsWriter& exports) {
    send_cuts(preparation.cuts, exports, window, preparation.first, preparation.resume,
              drops_frames(preparation.layout.clock.frame.nominal_rate(), preparation.layout.clock.format));
}

void EDIUS_SHOGUN::send_cuts(const std::vector<Cut>& cuts, const ExportsWriter& exports,
                             desktop::WindowHandle window, std::size_t first,
                             std::optional<ResumeRecord> resume, bool drop_frame) {
    bool whole = false;
    try {
        whole = KeyingRun(*this, desktop_, cuts, exports, window, first, std::move(resume), drop_frame).run();
    } catch (const Stop&) {
        throw;
    } catch (...) {
        // Nothing in the keying stops the run by itself, so whatever else arrives is a failure.
        KeyingRun::report_keying_failure(*this, std::current_exception());
        throw QuietStop{exit_status::transfer_failed};
    }
    if (!whole) throw QuietStop{exit_status::transfer_failed};
}

}  // namespace zelvane

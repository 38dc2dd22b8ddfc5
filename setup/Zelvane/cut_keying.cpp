// Keying the cuts into EDIUS: the timecode on the keypad, then the camera switch, cut by cut.
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "console.h"
#include "edius_shogun.h"
#include "globals.h"
#include "messages.h"
#include "text/utf8_path.h"
#include "transfer_log.h"

namespace zelvane {

const std::map<int, std::string> EDIUS_SHOGUN::keydict = {
    {0, "{VK_NUMPAD0}"}, {1, "{VK_NUMPAD1}"}, {2, "{VK_NUMPAD2}"}, {3, "{VK_NUMPAD3}"}, {4, "{VK_NUMPAD4}"},
    {5, "{VK_NUMPAD5}"}, {6, "{VK_NUMPAD6}"}, {7, "{VK_NUMPAD7}"}, {8, "{VK_NUMPAD8}"}, {9, "{VK_NUMPAD9}"},
};

namespace {

// One cut, checked and ready to key.
struct PlannedCut {
    double start;        // seconds
    std::string tc;      // start as timecode text
    std::string camera;  // keydict entry of the camera number
    int camera_number = 0;
};

// Shortest text that reads back as the same double ("288.2", "25").
std::string decimal(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return std::to_string(value);
    return std::string(text, end);
}

// Checks every cut before the first key, so that a bad cut cannot leave the editor with half a
// cut keyed. Throws naming the first bad cut.
std::vector<PlannedCut> plan_cuts(const EDIUS_SHOGUN& transfer, double& fps) {
    if (!transfer.num || !transfer.den) throw std::logic_error("no frame duration read");
    fps = static_cast<double>(*transfer.den) / static_cast<double>(*transfer.num);
    if (!std::isfinite(fps) || fps <= 0)
        throw std::domain_error("unusable frame duration " + std::to_string(*transfer.num) + "/" +
                                std::to_string(*transfer.den));
    if (!transfer.canopusedius) throw std::logic_error("no editor window attached");

    std::vector<PlannedCut> plan;
    // The reader's checked cuts carry their timecode text and camera already.
    if (transfer.cut_list) {
        for (std::size_t i = 0; i < transfer.cut_list->size(); ++i) {
            const Cut& cut = (*transfer.cut_list)[i];
            // Cameras count from 1, so keypad 0 is none of them.
            auto key = EDIUS_SHOGUN::keydict.find(cut.camera);
            if (cut.camera < 1 || key == EDIUS_SHOGUN::keydict.end())
                throw std::invalid_argument("cut " + std::to_string(i + 1) + ": camera " +
                                            std::to_string(cut.camera) +
                                            " is none the keypad switches (1 to 9)");
            plan.push_back({cut.seconds, cut.tc, key->second, cut.camera});
        }
        return plan;
    }
    if (!transfer.mc_clip_list) throw std::logic_error("no cut list read");
    for (std::size_t i = 0; i < transfer.mc_clip_list->size(); ++i) {
        const AttributeRecord& cut = (*transfer.mc_clip_list)[i];
        try {
            PlannedCut planned;
            planned.start = EDIUS_SHOGUN::_get_float(cut.at("start"));
            planned.tc = EDIUS_SHOGUN::_timecode(planned.start, fps);
            const std::string& name = cut.at("name");
            if (!transfer.mc_angle_dict) throw std::logic_error("no angle numbering read");
            auto angle = transfer.mc_angle_dict->find(name);
            if (angle == transfer.mc_angle_dict->end())
                throw std::out_of_range("\"" + name + "\" is no angle name");
            auto key = EDIUS_SHOGUN::keydict.find(angle->second);
            if (key == EDIUS_SHOGUN::keydict.end())
                throw std::out_of_range("camera " + std::to_string(angle->second) + " of \"" + name +
                                        "\" has no keypad digit");
            planned.camera = key->second;
            planned.camera_number = angle->second;
            plan.push_back(std::move(planned));
        } catch (const std::exception& e) {
            throw std::invalid_argument("cut " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return plan;
}

}  // namespace

namespace {

// How long before a key's pause ends the focus is checked for the next key: enough for a check on a
// busy machine, short enough that nobody can move the focus in between.
constexpr double focus_lead = 0.005;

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

void EDIUS_SHOGUN::ready_for_key(const std::function<bool()>& before) {
    const auto last = [&] {
        if (before && !before()) return;
        EDIUS_set_focus();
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
    desktop_.pause.sleep_since(previous.since, previous.seconds, focus_lead, last);
}

void EDIUS_SHOGUN::send_key(const std::string& spec, double delay, const std::function<void()>& sent) {
    if (!focus_ready_) ready_for_key();
    focus_ready_ = false;
    const desktop::Pause::Moment handed = desktop_.pause.now();
    desktop_.keyboard.send(spec);
    running_pause_ = RunningPause{handed, delay};
    if (sent) sent();
}

void EDIUS_SHOGUN::finish_pause() {
    focus_ready_ = false;
    if (!running_pause_) return;
    const RunningPause previous = *running_pause_;
    running_pause_.reset();
    desktop_.pause.sleep_since(previous.since, previous.seconds);
}

void EDIUS_SHOGUN::EDIUS_jump_to_tc(const std::string& tc, const std::function<void()>& after_first_key) {
    send_key("{F5}", delay_mc, after_first_key);
    for (char c : tc) {
        if (c < '0' || c > '9') {
            // A separator sends nothing; the focus is checked for it all the same.
            EDIUS_set_focus();
            continue;
        }
        const std::string& spec = keydict.at(c - '0');
        console_line("send:", c, spec);
        send_key(spec, delay_tc);
    }
    send_key("{VK_RETURN}", delay_mc);
}

namespace {

// What the user is told of a failure whose cause is known; "" for any other.
std::string known_cause(std::exception_ptr failure) {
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

void EDIUS_SHOGUN::EDIUS_send_tc_list() {
    // The cause where it is known, else the bare "Error occured"; debug mode adds the full report.
    const auto report_failure = [this](std::exception_ptr failure) {
        std::string message = known_cause(failure);
        if (DEBUG) {
            const std::string report = full_report(failure);
            console_line(report);
            message += (message.empty() ? "" : "\n\n") + report;
        } else if (message.empty()) {
            message = "Error occured";
        }
        message_box_error(message);
    };

    try {
        double fps = 0;
        const std::vector<PlannedCut> plan = plan_cuts(*this, fps);

        // Only cuts whose keys all went out with the focus confirmed; a cut cut short is not listed.
        TransferRecord record(desktop_.clock, desktop_.system.documents_folder());
        record.begin();
        ProgressShown progress(desktop_.progress);
        std::string stopped_in;
        const double per_cut = cut_seconds(delay_tc, delay_mc);
        std::size_t index = 0;
        try {
            // The platform's finer timer, for the keying only.
            const std::unique_ptr<desktop::PausePrecision> precision = desktop_.pause.hold_precision();
            for (; index < plan.size(); ++index) {
                const PlannedCut& cut = plan[index];
                bool stop = false;
                desktop::Progress shown;
                // What comes before the cut's first key runs in the last moments of the previous
                // cut's last pause, so that an Esc during that pause still counts.
                ready_for_key([&] {
                    stop = stopp.load();
                    console_line("self.stopp", flag_text(stop));
                    if (stop) return false;
                    const double left = static_cast<double>(plan.size() - index) * per_cut;
                    shown = {fill_named("PROGRESS_MSG", {{"cut", std::to_string(index + 1)},
                                                         {"count", std::to_string(plan.size())},
                                                         {"timecode", cut.tc},
                                                         {"camera", std::to_string(cut.camera_number)},
                                                         {"left", std::to_string(std::lround(left))}}),
                             static_cast<double>(index) / static_cast<double>(plan.size())};
                    console_line("_timecode start,fps:", cut.tc, decimal(cut.start), decimal(fps));
                    return true;
                });
                if (stop) {
                    progress.close();
                    finish_pause();
                    desktop_.dialogs.message_box({_("You click ESC, exit now."), _("Finished"),
                                                  desktop::Buttons::ok, desktop::Icon::none, false});
                    break;
                }
                // Repainted in the pause after the cut's first key, so that it costs no time.
                EDIUS_jump_to_tc(cut.tc, [&] { progress.show(shown); });
                send_key("{F5}", delay_mc);
                send_key("{v down}", delay_tc);
                try {
                    send_key("{v up}", delay_tc);
                } catch (...) {
                    // V is held down: let it go, or the system repeats it into whatever window
                    // has the focus now. A release types nothing.
                    try {
                        desktop_.keyboard.send("{v up}");
                    } catch (const std::exception& failure) {
                        console_line("cannot release V:", failure.what());
                    }
                    throw;
                }
                send_key("{F8}", delay_mc);
                // Logged the moment its last key is out, so that a run that dies during the pause
                // still names this cut.
                send_key("^" + cut.camera, delay_mc, [&] { record.add(cut.tc); });
            }
        } catch (const FocusLost&) {
            // Keys typed into whatever took the focus would do harm there: stop keying, then tell
            // the user how many cuts did reach the editor and which one to check.
            progress.close();
            finish_pause();
            message_box_error(_("FOCUS_LOST_MSG"));
            stopped_in = fill_named("stopped in cut %(cut)s (%(timecode)s)",
                                    {{"cut", std::to_string(index + 1)}, {"timecode", plan[index].tc}});
        } catch (const std::exception&) {
            progress.close();
            finish_pause();
            report_failure(std::current_exception());
            stopped_in = fill_named("stopped in cut %(cut)s (%(timecode)s)",
                                    {{"cut", std::to_string(index + 1)}, {"timecode", plan[index].tc}});
        }
        // The last key gets its whole pause before the log is closed and the finish dialog comes.
        finish_pause();
        progress.close();

        const LogOutcome log = record.finish();
        const bool logged = show_transfer_end(desktop_, record.timecodes().size(), log, stopped_in);
        if (!logged || !stopped_in.empty()) throw QuietStop{exit_status::transfer_failed};
    } catch (const QuietStop&) {
        throw;
    } catch (...) {
        report_failure(std::current_exception());
        throw QuietStop{exit_status::transfer_failed};
    }
}

}  // namespace zelvane

// Keying the cuts into EDIUS: the timecode on the keypad, then the camera switch, cut by cut.
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "console.h"
#include "edius_shogun.h"
#include "globals.h"
#include "messages.h"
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
            auto key = EDIUS_SHOGUN::keydict.find(cut.camera);
            if (key == EDIUS_SHOGUN::keydict.end())
                throw std::invalid_argument("cut " + std::to_string(i + 1) + ": camera " +
                                            std::to_string(cut.camera) + " has no keypad digit");
            plan.push_back({cut.seconds, cut.tc, key->second});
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
            plan.push_back(std::move(planned));
        } catch (const std::exception& e) {
            throw std::invalid_argument("cut " + std::to_string(i + 1) + ": " + e.what());
        }
    }
    return plan;
}

}  // namespace

void EDIUS_SHOGUN::EDIUS_jump_to_tc(const std::string& tc) {
    EDIUS_set_focus();
    desktop_.keyboard.send("{F5}");
    desktop_.pause.sleep(delay_mc);
    for (char c : tc) {
        EDIUS_set_focus();
        if (c < '0' || c > '9') continue;
        const std::string& spec = keydict.at(c - '0');
        console_line("send:", c, spec);
        desktop_.keyboard.send(spec);
        desktop_.pause.sleep(delay_tc);
    }
    desktop_.keyboard.send("{VK_RETURN}");
    desktop_.pause.sleep(delay_mc);
}

void EDIUS_SHOGUN::EDIUS_send_tc_list() {
    const auto report_failure = [this](std::exception_ptr failure) {
        if (DEBUG) {
            const std::string report = full_report(failure);
            console_line(report);
            message_box_error(report);
        } else {
            message_box_error("Error occured");
        }
    };

    try {
        double fps = 0;
        const std::vector<PlannedCut> plan = plan_cuts(*this, fps);

        // Only cuts whose keys all went out; a cut cut short by a lost focus is not listed.
        std::vector<std::string> sent;
        try {
            for (const PlannedCut& cut : plan) {
                const bool stop = stopp.load();
                console_line("self.stopp", flag_text(stop));
                if (stop) {
                    desktop_.dialogs.message_box({_("You click ESC, exit now."), _("Finished"),
                                                  desktop::Buttons::ok, desktop::Icon::none, false});
                    break;
                }
                console_line("_timecode start,fps:", cut.tc, decimal(cut.start), decimal(fps));
                EDIUS_jump_to_tc(cut.tc);
                desktop_.keyboard.send("{F5}");
                desktop_.pause.sleep(delay_mc);
                desktop_.keyboard.send("{v down}");
                desktop_.pause.sleep(delay_tc);
                desktop_.keyboard.send("{v up}");
                desktop_.pause.sleep(delay_tc);
                desktop_.keyboard.send("{F8}");
                desktop_.pause.sleep(delay_mc);
                desktop_.keyboard.send("^" + cut.camera);
                desktop_.pause.sleep(delay_mc);
                sent.push_back(cut.tc);
            }
        } catch (const FocusLost&) {
            // Keys typed into whatever took the focus would do harm there: stop keying, then tell
            // the user how many cuts did reach the editor.
            report_failure(std::current_exception());
        }

        const std::filesystem::path log = write_transfer_log(desktop_.clock, sent);
        show_finish_dialog(desktop_, sent.size(), log);
    } catch (const QuietStop&) {
        throw;
    } catch (...) {
        report_failure(std::current_exception());
    }
}

}  // namespace zelvane

// The format hint and the preparation prompt.
#include "project_prompt.h"

#include "console.h"
#include "messages.h"
#include "text/ascii_case.h"

namespace zelvane {
namespace {

// Compares ASCII-lowercased text, so a text shorter than the prefix never matches.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           text::ascii_lower(text.substr(0, prefix.size())) == text::ascii_lower(prefix);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Only the first record's name is used; list_.at(0) throws std::out_of_range for an empty list.
std::string EDIUS_SHOGUN::EDIUS_get_timeline_hints(const std::vector<AttributeRecord>& list_) {
    std::string name = list_.at(0).at("name");
    constexpr std::string_view prefix = "FFVideoFormat";
    if (starts_with_ignoring_case(name, prefix)) name.erase(0, prefix.size());

    // The leftmost match of (\d*)([p,i])(\d*), found in one scan: a match starts where the run
    // of digits before the first p, comma or i starts.
    const std::size_t mark = name.find_first_of("p,i");
    // Only lowercase p and i are marks, so a name without p, comma or i yields no hint.
    if (mark == std::string::npos) return "";
    std::size_t first = mark;
    while (first > 0 && is_digit(name[first - 1])) --first;
    std::size_t last = mark + 1;
    while (last < name.size() && is_digit(name[last])) ++last;

    // Example: "FFVideoFormat1080p2997" becomes "1080p2997". The mark is at 4 and first at 0. Rate
    // "2997" becomes 29.97, giving "'1080p 29.97'"; "720p50" gives "'720p 50'".
    std::string rate = name.substr(mark + 1, last - mark - 1);
    // Four digits are a rate with two decimals (2997 → 29.97); the decimal mark is the catalogue's.
    if (rate.size() == 4) rate = rate.substr(0, 2) + _(".") + rate.substr(2);
    return "'" + name.substr(first, mark - first) + name[mark] + " " + rate + "'";
}

std::string frame_rate_text(FrameDuration frame) {
    // Thousandths of a frame a second, rounded half to even: den / (num / 1000).
    const std::int64_t thousandths = FrameDuration{frame.num, 1000}.frame_index(RationalTime{frame.den, 1});
    // Example: 1001/30000 yields frame_index 29970 for 30000 seconds of 1.001-second frames. That
    // gives "29" plus "97" after trimming, so 29.97.
    std::string text = std::to_string(thousandths / 1000);
    // Adding 1000 and dropping the leading digit zero-pads the remainder to three digits. For
    // 25000 this gives "000", which trims to nothing, so the result is "25".
    std::string decimals = std::to_string(1000 + thousandths % 1000).substr(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) text += _(".") + decimals;
    return text;
}

std::string preparation_prompt_text(const PreparationFacts& facts) {
    std::string lines;
    for (const AngleLine& angle : facts.angles) {
        if (!lines.empty()) lines += '\n';
        // A missing clip is shown as the catalogue's "no clip found" text.
        lines += fill_positional("Track Cam %s: please put clip %s",
                                 {std::to_string(angle.camera), angle.clip.value_or(_("no clip found"))});
        lines += " " + fill_positional("(angle %s)", {angle.angle});
    }
    std::string cameras;
    for (int camera : facts.cameras) cameras += (cameras.empty() ? "" : ", ") + std::to_string(camera);
    // Without a format name the hint is empty, and EDIUS_get_timeline_hints is not called.
    const std::string hint =
        facts.format_name
            ? EDIUS_SHOGUN::EDIUS_get_timeline_hints({AttributeRecord{{{"name", *facts.format_name}}}})
            : "";
    const bool drop = drops_frames(facts.frame.nominal_rate(), facts.timecode_format);
    const text::NamedValues values{
        {"project_settings", hint},
        {"track_assign", lines},
        {"timecode_start", facts.timecode_start},
        {"timeline", facts.timeline},
        {"frame_rate", frame_rate_text(facts.frame)},
        {"timecode_format",
         drop ? _("drop frame: set the EDIUS project's timecode to drop frame") : _("non-drop frame")},
        {"cut_count", std::to_string(facts.cut_count)},
        {"first_cut", facts.first_cut},
        {"last_cut", facts.last_cut},
        {"cameras", cameras},
        {"not_transferred", std::to_string(facts.not_transferred)},
    };
    // Both catalogue texts are filled from the same named values and joined by a blank line.
    return fill_named("TIMELINE_DETAILS", values) + "\n\n" +
           fill_named("Please open EDIUS. Create project", values);
}

void preparation_prompt(desktop::Dialogs& dialogs, const PreparationFacts& facts) {
    std::string message = preparation_prompt_text(facts);
    desktop::Answer answer = dialogs.message_box(
        {message, _("Please read carefully"), desktop::Buttons::ok_cancel, desktop::Icon::none, false});
    // The answer is printed before a Cancel stops the run. Any answer other than OK, including
    // closing the box, counts as Cancel.
    console_line("ret", answer == desktop::Answer::ok ? "OK" : "Cancel");
    if (answer != desktop::Answer::ok) throw QuietStop{exit_status::done};
}

}  // namespace zelvane

// The format hint, the track assignment and the preparation prompt.
#include "project_prompt.h"

#include <regex>

#include "console.h"
#include "messages.h"
#include "translator/text_format.h"

namespace zelvane {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::string EDIUS_SHOGUN::EDIUS_get_timeline_hints(const std::vector<AttributeRecord>& list_) {
    std::string name = list_.at(0).at("name");
    constexpr std::string_view prefix = "FFVideoFormat";
    if (starts_with_ignoring_case(name, prefix)) name.erase(0, prefix.size());

    static const std::regex pattern("(\\d*)([p,i])(\\d*)");
    std::smatch match;
    if (!std::regex_search(name, match, pattern)) return "";

    std::string rate = match[3].str();
    // Four digits are a rate with two decimals (2997 → 29.97); the decimal mark is the catalogue's.
    if (rate.size() == 4) rate = rate.substr(0, 2) + _(".") + rate.substr(2);
    return "'" + match[1].str() + match[2].str() + " " + rate + "'";
}

std::string track_assignment(const AngleNumbers& angles, const AssetSources& assets) {
    std::string lines;
    // AngleNumbers is ordered by std::string comparison, which is the character-code order.
    for (const auto& [angle, camera] : angles) {
        auto asset = assets.find(angle);
        if (asset == assets.end()) throw std::out_of_range("no asset named \"" + angle + "\" for its angle");
        if (!lines.empty()) lines += '\n';
        lines += translator::format_positional(_("Track Cam %s: please put clip %s"),
                                               {std::to_string(camera), asset->second});
    }
    return lines;
}

std::string project_prompt_text(const AttributeRecord& format, const AngleNumbers& angles,
                                const AssetSources& assets, const std::string& timecode_start) {
    return translator::format_named(_("Please open EDIUS. Create project"),
                                    {{"project_settings", EDIUS_SHOGUN::EDIUS_get_timeline_hints({format})},
                                     {"track_assign", track_assignment(angles, assets)},
                                     {"timecode_start", timecode_start}});
}

void project_prompt(desktop::Dialogs& dialogs, const AttributeRecord& format, const AngleNumbers& angles,
                    const AssetSources& assets, const std::string& timecode_start) {
    std::string message = project_prompt_text(format, angles, assets, timecode_start);
    desktop::Answer answer = dialogs.message_box(
        {message, _("Please read carefully"), desktop::Buttons::ok_cancel, desktop::Icon::none, false});
    console_line("ret", answer == desktop::Answer::ok ? "OK" : "Cancel");
    if (answer != desktop::Answer::ok) throw QuietStop{exit_status::done};
}

}  // namespace zelvane

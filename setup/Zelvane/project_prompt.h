#pragma once
// The prompt that tells the user how to prepare the EDIUS project before any keystroke is sent.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "desktop/dialogs.h"
#include "edius_shogun.h"
#include "layout.h"
#include "timecode.h"

namespace zelvane {

/// One angle line of the preparation prompt.
struct AngleLine {
    int camera = 0;
    std::string angle;                ///< the angle's name
    std::optional<std::string> clip;  ///< the clip to put on its track; absent when none is found
};

/// What the preparation prompt tells the user, as the reader found it.
struct PreparationFacts {
    std::optional<std::string> format_name;  ///< the timeline format's name, for the hint
    std::string timeline;                    ///< the timeline's (project's) name
    FrameDuration frame;
    TimecodeFormat timecode_format = TimecodeFormat::ndf;
    std::string timecode_start;
    std::vector<AngleLine> angles;  ///< in the order shown
    std::size_t cut_count = 0;
    std::string first_cut, last_cut;    ///< timecodes of the first and the last cut
    std::vector<int> cameras;           ///< the cameras the cuts use, ascending
    std::size_t not_transferred = 0;    ///< mc-clips of the file that are not the timeline's cuts
    TimelineLayout layout;              ///< every cut and every camera clip, where it lies
    std::vector<std::string> warnings;  ///< one line each, shown before OK
};

/// The frame rate as text with up to three decimals and the catalogue's decimal mark
/// (1001/30000 gives 29.97, 1001/24000 gives 23.976, 100/2500 gives 25).
std::string frame_rate_text(FrameDuration frame);

/// The prompt's text: _("TIMELINE_DETAILS") with the timeline, rate, timecode kind and cuts, then
/// _("Please open EDIUS. Create project") with its three named values (and the new ones, which a
/// catalogue text may use too). Throws CatalogueTextFault for placeholders that do not fit.
std::string preparation_prompt_text(const PreparationFacts& facts);

/// Shows preparation_prompt_text in an OK/Cancel box titled _("Please read carefully") and prints
/// "ret" with the answer. Returns on OK; throws QuietStop 0 on Cancel.
void preparation_prompt(desktop::Dialogs& dialogs, const PreparationFacts& facts);

}  // namespace zelvane

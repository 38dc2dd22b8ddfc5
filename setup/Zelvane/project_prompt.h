#pragma once
// The prompt that tells the user how to prepare the EDIUS project before any keystroke is sent.
#include <map>
#include <string>

#include "desktop/dialogs.h"
#include "edius_shogun.h"

namespace zelvane {

/// Asset name → asset src.
using AssetSources = std::map<std::string, std::string>;

/// One line _("Track Cam %s: please put clip %s") per angle, in ascending order of the angle
/// names, joined by "\n". Throws std::out_of_range for an angle whose name no asset carries.
std::string track_assignment(const AngleNumbers& angles, const AssetSources& assets);

/// The prompt's text: _("Please open EDIUS. Create project") filled with the named values
/// project_settings, track_assign and timecode_start. Throws translator::FormatError when the
/// catalogue text's placeholders do not match them.
std::string project_prompt_text(const AttributeRecord& format, const AngleNumbers& angles,
                                const AssetSources& assets, const std::string& timecode_start);

/// Shows the prompt in an OK/Cancel box titled _("Please read carefully") and prints "ret" with
/// the answer. Returns on OK; throws QuietStop 0 on Cancel.
void project_prompt(desktop::Dialogs& dialogs, const AttributeRecord& format, const AngleNumbers& angles,
                    const AssetSources& assets, const std::string& timecode_start);

}  // namespace zelvane

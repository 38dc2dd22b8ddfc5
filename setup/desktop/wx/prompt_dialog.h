#pragma once
// The preparation prompt and the timeline chooser as wx dialogs.
#include <cstddef>
#include <optional>

#include "desktop/dialogs.h"

namespace desktop::wxui {

/// Shows the preparation prompt modally and returns the answer.
PromptAnswer show_prompt(const PromptView& view);

/// Shows the timeline chooser modally; nullopt for Cancel or for a list without rows.
std::optional<std::size_t> show_timeline_chooser(const TimelineChoice& choice);

}  // namespace desktop::wxui

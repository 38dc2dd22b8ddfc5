#pragma once
// The cuts the reader gives for the fixture fcpxml/three_cuts_25p.fcpxml, written out, so that
// tests which cannot link the reader (the Wine layer) key exactly what the program would key.
// A native reader test holds this table to the file.
#include <vector>

#include "Zelvane/transfer/edius_shogun.h"

namespace rehearsal_tests {

/// The fixture's name under the fixtures' fcpxml folder.
inline constexpr const char* kThreeCutsFixture = "three_cuts_25p.fcpxml";

/// 25 frames per second, non-drop.
inline const zelvane::FrameClock k25p{{1, 25}, zelvane::TimecodeFormat::ndf};

/// Its cuts at 25 frames per second: 00:00:00:00, 00:04:48:05 (7205/25 s is 288.2 s) and
/// 01:00:01:00.
inline const std::vector<zelvane::Cut> kThreeCuts = {
    {0, 1, k25p},
    {7205, 2, k25p},
    {90025, 3, k25p},
};

}  // namespace rehearsal_tests

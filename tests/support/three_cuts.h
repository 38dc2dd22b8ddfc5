#pragma once
// The cuts the reader gives for the fixture fcpxml/three_cuts_25p.fcpxml, written out, so that
// tests which cannot link the reader (the Wine layer) key exactly what the program would key.
// A native reader test holds this table to the file.
#include <vector>

#include "Zelvane/transfer/edius_shogun.h"

namespace rehearsal_tests {

/// The fixture's name under the fixtures' fcpxml folder.
inline constexpr const char* kThreeCutsFixture = "three_cuts_25p.fcpxml";

/// Its cuts at 25 frames per second; 7205/25 s is 288.2 s.
inline const std::vector<zelvane::Cut> kThreeCuts = {
    {"00:00:00:00", 1, 0.0, 25.0},
    {"00:04:48:05", 2, 288.2, 25.0},
    {"01:00:01:00", 3, 3601.0, 25.0},
};

}  // namespace rehearsal_tests

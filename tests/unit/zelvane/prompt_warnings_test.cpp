// The prompt's warnings, from hand-made layouts.
#include "Zelvane/timeline/prompt_warnings.h"

#include <gtest/gtest.h>

namespace {

// Builds a cut that starts at `frame` and always ends ten frames later. Its angle is named "Cam N"
// after the camera. By default it has a picture and an empty audio_camera, which is the shape the
// "no sound at all" row uses.
zelvane::TimelineCut cut(std::int64_t frame, int camera, bool video = true, std::optional<int> audio = {}) {
    zelvane::TimelineCut c;
    c.frame = frame;
    // Ten frames is enough for the table rows; tests that need longer spans overwrite end_frame
    // afterwards (see `lasting` and four_segments).
    c.end_frame = frame + 10;
    c.camera = camera;
    c.angle = "Cam " + std::to_string(camera);
    c.has_video = video;
    c.audio_camera = audio;
    return c;
}

// Each row gives a clock, a start frame, cuts and a segment count, and expects the exact warning
// list in order. In every row the camera-count line follows the picture, start and segment lines
// and precedes the sound-mode lines.
TEST(PromptWarnings, SaysWhatTheUserMustKnowOneLineEach) {
    // At {100, 2500} a frame lasts 1/25 s, so frame 25 is labelled 00:00:01:00. The {1001, 30000}
    // clock runs at about 29.97 frames a second, with drop-frame labels.
    const zelvane::FrameClock df{{1001, 30000}, zelvane::TimecodeFormat::df};
    const zelvane::FrameClock ndf{{100, 2500}, zelvane::TimecodeFormat::ndf};
    // `segments` is given by hand here rather than computed by number_segments, so the segment
    // warning depends only on this count.
    const struct {
        const char* what;
        zelvane::FrameClock clock;
        std::int64_t start;
        std::vector<zelvane::TimelineCut> cuts;
        std::size_t segments;
        std::vector<std::string> warnings;
    } cases[] = {
        {"one camera, nothing else",
         ndf,
         0,
         {cut(0, 1)},
         1,
         {"Set the EDIUS multicam to show at least 1 cameras: the cuts switch to cameras 1."}},
        // The audio-only angle is told once, at its first cut.
        {"audio-only live angle",
         ndf,
         0,
         {cut(0, 1), cut(25, 4, false), cut(50, 4, false)},
         1,
         {"Camera 4 (angle \"Cam 4\") has no picture, but it is live from cut 2 at 00:00:01:00: EDIUS shows "
          "no "
          "picture there.",
          "Set the EDIUS multicam to show at least 4 cameras: the cuts switch to cameras 1, 4."}},
        // Drop-frame labels with ";": start 01:00:00;00 is frame 107892.
        {"cuts before the start",
         df,
         107892,
         {cut(107800, 2), cut(107850, 1), cut(107900, 2)},
         1,
         {"2 cuts lie before the start timecode 01:00:00;00, the first at 00:59:56;28: EDIUS cannot reach "
          "them "
          "unless the project starts that early.",
          "Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2."}},
        {"segments and sound from elsewhere",
         ndf,
         0,
         {cut(0, 3, true, 1), cut(10, 2, true, 2), cut(40, 1)},
         2,
         {"The pictures come from 2 parts of the multicam: lay the clips out per segment as the table "
          "lists them.",
          "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 2, 3.",
          "In 1 cuts the sound comes from another angle than the picture, from cut 1 at 00:00:00:00 on: "
          "neither of EDIUS's multicam switching modes follows that; set the sound on its own track after "
          "the keying."}},
        // The switching mode follows from where each cut's sound comes from.
        {"sound with each picture",
         ndf,
         0,
         {cut(0, 1, true, 1), cut(10, 2, true, 2), cut(20, 1, true, 1)},
         1,
         {"Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.",
          "The sound of each cut comes with its picture: in EDIUS set *Mode \u25b8 Multicam Switching* to "
          "*Cut "
          "Video and Audio*."}},
        {"sound of one angle throughout",
         ndf,
         0,
         {cut(0, 1, true, 2), cut(10, 2, true, 2), cut(20, 1, true, 2)},
         1,
         {"Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.",
          "The sound of camera 2 (angle \"Cam 2\") runs through every cut: in EDIUS, *Mode \u25b8 Multicam "
          "Switching* is *Cut Video* by default; leave it on *Cut Video*."}},
        {"no sound at all",
         ndf,
         0,
         {cut(0, 1), cut(10, 2)},
         1,
         {"Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2."}},
    };
    // Every row gets a fresh layout with no clip instances. No row expects a warning about holes
    // in a camera's picture.
    for (const auto& c : cases) {
        // Failures inside the loop are labelled with the row's `what`.
        SCOPED_TRACE(c.what);
        zelvane::TimelineLayout layout;
        layout.clock = c.clock;
        layout.start_frame = c.start;
        layout.cuts = c.cuts;
        layout.segments = c.segments;
        // The whole vector is compared, so an extra, missing or reordered line fails the row.
        EXPECT_EQ(zelvane::prompt_warnings(layout), c.warnings);
    }
}

// Parts without a picture, one line per camera at its first: an audio-only clip after a picture,
// a camera whose clips leave two holes, a camera without any clip (its track line tells) and cuts
// keyed out of time order.
TEST(PromptWarnings, TellsPartsWithoutPictureAndCutsOutOfOrder) {
    // Makes a clip of `camera` over timeline frames from..to, with a media path built from the
    // camera number. With video false it is an audio-only clip that covers time without giving a
    // picture.
    auto clip = [](int camera, std::int64_t from, std::int64_t to, bool video = true) {
        zelvane::ClipInstance i;
        i.camera = camera;
        i.timeline_in = from;
        i.timeline_out = to;
        i.media = "/S/Cam " + std::to_string(camera) + ".mov";
        i.has_video = video;
        return i;
    };
    // Overrides the ten-frame end that `cut` sets.
    auto lasting = [](zelvane::TimelineCut c, std::int64_t end) {
        c.end_frame = end;
        return c;
    };
    zelvane::TimelineLayout layout;
    layout.clock = {{100, 2500}, zelvane::TimecodeFormat::ndf};
    // Cut 4 (frame 200) is listed after cut 3 (frame 300), giving the order warning "at
    // 00:00:08:00 ... at 00:00:12:00", since 200/25 = 8 s and 300/25 = 12 s. Camera 3 gets a cut
    // but no clip.
    layout.cuts = {lasting(cut(0, 1), 100),   lasting(cut(100, 2), 200), lasting(cut(300, 2), 400),
                   lasting(cut(200, 3), 300), lasting(cut(400, 2), 500), lasting(cut(500, 1), 600)};
    // Camera 1's first cut (0–100) has a picture only for 0–50, so the hole runs 50–100, which is
    // 00:00:02:00 to 00:00:04:00. Camera 2's clips start at 120 inside cut 100–200, giving the
    // hole 00:00:04:00 to 00:00:04:20. They also end at 380 inside cut 300–400, which is the "1
    // more" place.
    layout.instances = {clip(1, 0, 50),    clip(1, 50, 100, false), clip(1, 500, 600),
                        clip(2, 120, 200), clip(2, 300, 380),       clip(2, 400, 500)};
    // One segment, so no segment warning is expected.
    layout.segments = 1;
    // The order warning comes first, then the hole lines for camera 1 and camera 2.
    EXPECT_EQ(zelvane::prompt_warnings(layout),
              (std::vector<std::string>{
                  "Cut 4 at 00:00:08:00 comes before cut 3 at 00:00:12:00.",
                  "Cut 1: camera 1 has no picture from 00:00:02:00 to 00:00:04:00.",
                  "Cut 2: camera 2 has no picture from 00:00:04:00 to 00:00:04:20, and in 1 more places.",
                  "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 2, 3."}));
}

}  // namespace

namespace {

// Four segments as number_segments finds them: the second continues the first seamlessly (same
// multicam offset, no gap) and differs only by its excerpt; the third jumps in the multicam, the
// fourth follows a gap.
zelvane::TimelineLayout four_segments() {
    // A 25-frames-a-second layout whose segments come from number_segments, not from a hand-set
    // count.
    zelvane::TimelineLayout layout;
    layout.clock = {{100, 2500}, zelvane::TimecodeFormat::ndf};
    const struct {
        std::int64_t frame, end, multicam;
        std::size_t excerpt;
    } cuts[] = {{0, 10, 100, 0}, {10, 20, 110, 1}, {20, 30, 500, 1}, {40, 50, 520, 1}};
    for (const auto& c : cuts) {
        zelvane::TimelineCut one = cut(c.frame, 1);
        one.end_frame = c.end;
        one.multicam_frame = c.multicam;
        one.excerpt = c.excerpt;
        layout.cuts.push_back(one);
    }
    // For these four cuts the count is 4, as asserted in the test below.
    layout.segments = zelvane::number_segments(layout.cuts);
    return layout;
}

// shown_segments gives each segment the number shown to the user. The seamless second segment
// shares the first's number, so four segments show as 1, 1, 2, 3.
TEST(ShownSegments, MergeASegmentThatContinuesTheOneBeforeSeamlessly) {
    const zelvane::TimelineLayout layout = four_segments();
    ASSERT_EQ(layout.segments, 4u);
    EXPECT_EQ(zelvane::shown_segments(layout), (std::vector<std::size_t>{1, 1, 2, 3}));
    // The warning counts the parts the user lays out.
    EXPECT_EQ(zelvane::prompt_warnings(layout).front(),
              "The pictures come from 3 parts of the multicam: lay the clips out per segment as the table "
              "lists them.");
    // One segment, or two that join seamlessly, need no warning.
    zelvane::TimelineLayout joined = layout;
    // Keeping only the first two cuts still counts two segments, but they join seamlessly. The
    // only warning left is the camera-count line.
    joined.cuts.resize(2);
    joined.segments = zelvane::number_segments(joined.cuts);
    EXPECT_EQ(joined.segments, 2u);
    EXPECT_EQ(zelvane::prompt_warnings(joined),
              std::vector<std::string>{
                  "Set the EDIUS multicam to show at least 1 cameras: the cuts switch to cameras 1."});
    // A default layout has no segments and yields an empty list.
    EXPECT_TRUE(zelvane::shown_segments({}).empty());
}

// Warnings name cameras by number, whatever order their first cuts come in.
TEST(PromptWarnings, TellPicturelessCamerasByNumber) {
    // Cameras 9, 2, 9 and 5 are live in that order, all without picture. Camera 9 is told only
    // once, at its first cut.
    zelvane::TimelineLayout layout;
    layout.clock = {{100, 2500}, zelvane::TimecodeFormat::ndf};
    layout.cuts = {cut(0, 9, false), cut(25, 2, false), cut(50, 9, false), cut(75, 5, false)};
    const std::vector<std::string> warnings = zelvane::prompt_warnings(layout);
    ASSERT_EQ(warnings.size(), 4u);
    // rfind with position 0 checks only that the warning starts with this text; the full sentence
    // is checked in the table test.
    EXPECT_EQ(warnings[0].rfind(
                  "Camera 2 (angle \"Cam 2\") has no picture, but it is live from cut 2 at 00:00:01:00", 0),
              0u);
    EXPECT_EQ(warnings[1].rfind("Camera 5 ", 0), 0u);
    EXPECT_EQ(warnings[2].rfind(
                  "Camera 9 (angle \"Cam 9\") has no picture, but it is live from cut 1 at 00:00:00:00", 0),
              0u);
    // The camera count is the highest camera number, 9, not the three cameras used.
    EXPECT_EQ(warnings[3],
              "Set the EDIUS multicam to show at least 9 cameras: the cuts switch to cameras 2, 5, 9.");
}

}  // namespace

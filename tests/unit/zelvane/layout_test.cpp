// Segments and camera clip instances of a read timeline.
#include "Zelvane/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Zelvane/fcpxml_reader.h"
#include "Zelvane/prompt_warnings.h"

namespace {

namespace fs = std::filesystem;
const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

using Row = std::tuple<std::size_t, int, std::string, std::string, std::string, std::string>;

// Segment, camera, clip, timeline in-out and source in as labels.
std::vector<Row> rows(const zelvane::TimelineLayout& layout) {
    std::vector<Row> result;
    for (const auto& i : layout.instances)
        result.emplace_back(i.segment, i.camera, i.clip_name,
                            zelvane::shown_timecode(i.timeline_in, layout.clock),
                            zelvane::shown_timecode(i.timeline_out, layout.clock),
                            zelvane::shown_timecode(i.source_in, i.source));
    return result;
}

// Three excerpts of one compound clip: three segments; the wide angle restarted after a gap, so
// the last segment shows its second take, from that take's own start on.
TEST(Layout, LaysOutEveryCameraClipPerSegment) {
    const zelvane::MulticamReading reading = zelvane::read_candidate(
        zelvane::scan_fcpxml(fixtures / "compound_excerpts.fcpxml", zelvane::max_fcpxml_bytes), 0);
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    EXPECT_EQ(layout.name, "EAS-201-Main");
    EXPECT_EQ(layout.segments, 3u);
    std::vector<std::tuple<std::int64_t, std::int64_t, int, std::size_t, std::optional<int>>> cuts;
    for (const auto& cut : layout.cuts)
        cuts.emplace_back(cut.frame, cut.end_frame, cut.camera, cut.segment, cut.audio_camera);
    EXPECT_EQ(cuts, (decltype(cuts){
                        {0, 50, 1, 1, 1}, {50, 125, 2, 1, 1}, {125, 200, 1, 2, 1}, {200, 300, 2, 3, 2}}));
    EXPECT_EQ(layout.end_frame, 300);
    EXPECT_EQ(rows(layout), (std::vector<Row>{
                                {1, 1, "Cam 1", "00:00:00:00", "00:00:05:00", "00:00:02:00"},
                                {1, 2, "Cam 2 take 1", "00:00:00:00", "00:00:05:00", "00:00:04:00"},
                                {1, 3, "Room", "00:00:00:00", "00:00:05:00", "00:00:04:00"},
                                {2, 1, "Cam 1", "00:00:05:00", "00:00:08:00", "00:00:00:00"},
                                {2, 2, "Cam 2 take 1", "00:00:05:00", "00:00:08:00", "00:00:02:00"},
                                {2, 3, "Room", "00:00:05:00", "00:00:08:00", "00:00:02:00"},
                                {3, 1, "Cam 1", "00:00:08:00", "00:00:12:00", "00:00:12:00"},
                                {3, 2, "Cam 2 take 2", "00:00:08:00", "00:00:12:00", "00:00:52:00"},
                                {3, 3, "Room", "00:00:08:00", "00:00:12:00", "00:00:14:00"},
                            }));
    // Media as local paths, from a media-rep and in Windows form.
    EXPECT_EQ(layout.instances[0].media, "/Volumes/Card/Cam 1.mov");
    EXPECT_EQ(layout.instances[1].media, "C:\\Clips\\K\xc3\xb6ln B.mov");
    // The keyed cuts are those of the flattening.
    std::vector<std::string> keyed;
    for (const auto& cut : reading.cuts) keyed.push_back(cut.tc);
    EXPECT_EQ(keyed, (std::vector<std::string>{"00:00:00:00", "00:00:02:00", "00:00:05:00", "00:00:08:00"}));
    EXPECT_EQ(reading.prompt.not_transferred, 0u);
    EXPECT_EQ(reading.prompt.warnings,
              (std::vector<std::string>{
                  "the pictures come from 3 parts of the multicam: lay the clips out per segment as listed",
                  "Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.",
                  "In 1 cuts the sound comes from another angle than the picture, from cut 2 at 00:00:02:00 "
                  "on: neither "
                  "of EDIUS's multicam switching modes follows that; set the sound on its own track "
                  "after the keying."}));
}

// The recorder's form: each camera's asset where its own start places it.
TEST(Layout, PlacesTheRecordersClipsAtTheirOwnStart) {
    const zelvane::MulticamReading reading = zelvane::read_multicam(
        zelvane::scan_fcpxml(fixtures / "shoot_25p.fcpxml", zelvane::max_fcpxml_bytes));
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    EXPECT_EQ(layout.segments, 1u);
    EXPECT_EQ(rows(layout), (std::vector<Row>{
                                {1, 1, "Cam1", "10:00:00:00", "10:00:14:10", "10:00:00:00"},
                                {1, 2, "Cam2", "10:00:00:00", "10:00:14:10", "10:00:00:00"},
                                {1, 3, "Cam3", "10:00:00:00", "10:00:14:10", "10:00:00:00"},
                            }));
    // Each recording's media starts where its asset does.
    for (const auto& instance : layout.instances) EXPECT_EQ(instance.media_start, 900000);
}

}  // namespace

// Segments and camera clip instances of a read timeline.
#include "Zelvane/timeline/layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Zelvane/exports/csv.h"
#include "Zelvane/exports/edl.h"
#include "Zelvane/exports/fcp7_xml.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/timeline/prompt_warnings.h"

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
    for (const auto& cut : reading.cuts) keyed.push_back(cut.tc());
    EXPECT_EQ(keyed, (std::vector<std::string>{"00:00:00:00", "00:00:02:00", "00:00:05:00", "00:00:08:00"}));
    EXPECT_EQ(reading.prompt.not_transferred, 0u);
    EXPECT_EQ(
        reading.prompt.warnings,
        (std::vector<std::string>{
            "The pictures come from 3 parts of the multicam: lay the clips out per segment as the table "
            "lists them.",
            "Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.",
            "In 1 cuts the sound comes from another angle than the picture, from cut 2 at 00:00:02:00 "
            "on: neither of EDIUS's multicam switching modes follows that; set the sound on its own "
            "track after the keying."}));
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

// The keyed cuts as "timecode camera".
std::vector<std::string> keyed(const zelvane::MulticamReading& reading) {
    std::vector<std::string> result;
    for (const auto& cut : reading.cuts) result.push_back(cut.tc() + " " + std::to_string(cut.camera));
    return result;
}

// The event and comment lines of a single edit list, without its title and FCM.
std::vector<std::string> edl_events(const zelvane::TimelineLayout& layout) {
    const std::vector<std::string> lists = zelvane::exports::edl_lists(layout);
    EXPECT_EQ(lists.size(), 1u);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = lists.front().find('\n', from)) != std::string::npos; from = at + 1) {
        const std::string line = lists.front().substr(from, at - from);
        if (!line.empty() && !line.starts_with("TITLE: ") && !line.starts_with("FCM: "))
            lines.push_back(line);
    }
    return lines;
}

// Files as Final Cut Pro writes them, each with a fault the first reading had: angles from 0 under
// a multicam tcStart of 01:00:00:00, angles of sync-clips, angles of compound clips, a camera clip
// that starts inside a cut and another that follows it, and recorder cuts out of time order.
TEST(Layout, FindsEveryClipWhereFinalCutProShowsIt) {
    const std::string two_cameras =
        "Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.";
    // Every cut's sound comes from its own camera: the switch must cut the sound too.
    const std::string sound_with_picture =
        "The sound of each cut comes with its picture: in EDIUS set *Mode \u25b8 Multicam Switching* to "
        "*Cut Video and Audio*.";
    const struct {
        const char* fixture;
        std::vector<std::string> keys;
        std::vector<Row> rows;
        std::vector<std::string> events;
        std::vector<std::string> warnings;
    } cases[] = {
        {"tc_start_angles.fcpxml",
         {"10:00:00:00 1", "10:00:08:00 2"},
         // Multicam 01:00:05:00 is 5 s into the angles, whose clips start at the cameras' 01:00:00:00.
         {{1, 1, "A001", "10:00:00:00", "10:00:20:00", "01:00:05:00"},
          {1, 2, "B001", "10:00:00:00", "10:00:20:00", "01:00:05:00"}},
         {"001  A001     AA/V  C        01:00:05:00 01:00:13:00 10:00:00:00 10:00:08:00",
          "* FROM CLIP NAME: A001.mov",
          "002  B001     AA/V  C        01:00:13:00 01:00:25:00 10:00:08:00 10:00:20:00",
          "* FROM CLIP NAME: B001.mov"},
         {two_cameras, sound_with_picture}},
        {"sync_clip_angles.fcpxml",
         {"00:00:00:00 1", "00:00:05:00 2"},
         // Camera 2's video starts 10 s into its media under the sync-clip's 02:00:00:00.
         {{1, 1, "Cam 1 sync", "00:00:00:00", "00:00:10:00", "01:00:02:00"},
          {1, 2, "Cam 2 sync", "00:00:00:00", "00:00:10:00", "02:00:12:00"}},
         {"001  CAM1     AA/V  C        01:00:02:00 01:00:07:00 00:00:00:00 00:00:05:00",
          "* FROM CLIP NAME: Cam1.mov",
          "002  CAM2     AA/V  C        02:00:17:00 02:00:22:00 00:00:05:00 00:00:10:00",
          "* FROM CLIP NAME: Cam2.mov"},
         {two_cameras, sound_with_picture}},
        {"compound_angles.fcpxml",
         {"00:00:00:00 1", "00:00:15:00 2"},
         // Camera A's compound clip holds two cards; the second is used from 100 s on.
         {{1, 1, "A001", "00:00:00:00", "00:00:10:00", "00:00:10:00"},
          {1, 1, "A002", "00:00:10:00", "00:00:25:00", "00:01:40:00"},
          {1, 2, "B001", "00:00:00:00", "00:00:25:00", "00:00:10:00"}},
         {"001  A001     AA/V  C        00:00:10:00 00:00:20:00 00:00:00:00 00:00:10:00",
          "* FROM CLIP NAME: A001.mov",
          "002  A002     AA/V  C        00:01:40:00 00:01:45:00 00:00:10:00 00:00:15:00",
          "* FROM CLIP NAME: A002.mov",
          "003  B001     AA/V  C        00:00:25:00 00:00:35:00 00:00:15:00 00:00:25:00",
          "* FROM CLIP NAME: B001.mov"},
         {two_cameras, sound_with_picture}},
        {"clip_inside_cut.fcpxml",
         {"00:00:00:00 2", "00:00:30:00 1"},
         {{1, 1, "Wide", "00:00:00:00", "00:00:40:00", "00:00:00:00"},
          {1, 2, "Close 1", "00:00:10:20", "00:00:20:20", "00:00:00:00"},
          {1, 2, "Close 2", "00:00:20:20", "00:00:40:00", "00:00:00:00"}},
         // The first cut is black only until the close camera's first clip, then shows both clips.
         {"001  BL       V     C        00:00:00:00 00:00:10:20 00:00:00:00 00:00:10:20",
          "* NO CLIP FOUND FOR ANGLE: Close (CAMERA 2)",
          "002  CLOSE1   AA/V  C        00:00:00:00 00:00:10:00 00:00:10:20 00:00:20:20",
          "* FROM CLIP NAME: Close1.mov",
          "003  CLOSE2   AA/V  C        00:00:00:00 00:00:09:05 00:00:20:20 00:00:30:00",
          "* FROM CLIP NAME: Close2.mov",
          "004  WIDE     AA/V  C        00:00:30:00 00:00:40:00 00:00:30:00 00:00:40:00",
          "* FROM CLIP NAME: Wide.mov"},
         {"Cut 1: camera 2 has no picture from 00:00:00:00 to 00:00:10:20.", two_cameras,
          sound_with_picture}},
        {"cuts_out_of_order.fcpxml",
         // The keys stay in the file's order.
         {"00:00:00:00 1", "00:04:48:05 2", "00:00:10:12 3", "00:04:48:05 1", "00:06:00:00 2"},
         {{1, 1, "CAM1", "00:00:00:00", "00:06:40:00", "00:00:00:00"},
          {1, 2, "CAM2", "00:00:00:00", "00:06:40:00", "00:00:00:00"},
          {1, 3, "CAM3", "00:00:00:00", "00:06:40:00", "00:00:00:00"}},
         // In time order, each up to the next cut in time; cut 4, keyed after cut 2 at its frame, wins.
         {"001  CAM1     V     C        00:00:00:00 00:00:10:12 00:00:00:00 00:00:10:12",
          "* FROM CLIP NAME: CAM1.mov",
          "002  CAM3     V     C        00:00:10:12 00:04:48:05 00:00:10:12 00:04:48:05",
          "* FROM CLIP NAME: CAM3.mov",
          "003  CAM1     V     C        00:04:48:05 00:06:00:00 00:04:48:05 00:06:00:00",
          "* FROM CLIP NAME: CAM1.mov",
          "004  CAM2     V     C        00:06:00:00 00:06:20:00 00:06:00:00 00:06:20:00",
          "* FROM CLIP NAME: CAM2.mov"},
         {"Cut 3 at 00:00:10:12 comes before cut 2 at 00:04:48:05.",
          "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 2, 3."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const zelvane::MulticamReading reading =
            zelvane::read_candidate(zelvane::scan_fcpxml(fixtures / c.fixture, zelvane::max_fcpxml_bytes), 0);
        EXPECT_EQ(keyed(reading), c.keys);
        EXPECT_EQ(rows(reading.prompt.layout), c.rows);
        EXPECT_EQ(edl_events(reading.prompt.layout), c.events);
        EXPECT_EQ(reading.prompt.warnings, c.warnings);
    }
}

// The prompt names the clip of an angle made of a sync-clip or a compound clip, by its local path.
TEST(Layout, NamesTheClipInsideSyncAndCompoundClips) {
    const struct {
        const char* fixture;
        std::vector<std::optional<std::string>> clips;
    } cases[] = {
        {"sync_clip_angles.fcpxml", {"/Shoot/Cam1.mov", "/Shoot/Cam2.mov"}},
        {"compound_angles.fcpxml", {"/Shoot/A001.mov", "/Shoot/B001.mov"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const zelvane::MulticamReading reading =
            zelvane::read_candidate(zelvane::scan_fcpxml(fixtures / c.fixture, zelvane::max_fcpxml_bytes), 0);
        std::vector<std::optional<std::string>> clips;
        for (const auto& line : reading.prompt.angles) clips.push_back(line.clip);
        EXPECT_EQ(clips, c.clips);
    }
}

// The CSV and the cut file follow the parts: a row per part, numbered by its cut; a clip item on
// the cut file's video track per part with a picture.
TEST(Layout, ExportsFollowTheParts) {
    const zelvane::MulticamReading order = zelvane::read_candidate(
        zelvane::scan_fcpxml(fixtures / "cuts_out_of_order.fcpxml", zelvane::max_fcpxml_bytes), 0);
    EXPECT_EQ(zelvane::exports::cuts_csv(order.prompt.layout),
              "Number,Timecode,Camera,Angle,Clip file,Source timecode,Segment\r\n"
              "1,00:00:00:00,1,CAM1,/media/SHOGUN/CAM1.mov,00:00:00:00,1\r\n"
              "3,00:00:10:12,3,CAM3,/media/SHOGUN/CAM3.mov,00:00:10:12,1\r\n"
              "4,00:04:48:05,1,CAM1,/media/SHOGUN/CAM1.mov,00:04:48:05,1\r\n"
              "5,00:06:00:00,2,CAM2,/media/SHOGUN/CAM2.mov,00:06:00:00,1\r\n");
    const zelvane::MulticamReading inside = zelvane::read_candidate(
        zelvane::scan_fcpxml(fixtures / "clip_inside_cut.fcpxml", zelvane::max_fcpxml_bytes), 0);
    const std::string xml = zelvane::exports::cut_xml(inside.prompt.layout);
    const std::size_t switched = xml.find("<track>");
    ASSERT_NE(switched, std::string::npos);
    const std::size_t end = xml.find("</track>", switched);
    std::vector<std::string> items;
    for (std::size_t at = xml.find("<clipitem", switched); at < end; at = xml.find("<clipitem", at + 1)) {
        const std::size_t name = xml.find("<name>", at) + 6;
        const std::size_t start = xml.find("<start>", at) + 7;
        items.push_back(xml.substr(name, xml.find('<', name) - name) + " " +
                        xml.substr(start, xml.find('<', start) - start));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Close 1 270", "Close 2 520", "Wide 750"}));
}

// Where the angles' time begins: at the multicam's tcStart, unless every item sits at or after it.
TEST(Layout, AngleTimeBeginsAtTheMulticamsTcStartUnlessTheItemsLieOnIt) {
    using zelvane::Moment;
    const struct {
        const char* what;
        std::optional<std::string> tc_start;
        std::vector<std::vector<std::string>> offsets;  // per angle, of its items
        Moment origin;
    } cases[] = {
        {"no tcStart", std::nullopt, {{"0s"}}, {}},
        {"tcStart 0", "0s", {{"0s", "10s"}}, {}},
        {"Final Cut Pro: items from 0", "3600s", {{"0s"}, {"0s", "20s"}}, Moment{3600, 1}},
        {"recorder: items on the timecode", "3600s", {{"3600s"}, {"3610s"}}, {}},
        {"one angle from 0 decides", "3600s", {{"3600s"}, {"0s", "3600s"}}, Moment{3600, 1}},
        {"no items", "90000000/2500s", {{}, {}}, Moment{36000, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zelvane::MulticamFacts multicam;
        if (c.tc_start) multicam.record = zelvane::AttributeRecord{{{"tcStart", *c.tc_start}}};
        for (const auto& offsets : c.offsets) {
            zelvane::AngleFacts angle;
            for (const std::string& offset : offsets) {
                zelvane::StoryElement item;
                item.kind = zelvane::StoryKind::asset_clip;
                item.record = zelvane::AttributeRecord{{{"offset", offset}}};
                angle.storyline.children.push_back(std::move(item));
            }
            multicam.angles.push_back(std::move(angle));
        }
        EXPECT_EQ(zelvane::angle_origin(multicam), c.origin);
        EXPECT_EQ(zelvane::angle_time(multicam, Moment{36005, 1}), (Moment{36005, 1} - c.origin));
    }
}

// Parts of hand-made cuts: a clip that begins inside a cut, one that ends inside it, two that follow
// each other, a clip of another segment that does not count, and a cut without a frame.
TEST(Layout, SplitsCutsWhereTheirCamerasClipsBeginAndEnd) {
    zelvane::TimelineLayout layout;
    auto cut = [](std::int64_t from, std::int64_t to, int camera, std::size_t segment) {
        zelvane::TimelineCut c;
        c.frame = from;
        c.end_frame = to;
        c.camera = camera;
        c.segment = segment;
        return c;
    };
    auto clip = [](int camera, std::int64_t from, std::int64_t to, std::size_t segment) {
        zelvane::ClipInstance i;
        i.camera = camera;
        i.timeline_in = from;
        i.timeline_out = to;
        i.segment = segment;
        return i;
    };
    layout.cuts = {cut(0, 100, 1, 1), cut(100, 100, 2, 1), cut(100, 200, 2, 1), cut(200, 300, 1, 2)};
    layout.instances = {clip(1, 20, 60, 1), clip(2, 0, 150, 1), clip(2, 150, 180, 1), clip(1, 0, 250, 2),
                        clip(1, 60, 300, 1)};
    std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t, int>> parts;
    for (const zelvane::CutPart& part : zelvane::cut_parts(layout))
        parts.emplace_back(part.cut, part.frame, part.end_frame,
                           part.instance ? static_cast<int>(part.instance - layout.instances.data()) : -1);
    EXPECT_EQ(parts, (decltype(parts){{0, 0, 20, -1},
                                      {0, 20, 60, 0},
                                      {0, 60, 100, 4},
                                      {2, 100, 150, 1},
                                      {2, 150, 180, 2},
                                      {2, 180, 200, -1},
                                      {3, 200, 250, 3},
                                      {3, 250, 300, -1}}));
}

// An angle's clips out of time order, one spanning the others: a segment gets every clip it
// overlaps, clipped to it, in the angle's storyline order.
TEST(Layout, FindsEveryAngleClipASegmentOverlapsInStorylineOrder) {
    const std::string text =
        R"(<fcpxml><resources><format id="r1" frameDuration="100/2500s"/>)"
        R"(<asset id="a1" name="A" src="file:///m/A.mov" start="0s" hasVideo="1"/>)"
        R"(<media id="mc" name="MC"><multicam tcStart="0s"><mc-angle name="A" angleID="a">)"
        R"(<asset-clip ref="a1" name="one" offset="10s" duration="10s"/>)"
        R"(<asset-clip ref="a1" name="two" offset="0s" duration="30s"/>)"
        R"(<asset-clip ref="a1" name="late" offset="12s" duration="3s"/>)"
        R"(<asset-clip ref="a1" name="three" offset="5s" duration="3s"/>)"
        R"(</mc-angle></multicam></media></resources><library><event name="E"><project name="P">)"
        R"(<sequence format="r1" tcStart="0s"><spine>)"
        R"(<mc-clip ref="mc" name="MC" offset="0s" start="6s" duration="6s"><mc-source angleID="a"/></mc-clip>)"
        R"(</spine></sequence></project></event></library></fcpxml>)";
    const zelvane::MulticamReading reading = zelvane::read_multicam(zelvane::scan_fcpxml_bytes(text));
    EXPECT_EQ(rows(reading.prompt.layout), (std::vector<Row>{
                                               {1, 1, "one", "00:00:04:00", "00:00:06:00", "00:00:00:00"},
                                               {1, 1, "two", "00:00:00:00", "00:00:06:00", "00:00:06:00"},
                                               {1, 1, "three", "00:00:00:00", "00:00:02:00", "00:00:01:00"},
                                           }));
}

}  // namespace

// Whole files read as Final Cut Pro plays them: candidates, keyed cuts, segments, camera clips
// with their media, and the warnings, through the scan and read_candidate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/timeline/layout.h"
#include "Zelvane/timeline/prompt_warnings.h"

namespace {

namespace fs = std::filesystem;
const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

zelvane::FcpxmlFacts scanned(const std::string& fixture) {
    return zelvane::scan_fcpxml(fixtures / fixture, zelvane::max_fcpxml_bytes);
}

// "timecode camera" of every keyed cut.
std::vector<std::string> keyed(const zelvane::MulticamReading& reading) {
    std::vector<std::string> result;
    for (const auto& cut : reading.cuts) result.push_back(cut.tc() + " " + std::to_string(cut.camera));
    return result;
}

// One line per cut of the layout: segment, timeline in-out, camera, multicam frame.
std::vector<std::string> cut_lines(const zelvane::TimelineLayout& layout) {
    std::vector<std::string> result;
    for (const auto& cut : layout.cuts)
        result.push_back(std::to_string(cut.segment) + " " +
                         zelvane::shown_timecode(cut.frame, layout.clock) + "-" +
                         zelvane::shown_timecode(cut.end_frame, layout.clock) + " cam" +
                         std::to_string(cut.camera) + " mc " + std::to_string(cut.multicam_frame));
    return result;
}

// One line per camera clip: segment, camera, clip, timeline in-out, source in, the media's start
// and the media file.
std::vector<std::string> instance_lines(const zelvane::TimelineLayout& layout) {
    std::vector<std::string> result;
    for (const auto& i : layout.instances)
        result.push_back(std::to_string(i.segment) + " cam" + std::to_string(i.camera) + " " + i.clip_name +
                         " " + zelvane::shown_timecode(i.timeline_in, layout.clock) + "-" +
                         zelvane::shown_timecode(i.timeline_out, layout.clock) + " src " +
                         zelvane::shown_timecode(i.source_in, i.source) + " from " +
                         (i.media_start ? zelvane::shown_timecode(*i.media_start, i.source) : "-") + " " +
                         i.media.value_or("-"));
    return result;
}

// Four cameras synced by gaps before their clips; the guest's camera stopped and restarted, so
// its angle holds two clips with a gap between; the third cut is slipped to a later part of the
// multicam and starts a segment of its own. The wide camera records at twice the timeline's rate
// and its clip starts inside its asset.
TEST(TimelineReading, AnglesSyncedByGapsWithRestartsAndASlippedCut) {
    const zelvane::MulticamReading reading = zelvane::read_candidate(scanned("synced_by_gaps.fcpxml"), 0);
    EXPECT_TRUE(reading.editors_form);
    EXPECT_EQ(keyed(reading), (std::vector<std::string>{"01:00:00:00 1", "01:00:40:00 2", "01:01:00:00 3"}));
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    EXPECT_EQ(layout.name, "Gap Sync");
    EXPECT_EQ(layout.angles, (std::vector<std::string>{"Host", "Guest", "Wide", "Room"}));
    EXPECT_EQ(layout.segments, 2u);
    EXPECT_EQ(layout.start_frame, 86400);
    EXPECT_EQ(layout.end_frame, 88080);
    EXPECT_EQ(cut_lines(layout), (std::vector<std::string>{"1 01:00:00:00-01:00:40:00 cam1 mc 241",
                                                           "1 01:00:40:00-01:01:00:00 cam2 mc 1201",
                                                           "2 01:01:00:00-01:01:10:00 cam3 mc 2000"}));
    EXPECT_EQ(
        instance_lines(layout),
        (std::vector<std::string>{
            "1 cam1 Host 01:00:00:00-01:01:00:00 src 01:00:06:07 from 01:00:00:00 /Volumes/Panel/Host.mov",
            "1 cam2 Guest 01:00:00:00-01:00:45:04 src 02:00:04:20 from 02:00:00:00 /Volumes/Panel/Guest.mov",
            "1 cam2 Guest 2 01:00:55:04-01:01:00:00 src 02:02:00:00 from 02:02:00:00 "
            "/Volumes/Panel/Guest 2.mov",
            "1 cam3 Wide 01:00:00:00-01:01:00:00 src 00:00:13:10 from 00:00:00:00 /Volumes/Panel/Wide.mov",
            "1 cam4 Room 01:00:00:00-01:01:00:00 src 00:00:05:20 from 00:00:00:00 /Volumes/Panel/Room.wav",
            "2 cam1 Host 01:01:00:00-01:01:10:00 src 01:01:19:14 from 01:00:00:00 /Volumes/Panel/Host.mov",
            "2 cam2 Guest 2 01:01:00:00-01:01:10:00 src 02:02:18:03 from 02:02:00:00 "
            "/Volumes/Panel/Guest 2.mov",
            "2 cam3 Wide 01:01:00:00-01:01:10:00 src 00:01:26:24 from 00:00:00:00 /Volumes/Panel/Wide.mov",
            "2 cam4 Room 01:01:00:00-01:01:10:00 src 00:01:19:03 from 00:00:00:00 /Volumes/Panel/Room.wav",
        }));
    // The wide camera's frames are counted at its own rate.
    EXPECT_EQ(layout.instances[3].source.frame.nominal_rate(), 48);
    EXPECT_EQ(layout.instances[3].media_start, 0);
    EXPECT_EQ(layout.instances[0].media_start, 86400);
    // The guest's restart leaves ten seconds of the second cut without a picture.
    EXPECT_EQ(
        reading.prompt.warnings,
        (std::vector<std::string>{
            "Cut 2: camera 2 has no picture from 01:00:45:04 to 01:00:55:04.",
            "The pictures come from 2 parts of the multicam: lay the clips out per segment as the table "
            "lists them.",
            "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 2, 3.",
            "In 1 cuts the sound comes from another angle than the picture, from cut 2 at 01:00:40:00 "
            "on: neither of EDIUS's multicam switching modes follows that; set the sound on its own "
            "track after the keying."}));
}

// No project: the compound clip that the event lists is the timeline. Its media lie under paths
// with spaces, non-ASCII letters, a Windows drive and a Windows share.
TEST(TimelineReading, ACompoundClipAloneIsTheTimelineAndMediaPathsAreLocal) {
    const zelvane::FcpxmlFacts facts = scanned("compound_only.fcpxml");
    const std::vector<zelvane::TimelineCandidate> found = zelvane::candidates(facts);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, zelvane::Storyline::Kind::compound);
    EXPECT_EQ(found[0].name, "Street Interview");
    EXPECT_EQ(found[0].cuts, 2u);
    EXPECT_EQ(found[0].length, (zelvane::Moment{9, 1}));
    const zelvane::MulticamReading reading = zelvane::read_candidate(facts, 0);
    EXPECT_EQ(keyed(reading), (std::vector<std::string>{"10:00:00:00 1", "10:00:04:00 3"}));
    EXPECT_EQ(reading.prompt.timeline, "Street Interview");
    EXPECT_EQ(reading.prompt.timecode_start, "10:00:00:00");
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    EXPECT_EQ(layout.segments, 1u);
    EXPECT_EQ(instance_lines(layout),
              (std::vector<std::string>{
                  "1 cam1 Clip 001 10:00:00:00-10:00:09:00 src 01:00:05:00 from 01:00:00:00 "
                  "/Volumes/Shoot Day 2/A cam/Clip 001.mov",
                  "1 cam2 Caf\xc3\xa9 B 10:00:00:00-10:00:09:00 src 00:00:05:00 from 00:00:00:00 "
                  "/Users/ren\xc3\xa9/M\xc3\xbcnchen/Caf\xc3\xa9 B.mov",
                  "1 cam3 C0001 10:00:00:00-10:00:09:00 src 02:00:05:00 from 02:00:00:00 "
                  "D:\\Dreh Tag\\C cam\\C0001.MXF",
                  "1 cam4 D cam 10:00:00:00-10:00:09:00 src 00:00:05:00 from 00:00:00:00 "
                  "\\\\nas01\\Footage\\D cam.mov",
              }));
    EXPECT_EQ(reading.prompt.warnings,
              (std::vector<std::string>{
                  "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 3.",
                  "In 1 cuts the sound comes from another angle than the picture, from cut 2 at 10:00:04:00 "
                  "on: neither "
                  "of EDIUS's multicam switching modes follows that; set the sound on its own track "
                  "after the keying."}));
}

// A project without mc-clips does not count; a compound clip that a project uses is no candidate
// of its own; one the event lists twice counts once, after the projects.
TEST(TimelineReading, ListsAProjectAndACompoundClipAndReadsEither) {
    const zelvane::FcpxmlFacts facts = scanned("two_candidates.fcpxml");
    const std::vector<zelvane::TimelineCandidate> found = zelvane::candidates(facts);
    std::vector<std::string> listed;
    for (const auto& candidate : found)
        listed.push_back(
            std::string(candidate.kind == zelvane::Storyline::Kind::project ? "project" : "compound") + " " +
            candidate.name + " " + std::to_string(candidate.cuts) + " " +
            std::to_string(candidate.length.num) + "/" + std::to_string(candidate.length.den));
    // The compound clip has no duration: its length runs to the end of its last cut.
    EXPECT_EQ(listed, (std::vector<std::string>{"project Rough Cut 3 10/1", "compound Backup Edit 1 7/1"}));

    const zelvane::MulticamReading project = zelvane::read_candidate(facts, 0);
    EXPECT_EQ(keyed(project), (std::vector<std::string>{"01:00:00:00 1", "01:00:04:00 2", "01:00:07:00 1"}));
    EXPECT_EQ(cut_lines(project.prompt.layout),
              (std::vector<std::string>{"1 01:00:00:00-01:00:04:00 cam1 mc 0",
                                        "2 01:00:04:00-01:00:07:00 cam2 mc 500",
                                        "2 01:00:07:00-01:00:10:00 cam1 mc 575"}));
    // The other candidate's mc-clip is elsewhere in the file.
    EXPECT_EQ(project.prompt.not_transferred, 1u);

    const zelvane::MulticamReading compound = zelvane::read_candidate(facts, 1);
    EXPECT_EQ(compound.prompt.timeline, "Backup Edit");
    EXPECT_EQ(keyed(compound), (std::vector<std::string>{"00:00:02:00 2"}));
    EXPECT_EQ(
        instance_lines(compound.prompt.layout),
        (std::vector<std::string>{
            "1 cam1 North 00:00:02:00-00:00:07:00 src 00:00:50:00 from 00:00:00:00 /Volumes/Media/North.mov",
            "1 cam2 South 00:00:02:00-00:00:07:00 src 00:00:50:00 from 00:00:00:00 /Volumes/Media/South.mov",
        }));
    EXPECT_EQ(compound.prompt.layout.end_frame, 175);
    EXPECT_EQ(compound.prompt.not_transferred, 3u);
}

// Live angles without a picture are told once each, at their first cut: one whose asset says
// hasVideo "0", one whose asset names no video at all.
TEST(TimelineReading, WarnsOfLiveAnglesWithoutAPicture) {
    const zelvane::MulticamReading reading = zelvane::read_candidate(scanned("audio_only_live.fcpxml"), 0);
    EXPECT_EQ(keyed(reading),
              (std::vector<std::string>{"01:00:00:00 1", "01:00:04:00 4", "01:00:08:00 3", "01:00:10:00 4"}));
    std::vector<bool> pictures;
    for (const auto& cut : reading.prompt.layout.cuts) pictures.push_back(cut.has_video);
    EXPECT_EQ(pictures, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(
        reading.prompt.warnings,
        (std::vector<std::string>{
            // By camera, each at its first cut.
            "Camera 3 (angle \"Desk\") has no picture, but it is live from cut 3 at 01:00:08:00: EDIUS "
            "shows no picture there.",
            "Camera 4 (angle \"Zoom H6\") has no picture, but it is live from cut 2 at 01:00:04:00: "
            "EDIUS shows no picture there.",
            "Set the EDIUS multicam to show at least 4 cameras: the cuts switch to cameras 1, 3, 4.",
            "The sound of each cut comes with its picture: in EDIUS set *Mode \u25b8 Multicam Switching* "
            "to *Cut Video and Audio*."}));
}

// The recorder's angles hold no clips: each is named after its asset, whose hasVideo counts, so a
// shoot of cameras gets no warning of a missing picture.
TEST(TimelineReading, ARecordersAnglesShowTheirAssetsPictures) {
    const zelvane::MulticamReading reading =
        zelvane::read_candidate(scanned("../../e2e/fixtures/shoot_25p/Rehearsal_Shoot.fcpxml"), 0);
    ASSERT_FALSE(reading.editors_form);
    for (const auto& cut : reading.prompt.layout.cuts) EXPECT_TRUE(cut.has_video) << cut.angle;
    EXPECT_EQ(reading.prompt.warnings,
              (std::vector<std::string>{
                  "Set the EDIUS multicam to show at least 3 cameras: the cuts switch to cameras 1, 2, 3."}));
}

// Times that each fit 64 bits but whose sum does not (an mc-clip's offset plus its duration) make
// the file unusable with the arithmetic's reason, never an escaping failure.
TEST(TimelineReading, TimesWhoseSumLeaves64BitsAreAnUnusableFile) {
    const std::string document = R"(<?xml version="1.0" encoding="UTF-8"?>
<fcpxml version="1.10">
    <resources>
        <format id="r1" frameDuration="100/2500s"/>
        <asset id="v1" name="North" src="file:///North.mov" start="0s" duration="100s" hasVideo="1" format="r1"/>
        <media id="mc" name="MC">
            <multicam format="r1"><mc-angle name="North" angleID="n"><asset-clip ref="v1" offset="0s" duration="100s"/></mc-angle></multicam>
        </media>
    </resources>
    <library><event name="E"><project name="P"><sequence format="r1" tcStart="0s"><spine>
        <mc-clip ref="mc" offset="9223372036854775807s" start="0s" duration="9223372036854775807s"><mc-source angleID="n" srcEnable="all"/></mc-clip>
    </spine></sequence></project></event></library>
</fcpxml>)";
    try {
        zelvane::read_multicam(zelvane::scan_fcpxml_bytes(document));
        FAIL() << "the reading went through";
    } catch (const zelvane::UnusableFile& unusable) {
        EXPECT_EQ(unusable.text, "It cannot be read (a time beyond the range of 64 bits).");
    }
}

// A drop-frame timeline whose first cut lies 100 frames before its start timecode.
TEST(TimelineReading, WarnsOfCutsBeforeTheStartTimecode) {
    const zelvane::MulticamReading reading = zelvane::read_candidate(scanned("cut_before_start.fcpxml"), 0);
    EXPECT_EQ(reading.timecode_format, zelvane::TimecodeFormat::df);
    // The keys stay eight digits; only what is shown takes the ";".
    EXPECT_EQ(keyed(reading), (std::vector<std::string>{"00:59:56:20 1", "01:00:00:00 2"}));
    EXPECT_EQ(reading.prompt.timecode_start, "01:00:00:00");
    EXPECT_EQ(cut_lines(reading.prompt.layout),
              (std::vector<std::string>{"1 00:59:56;20-01:00:00;00 cam1 mc 1000",
                                        "1 01:00:00;00-01:00:06;20 cam2 mc 1100"}));
    EXPECT_EQ(
        reading.prompt.warnings,
        (std::vector<std::string>{
            "1 cuts lie before the start timecode 01:00:00;00, the first at 00:59:56;20: EDIUS cannot reach "
            "them unless the project starts that early.",
            "Set the EDIUS multicam to show at least 2 cameras: the cuts switch to cameras 1, 2.",
            "The sound of each cut comes with its picture: in EDIUS set *Mode \u25b8 Multicam Switching* to "
            "*Cut "
            "Video and Audio*."}));
}

// Compound clips two deep: the top timeline shows a part of "Middle", which shows two excerpts of
// "Inner", then a cut of its own, then "Inner" directly. Connected mc-clips and a connected
// compound clip play no part; every excerpt and every slip starts a segment. "Orphan", listed by
// another event and used by nobody, is the second candidate.
TEST(TimelineReading, FlattensCompoundClipsInsideCompoundClips) {
    const zelvane::FcpxmlFacts facts = scanned("nested_compounds.fcpxml");
    const zelvane::MulticamReading top = zelvane::read_candidate(facts, 0);
    EXPECT_EQ(cut_lines(top.prompt.layout), (std::vector<std::string>{
                                                "1 01:00:00:00-01:00:01:00 cam3 mc 1550",
                                                "2 01:00:01:00-01:00:06:00 cam1 mc 125",
                                                "3 01:00:08:00-01:00:11:00 cam2 mc 500",
                                                "4 01:00:11:00-01:00:14:00 cam1 mc 0",
                                                "5 01:00:14:00-01:00:16:00 cam2 mc 1750",
                                                "6 01:00:16:00-01:00:18:00 cam2 mc 650",
                                                "7 01:00:18:00-01:00:20:00 cam3 mc 1000",
                                            }));
    const std::vector<std::string> instances = instance_lines(top.prompt.layout);
    ASSERT_EQ(instances.size(), 21u);
    EXPECT_EQ(instances[6],
              "3 cam1 Red 01:00:08:00-01:00:11:00 src 00:00:20:00 from 00:00:00:00 /Volumes/Race/Red.mov");
    EXPECT_EQ(instances[20],
              "7 cam3 Blue 01:00:18:00-01:00:20:00 src 00:00:40:00 from 00:00:00:00 /Volumes/Race/Blue.mov");
    // The two connected mc-clips are the only ones not transferred.
    EXPECT_EQ(top.prompt.not_transferred, 2u);
    EXPECT_EQ(top.prompt.warnings.front(),
              "The pictures come from 7 parts of the multicam: lay the clips out per segment as the table "
              "lists them.");

    const std::vector<zelvane::TimelineCandidate> found = zelvane::candidates(facts);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].name, "Orphan");
    EXPECT_EQ(keyed(zelvane::read_candidate(facts, 1)),
              (std::vector<std::string>{"00:00:00:00 2", "00:00:02:00 3"}));
}

// The keying gets every cut's own mc-clip record, whether the reading copies the records or moves
// them out of facts the caller gives up; an excerpt that shows an mc-clip again gets it again.
TEST(TimelineReading, GivesEveryCutItsRecordWhetherCopiedOrMoved) {
    const struct {
        const char* fixture;
        std::vector<std::string> records;
    } cases[] = {
        {"synced_by_gaps.fcpxml",
         {"m1 86486400/24000s 241241/24000s", "m1 87447360/24000s 1202201/24000s",
          "m1 87927840/24000s 2002000/24000s"}},
        {"compound_excerpts.fcpxml", {"mc 3600s 2s", "mc 3604s 6s", "mc 3600s 2s", "mc 3610s 12s"}},
    };
    const auto listed = [](const zelvane::MulticamReading& reading) {
        std::vector<std::string> result;
        for (const auto& record : reading.cut_records)
            result.push_back(record.at("ref") + " " + record.at("offset") + " " + record.at("start"));
        return result;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const zelvane::FcpxmlFacts facts = scanned(c.fixture);
        EXPECT_EQ(listed(zelvane::read_candidate(facts, 0)), c.records);
        // Read a second time: the facts given by reference kept their records.
        EXPECT_EQ(listed(zelvane::read_candidate(facts, 0)), c.records);
        EXPECT_EQ(listed(zelvane::read_candidate(scanned(c.fixture), 0)), c.records);
        EXPECT_EQ(listed(zelvane::read_multicam(scanned(c.fixture))), c.records);
    }
}

}  // namespace

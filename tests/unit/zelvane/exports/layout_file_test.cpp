// The layout file and the cut file of real readings: four timelines read by the reader, their
// files read back with libxml2 XPath and held to the layout rows, to the edit list and to tables
// written out by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Zelvane/exports/cut_source.h"
#include "Zelvane/exports/edl.h"
#include "Zelvane/exports/fcp7_xml.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "edl_reader.h"
#include "xmeml_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace exports_test;
using zelvane::ClipInstance;
using zelvane::FrameClock;
using zelvane::TimelineLayout;
using zelvane::exports::edit_label;

TimelineLayout read_layout(const fs::path& file) {
    return zelvane::read_candidate(zelvane::scan_fcpxml(file, zelvane::max_fcpxml_bytes), 0).prompt.layout;
}

// Video track N holds camera N's rows that have a picture, audio track N those with sound, in the
// layout's order, and there is no track beyond the highest camera.
void expect_the_layout_rows(const Sequence& s, const TimelineLayout& layout) {
    int cameras = static_cast<int>(layout.angles.size());
    for (const ClipInstance& row : layout.instances) cameras = std::max(cameras, row.camera);
    ASSERT_EQ(s.tracks.size(), static_cast<std::size_t>(cameras));
    const bool sound = std::any_of(layout.instances.begin(), layout.instances.end(),
                                   [](const ClipInstance& row) { return row.has_audio; });
    ASSERT_EQ(s.audio_tracks.size(), sound ? static_cast<std::size_t>(cameras) : 0u);
    for (const auto* tracks : {&s.tracks, &s.audio_tracks}) {
        const bool audio = tracks == &s.audio_tracks;
        for (int camera = 1; camera <= static_cast<int>(tracks->size()); ++camera) {
            SCOPED_TRACE((audio ? "audio track " : "video track ") + std::to_string(camera));
            std::vector<const ClipInstance*> rows;
            for (const ClipInstance& row : layout.instances)
                if (row.camera == camera && (audio ? row.has_audio : row.has_video)) rows.push_back(&row);
            const std::vector<Clip>& items = (*tracks)[static_cast<std::size_t>(camera - 1)];
            ASSERT_EQ(items.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(items[i].start, rows[i]->timeline_in - layout.start_frame);
                EXPECT_EQ(items[i].end, rows[i]->timeline_out - layout.start_frame);
                // in counts from the file's own first frame, the file's timecode.
                EXPECT_EQ(items[i].in + std::stol(s.files.at(items[i].file_id).frame), rows[i]->source_in);
                EXPECT_EQ(items[i].out - items[i].in,
                          zelvane::exports::source_frame_at(*rows[i], layout.clock, rows[i]->timeline_out) -
                              rows[i]->source_in);
            }
        }
    }
}

FrameClock clock_of(const File& file) {
    const bool ntsc = file.ntsc == "TRUE";
    const std::int64_t base = std::stol(file.timebase);
    return {{ntsc ? 1001 : 1, ntsc ? base * 1000 : base},
            file.displayformat == "DF" ? zelvane::TimecodeFormat::df : zelvane::TimecodeFormat::ndf};
}

// One event as both files tell it: record in and out, source in and out, the clip's file.
using Event = std::vector<std::string>;

// The cut file's picture and sound are the edit list's events with a clip, in order. The list
// counts every source in its own clock; where a source runs at another rate, its own timecodes
// are the event's SOURCE TC comment, and those are the ones the cut file's in and out give.
void expect_the_edl_events(const Sequence& cut, const TimelineLayout& layout) {
    std::vector<Event> edl_video, edl_audio;
    for (const std::string& text : zelvane::exports::edl_lists(layout))
        for (const EdlEvent& event : read_edl(text).events) {
            if (event.reel == "BL") continue;
            std::string clip, source_in = event.source_in, source_out = event.source_out;
            for (const std::string& comment : event.comments) {
                if (comment.rfind("FROM CLIP NAME: ", 0) == 0) clip = comment.substr(16);
                if (comment.rfind("SOURCE TC: ", 0) == 0) {
                    source_in = comment.substr(11, 11);
                    source_out = comment.substr(23, 11);
                }
            }
            const Event told{event.record_in, event.record_out, source_in, source_out, clip};
            if (event.channel.find('V') != std::string::npos) edl_video.push_back(told);
            if (event.channel.find("AA") != std::string::npos) edl_audio.push_back(told);
        }
    const auto events = [&](const std::vector<std::vector<Clip>>& tracks) {
        std::vector<Event> found;
        if (tracks.empty()) return found;
        EXPECT_EQ(tracks.size(), 1u);
        for (const Clip& item : tracks.front()) {
            const File& file = cut.files.at(item.file_id);
            const std::int64_t first = std::stol(file.frame);
            found.push_back({edit_label(layout.start_frame + item.start, layout.clock),
                             edit_label(layout.start_frame + item.end, layout.clock),
                             edit_label(first + item.in, clock_of(file)),
                             edit_label(first + item.out, clock_of(file)), file.name});
        }
        return found;
    };
    EXPECT_EQ(events(cut.tracks), edl_video);
    EXPECT_EQ(events(cut.audio_tracks), edl_audio);
}

struct Expected {
    const char* file;
    std::string name, timecode, frame, timebase, ntsc, displayformat, width, height;
    std::vector<std::vector<Clip>> video, audio;  ///< the layout file's tracks
    std::map<std::string, File> files;
    std::size_t cuts;              ///< clip items on the cut file's video track
    std::vector<Clip> cut_begins;  ///< its first ones
};

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

// The pathurl of a file of the bundled sample: its src is relative, so it names the file beside
// the sample, by its full path on the local host.
std::string sample_url(const std::string& name) {
    const std::string path = std::string(ZV_SAMPLES) + "/shoot/" + name;
    return "file://localhost" + std::string(path.front() == '/' ? "" : "/") + path;
}

TEST(LayoutFile, HoldsTheCameraTracksOfEveryKindOfTimeline) {
    const std::string no_width = "<media/video/format/samplecharacteristics/width?>";
    const std::string no_height = "<media/video/format/samplecharacteristics/height?>";
    const Expected cases[] = {
        // The bundled sample: three cameras, each one clip over the whole timeline, 40 cuts.
        {ZV_SAMPLES "/shoot/Shogun_Multicam.fcpxml",
         "Shogun Multicam",
         "10:00:00:00",
         "900000",
         "25",
         "FALSE",
         "NDF",
         "1920",
         "1080",
         {{{"CAM1", 0, 8022, 0, 8022, "file-1"}},
          {{"CAM2", 0, 8022, 0, 8022, "file-2"}},
          {{"CAM3", 0, 8022, 0, 8022, "file-3"}}},
         {},
         {{"file-1",
           {"CAM1.mov", sample_url("CAM1.mov"), "25", "FALSE", "10:00:00:00", "900000", "NDF", "8022",
            "video"}},
          {"file-2",
           {"CAM2.mov", sample_url("CAM2.mov"), "25", "FALSE", "10:00:00:00", "900000", "NDF", "8022",
            "video"}},
          {"file-3",
           {"CAM3.mov", sample_url("CAM3.mov"), "25", "FALSE", "10:00:00:00", "900000", "NDF", "8022",
            "video"}}},
         40,
         {{"CAM1", 0, 216, 0, 216, "file-1"}, {"CAM2", 216, 396, 216, 396, "file-2"}}},
        // Synced by gaps, 23.976: camera 2 has two clips with a gap between them, two segments, a
        // 47.95 camera without sound and a sound-only recorder on audio track 4 alone.
        {"synced_by_gaps.fcpxml",
         "Gap Sync",
         "01:00:00:00",
         "86400",
         "24",
         "TRUE",
         "NDF",
         "1920",
         "1080",
         {{{"Host", 0, 1440, 151, 1591, "file-1"}, {"Host", 1440, 1680, 1910, 2150, "file-1"}},
          {{"Guest", 0, 1084, 116, 1200, "file-2"},
           {"Guest 2", 1324, 1440, 0, 116, "file-3"},
           {"Guest 2", 1440, 1680, 435, 675, "file-3"}},
          {{"Wide", 0, 1440, 634, 3514, "file-4"}, {"Wide", 1440, 1680, 4152, 4632, "file-4"}},
          {}},
         {{{"Host", 0, 1440, 151, 1591, "file-1"}, {"Host", 1440, 1680, 1910, 2150, "file-1"}},
          {{"Guest", 0, 1084, 116, 1200, "file-2"},
           {"Guest 2", 1324, 1440, 0, 116, "file-3"},
           {"Guest 2", 1440, 1680, 435, 675, "file-3"}},
          {},
          {{"Room", 0, 1440, 140, 1580, "file-5"}, {"Room", 1440, 1680, 1899, 2139, "file-5"}}},
         {{"file-1",
           {"Host.mov", "file://localhost/Volumes/Panel/Host.mov", "24", "TRUE", "01:00:00:00", "86400",
            "NDF", "3000", "video audio"}},
          {"file-2",
           {"Guest.mov", "file://localhost/Volumes/Panel/Guest.mov", "24", "TRUE", "02:00:00:00", "172800",
            "NDF", "1300", "video audio"}},
          {"file-3",
           {"Guest 2.mov", "file://localhost/Volumes/Panel/Guest%202.mov", "24", "TRUE", "02:02:00:00",
            "175680", "NDF", "1300", "video audio"}},
          {"file-4",
           {"Wide.mov", "file://localhost/Volumes/Panel/Wide.mov", "48", "TRUE", "00:00:00:00", "0", "NDF",
            "6000", "video"}},
          {"file-5",
           {"Room.wav", "file://localhost/Volumes/Panel/Room.wav", "24", "TRUE", "00:00:00:00", "0", "NDF",
            "3000", "audio"}}},
         // Cut 2 shows camera 2's two clips with the gap between them: two items.
         4,
         {{"Host", 0, 960, 151, 1111, "file-1"},
          {"Guest", 960, 1084, 1076, 1200, "file-2"},
          {"Guest 2", 1324, 1440, 0, 116, "file-3"}}},
        // Three excerpts of a compound clip: three segments, a second take of camera 2 in the last,
        // a sound-only camera 3; the format names no frame size.
        {"compound_excerpts.fcpxml",
         "EAS-201-Main",
         "00:00:00:00",
         "0",
         "25",
         "FALSE",
         "NDF",
         no_width,
         no_height,
         {{{"Cam 1", 0, 125, 50, 175, "file-1"},
           {"Cam 1", 125, 200, 0, 75, "file-1"},
           {"Cam 1", 200, 300, 300, 400, "file-1"}},
          {{"Cam 2 take 1", 0, 125, 100, 225, "file-2"},
           {"Cam 2 take 1", 125, 200, 50, 125, "file-2"},
           {"Cam 2 take 2", 200, 300, 1300, 1400, "file-2"}},
          {}},
         {{{"Cam 1", 0, 125, 50, 175, "file-1"},
           {"Cam 1", 125, 200, 0, 75, "file-1"},
           {"Cam 1", 200, 300, 300, 400, "file-1"}},
          {},
          {{"Room", 0, 125, 100, 225, "file-3"},
           {"Room", 125, 200, 50, 125, "file-3"},
           {"Room", 200, 300, 350, 450, "file-3"}}},
         {{"file-1",
           {"Cam 1.mov", "file://localhost/Volumes/Card/Cam%201.mov", "25", "FALSE", "00:00:00:00", "0",
            "NDF", "2500", "video audio"}},
          {"file-2",
           {"K\xc3\xb6ln B.mov", "file://localhost/C:/Clips/K%C3%B6ln%20B.mov", "25", "FALSE", "00:00:00:00",
            "0", "NDF", "2500", "video"}},
          {"file-3",
           {"Room.wav", "file://localhost/Volumes/Audio/Room.wav", "25", "FALSE", "00:00:00:00", "0", "NDF",
            "2500", "audio"}}},
         4,
         {{"Cam 1", 0, 50, 50, 100, "file-1"}, {"Cam 2 take 1", 50, 125, 150, 225, "file-2"}}},
        // 29.97 drop frame from 01:00:00;00 (frame 107892), the cameras used from a minute in:
        // source frame 1800 is 00:01:00;02, since ;00 and ;01 are skipped there.
        {"df_layout_2997.fcpxml",
         "Show DF",
         "01:00:00;00",
         "107892",
         "30",
         "TRUE",
         "DF",
         "1920",
         "1080",
         {{{"Left", 0, 3600, 1800, 5400, "file-1"}}, {{"Right", 0, 3600, 1800, 5400, "file-2"}}},
         {{{"Left", 0, 3600, 1800, 5400, "file-1"}}, {{"Right", 0, 3600, 1800, 5400, "file-2"}}},
         {{"file-1",
           {"Left.mov", "file://localhost/Volumes/Show/Left.mov", "30", "TRUE", "00:00:00;00", "0", "DF",
            "108000", "video audio"}},
          {"file-2",
           {"Right Cam.mov", "file://localhost/Volumes/Show/Right%20Cam.mov", "30", "TRUE", "00:00:00;00",
            "0", "DF", "108000", "video audio"}}},
         2,
         {{"Left", 0, 1800, 1800, 3600, "file-1"}, {"Right", 1800, 3600, 3600, 5400, "file-2"}}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = fs::path(c.file).is_absolute() ? fs::path(c.file) : fixtures / c.file;
        const TimelineLayout layout = read_layout(file);
        const Sequence s = read_xmeml(zelvane::exports::layout_xml(layout));
        ASSERT_TRUE(s.errors.empty()) << s.errors.front();
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.timecode, c.timecode);
        EXPECT_EQ(s.frame, c.frame);
        EXPECT_EQ(s.timebase, c.timebase);
        EXPECT_EQ(s.ntsc, c.ntsc);
        EXPECT_EQ(s.displayformat, c.displayformat);
        EXPECT_EQ(s.format_timebase, c.timebase);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.tracks, c.video);
        EXPECT_EQ(s.audio_tracks, c.audio);
        EXPECT_EQ(s.files, c.files);
        // A clip item lasts as long as its file.
        for (const auto& [id, duration] : s.clip_durations)
            EXPECT_EQ(duration, s.files.at(s.clip_file_ids.at(id)).duration) << id;
        expect_the_layout_rows(s, layout);

        const Sequence cut = read_xmeml(zelvane::exports::cut_xml(layout));
        ASSERT_TRUE(cut.errors.empty()) << cut.errors.front();
        EXPECT_EQ(cut.name, c.name);
        EXPECT_EQ(cut.timecode, c.timecode);
        ASSERT_EQ(cut.tracks.size(), 1u);
        EXPECT_EQ(cut.tracks[0].size(), c.cuts);
        ASSERT_GE(cut.tracks[0].size(), c.cut_begins.size());
        EXPECT_EQ(std::vector<Clip>(cut.tracks[0].begin(),
                                    cut.tracks[0].begin() + static_cast<long>(c.cut_begins.size())),
                  c.cut_begins);
        expect_the_edl_events(cut, layout);
        // A file whose sound a cut takes says it has sound (the sample's cuts enable it, its assets
        // do not say so).
        for (const auto& track : cut.audio_tracks)
            for (const Clip& item : track)
                EXPECT_NE(cut.files.at(item.file_id).media.find("audio"), std::string::npos);
    }
}

}  // namespace

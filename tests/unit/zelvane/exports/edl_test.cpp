// CMX 3600 lists: the text of the sample shoot, the columns, FCM, black events, the 999-event
// split, the file names and the round trip through a reader of our own.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Zelvane/exports/edl.h"
#include "Zelvane/exports/export_names.h"
#include "edl_reader.h"
#include "sample_layouts.h"

namespace {

using namespace exports_test;
using zelvane::exports::edl_lists;
using zelvane::exports::EdlError;

// Splits at LF only and drops each LF, so a CR stays at the end of its line; "a\nb" gives {"a"}
// and fails the check that the text ends with a line end.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // end is set inside the condition, and start moves just past each LF found.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text ends without a line end";
    return lines;
}

// Every event line as CMX 3600 places its fields: event 1-3, reel 6-13, channel 15-18,
// transition 21-24, transition duration 26-28 (blank for a cut), timecodes at 30, 42, 54, 66.
void expect_cmx_columns(const std::string& text) {
    // Event lines must be numbered 1, 2, 3… in the order they appear, whatever comment or blank
    // lines lie between them.
    int expected_number = 1;
    for (const std::string& line : lines_of(text)) {
        // Every line that is not a title, FCM, blank or comment line is held to the event layout.
        if (line.empty() || line.rfind("TITLE: ", 0) == 0 || line.rfind("FCM: ", 0) == 0 || line[0] == '*')
            continue;
        SCOPED_TRACE(line);
        // The last timecode starts at offset 65 and is 11 characters long, so an event line is
        // exactly 76 characters.
        ASSERT_EQ(line.size(), 76u);
        char number[16];
        // %03d gives "001" for 1; a 1000th event would give four digits and fail the three-column
        // check.
        std::snprintf(number, sizeof number, "%03d", expected_number++);
        EXPECT_EQ(line.substr(0, 3), number);
        EXPECT_EQ(line.substr(3, 2), "  ");
        const std::string reel = line.substr(5, 8);
        // The reel is left-aligned in offsets 5 to 12 and padded with blanks; only capitals,
        // digits and blanks are allowed.
        EXPECT_EQ(reel.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "), std::string::npos);
        EXPECT_NE(reel[0], ' ');
        EXPECT_EQ(line[13], ' ');
        const std::string channel = line.substr(14, 4);
        // The channel fills four columns: picture, picture and sound, or sound alone.
        EXPECT_TRUE(channel == "V   " || channel == "AA/V" || channel == "AA  ") << channel;
        EXPECT_EQ(line.substr(18, 2), "  ");
        EXPECT_EQ(line.substr(20, 4), "C   ");
        // Offsets 24 to 28 are blank for a cut, which also covers the blank before the first
        // timecode.
        EXPECT_EQ(line.substr(24, 5), "     ");
        // Offsets 29, 41, 53 and 65 are columns 30, 42, 54 and 66; each timecode is hh:mm:ss then
        // ':' or ';' before the frames.
        for (std::size_t at : {29u, 41u, 53u, 65u}) {
            const std::string tc = line.substr(at, 11);
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(tc[0])) && tc[2] == ':' && tc[5] == ':' &&
                        (tc[8] == ':' || tc[8] == ';'))
                << tc;
            if (at > 29) {
                EXPECT_EQ(line[at - 1], ' ');
            }
        }
    }
    // No single list may hold more than 999 events.
    EXPECT_LE(expected_number - 1, 999);
}

TEST(EdlText, SampleShootIsTheExpectedList) {
    const std::vector<std::string> lists = edl_lists(sample_shoot());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0],
              "TITLE: Shogun Multicam\n"
              "FCM: NON-DROP FRAME\n"
              "\n"
              "001  CAM1     AA/V  C        10:00:00:00 10:00:08:16 10:00:00:00 10:00:08:16\n"
              "* FROM CLIP NAME: CAM1.mov\n"
              "\n"
              "002  CAM2     AA/V  C        10:00:08:16 10:00:15:21 10:00:08:16 10:00:15:21\n"
              "* FROM CLIP NAME: CAM2.mov\n"
              "\n"
              "003  CAM3     AA/V  C        10:00:15:21 10:00:23:11 10:00:15:21 10:00:23:11\n"
              "* FROM CLIP NAME: CAM3.mov\n"
              "\n"
              "004  CAM1     AA/V  C        10:00:23:11 10:00:34:18 10:00:23:11 10:00:34:18\n"
              "* FROM CLIP NAME: CAM1.mov\n"
              "\n"
              "005  CAM2     AA/V  C        10:00:34:18 10:00:45:03 10:00:34:18 10:00:45:03\n"
              "* FROM CLIP NAME: CAM2.mov\n"
              "\n");
    // The expected text is also held to the column layout, so text and columns are checked
    // together.
    expect_cmx_columns(lists[0]);
}

// One clock for the list: the 59.94 camera's source frames are counted at 29.97 drop frame, and
// its own non-drop timecodes stay in a comment; the drop-frame records skip ;00 and ;01 at 01:01.
TEST(EdlText, DropFrameShowRoundTrips) {
    const std::vector<std::string> lists = edl_lists(drop_frame_show());
    ASSERT_EQ(lists.size(), 1u);
    expect_cmx_columns(lists[0]);
    const EdlList list = read_edl(lists[0]);
    // The message that reads errors.front() is only built when the check fails, that is, when
    // errors is not empty.
    EXPECT_TRUE(list.errors.empty()) << list.errors.front();
    // The title is kept to ASCII: the name the layout file keeps as "Late Show – Zürich, take 2"
    // comes out with '?' for the dash and u for ü.
    EXPECT_EQ(list.title, "Late Show ? Zurich, take 2");
    // drop_frame stays empty without an FCM line, so this also checks that the line is there.
    EXPECT_EQ(list.drop_frame, true);
    ASSERT_EQ(list.events.size(), 3u);
    struct Row {
        const char *reel, *channel, *source_in, *source_out, *record_in, *record_out;
    };
    // Event 2 carries picture only (V), and its source times are counted on the list's 29.97
    // drop-frame clock.
    const Row expected[] = {
        {"A001", "AA/V", "01:00:00;00", "01:00:33;10", "01:00:00;00", "01:00:33;10"},
        {"B001", "V", "00:00:17;20", "00:00:51;00", "01:00:33;10", "01:01:06;22"},
        {"A002", "AA/V", "02:00:07;06", "02:00:40;16", "01:01:06;22", "01:01:40;02"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EdlEvent& e = list.events[i];
        EXPECT_EQ(e.number, static_cast<int>(i + 1));
        EXPECT_EQ(e.reel, expected[i].reel);
        EXPECT_EQ(e.channel, expected[i].channel);
        EXPECT_EQ(e.transition, "C");
        EXPECT_EQ(e.source_in, expected[i].source_in);
        EXPECT_EQ(e.source_out, expected[i].source_out);
        EXPECT_EQ(e.record_in, expected[i].record_in);
        EXPECT_EQ(e.record_out, expected[i].record_out);
    }
    EXPECT_EQ(list.events[0].comments, std::vector<std::string>{"FROM CLIP NAME: A001.MOV"});
    EXPECT_EQ(list.events[1].comments,
              (std::vector<std::string>{"FROM CLIP NAME: B001.MOV",
                                        "SOURCE TC: 00:00:17:40 00:00:51:00 (59.94 NDF)"}));
    const std::map<std::string, std::string> reels{
        {"A001", "A001.MOV"}, {"A002", "A002.MOV"}, {"B001", "B001.MOV"}};
    // Each reel maps to one clip; read_edl would log an error for a reel seen with two clip names.
    EXPECT_EQ(list.reel_clips, reels);
}

struct FcmCase {
    const char* name;
    zelvane::FrameClock clock;
    const char* fcm;
    const char* record_in;  ///< the label of frame 1800
};

// Lets the test output show a case by its name.
void PrintTo(const FcmCase& c, std::ostream* out) {
    *out << c.name;
}

class EdlFcm : public testing::TestWithParam<FcmCase> {};

// DF only counts at nominal 30 and 60; a DF flag on a 25 fps timeline labels non-drop.
TEST_P(EdlFcm, FollowsTheTimelinesCounting) {
    // Frame 1800 is labelled by the clock: at 25 fps 72 s, 00:01:12:00; at 24 fps 75 s; at 29.97
    // NDF 60 s; in 29.97 DF the minute skips ;00 and ;01, giving 00:01:00;02; at 59.94 DF it is
    // counted at 60, 30 s, 00:00:30;00.
    TimelineLayout layout = sample_shoot();
    layout.clock = GetParam().clock;
    layout.start_frame = 1800;
    layout.cuts = {cut(1800, 1900, 1, "CAM1")};
    layout.instances = {instance(1, "CAM1", "/a/CAM1.mov", 0, 5000, 0, GetParam().clock)};
    const std::string text = edl_lists(layout).at(0);
    // The FCM line must stand alone, with a line end on each side.
    EXPECT_NE(text.find(std::string("\n") + GetParam().fcm + "\n"), std::string::npos) << text;
    const EdlList list = read_edl(text);
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].record_in, GetParam().record_in);
    // Here the source frames match the record frames, so both labels are the same.
    EXPECT_EQ(list.events[0].source_in, GetParam().record_in);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, EdlFcm,
    testing::Values(
        FcmCase{"ndf25", {{1, 25}, zelvane::TimecodeFormat::ndf}, "FCM: NON-DROP FRAME", "00:01:12:00"},
        FcmCase{"df25", {{1, 25}, zelvane::TimecodeFormat::df}, "FCM: NON-DROP FRAME", "00:01:12:00"},
        FcmCase{
            "ndf2997", {{1001, 30000}, zelvane::TimecodeFormat::ndf}, "FCM: NON-DROP FRAME", "00:01:00:00"},
        FcmCase{"df2997", {{1001, 30000}, zelvane::TimecodeFormat::df}, "FCM: DROP FRAME", "00:01:00;02"},
        FcmCase{"df5994", {{1001, 60000}, zelvane::TimecodeFormat::df}, "FCM: DROP FRAME", "00:00:30;00"},
        FcmCase{"df24", {{1, 24}, zelvane::TimecodeFormat::df}, "FCM: NON-DROP FRAME", "00:01:15:00"}),
    [](const testing::TestParamInfo<FcmCase>& param_info) { return std::string(param_info.param.name); });

// An angle without a clip, one whose clip has no media, and one without a picture: black on V
// for the cut's length, with a comment; an angle with no picture but its own sound keeps the
// clip on AA.
TEST(EdlText, CutsWithoutAClipAreBlack) {
    TimelineLayout layout = sample_shoot();
    layout.instances[1].media.reset();                     // CAM2: the clip is named but no file is found
    layout.instances.erase(layout.instances.begin() + 2);  // CAM3: no clip at all
    layout.cuts[3].has_video = false;                      // CAM1 sound only
    layout.cuts[4] = cut(900868, 901128, 1, "CAM1");       // CAM1 picture-less, sound from CAM2
    layout.cuts[4].has_video = false;
    layout.cuts[4].audio_camera = 2;
    const std::string text = edl_lists(layout).at(0);
    expect_cmx_columns(text);
    const EdlList list = read_edl(text);
    ASSERT_EQ(list.events.size(), 5u);
    // A named clip with no media file becomes a black event on reel BL, picture only.
    EXPECT_EQ(list.events[1].reel, "BL");
    EXPECT_EQ(list.events[1].channel, "V");
    EXPECT_EQ(list.events[1].source_in, "00:00:00:00");
    // Cut 2 runs from frame 216 to 396, 180 frames; at 25 fps that is 7 s and 5 frames.
    EXPECT_EQ(list.events[1].source_out, "00:00:07:05");  // 180 frames
    EXPECT_EQ(list.events[1].record_in, "10:00:08:16");
    EXPECT_EQ(list.events[1].comments, std::vector<std::string>{"NO CLIP FOUND FOR ANGLE: CAM2 (CAMERA 2)"});
    EXPECT_EQ(list.events[2].reel, "BL");
    // Cut 3 runs from frame 396 to 586, 190 frames: 7 s and 15 frames.
    EXPECT_EQ(list.events[2].source_out, "00:00:07:15");  // 190 frames
    EXPECT_EQ(list.events[2].comments, std::vector<std::string>{"NO CLIP FOUND FOR ANGLE: CAM3 (CAMERA 3)"});
    EXPECT_EQ(list.events[3].reel, "CAM1");
    // A sound-only cut keeps its reel and source times on the audio channel.
    EXPECT_EQ(list.events[3].channel, "AA");
    EXPECT_EQ(list.events[3].source_in, "10:00:23:11");
    EXPECT_EQ(list.events[4].reel, "BL");
    EXPECT_EQ(list.events[4].comments, std::vector<std::string>{"NO PICTURE IN ANGLE: CAM1 (CAMERA 1)"});
    // Black events name no clip, so only CAM1's clip is left in reel_clips.
    EXPECT_EQ(list.reel_clips, (std::map<std::string, std::string>{{"CAM1", "CAM1.mov"}}));
}

// A cut falls to the instance of its own segment, even where another segment's instance of the
// same camera covers its frame too.
TEST(EdlText, SourceComesFromTheCutsSegment) {
    TimelineLayout layout = sample_shoot();
    // A second camera 2 instance in segment 2 spans the same frames as the first one.
    layout.instances.push_back(instance(2, "CAM2", "/cards/B/CAM2.mov", 900000, 908022, 0, pal, 2));
    layout.cuts[4].segment = 2;
    const EdlList list = read_edl(edl_lists(layout).at(0));
    ASSERT_EQ(list.events.size(), 5u);
    // Cut 2 stays in segment 1 and still comes from the first instance.
    EXPECT_EQ(list.events[1].reel, "CAM2");
    EXPECT_EQ(list.events[4].reel, "CAM22");
    // Frame 900868 is 868 frames into an instance that starts at 900000; 868 = 34 × 25 + 18.
    EXPECT_EQ(list.events[4].source_in, "00:00:34:18");
}

struct SplitCase {
    std::size_t cuts;
    std::vector<std::size_t> events;  ///< per list
};

class EdlSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(EdlSplit, NineHundredNinetyNineEventsAList) {
    TimelineLayout layout = sample_shoot();
    layout.cuts.clear();
    for (std::size_t i = 0; i < GetParam().cuts; ++i) {
        // Each cut is 3 frames long, starting at frame 900000, which is 10:00:00:00 at 25 fps.
        const std::int64_t frame = 900000 + static_cast<std::int64_t>(i) * 3;
        layout.cuts.push_back(
            cut(frame, frame + 3, static_cast<int>(i % 3) + 1, "CAM" + std::to_string(i % 3 + 1)));
    }
    layout.end_frame = 900000 + static_cast<std::int64_t>(GetParam().cuts) * 3;
    // Every instance is stretched to reach the last cut, so every cut finds a clip.
    for (auto& i : layout.instances) i.timeline_out = std::max<std::int64_t>(layout.end_frame, 908022);
    const std::vector<std::string> lists = edl_lists(layout);
    // Lists are ceil(cuts / 999), but with no cuts there is still one empty list.
    ASSERT_EQ(lists.size(), GetParam().events.size());
    std::string previous_out = "10:00:00:00";
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE(k);
        expect_cmx_columns(lists[k]);
        const EdlList list = read_edl(lists[k]);
        EXPECT_TRUE(list.errors.empty());
        ASSERT_EQ(list.events.size(), GetParam().events[k]);
        // A "(k/n)" suffix is added only when there are several lists.
        const std::string title = lists.size() == 1 ? "Shogun Multicam"
                                                    : "Shogun Multicam (" + std::to_string(k + 1) + "/" +
                                                          std::to_string(lists.size()) + ")";
        EXPECT_EQ(list.title, title);
        EXPECT_EQ(list.drop_frame, false);
        if (list.events.empty()) continue;
        // Event numbers start again at 1 in each list.
        EXPECT_EQ(list.events.front().number, 1);
        EXPECT_EQ(list.events.back().number, static_cast<int>(GetParam().events[k]));
        // The lists continue one another: each starts where the one before ended.
        EXPECT_EQ(list.events.front().record_in, previous_out);
        // The next list's first record in must equal this list's last record out.
        previous_out = list.events.back().record_out;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, EdlSplit,
                         testing::Values(SplitCase{0, {0}}, SplitCase{999, {999}}, SplitCase{1000, {999, 1}},
                                         SplitCase{1998, {999, 999}}, SplitCase{2500, {999, 999, 502}}));

TEST(EdlText, TheLastSplitListEndsWithTheLastCut) {
    // 2500 cuts of 3 frames end 7500 frames after 10:00:00:00: 10:05:00:00.
    TimelineLayout layout = sample_shoot();
    layout.cuts.clear();
    for (int i = 0; i < 2500; ++i) layout.cuts.push_back(cut(900000 + i * 3, 900003 + i * 3, 1, "CAM1"));
    const EdlList last = read_edl(edl_lists(layout).at(2));
    ASSERT_EQ(last.events.size(), 502u);
    EXPECT_EQ(last.events.back().record_out, "10:05:00:00");
    // Cut 1999 is index 1998: 1998 × 3 = 5994 frames, which is 239 s and 19 frames, or
    // 10:03:59:19.
    EXPECT_EQ(last.events.front().record_in, "10:03:59:19");  // cut 1999 starts 5994 frames in
}

TEST(EdlText, TitleIsAsciiAndAtMostSeventyCharacters) {
    TimelineLayout layout = sample_shoot();
    layout.name = "Größe\tÉté " + std::string(80, 'x');
    // ß becomes ss, the accents go and the tab becomes a blank; the 11 characters "Grosse Ete "
    // plus 59 x make 70.
    const std::string expected = "Grosse Ete " + std::string(59, 'x');
    EXPECT_EQ(read_edl(edl_lists(layout).at(0)).title, expected);
    // The 5 sample cuts plus these 995 make 1000, which needs two lists.
    for (int i = 0; i < 995; ++i) layout.cuts.push_back(cut(901128 + i, 901129 + i, 1, "CAM1"));
    // 1000 cuts: the suffix " (1/2)" keeps its place inside the seventy.
    EXPECT_EQ(read_edl(edl_lists(layout).at(0)).title, "Grosse Ete " + std::string(53, 'x') + " (1/2)");
}

// A reader that splits lines at every Unicode line or paragraph separator still sees each
// comment as one line: they all become blanks, in the angle's name and in the clip's.
TEST(EdlText, CommentsKeepToOneLine) {
    // Each break is put into both an angle name and a media path.
    const char* breaks[] = {"\n", "\r", "\r\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    for (const char* line_break : breaks) {
        SCOPED_TRACE(testing::PrintToString(line_break));
        TimelineLayout layout = sample_shoot();
        layout.cuts.resize(2);
        layout.cuts[1].angle = std::string("CAM") + line_break + "2";
        layout.instances[0].media = std::string("/a/CAM") + line_break + "1.mov";
        layout.instances.erase(layout.instances.begin() + 1);
        const std::string text = edl_lists(layout).at(0);
        // CR LF is two characters, and each becomes a blank.
        const std::string blanks = std::string(line_break) == "\r\n" ? "  " : " ";
        EXPECT_NE(text.find("\n* FROM CLIP NAME: CAM" + blanks + "1.mov\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\n* NO CLIP FOUND FOR ANGLE: CAM" + blanks + "2 (CAMERA 2)\n"),
                  std::string::npos)
            << text;
        // Nothing else in the list breaks a line.
        for (const char* other : {"\r", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
            EXPECT_EQ(text.find(other), std::string::npos);
        // Nine lines: title, FCM, a blank line, then event, comment and blank for each of the two
        // events.
        EXPECT_EQ(lines_of(text).size(), 9u);
    }
}

TEST(EdlText, HundredHoursDoNotFitTheColumns) {
    TimelineLayout layout = sample_shoot();
    // 25 × 3600 × 100 frames at 25 fps is 100 hours, which needs three hour digits and cannot fit
    // the columns.
    layout.cuts = {cut(25 * 3600 * 100, 25 * 3600 * 100 + 5, 1, "CAM1")};
    layout.instances = {instance(1, "CAM1", "/a/CAM1.mov", 0, 25 * 3600 * 101, 0, pal)};
    EXPECT_THROW(edl_lists(layout), EdlError);
}

TEST(ExportNames, NumberTheListsOnlyWhenThereAreSeveral) {
    // The time is 1700000000999 ms; names use whole seconds, so the last 999 ms are dropped.
    const std::chrono::system_clock::time_point now{std::chrono::milliseconds(1700000000999)};
    const auto one = zelvane::exports::export_names(now, 1);
    EXPECT_EQ(one.edl, std::vector<std::string>{"fcpxml_mc_cut_transfer_1700000000.edl"});
    EXPECT_EQ(one.layout, "fcpxml_mc_cut_transfer_1700000000_layout.xml");
    EXPECT_EQ(one.cut, "fcpxml_mc_cut_transfer_1700000000_cut.xml");
    EXPECT_EQ(one.cuts, "fcpxml_mc_cut_transfer_1700000000_cuts.csv");
    // A count of 0 gives the same unnumbered name as a count of 1.
    EXPECT_EQ(zelvane::exports::export_names(now, 0).edl, one.edl);
    EXPECT_EQ(zelvane::exports::export_names(now, 3).edl,
              (std::vector<std::string>{"fcpxml_mc_cut_transfer_1700000000_1.edl",
                                        "fcpxml_mc_cut_transfer_1700000000_2.edl",
                                        "fcpxml_mc_cut_transfer_1700000000_3.edl"}));
}

}  // namespace

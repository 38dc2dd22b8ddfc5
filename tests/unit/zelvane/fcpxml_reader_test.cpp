// Finding and reading the FCPXML file, against small synthetic fixtures and hostile documents.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/fcpxml/fcpxml_scan.h"
#include "Zelvane/fcpxml/xpath_compat.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "support/three_cuts.h"

namespace {

namespace fs = std::filesystem;
using zelvane::AttributeRecord;
using zelvane::EDIUS_SHOGUN;
using zelvane::QuietStop;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A catalogue stand-in that lays the prompt's three values out plainly, so tests can read them.
std::string plain_prompt_lookup(std::string_view key, const std::source_location&) {
    if (key == "Please open EDIUS. Create project")
        return "hint=%(project_settings)s\n%(track_assign)s\nstart=%(timecode_start)s";
    if (key == "IMPORT_LAYOUT_MSG") return "import by %(button)s, set %(cameras)s cameras";
    if (key == "TIMELINE_DETAILS")
        return "%(timeline)s at %(frame_rate)s, %(timecode_format)s: %(cut_count)s cuts "
               "%(first_cut)s..%(last_cut)s "
               "on %(cameras)s, %(not_transferred)s other";
    return std::string(key);
}

class Reader : public testing::Test {
protected:
    void SetUp() override {
        zelvane::bind_message_lookup(plain_prompt_lookup);
        zelvane::DEBUG = false;
    }
    void TearDown() override {
        zelvane::bind_message_lookup({});
        zelvane::DEBUG = false;
    }

    fs::path folder() const { return workdir.path(); }
    void add_fixture(const std::string& fixture, const std::string& as) {
        fs::copy_file(fixtures / fixture, folder() / as);
    }
    // Runs the stage and keeps what it hands on.
    void parse() {
        prepared.reset();
        prepared = transfer.parse_fcpxml(folder());
    }
    // Runs the stage with the console captured; the status of the QuietStop it ended with, if any.
    std::optional<int> parse_until_stopped(std::string& console) {
        fakes::ConsoleCapture captured;
        std::optional<int> status;
        try {
            parse();
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        console = captured.take();
        return status;
    }
    // The text of the preparation prompt, or "" when it was not shown.
    std::string prompt_text() const {
        for (const auto& shown : fake.dialogs.shown)
            if (shown.box.title == "Please read carefully") return shown.box.text;
        return "";
    }
    std::vector<std::string> clip_names() const {
        std::vector<std::string> names;
        for (const auto& cut : transfer.mc_clip_list.value()) names.push_back(cut.at("name"));
        return names;
    }

    fakes::TempWorkingDir workdir;
    fakes::FakeDesktop fake;
    EDIUS_SHOGUN transfer{fake.view()};
    std::optional<zelvane::Preparation> prepared;  ///< what the last parse() handed on, if it ended
};

TEST_F(Reader, ReadsFormatAssetsAnglesAndCuts) {
    add_fixture("shoot_25p.fcpxml", "Shoot.fcpxml");
    fakes::ConsoleCapture captured;
    parse();
    std::string console = captured.take();

    EXPECT_EQ(transfer.num, 100);
    EXPECT_EQ(transfer.den, 2500);
    // The transition between the cuts is no cut.
    EXPECT_EQ(clip_names(), (std::vector<std::string>{"Cam2", "Cam1", "Cam3"}));
    EXPECT_EQ(transfer.mc_clip_list->at(1).at("start"), "90007205/2500s");
    EXPECT_EQ(transfer.mc_angle_dict, (zelvane::AngleNumbers{{"Cam1", 1}, {"Cam2", 2}, {"Cam3", 3}}));

    // Attributes keep the element's order.
    std::vector<std::string> names;
    for (const auto& [name, value] : transfer.mc_clip_list->at(0).attributes()) names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ref", "name", "offset", "start", "duration"}));

    EXPECT_EQ(prompt_text(),
              "Shoot at 25, non-drop frame: 3 cuts 10:00:00:00..10:00:03:22 on 1, 2, 3, 0 other\n\n"
              "hint='1080p 25'\n"
              "Track Cam 1: please put clip Cam1_0001.mov  (/media/SHOGUN) (angle Cam1)\n"
              "Track Cam 2: please put clip Cam2_0001.mov  (/media/SHOGUN) (angle Cam2)\n"
              "Track Cam 3: please put clip Cam3_0001.mov  (/media/SHOGUN) (angle Cam3)\n"
              "start=10:00:00:00\n\n"
              "import by Write layout file, set 3 cameras");
    // The recorder's form: camera by name, time from start.
    ASSERT_TRUE(prepared.has_value());
    std::vector<std::pair<std::string, int>> cuts;
    for (const auto& cut : prepared->cuts) cuts.emplace_back(cut.tc(), cut.camera);
    EXPECT_EQ(cuts, (std::vector<std::pair<std::string, int>>{
                        {"10:00:00:00", 2}, {"10:00:02:22", 1}, {"10:00:03:22", 3}}));
    EXPECT_NE(console.find("found in XML count: 3 //fcpxml/resources/asset\n"), std::string::npos) << console;
    EXPECT_NE(console.find("found in XML count: 3 ary/event/project/sequence/spine/mc-clip\n"),
              std::string::npos)
        << console;
    for (const char* label : {"->project_settings [{'id': 'r1', 'name': 'FFVideoFormat1080p25'",
                              "assets_list [", "mc_angle_list [{'name': 'Cam1', 'angleID': 'a1'}", "ret OK"})
        EXPECT_NE(console.find(label), std::string::npos) << label << "\n" << console;
}

// The table the Wine transfer test keys is what the reader makes of its fixture, so that test
// keys what the program would.
TEST_F(Reader, TheThreeCutFixtureReadsToItsWrittenOutTable) {
    add_fixture(rehearsal_tests::kThreeCutsFixture, "Rehearsal.fcpxml");
    fakes::ConsoleCapture captured;
    const std::vector<zelvane::Cut> cuts = transfer.parse_fcpxml(folder()).cuts;

    EXPECT_EQ(cuts, rehearsal_tests::kThreeCuts);
}

// Several timelines: the chooser lists each with its kind, name, cuts and length at its own rate,
// the chosen one is read and the console says which; Cancel stops before the prompt.
TEST_F(Reader, AsksWhichTimelineWhenSeveralHaveCutsAndReadsTheChosenOne) {
    add_fixture("two_candidates.fcpxml", "Match.fcpxml");
    fake.dialogs.timeline_answers = {1};
    std::string console;
    EXPECT_EQ(parse_until_stopped(console), std::nullopt);

    ASSERT_EQ(fake.dialogs.timeline_choices.size(), 1u);
    const desktop::TimelineChoice& choice = fake.dialogs.timeline_choices[0];
    EXPECT_EQ(choice.title, "Choose the timeline");
    EXPECT_EQ(choice.preselected, 0u);
    // Rough Cut shows Nested through its excerpt, so Nested is no timeline of its own; Backup Edit
    // has no duration and lasts up to the end of its cut.
    EXPECT_EQ(choice.table.rows,
              (std::vector<std::vector<std::string>>{{"project", "Rough Cut", "3", "00:00:10:00"},
                                                     {"compound clip", "Backup Edit", "1", "00:00:07:00"}}));
    ASSERT_TRUE(prepared.has_value());
    ASSERT_EQ(prepared->cuts.size(), 1u);
    EXPECT_EQ(prepared->cuts.front().tc(), "00:00:02:00");
    EXPECT_EQ(prepared->cuts.front().camera, 2);
    EXPECT_NE(prompt_text().find("Backup Edit at 25"), std::string::npos) << prompt_text();
    EXPECT_NE(console.find("timeline_chosen 2 of 2: compound clip \"Backup Edit\"\n"), std::string::npos)
        << console;

    fake.dialogs.timeline_answers = {std::nullopt};
    fake.dialogs.shown.clear();
    EXPECT_EQ(parse_until_stopped(console), zelvane::exit_status::done);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u) << "no prompt after Cancel";
    EXPECT_EQ(fake.dialogs.shown[0].kind, "timeline");
}

// One timeline with cuts is read without asking, and the console names it.
TEST_F(Reader, ReadsTheOnlyTimelineWithoutAsking) {
    add_fixture("compound_only.fcpxml", "Only.fcpxml");
    std::string console;
    EXPECT_EQ(parse_until_stopped(console), std::nullopt);
    EXPECT_TRUE(fake.dialogs.timeline_choices.empty());
    EXPECT_NE(console.find("timeline_chosen 1 of 1: compound clip \""), std::string::npos) << console;
    EXPECT_FALSE(prompt_text().empty());
}

TEST_F(Reader, NumbersAnglesInFileOrderAndStartsAtTheProjectRate) {
    add_fixture("angles_cam2_first.fcpxml", "take.fcpxml");
    parse();
    EXPECT_EQ(transfer.mc_angle_dict, (zelvane::AngleNumbers{{"Cam2", 1}, {"Cam1", 2}}));
    // Lines go by camera; 108108000/30000 s is frame 108000 of 1001/30000 s, labelled 01:00:00:00
    // at 30 frames a second.
    EXPECT_EQ(prompt_text(),
              " at 29.97, non-drop frame: 1 cuts 01:00:00:00..01:00:00:00 on 2, 0 other\n\n"
              "hint='1080p 29.97'\n"
              "Track Cam 1: please put clip Cam2.mov  (/media) (angle Cam2)\n"
              "Track Cam 2: please put clip Cam1.mov  (/media) (angle Cam1)\n"
              "start=01:00:00:00\n\n"
              "import by Write layout file, set 2 cameras");
}

TEST_F(Reader, PicksTheLastListedFileWhoseNameEndsInFcpxml) {
    add_fixture("shoot_25p.fcpxml", "a.fcpxml");
    add_fixture("angles_cam2_first.fcpxml", "b.FcpXml");
    add_fixture("no_mc_clip.fcpxml", "c.fcpxml.bak");
    write_text(folder() / "notes.txt", "not xml");
    // The platform chooses the listing order; for each order the two FCPXML files can come in,
    // the frame duration of the one listed last (100 for a.fcpxml, 1001 for b.FcpXml).
    const std::map<std::vector<std::string>, int> expected_by_order = {
        {{"a.fcpxml", "b.FcpXml"}, 1001},
        {{"b.FcpXml", "a.fcpxml"}, 100},
    };
    std::vector<std::string> order;
    for (const auto& entry : fs::directory_iterator(folder())) {
        std::string name = entry.path().filename().string();
        if (name == "a.fcpxml" || name == "b.FcpXml") order.push_back(name);
    }
    ASSERT_TRUE(expected_by_order.contains(order));
    parse();
    EXPECT_EQ(transfer.num, expected_by_order.at(order))
        << "listed: " << order.front() << ", " << order.back();
}

TEST_F(Reader, NoFcpxmlFileShowsTheErrorBoxAndStopsWithStatus4) {
    add_fixture("shoot_25p.fcpxml", "shoot.fcpxml.bak");
    fs::create_directory(folder() / "sub");
    fakes::ConsoleCapture captured;
    try {
        parse();
        ADD_FAILURE() << "no QuietStop";
    } catch (const QuietStop& stop) {
        EXPECT_EQ(stop.status, 4);
    }
    std::string console = captured.take();
    const std::string text = "No FCPXML file found in " + folder().string();
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].box.text, text);
    EXPECT_EQ(fake.dialogs.shown[0].box.title, "Error");
    EXPECT_EQ(fake.dialogs.shown[0].box.icon, desktop::Icon::error);
    EXPECT_NE(console.find(text + "\n"), std::string::npos);
}

TEST_F(Reader, PromptCancelledStopsWithStatus0BeforeTheCuts) {
    add_fixture("shoot_25p.fcpxml", "Shoot.fcpxml");
    fake.dialogs.message_answers.push_back(desktop::Answer::cancel);
    try {
        parse();
        ADD_FAILURE() << "no QuietStop";
    } catch (const QuietStop& stop) {
        EXPECT_EQ(stop.status, 0);
    }
    EXPECT_FALSE(transfer.mc_clip_list.has_value());
    EXPECT_FALSE(transfer.mc_angle_dict.has_value());
}

// The fixtures of real writers: which form, and the camera and timecode of every cut.
struct FormCase {
    const char* fixture;
    bool editors_form;
    std::vector<std::pair<std::string, int>> cuts;  ///< timecode and camera
    std::string start;
    std::size_t not_transferred;
};

void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.fixture;
}

class ReaderForms : public Reader, public testing::WithParamInterface<FormCase> {};

TEST_P(ReaderForms, ChoosesTheFormAndChecksEveryCut) {
    const FormCase& c = GetParam();
    fakes::ConsoleCapture captured;
    zelvane::MulticamReading reading =
        zelvane::read_multicam(zelvane::scan_fcpxml(fixtures / c.fixture, zelvane::max_fcpxml_bytes));
    EXPECT_EQ(reading.editors_form, c.editors_form);
    std::vector<std::pair<std::string, int>> cuts;
    for (const auto& cut : reading.cuts) cuts.emplace_back(cut.tc(), cut.camera);
    EXPECT_EQ(cuts, c.cuts);
    EXPECT_EQ(reading.cut_records.size(), c.cuts.size());
    EXPECT_EQ(reading.prompt.timecode_start, c.start);
    EXPECT_EQ(reading.prompt.not_transferred, c.not_transferred);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReaderForms,
    testing::Values(
        // Recorder: cuts named after angles.
        FormCase{"shoot_25p.fcpxml",
                 false,
                 {{"10:00:00:00", 2}, {"10:00:02:22", 1}, {"10:00:03:22", 3}},
                 "10:00:00:00",
                 0},
        // 23.976 NDF, whole seconds, tcStart 3600s: the first cut has no start, video and audio come
        // from different angles, the last offset is in a 1/1920000 s timescale.
        FormCase{"editor_2398.fcpxml",
                 true,
                 {{"00:59:56:10", 2}, {"01:00:00:10", 3}, {"01:00:05:10", 1}, {"01:00:13:18", 2}},
                 "00:59:56:10",
                 0},
        // 29.97 DF either side of minute and ten-minute boundaries.
        FormCase{"df_2997.fcpxml",
                 true,
                 {{"01:00:00:00", 1},
                  {"01:00:59:29", 2},
                  {"01:01:00:02", 3},
                  {"01:09:59:29", 1},
                  {"01:10:00:00", 2},
                  {"01:10:59:28", 3},
                  {"01:11:00:02", 1}},
                 "01:00:00:00",
                 0},
        // Resolve: reduced fractions and a project straight under fcpxml.
        FormCase{"reduced_fraction.fcpxml", true, {{"01:00:00:00", 2}, {"01:00:03:18", 1}}, "01:00:00:00", 0},
        FormCase{"media_rep_110.fcpxml", true, {{"00:00:00:00", 2}, {"00:00:04:00", 1}}, "00:00:00:00", 0},
        // The first project has no mc-clips; the third's are not transferred.
        FormCase{"two_projects.fcpxml", true, {{"00:00:00:00", 2}, {"00:00:02:00", 1}}, "00:00:00:00", 3},
        // Connected mc-clips in a gap and on a cut are no cuts.
        FormCase{"connected_in_gap.fcpxml", true, {{"00:00:04:00", 2}, {"00:00:06:00", 1}}, "00:00:00:00", 3},
        // Angles are numbered within the referenced multicam, not across the file.
        FormCase{
            "several_multicams.fcpxml", true, {{"10:00:00:00", 4}, {"10:00:01:00", 2}}, "10:00:00:00", 0}),
    [](const testing::TestParamInfo<FormCase>& param) {
        std::string name = param.param.fixture;
        return name.substr(0, name.find('.'));
    });

TEST_F(Reader, PromptNamesEveryAngleWithItsClipAndTheTimeline) {
    add_fixture("media_rep_110.fcpxml", "Interview.fcpxml");
    parse();
    // The original media over a proxy, the asset of the angle's name, and no clip at all.
    EXPECT_EQ(prompt_text(),
              "Interview Cut at 25, non-drop frame: 2 cuts 00:00:00:00..00:00:04:00 on 1, 2, 0 other\n\n"
              "hint='1080p 25'\n"
              "Track Cam 1: please put clip A.mov  (/media) (angle Close)\n"
              "Track Cam 2: please put clip Wide.mov  (/media) (angle Wide)\n"
              "Track Cam 3: please put clip no clip found (angle Audio)\n"
              "start=00:00:00:00\n\n"
              "import by Write layout file, set 2 cameras");
    EXPECT_EQ(transfer.mc_angle_dict, (zelvane::AngleNumbers{{"Close", 1}, {"Wide", 2}, {"Audio", 3}}));
}

TEST_F(Reader, DropFrameTimelinesSayToSetTheProjectToDropFrame) {
    add_fixture("df_2997.fcpxml", "Concert.fcpxml");
    parse();
    EXPECT_EQ(prompt_text().substr(0, prompt_text().find("\n\n")),
              "Concert DF at 29.97, drop frame: set the EDIUS project's timecode to drop frame: 7 cuts "
              "01:00:00;00..01:11:00;02 on 1, 2, 3, 0 other");
    EXPECT_EQ(transfer.num, 1001);
    EXPECT_EQ(transfer.den, 30000);
}

// Every way the reader refuses a file: the error box names the file and what is wrong, the run
// ends with status 5, and neither the prompt nor the editor is reached.
struct FailureCase {
    const char* name;
    const char* fixture;  ///< a fixture file, or nullptr to use `text`
    std::string text;
    std::string problem;  ///< the problem line of the box (texts are their keys here)
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class ReaderFailure : public Reader, public testing::WithParamInterface<FailureCase> {};

TEST_P(ReaderFailure, ShowsTheProblemAndStopsWithStatus5) {
    const FailureCase& c = GetParam();
    if (c.fixture)
        add_fixture(c.fixture, "bad.fcpxml");
    else
        write_text(folder() / "bad.fcpxml", c.text);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "plain");
        zelvane::DEBUG = debug;
        fake.dialogs.shown.clear();
        std::string console;
        const std::optional<int> status = parse_until_stopped(console);
        EXPECT_EQ(status, zelvane::exit_status::unusable_fcpxml);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        const auto& box = fake.dialogs.shown[0].box;
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, desktop::Icon::error);
        const std::string expected =
            "The multicam file " + (folder() / "bad.fcpxml").string() + " cannot be used:\n\n" + c.problem +
            "\n\nPlease choose a folder with the FCPXML file of a multicam timeline, "
            "or export the timeline again.";
        if (debug) {
            EXPECT_EQ(box.text.rfind(expected + "\n\nTraceback: ", 0), 0u) << box.text;
            EXPECT_NE(console.find("error during fcpxml parsing\n"), std::string::npos) << console;
        } else {
            EXPECT_EQ(box.text, expected);
        }
        EXPECT_FALSE(transfer.mc_clip_list.has_value());
        EXPECT_FALSE(prepared.has_value());
    }
}

std::string document(const std::string& resources, const std::string& spine,
                     const std::string& sequence = "format=\"r1\"") {
    return "<fcpxml><resources>" + resources +
           "</resources><library><event name=\"E\"><project name=\"P\">"
           "<sequence " +
           sequence + "><spine>" + spine + "</spine></sequence></project></event></library></fcpxml>";
}

const std::string format_25 = R"(<format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s"/>)";
const std::string two_angles = R"(<media id="mc" name="MC"><multicam><mc-angle name="A" angleID="a"/>)"
                               R"(<mc-angle name="B" angleID="b"/></multicam></media>)";
std::string ten_angles() {
    std::string angles = R"(<media id="mc" name="MC"><multicam>)";
    for (int n = 1; n <= 10; ++n)
        angles += "<mc-angle name=\"Cam" + std::to_string(n) + "\" angleID=\"c" + std::to_string(n) + "\"/>";
    return angles + "</multicam></media>";
}
std::string cut(const std::string& attributes, const std::string& sources) {
    return "<mc-clip name=\"MC\" " + attributes + ">" + sources + "</mc-clip>";
}
const std::string video_a = R"(<mc-source angleID="a"/>)";

const char* const kNoTimeline = "No timeline in it has multicam clips in its storyline.";

INSTANTIATE_TEST_SUITE_P(
    Documents, ReaderFailure,
    testing::Values(
        // A file that stops inside an element says so and names the element, where libxml2's push
        // parser would only name the end of the input.
        FailureCase{
            "CutShort", nullptr, "<fcpxml><resources><format frameDuration=\"1/25s\">",
            "The file ends in the middle of the element \"format\": it is cut short, perhaps by a copy "
            "or an export that did not finish."},
        FailureCase{"CutShortInAStartTag", nullptr, "<fcpxml><resources><format frameDuration=\"1/2",
                    "The file ends in the middle of the element \"format\": it is cut short, perhaps by a "
                    "copy or an export that did not finish."},
        FailureCase{"CutShortInTheProlog", nullptr, "<?xml version=\"1.0\"?>\n<!-- an export",
                    "The file ends in the middle of its XML: it is cut short, perhaps by a copy or an export "
                    "that did not finish."},
        FailureCase{"NotWellFormed", nullptr, "<fcpxml><resources></fcpxml>",
                    "It is not well-formed XML (not a well-formed XML document: Opening and ending tag "
                    "mismatch: resources line 1 and fcpxml, line 1)."},
        FailureCase{"Empty", nullptr, "",
                    "It is not well-formed XML (not a well-formed XML document: Extra content at "
                    "the end of the document, line 1)."},
        FailureCase{"InternalEntity", nullptr,
                    R"(<!DOCTYPE fcpxml [<!ENTITY cam "Cam1">]><fcpxml><resources>)"
                    R"(<format name="&cam;" frameDuration="100/2500s"/></resources></fcpxml>)",
                    "It declares XML entities, which this tool does not read."},
        FailureCase{"BillionLaughs", "billion_laughs.fcpxml", "",
                    "It declares XML entities, which this tool does not read."},
        FailureCase{"NoFormat", nullptr, document(two_angles, cut(R"(ref="mc")", video_a), ""),
                    "It names no video format with a frame duration."},
        FailureCase{"SequenceFormatMissing", nullptr,
                    document(format_25 + two_angles, cut(R"(ref="mc")", video_a), R"(format="r9")"),
                    "It names no video format with a frame duration."},
        FailureCase{"FrameDurationMissing", nullptr,
                    document(R"(<format id="r1" name="FFVideoFormat1080p25"/>)" + two_angles,
                             cut(R"(ref="mc")", video_a)),
                    "It names no video format with a frame duration."},
        FailureCase{
            "FrameDurationUnreadable", nullptr,
            document(R"(<format id="r1" frameDuration="1/0s"/>)" + two_angles, cut(R"(ref="mc")", video_a)),
            "The time value \"1/0s\" of frameDuration cannot be read: it must be a number of seconds such "
            "as 1001/30000s, not negative, with a denominator above zero."},
        // A second or more per frame is no video rate: the prompt would say "0 frames per second".
        FailureCase{"FrameDurationOfASecond", nullptr,
                    document(R"(<format id="r1" frameDuration="2500/2500s"/>)" + two_angles,
                             cut(R"(ref="mc")", video_a)),
                    "Its frame duration 2500/2500s is a second or more; a video frame lasts a fraction of a "
                    "second, such as 1001/30000s."},
        FailureCase{
            "FrameDurationOfAnHour", nullptr,
            document(R"(<format id="r1" frameDuration="3600s"/>)" + two_angles, cut(R"(ref="mc")", video_a)),
            "Its frame duration 3600s is a second or more; a video frame lasts a fraction of a "
            "second, such as 1001/30000s."},
        FailureCase{"NoTimeline", "no_mc_clip.fcpxml", "", kNoTimeline},
        FailureCase{"NoLibrary", "asset_without_src.fcpxml", "", kNoTimeline},
        FailureCase{
            "McClipsOnlyInTheEvent", "event_only.fcpxml", "",
            std::string(kNoTimeline) + "\nMulticam clips were found only here: event \"Browser\" (2)"},
        FailureCase{
            "OnlyConnectedMcClips", "connected_only.fcpxml", "",
            std::string(kNoTimeline) + "\nMulticam clips were found only here: project \"Connected\" (2)"},
        FailureCase{
            "NoVideoAngle", nullptr,
            document(format_25 + two_angles,
                     cut(R"(ref="mc")", video_a) +
                         cut(R"(ref="mc" offset="7s")", R"(<mc-source angleID="b" srcEnable="audio"/>)")),
            "Cut 2 at 00:00:07:00: it has no video angle."},
        // A video source without angleID names no angle, not even an angle without one.
        FailureCase{
            "VideoSourceWithoutAngleId", nullptr,
            document(format_25 + R"(<media id="mc" name="MC"><multicam><mc-angle name="A" angleID="a"/>)"
                                 R"(<mc-angle name="B"/></multicam></media>)",
                     cut(R"(ref="mc")", R"(<mc-source srcEnable="video"/>)")),
            "Cut 1 at 00:00:00:00: it has no video angle."},
        FailureCase{"UnknownVideoAngle", nullptr,
                    document(format_25 + two_angles,
                             cut(R"(ref="mc" offset="1/25s")", R"(<mc-source angleID="z"/>)")),
                    "Cut 1 at 00:00:00:01: its video angle \"z\" is not an angle of its multicam clip."},
        FailureCase{"CameraTen", nullptr,
                    document(format_25 + ten_angles(), cut(R"(ref="mc")", R"(<mc-source angleID="c10"/>)")),
                    "Cut 1 at 00:00:00:00: it is on camera 10, but EDIUS switches only cameras 1 to 9 from "
                    "the keypad."},
        // The recorder's form is checked the same way: a cut named after the tenth angle.
        FailureCase{
            "RecorderCameraTen", nullptr,
            document(format_25 + ten_angles(), R"(<mc-clip name="Cam10" start="3600s"/>)"),
            "Cut 1 at 01:00:00:00: it is on camera 10, but EDIUS switches only cameras 1 to 9 from the "
            "keypad."},
        FailureCase{"TwoMulticams", nullptr,
                    document(format_25 + two_angles,
                             cut(R"(ref="mc")", video_a) + cut(R"(ref="other" offset="2s")", video_a)),
                    "Cut 2 at 00:00:02:00: it comes from the multicam clip other, but cut 1 comes from mc: "
                    "all cuts of the "
                    "timeline must come from one multicam clip."},
        FailureCase{"MulticamNotInTheFile", nullptr,
                    document(format_25 + two_angles, cut(R"(ref="r9")", video_a)),
                    "Cut 1 at 00:00:00:00: its multicam clip r9 is not in the file."},
        FailureCase{
            "CutTimeUnreadable", nullptr,
            document(format_25 + two_angles,
                     cut(R"(ref="mc")", video_a) + cut(R"(ref="mc" offset="-2s")", video_a)),
            "Cut 2: The time value \"-2s\" of offset cannot be read: it must be a number of seconds such as "
            "1001/30000s, not negative, with a denominator above zero."},
        FailureCase{
            "CutTimeTooLarge", nullptr,
            document(format_25 + two_angles, cut(R"(ref="mc" offset="9223372036854775807s")", video_a)),
            "Cut 1: The time value \"9223372036854775807s\" of offset cannot be read: it must be a number of "
            "seconds such as 1001/30000s, not negative, with a denominator above zero."},
        FailureCase{
            "TcStartUnreadable", nullptr,
            document(format_25 + two_angles, cut(R"(ref="mc")", video_a), R"(format="r1" tcStart="1.5s")"),
            "The time value \"1.5s\" of tcStart cannot be read: it must be a number of seconds such as "
            "1001/30000s, not negative, with a denominator above zero."}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

// A catalogue text of the prompt whose placeholders do not fit: the file is fine, so the box names
// the text, not the file, and the run ends as a fault of the tool's own files (status 7).
struct BrokenPromptText {
    const char* name;
    const char* key;
    const char* text;
    const char* fault_text;  ///< the text of CATALOGUE_TEXT_MSG; nullptr leaves the plain one
    std::string told;        ///< how the box begins
};

void PrintTo(const BrokenPromptText& c, std::ostream* out) {
    *out << c.name;
}

class BrokenPromptTextIsReported : public Reader, public testing::WithParamInterface<BrokenPromptText> {};

TEST_P(BrokenPromptTextIsReported, AsACatalogueFaultWithStatus7) {
    const BrokenPromptText& c = GetParam();
    zelvane::bind_message_lookup([&c](std::string_view key, const std::source_location& where) {
        if (key == c.key) return std::string(c.text);
        if (key == "CATALOGUE_TEXT_MSG" && c.fault_text) return std::string(c.fault_text);
        return plain_prompt_lookup(key, where);
    });
    add_fixture("shoot_25p.fcpxml", "Shoot.fcpxml");
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "plain");
        zelvane::DEBUG = debug;
        fake.dialogs.shown.clear();
        std::string console;
        const std::optional<int> status = parse_until_stopped(console);
        EXPECT_EQ(status, zelvane::exit_status::startup_failed);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        const auto& box = fake.dialogs.shown[0].box;
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.icon, desktop::Icon::error);
        EXPECT_EQ(box.text.rfind(c.told, 0), 0u) << box.text;
        EXPECT_EQ(box.text.find("cannot be used"), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find("Traceback: ") != std::string::npos, debug) << box.text;
        EXPECT_NE(console.find(box.text + "\n"), std::string::npos) << console;
        EXPECT_FALSE(prepared.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrokenPromptTextIsReported,
    testing::Values(
        BrokenPromptText{"Prompt", "Please open EDIUS. Create project", "%(project)s %s",
                         "Broken %(key)s (%(problem)s)", "Broken Please open EDIUS. Create project ("},
        BrokenPromptText{"Details", "TIMELINE_DETAILS", "%(cuts)s", "Broken %(key)s (%(problem)s)",
                         "Broken TIMELINE_DETAILS (no value named \"cuts\")"},
        BrokenPromptText{"TrackLine", "Track Cam %s: please put clip %s", "Track %s",
                         "Broken %(key)s (%(problem)s)",
                         "Broken Track Cam %s: please put clip %s (not all values used by \"Track %s\")"},
        // The text that reports broken texts is broken too: the tool's own words, still naming the key.
        BrokenPromptText{
            "AndItsReport", "TIMELINE_DETAILS", "%(cuts)s", "%(nope)s",
            "The text \"TIMELINE_DETAILS\" of the message catalogue does not fit this version of "
            "the tool (no value named \"cuts\")."}),
    [](const testing::TestParamInfo<BrokenPromptText>& param) { return std::string(param.param.name); });

// In the recorder's form the prompt lists every angle of the file by its file-order camera, not by
// name (with ten angles "Cam 10" would come between "Cam 1" and "Cam 2"; "Wide", "Close", "Stage"
// would be sorted), each with the asset of its name; an angle without one gets no clip, which is
// no failure.
TEST(RecorderPrompt, ListsTheAnglesByCamera) {
    std::vector<std::string> ten;
    std::vector<zelvane::AngleLine> ten_lines;
    for (int camera = 1; camera <= 10; ++camera) {
        ten.push_back("Cam " + std::to_string(camera));
        ten_lines.push_back({camera, ten.back(), std::nullopt});
    }
    const struct {
        std::vector<std::string> angles;  ///< in file order
        std::vector<zelvane::AngleLine> lines;
    } cases[] = {
        {{"B", "A"}, {{1, "B", "b.mov"}, {2, "A", "a.mov"}}},
        {{"cam", "Cam", "\xc3\x84"},
         {{1, "cam", "c.mov"}, {2, "Cam", "C.mov"}, {3, "\xc3\x84", "\xc3\xa4.mov"}}},
        {{"Z", "A"}, {{1, "Z", std::nullopt}, {2, "A", "a.mov"}}},
        {{"Wide", "Close", "Stage"},
         {{1, "Wide", std::nullopt}, {2, "Close", std::nullopt}, {3, "Stage", std::nullopt}}},
        {ten, ten_lines},
    };
    const std::string assets =
        R"(<asset id="a1" name="A" src="a.mov"/><asset id="a2" name="B" src="b.mov"/>)"
        R"(<asset id="a3" name="cam" src="c.mov"/><asset id="a4" name="Cam" src="C.mov"/>)"
        "<asset id=\"a5\" name=\"\xc3\x84\" src=\"\xc3\xa4.mov\"/>"
        R"(<asset id="a6" name="unused" src="u.mov"/>)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angles.front());
        std::string multicam = R"(<media id="mc" name="MC"><multicam>)";
        for (std::size_t i = 0; i < c.angles.size(); ++i)
            multicam += "<mc-angle name=\"" + c.angles[i] + "\" angleID=\"id" + std::to_string(i) + "\"/>";
        multicam += "</multicam></media>";
        const std::string spine = "<mc-clip ref=\"mc\" name=\"" + c.angles.front() + "\" start=\"0s\"/>";
        const zelvane::MulticamReading reading = zelvane::read_multicam(
            zelvane::scan_fcpxml_bytes(document(format_25 + assets + multicam, spine)));
        EXPECT_FALSE(reading.editors_form);
        ASSERT_EQ(reading.prompt.angles.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(reading.prompt.angles[i].camera, c.lines[i].camera) << i;
            EXPECT_EQ(reading.prompt.angles[i].angle, c.lines[i].angle) << i;
            EXPECT_EQ(reading.prompt.angles[i].clip, c.lines[i].clip) << i;
        }
    }
}

// The chosen file is opened only as a regular file: a FIFO or a folder in its place is refused at
// once, a link to a file is followed, and a file beyond 256 MB is refused before it is read.
TEST_F(Reader, OpensOnlyRegularFilesOfBoundedSize) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string problem;
    } cases[] = {
        {"fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         "It is not a regular file."},
        {"folder", [](const fs::path& file) { fs::create_directory(file); }, "It is not a regular file."},
        {"sparse 257 MB",
         [](const fs::path& file) {
             write_text(file, "<fcpxml/>");
             fs::resize_file(file, 257ull * 1024 * 1024);
         },
         "It is larger than 256 MB."},
        {"dangling link", [](const fs::path& file) { fs::create_symlink("nowhere.fcpxml", file); },
         "It cannot be read (open "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::TempWorkingDir dir;
        c.make(dir.path() / "take.fcpxml");
        fakes::FakeDesktop desktop;
        EDIUS_SHOGUN reader(desktop.view());
        const auto started = std::chrono::steady_clock::now();
        fakes::ConsoleCapture captured;
        EXPECT_THROW(reader.parse_fcpxml(dir.path()), QuietStop);
        // A FIFO nobody writes to would block a plain open for ever.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ASSERT_EQ(desktop.dialogs.shown.size(), 1u);
        EXPECT_NE(desktop.dialogs.shown[0].box.text.find("\n\n" + c.problem), std::string::npos)
            << desktop.dialogs.shown[0].box.text;
    }

    add_fixture("shoot_25p.fcpxml", "real.xml");
    fs::create_symlink(folder() / "real.xml", folder() / "Shoot.fcpxml");
    parse();
    EXPECT_EQ(prepared.value().cuts.size(), 3u);
}

// The longest value a start tag can hold (the limit is 64 KB a tag) is read whole.
TEST(Scan, ANearly64KBFormatNameIsScannedWhole) {
    const std::string name = "FFVideoFormat" + std::string(65'000, '7') + "p25";
    const std::string text =
        document("<format id=\"r1\" name=\"" + name + "\" frameDuration=\"100/2500s\"/>" + two_angles,
                 cut(R"(ref="mc")", video_a));
    zelvane::MulticamReading reading = zelvane::read_multicam(zelvane::scan_fcpxml_bytes(text));
    ASSERT_TRUE(reading.prompt.format_name.has_value());
    EXPECT_EQ(reading.prompt.format_name->size(), name.size());
    EXPECT_EQ(EDIUS_SHOGUN::EDIUS_get_timeline_hints({AttributeRecord{{{"name", name}}}}),
              "'" + std::string(65'000, '7') + "p 25'");
}

TEST(Scan, ASequenceInsideTheTimelinesStorylineIsNotATimelineOfItsOwn) {
    // A project with its own sequence inside a cut of the timeline, then one more cut of the
    // timeline: the inner sequence neither replaces the timeline nor ends it.
    const std::string inner = R"(<project name="Inner"><sequence format="r1"><spine>)" +
                              cut(R"(ref="mc" offset="7s")", video_a) + "</spine></sequence></project>";
    const std::string text =
        document("<format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\"/>" + two_angles,
                 cut(R"(ref="mc" offset="1s")", video_a + inner) + cut(R"(ref="mc" offset="2s")", video_a));
    const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(text);
    ASSERT_EQ(facts.projects.size(), 1u);
    EXPECT_EQ(facts.projects[0].name, "P");
    const auto& spine = facts.projects[0].spine.children;
    ASSERT_EQ(spine.size(), 2u);
    EXPECT_EQ(spine[0].record.at("offset"), "1s");
    EXPECT_EQ(spine[1].record.at("offset"), "2s");
}

// A storyline element and everything kept inside it, as one line: kind, offset and children.
std::string outline(const zelvane::StoryElement& element) {
    std::string text = std::to_string(static_cast<int>(element.kind));
    if (const auto offset = element.record.find("offset")) text += "@" + std::string(*offset);
    if (element.children.empty()) return text;
    text += "(";
    for (const zelvane::StoryElement& child : element.children) text += outline(child) + " ";
    return text + ")";
}

// Everything the pass keeps but the mc-clip counts, as lines.
std::vector<std::string> outline(const zelvane::FcpxmlFacts& facts) {
    std::vector<std::string> lines{"formats " + std::to_string(facts.formats.size()),
                                   "assets " + std::to_string(facts.assets.size())};
    for (const zelvane::MulticamFacts& multicam : facts.multicams) {
        lines.push_back("multicam " + multicam.media_id);
        for (const zelvane::AngleFacts& angle : multicam.angles)
            lines.push_back("angle " + std::string(angle.record.find("angleID").value_or("")) + " " +
                            angle.clip_ref.value_or("-") + " " + outline(angle.storyline));
    }
    for (const auto* list : {&facts.projects, &facts.compounds})
        for (const zelvane::SequenceFacts& sequence : *list)
            lines.push_back("sequence " + sequence.name + " " + sequence.path + " " +
                            outline(sequence.spine));
    for (const zelvane::EventClip& clip : facts.event_clips) lines.push_back("event clip " + clip.ref);
    return lines;
}

// Inside a storyline nothing starts a document, a resource, an event or a project: each nested
// shape, wherever in a storyline it stands, is skipped with all it holds, and the facts are those
// of the same file without it. (A nested fcpxml used to start a document whose resources and
// projects grew the facts under the open storylines.)
TEST(Scan, DocumentsAndResourcesInsideAStorylineAreSkippedWithTheirContent) {
    const std::string spine_of_gaps = "<spine><gap offset=\"0s\"/><gap offset=\"1s\"/></spine>";
    const std::pair<const char*, std::string> shapes[] = {
        {"fcpxml with a compound clip", "<fcpxml><resources><media id=\"x\" name=\"X\"><sequence>" +
                                            spine_of_gaps + "</sequence></media></resources></fcpxml>"},
        {"fcpxml with a library",
         "<fcpxml><library><event name=\"X\"><ref-clip ref=\"x\"/><project name=\"X\"><sequence>" +
             spine_of_gaps + "</sequence></project></event></library></fcpxml>"},
        {"fcpxml with a multicam",
         "<fcpxml><resources><format id=\"x\" frameDuration=\"1/25s\"/><asset id=\"x\"/><media id=\"x\">"
         "<multicam><mc-angle angleID=\"x\"><asset-clip ref=\"x\"/></mc-angle></multicam></media>"
         "</resources></fcpxml>"},
        {"fcpxml with projects", "<fcpxml><project name=\"X\"><sequence>" + spine_of_gaps +
                                     "</sequence></project><project name=\"Y\">" + "<sequence>" +
                                     spine_of_gaps + "</sequence></project></fcpxml>"},
        {"fcpxml in fcpxml", "<fcpxml><fcpxml><project name=\"X\"><sequence>" + spine_of_gaps +
                                 "</sequence></project></fcpxml></fcpxml>"},
        {"project", "<project name=\"X\"><sequence>" + spine_of_gaps + "</sequence></project>"},
        {"library", "<library><event name=\"X\"><project name=\"X\"><sequence>" + spine_of_gaps +
                        "</sequence></project></event></library>"},
        {"event", "<event name=\"X\"><ref-clip ref=\"x\"/></event>"},
        {"media", "<media id=\"x\" name=\"X\"><multicam><mc-angle angleID=\"x\"/></multicam><sequence>" +
                      spine_of_gaps + "</sequence></media>"},
    };
    // Where in a storyline the shape stands; `%` marks the place.
    const std::pair<const char*, const char*> places[] = {
        {"the timeline's spine", "spine"}, {"a cut", "cut"},      {"an element skipped in a cut", "skipped"},
        {"a secondary storyline", "lane"}, {"an angle", "angle"}, {"a compound clip's spine", "compound"},
    };
    const auto file = [&](std::string_view place, const std::string& shape) {
        const auto at = [&](std::string_view here) { return place == here ? shape : std::string(); };
        const std::string angles =
            "<media id=\"mc\" name=\"MC\"><multicam><mc-angle name=\"A\" angleID=\"a\">"
            "<asset-clip ref=\"r2\" offset=\"0s\"/>" +
            at("angle") +
            "<gap offset=\"5s\"/></mc-angle><mc-angle name=\"B\" angleID=\"b\"/>"
            "</multicam></media>";
        const std::string compound = "<media id=\"cc\" name=\"CC\"><sequence><spine><gap offset=\"0s\"/>" +
                                     at("compound") + "<gap offset=\"3s\"/></spine></sequence></media>";
        const std::string spine =
            cut(R"(ref="mc" offset="1s")", video_a + at("cut") + "<marker start=\"0s\">" + at("skipped") +
                                               "</marker>" + "<spine lane=\"1\"><gap offset=\"0s\"/>" +
                                               at("lane") + "<gap offset=\"4s\"/></spine>") +
            at("spine") + cut(R"(ref="mc" offset="2s")", video_a);
        return document(format_25 + "<asset id=\"r2\" name=\"A\"/>" + angles + compound, spine);
    };
    for (const auto& [place_name, place] : places) {
        const std::vector<std::string> plain = outline(zelvane::scan_fcpxml_bytes(file(place, "")));
        ASSERT_EQ(plain.size(), 7u) << place_name;
        for (const auto& [shape_name, shape] : shapes) {
            SCOPED_TRACE(std::string(shape_name) + " in " + place_name);
            EXPECT_EQ(outline(zelvane::scan_fcpxml_bytes(file(place, shape))), plain);
        }
    }
}

// Hostile documents: nothing they name may be read.
class HostileXml : public testing::Test {
protected:
    void SetUp() override {
        secret = workdir.path() / "secret.txt";
        write_text(secret, "TOP-SECRET-CONTENT");
        write_text(workdir.path() / "evil.dtd", "<!ENTITY leak SYSTEM \"file://" + secret.string() +
                                                    "\">\n<!ENTITY inner \"TOP-SECRET\">\n");
    }
    fakes::TempWorkingDir workdir;
    fs::path secret;
};

TEST_F(HostileXml, DocumentsThatDeclareEntitiesAreRefused) {
    const std::string url = "file://" + secret.string();
    const std::string dtd = "file://" + (workdir.path() / "evil.dtd").string();
    const std::string documents[] = {
        // External entity in an attribute and in content.
        "<!DOCTYPE fcpxml [<!ENTITY x SYSTEM \"" + url +
            "\">]><fcpxml><resources><format name=\"&x;\"/>"
            "</resources></fcpxml>",
        "<!DOCTYPE fcpxml [<!ENTITY x SYSTEM \"" + url + "\">]><fcpxml>&x;</fcpxml>",
        // A parameter entity that pulls in an outside DTD.
        "<!DOCTYPE fcpxml [<!ENTITY % p SYSTEM \"" + dtd +
            "\"> %p;]><fcpxml><resources>"
            "<format name=\"&inner;\"/></resources></fcpxml>",
        // A network entity.
        "<!DOCTYPE fcpxml [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><fcpxml>&x;</fcpxml>",
        read_text(fixtures / "billion_laughs.fcpxml"),
    };
    for (const std::string& document : documents)
        EXPECT_THROW(zelvane::read_untrusted_xml(document), std::runtime_error) << document;
}

TEST_F(HostileXml, AnOutsideDtdIsNeverLoaded) {
    const std::string document =
        "<!DOCTYPE fcpxml SYSTEM \"file://" + (workdir.path() / "evil.dtd").string() +
        "\"><fcpxml><resources><format name=\"x&leak;&inner;y\"/></resources></fcpxml>";
    fakes::ConsoleCapture captured;
    try {
        xml::SafeDocument tree = zelvane::read_untrusted_xml(document);
        auto formats = zelvane::_xml_getDict_by_xpath(tree, "//fcpxml/resources/format");
        ASSERT_EQ(formats.size(), 1u);
        EXPECT_EQ(formats[0].at("name").find("SECRET"), std::string::npos) << formats[0].at("name");
    } catch (const std::runtime_error&) {
        // Refusing the document outright is just as safe.
    }
    std::string console = captured.take();
    EXPECT_EQ(console.find("SECRET"), std::string::npos) << console;
}

TEST(XmlQuery, PlainDoctypeIsAcceptedAndFcpxmlMatchesAtAnyDepth) {
    xml::SafeDocument tree = zelvane::read_untrusted_xml(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE fcpxml>\n"
        "<wrapper><fcpxml><resources><asset name=\"K\xf6ln\" src=\"a\"/></resources></fcpxml>"
        "<fcpxml><resources><asset name=\"B\"/></resources></fcpxml></wrapper>");
    fakes::ConsoleCapture captured;
    auto assets = zelvane::_xml_getDict_by_xpath(tree, "//fcpxml/resources/asset");
    std::string console = captured.take();
    ASSERT_EQ(assets.size(), 2u);
    // The document's own encoding declaration applies; values come out as UTF-8.
    EXPECT_EQ(assets[0].at("name"), "K\xc3\xb6ln");
    EXPECT_EQ(assets[1].at("name"), "B");
    EXPECT_EQ(assets[1].find("src"), std::nullopt);
    EXPECT_EQ(console, "found in XML count: 2 //fcpxml/resources/asset\n");
}

// The streaming pass and the XPath way both give an attribute's value as the text the file
// means: entities and character references decoded, each once.
TEST(AttributeValues, AreTheTextTheFileMeans) {
    const struct {
        const char* written;
        const char* text;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"Tom &#38; Jerry &#x26; Co", "Tom & Jerry & Co"},
        {"R&amp;#38;D", "R&#38;D"},
        {"&amp;amp; &amp;lt;", "&amp; &lt;"},
        {"&lt;1&gt; &quot;q&quot; &apos;s&apos;", "<1> \"q\" 's'"},
        {"&#60;&#62;&#34;&#39;", "<>\"'"},
        {"Zo&#235; K&#xF6;ln Zoë", "Zo\xc3\xab K\xc3\xb6ln Zo\xc3\xab"},
        {"file:///a/Tom%20&amp;%20Jerry.mov", "file:///a/Tom%20&%20Jerry.mov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string document = std::string("<fcpxml><resources><asset name=\"") + c.written +
                                     "\" src='" + c.written + "'/></resources></fcpxml>";
        const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml_bytes(document);
        ASSERT_EQ(facts.assets.size(), 1u);
        EXPECT_EQ(facts.assets[0].record.find("name"), c.text);
        EXPECT_EQ(facts.assets[0].record.find("src"), c.text);
        fakes::ConsoleCapture captured;
        const auto records =
            zelvane::_xml_getDict_by_xpath(zelvane::read_untrusted_xml(document), "//fcpxml/resources/asset");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].find("name"), c.text);
    }
}

// A record keeps names and values in one string, so a lookup must match a whole name, never a
// value or a part of a longer name.
TEST(Record, FindsWholeNamesOnlyAndKeepsTheOrder) {
    const AttributeRecord record{{{"name", "start"},
                                  {"st", ""},
                                  {"start", "7205/25s"},
                                  {"startx", "1s"},
                                  {"fcpx:id", "a b=c"},
                                  {"id", "ref"}}};
    const struct {
        const char* name;
        std::optional<std::string_view> value;
    } lookups[] = {
        {"start", "7205/25s"}, {"st", ""},  {"startx", "1s"}, {"name", "start"}, {"fcpx:id", "a b=c"},
        {"id", "ref"},         {"ref", {}}, {"star", {}},     {"7205/25s", {}},  {"", {}},
    };
    for (const auto& lookup : lookups) {
        EXPECT_EQ(record.find(lookup.name), lookup.value) << lookup.name;
        if (lookup.value)
            EXPECT_EQ(record.at(lookup.name), *lookup.value) << lookup.name;
        else
            EXPECT_THROW(record.at(lookup.name), zelvane::Failure) << lookup.name;
    }
    const std::vector<AttributeRecord::Attribute> expected{{"name", "start"},     {"st", ""},
                                                           {"start", "7205/25s"}, {"startx", "1s"},
                                                           {"fcpx:id", "a b=c"},  {"id", "ref"}};
    EXPECT_EQ(record.attributes(), expected);
    EXPECT_TRUE(AttributeRecord().attributes().empty());
    EXPECT_FALSE(AttributeRecord().find("name"));
}

TEST(Record, RefusesNulInANameOrValueAndStaysAsItWas) {
    using namespace std::string_view_literals;
    for (const auto& [name, value] : {std::pair{"na\0me"sv, "v"sv}, std::pair{"name"sv, "a\0b"sv}}) {
        AttributeRecord record{{{"ref", "r9"}}};
        EXPECT_THROW(record.add(name, value), zelvane::Failure);
        EXPECT_EQ(record.attributes(), (std::vector<AttributeRecord::Attribute>{{"ref", "r9"}}));
    }
}

}  // namespace

// Recorder files read through to every output: names and paths with "&", "<", quotes and
// non-ASCII letters as the file means them, relative paths beside the file, the sound each cut's
// source enables, and a 50p camera on a 25p list.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/base/messages.h"
#include "Zelvane/exports/csv.h"
#include "Zelvane/exports/edl.h"
#include "Zelvane/exports/fcp7_xml.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/run/project_prompt.h"
#include "support/fake_desktop.h"
#include "text/utf8_path.h"

namespace {

namespace fs = std::filesystem;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

// Holds an ampersand, an apostrophe, double quotes, a non-ASCII letter and an angle bracket, each
// of which XML or CSV must escape or quote.
const std::string bühne = "Tom & Jerry's \"B\xc3\xbchne\" <1>";
const std::string zoë = "R&#38;D Zo\xc3\xab";  // "&#38;" is the name's own text
const std::string crew = "Cam & Crew";

// Every text of the elements `path` finds.
std::vector<std::string> texts(const std::string& xml, const char* path) {
    // XML_PARSE_NONET keeps libxml2 off the network; the document is freed on every return, and
    // the context and result below are declared after it, so they are freed before it.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "layout.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    std::vector<std::string> found;
    // Unparseable text gives one "not well-formed" entry, so a comparison with an expected list of
    // names fails and shows why.
    if (!doc) return {"not well-formed"};
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc.get()),
                                                                             xmlXPathFreeContext);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context.get()), xmlXPathFreeObject);
    // A null result, or one that is not a node set, yields an empty list instead of a crash.
    for (int i = 0; result && result->nodesetval && i < result->nodesetval->nodeNr; ++i) {
        // The content is the node's text with entities resolved, so a written "&amp;" reads back
        // as "&"; libxml2 allocates it and xmlFree releases it.
        xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
        found.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
    }
    return found;
}

// A file URL on the local host, percent-decoded.
std::optional<std::string> url_path(const std::string& url) {
    const std::string local = "file://localhost/";
    if (url.rfind(local, 0) != 0) return std::nullopt;
    std::string path;
    for (std::size_t i = local.size() - 1; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            // Each escape becomes one byte, so %C3%B6 gives the two UTF-8 bytes of ö back in
            // order; a '%' without two characters after it is copied as it stands.
            path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

// Maps the two keys the prompt text uses to bare placeholders, so preparation_prompt_text yields
// only the timeline line and the track lines; any other key comes back as itself.
std::string plain_lookup(std::string_view key, const std::source_location&) {
    if (key == "Please open EDIUS. Create project") return "%(track_assign)s";
    if (key == "TIMELINE_DETAILS") return "%(timeline)s";
    return std::string(key);
}

class RecorderFile : public testing::Test {
protected:
    void SetUp() override { zelvane::bind_message_lookup(plain_lookup); }
    // Binding an empty lookup after each test keeps this one from reaching other tests.
    void TearDown() override { zelvane::bind_message_lookup({}); }

    // The fixture read from a folder of its own, whose name has an "&" too.
    zelvane::MulticamReading read(const std::string& fixture) {
        // Copying the fixture into this folder makes its relative media paths resolve under a
        // directory whose name holds "&", the folder the expected paths below are built from.
        fs::create_directory(workdir.path() / "Shoot & Co");
        const fs::path file = workdir.path() / "Shoot & Co" / fixture;
        fs::copy_file(fixtures / fixture, file);
        return zelvane::read_multicam(zelvane::scan_fcpxml(file, zelvane::max_fcpxml_bytes));
    }
    std::string folder() const { return text::path_utf8(workdir.path() / "Shoot & Co"); }

    fakes::TempWorkingDir workdir;
};

TEST_F(RecorderFile, NamesAndPathsReachEveryOutputAsWritten) {
    const zelvane::MulticamReading reading = read("names_as_written.fcpxml");
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    const std::string first = folder() + "/" + bühne + ".mov";
    // The first two media are relative in the fixture and resolve beside the copy; the third is
    // absolute and kept as written.
    const std::string second = folder() + "/clips/R&D Zo\xc3\xab.mov";
    const std::string third = "/media/Shoot K\xc3\xb6ln/Cam & Crew <3>.mov";
    EXPECT_EQ(layout.name, "Tom & Jerry \xe2\x80\x93 \"Live\"");
    // The second angle keeps "&#38;" as text while its media path reads "R&D", so angle names are
    // not decoded a second time.
    EXPECT_EQ(layout.angles, (std::vector<std::string>{bühne, zoë, crew}));
    ASSERT_EQ(layout.instances.size(), 3u);
    EXPECT_EQ(layout.instances[0].media, first);
    EXPECT_EQ(layout.instances[1].media, second);
    EXPECT_EQ(layout.instances[2].media, third);

    // The prompt: the timeline and a track line per camera, its clip's name and full folder.
    EXPECT_EQ(
        zelvane::preparation_prompt_text(reading.prompt),
        "Tom & Jerry \xe2\x80\x93 \"Live\"\n\n"
        "Track Cam 1: please put clip " +
            bühne + ".mov  (" + folder() + ") (angle " + bühne +
            ")\n"
            "Track Cam 2: please put clip R&D Zo\xc3\xab.mov  (" +
            folder() + "/clips) (angle " + zoë +
            ")\n"
            "Track Cam 3: please put clip Cam & Crew <3>.mov  (/media/Shoot K\xc3\xb6ln) (angle Cam & Crew)");

    const std::vector<std::string> lists = zelvane::exports::edl_lists(layout);
    ASSERT_EQ(lists.size(), 1u);
    // Reels come from the file names: TOMJERRY, RDZOE and CAMCREW3 drop every sign and keep eight
    // letters; the title's non-ASCII character becomes "?", while clip-name comments keep "&", "<"
    // and quotes. Cuts 2 and 5 show V only, as camera 2's own sound is not taken.
    EXPECT_EQ(lists[0],
              "TITLE: Tom & Jerry ? \"Live\"\n"
              "FCM: NON-DROP FRAME\n"
              "\n"
              "001  TOMJERRY AA/V  C        01:00:00:00 01:00:04:00 01:00:00:00 01:00:04:00\n"
              "* FROM CLIP NAME: " +
                  bühne +
                  ".mov\n"
                  "\n"
                  "002  RDZOE    V     C        01:00:04:00 01:00:07:00 01:00:04:00 01:00:07:00\n"
                  "* FROM CLIP NAME: R&D Zo\xc3\xab.mov\n"
                  "\n"
                  "003  CAMCREW3 AA/V  C        01:00:07:00 01:00:12:00 01:00:07:00 01:00:12:00\n"
                  "* FROM CLIP NAME: Cam & Crew <3>.mov\n"
                  "\n"
                  "004  TOMJERRY AA/V  C        01:00:12:00 01:00:14:00 01:00:12:00 01:00:14:00\n"
                  "* FROM CLIP NAME: " +
                  bühne +
                  ".mov\n"
                  "\n"
                  "005  RDZOE    V     C        01:00:14:00 01:00:15:00 01:00:14:00 01:00:15:00\n"
                  "* FROM CLIP NAME: R&D Zo\xc3\xab.mov\n"
                  "\n");

    // Quotes doubled inside quoted fields, nothing else changed.
    const auto quoted = [](std::string text) {
        // Inserting a quote before each quote and stepping two past it doubles every quote once,
        // so "B" becomes ""B"".
        for (std::size_t at = 0; (at = text.find('"', at)) != std::string::npos; at += 2)
            text.insert(at, 1, '"');
        return "\"" + text + "\"";
    };
    // Only the fields holding a quote are quoted here; "&", "#" and spaces leave zoë, crew and the
    // paths bare. Rows end in CRLF.
    EXPECT_EQ(zelvane::exports::cuts_csv(layout),
              "Number,Timecode,Camera,Angle,Clip file,Source timecode,Segment\r\n"
              "1,01:00:00:00,1," +
                  quoted(bühne) + "," + quoted(first) +
                  ",01:00:00:00,1\r\n"
                  "2,01:00:04:00,2," +
                  zoë + "," + second +
                  ",01:00:04:00,1\r\n"
                  "3,01:00:07:00,3,Cam & Crew," +
                  third +
                  ",01:00:07:00,1\r\n"
                  "4,01:00:12:00,1," +
                  quoted(bühne) + "," + quoted(first) +
                  ",01:00:12:00,1\r\n"
                  "5,01:00:14:00,2," +
                  zoë + "," + second + ",01:00:14:00,1\r\n");

    // The layout file holds the camera tracks, the cut file the switched cut.
    const std::string xml = zelvane::exports::layout_xml(layout);
    const std::string cut = zelvane::exports::cut_xml(layout);
    // The layout file has one clip item per camera, the cut file one per cut, five in all, in cut
    // order.
    EXPECT_EQ(texts(xml, "//media/video/track/clipitem/name"), (std::vector<std::string>{bühne, zoë, crew}));
    EXPECT_EQ(texts(cut, "//media/video/track/clipitem/name"),
              (std::vector<std::string>{bühne, zoë, crew, bühne, zoë}));
    for (const std::string* text : {&xml, &cut}) {
        // Each file described once, in whatever order.
        std::vector<std::string> files = texts(*text, "//file/name");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files,
                  (std::vector<std::string>{"Cam & Crew <3>.mov", "R&D Zo\xc3\xab.mov", bühne + ".mov"}));
        std::vector<std::optional<std::string>> paths;
        for (const std::string& url : texts(*text, "//file/pathurl")) {
            // No raw &, <, >, quote, apostrophe or space may stand in a pathurl, and decoding each
            // one back must give the three paths exactly.
            EXPECT_EQ(url.find_first_of("&<>\"' "), std::string::npos) << url;
            paths.push_back(url_path(url));
        }
        std::sort(paths.begin(), paths.end());
        std::vector<std::optional<std::string>> expected_paths{first, second, third};
        std::sort(expected_paths.begin(), expected_paths.end());
        EXPECT_EQ(paths, expected_paths);
    }
}

// Picture and sound from the one angle: AA/V; the sound of another angle or none: V.
TEST_F(RecorderFile, CutsCarryTheSoundTheirSourceEnables) {
    const zelvane::MulticamReading reading = read("names_as_written.fcpxml");
    std::vector<std::optional<int>> sound;
    for (const zelvane::TimelineCut& cut : reading.prompt.layout.cuts) sound.push_back(cut.audio_camera);
    // The fifth cut enables no sound, so its audio camera is empty; cut 2, a camera 2 cut, takes
    // camera 1's sound.
    EXPECT_EQ(sound, (std::vector<std::optional<int>>{1, 1, 3, 1, std::nullopt}));
}

// Camera 1 records 50p from one 50p frame after the timeline's start: its frames are counted in
// the list's 25p, rounded down, and its own timecodes stay in a comment. The CSV keeps those.
TEST_F(RecorderFile, A50pCameraOnA25pListIsCountedInTheListsClock) {
    const zelvane::MulticamReading reading = read("rates_50p_on_25p.fcpxml");
    const zelvane::TimelineLayout& layout = reading.prompt.layout;
    // The camera starts one 50p frame late, half a 25p frame, which rounds down to 00:00:00:00;
    // record out 00:00:22:20 is frame 570 at 25p, 1140 at 50p, plus one is 1141, which is
    // 00:00:22:41. CAM2's event carries no such comment.
    EXPECT_EQ(zelvane::exports::edl_lists(layout).at(0),
              "TITLE: Rates 50p on 25p\n"
              "FCM: NON-DROP FRAME\n"
              "\n"
              "001  CAM1     AA/V  C        00:00:00:00 00:00:22:20 00:00:00:00 00:00:22:20\n"
              "* FROM CLIP NAME: CAM1.mov\n"
              "* SOURCE TC: 00:00:00:01 00:00:22:41 (50 NDF)\n"
              "\n"
              "002  CAM2     AA/V  C        00:00:22:20 00:00:32:20 00:00:22:20 00:00:32:20\n"
              "* FROM CLIP NAME: CAM2.mov\n"
              "\n"
              "003  CAM1     AA/V  C        00:00:32:20 00:00:37:20 00:00:32:20 00:00:37:20\n"
              "* FROM CLIP NAME: CAM1.mov\n"
              "* SOURCE TC: 00:00:32:41 00:00:37:41 (50 NDF)\n"
              "\n");
    const std::string csv = zelvane::exports::cuts_csv(layout);
    // The CSV's source timecode is CAM1's own 50p one; the leading CRLF pins each match to the
    // start of a row.
    EXPECT_NE(csv.find("\r\n1,00:00:00:00,1,CAM1,/media/SHOGUN/CAM1.mov,00:00:00:01,1\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\r\n3,00:00:32:20,1,CAM1,/media/SHOGUN/CAM1.mov,00:00:32:41,1\r\n"),
              std::string::npos)
        << csv;
}

}  // namespace

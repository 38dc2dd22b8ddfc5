// The layout file and the cut file read back with libxml2: the sequence, its tracks, their clip
// items and files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Zelvane/exports/fcp7_xml.h"
#include "sample_layouts.h"
#include "xmeml_reader.h"

namespace {

using namespace exports_test;
using zelvane::exports::cut_xml;
using zelvane::exports::layout_xml;
using zelvane::exports::path_to_url;

TEST(Fcp7Xml, SampleShootPutsEveryCameraOnItsTrackAndNothingElse) {
    TimelineLayout layout = sample_shoot();
    layout.width = 1920;
    layout.height = 1080;
    const Sequence s = read_xmeml(layout_xml(layout));
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.version, "5");
    EXPECT_EQ(s.name, "Shogun Multicam");
    EXPECT_EQ(s.duration, "1128");
    EXPECT_EQ(s.timebase, "25");
    EXPECT_EQ(s.ntsc, "FALSE");
    EXPECT_EQ(s.timecode, "10:00:00:00");
    EXPECT_EQ(s.frame, "900000");
    EXPECT_EQ(s.displayformat, "NDF");
    EXPECT_EQ(s.format_timebase, "25");
    EXPECT_EQ(s.width, "1920");
    EXPECT_EQ(s.height, "1080");
    const std::vector<std::vector<Clip>> tracks{
        {{"CAM1", 0, 1128, 0, 1128, "file-1"}},
        {{"CAM2", 0, 1128, 0, 1128, "file-2"}},
        {{"CAM3", 0, 1128, 0, 1128, "file-3"}},
    };
    EXPECT_EQ(s.tracks, tracks);
    EXPECT_TRUE(s.audio_tracks.empty());
    // Without a known media length the file runs as far as the layout uses it.
    for (const auto& [id, duration] : s.clip_durations) EXPECT_EQ(duration, "1128") << id;
    const std::map<std::string, File> files{
        {"file-1",
         {"CAM1.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM1.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF", "1128", "video"}},
        {"file-2",
         {"CAM2.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM2.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF", "1128", "video"}},
        {"file-3",
         {"CAM3.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM3.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF", "1128", "video"}},
    };
    EXPECT_EQ(s.files, files);
}

// The switched cut as its own sequence: each cut's picture, and its sound where it comes with it.
TEST(Fcp7Xml, CutFileHoldsTheSwitchedCut) {
    const Sequence s = read_xmeml(cut_xml(sample_shoot()));
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.name, "Shogun Multicam");
    EXPECT_EQ(s.timecode, "10:00:00:00");
    const std::vector<Clip> cut{{"CAM1", 0, 216, 0, 216, "file-1"},
                                {"CAM2", 216, 396, 216, 396, "file-2"},
                                {"CAM3", 396, 586, 396, 586, "file-3"},
                                {"CAM1", 586, 868, 586, 868, "file-1"},
                                {"CAM2", 868, 1128, 868, 1128, "file-2"}};
    EXPECT_EQ(s.tracks, std::vector<std::vector<Clip>>{cut});
    EXPECT_EQ(s.audio_tracks, std::vector<std::vector<Clip>>{cut});
    // No frame size known: the format keeps its rate only.
    EXPECT_EQ(s.format_timebase, "25");
    EXPECT_EQ(s.width, "<media/video/format/samplecharacteristics/width?>");
}

// Two segments, a 59.94 camera whose media start is unknown (its earliest used frame, 60, is
// taken for it), and a second card of camera 1 that starts 108 frames before it is used. In the
// cut the sound stays on camera 1, so the close-up's cut has no sound item.
TEST(Fcp7Xml, DropFrameShowKeepsSourceClocksAndSegments) {
    const Sequence s = read_xmeml(layout_xml(drop_frame_show()));
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.name, "Late Show – Zürich, take 2");
    EXPECT_EQ(s.duration, "3000");
    EXPECT_EQ(s.timebase, "30");
    EXPECT_EQ(s.ntsc, "TRUE");
    EXPECT_EQ(s.timecode, "01:00:00;00");
    EXPECT_EQ(s.frame, "107892");
    EXPECT_EQ(s.displayformat, "DF");
    const std::vector<std::vector<Clip>> tracks{
        {{"Wide", 0, 2000, 0, 2000, "file-1"}, {"Wide", 2000, 3000, 108, 1108, "file-2"}},
        {{"Close", 500, 2000, 0, 3000, "file-3"}, {"Close", 2000, 3000, 3000, 5000, "file-3"}},
    };
    EXPECT_EQ(s.tracks, tracks);
    const std::map<std::string, File> files{
        {"file-1",
         {"A001.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/A001.MOV", "30", "TRUE", "01:00:00;00", "107892",
          "DF", "2000", "video"}},
        {"file-2",
         {"A002.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/A002.MOV", "30", "TRUE", "02:00:03;18", "215892",
          "DF", "1108", "video"}},
        {"file-3",
         {"B001.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/B001.MOV", "60", "TRUE", "00:00:01:00", "60",
          "NDF", "5000", "video"}},
    };
    EXPECT_EQ(s.files, files);

    const Sequence cut = read_xmeml(cut_xml(drop_frame_show()));
    ASSERT_TRUE(cut.errors.empty()) << cut.errors.front();
    EXPECT_EQ(cut.tracks, (std::vector<std::vector<Clip>>{{{"Wide", 0, 1000, 0, 1000, "file-1"},
                                                           {"Close", 1000, 2000, 1000, 3000, "file-2"},
                                                           {"Wide", 2000, 3000, 108, 1108, "file-3"}}}));
    EXPECT_EQ(cut.audio_tracks,
              (std::vector<std::vector<Clip>>{
                  {{"Wide", 0, 1000, 0, 1000, "file-1"}, {"Wide", 2000, 3000, 108, 1108, "file-3"}}}));
}

// Sound on the audio track of its camera, in camera order: a camera with picture and sound on
// both, a sound-only recorder on its audio track alone (its file holds audio only), a camera
// without sound keeps its empty audio track. A known media length is the file's duration.
TEST(Fcp7Xml, SoundGoesOnTheAudioTrackOfItsCamera) {
    TimelineLayout layout = sample_shoot();
    layout.instances[0].has_audio = true;
    layout.instances[0].media_length = 1500;
    layout.instances[2].has_video = false;
    layout.instances[2].has_audio = true;
    layout.instances[2].media = "/home/ed/Shoot Köln/Desk.wav";
    layout.instances[2].clip_name = "Desk";
    const Sequence s = read_xmeml(layout_xml(layout));
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.tracks,
              (std::vector<std::vector<Clip>>{
                  {{"CAM1", 0, 1128, 0, 1128, "file-1"}}, {{"CAM2", 0, 1128, 0, 1128, "file-2"}}, {}}));
    EXPECT_EQ(s.audio_tracks,
              (std::vector<std::vector<Clip>>{
                  {{"CAM1", 0, 1128, 0, 1128, "file-1"}}, {}, {{"Desk", 0, 1128, 0, 1128, "file-3"}}}));
    EXPECT_EQ(s.files.at("file-1").media, "video audio");
    EXPECT_EQ(s.files.at("file-1").duration, "1500");
    EXPECT_EQ(s.files.at("file-2").media, "video");
    EXPECT_EQ(s.files.at("file-3").media, "audio");
    EXPECT_EQ(s.files.at("file-3").name, "Desk.wav");
    EXPECT_EQ(s.clip_durations.at("clipitem-1"), "1500");
}

// Markup in names is escaped, not interpreted; a clip without media stays as an offline item
// without a path; an empty camera still has its track. In the cut a cut without a clip or
// picture leaves a gap, as its edit list event is black.
TEST(Fcp7Xml, NamesAreEscapedAndMissingClipsStayOffline) {
    TimelineLayout layout = sample_shoot();
    layout.name = "Q&A <live> \"1\"";
    layout.angles.push_back("CAM4");
    layout.instances[0].clip_name = "CAM1 & </name>";
    layout.instances[1].media.reset();
    layout.instances.erase(layout.instances.begin() + 2);
    layout.cuts[3].has_video = false;
    layout.cuts[3].audio_camera.reset();
    const std::string text = layout_xml(layout);
    const Sequence s = read_xmeml(text);
    ASSERT_TRUE(s.errors.empty()) << s.errors.front() << "\n" << text;
    EXPECT_EQ(s.name, "Q&A <live> \"1\"");
    const std::vector<std::vector<Clip>> tracks{
        {{"CAM1 & </name>", 0, 1128, 0, 1128, "file-1"}},
        {{"CAM2", 0, 1128, 0, 1128, "file-2"}},
        {},
        {},
    };
    EXPECT_EQ(s.tracks, tracks);
    EXPECT_EQ(s.files.at("file-2").name, "CAM2");
    EXPECT_EQ(s.files.at("file-2").pathurl, "<pathurl?>");

    const Sequence cut = read_xmeml(cut_xml(layout));
    ASSERT_TRUE(cut.errors.empty()) << cut.errors.front();
    EXPECT_EQ(cut.tracks, (std::vector<std::vector<Clip>>{{{"CAM1 & </name>", 0, 216, 0, 216, "file-1"}}}));
}

// The path a pathurl names, as an editor on the file's system reads it back.
std::string url_to_path(const std::string& url) {
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size()) {
            decoded += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += url[i];
        }
    }
    const std::string local = "file://localhost/";
    std::string path;
    if (decoded.rfind(local, 0) == 0) {
        path = decoded.substr(local.size() - 1);
        if (path.rfind("//", 0) == 0) {
            for (char& c : path)
                if (c == '/') c = '\\';
        } else if (path.size() >= 3 && path[2] == ':') {
            path = path.substr(1);
            for (char& c : path)
                if (c == '/') c = '\\';
        }
    } else if (decoded.rfind("file://", 0) == 0) {
        path = "\\\\" + decoded.substr(7);
        for (char& c : path)
            if (c == '/') c = '\\';
    } else {
        path = decoded;
    }
    return path;
}

struct UrlCase {
    const char* path;
    const char* url;
    const char* back;  ///< the path read back from the URL
};

class PathUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(PathUrl, EncodesAndReadsBack) {
    const std::string url = path_to_url(GetParam().path);
    EXPECT_EQ(url, GetParam().url);
    EXPECT_EQ(url_to_path(url), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathUrl,
    testing::Values(
        UrlCase{"/home/ed/Shoot Köln/CAM1.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM1.mov",
                "/home/ed/Shoot Köln/CAM1.mov"},
        UrlCase{"C:\\Shows\\Zürich\\A001.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/A001.MOV",
                "C:\\Shows\\Zürich\\A001.MOV"},
        UrlCase{"d:/Media/a#b%c?.mxf", "file://localhost/d:/Media/a%23b%25c%3F.mxf", "d:\\Media\\a#b%c?.mxf"},
        UrlCase{"\\\\nas\\share\\Clip 1.mov", "file://localhost//nas/share/Clip%201.mov",
                "\\\\nas\\share\\Clip 1.mov"},
        UrlCase{"/tmp/back\\slash&co;x.mov", "file://localhost/tmp/back%5Cslash%26co%3Bx.mov",
                "/tmp/back\\slash&co;x.mov"},
        UrlCase{"/東京/カメラ.mp4", "file://localhost/%E6%9D%B1%E4%BA%AC/%E3%82%AB%E3%83%A1%E3%83%A9.mp4",
                "/東京/カメラ.mp4"},
        UrlCase{"media/CAM 2.mov", "media/CAM%202.mov", "media/CAM 2.mov"}));

}  // namespace

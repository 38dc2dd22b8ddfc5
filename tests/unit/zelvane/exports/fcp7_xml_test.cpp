// The FCP 7 XML read back with libxml2: the sequence, its tracks, their clip items and files.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Zelvane/exports/fcp7_xml.h"
#include "sample_layouts.h"

namespace {

using namespace exports_test;
using zelvane::exports::fcp7_xml;
using zelvane::exports::path_to_url;

struct Clip {
    std::string name;
    long start = 0, end = 0, in = 0, out = 0;
    std::string file_id;
    bool operator==(const Clip&) const = default;
};

void PrintTo(const Clip& c, std::ostream* out) {
    *out << c.name << " " << c.start << "-" << c.end << " in " << c.in << " out " << c.out << " "
         << c.file_id;
}

struct File {
    std::string name, pathurl, timebase, ntsc, timecode, frame, displayformat;
    bool operator==(const File&) const = default;
};

void PrintTo(const File& f, std::ostream* out) {
    *out << f.name << " " << f.pathurl << " " << f.timebase << "/" << f.ntsc << " " << f.timecode << " "
         << f.frame << " " << f.displayformat;
}

struct Sequence {
    std::string version, name, duration, timebase, ntsc, timecode, frame, displayformat;
    std::vector<std::vector<Clip>> tracks;
    std::map<std::string, File> files;  ///< by id, from the one element that describes each
    std::vector<std::string> errors;
};

std::string text_at(xmlXPathContextPtr context, xmlNodePtr node, const char* path) {
    context->node = node;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context), xmlXPathFreeObject);
    if (!result || !result->nodesetval || result->nodesetval->nodeNr != 1)
        return "<" + std::string(path) + "?>";
    xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::vector<xmlNodePtr> nodes_at(xmlXPathContextPtr context, xmlNodePtr node, const char* path) {
    context->node = node;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context), xmlXPathFreeObject);
    std::vector<xmlNodePtr> nodes;
    if (result && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    return nodes;
}

Sequence read_xmeml(const std::string& text) {
    Sequence s;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "layout.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc) {
        s.errors.push_back("not well-formed");
        return s;
    }
    if (!doc->intSubset || std::string(reinterpret_cast<const char*>(doc->intSubset->name)) != "xmeml")
        s.errors.push_back("no xmeml doctype");
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc.get()),
                                                                             xmlXPathFreeContext);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    s.version = text_at(context.get(), root, "/xmeml/@version");
    const std::vector<xmlNodePtr> sequences = nodes_at(context.get(), root, "/xmeml/sequence");
    if (sequences.size() != 1) {
        s.errors.push_back("sequences: " + std::to_string(sequences.size()));
        return s;
    }
    xmlNodePtr seq = sequences[0];
    s.name = text_at(context.get(), seq, "name");
    s.duration = text_at(context.get(), seq, "duration");
    s.timebase = text_at(context.get(), seq, "rate/timebase");
    s.ntsc = text_at(context.get(), seq, "rate/ntsc");
    s.timecode = text_at(context.get(), seq, "timecode/string");
    s.frame = text_at(context.get(), seq, "timecode/frame");
    s.displayformat = text_at(context.get(), seq, "timecode/displayformat");
    for (xmlNodePtr track : nodes_at(context.get(), seq, "media/video/track")) {
        std::vector<Clip>& clips = s.tracks.emplace_back();
        for (xmlNodePtr item : nodes_at(context.get(), track, "clipitem")) {
            Clip c;
            c.name = text_at(context.get(), item, "name");
            c.start = std::stol(text_at(context.get(), item, "start"));
            c.end = std::stol(text_at(context.get(), item, "end"));
            c.in = std::stol(text_at(context.get(), item, "in"));
            c.out = std::stol(text_at(context.get(), item, "out"));
            c.file_id = text_at(context.get(), item, "file/@id");
            clips.push_back(c);
            xmlNodePtr file = nodes_at(context.get(), item, "file").at(0);
            if (file->children == nullptr) {
                if (s.files.count(c.file_id) == 0)
                    s.errors.push_back("file used before it is described: " + c.file_id);
                continue;
            }
            File f{text_at(context.get(), file, "name"),
                   text_at(context.get(), file, "pathurl"),
                   text_at(context.get(), file, "rate/timebase"),
                   text_at(context.get(), file, "rate/ntsc"),
                   text_at(context.get(), file, "timecode/string"),
                   text_at(context.get(), file, "timecode/frame"),
                   text_at(context.get(), file, "timecode/displayformat")};
            if (!s.files.emplace(c.file_id, f).second)
                s.errors.push_back("file described twice: " + c.file_id);
        }
    }
    return s;
}

TEST(Fcp7Xml, SampleShootPutsEveryCameraOnItsTrackAndTheCutOnTop) {
    const Sequence s = read_xmeml(fcp7_xml(sample_shoot()));
    ASSERT_TRUE(s.errors.empty()) << s.errors.front();
    EXPECT_EQ(s.version, "5");
    EXPECT_EQ(s.name, "Shogun Multicam");
    EXPECT_EQ(s.duration, "1128");
    EXPECT_EQ(s.timebase, "25");
    EXPECT_EQ(s.ntsc, "FALSE");
    EXPECT_EQ(s.timecode, "10:00:00:00");
    EXPECT_EQ(s.frame, "900000");
    EXPECT_EQ(s.displayformat, "NDF");
    const std::vector<std::vector<Clip>> tracks{
        {{"CAM1", 0, 1128, 0, 1128, "file-1"}},
        {{"CAM2", 0, 1128, 0, 1128, "file-2"}},
        {{"CAM3", 0, 1128, 0, 1128, "file-3"}},
        {{"CAM1", 0, 216, 0, 216, "file-1"},
         {"CAM2", 216, 396, 216, 396, "file-2"},
         {"CAM3", 396, 586, 396, 586, "file-3"},
         {"CAM1", 586, 868, 586, 868, "file-1"},
         {"CAM2", 868, 1128, 868, 1128, "file-2"}},
    };
    EXPECT_EQ(s.tracks, tracks);
    const std::map<std::string, File> files{
        {"file-1",
         {"CAM1.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM1.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF"}},
        {"file-2",
         {"CAM2.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM2.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF"}},
        {"file-3",
         {"CAM3.mov", "file://localhost/home/ed/Shoot%20K%C3%B6ln/CAM3.mov", "25", "FALSE", "10:00:00:00",
          "900000", "NDF"}},
    };
    EXPECT_EQ(s.files, files);
}

// Two segments, a 59.94 camera whose media start is unknown (its earliest used frame, 60, is
// taken for it), and a second card of camera 1 that starts 108 frames before it is used.
TEST(Fcp7Xml, DropFrameShowKeepsSourceClocksAndSegments) {
    const Sequence s = read_xmeml(fcp7_xml(drop_frame_show()));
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
        {{"Wide", 0, 1000, 0, 1000, "file-1"},
         {"Close", 1000, 2000, 1000, 3000, "file-3"},
         {"Wide", 2000, 3000, 108, 1108, "file-2"}},
    };
    EXPECT_EQ(s.tracks, tracks);
    const std::map<std::string, File> files{
        {"file-1",
         {"A001.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/A001.MOV", "30", "TRUE", "01:00:00;00", "107892",
          "DF"}},
        {"file-2",
         {"A002.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/A002.MOV", "30", "TRUE", "02:00:03;18", "215892",
          "DF"}},
        {"file-3",
         {"B001.MOV", "file://localhost/C:/Shows/Z%C3%BCrich/B001.MOV", "60", "TRUE", "00:00:01:00", "60",
          "NDF"}},
    };
    EXPECT_EQ(s.files, files);
}

// Markup in names is escaped, not interpreted; a clip without media stays as an offline item
// without a path; a cut without a clip or picture leaves the top track empty there; an empty
// camera still has its track.
TEST(Fcp7Xml, NamesAreEscapedAndMissingClipsStayOffline) {
    TimelineLayout layout = sample_shoot();
    layout.name = "Q&A <live> \"1\"";
    layout.angles.push_back("CAM4");
    layout.instances[0].clip_name = "CAM1 & </name>";
    layout.instances[1].media.reset();
    layout.instances.erase(layout.instances.begin() + 2);
    layout.cuts[3].has_video = false;
    const std::string text = fcp7_xml(layout);
    const Sequence s = read_xmeml(text);
    ASSERT_TRUE(s.errors.empty()) << s.errors.front() << "\n" << text;
    EXPECT_EQ(s.name, "Q&A <live> \"1\"");
    const std::vector<std::vector<Clip>> tracks{
        {{"CAM1 & </name>", 0, 1128, 0, 1128, "file-1"}},
        {{"CAM2", 0, 1128, 0, 1128, "file-2"}},
        {},
        {},
        {{"CAM1 & </name>", 0, 216, 0, 216, "file-1"},
         {"CAM2", 216, 396, 216, 396, "file-2"},
         {"CAM2", 868, 1128, 868, 1128, "file-2"}},
    };
    EXPECT_EQ(s.tracks, tracks);
    EXPECT_EQ(s.files.at("file-2").name, "CAM2");
    EXPECT_EQ(s.files.at("file-2").pathurl, "<pathurl?>");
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

// Finding and reading the FCPXML file, against small synthetic fixtures and hostile documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Zelvane/edius_shogun.h"
#include "Zelvane/fcpxml_reader.h"
#include "Zelvane/globals.h"
#include "Zelvane/messages.h"
#include "support/fake_desktop.h"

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
    void parse() { transfer.parse_fcpxml(folder()); }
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
};

TEST_F(Reader, ReadsFormatAssetsAnglesAndCuts) {
    add_fixture("shoot_25p.fcpxml", "Shoot.fcpxml");
    testing::internal::CaptureStdout();
    parse();
    std::string console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(transfer.num, 100);
    EXPECT_EQ(transfer.den, 2500);
    // The transition between the cuts is no cut.
    EXPECT_EQ(clip_names(), (std::vector<std::string>{"Cam2", "Cam1", "Cam3"}));
    EXPECT_EQ(transfer.mc_clip_list->at(1).at("start"), "90007205/2500s");
    EXPECT_EQ(transfer.mc_angle_dict, (zelvane::AngleNumbers{{"Cam1", 1}, {"Cam2", 2}, {"Cam3", 3}}));

    // Attributes keep the element's order.
    std::vector<std::string> names;
    for (const auto& [name, value] : transfer.mc_clip_list->at(0).attributes) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ref", "name", "offset", "start", "duration"}));

    EXPECT_EQ(prompt_text(),
              "hint='1080p 25'\n"
              "Track Cam 1: please put clip file:///media/SHOGUN/Cam1_0001.mov\n"
              "Track Cam 2: please put clip file:///media/SHOGUN/Cam2_0001.mov\n"
              "Track Cam 3: please put clip file:///media/SHOGUN/Cam3_0001.mov\n"
              "start=10:00:00:00");
    EXPECT_NE(console.find("found in XML count: 3 //fcpxml/resources/asset\n"), std::string::npos) << console;
    EXPECT_NE(console.find("found in XML count: 3 ary/event/project/sequence/spine/mc-clip\n"),
              std::string::npos)
        << console;
    for (const char* label : {"->project_settings [{'id': 'r1', 'name': 'FFVideoFormat1080p25'",
                              "assets_list [", "mc_angle_list [{'name': 'Cam1', 'angleID': 'a1'}", "ret OK"})
        EXPECT_NE(console.find(label), std::string::npos) << label << "\n" << console;
}

TEST_F(Reader, NumbersAnglesInFileOrderAndStartsAtTheProjectRate) {
    add_fixture("angles_cam2_first.fcpxml", "take.fcpxml");
    parse();
    EXPECT_EQ(transfer.mc_angle_dict, (zelvane::AngleNumbers{{"Cam2", 1}, {"Cam1", 2}}));
    // Lines go by angle name; 108108000/30000 s at 1001/30000 s frames is 1:00:03 and 18 frames.
    EXPECT_EQ(prompt_text(),
              "hint='1080p 29.97'\n"
              "Track Cam 2: please put clip file:///media/Cam1.mov\n"
              "Track Cam 1: please put clip file:///media/Cam2.mov\n"
              "start=01:00:03:18");
}

TEST_F(Reader, SpineWithoutCutsGivesAnEmptyList) {
    add_fixture("no_mc_clip.fcpxml", "empty.fcpxml");
    parse();
    ASSERT_TRUE(transfer.mc_clip_list.has_value());
    EXPECT_TRUE(transfer.mc_clip_list->empty());
    // A start without "/" (3600s) falls back to the zero timecode.
    EXPECT_EQ(prompt_text(), "hint='720p 59.94'\nTrack Cam 1: please put clip a.mov\nstart=00:00:00:00");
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
    testing::internal::CaptureStdout();
    try {
        parse();
        ADD_FAILURE() << "no QuietStop";
    } catch (const QuietStop& stop) {
        EXPECT_EQ(stop.status, 4);
    }
    std::string console = testing::internal::GetCapturedStdout();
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

// Documents the reader gives up on quietly: no box, no prompt, no cuts, the run goes on.
struct QuietFailure {
    const char* name;
    const char* fixture;  ///< a fixture file, or nullptr to use `text`
    const char* text;
    bool frame_duration_read;  ///< the failure comes after num and den were stored
};

void PrintTo(const QuietFailure& c, std::ostream* out) {
    *out << c.name;
}

class ReaderQuietFailure : public Reader, public testing::WithParamInterface<QuietFailure> {};

TEST_P(ReaderQuietFailure, EndsTheStageWithoutAMessage) {
    const QuietFailure& c = GetParam();
    if (c.fixture)
        add_fixture(c.fixture, "bad.fcpxml");
    else
        write_text(folder() / "bad.fcpxml", c.text);
    zelvane::DEBUG = true;
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(parse());
    std::string console = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(fake.dialogs.shown.empty()) << "a dialog was shown: " << fake.dialogs.shown[0].box.text;
    EXPECT_FALSE(transfer.mc_clip_list.has_value());
    EXPECT_FALSE(transfer.mc_angle_dict.has_value());
    EXPECT_EQ(transfer.num.has_value(), c.frame_duration_read);
    EXPECT_NE(console.find("Traceback: "), std::string::npos) << console;
    EXPECT_NE(console.find("error during fcpxml parsing\n"), std::string::npos) << console;
}

constexpr const char* angle_without_asset =
    R"(<fcpxml><resources><format name="FFVideoFormat1080p25" frameDuration="100/2500s"/>)"
    R"(<asset name="A" src="a.mov" start="0/2500s"/><media><multicam><mc-angle name="B"/></multicam></media>)"
    R"(</resources></fcpxml>)";
constexpr const char* format_without_name =
    R"(<fcpxml><resources><format frameDuration="100/2500s"/><asset name="A" src="a.mov" start="0/1s"/>)"
    R"(<media><multicam><mc-angle name="A"/></multicam></media></resources></fcpxml>)";

INSTANTIATE_TEST_SUITE_P(
    Documents, ReaderQuietFailure,
    testing::Values(
        QuietFailure{"NotWellFormed", nullptr, "<fcpxml><resources><format frameDuration=\"1/25s\">", false},
        QuietFailure{"Empty", nullptr, "", false},
        QuietFailure{"NoFormat", nullptr, "<fcpxml><resources/></fcpxml>", false},
        QuietFailure{"FrameDurationMissing", "format_without_frame_duration.fcpxml", nullptr, false},
        QuietFailure{"FrameDurationNotRational", nullptr,
                     R"(<fcpxml><resources><format frameDuration="25s"/></resources></fcpxml>)", false},
        QuietFailure{"AssetWithoutSrc", "asset_without_src.fcpxml", nullptr, true},
        QuietFailure{"AngleWithoutAsset", nullptr, angle_without_asset, true},
        QuietFailure{"FormatWithoutName", nullptr, format_without_name, true},
        QuietFailure{"BillionLaughs", "billion_laughs.fcpxml", nullptr, false},
        QuietFailure{"InternalEntity", nullptr,
                     R"(<!DOCTYPE fcpxml [<!ENTITY cam "Cam1">]><fcpxml><resources>)"
                     R"(<format name="&cam;" frameDuration="100/2500s"/></resources></fcpxml>)",
                     false}),
    [](const testing::TestParamInfo<QuietFailure>& param) { return std::string(param.param.name); });

TEST_F(Reader, CatalogueTextWithWrongPlaceholdersEndsQuietly) {
    zelvane::bind_message_lookup([](std::string_view key, const std::source_location&) {
        return key == "Please open EDIUS. Create project" ? std::string("%(project)s %s") : std::string(key);
    });
    add_fixture("shoot_25p.fcpxml", "Shoot.fcpxml");
    EXPECT_NO_THROW(parse());
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_FALSE(transfer.mc_clip_list.has_value());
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
        EXPECT_THROW(zelvane::XmlDocument::parse(document), std::runtime_error) << document;
}

TEST_F(HostileXml, AnOutsideDtdIsNeverLoaded) {
    const std::string document =
        "<!DOCTYPE fcpxml SYSTEM \"file://" + (workdir.path() / "evil.dtd").string() +
        "\"><fcpxml><resources><format name=\"x&leak;&inner;y\"/></resources></fcpxml>";
    testing::internal::CaptureStdout();
    try {
        zelvane::XmlDocument tree = zelvane::XmlDocument::parse(document);
        auto formats = zelvane::_xml_getDict_by_xpath(tree, "//fcpxml/resources/format");
        ASSERT_EQ(formats.size(), 1u);
        EXPECT_EQ(formats[0].at("name").find("SECRET"), std::string::npos) << formats[0].at("name");
    } catch (const std::runtime_error&) {
        // Refusing the document outright is just as safe.
    }
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("SECRET"), std::string::npos) << console;
}

TEST(XmlQuery, PlainDoctypeIsAcceptedAndFcpxmlMatchesAtAnyDepth) {
    zelvane::XmlDocument tree = zelvane::XmlDocument::parse(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE fcpxml>\n"
        "<wrapper><fcpxml><resources><asset name=\"K\xf6ln\" src=\"a\"/></resources></fcpxml>"
        "<fcpxml><resources><asset name=\"B\"/></resources></fcpxml></wrapper>");
    testing::internal::CaptureStdout();
    auto assets = zelvane::_xml_getDict_by_xpath(tree, "//fcpxml/resources/asset");
    std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(assets.size(), 2u);
    // The document's own encoding declaration applies; values come out as UTF-8.
    EXPECT_EQ(assets[0].at("name"), "K\xc3\xb6ln");
    EXPECT_EQ(assets[1].at("name"), "B");
    EXPECT_EQ(assets[1].find("src"), nullptr);
    EXPECT_EQ(console, "found in XML count: 2 //fcpxml/resources/asset\n");
}

}  // namespace

// The format hint and the preparation prompt, through a real catalogue.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Zelvane/base/messages.h"
#include "Zelvane/run/project_prompt.h"
#include "Zelvane/timeline/prompt_warnings.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "translator/translator.h"

namespace {

namespace fs = std::filesystem;
using zelvane::AttributeRecord;
using zelvane::EDIUS_SHOGUN;

// Builds a one-record input for the hint: the record carries id "r1" and the given name. Only the
// name affects the hint, so the id is fixed.
AttributeRecord format_named(const std::string& name) {
    return {{{"id", "r1"}, {"name", name}}};
}

// One hint scenario: a format name and the hint expected from it. An empty hint means no part of
// the name fits the pattern.
struct HintCase {
    const char* name;
    const char* hint;
};

// gtest finds this PrintTo overload by argument-dependent lookup and uses it to label each
// parameterised case. Only the quoted name is printed, so a failing case is identified by its
// input.
void PrintTo(const HintCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class TimelineHint : public testing::TestWithParam<HintCase> {};

TEST_P(TimelineHint, FromTheFirstFormatName) {
    EXPECT_EQ(EDIUS_SHOGUN::EDIUS_get_timeline_hints({format_named(GetParam().name), format_named("x")}),
              GetParam().hint);
}

// The prefix is matched in any letter case, but the scan letter must be a lowercase p or i, or a
// comma: "1080P25" yields "". In "DV720x480i5994", "720x" does not fit, so the first fit starts at
// 480. A five-digit rate such as 23976 is kept whole rather than split into decimals.
INSTANTIATE_TEST_SUITE_P(Names, TimelineHint,
                         testing::Values(HintCase{"FFVideoFormat1080p25", "'1080p 25'"},
                                         HintCase{"FFVideoFormat1080p2997", "'1080p 29.97'"},
                                         HintCase{"FFVideoFormat1080i50", "'1080i 50'"},
                                         HintCase{"ffvideoformat720p5994", "'720p 59.94'"},
                                         HintCase{"FFVIDEOFORMAT2160p50", "'2160p 50'"},
                                         HintCase{"1080p25", "'1080p 25'"},
                                         // The leftmost place where the pattern fits.
                                         HintCase{"FFVideoFormatDV720x480i5994", "'480i 59.94'"},
                                         HintCase{"FFVideoFormat1080,25", "'1080, 25'"},
                                         // Five digits are no rate with two decimals.
                                         HintCase{"FFVideoFormat1080p23976", "'1080p 23976'"},
                                         HintCase{"FFVideoFormat1080P25", ""}, HintCase{"NoMatch", ""},
                                         HintCase{"", ""}));

// An empty record list ends in std::out_of_range. A first record without a name attribute ends in
// zelvane::Failure, not in an empty hint.
TEST(TimelineHintFailures, NeedsAFirstFormatWithAName) {
    EXPECT_THROW(EDIUS_SHOGUN::EDIUS_get_timeline_hints({}), std::out_of_range);
    EXPECT_THROW(EDIUS_SHOGUN::EDIUS_get_timeline_hints({AttributeRecord{{{"id", "r1"}}}}), zelvane::Failure);
}

// A catalogue in a temporary folder: default.xml with the prompt's keys and a German file with
// its own decimal mark.
class PromptThroughCatalogue : public testing::Test {
protected:
    // The default catalogue mixes named placeholders such as %(timeline)s with positional %s. It
    // maps "." to "." and renames the dialog title key to "Read this". It has no "(angle %s)"
    // entry, so the English prompt shows that key's own text with the angle filled in.
    void SetUp() override {
        write(dir.path() / "cat" / "default.xml",
              "<translations><meta><metatag value=\"name\">Default</metatag></meta><text>\n"
              "<entry value=\"TIMELINE_DETAILS\">%(timeline)s: %(cut_count)s cuts</entry>\n"
              "<entry value=\"Please open EDIUS. Create project\">Format %(project_settings)s\n"
              "%(track_assign)s\nStart %(timecode_start)s</entry>\n"
              "<entry value=\"Track Cam %s: please put clip %s\">Track Cam %s: clip %s</entry>\n"
              "<entry value=\".\">.</entry>\n"
              "<entry value=\"Please read carefully\">Read this</entry>\n"
              "</text></translations>\n");
        // The German catalogue reorders the prompt, putting the start timecode first and leaving
        // no start line at the end. It maps "." to ",", which the prompt uses as the decimal mark,
        // so 29.97 becomes 29,97.
        write(dir.path() / "cat" / "de.xml",
              "<translations><meta><metatag value=\"name\">Deutsch</metatag></meta><text>\n"
              "<entry value=\"TIMELINE_DETAILS\">%(timeline)s: %(cut_count)s Schnitte</entry>\n"
              "<entry value=\"Please open EDIUS. Create project\">Start %(timecode_start)s, Format "
              "%(project_settings)s\n%(track_assign)s</entry>\n"
              "<entry value=\"Track Cam %s: please put clip %s\">Spur %s: %s</entry>\n"
              "<entry value=\"(angle %s)\">(Winkel %s)</entry>\n"
              "<entry value=\".\">,</entry>\n"
              "</text></translations>\n");
    }
    // Binding an empty lookup after each test keeps later tests from calling the lambda. That
    // lambda holds a raw pointer into the Translator that the fixture owns and destroys.
    void TearDown() override { zelvane::bind_message_lookup({}); }

    // Creates any missing folders first. Binary mode writes the "\n" characters unchanged on
    // systems that translate line endings in text mode.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Replacing the unique_ptr destroys the previous Translator, so the global lookup must be
    // rebound at once. Until bind_catalogue runs, the old binding points at freed memory.
    void use_catalogue(const fs::path& folder, const std::string& locale) {
        translator::Translator::Options options;
        options.folder = folder;
        options.locale = locale;
        catalogue = std::make_unique<translator::Translator>(std::move(options));
        bind_catalogue();
    }
    // The lambda captures only the raw pointer, so it is valid only while `catalogue` still owns
    // that same Translator. TearDown and use_catalogue maintain this.
    void bind_catalogue() {
        translator::Translator* lookup = catalogue.get();
        zelvane::bind_message_lookup([lookup](std::string_view key, const std::source_location& where) {
            return lookup->gettext(key, nullptr, where);
        });
    }
    // Two angles out of camera order: the prompt lists them by camera all the same.
    static zelvane::PreparationFacts prompt_facts(const std::string& format, const std::string& start) {
        zelvane::PreparationFacts shoot;
        shoot.format_name = format;
        shoot.timeline = "Shoot";
        // A frame lasts 100/2500 s, i.e. 25 frames per second.
        shoot.frame = {100, 2500};
        shoot.timecode_start = start;
        // The first field is the camera number. Camera 2 (one.mov) is listed before camera 1
        // (two.mov), so the expected texts show that the prompt sorts by camera and puts two.mov
        // on track 1.
        shoot.angles = {{2, "Cam1", "one.mov"}, {1, "Cam2", "two.mov"}};
        shoot.cut_count = 3;
        return shoot;
    }

    // The root for every catalogue folder the tests write or copy.
    fakes::TempWorkingDir dir;
    std::unique_ptr<translator::Translator> catalogue;
};

// In English the TIMELINE_DETAILS line, a blank line, then the project entry with its three named
// values. In German the same facts follow the German entry's order, the rate takes the "," decimal
// mark, and the track lines use "Spur %s: %s".
TEST_F(PromptThroughCatalogue, FillsTheNamedValuesOfEachLanguage) {
    use_catalogue(dir.path() / "cat", "en");
    EXPECT_EQ(zelvane::preparation_prompt_text(prompt_facts("FFVideoFormat1080p2997", "10:00:00:00")),
              "Shoot: 3 cuts\n\nFormat '1080p 29.97'\nTrack Cam 1: clip two.mov (angle Cam2)\n"
              "Track Cam 2: clip one.mov (angle Cam1)\nStart 10:00:00:00");
    use_catalogue(dir.path() / "cat", "de");
    EXPECT_EQ(zelvane::preparation_prompt_text(prompt_facts("FFVideoFormat1080p2997", "10:00:00:00")),
              "Shoot: 3 Schnitte\n\nStart 10:00:00:00, Format '1080p 29,97'\nSpur 1: two.mov (Winkel Cam2)\n"
              "Spur 2: one.mov (Winkel Cam1)");
}

// With no angles the track_assign value is empty. The line it fills stays as an empty line between
// the format and start lines.
TEST_F(PromptThroughCatalogue, WithoutAnglesTheTrackLinesAreEmpty) {
    use_catalogue(dir.path() / "cat", "en");
    zelvane::PreparationFacts none = prompt_facts("FFVideoFormat1080p25", "00:00:00:00");
    none.angles.clear();
    EXPECT_EQ(zelvane::preparation_prompt_text(none),
              "Shoot: 3 cuts\n\nFormat '1080p 25'\n\nStart 00:00:00:00");
}

// A track line names the clip's file first and its folder after it, decoded from the file URL.
TEST_F(PromptThroughCatalogue, TrackLinesNameTheFileThenItsFolder) {
    // Each case puts one angle with the given media into the prompt and checks only how the clip
    // is shown.
    use_catalogue(dir.path() / "cat", "en");
    // Each case maps a media string to the text the track line shows for it.
    const struct {
        const char* media;
        const char* shown;
    } cases[] = {
        {"file:///Volumes/Card/Cam%201.mov", "Cam 1.mov  (/Volumes/Card)"},
        {"file:///C:/Clips/Gro%C3%9Fe%20Halle/A.mov",
         "A.mov  (C:\\Clips\\Gro\xc3\x9f"
         "e Halle)"},
        {"file://server/share/Cam2.mov", "Cam2.mov  (\\\\server\\share)"},
        {"file:///A.mov", "A.mov  (/)"},
        {"file:///C:/A.mov", "A.mov  (C:\\)"},
        {"Cam3.mov", "Cam3.mov"},
    };
    // Percent escapes are decoded. A drive-letter path is shown with backslashes, and a host in
    // the URL becomes a "\\host\share" folder. A file at the root shows "/" or "C:\" as its
    // folder. A plain name that is not a file URL is shown alone, without a folder. Two spaces
    // separate the file from its folder.
    for (const auto& c : cases) {
        zelvane::PreparationFacts facts = prompt_facts("FFVideoFormat1080p25", "00:00:00:00");
        facts.angles = {{1, "Cam1", std::string(c.media)}};
        EXPECT_EQ(zelvane::preparation_prompt_text(facts),
                  std::string("Shoot: 3 cuts\n\nFormat '1080p 25'\nTrack Cam 1: clip ") + c.shown +
                      " (angle Cam1)\nStart 00:00:00:00")
            << c.media;
    }
}

// An empty catalogue leaves every key untranslated. The output is the two keys separated by a
// blank line, and no values are filled in, because neither key text contains a placeholder.
TEST_F(PromptThroughCatalogue, ACatalogueWithoutTheKeysShowsTheKeys) {
    write(dir.path() / "bare" / "default.xml", "<translations><text/></translations>");
    use_catalogue(dir.path() / "bare", "en");
    EXPECT_EQ(zelvane::preparation_prompt_text(prompt_facts("FFVideoFormat1080p25", "00:00:00:00")),
              "TIMELINE_DETAILS\n\nPlease open EDIUS. Create project");
}

// The entry mixes a positional %s with a named %(other)s, which the named values of the prompt
// cannot fill.
TEST_F(PromptThroughCatalogue, PlaceholdersThatDoNotFitNameTheirKey) {
    write(dir.path() / "bad" / "default.xml",
          "<translations><text><entry value=\"Please open EDIUS. Create project\">%s and %(other)s</entry>"
          "</text></translations>");
    use_catalogue(dir.path() / "bad", "en");
    // try/catch is used instead of EXPECT_THROW so that the fault's fields can be inspected: it
    // must name the offending key and give a non-empty problem.
    try {
        zelvane::preparation_prompt_text(prompt_facts("FFVideoFormat1080p25", "x"));
        ADD_FAILURE() << "no CatalogueTextFault";
    } catch (const zelvane::CatalogueTextFault& fault) {
        EXPECT_EQ(fault.key, "Please open EDIUS. Create project");
        EXPECT_FALSE(fault.problem.empty());
    }
}

// ZV_TRANSLATIONS is the folder of shipped catalogues. A copy under the temporary folder is what
// the Translator reads.
TEST_F(PromptThroughCatalogue, EveryShippedLanguageFitsThePromptValues) {
    fs::copy(ZV_TRANSLATIONS, dir.path() / "shipped", fs::copy_options::recursive);
    // For each shipped language, every fact must appear in the text and no '%' may remain. A
    // leftover '%' would mean a placeholder the prompt's values did not fill.
    for (const char* locale : {"en", "de", "es", "fr", "it", "nl"}) {
        SCOPED_TRACE(locale);
        use_catalogue(dir.path() / "shipped", locale);
        std::string text;
        ASSERT_NO_THROW(
            text = zelvane::preparation_prompt_text(prompt_facts("FFVideoFormat1080p25", "10:00:00:00")));
        for (const char* value : {"'1080p 25'", "one.mov", "two.mov", "10:00:00:00"})
            EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

// The scripted answers are consumed in order: the first prompt gets OK and the second gets Cancel.
TEST_F(PromptThroughCatalogue, OkGoesOnAndCancelStopsWithStatus0) {
    use_catalogue(dir.path() / "cat", "en");
    fakes::FakeDesktop fake;
    fake.dialogs.message_answers = {desktop::Answer::ok, desktop::Answer::cancel};

    fakes::ConsoleCapture captured;
    desktop::PromptAnswer answer;
    // OK returns normally with the ok button.
    EXPECT_NO_THROW(answer = zelvane::preparation_prompt(fake.dialogs, fake.editor,
                                                         prompt_facts("FFVideoFormat1080p25", "tc")));
    EXPECT_EQ(answer.button, desktop::PromptButton::ok);
    int status = -1;
    // Cancel does not return; it throws QuietStop. Status 0 is read from it, and -1 remains if
    // nothing is thrown.
    try {
        zelvane::preparation_prompt(fake.dialogs, fake.editor, prompt_facts("FFVideoFormat1080p25", "tc"));
    } catch (const zelvane::QuietStop& stop) {
        status = stop.status;
    }
    const std::string text =
        "Shoot: 3 cuts\n\nFormat '1080p 25'\nTrack Cam 1: clip two.mov (angle Cam2)\n"
        "Track Cam 2: clip one.mov (angle Cam1)\nStart tc";
    // The whole text goes to the console just before the dialog, the answer after it.
    EXPECT_EQ(captured.take(), text + "\nret OK\n" + text + "\nret Cancel\n");
    EXPECT_EQ(status, 0);

    // One dialog per call. Its title comes from the catalogue's "Please read carefully" entry, and
    // its summary is exactly the console text.
    ASSERT_EQ(fake.dialogs.prompts.size(), 2u);
    EXPECT_EQ(fake.dialogs.prompts[0].title, "Read this");
    EXPECT_EQ(fake.dialogs.prompts[0].summary, text);
    EXPECT_TRUE(fake.dialogs.prompts[0].warnings.empty());  // the editor is open
    // Each prompt counts the editor's windows once, using the same two strings, and never
    // attaches. A non-empty protocol would mean some click, key press or focus change happened.
    EXPECT_EQ(fake.editor.count_calls,
              (std::vector<std::pair<std::string, std::string>>(2, {"EDIUS", "Canopus.Edius.1"})));
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    EXPECT_TRUE(fake.protocol.entries.empty()) << "the prompt clicked, keyed or focused";
}

// The prompt of the reader through the shipped catalogue: every fact the user must set up.
class PreparationThroughShippedCatalogue : public PromptThroughCatalogue {
protected:
    // The base SetUp writes the small test catalogues; the shipped ones are then copied next to
    // them under "shipped".
    void SetUp() override {
        PromptThroughCatalogue::SetUp();
        fs::copy(ZV_TRANSLATIONS, dir.path() / "shipped", fs::copy_options::recursive);
    }
    // 1001/30000 s per frame is 29.97 frames per second. The df timecode format makes every shown
    // timecode put ';' before its frames: "01:11:00:02" shows as "01:11:00;02". Angle 2 has no
    // media, so its track line says no clip was found. not_transferred 3 adds the line about
    // multicam clips elsewhere.
    static zelvane::PreparationFacts drop_frame_facts() {
        zelvane::PreparationFacts facts;
        facts.format_name = "FFVideoFormat1080p2997";
        facts.timeline = "Concert DF";
        facts.frame = {1001, 30000};
        facts.timecode_format = zelvane::TimecodeFormat::df;
        facts.timecode_start = "01:00:00:00";
        facts.angles = {{1, "Left", "file:///Concert/Left.mov"}, {2, "Right", std::nullopt}};
        facts.cut_count = 7;
        facts.first_cut = "01:00:00:00";
        facts.last_cut = "01:11:00:02";
        facts.cameras = {1, 2};
        facts.not_transferred = 3;
        return facts;
    }
};

// The full English text checks each fact in place. The drop-frame note follows the rate, the cut
// range uses ';' labels, the clip folder comes from the file URL, and the missing media becomes
// "no clip found".
TEST_F(PreparationThroughShippedCatalogue, TellsEverythingToSetUpInEachLanguage) {
    use_catalogue(dir.path() / "shipped", "en");
    EXPECT_EQ(
        zelvane::preparation_prompt_text(drop_frame_facts()),
        "Timeline: Concert DF\n"
        "Frame rate: 29.97 frames per second, drop frame: set the EDIUS project's timecode to drop frame\n"
        "Cuts to transfer: 7, from 01:00:00;00 to 01:11:00;02, cameras 1, 2\n"
        "Multicam clips elsewhere in the file, not transferred: 3\n\n"
        "Please open EDIUS and create a project that matches the recording.\n\n"
        "Video format: '1080p 29.97'\n\n"
        "Tracks, one per camera:\n"
        "Track 1V: please put clip Left.mov  (/Concert) (angle Left)\n"
        "Track 2V: please put clip no clip found (angle Right)\n\n"
        "Start timecode: 01:00:00;00\n\n"
        "Press OK when the project is ready, or Cancel to stop.");

    // German is checked only in parts. These parts cover the "," decimal mark, the missing clip,
    // the cut range and the not-transferred count, and each may appear anywhere in the text.
    use_catalogue(dir.path() / "shipped", "de");
    const std::string german = zelvane::preparation_prompt_text(drop_frame_facts());
    for (const char* part : {"Bildrate: 29,97 Bilder pro Sekunde, Drop-Frame: Stellen Sie den Timecode des "
                             "EDIUS-Projekts auf Drop-Frame",
                             "Videoformat: '1080p 29,97'",
                             "Spur 2V: bitte den Clip kein Clip gefunden einf\xc3\xbc"
                             "gen (Winkel Right)",
                             "von 01:00:00;00 bis 01:11:00;02, Kameras 1, 2",
                             "nicht \xc3\xbc"
                             "bertragen: 3"})
        EXPECT_NE(german.find(part), std::string::npos) << part << " in\n" << german;
}

// Every shipped language must show every fact of the drop-frame timeline and leave no '%'.
// "Left.mov  (/Concert)" also checks the two-space file-then-folder form in each language.
TEST_F(PreparationThroughShippedCatalogue, EveryShippedLanguageFillsEveryFact) {
    for (const char* locale : {"en", "de", "es", "fr", "it", "nl"}) {
        SCOPED_TRACE(locale);
        use_catalogue(dir.path() / "shipped", locale);
        std::string text;
        ASSERT_NO_THROW(text = zelvane::preparation_prompt_text(drop_frame_facts()));
        for (const char* value :
             {"Concert DF", "29", "01:11:00;02", "01:00:00;00", "1, 2", ": 3", "Left.mov  (/Concert)"})
            EXPECT_NE(text.find(value), std::string::npos) << value << " in\n" << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

// The dialog's view of an editor's 29.97 DF timeline: two cameras, three cuts, three clips (one
// from a Windows drive, one at the top of a file system, one without media), through the
// shipped English texts.
class PromptView : public PreparationThroughShippedCatalogue {
protected:
    // At 29.97 drop frame, frame 107892 is 01:00:00;00, since one hour drops 108 of 108000 frames.
    // 1800 frames later is 01:01:00;02, because minute 1 skips labels ;00 and ;01. The three cuts
    // are 600 frames each, i.e. 20 s of labels.
    static zelvane::PreparationFacts laid_out_facts() {
        zelvane::PreparationFacts facts = drop_frame_facts();
        facts.not_transferred = 0;
        facts.warnings = {"Cut 1 lies before the start timecode."};
        zelvane::TimelineLayout& layout = facts.layout;
        layout.name = "Concert DF";
        layout.clock = {{1001, 30000}, zelvane::TimecodeFormat::df};
        layout.start_frame = 107892;  // 01:00:00;00
        layout.end_frame = 107892 + 1800;
        layout.angles = {"Left", "Right"};
        layout.cuts = {{107892, 108492, 1, "Left", 1, true, 1},
                       {108492, 109092, 2, "Right", std::nullopt, true, 1},
                       {109092, 109692, 1, "Left", 1, true, 1}};
        // The first clip has its own 25 fps non-drop clock. Its source value 90 shows as
        // 00:00:03:15, because 90 = 3×25 + 15.
        const zelvane::FrameClock ndf25{{1, 25}, zelvane::TimecodeFormat::ndf};
        // The third instance starts at 109000, which is 1108 frames in, i.e. 36 s and 28 frames,
        // so 01:00:36;28. Its source value 1800 on the drop-frame clock shows as 00:01:00;02.
        layout.instances = {
            {1, "Left", "Left", "C:\\Shoot K\xc3\xb6ln\\Cam 1.mov", 107892, 109692, 90, ndf25, 1},
            {2, "Right", "Right", "/Cam 2.mov", 107892, 109692, 0, layout.clock, 1},
            {2, "Right", "Ambience", std::nullopt, 109000, 109692, 1800, layout.clock, 1}};
        layout.segments = 1;
        return facts;
    }
};

// Uses the shipped English catalogue, so titles and labels come from real entries.
TEST_F(PromptView, ShowsTheSummaryWarningsStripAndLayoutInTheCataloguesWords) {
    use_catalogue(dir.path() / "shipped", "en");
    const desktop::PromptView view = zelvane::preparation_view(laid_out_facts());
    EXPECT_EQ(view.title, "Please read carefully");
    // No line for multicam clips elsewhere when there are none.
    EXPECT_EQ(
        view.summary.substr(0, view.summary.find("\n\n")),
        "Timeline: Concert DF\n"
        "Frame rate: 29.97 frames per second, drop frame: set the EDIUS project's timecode to drop frame\n"
        "Cuts to transfer: 7, from 01:00:00;00 to 01:11:00;02, cameras 1, 2");
    EXPECT_EQ(view.warnings, std::vector<std::string>{"Cut 1 lies before the start timecode."});

    // The strip spans the first cut's start to the last cut's end, 107892 to 109692. That is 1800
    // frames, labelled 01:01:00;02 at its end.
    EXPECT_EQ(view.strip.begin, 107892);
    EXPECT_EQ(view.strip.end, 109692);
    EXPECT_EQ(view.strip.end_label, "01:01:00;02");
    ASSERT_EQ(view.strip.bands.size(), 3u);
    // The band labels follow from the 600-frame cuts: +600 is 01:00:20;00 and +1200 is
    // 01:00:40;00. No minute boundary is crossed, so no labels are dropped.
    const std::pair<int, std::string> bands[] = {{1, "01:00:00;00"}, {2, "01:00:20;00"}, {1, "01:00:40;00"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.strip.bands[i].camera, bands[i].first);
        EXPECT_EQ(view.strip.bands[i].label, bands[i].second);
        // The bands tile the strip: each ends where the next starts, and the last ends at the
        // strip's end.
        EXPECT_EQ(view.strip.bands[i].end, i + 1 < 3 ? view.strip.bands[i + 1].start : 109692);
    }

    // One legend for the strip and the table: number, angle, EDIUS track; the colour follows the
    // number (the table's swatches).
    ASSERT_EQ(view.legend.size(), 2u);
    // The legend has one entry per camera in camera order. Its colour key is the camera number,
    // the same key the table rows use in `swatches`.
    EXPECT_EQ(view.legend[0].camera, 1);
    EXPECT_EQ(view.legend[0].text, "Camera 1: Left, track 1V");
    EXPECT_EQ(view.legend[1].camera, 2);
    EXPECT_EQ(view.legend[1].text, "Camera 2: Right, track 2V");

    EXPECT_EQ(view.layout.headings, (std::vector<std::string>{"Camera", "Track", "Segment", "Clip",
                                                              "Timeline in - out", "Source in"}));
    // Each row gives camera and angle, track, segment, clip with folder, timeline in and out, and
    // source in. The source column is shown on the clip's own clock, so the non-drop clip uses ':'
    // and the others use ';'.
    EXPECT_EQ(view.layout.rows,
              (std::vector<std::vector<std::string>>{
                  {"1 (Left)", "1V", "1", "Cam 1.mov  (C:\\Shoot K\xc3\xb6ln)", "01:00:00;00 - 01:01:00;02",
                   "00:00:03:15"},
                  {"2 (Right)", "2V", "1", "Cam 2.mov  (/)", "01:00:00;00 - 01:01:00;02", "00:00:00;00"},
                  {"2 (Right)", "2V", "1", "Ambience (no clip found)", "01:00:36;28 - 01:01:00;02",
                   "00:01:00;02"}}));
    // The swatches follow each row's camera: 1, 2, 2.
    EXPECT_EQ(view.layout.swatches, (std::vector<int>{1, 2, 2}));

    EXPECT_EQ(view.shift_label, "Shift all cuts by");
    EXPECT_EQ(view.shift_unit, "frames");
    // The shift field accepts -100 to 100 frames.
    EXPECT_EQ(view.shift_min, -100);
    EXPECT_EQ(view.shift_max, 100);
    EXPECT_EQ(view.ok_label, "OK");
    EXPECT_EQ(view.cancel_label, "Cancel");
    // Without an offer, the view has no export-only button and no choice to resume.
    EXPECT_FALSE(view.export_only_label.has_value());
    EXPECT_FALSE(view.resume.has_value());
}

// The second offer field asks for an export-only button. The resume point has no stop time, so the
// German text says nothing about when the run stopped.
TEST_F(PromptView, OffersToContinueAndToExportOnlyWhenAsked) {
    use_catalogue(dir.path() / "shipped", "de");
    const desktop::PromptView view = zelvane::preparation_view(
        laid_out_facts(),
        {zelvane::ResumePoint{214, "01:07:12:04", 0, "Konzert.fcpxml", std::nullopt}, true});
    ASSERT_TRUE(view.resume.has_value());
    // The cut label is shown with ';' because the layout is drop frame. "von 7" is the cut count
    // from the facts.
    EXPECT_EQ(view.resume->why,
              "Eine \xc3\x9c"
              "bertragung von Konzert.fcpxml wurde vor Schnitt 214 (01:07:12;04) von 7 "
              "angehalten: Sie k\xc3\xb6nnen sie dort fortsetzen oder neu beginnen.");
    EXPECT_EQ(view.resume->continue_label, "Fortsetzen ab Schnitt 214 (01:07:12;04)");
    EXPECT_EQ(view.resume->restart_label, "Bei Schnitt 1 beginnen");
    EXPECT_EQ(view.resume->shift, 0);
    EXPECT_EQ(view.export_only_label, "Nur exportieren");
    EXPECT_EQ(view.cancel_label, "Abbrechen");
}

// The stopped run's time in each language's words, on the user's clock (here UTC, 2023-11-14
// 22:13:20).
TEST_F(PromptView, SaysWhenTheStoppedRunStoppedInTheUsersLanguage) {
    // The stop time is shown on the local clock, so TZ is pinned to UTC for the expected texts and
    // restored afterwards. tzset makes the C library re-read TZ after each change.
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> before = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    tzset();
    zelvane::ResumePoint point{214, "01:07:12:04", 0, "Konzert.fcpxml",
                               std::chrono::sys_seconds{std::chrono::seconds(1'700'000'000)}};
    // One expected resume text per language for the same stopped run.
    const struct {
        const char* language;
        std::string why;
    } rows[] = {
        {"en",
         "A transfer of Konzert.fcpxml stopped on 2023-11-14 at 22:13 before cut 214 (01:07:12;04) of 7: "
         "you can continue it there or start again."},
        {"de",
         "Eine \xc3\x9c"
         "bertragung von Konzert.fcpxml wurde am 2023-11-14 um 22:13 vor Schnitt 214 (01:07:12;04) von 7 "
         "angehalten: Sie k\xc3\xb6nnen sie dort fortsetzen oder neu beginnen."},
        {"fr",
         "Un transfert de Konzert.fcpxml s'est arr\xc3\xaat\xc3\xa9 le 2023-11-14 \xc3\xa0 22:13 avant la "
         "coupe 214 (01:07:12;04) sur 7 : vous pouvez le poursuivre l\xc3\xa0 ou recommencer."},
    };
    // Each language must place the date and the time where its own sentence puts them.
    for (const auto& row : rows) {
        use_catalogue(dir.path() / "shipped", row.language);
        const desktop::PromptView view = zelvane::preparation_view(laid_out_facts(), {point, false});
        ASSERT_TRUE(view.resume.has_value());
        EXPECT_EQ(view.resume->why, row.why) << row.language;
    }
    // Puts back the previous TZ, or removes it if there was none, so later tests keep the user's
    // clock.
    if (before) {
        setenv("TZ", before->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// "Write layout file" only when the run offers it: then the text says, in the user's language, to
// import the file as a Final Cut Pro XML sequence, camera N on track N, and how many cameras the
// multicam needs; the button hands the shift set to the run and shows what it returns.
TEST_F(PromptView, OffersWriteLayoutFileWithItsStepsWhenAsked) {
    // Without a write_layout callback the view offers neither the button nor the import steps.
    use_catalogue(dir.path() / "shipped", "en");
    const desktop::PromptView plain = zelvane::preparation_view(laid_out_facts());
    EXPECT_FALSE(plain.write_layout_label.has_value());
    EXPECT_FALSE(plain.write_layout);
    EXPECT_EQ(plain.summary.find("Final Cut Pro XML"), std::string::npos) << plain.summary;

    std::vector<int> shifts;
    zelvane::PromptOffer offer;
    // The callback records each shift it is handed and returns a fixed text, so the test can check
    // what the button passes through.
    offer.write_layout = [&shifts](int shift) {
        shifts.push_back(shift);
        return std::string("written");
    };
    zelvane::PreparationFacts facts = laid_out_facts();
    // With cameras 1 and 3, the steps ask for 3 cameras, not 2. The multicam needs as many cameras
    // as the highest camera number.
    facts.cameras = {1, 3};
    const desktop::PromptView view = zelvane::preparation_view(facts, offer);
    EXPECT_EQ(view.write_layout_label, "Write layout file");
    const std::string steps =
        "Quickest way: press \"Write layout file\", then import that file into the EDIUS project as a Final "
        "Cut Pro XML sequence, so that camera 1 lands on track 1, camera 2 on track 2 and so on. Then set "
        "the "
        "multicam to 3 cameras and press OK.";
    // The steps are the last paragraph of the summary, after a blank line.
    EXPECT_TRUE(view.summary.ends_with("\n\n" + steps)) << view.summary;
    ASSERT_TRUE(view.write_layout);
    // The view's button forwards the shift it is given, -2, to the offer's callback unchanged and
    // returns that callback's text.
    EXPECT_EQ(view.write_layout(-2), "written");
    EXPECT_EQ(shifts, std::vector<int>{-2});

    // The same offer in German changes the button label and the steps, including the camera count.
    use_catalogue(dir.path() / "shipped", "de");
    const desktop::PromptView german = zelvane::preparation_view(facts, offer);
    EXPECT_EQ(german.write_layout_label, "Layout-Datei schreiben");
    EXPECT_NE(german.summary.find("als Final-Cut-Pro-XML-Sequenz, sodass Kamera 1 auf Spur 1 landet"),
              std::string::npos)
        << german.summary;
    EXPECT_NE(german.summary.find("Multicam auf 3 Kameras"), std::string::npos) << german.summary;
}

// A stopped run's shift is named in the choice to continue and shown at first; the dialog
// keeps it while continuing and drops it for "Start from cut 1" (resume->shift against 0).
TEST_F(PromptView, NamesTheShiftAStoppedRunCarries) {
    // A stopped run carried a shift of -12 frames.
    use_catalogue(dir.path() / "shipped", "en");
    const desktop::PromptView view = zelvane::preparation_view(
        laid_out_facts(),
        {zelvane::ResumePoint{3, "01:00:40:00", -12, "Concert.fcpxml", std::nullopt}, false});
    ASSERT_TRUE(view.resume.has_value());
    EXPECT_EQ(view.resume->continue_label,
              "Continue from cut 3 (01:00:40;00), every cut shifted by -12 frames as before");
    // The view keeps the run's shift in two places: resume->shift is what continuing restores, and
    // shift_value is what the field starts with.
    EXPECT_EQ(view.resume->shift, -12);
    EXPECT_EQ(view.shift_value, -12);
}

// The shift's field is read as the user typed it: a whole number in range that keeps every cut
// after 00:00:00:00, said with its direction and where cut 1 goes; anything else is refused with
// the reason.
TEST_F(PromptView, JudgesTheShiftAsTypedAndSaysWhereCut1Goes) {
    // Cut 1 starts at frame 40 on the 29.97 drop-frame clock, which is 00:00:01;10 (30 + 10
    // frames).
    use_catalogue(dir.path() / "shipped", "en");
    zelvane::PreparationFacts facts = laid_out_facts();
    // Only cut 1 matters for the refusals. Shift -40 puts it at frame 0 and is accepted; -41 would
    // start it before frame 0 and is refused.
    facts.layout.cuts = {{40, 100, 1, "Left", 1, true, 1}, {100, 160, 2, "Right", 2, true, 1}};
    const desktop::PromptView view = zelvane::preparation_view(facts);
    ASSERT_TRUE(view.check_shift);
    EXPECT_EQ(view.shift_range, "(-100 to +100: above 0 the cuts move later, below 0 earlier)");
    const std::string range = " from -100 to 100.";
    // Each row gives the typed text, the frames it should yield, and the sentence said.
    const struct {
        const char* typed;
        std::optional<int> frames;
        std::string said;  // the effect when used, else the refusal
    } cases[] = {
        {"0", 0, "No shift: cut 1 starts at 00:00:01;10."},
        {"100", 100, "100 frames later: cut 1 starts at 00:00:04;20 instead of 00:00:01;10."},
        {" +5 ", 5, "5 frames later: cut 1 starts at 00:00:01;15 instead of 00:00:01;10."},
        {"-40", -40, "40 frames earlier: cut 1 starts at 00:00:00;00 instead of 00:00:01;10."},
        {"\xe2\x88\x92"
         "3",
         -3, "3 frames earlier: cut 1 starts at 00:00:01;07 instead of 00:00:01;10."},
        {"-41", std::nullopt, "Shifted by -41 frames, cut 1 (00:00:01;10) would start before 00:00:00:00."},
        // Out of range is refused, not clamped to the nearest end.
        {"-200", std::nullopt, "A shift of -200 frames is too large: please enter one" + range},
        {"101", std::nullopt, "A shift of 101 frames is too large: please enter one" + range},
        {"99999999999999999999", std::nullopt,
         "A shift of 1000000000000 frames is too large: please enter one" + range},
        // A letter is no 0.
        {"a", std::nullopt, "\"a\" is not a whole number of frames: please enter one" + range},
        {"1.5", std::nullopt, "\"1.5\" is not a whole number of frames: please enter one" + range},
        {"5-", std::nullopt, "\"5-\" is not a whole number of frames: please enter one" + range},
        {"-", std::nullopt, "\"-\" is not a whole number of frames: please enter one" + range},
        {"", std::nullopt, "Please enter a shift: a whole number of frames" + range},
        {"  ", std::nullopt, "Please enter a shift: a whole number of frames" + range},
    };
    // An accepted shift has a non-empty effect and no refusal. A refused one has a refusal and no
    // effect, and its frames stay empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Example: "100" moves cut 1 from frame 40 to 140, which is 4 s 20 frames, so 00:00:04;20.
        const desktop::ShiftVerdict verdict = view.check_shift(c.typed);
        EXPECT_EQ(verdict.frames, c.frames);
        EXPECT_EQ(c.frames ? verdict.effect : verdict.refusal, c.said);
        EXPECT_TRUE(c.frames ? verdict.refusal.empty() : verdict.effect.empty());
    }
    // Without cuts there is nothing to refuse.
    EXPECT_EQ(zelvane::shift_refusal({}, -100), std::nullopt);
}

// Every shipped language words the shift's range and its refusals.
TEST_F(PromptView, EveryShippedLanguageWordsTheShift) {
    // Each shipped language must word the range and the verdicts.
    for (const char* locale : {"en", "de", "es", "fr", "it", "nl"}) {
        SCOPED_TRACE(locale);
        use_catalogue(dir.path() / "shipped", locale);
        const desktop::PromptView view = zelvane::preparation_view(laid_out_facts());
        // Both ends of the range must appear, the upper one with its sign, as +100.
        EXPECT_NE(view.shift_range.find("-100"), std::string::npos) << view.shift_range;
        EXPECT_NE(view.shift_range.find("+100"), std::string::npos) << view.shift_range;
        // "x", "500" and "" are refused; "7", "-7" and "0" are accepted.
        for (const char* typed : {"x", "500", "", "7", "-7", "0"}) {
            const desktop::ShiftVerdict verdict = view.check_shift(typed);
            const std::string& said = verdict.frames ? verdict.effect : verdict.refusal;
            EXPECT_FALSE(said.empty()) << typed;
            EXPECT_EQ(said.find('%'), std::string::npos) << said;
            // laid_out_facts puts cut 1 at 01:00:00;00. Every accepted effect names that start,
            // either as the new start or after "instead of". Every refusal names the range limit
            // 100.
            EXPECT_NE(said.find(verdict.frames ? "01:00:00;00" : "100"), std::string::npos) << said;
        }
    }
}

// The table shows the segments as the user lays them out: a segment that continues the one before
// seamlessly shares its number, and a clip that runs on across that join is one row.
TEST_F(PromptView, MergesSeamlessSegmentsInTheTable) {
    // Uses a 25 fps non-drop clock, so 25 frames are one second.
    use_catalogue(dir.path() / "shipped", "en");
    zelvane::PreparationFacts facts = laid_out_facts();
    zelvane::TimelineLayout& layout = facts.layout;
    layout.clock = {{100, 2500}, zelvane::TimecodeFormat::ndf};
    layout.angles = {"Left", "Right"};
    // Segment 2 continues segment 1 (another excerpt only); segment 3 jumps in the multicam.
    layout.cuts = {{0, 25, 1, "Left", 1, true, 1, 100, 0},
                   {25, 50, 2, "Right", 2, true, 2, 125, 1},
                   {50, 75, 1, "Left", 1, true, 3, 900, 1}};
    layout.segments = 3;
    const zelvane::FrameClock clock = layout.clock;
    // Left's instances in segments 1 and 2 are the same file with source 100 then 125. That is 25
    // frames on from the first, across a 25-frame join, so they become one row 0-50 (00:00:00:00 -
    // 00:00:02:00).
    layout.instances = {{1, "Left", "Left", "/L.mov", 0, 25, 100, clock, std::nullopt, 1},
                        {2, "Right", "Right", "/R.mov", 0, 25, 100, clock, std::nullopt, 1},
                        {1, "Left", "Left", "/L.mov", 25, 50, 125, clock, std::nullopt, 2},
                        {2, "Right", "Other", "/O.mov", 25, 50, 0, clock, std::nullopt, 2},
                        {1, "Left", "Left", "/L.mov", 50, 75, 900, clock, std::nullopt, 3}};
    // Right switches from R.mov to O.mov at the join, so those stay two rows. Segment 3 jumps in
    // the source to 900 frames (00:00:36:00) and is shown as segment 2, because segments 1 and 2
    // share number 1.
    const desktop::PromptView view = zelvane::preparation_view(facts);
    EXPECT_EQ(view.layout.rows,
              (std::vector<std::vector<std::string>>{
                  {"1 (Left)", "1V", "1", "L.mov  (/)", "00:00:00:00 - 00:00:02:00", "00:00:04:00"},
                  {"2 (Right)", "2V", "1", "R.mov  (/)", "00:00:00:00 - 00:00:01:00", "00:00:04:00"},
                  {"2 (Right)", "2V", "1", "O.mov  (/)", "00:00:01:00 - 00:00:02:00", "00:00:00:00"},
                  {"1 (Left)", "1V", "2", "L.mov  (/)", "00:00:02:00 - 00:00:03:00", "00:00:36:00"}}));
    // The swatches follow the four merged rows, not the five instances.
    EXPECT_EQ(view.layout.swatches, (std::vector<int>{1, 2, 2, 1}));
}

// Every warning is a sentence in every shipped language: a capital (or a number) first, a full
// stop last, and no placeholder left.
TEST_F(PromptView, EveryWarningIsASentenceInEachLanguage) {
    // The start is at frame 100, and cut `early` starts at 50, before it. For this layout,
    // prompt_warnings must return exactly five warnings in every language.
    zelvane::TimelineLayout layout;
    layout.clock = {{100, 2500}, zelvane::TimecodeFormat::ndf};
    layout.start_frame = 100;
    zelvane::TimelineCut early{50, 75, 1, "Left", 2, true, 1, 50, 0};
    zelvane::TimelineCut silent{75, 100, 2, "Right", std::nullopt, false, 2, 500, 0};
    layout.cuts = {early, silent};
    layout.segments = 2;
    for (const char* locale : {"en", "de", "es", "fr", "it", "nl"}) {
        SCOPED_TRACE(locale);
        use_catalogue(dir.path() / "shipped", locale);
        std::vector<std::string> warnings = zelvane::prompt_warnings(layout);
        EXPECT_EQ(warnings.size(), 5u);
        // Adds the missing-editor warning, from a fake that cannot find the editor.
        fakes::FakeDesktop fake;
        fake.editor.attach_result = fakes::FakeEditor::Attach::not_found;
        warnings.push_back(zelvane::editor_missing_warning(fake.editor).value_or(""));
        // One press of "check again" flips the fake editor to found before the check. The re-check
        // text starts with "found: ", and the rest is the warning kept here.
        fake.dialogs.check_again_presses = 1;
        fake.dialogs.before_check_again = [&](std::size_t) {
            fake.editor.attach_result = fakes::FakeEditor::Attach::found;
        };
        // Silences the prompt's console output; it is not compared.
        fakes::ConsoleCapture quiet;
        zelvane::preparation_prompt(fake.dialogs, fake.editor, laid_out_facts());
        ASSERT_EQ(fake.dialogs.editor_checks.size(), 1u);
        warnings.push_back(fake.dialogs.editor_checks[0].substr(std::string("found: ").size()));
        for (const std::string& warning : warnings) {
            ASSERT_FALSE(warning.empty());
            // The cast to unsigned char keeps std::isupper and std::isdigit defined for bytes
            // above 127. Such a byte fails the check, so each warning must begin with an ASCII
            // capital or a digit.
            const unsigned char first = static_cast<unsigned char>(warning.front());
            EXPECT_TRUE(std::isupper(first) || std::isdigit(first)) << warning;
            EXPECT_EQ(warning.back(), '.') << warning;
            EXPECT_EQ(warning.find('%'), std::string::npos) << warning;
        }
    }
}

// The editor is not found, and the scripted answer presses export only with a shift of -3.
TEST_F(PromptView, WarnsWhenEditorIsNotOpenAndPrintsEveryRowBeforeTheDialog) {
    use_catalogue(dir.path() / "shipped", "en");
    fakes::FakeDesktop fake;
    fake.editor.attach_result = fakes::FakeEditor::Attach::not_found;
    fake.dialogs.prompt_answers = {{desktop::PromptButton::export_only, -3, false}};
    fakes::ConsoleCapture captured;
    const desktop::PromptAnswer answer =
        zelvane::preparation_prompt(fake.dialogs, fake.editor, laid_out_facts(), {std::nullopt, true});
    const std::string console = captured.take();
    // The answer passes through the button and the shift the dialog returned.
    EXPECT_EQ(answer.button, desktop::PromptButton::export_only);
    EXPECT_EQ(answer.shift_frames, -3);

    ASSERT_EQ(fake.dialogs.prompts.size(), 1u);
    const desktop::PromptView& view = fake.dialogs.prompts[0];
    const std::string missing =
        "EDIUS is not open yet: please start it and prepare the project before you press OK.";
    // The missing-editor warning follows the facts' own warnings in the list the dialog shows.
    EXPECT_EQ(view.warnings, (std::vector<std::string>{"Cut 1 lies before the start timecode.", missing}));
    // The dialog's shift check was asked once and refused nothing.
    EXPECT_EQ(fake.dialogs.shift_refusals, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_TRUE(fake.editor.attach_calls.empty());

    // The warnings first, as the dialog shows them.
    const std::string head = "Cut 1 lies before the start timecode.\n" + missing + "\n\n";
    // After the summary, each table row is printed with its cells joined by " | ", followed by the
    // pressed button's label.
    const std::string tail =
        "\n\n1 (Left) | 1V | 1 | Cam 1.mov  (C:\\Shoot K\xc3\xb6ln) | 01:00:00;00 - 01:01:00;02 | "
        "00:00:03:15\n"
        "2 (Right) | 2V | 1 | Cam 2.mov  (/) | 01:00:00;00 - 01:01:00;02 | 00:00:00;00\n"
        "2 (Right) | 2V | 1 | Ambience (no clip found) | 01:00:36;28 - 01:01:00;02 | 00:01:00;02\n"
        "ret Export only\n";
    // The console gets the warnings one per line, a blank line, the summary, a blank line, and
    // then the table.
    EXPECT_EQ(console, head + view.summary + tail);
}

TEST_F(PromptView, ADesktopThatCannotTellGivesNoWarning) {
    // An editor whose window count always throws stands for a desktop that cannot be inspected.
    struct Blind : fakes::FakeEditor {
        using FakeEditor::FakeEditor;
        std::size_t count_windows(const std::string&, const std::string&) override {
            throw desktop::AutomationError("EditorAutomation::count_windows: XOpenDisplay failed");
        }
    };
    use_catalogue(dir.path() / "shipped", "en");
    fakes::Protocol protocol;
    Blind editor(protocol);
    fakes::ConsoleCapture captured;
    // An automation error gives no warning; the error's message goes to the console instead.
    EXPECT_EQ(zelvane::editor_missing_warning(editor), std::nullopt);
    EXPECT_EQ(captured.take(),
              "editor not looked for: EditorAutomation::count_windows: XOpenDisplay failed\n");
    // An ambiguous attach result also gives no warning.
    fakes::FakeEditor ambiguous(protocol);
    ambiguous.attach_result = fakes::FakeEditor::Attach::ambiguous;
    EXPECT_EQ(zelvane::editor_missing_warning(ambiguous), std::nullopt);
}

TEST_F(PromptView, ChoosesTheOnlyTimelineWithoutAskingAndAsksAmongSeveral) {
    use_catalogue(dir.path() / "shipped", "en");
    fakes::ScriptedDialogs dialogs;
    // With one timeline, index 0 is returned without showing any dialog.
    const std::vector<zelvane::TimelineOption> one{{false, "Main", 12, "00:02:00:00"}};
    EXPECT_EQ(zelvane::choose_timeline(dialogs, one), 0u);
    EXPECT_TRUE(dialogs.shown.empty());

    const std::vector<zelvane::TimelineOption> two{{false, "EAS-201-Main", 3, "00:10:00:00"},
                                                   {true, "Interview", 67, "00:45:10:12"}};
    // The first choice answers the second row (index 1); the second cancels.
    dialogs.timeline_answers = {1, std::nullopt};
    fakes::ConsoleCapture captured;
    EXPECT_EQ(zelvane::choose_timeline(dialogs, two), 1u);
    int status = -1;
    // Cancelling throws QuietStop with status 0, and -1 stays if nothing is thrown.
    try {
        zelvane::choose_timeline(dialogs, two);
    } catch (const zelvane::QuietStop& stop) {
        status = stop.status;
    }
    // The console logs the choice one-based ("timeline 2"), or "Cancel".
    EXPECT_EQ(captured.take(), "timeline 2\ntimeline Cancel\n");
    EXPECT_EQ(status, 0);
    ASSERT_EQ(dialogs.timeline_choices.size(), 2u);
    const desktop::TimelineChoice& shown = dialogs.timeline_choices[0];
    EXPECT_EQ(shown.title, "Choose the timeline");
    EXPECT_EQ(shown.preselected, 0u);
    // The first field picks the kind: false is shown as "project", true as "compound clip".
    EXPECT_EQ(shown.table.headings, (std::vector<std::string>{"Kind", "Name", "Cuts", "Length"}));
    EXPECT_EQ(shown.table.rows,
              (std::vector<std::vector<std::string>>{{"project", "EAS-201-Main", "3", "00:10:00:00"},
                                                     {"compound clip", "Interview", "67", "00:45:10:12"}}));
    EXPECT_EQ(shown.ok_label, "OK");
    EXPECT_EQ(shown.cancel_label, "Cancel");
    // An empty list is a ProgramFault, not a cancel.
    EXPECT_THROW(zelvane::choose_timeline(dialogs, {}), zelvane::ProgramFault);
}

// Only drop-frame labels change: the ':' before the frames becomes ';'.
TEST(ShownTimecode, PutsTheSemicolonBeforeTheFramesOfDropFrameLabelsOnly) {
    const struct {
        const char* label;
        bool drop;
        const char* shown;
    } cases[] = {{"01:11:00:02", true, "01:11:00;02"},
                 {"01:11:00:02", false, "01:11:00:02"},
                 {"100:00:00:00", true, "100:00:00;00"},
                 {"", true, ""},
                 {"tc", true, "tc"}};
    // Three-digit hours still change only the last separator. "" and "tc" have no separator and
    // stay as they are.
    for (const auto& c : cases) EXPECT_EQ(zelvane::shown_timecode(c.label, c.drop), c.shown) << c.label;
}

// The rate is the frame duration's denominator over its numerator, shown without trailing zeros.
TEST(FrameRateText, ShowsUpToThreeDecimals) {
    const struct {
        zelvane::FrameDuration frame;
        const char* text;
    } cases[] = {{{1001, 30000}, "29.97"}, {{1001, 24000}, "23.976"}, {{1001, 60000}, "59.94"},
                 {{100, 2500}, "25"},      {{1, 50}, "50"},           {{2, 25}, "12.5"}};
    // 30000/1001 = 29.97003… shows as 29.97, 24000/1001 = 23.976…, 2500/100 = 25, and 25/2 = 12.5.
    for (const auto& c : cases) EXPECT_EQ(zelvane::frame_rate_text(c.frame), c.text) << c.text;
}

// A name of a million digits must still give its hint, or an empty one, within the test's run.
TEST(TimelineHintScan, HandlesAMegabyteNameInOnePass) {
    const std::string digits(1'000'000, '1');
    // A run of digits with no p, i or comma after it fits nowhere, so the hint is empty.
    EXPECT_EQ(EDIUS_SHOGUN::EDIUS_get_timeline_hints({format_named("FFVideoFormat" + digits)}), "");
    // All million digits are taken as the lines value, and 5994 becomes 59.94.
    EXPECT_EQ(EDIUS_SHOGUN::EDIUS_get_timeline_hints({format_named(digits + "i5994")}),
              "'" + digits + "i 59.94'");
    // A comma with nothing after it gives an empty rate, shown after ", ".
    EXPECT_EQ(EDIUS_SHOGUN::EDIUS_get_timeline_hints({format_named("x" + digits + ",")}),
              "'" + digits + ", '");
}

}  // namespace

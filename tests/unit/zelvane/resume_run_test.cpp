// A stopped transfer picked up by the next run, and the shift of every cut, through the real stages
// with every seam faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/timeline/cut_shift.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "Zelvane/transfer/resume_record.h"
#include "support/bound_catalogue.h"
#include "support/fake_desktop.h"
#include "support/read_file.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

// The four cuts of editor_2398.fcpxml (23.976, non-drop): timecode and camera.
const std::vector<std::pair<std::string, int>> kCuts{
    {"00:59:56:10", 2}, {"01:00:00:10", 3}, {"01:00:05:10", 1}, {"01:00:13:18", 2}};

// The keys one cut sends, in order.
Strings cut_keys(const std::string& tc, int camera) {
    Strings keys{"key {F5}"};
    for (char c : tc)
        if (c != ':') keys.push_back(std::string("key {VK_NUMPAD") + c + "}");
    keys.insert(keys.end(), {"key {VK_RETURN}", "key {F5}", "key {v down}", "key {v up}", "key {F8}",
                             "key ^{VK_NUMPAD" + std::to_string(camera) + "}"});
    return keys;
}

using fakes::read_file;

// What a run sends before its first key: V and Ctrl let go.
const Strings kReleaseKeys{"key {v up}", "key {VK_CONTROL up}"};

// The keys of a run that keys `cuts` (timecode and camera), in order.
Strings run_keys(const std::vector<std::pair<std::string, int>>& cuts) {
    Strings keys = kReleaseKeys;
    for (const auto& [tc, camera] : cuts) {
        const Strings cut = cut_keys(tc, camera);
        keys.insert(keys.end(), cut.begin(), cut.end());
    }
    return keys;
}

// One run of the program: its own fakes, the shoot folder chosen.
struct ProgramRun {
    fakes::FakeDesktop fake;
    fakes::ScriptedDialogs dialogs;
    std::optional<int> status;
    std::string console;

    desktop::Desktop view() {
        return {dialogs,    fake.editor, fake.keyboard, fake.pause,   fake.listener,
                fake.shell, fake.system, fake.clock,    fake.progress};
    }
    void go(const fs::path& shoot) {
        dialogs.folder_answers.push_back(shoot.string());
        testing::internal::CaptureStdout();
        try {
            zelvane::run(view());
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        console = testing::internal::GetCapturedStdout();
    }
    // Presses Esc once the camera key of cut `cut` (1-based) is out.
    void esc_after_cut(std::size_t cut) {
        fake.protocol.observer = [this, cut, seen = std::size_t{0}](const std::string& entry) mutable {
            if (entry.rfind("key ^", 0) == 0 && ++seen == cut) on_press(desktop::PressedKey::escape);
        };
    }
    Strings keys() const {
        Strings out;
        for (const std::string& entry : fake.protocol.entries)
            if (entry.rfind("key ", 0) == 0) out.push_back(entry);
        return out;
    }
    const desktop::PromptView& prompt() const { return dialogs.prompts.at(0); }
    std::string finish_text() const { return dialogs.shown.back().box.text; }
};

class ResumeRun : public testing::Test {
protected:
    void SetUp() override {
        DEBUG = false;
        // The user's clock two hours east of UTC, whatever the machine's zone.
        const char* zone = std::getenv("TZ");
        if (zone) zone_ = zone;
        setenv("TZ", "XYZ-2", 1);
        tzset();
        fs::create_directory(shoot);
        fs::copy_file(fixtures / "editor_2398.fcpxml", file);
    }
    // A first run stopped by Esc after `cut` cuts, with `shift` set in the prompt.
    void stopped_run(std::size_t cut, int shift = 0) {
        ProgramRun first;
        first.dialogs.prompt_answers.push_back({desktop::PromptButton::ok, shift, false});
        first.esc_after_cut(cut);
        first.go(shoot);
        ASSERT_EQ(first.status, std::nullopt) << first.console;
        ASSERT_EQ(first.dialogs.shown.back().box.title, "Stopped");
    }
    void TearDown() override {
        if (zone_) {
            setenv("TZ", zone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    fs::path record() const { return workdir.path() / resume_record_name; }

    std::optional<std::string> zone_;

    fakes::TempWorkingDir workdir;  // the logs and the resume record go here
    fs::path shoot = workdir.path() / "Shoot";
    fs::path file = shoot / "Shoot.fcpxml";
};

TEST_F(ResumeRun, ContinuingFromTheStopSendsExactlyTheCutsLeft) {
    stopped_run(2);
    std::optional<ResumeRecord> left = parse_resume_record(read_file(record()));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->sent, 2u);
    EXPECT_EQ(left->cuts, 4u);
    EXPECT_FALSE(left->finished);

    ProgramRun second;
    second.go(shoot);
    ASSERT_TRUE(second.prompt().resume);
    EXPECT_EQ(second.prompt().resume->continue_label, "Continue from cut 3 (01:00:05:10)");
    EXPECT_EQ(second.prompt().resume->restart_label, "Start from cut 1");
    // Why the choice is there: the file, when it stopped on the user's clock (the fixed clock's
    // 2023-11-14T22:13:20Z two hours east), where, of how many.
    EXPECT_EQ(left->stopped, std::chrono::sys_seconds{std::chrono::seconds(1'700'000'000)});
    EXPECT_EQ(
        second.prompt().resume->why,
        "A transfer of Shoot.fcpxml stopped on 2023-11-15 at 00:13 before cut 3 (01:00:05:10) of 4: you "
        "can continue it there or start again.");

    EXPECT_EQ(second.keys(), run_keys({kCuts[2], kCuts[3]}));
    EXPECT_EQ(second.status, std::nullopt);
    EXPECT_EQ(second.dialogs.shown.back().box.title, "Finished");
    EXPECT_EQ(second.finish_text().rfind("4 of 4 cuts\n\n", 0), 0u) << second.finish_text();
    EXPECT_EQ(read_file(workdir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt"),
              "App did send the following list of timecodes (count: 2) to EDIUS:\n"
              "This run continued a stopped transfer from cut 3 (01:00:05:10).\n\n01:00:05:10\n01:00:13:18");
    left = parse_resume_record(read_file(record()));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->sent, 4u);
    EXPECT_TRUE(left->finished);

    ProgramRun third;
    third.go(shoot);
    EXPECT_FALSE(third.prompt().resume) << "a run that ended normally offers nothing";
}

// A record the previous version wrote has no time: the choice is still offered and says the rest.
TEST_F(ResumeRun, ARecordWithoutItsTimeIsOfferedWithoutIt) {
    stopped_run(2);
    std::string text = read_file(record());
    ASSERT_NE(text.find("\nstopped 2023-11-14T22:13:20Z\n"), std::string::npos) << text;
    text.replace(text.find("resume 3"), 8, "resume 2");
    text.erase(text.find("stopped "));
    std::ofstream(record(), std::ios::binary | std::ios::trunc) << text;

    ProgramRun second;
    second.go(shoot);
    ASSERT_TRUE(second.prompt().resume) << second.console;
    EXPECT_EQ(second.prompt().resume->why,
              "A transfer of Shoot.fcpxml stopped before cut 3 (01:00:05:10) of 4: you can continue it there "
              "or start again.");
    EXPECT_EQ(second.keys(), run_keys({kCuts[2], kCuts[3]}));
}

TEST_F(ResumeRun, StartingFromCutOneSendsEveryCut) {
    stopped_run(1);
    ProgramRun second;
    second.dialogs.prompt_answers.push_back({desktop::PromptButton::ok, 0, false});
    second.go(shoot);
    ASSERT_TRUE(second.prompt().resume);
    EXPECT_EQ(second.keys(), run_keys(kCuts));
}

// What lies between the stopped run and the next decides whether it may continue.
TEST_F(ResumeRun, OnlyTheSameBytesAndTimelineOfAStoppedRunOfferToContinue) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& fcpxml, const fs::path& record)> between;
        bool offered;
        const char* console;  ///< what the console says of the record, if anything
    };
    const std::vector<Case> cases{
        {"same file", [](const fs::path&, const fs::path&) {}, true, nullptr},
        {"changed file",
         [](const fs::path& fcpxml, const fs::path&) { std::ofstream(fcpxml, std::ios::app) << "\n"; }, false,
         nullptr},
        {"other timeline",
         [](const fs::path&, const fs::path& record) {
             ResumeRecord last = *parse_resume_record(read_file(record));
             last.timeline = "Another timeline";
             std::ofstream(record, std::ios::binary | std::ios::trunc) << resume_record_text(last);
         },
         false, nullptr},
        {"unreadable record",
         [](const fs::path&, const fs::path& record) {
             std::ofstream(record, std::ios::binary | std::ios::trunc) << "half a rec";
         },
         false, "resume record ignored:"},
        {"shift beyond the shift control",
         [](const fs::path&, const fs::path& record) {
             // A shift of 1000 keyed 35 cuts 40 s late while the control showed 100.
             ResumeRecord last = *parse_resume_record(read_file(record));
             last.shift = 1000;
             std::ofstream(record, std::ios::binary | std::ios::trunc) << resume_record_text(last);
         },
         false, "has a shift the prompt cannot set"},
        {"record is a folder",
         [](const fs::path&, const fs::path& record) {
             fs::remove(record);
             fs::create_directory(record);
         },
         false, "resume record ignored:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(record());
        fs::remove(file);
        fs::copy_file(fixtures / "editor_2398.fcpxml", file);
        stopped_run(2);
        c.between(file, record());
        ProgramRun second;
        second.go(shoot);
        EXPECT_EQ(second.prompt().resume.has_value(), c.offered);
        EXPECT_EQ(second.keys().size(),
                  kReleaseKeys.size() + (c.offered ? 2u : 4u) * cut_keys(kCuts[0].first, 1).size());
        if (c.console) {
            EXPECT_NE(second.console.find(c.console), std::string::npos) << second.console;
        }
    }
}

// The shift moves what is keyed, shown and logged, and a continuing run keeps the stopped one's.
TEST_F(ResumeRun, TheShiftIsKeyedAndKeptForTheContinuingRun) {
    fakes::BoundCatalogue catalogue(fakes::Texts{{"PROGRESS_MSG", "%(cut)s %(timecode)s"}});
    stopped_run(2, 20);
    ProgramRun second;
    // Continuing, whatever the shift control says.
    second.dialogs.prompt_answers.push_back({desktop::PromptButton::ok, 0, true});
    second.go(shoot);
    ASSERT_TRUE(second.prompt().resume);
    EXPECT_EQ(second.prompt().shift_value, 20);
    // 20 frames at a nominal 24: 01:00:05:10 becomes 01:00:06:06.
    // The choice says the stopped run's shift comes with continuing; starting over drops it.
    EXPECT_EQ(second.prompt().resume->continue_label,
              "Continue from cut 3 (01:00:06:06), every cut shifted by 20 frames as before");
    EXPECT_EQ(second.prompt().resume->shift, 20);
    EXPECT_EQ(second.keys(), run_keys({{"01:00:06:06", kCuts[2].second}, {"01:00:14:14", kCuts[3].second}}));
    EXPECT_EQ(second.fake.progress.texts, (Strings{"3 01:00:06:06", "4 01:00:14:14"}));
    EXPECT_EQ(parse_resume_record(read_file(record()))->shift, 20);
}

// Each folder may hold a record: the newest one of the file read wins, whichever folder holds it,
// and the run that continues writes its record into both. The working directory's record used to
// win always, so a stale one there offered "Continue from cut 2" after a later run reached cut 3
// in the documents folder, and Enter keyed cut 2 and 3 again.
TEST_F(ResumeRun, TheNewestRecordOfTheFileWinsInWhicheverFolderAndEveryFolderGetsTheNext) {
    struct Case {
        const char* name;
        std::uint64_t working_run;
        std::size_t working_sent;
        bool working_other_file;
        std::uint64_t documents_run;
        std::size_t documents_sent;
        const char* offered;
    };
    const std::vector<Case> cases{
        {"later run in the documents folder", 1, 1, false, 2, 3, "Continue from cut 4 (01:00:13:18)"},
        {"later run in the working directory", 2, 1, false, 1, 3, "Continue from cut 2 (01:00:00:10)"},
        {"same run further on in the documents folder", 1, 1, false, 1, 2,
         "Continue from cut 3 (01:00:05:10)"},
        {"a newer record of another file", 5, 3, true, 1, 1, "Continue from cut 2 (01:00:00:10)"},
    };
    const fs::path documents = workdir.path() / "Documents";
    fs::create_directory(documents);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(record());
        stopped_run(1);
        const ResumeRecord stopped = *parse_resume_record(read_file(record()));
        ResumeRecord working = stopped, in_documents = stopped;
        working.run = c.working_run;
        working.sent = c.working_sent;
        if (c.working_other_file) working.file.hash ^= 1;
        in_documents.run = c.documents_run;
        in_documents.sent = c.documents_sent;
        std::ofstream(record(), std::ios::binary | std::ios::trunc) << resume_record_text(working);
        std::ofstream(documents / resume_record_name, std::ios::binary) << resume_record_text(in_documents);

        ProgramRun second;
        second.fake.system.documents = documents;
        second.go(shoot);
        ASSERT_TRUE(second.prompt().resume);
        EXPECT_EQ(second.prompt().resume->continue_label, c.offered);
        EXPECT_EQ(second.status, std::nullopt);
        // Both folders now hold this run's finished record, one run on from the newest found.
        const auto here = parse_resume_record(read_file(record()));
        const auto there = parse_resume_record(read_file(documents / resume_record_name));
        ASSERT_TRUE(here && there);
        EXPECT_EQ(*here, *there);
        EXPECT_TRUE(here->finished);
        EXPECT_EQ(here->sent, 4u);
        EXPECT_EQ(here->run, std::max(c.working_run, c.documents_run) + 1);
    }
}

// Another user who can write the working directory's parent swaps the folder for a link to one of
// theirs while the cuts are keyed: the log, the resume record and the exports still go into the
// folder the run opened, and nothing reaches theirs. Found by its path at every write, all of them
// went through the link.
TEST_F(ResumeRun, AWorkingDirectorySwappedForALinkDuringTheRunKeepsEveryFileOfTheRun) {
    const fs::path theirs = workdir.path().string() + ".theirs";
    const fs::path moved = workdir.path().string() + ".moved";
    fs::create_directory(theirs);
    ProgramRun run;
    run.dialogs.prompt_answers.push_back({desktop::PromptButton::ok, 0, false});
    bool swapped = false;
    run.fake.protocol.observer = [&](const std::string& entry) {
        if (swapped || entry.rfind("key ^", 0) != 0) return;
        swapped = true;
        fs::rename(workdir.path(), moved);
        fs::create_directory_symlink(theirs, workdir.path());
    };
    run.go(shoot);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(run.status, std::nullopt) << run.console;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(moved)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const bool theirs_empty = fs::is_empty(theirs);
    fs::remove(workdir.path());
    fs::rename(moved, workdir.path());
    fs::remove_all(theirs);

    EXPECT_TRUE(theirs_empty);
    EXPECT_EQ(names, (Strings{"Shoot", "fcpxml_mc_cut_transfer_1700000000.edl",
                              "fcpxml_mc_cut_transfer_1700000000_cut.xml",
                              "fcpxml_mc_cut_transfer_1700000000_cuts.csv",
                              "fcpxml_mc_cut_transfer_1700000000_layout.xml",
                              "fcpxml_mc_cut_transfer_log_1700000000.txt", resume_record_name}));
}

TEST_F(ResumeRun, TheShiftControlSpansAHundredFramesEachWay) {
    ProgramRun run;
    run.dialogs.prompt_answers.push_back({desktop::PromptButton::cancel, -100, false});
    run.go(shoot);
    EXPECT_EQ(run.prompt().shift_min, -100);
    EXPECT_EQ(run.prompt().shift_max, 100);
    ASSERT_TRUE(run.prompt().check_shift);
    // The first cut starts at 00:59:56:10, far from 00:00:00:00: every shift the control allows fits.
    EXPECT_EQ(run.prompt().check_shift("-100").frames, -100);
    EXPECT_EQ(run.prompt().check_shift("-101").frames, std::nullopt);
    EXPECT_EQ(run.status, 0);
}

// A cut's label, time and rate come from its frame and clock; cuts are equal on equal frame
// durations however they are written.
TEST(CutLabels, ComeFromTheFrameAndTheClock) {
    struct Case {
        FrameClock clock;
        std::int64_t frame;
        const char* label;
        double seconds;
    };
    const FrameClock df{FrameDuration{1001, 30000}, TimecodeFormat::df};
    const FrameClock ndf30{FrameDuration{1001, 30000}, TimecodeFormat::ndf};
    const FrameClock p25{FrameDuration{100, 2500}, TimecodeFormat::ndf};
    for (const Case& c : std::vector<Case>{{p25, 7205, "00:04:48:05", 288.2},
                                           {df, 1800, "00:01:00:02", 1800 * 1001 / 30000.0},
                                           {ndf30, 1800, "00:01:00:00", 1800 * 1001 / 30000.0},
                                           {df, 107892, "01:00:00:00", 107892 * 1001 / 30000.0}}) {
        const Cut cut{c.frame, 1, c.clock};
        EXPECT_EQ(cut.tc(), c.label) << c.frame;
        EXPECT_DOUBLE_EQ(cut.seconds(), c.seconds) << c.frame;
        EXPECT_DOUBLE_EQ(cut.fps(), c.clock.frame.rate());
    }
    EXPECT_EQ((Cut{7205, 2, p25}), (Cut{7205, 2, {FrameDuration{1, 25}, TimecodeFormat::ndf}}));
    EXPECT_NE((Cut{1800, 2, df}), (Cut{1800, 2, ndf30})) << "the labels differ";
    EXPECT_NE((Cut{1800, 2, ndf30}), (Cut{1800, 2, {FrameDuration{1, 30}, TimecodeFormat::ndf}}));
    EXPECT_NE((Cut{7205, 2, p25}), (Cut{7205, 3, p25}));
}

// Shifting relabels each cut from its frame, drop-frame labels included, and moves the layout's
// cuts the same; a shift before frame 0 changes nothing.
TEST(ShiftCuts, RelabelsEveryCutAndMovesTheLayout) {
    struct Case {
        const char* name;
        FrameClock clock;
        std::vector<std::int64_t> frames;
        int shift;
        Strings labels;
    };
    const FrameClock df{FrameDuration{1001, 30000}, TimecodeFormat::df};
    const FrameClock p25{FrameDuration{1, 25}, TimecodeFormat::ndf};
    const std::vector<Case> cases{
        {"DF back over a minute", df, {1800, 1801}, -1, {"00:00:59:29", "00:01:00:02"}},
        {"DF on into a minute", df, {1799, 17982}, 1, {"00:01:00:02", "00:10:00:01"}},
        {"25p carries seconds", p25, {24, 90000}, 3, {"00:00:01:02", "01:00:00:03"}},
        {"25p down to frame 0", p25, {5, 30}, -5, {"00:00:00:00", "00:00:01:00"}},
        {"none", p25, {7}, 0, {"00:00:00:07"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineLayout layout;
        layout.clock = c.clock;
        std::vector<Cut> cuts;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            layout.cuts.push_back({});
            layout.cuts.back().frame = c.frames[i];
            layout.cuts.back().end_frame = c.frames[i] + 10;
            cuts.push_back({c.frames[i], 1, c.clock});
        }
        shift_cuts(cuts, layout, c.shift);
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(cuts[i].tc(), c.labels[i]);
            EXPECT_EQ(cuts[i].frame, c.frames[i] + c.shift);
            EXPECT_EQ(layout.cuts[i].frame, c.frames[i] + c.shift);
            EXPECT_EQ(layout.cuts[i].end_frame, c.frames[i] + 10 + c.shift);
            EXPECT_NEAR(cuts[i].seconds(), static_cast<double>(c.frames[i] + c.shift) / c.clock.frame.rate(),
                        1e-9);
        }
    }

    TimelineLayout layout;
    layout.cuts.resize(2);
    layout.cuts[0].frame = 4;
    layout.cuts[1].frame = 40;
    std::vector<Cut> cuts{{4, 1, layout.clock}, {40, 1, layout.clock}};
    EXPECT_THROW(shift_cuts(cuts, layout, -5), TimeValueError);
    EXPECT_EQ(cuts[0].tc(), "00:00:00:04");
    EXPECT_EQ(cuts[1].tc(), "00:00:01:15");
    EXPECT_EQ(layout.cuts[0].frame, 4);
}

}  // namespace
}  // namespace zelvane

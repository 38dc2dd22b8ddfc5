// The run with every seam faked: which dialogs appear, in which order, and how the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/run/program_layout.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/bound_catalogue.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "zv_version.h"

namespace {

namespace fs = std::filesystem;
using zelvane::QuietStop;

// Folder of the sample files; choose_shoot copies one of them into the shoot folder, so each test
// starts from an untouched copy.
const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";
// The welcome title is built from the build's version string, so the title expectations follow
// whatever version the program carries.
const std::string welcome_title = std::string("Welcome - v") + zelvane::PROGRAM_VERSION;
const std::string welcome_text =
    "Atomos Shogun Sumo FCPXML multicam to EDIUS transfer tool.\nClick OK to choose the folder contain "
    "FCPXML file.";

// Scripted dialogs that can act while a dialog is open, as a user might.
class ActingDialogs : public fakes::ScriptedDialogs {
public:
    // Called with the box's title before the scripted answer is taken, so a test can act while
    // that box counts as open, as the Esc test below does at the welcome box.
    std::function<void(const std::string& title)> on_message;
    std::function<void()> on_folder;
    // The hook runs first and the base class's answer is returned unchanged, so acting never
    // alters what the dialog answers.
    desktop::Answer message_box(const desktop::MessageBox& box) override {
        if (on_message) on_message(box.title);
        return ScriptedDialogs::message_box(box);
    }
    // Same order as for message boxes: the hook sees the state at the moment the chooser opens,
    // before any folder answer is taken.
    std::string choose_folder(const std::string& message) override {
        if (on_folder) on_folder();
        return ScriptedDialogs::choose_folder(message);
    }
};

// One fake desktop and one set of acting dialogs per test; the clock and progress pointers let a
// test swap in its own clock or progress window.
class RunSequence : public testing::Test {
protected:
    // DEBUG is a global, so it is cleared here in case another test left it set; the shoot folder
    // starts empty, so it holds no file until choose_shoot copies one in.
    void SetUp() override {
        zelvane::DEBUG = false;
        fs::create_directory(shoot);
    }
    // Several tests set DEBUG to true; clearing it here keeps that from reaching later tests.
    void TearDown() override { zelvane::DEBUG = false; }

    // Built afresh on every call from the two pointers, so a clock or progress window swapped in
    // before run() is the one the run uses.
    desktop::Desktop view() {
        return {dialogs,    fake.editor, fake.keyboard, fake.pause, fake.listener,
                fake.shell, fake.system, *clock,        *progress};
    }
    // Runs and returns the QuietStop status, or nullopt when the run ended without one.
    std::optional<int> run() {
        // The console stays captured for the whole run and is taken once the run has ended, on
        // either path.
        fakes::ConsoleCapture captured;
        std::optional<int> status;
        // A run that stops early leaves through QuietStop carrying its status; a run that goes to
        // its end returns normally and the status stays nullopt.
        try {
            zelvane::run(view());
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        console = captured.take();
        return status;
    }
    // Each entry reads "kind:title"; a folder chooser has no title and shows up as "folder:".
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& shown : dialogs.shown) out.push_back(shown.kind + ":" + shown.box.title);
        return out;
    }
    // Whatever way a run ends, it must have started the key listener once and stopped it once, and
    // left the global _edius_tc null.
    void expect_listener_started_and_stopped() const {
        EXPECT_EQ(fake.listener.starts, 1);
        EXPECT_EQ(fake.listener.stops, 1);
        EXPECT_FALSE(fake.listener.running);
        EXPECT_EQ(zelvane::_edius_tc.load(), nullptr);
    }
    // The fixture is always copied as Shoot.fcpxml, and the shoot folder is queued as the
    // chooser's next answer.
    void choose_shoot(const std::string& fixture) {
        fs::copy_file(fixtures / fixture, shoot / "Shoot.fcpxml");
        dialogs.folder_answers.push_back(shoot.string());
    }
    // Any protocol entry that begins with "key " counts as a sent key.
    bool sent_keys() const {
        return std::any_of(fake.protocol.entries.begin(), fake.protocol.entries.end(),
                           [](const std::string& entry) { return entry.rfind("key ", 0) == 0; });
    }

    // Declared before shoot, which is built from its path; members are initialised in declaration
    // order, so moving this line below shoot would read a working directory that does not exist
    // yet.
    fakes::TempWorkingDir workdir;  // the transfer log goes here
    // The folder name holds escaped bytes above 0x7F, so every test runs its paths through that
    // kind of name.
    fs::path shoot = workdir.path() / "Shoot K\xc3\xb6ln";
    fakes::FakeDesktop fake;
    ActingDialogs dialogs;
    // Default to the fake desktop's own clock and progress window; a test that points these
    // elsewhere has to point them back before its objects go out of scope.
    desktop::Clock* clock = &fake.clock;
    desktop::ProgressWindow* progress = &fake.progress;
    std::string console;
};

// No folder answer is queued, so the run ends at the chooser with status 0 and the editor is never
// attached.
TEST_F(RunSequence, ChooserCancelledEndsWithStatus0AndNothingElse) {
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(titles(), (std::vector<std::string>{"message:" + welcome_title, "folder:"}));
    EXPECT_EQ(dialogs.shown[0].box.text, welcome_text);
    EXPECT_EQ(dialogs.shown[0].box.buttons, desktop::Buttons::ok);
    EXPECT_EQ(dialogs.shown[1].box.text, "Choose folder contain FCPXML");
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    // Only the first stage's line is printed: nothing runs after the chooser.
    EXPECT_EQ(console, "get source folder\n");
    expect_listener_started_and_stopped();
}

TEST_F(RunSequence, ChooserAsksAgainUntilAnExistingFolderOrCancel) {
    // A path that does not exist and a path to a plain file; each sends the chooser back, and the
    // third chooser, with nothing queued, ends the run.
    dialogs.folder_answers = {(workdir.path() / "missing").string(), (workdir.path() / "a-file").string()};
    std::ofstream(workdir.path() / "a-file") << "x";
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"message:" + welcome_title, "folder:", "folder:", "folder:"}));
}

// A path the system cannot open says so before the chooser comes back: over 4 096 bytes, and one
// the system refuses as too long (a component over 255 bytes).
TEST_F(RunSequence, AFolderPathTooLongIsToldThenTheChooserComesBack) {
    // One 5000-byte component makes the whole path exceed 4096 bytes.
    const std::string too_long = (workdir.path() / std::string(5000, 'd')).string();
    // 300 bytes in a single component, over the 255-byte limit the test's own comment names, while
    // the path as a whole stays short.
    const std::string long_component = (workdir.path() / std::string(300, 'c')).string();
    dialogs.folder_answers = {too_long, long_component};
    EXPECT_EQ(run(), 0);
    // Each refused path gets its own Error box before the chooser returns; the third chooser has
    // no answer left and ends the run with status 0.
    ASSERT_EQ(titles(), (std::vector<std::string>{"message:" + welcome_title, "folder:", "message:Error",
                                                  "folder:", "message:Error", "folder:"}));
    // Pairs the index of each Error box in the list of shown dialogs (2 and 4, from the titles
    // above) with the path that caused it.
    const std::pair<std::size_t, const std::string*> boxes[] = {{2, &too_long}, {4, &long_component}};
    for (const auto& [box, path] : boxes) {
        // The byte count in the message is the size of the whole path string, not of its longest
        // component.
        EXPECT_EQ(dialogs.shown[box].box.text, "The path of the chosen folder is too long (" +
                                                   std::to_string(path->size()) +
                                                   " bytes). Please choose a folder with a shorter path, or "
                                                   "move the folder nearer to the top of "
                                                   "its drive.");
        EXPECT_EQ(dialogs.shown[box].box.icon, desktop::Icon::error);
    }
}

// The shoot folder stays empty, so no file is found: status 4, and the missing "get _edius_tc"
// line shows the editor stage was never reached.
TEST_F(RunSequence, NoFcpxmlShowsTheErrorAndStopsWithStatus4BeforeTheEditor) {
    dialogs.folder_answers.push_back(shoot.string());
    EXPECT_EQ(run(), 4);
    ASSERT_EQ(titles(), (std::vector<std::string>{"message:" + welcome_title, "folder:", "message:Error"}));
    EXPECT_EQ(dialogs.shown[2].box.text, "No FCPXML file found in " + shoot.string());
    EXPECT_EQ(dialogs.shown[2].box.icon, desktop::Icon::error);
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    EXPECT_EQ(console.find("get _edius_tc"), std::string::npos);
    expect_listener_started_and_stopped();
}

// The queued cancel answers the "Please read carefully" box, which offers OK and Cancel; the run
// ends there with status 0.
TEST_F(RunSequence, PromptCancelledEndsWithStatus0BeforeTheEditor) {
    choose_shoot("shoot_25p.fcpxml");
    dialogs.message_answers.push_back(desktop::Answer::cancel);
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(titles(), (std::vector<std::string>{"message:" + welcome_title,
                                                  "folder:", "message:Please read carefully"}));
    EXPECT_EQ(dialogs.shown[2].box.buttons, desktop::Buttons::ok_cancel);
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    EXPECT_NE(console.find("ret Cancel\n"), std::string::npos);
    expect_listener_started_and_stopped();
}

// A run that goes to its end throws no QuietStop, so the status is nullopt.
TEST_F(RunSequence, FullRunGoesThroughTheFourStagesInOrder) {
    choose_shoot("shoot_25p.fcpxml");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(fake.editor.attach_calls.size(), 1u);
    EXPECT_TRUE(sent_keys());
    std::size_t at = 0;
    for (const std::string& line :
         std::vector<std::string>{"get source folder\n", shoot.string() + "\n", "parse fcpxml\n",
                                  "get _edius_tc\n", "send timecode to EDIUS\n"}) {
        // Each search starts where the previous line ended, so a line that is missing or comes too
        // early fails here.
        std::size_t found = console.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << console;
        at = found + line.size();
    }
    expect_listener_started_and_stopped();
}

// The program's own path from the file to the keys: the reader's cuts of an editor's timeline
// (23.976 frames a second, cameras from the live video angles) reach the keys, the progress
// window and the log.
TEST_F(RunSequence, TheReadersCutsReachTheKeysTheProgressWindowAndTheLog) {
    // Short texts are bound for the progress message and the log header while the catalogue object
    // lives; the expected strings below are built from those texts, not from the program's own
    // wording.
    fakes::BoundCatalogue catalogue(
        fakes::Texts{{"PROGRESS_MSG", "%(cut)s/%(count)s %(timecode)s camera %(camera)s"},
                     {"App did send the following list of timecodes (count: %s) to EDIUS:", "Sent %s:"}});
    choose_shoot("editor_2398.fcpxml");
    EXPECT_EQ(run(), std::nullopt);

    // The four cuts of editor_2398.fcpxml and the camera of each, in timeline order.
    const std::vector<std::string> timecodes{"00:59:56:10", "01:00:00:10", "01:00:05:10", "01:00:13:18"};
    const std::vector<int> cameras{2, 3, 1, 2};
    std::vector<std::string> shown, camera_keys, digits;
    // Builds the expected output per cut: a progress line such as "1/4 00:59:56:10 camera 2", one
    // Ctrl-numpad camera key, and eight numpad digit keys with the colons dropped.
    for (std::size_t i = 0; i < timecodes.size(); ++i) {
        shown.push_back(std::to_string(i + 1) + "/4 " + timecodes[i] + " camera " +
                        std::to_string(cameras[i]));
        camera_keys.push_back("key ^{VK_NUMPAD" + std::to_string(cameras[i]) + "}");
        for (char c : timecodes[i])
            if (c != ':') digits.push_back(std::string("key {VK_NUMPAD") + c + "}");
    }
    EXPECT_EQ(fake.progress.texts, shown);
    std::vector<std::string> sent_camera_keys, sent_digits;
    // Camera keys and digit keys are kept apart, so each kind is compared in its own order.
    for (const std::string& entry : fake.protocol.entries) {
        if (entry.rfind("key ^", 0) == 0) sent_camera_keys.push_back(entry);
        if (entry.rfind("key {VK_NUMPAD", 0) == 0) sent_digits.push_back(entry);
    }
    EXPECT_EQ(sent_camera_keys, camera_keys);
    EXPECT_EQ(sent_digits, digits);
    // The log is named after the fake clock's second; read in binary so its line ends arrive
    // exactly as written.
    std::ifstream log(workdir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // The bound header "Sent %s:" with count 4 becomes "Sent 4:", followed by a blank line and the
    // timecodes one per line, with no newline after the last.
    EXPECT_EQ(text, "Sent 4:\n\n00:59:56:10\n01:00:00:10\n01:00:05:10\n01:00:13:18");
    expect_listener_started_and_stopped();
}

// The exports of the fixed clock's second, as export_names gives them.
const std::vector<std::string> export_files{
    "fcpxml_mc_cut_transfer_1700000000.edl", "fcpxml_mc_cut_transfer_1700000000_layout.xml",
    "fcpxml_mc_cut_transfer_1700000000_cut.xml", "fcpxml_mc_cut_transfer_1700000000_cuts.csv"};

// The export texts, short, with every value they are given.
fakes::Texts export_texts() {
    // Every text prints all the values it is given, so a test can find the folder, the file names
    // and the reason in the finish box.
    return {{"EXPORTED_MSG", "Exported to %(folder)s:\n%(files)s"},
            {"EXPORTS_IN_DOCUMENTS_MSG", "In documents because: %(reason)s"},
            {"NO_EXPORT_MSG", "No files: %(reason)s. Write elsewhere."},
            {"KEYED_EXPORTS_MSG", "Also in %(folder)s: %(files)s"},
            {"KEYED_NO_EXPORT_MSG", "No exports: %(reason)s. Export only."}};
}

// A clock a second on at every look, so that two looks never name the same second.
class TickingClock : public desktop::Clock {
public:
    // Moves a second on before returning, so the first look gives 1'700'000'001 and the second
    // 1'700'000'002; the field is mutable because now() is const.
    std::chrono::system_clock::time_point now() const override { return time += std::chrono::seconds(1); }
    mutable std::chrono::system_clock::time_point time{std::chrono::seconds(1'700'000'000)};
};

// The progress window that presses Esc while cut `at` (from 1) is keyed.
class EscAtCut : public desktop::ProgressWindow {
public:
    // A cut number of 0 never matches, because the counter is increased before it is compared: the
    // window then never presses Esc.
    explicit EscAtCut(std::size_t at) : at_(at) {}
    // Sets the stop flag of the live transfer object, so it may only be shown while _edius_tc is
    // set, which is during the keying.
    void show(const desktop::Progress&) override {
        if (++shown_ == at_) zelvane::_edius_tc.load()->stopp = true;
    }
    // Nothing to close on this fake.
    void close() override {}

private:
    std::size_t at_;
    std::size_t shown_ = 0;
};

// The files in `folder` whose names start with `stem`.
std::vector<std::string> names_starting(const fs::path& folder, const std::string& stem) {
    // Sorted, so the comparisons below do not depend on the order in which the directory is
    // listed.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_all(const fs::path& file) {
    // Binary mode keeps the CSV's CRLF line ends that the header checks expect.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "Export only": the prompt offers it; the three files go beside where the log would, the finish
// dialog names them and opens their folder; the editor is never looked for, no key goes out.
TEST_F(RunSequence, ExportOnlyWritesTheFilesOpensTheFolderAndNeverReachesTheEditor) {
    fakes::BoundCatalogue catalogue(export_texts());
    choose_shoot("shoot_25p.fcpxml");
    // "Export only" is chosen in the prompt, and the finish dialog's yes answer opens the folder.
    dialogs.prompt_answers = {{desktop::PromptButton::export_only, 0, false}};
    dialogs.yes_no_answers = {true};
    EXPECT_EQ(run(), std::nullopt);

    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].export_only_label, "Export only");
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    // At most the one look the prompt makes for an open editor; export only never attaches and
    // never looks again.
    EXPECT_TRUE(fake.editor.count_calls.size() <= 1u) << "only the prompt's look for an open EDIUS";
    EXPECT_FALSE(sent_keys());
    EXPECT_TRUE(fake.progress.texts.empty());
    for (const std::string& name : export_files)
        EXPECT_TRUE(fs::is_regular_file(workdir.path() / name)) << name;
    // Export only writes no transfer log, although its files land where the log would go.
    EXPECT_FALSE(fs::exists(workdir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt"));
    EXPECT_EQ(read_all(workdir.path() / export_files[0]).rfind("TITLE: ", 0), 0u);
    // The CSV's header row ends in CRLF.
    EXPECT_EQ(read_all(workdir.path() / export_files[3])
                  .rfind("Number,Timecode,Camera,Angle,Clip file,Source timecode,Segment\r\n", 0),
              0u);

    ASSERT_FALSE(dialogs.shown.empty());
    const auto& end = dialogs.shown.back();
    EXPECT_EQ(end.kind, "yes_no");
    EXPECT_EQ(end.box.title, "Finished");
    EXPECT_EQ(end.yes_label, "Open folder");
    EXPECT_EQ(end.no_label, "Exit");
    EXPECT_NE(end.box.text.find(workdir.path().string()), std::string::npos) << end.box.text;
    for (const std::string& name : export_files)
        EXPECT_NE(end.box.text.find(name), std::string::npos) << name;
    // The folder is shown with the run's files selected.
    EXPECT_EQ(fake.shell.opened, (std::vector<fs::path>{workdir.path()}));
    std::vector<fs::path> selected;
    for (const std::string& name : export_files) selected.push_back(workdir.path() / name);
    EXPECT_EQ(fake.shell.selected, selected);
    expect_listener_started_and_stopped();
}

// "Write layout file" in the prompt: the cut lists go into the log's folder before any key, the
// prompt shows the layout file's path and stays open; the shift set moves the cut, not the camera
// clips. When no folder takes them the prompt says why and what to do.
TEST_F(RunSequence, WriteLayoutFileWritesTheCutListsWhileThePromptIsOpen) {
    // Adds the layout texts to the export texts, with every value each text is given.
    fakes::Texts texts = export_texts();
    texts.insert({{"LAYOUT_WRITTEN_MSG", "Layout at %(path)s"},
                  {"LAYOUT_NOT_WRITTEN_MSG", "No layout: %(reason)s. Lay out by hand."},
                  {"IMPORT_LAYOUT_MSG", "Press %(button)s, import, set %(cameras)s cameras."}});
    fakes::BoundCatalogue catalogue(texts);
    choose_shoot("shoot_25p.fcpxml");
    // One press of "Write layout file" while the prompt is open; the prompt is then cancelled with
    // a shift of 5, so the run ends with status 0 after the files are already written.
    dialogs.write_layout_presses = {1};
    dialogs.prompt_answers = {{desktop::PromptButton::cancel, 5, false}};
    EXPECT_EQ(run(), 0);

    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].write_layout_label, "Write layout file");
    const std::string& summary = dialogs.prompts[0].summary;
    // The summary's instruction names the button's label and the three cameras of the 25p sample.
    EXPECT_NE(summary.find("\n\nPress Write layout file, import, set 3 cameras."), std::string::npos)
        << summary;
    // A single line, naming the layout file's full path, is shown in the prompt.
    EXPECT_EQ(dialogs.write_layout_lines,
              std::vector<std::string>{"Layout at " + (workdir.path() / export_files[1]).string()});
    EXPECT_FALSE(sent_keys());
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    for (const std::string& name : export_files)
        EXPECT_TRUE(fs::is_regular_file(workdir.path() / name)) << name;
    // Shifted by 5 frames the cut starts 5 frames later; the camera clips stay at the start.
    const std::string layout = read_all(workdir.path() / export_files[1]);
    const std::string cut = read_all(workdir.path() / export_files[2]);
    // The camera clips in the layout still start at 0 while the cut starts at 5, and the EDL
    // carries a timecode 5 frames after 10:00:00:00.
    EXPECT_NE(layout.find("<start>0</start>"), std::string::npos) << layout;
    EXPECT_EQ(layout.find("<start>5</start>"), std::string::npos) << layout;
    EXPECT_NE(cut.find("<start>5</start>"), std::string::npos) << cut;
    EXPECT_NE(read_all(workdir.path() / export_files[0]).find("10:00:00:05"), std::string::npos);

    // Neither the working directory nor the documents folder takes the CSV.
    for (const std::string& name : export_files) fs::remove(workdir.path() / name);
    const fs::path documents = workdir.path() / "Documents";
    fs::create_directory(documents);
    fake.system.documents = documents;
    // A folder with the CSV's name in both places keeps the CSV out of both.
    fs::create_directory(workdir.path() / export_files[3]);
    fs::create_directory(documents / export_files[3]);
    dialogs.write_layout_presses = {1};
    dialogs.prompt_answers = {{desktop::PromptButton::cancel, 0, false}};
    // A second run in the same fixture: the prompt answer and the folder answer have to be queued
    // again, while the lines shown for the layout keep collecting.
    dialogs.folder_answers.push_back(shoot.string());
    EXPECT_EQ(run(), 0);
    // The second run adds one line: the failure text with its reason and the bound advice.
    ASSERT_EQ(dialogs.write_layout_lines.size(), 2u);
    EXPECT_EQ(dialogs.write_layout_lines[1].rfind("No layout: ", 0), 0u) << dialogs.write_layout_lines[1];
    EXPECT_TRUE(dialogs.write_layout_lines[1].ends_with(". Lay out by hand."))
        << dialogs.write_layout_lines[1];
    // The layout file, which would have been writable on its own, is kept out of both folders as
    // well: the set is written whole or not at all.
    EXPECT_FALSE(fs::exists(workdir.path() / export_files[1]));
    EXPECT_FALSE(fs::exists(documents / export_files[1]));
}

// A keyed run leaves the exports beside its log, of the same second, with one CSV row per cut;
// the finish dialog names them in one line after the log's.
TEST_F(RunSequence, AKeyedRunWritesTheExportsBesideTheLog) {
    fakes::BoundCatalogue catalogue(export_texts());
    choose_shoot("editor_2398.fcpxml");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_TRUE(sent_keys());
    EXPECT_TRUE(fs::exists(workdir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt"));
    for (const std::string& name : export_files)
        EXPECT_TRUE(fs::is_regular_file(workdir.path() / name)) << name;
    const std::string csv = read_all(workdir.path() / export_files[3]);
    // Five newlines: the header row and one row for each of the four cuts.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << csv;  // the header and four cuts
    // The first data row follows a CRLF: number 1, the first cut's timecode and camera 2.
    EXPECT_NE(csv.find("\r\n1,00:59:56:10,2,"), std::string::npos) << csv;
    for (const auto& shown : dialogs.shown) EXPECT_NE(shown.box.title, "Error") << shown.box.text;
    ASSERT_FALSE(dialogs.shown.empty());
    const auto& end = dialogs.shown.back();
    EXPECT_EQ(end.kind + ":" + end.box.title, "yes_no:Finished");
    const std::string line = "\n\nAlso in " + workdir.path().string() + ": " + export_files[0] + ", " +
                             export_files[1] + ", " + export_files[2] + ", " + export_files[3];
    // The start is clamped to 0 when the text is shorter than the expected line, so a short text
    // fails the comparison instead of making substr throw.
    EXPECT_EQ(end.box.text.substr(end.box.text.size() - std::min(end.box.text.size(), line.size())), line)
        << end.box.text;
    // After a keyed run no folder is opened.
    EXPECT_TRUE(fake.shell.opened.empty());
}

// The time is taken once for the log and the exports, whether the keying ran to the end or the
// user stopped it: on a clock that moves at every look they still share the log's second, and
// the keying alone decides the status.
TEST_F(RunSequence, TheKeyedExportsShareTheLogsSecondAlsoWhenStopped) {
    fakes::BoundCatalogue catalogue(export_texts());
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped at cut 2" : "to the end");
        // The log and the exports are read from this pass's own folder, so the two passes never
        // see each other's files.
        const fakes::TempWorkingDir folder;
        TickingClock ticking;
        // In the pass that runs to the end the cut number is 0, which never matches.
        EscAtCut esc(stopped ? 2 : 0);
        // Both pointers are read by view() when run() starts, so the ticking clock and the Esc
        // window take part in this pass only.
        clock = &ticking;
        progress = &esc;
        // Cleared so that the last shown dialog belongs to this pass.
        dialogs.shown.clear();
        // copy_file fails if the target already exists, so the shoot folder is emptied before the
        // fixture is copied again.
        fs::remove_all(shoot);
        fs::create_directory(shoot);
        choose_shoot("editor_2398.fcpxml");
        // Esc stops the keying but throws no QuietStop, so the status is nullopt in both passes.
        EXPECT_EQ(run(), std::nullopt) << "an Esc is no failure";

        const std::vector<std::string> logs = names_starting(folder.path(), "fcpxml_mc_cut_transfer_log_");
        ASSERT_EQ(logs.size(), 1u);
        // The ten digits after the prefix are the log's epoch second.
        const std::string seconds = logs[0].substr(std::string("fcpxml_mc_cut_transfer_log_").size(), 10);
        // The log's own name starts with "..._log_", so only the exports match; with the clock
        // moving at every look, finding them under the log's second shows the time was taken once.
        const std::vector<std::string> exports =
            names_starting(folder.path(), "fcpxml_mc_cut_transfer_" + seconds);
        EXPECT_EQ(exports, (std::vector<std::string>{"fcpxml_mc_cut_transfer_" + seconds + ".edl",
                                                     "fcpxml_mc_cut_transfer_" + seconds + "_cut.xml",
                                                     "fcpxml_mc_cut_transfer_" + seconds + "_cuts.csv",
                                                     "fcpxml_mc_cut_transfer_" + seconds + "_layout.xml"}));
        // The whole cut list, however far the keying got.
        const std::string csv = read_all(folder.path() / ("fcpxml_mc_cut_transfer_" + seconds + "_cuts.csv"));
        // Five newlines even when stopped at cut 2: the exports hold every cut, not only the cuts
        // keyed.
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << csv;
        ASSERT_FALSE(dialogs.shown.empty());
        const auto& end = dialogs.shown.back();
        EXPECT_EQ(end.box.title, stopped ? "Stopped" : "Finished");
        EXPECT_NE(end.box.text.find("Also in " + folder.path().string() + ": fcpxml_mc_cut_transfer_" +
                                    seconds + ".edl"),
                  std::string::npos)
            << end.box.text;
        // Points back to the fixture's fakes before the ticking clock and the Esc window are
        // destroyed at the end of the pass.
        clock = &fake.clock;
        progress = &fake.progress;
    }
}

// A folder that takes only some of the files keeps none: they all go to the documents folder,
// and the finish dialog says why.
TEST_F(RunSequence, ExportOnlyFallsBackToTheDocumentsFolderWhole) {
    fakes::BoundCatalogue catalogue(export_texts());
    const fs::path documents = workdir.path() / "Documents";
    fs::create_directory(documents);
    fake.system.documents = documents;
    // The CSV is written last in export_files order, yet the EDL and layout below must not stay in
    // the working directory either.
    fs::create_directory(workdir.path() / export_files[3]);  // the CSV cannot be renamed into place
    choose_shoot("shoot_25p.fcpxml");
    dialogs.prompt_answers = {{desktop::PromptButton::export_only, 0, false}};
    EXPECT_EQ(run(), std::nullopt);

    for (const std::string& name : export_files) EXPECT_TRUE(fs::is_regular_file(documents / name)) << name;
    // None of the set is left in the working directory; the whole set went to the documents
    // folder.
    EXPECT_FALSE(fs::exists(workdir.path() / export_files[0]));
    EXPECT_FALSE(fs::exists(workdir.path() / export_files[1]));
    const auto& end = dialogs.shown.back();
    EXPECT_EQ(end.yes_label, "Open folder");
    EXPECT_NE(end.box.text.find(documents.string()), std::string::npos) << end.box.text;
    EXPECT_NE(end.box.text.find("In documents because: cannot rename "), std::string::npos) << end.box.text;
    EXPECT_TRUE(fake.shell.opened.empty()) << "Exit was chosen";
}

// No folder takes the files: the user reads what failed and what to do. "Export only" ends with
// the export's status; after a keying the finish dialog's line tells it, the keys sent and the
// log written, and the transfer keeps its own status.
TEST_F(RunSequence, NoFolderForTheExportsIsToldAndOnlyExportOnlyEndsWithStatus8) {
    fakes::BoundCatalogue catalogue(export_texts());
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "export only");
        // The fake records of the previous pass are cleared, so each pass is checked on its own.
        fake.protocol.entries.clear();
        fake.editor.attach_calls.clear();
        dialogs.shown.clear();
        fs::remove_all(shoot);
        fs::create_directory(shoot);
        // A folder in the layout file's place blocks every folder; create_directories does not
        // fail when the folder is still there from the first pass.
        fs::create_directories(workdir.path() / export_files[1]);
        choose_shoot("shoot_25p.fcpxml");
        // Only the export-only pass queues a prompt answer; with none queued, the keyed pass goes
        // on to the transfer, as the full run above does.
        if (!keyed) dialogs.prompt_answers = {{desktop::PromptButton::export_only, 0, false}};
        // Only export only ends with the export's status; a keyed run keeps the status of its
        // transfer.
        EXPECT_EQ(run(), keyed ? std::nullopt : std::optional<int>(zelvane::exit_status::export_failed));
        EXPECT_EQ(sent_keys(), keyed);
        EXPECT_EQ(fake.editor.attach_calls.empty(), !keyed);
        ASSERT_FALSE(dialogs.shown.empty());
        const auto& box = dialogs.shown.back();
        if (keyed) {
            EXPECT_EQ(box.kind + ":" + box.box.title, "yes_no:Finished");
            // The export failure is the last paragraph of the finish text: no newline follows it.
            const std::size_t line = box.box.text.rfind("\n\nNo exports: cannot rename ");
            ASSERT_NE(line, std::string::npos) << box.box.text;
            EXPECT_EQ(box.box.text.find('\n', line + 2), std::string::npos) << "one line";
            EXPECT_NE(box.box.text.find(". Export only.", line), std::string::npos);
            for (const auto& shown : dialogs.shown) EXPECT_NE(shown.box.title, "Error") << shown.box.text;
        } else {
            EXPECT_EQ(box.box.title, "Error");
            EXPECT_EQ(box.box.icon, desktop::Icon::error);
            EXPECT_EQ(box.box.text.rfind("No files: cannot rename ", 0), 0u) << box.box.text;
            EXPECT_NE(box.box.text.find(". Write elsewhere."), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(workdir.path() / export_files[0]));
        // The log exists only when keys went out.
        EXPECT_EQ(fs::exists(workdir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt"), keyed);
        expect_listener_started_and_stopped();
        // Reset so that the next pass again expects exactly one start and one stop.
        fake.listener.starts = fake.listener.stops = 0;
    }
}

TEST_F(RunSequence, EditorMissingStopsWithItsStatusAndStillStopsTheListener) {
    choose_shoot("shoot_25p.fcpxml");
    // The editor is not found at the prompt or at OK, so the run stops with status 1 before any
    // key.
    fake.editor.attach_result = fakes::FakeEditor::Attach::not_found;
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(sent_keys());
    expect_listener_started_and_stopped();
}

// No dead end: with EDIUS missing at the prompt, the user opens it, presses "Check again" (which
// looks, finds it and says so in the warning's place) and OK goes on to the transfer.
TEST_F(RunSequence, CheckAgainFindsTheEditorOpenedAtThePromptAndOkGoesOn) {
    choose_shoot("shoot_25p.fcpxml");
    fake.editor.attach_result = fakes::FakeEditor::Attach::not_found;
    // Two presses of "Check again"; the editor turns up before the press the fake numbers 1, so
    // the recorded checks read missing, then found.
    dialogs.check_again_presses = 2;
    dialogs.before_check_again = [&](std::size_t press) {
        if (press == 1) fake.editor.attach_result = fakes::FakeEditor::Attach::found;
    };
    EXPECT_EQ(run(), std::nullopt);
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    ASSERT_TRUE(dialogs.prompts[0].editor_check);
    EXPECT_EQ(dialogs.prompts[0].editor_check->button_label, "Check again");
    EXPECT_EQ(
        dialogs.editor_checks,
        (std::vector<std::string>{
            "missing: EDIUS is not open yet: please start it and prepare the project before you press OK.",
            "found: EDIUS is open now: prepare the project, then press OK."}));
    // Looking again is looking only: by title and class, as before the prompt.
    EXPECT_EQ(fake.editor.count_calls,
              (std::vector<std::pair<std::string, std::string>>(3, {"EDIUS", "Canopus.Edius.1"})));
    EXPECT_NE(console.find("editor looked for again: not open\neditor looked for again: open\n"),
              std::string::npos)
        << console;
    EXPECT_TRUE(sent_keys());
    expect_listener_started_and_stopped();
}

// With the editor open at the prompt there is nothing to look for again.
TEST_F(RunSequence, AnOpenEditorGetsNoCheckAgain) {
    // The editor is open by default, so no check is offered and the scripted press is never used.
    choose_shoot("shoot_25p.fcpxml");
    dialogs.check_again_presses = 1;
    EXPECT_EQ(run(), std::nullopt);
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_FALSE(dialogs.prompts[0].editor_check);
    EXPECT_TRUE(dialogs.editor_checks.empty());
}

// Still missing after "Check again", OK keeps its behaviour: the connection says so, status 1.
TEST_F(RunSequence, OkWithTheEditorStillMissingEndsWithStatus1) {
    choose_shoot("shoot_25p.fcpxml");
    fake.editor.attach_result = fakes::FakeEditor::Attach::not_found;
    // One press finds nothing, and OK then fails at the connection with status 1.
    dialogs.check_again_presses = 1;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(
        dialogs.editor_checks,
        (std::vector<std::string>{
            "missing: EDIUS is not open yet: please start it and prepare the project before you press OK."}));
    EXPECT_FALSE(sent_keys());
}

TEST_F(RunSequence, AListenerThatDoesNotStartIsReportedWithStatus7) {
    // The base start records the start and the callback before the throw, so the run has to stop a
    // listener that reports running even though start failed.
    struct ThrowingListener : fakes::FakeListener {
        void start(std::function<void(desktop::PressedKey)> callback) override {
            FakeListener::start(std::move(callback));
            throw std::runtime_error("listener refused");
        }
    };
    // In debug mode the box also carries a traceback, and the debug notice comes before the error
    // box, hence two boxes instead of one.
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "plain");
        ThrowingListener listener;
        zelvane::DEBUG = debug;
        dialogs.shown.clear();
        // Built by hand because view() always passes fake.listener.
        desktop::Desktop desktop{dialogs,    fake.editor, fake.keyboard, fake.pause,   listener,
                                 fake.shell, fake.system, fake.clock,    fake.progress};
        fakes::ConsoleCapture captured;
        std::optional<int> status;
        try {
            zelvane::run(desktop);
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        console = captured.take();
        EXPECT_EQ(status, zelvane::exit_status::startup_failed);
        const std::string box = dialogs.shown.back().box.text;
        EXPECT_EQ(dialogs.shown.back().box.title, "Error");
        EXPECT_EQ(box.rfind("The Esc key cannot be watched (", 0), 0u) << box;
        EXPECT_NE(box.find("listener refused"), std::string::npos) << box;
        EXPECT_EQ(box.find("Traceback: ") != std::string::npos, debug) << box;
        // The box's text is also printed to the console, followed by a newline.
        EXPECT_NE(console.find(box + "\n"), std::string::npos);
        // Nothing else happens: no welcome box, no editor.
        EXPECT_EQ(dialogs.shown.size(), debug ? 2u : 1u);
        EXPECT_TRUE(fake.editor.attach_calls.empty());
        EXPECT_FALSE(listener.running);
        EXPECT_EQ(zelvane::_edius_tc.load(), nullptr);
    }
}

TEST_F(RunSequence, AFailureNoStageReportsIsShownAndEndsWithStatus7) {
    // Two editor windows: the connection leaves that failure to the run.
    choose_shoot("shoot_25p.fcpxml");
    // With two editor windows, attaching fails in a way no stage reports, so the run shows its
    // generic failure text and ends with startup_failed.
    fake.editor.attach_result = fakes::FakeEditor::Attach::ambiguous;
    EXPECT_EQ(run(), zelvane::exit_status::startup_failed);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().box.title, "Error");
    EXPECT_EQ(dialogs.shown.back().box.text.rfind("The tool stopped on an unexpected failure (", 0), 0u)
        << dialogs.shown.back().box.text;
    EXPECT_FALSE(sent_keys());
    expect_listener_started_and_stopped();
}

// A catalogue text that does not fit, in a stage that leaves its failures to the run: the box
// names the text instead of an unexpected failure.
TEST_F(RunSequence, ACatalogueTextThatDoesNotFitIsNamedWithStatus7) {
    // The source text is the catalogue key; its bound translation needs two values while the stage
    // gives one, so formatting fails as the menu read failure is being reported.
    const std::string key =
        "The viewer mode of EDIUS cannot be read: %s. Please close any open menu or dialog of EDIUS and "
        "start "
        "this tool again.";
    fakes::BoundCatalogue catalogue(
        fakes::Texts{{key, "%s and %s"}, {"CATALOGUE_TEXT_MSG", "Broken: %(key)s (%(problem)s)"}});
    choose_shoot("shoot_25p.fcpxml");
    // Reading the editor's viewer mode fails, which is what brings up the broken text.
    fake.editor.menu_result = fakes::FakeEditor::Menu::read_fails;
    EXPECT_EQ(run(), zelvane::exit_status::startup_failed);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().box.title, "Error");
    // "%s and %s" with a single value gives the problem "not enough values for ...";
    // CATALOGUE_TEXT_MSG then puts the key and that problem into the box.
    EXPECT_EQ(dialogs.shown.back().box.text, "Broken: " + key + " (not enough values for \"%s and %s\")");
    EXPECT_FALSE(sent_keys());
    expect_listener_started_and_stopped();
}

TEST_F(RunSequence, AnUnusableFileStopsWithStatus5BeforeTheEditor) {
    choose_shoot("event_only.fcpxml");
    // An event with no usable timeline stops the run with status 5 before anything, not even a key
    // release, reaches the protocol.
    EXPECT_EQ(run(), zelvane::exit_status::unusable_fcpxml);
    ASSERT_EQ(titles(), (std::vector<std::string>{"message:" + welcome_title, "folder:", "message:Error"}));
    EXPECT_TRUE(fake.editor.attach_calls.empty());
    EXPECT_TRUE(fake.protocol.entries.empty());
    EXPECT_EQ(console.find("get _edius_tc"), std::string::npos);
    expect_listener_started_and_stopped();
}

TEST_F(RunSequence, DebugNoticeComesBeforeTheWelcomeBox) {
    // The debug notice is shown first and stays on top; cancelling at the chooser then ends the
    // run with status 0.
    zelvane::DEBUG = true;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(titles(),
              (std::vector<std::string>{"message:DEBUG True", "message:" + welcome_title, "folder:"}));
    EXPECT_EQ(dialogs.shown[0].box.text, "You enabled debug mode.");
    EXPECT_TRUE(dialogs.shown[0].box.stay_on_top);
}

TEST_F(RunSequence, EscAtTheWelcomeBoxStopsTheTransferBeforeItsFirstCut) {
    choose_shoot("shoot_25p.fcpxml");
    // Stays empty if the chooser never opens, so the check below also proves that the chooser
    // came.
    std::optional<bool> stopp_at_folder;
    // Esc is pressed through the fake listener while the welcome box is open, before any transfer
    // has begun.
    dialogs.on_message = [this](const std::string& title) {
        if (title == welcome_title) fake.listener.press(desktop::PressedKey::escape);
    };
    // The stop flag is read at the moment the chooser opens; it must already be set, long before
    // the first cut.
    dialogs.on_folder = [&] { stopp_at_folder = zelvane::_edius_tc.load()->stopp.load(); };
    // The status is not checked: what counts is the stop flag, the console's user-exit line and
    // that no key went out.
    run();
    EXPECT_EQ(stopp_at_folder, true);
    EXPECT_NE(console.find("### USER EXIT\n"), std::string::npos);
    EXPECT_FALSE(sent_keys());
    expect_listener_started_and_stopped();
}

TEST(DebugSwitch, OnlyAPlainFileNamedDebugCounts) {
    // Only a regular file named exactly "debug" switches debug on; a folder of that name and
    // "debug.txt" do not.
    fakes::TempWorkingDir dir;
    EXPECT_FALSE(zelvane::debug_switch_in(dir.path()));
    fs::create_directory(dir.path() / "debug");
    EXPECT_FALSE(zelvane::debug_switch_in(dir.path())) << "a folder named debug";
    fs::remove(dir.path() / "debug");
    std::ofstream(dir.path() / "debug.txt") << "";
    EXPECT_FALSE(zelvane::debug_switch_in(dir.path()));
    std::ofstream(dir.path() / "debug") << "";
    EXPECT_TRUE(zelvane::debug_switch_in(dir.path()));
}

TEST(PackagedLayout, DefaultXmlBesideTheExecutableMakesAPackage) {
    // A package needs _translations/default.xml to be a regular file; an empty _translations
    // folder or a folder named default.xml does not count.
    fakes::TempWorkingDir dir;
    EXPECT_FALSE(zelvane::is_packaged(dir.path()));
    fs::create_directory(dir.path() / "_translations");
    EXPECT_FALSE(zelvane::is_packaged(dir.path())) << "an empty catalogue folder";
    fs::create_directory(dir.path() / "_translations" / "default.xml");
    EXPECT_FALSE(zelvane::is_packaged(dir.path())) << "default.xml as a folder";
    fs::remove(dir.path() / "_translations" / "default.xml");
    std::ofstream(dir.path() / "_translations" / "default.xml") << "<translations/>";
    EXPECT_TRUE(zelvane::is_packaged(dir.path()));

    // When packaged, the catalogue folder is taken beside the executable's folder; otherwise it is
    // the relative path "_translations".
    EXPECT_EQ(zelvane::locale_folder(true, dir.path()), dir.path() / "_translations");
    EXPECT_EQ(zelvane::locale_folder(false, dir.path()), fs::path("_translations"));
}

}  // namespace

// The transfer log file, the record that becomes it, and the finish dialog.
#include "Zelvane/transfer/transfer_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "Zelvane/base/messages.h"
#include "support/bound_catalogue.h"
#include "support/fake_desktop.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

using Strings = std::vector<std::string>;

// Opens in binary mode so the expected texts compare byte for byte, line breaks included.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because directory_iterator yields entries in no set order, and the tests compare against
// fixed lists.
Strings names_in(const std::filesystem::path& folder) {
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Texts = fakes::Texts;
using Catalogue = fakes::BoundCatalogue;

// Each test runs in its own temporary working directory with a fake desktop; seams is built from
// fake.view(), so it has to stay declared after fake.
class TransferLog : public testing::Test {
protected:
    fakes::TempWorkingDir cwd;
    fakes::FakeDesktop fake;
    desktop::Desktop seams = fake.view();
};

// The name keeps only whole seconds: 1 700 000 000 s plus 999 ms still gives the name ending in
// 1700000000.
TEST_F(TransferLog, NameCarriesTheWholeSeconds) {
    using namespace std::chrono;
    const std::pair<system_clock::time_point, const char*> cases[] = {
        {system_clock::time_point(seconds(1'700'000'000)), "fcpxml_mc_cut_transfer_log_1700000000.txt"},
        {system_clock::time_point(seconds(1'700'000'000) + milliseconds(999)),
         "fcpxml_mc_cut_transfer_log_1700000000.txt"},
        {system_clock::time_point(seconds(0)), "fcpxml_mc_cut_transfer_log_0.txt"},
    };
    for (const auto& [time, name] : cases) EXPECT_EQ(transfer_log_name(time), name);
}

struct LogCase {
    Strings timecodes;
    std::string bytes;
};

// The final log is the header, one blank line, then the timecodes joined by single line breaks
// with none after the last; an empty list still gives the header and both breaks.
TEST_F(TransferLog, TheFinalLogInTheWorkingDirectoryHasTheHeaderTwoLineBreaksThenTheTimecodes) {
    const std::string header = "App did send the following list of timecodes (count: ";
    const LogCase cases[] = {
        {{}, header + "0) to EDIUS:\n\n"},
        {{"00:04:48:05"}, header + "1) to EDIUS:\n\n00:04:48:05"},
        {{"01:00:00:00", "00:04:48:05", "100:00:00:00"},
         header + "3) to EDIUS:\n\n01:00:00:00\n00:04:48:05\n100:00:00:00"},
    };
    for (const LogCase& c : cases) {
        // Every case starts a new record on the same fake clock second, so each one finishes into
        // the same file name, and no documents folder is given as a fallback.
        TransferRecord record(fake.clock, std::nullopt);
        record.begin();
        for (const std::string& timecode : c.timecodes) record.add(timecode);
        const LogOutcome outcome = record.finish();
        ASSERT_TRUE(outcome.file.has_value());
        EXPECT_EQ(*outcome.file, cwd.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt");
        EXPECT_FALSE(outcome.in_documents);
        // Each record replaces the log of the same second, so only this case's text is there.
        EXPECT_EQ(read_file(*outcome.file), c.bytes);
        // Only the final log remains after finish; the in-progress file is no longer in the
        // folder.
        EXPECT_EQ(names_in(cwd.path()), Strings{"fcpxml_mc_cut_transfer_log_1700000000.txt"});
    }
}

// A folder where the record in progress should go: the record goes to the documents folder, and
// the reason is the failing call's own, with the file it failed on.
TEST_F(TransferLog, AFolderInTheWayOfTheRecordSendsItToTheDocumentsFolderWithTheSystemsReason) {
    // A non-empty folder is made at the exact in-progress name, so that path cannot be used as a
    // file.
    const std::filesystem::path documents = cwd.path() / "Documents";
    const std::filesystem::path in_the_way = cwd.path() / "fcpxml_mc_cut_transfer_in_progress_1700000000.txt";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(in_the_way / "inside");
    TransferRecord record(fake.clock, documents);
    record.begin();
    // The in-progress file keeps its own name and moves to the documents folder as soon as the
    // record begins.
    EXPECT_EQ(record.in_progress_file(), documents / in_the_way.filename());
    record.add("01:00:00:00");
    // Unlike the final log, the in-progress text ends each timecode with a line break.
    EXPECT_EQ(read_file(documents / in_the_way.filename()),
              "Transfer in progress. These timecodes have reached EDIUS:\n\n01:00:00:00\n");
    const LogOutcome outcome = record.finish();

    ASSERT_TRUE(outcome.file.has_value());
    EXPECT_EQ(*outcome.file, documents / "fcpxml_mc_cut_transfer_log_1700000000.txt");
    EXPECT_TRUE(outcome.in_documents);
    EXPECT_EQ(read_file(*outcome.file),
              "App did send the following list of timecodes (count: 1) to EDIUS:\n\n01:00:00:00");
    // rfind with position 0 only matches at the start, so this checks that the reason begins with
    // "cannot rename ".
    EXPECT_EQ(outcome.reason.rfind("cannot rename ", 0), 0u) << outcome.reason;
    // The reason names the blocked path in the working directory, not the documents one.
    EXPECT_NE(outcome.reason.find(text::path_utf8(in_the_way)), std::string::npos) << outcome.reason;
    EXPECT_NE(outcome.reason.find(std::generic_category().message(EISDIR)), std::string::npos)
        << outcome.reason;
    // Sorted names put "Documents" first, because upper-case letters sort before lower-case ones;
    // the folder in the way is still there.
    EXPECT_EQ(names_in(cwd.path()), (Strings{"Documents", in_the_way.filename().string()}))
        << "no temporary file is left";
    EXPECT_EQ(names_in(documents), Strings{"fcpxml_mc_cut_transfer_log_1700000000.txt"});
}

// The catalogue's translation stays in effect while the object lives; its %s gets the count, here
// 2.
TEST_F(TransferLog, TheHeaderComesFromTheCatalogue) {
    Catalogue catalogue(Texts{{"App did send the following list of timecodes (count: %s) to EDIUS:",
                               "An EDIUS gesendete Timecodes (Anzahl: %s):"}});
    EXPECT_EQ(transfer_log_text({"00:00:01:00", "00:00:02:00"}),
              "An EDIUS gesendete Timecodes (Anzahl: 2):\n\n00:00:01:00\n00:00:02:00");
}

// The dialog starts with an "N of M cuts" line of its own, then a blank line, then FINISHED_MSG
// with its named count and path filled in.
TEST_F(TransferLog, FinishDialogNamesCountAndPath) {
    Catalogue catalogue(Texts{{"FINISHED_MSG", "Sent %(count)s timecodes.\nLog: %(path)s"},
                              {"Finished", "Fertig"},
                              {"Open Log", "Log öffnen"},
                              {"Exit", "Beenden"}});
    // The non-ASCII folder name checks that the path shows up in the text as UTF-8.
    const std::filesystem::path log = cwd.path() / text::utf8_path("Köln") / "log.txt";
    EXPECT_TRUE(show_transfer_end(seams, {40, 40, 40, "", ""}, LogOutcome{log, false, ""}));

    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const auto& shown = fake.dialogs.shown[0];
    EXPECT_EQ(shown.kind, "yes_no");
    EXPECT_EQ(shown.box.text, "40 of 40 cuts\n\nSent 40 timecodes.\nLog: " + text::path_utf8(log));
    EXPECT_EQ(shown.box.title, "Fertig");
    EXPECT_EQ(shown.yes_label, "Log öffnen");
    EXPECT_EQ(shown.no_label, "Beenden");
}

// A continued run adds one line after the header, giving the cut number and timecode it went on
// from, before the blank line.
TEST_F(TransferLog, AContinuingRunsHeaderSaysFromWhere) {
    EXPECT_EQ(transfer_log_text({"00:00:06:00", "00:00:07:00"}, ContinuedFrom{6, "00:00:06:00"}),
              "App did send the following list of timecodes (count: 2) to EDIUS:\n"
              "This run continued a stopped transfer from cut 6 (00:00:06:00).\n\n00:00:06:00\n00:00:07:00");
}

// The heading counts over the whole timeline; a stop is titled and worded as one, a whole run as
// finished; without a log the count and the reason still come.
TEST_F(TransferLog, FinishDialogSaysHowFarTheTransferGot) {
    const std::filesystem::path log = cwd.path() / "log.txt";
    const std::string path = text::path_utf8(log);
    // The three numbers of end read, from the cases below, as cuts sent in this run, cuts reached
    // across the timeline, and all cuts; each case with the second short of the third is titled
    // Stopped.
    struct Case {
        const char* name;
        TransferEnd end;
        std::optional<std::filesystem::path> file;
        const char* kind;
        const char* title;
        std::string text;
    };
    // In "continued, then stopped" the heading shows 8 reached of 40, while the message counts the
    // 3 this run sent.
    const Case cases[] = {
        {"whole run",
         {40, 40, 40, "", ""},
         log,
         "yes_no",
         "Finished",
         "40 of 40 cuts\n\nFINISHED 40 " + path},
        {"continued to the end",
         {35, 40, 40, "", ""},
         log,
         "yes_no",
         "Finished",
         "40 of 40 cuts\n\nFINISHED 35 " + path},
        {"Esc",
         {5, 5, 40, "before 6", ""},
         log,
         "yes_no",
         "Stopped",
         "Stopped after 5 of 40 cuts\nbefore 6\n\nSTOPPED 5 " + path},
        {"continued, then stopped",
         {3, 8, 40, "in 9", ""},
         log,
         "yes_no",
         "Stopped",
         "Stopped after 8 of 40 cuts\nin 9\n\nSTOPPED 3 " + path},
        {"stopped without a log",
         {2, 2, 40, "in 3", ""},
         std::nullopt,
         "message",
         "Stopped",
         "Stopped after 2 of 40 cuts\nin 3\n\nNO LOG 2 disk full"},
        // The exports' line comes last, with a log or without one.
        {"with the exports",
         {40, 40, 40, "", "EXPORTS beside"},
         log,
         "yes_no",
         "Finished",
         "40 of 40 cuts\n\nFINISHED 40 " + path + "\n\nEXPORTS beside"},
        {"without a log, with the exports",
         {2, 2, 40, "in 3", "EXPORTS failed"},
         std::nullopt,
         "message",
         "Stopped",
         "Stopped after 2 of 40 cuts\nin 3\n\nNO LOG 2 disk full\n\nEXPORTS failed"},
    };
    // Only the three message keys are translated; the titles show their keys unchanged, such as
    // "Finished" and "Stopped".
    Catalogue catalogue(Texts{{"FINISHED_MSG", "FINISHED %(count)s %(path)s"},
                              {"STOPPED_LOG_MSG", "STOPPED %(count)s %(path)s"},
                              {"NO_LOG_MSG", "NO LOG %(count)s %(reason)s"}});
    for (const Case& c : cases) {
        fake.dialogs.shown.clear();
        // A reason is only given when there is no file; the return value is checked against
        // whether a log exists.
        EXPECT_EQ(show_transfer_end(seams, c.end, LogOutcome{c.file, false, c.file ? "" : "disk full"}),
                  c.file.has_value())
            << c.name;
        ASSERT_EQ(fake.dialogs.shown.size(), 1u) << c.name;
        EXPECT_EQ(fake.dialogs.shown[0].kind, c.kind) << c.name;
        EXPECT_EQ(fake.dialogs.shown[0].box.title, c.title) << c.name;
        EXPECT_EQ(fake.dialogs.shown[0].box.text, c.text) << c.name;
    }
}

TEST_F(TransferLog, OnlyOpenLogOpensTheFile) {
    const std::filesystem::path log = cwd.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt";
    // Both answers are tried: the fake dialog gives the queued answer, and the fake shell records
    // each path it is asked to open.
    for (bool open : {true, false}) {
        fake.shell.opened.clear();
        fake.dialogs.yes_no_answers = {open};
        show_transfer_end(seams, {0, 0, 0, "", ""}, LogOutcome{log, false, ""});
        // std::vector{log} deduces a vector of paths, so a "yes" must open exactly the log and a
        // "no" must open nothing.
        EXPECT_EQ(fake.shell.opened, open ? std::vector{log} : std::vector<std::filesystem::path>{})
            << (open ? "Open Log" : "Exit");
    }
}

}  // namespace
}  // namespace zelvane

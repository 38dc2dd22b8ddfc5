// The resume record: its text read back, and when the next run may offer to continue.
#include "Zelvane/transfer/resume_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Zelvane/fcpxml/fcpxml_scan.h"
#include "desktop/input_file.h"

namespace zelvane {
namespace {

// The path has a non-ASCII letter, which the record text carries byte for byte (see the expected
// "file" line below).
const FileIdentity shoot{"/shoots/Köln/Multicam.fcpxml", 4096, 0x0123456789abcdefull};

// The fields in order are file, timeline, cuts 40, sent 5, shift -3, finished, run 7, an empty log
// and no stop time. The expected text below lists them in that same order.
ResumeRecord stopped_at_five() {
    return {shoot, "Interview", 40, 5, -3, false, 7, "", std::nullopt};
}

// A newline, a backslash and a carriage return in the timeline, and backslashes in the path, must
// survive escaping and read back equal.
TEST(ResumeRecord, TextReadsBackWhole) {
    ResumeRecord record = stopped_at_five();
    record.timeline = "Line\none \\ two\r";
    record.file.path = "C:\\Shoots\\Day 1\\a.fcpxml";
    EXPECT_EQ(parse_resume_record(resume_record_text(record)), record);
    // The text is a kind-3 header and then one "name value" line per field, in fixed order. The
    // hash is 16 lowercase hex digits and finished is 0 or 1. An empty log or stop time still
    // keeps its name and trailing space.
    EXPECT_EQ(resume_record_text(stopped_at_five()),
              "fcpxml_mc_cut_transfer resume 3\n"
              "file /shoots/Köln/Multicam.fcpxml\n"
              "size 4096\n"
              "hash 0123456789abcdef\n"
              "timeline Interview\n"
              "cuts 40\n"
              "sent 5\n"
              "shift -3\n"
              "finished 0\n"
              "run 7\n"
              "log \n"
              "stopped \n");
    // A record that names its log reads back equal as well.
    record.log = "fcpxml_mc_cut_transfer_in_progress_1700000000.txt";
    EXPECT_EQ(parse_resume_record(resume_record_text(record)), record);
}

const std::chrono::sys_seconds stop_time{std::chrono::seconds(1'700'000'000)};

// The moment the run stopped, in UTC, and a record of the second kind (without one) still read.
TEST(ResumeRecord, TheStopTimeReadsBackAndARecordWithoutOneStillReads) {
    // With a stop time set, the last line carries it as UTC text.
    ResumeRecord record = stopped_at_five();
    record.stopped = stop_time;
    const std::string text = resume_record_text(record);
    EXPECT_TRUE(text.ends_with("log \nstopped 2023-11-14T22:13:20Z\n")) << text;
    EXPECT_EQ(parse_resume_record(text), record);

    // A kind-2 text is the kind-3 text with its header number changed (8 is the length of "resume
    // 3") and everything from the stopped line on cut off.
    std::string second_kind = text;
    second_kind.replace(second_kind.find("resume 3"), 8, "resume 2");
    second_kind.erase(second_kind.find("stopped "));
    EXPECT_EQ(parse_resume_record(second_kind), stopped_at_five()) << "read, without the time";
    // Each kind must have exactly its own lines: a kind-2 text with a stopped line is refused, and
    // so is a kind-3 text without one.
    EXPECT_EQ(parse_resume_record(second_kind + "stopped 2023-11-14T22:13:20Z\n"), std::nullopt)
        << "the second kind has no time";
    EXPECT_EQ(parse_resume_record(text.substr(0, text.find("stopped "))), std::nullopt)
        << "the third kind has its time line";

    // A clock beyond four-digit years writes no time rather than one that cannot be read back.
    record.stopped = std::chrono::sys_seconds{std::chrono::seconds(253'402'300'800)};
    // 253'402'300'800 is one second past the largest moment the UTC test reads back
    // (253'402'300'799). The record is written without a time, so it still reads, just with
    // stopped empty.
    ResumeRecord without = record;
    without.stopped.reset();
    EXPECT_EQ(parse_resume_record(resume_record_text(record)), without);
}

// utc_text and from_utc_text must invert each other for every listed moment, including negative
// seconds and a leap day. from_utc_text must refuse any text that is not exactly that fixed-width
// form with T and Z, or that names a day or time the calendar lacks.
TEST(ResumeRecord, UtcTextIsTheCalendarMomentAndReadsOnlyItsOwnForm) {
    using std::chrono::seconds;
    const struct {
        std::int64_t seconds;
        const char* text;
    } moments[] = {
        {0, "1970-01-01T00:00:00Z"},           {1'700'000'000, "2023-11-14T22:13:20Z"},
        {951'782'400, "2000-02-29T00:00:00Z"}, {4'102'444'799, "2099-12-31T23:59:59Z"},
        {-1, "1969-12-31T23:59:59Z"},          {253'402'300'799, "9999-12-31T23:59:59Z"},
    };
    for (const auto& moment : moments) {
        const std::chrono::sys_seconds time{seconds(moment.seconds)};
        // Each moment is checked in both directions.
        EXPECT_EQ(utc_text(time), moment.text) << moment.seconds;
        EXPECT_EQ(from_utc_text(moment.text), time) << moment.text;
    }
    const char* refused[] = {
        "",
        "2023-11-14 22:13:20Z",  // no T
        "2023-11-14T22:13:20",   // no zone
        "2023-11-14T22:13:20+01:00",
        "2023-02-29T00:00:00Z",  // no leap year
        "2023-11-31T00:00:00Z",  // November has 30 days
        "2023-13-01T00:00:00Z",
        "2023-00-10T00:00:00Z",
        "2023-11-14T24:00:00Z",
        "2023-11-14T23:60:00Z",
        "2023-11-14T23:59:60Z",  // no leap second
        "2023-1-14T22:13:20Z",
        "+023-11-14T22:13:20Z",
        "2023-11-14T22:13:2xZ",
    };
    // Each refused text yields no time rather than a guessed one.
    for (const char* text : refused) EXPECT_EQ(from_utc_text(text), std::nullopt) << text;
}

// A record of the first kind, written before records counted runs and named their log.
TEST(ResumeRecord, AFirstKindRecordReadsAsRunZeroWithoutALog) {
    // Erasing from "run 7" on removes the run, log and stopped lines, leaving the kind-1 shape.
    std::string text = resume_record_text(stopped_at_five());
    text.replace(text.find("resume 3"), 8, "resume 1");
    text.erase(text.find("run 7\n"));
    ResumeRecord expected = stopped_at_five();
    expected.run = 0;
    EXPECT_EQ(parse_resume_record(text), expected);
    // A kind-1 text that still carries run and log lines is refused.
    EXPECT_EQ(parse_resume_record(text + "run 7\nlog \n"), std::nullopt) << "the first kind has no run";
}

// Only the prompt sets a shift, within its control's range: a record beyond it was never written
// by a run and would key every cut that far off (a shift of 1000 keyed 35 cuts 40 s late, one of
// 2147483647 keyed 10-digit timecodes).
TEST(ResumeRecord, AShiftTheControlCannotSetMakesTheRecordVoid) {
    // The accepted shift runs from -100 to 100, both ends included.
    const ShiftRange range = record_shift_range();
    EXPECT_EQ(range.min, -100);
    EXPECT_EQ(range.max, 100);
    struct Row {
        int shift;
        bool whole;
    } rows[] = {{-100, true}, {100, true},   {0, true},           {-101, false},
                {101, false}, {1000, false}, {2147483647, false}, {-2147483647 - 1, false}};
    for (const Row& row : rows) {
        ResumeRecord record = stopped_at_five();
        record.shift = row.shift;
        std::string why;
        // On refusal, the optional second argument receives the reason.
        const auto read = parse_resume_record(resume_record_text(record), &why);
        EXPECT_EQ(read.has_value(), row.whole) << row.shift;
        if (!row.whole) {
            EXPECT_EQ(why, "has a shift the prompt cannot set") << row.shift;
        }
    }
}

// logged_timecodes counts the lines after the last blank line. It gives no count when there is no
// blank line or when a line is cut short or is not a timecode. It accepts CRLF, ";" drop-frame
// labels and three-digit hours.
TEST(ResumeRecord, TheInProgressLogCountsTheTimecodesAfterItsLastBlankLine) {
    // The header ends in a blank line, so the header alone counts zero.
    const std::string header = "Transfer in progress. These timecodes have reached EDIUS:\n\n";
    struct Row {
        const char* what;
        std::string text;
        std::optional<std::size_t> count;
    } rows[] = {
        {"none yet", header, 0},
        {"two", header + "01:00:05:10\n01:00:13:18\n", 2},
        {"drop-frame and 100 hours", header + "00:01:00;02\n100:00:00:00\n", 2},
        {"CR LF", "Header\r\n\r\n01:00:05:10\r\n01:00:13:18\r\n", 2},
        {"a header with a blank line of its own", "A\n\nB\n\n01:00:05:10\n", 1},
        {"cut short in a line", header + "01:00:05:10\n01:00", std::nullopt},
        {"not a timecode", header + "01:00:05:10\nhello\n", std::nullopt},
        {"no blank line", "01:00:05:10\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(logged_timecodes(row.text), row.count) << row.what;
}

// A higher run number wins even with fewer cuts sent: later_run sent 1 beats further with 6.
// Within one run, more sent or finished is newer. A record is never newer than itself.
TEST(ResumeRecord, ALaterRunIsNewerAndWithinARunTheOneFurtherOn) {
    const ResumeRecord base = stopped_at_five();
    ResumeRecord later_run = base, further = base, finished = base;
    later_run.run += 1;
    later_run.sent = 1;
    further.sent += 1;
    finished.finished = true;
    EXPECT_TRUE(newer_record(later_run, base));
    EXPECT_TRUE(newer_record(later_run, further));
    EXPECT_TRUE(newer_record(further, base));
    EXPECT_TRUE(newer_record(finished, base));
    EXPECT_FALSE(newer_record(base, base));
    EXPECT_FALSE(newer_record(base, later_run));
}

TEST(ResumeRecord, CRLFLineEndsReadBack) {
    std::string text = resume_record_text(stopped_at_five());
    std::string crlf;
    // Every "\n" becomes "\r\n"; the parse must read the same record.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(parse_resume_record(crlf), stopped_at_five());
}

TEST(ResumeRecord, AnythingButAWholeRecordIsNone) {
    const std::string good = resume_record_text(stopped_at_five());
    // Replaces only the first occurrence of `from` in the good text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each text differs from a whole record in one way, and each must parse to nothing. For
    // example, sent 41 exceeds the 40 cuts, and a second "sent" line repeats a name.
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),                           // cut short inside the last line
        good.substr(0, good.find("finished")),                     // a line missing
        replaced("resume 3", "resume 4"),                          // another kind of record
        replaced("stopped \n", "stopped 2023-11-31T10:00:00Z\n"),  // a day that does not exist
        replaced("stopped \n", "stopped 1700000000\n"),
        replaced("sent 5", "sent five"),
        replaced("sent 5", "sent 41"),  // more sent than cuts
        replaced("hash 0123456789abcdef", "hash 123"),
        replaced("finished 0", "finished yes"),
        replaced("shift -3", "shift"),
        good + "sent 6\n",  // a name twice
        replaced("run 7", "run -1"),
        replaced("log \n", ""),                // a line missing
        replaced("Interview", "Inter\\view"),  // an escape that is none
    };
    for (const std::string& text : cases) EXPECT_EQ(parse_resume_record(text), std::nullopt) << text;
}

// An offer needs the same path, size, hash, timeline and cut count, a record that is not finished,
// and 0 < sent < cuts. It then starts at cut `sent` (5) with the recorded shift.
TEST(ResumeRecord, OfferedOnlyForTheSameStoppedTransfer) {
    const ResumeRecord last = stopped_at_five();
    ResumeRecord finished = last;
    finished.finished = true;
    ResumeRecord nothing_sent = last;
    nothing_sent.sent = 0;
    ResumeRecord all_sent = last;
    all_sent.sent = 40;
    FileIdentity changed = shoot;
    // Flipping one bit of the hash is enough to refuse the offer.
    changed.hash ^= 1;
    FileIdentity grown = shoot;
    grown.size += 1;
    FileIdentity moved = shoot;
    moved.path = "/shoots/Bonn/Multicam.fcpxml";

    struct Row {
        const char* what;
        std::optional<ResumeRecord> last;
        FileIdentity file;
        const char* timeline;
        std::size_t cuts;
        std::optional<std::size_t> first_cut;
    } rows[] = {
        {"same file, timeline and cuts", last, shoot, "Interview", 40, 5},
        {"no record", std::nullopt, shoot, "Interview", 40, std::nullopt},
        {"changed bytes", last, changed, "Interview", 40, std::nullopt},
        {"changed size", last, grown, "Interview", 40, std::nullopt},
        {"another file", last, moved, "Interview", 40, std::nullopt},
        {"another timeline", last, shoot, "Main", 40, std::nullopt},
        {"another cut count", last, shoot, "Interview", 41, std::nullopt},
        {"a run that ended normally", finished, shoot, "Interview", 40, std::nullopt},
        {"stopped before the first cut", nothing_sent, shoot, "Interview", 40, std::nullopt},
        {"killed after the last cut", all_sent, shoot, "Interview", 40, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto offer = resume_offer(row.last, row.file, row.timeline, row.cuts);
        ASSERT_EQ(offer.has_value(), row.first_cut.has_value()) << row.what;
        if (offer) {
            EXPECT_EQ(offer->first_cut, *row.first_cut) << row.what;
            EXPECT_EQ(offer->shift, -3) << row.what;
        }
    }
    ResumeRecord timed = last;
    timed.stopped = stop_time;
    // The recorded stop time is passed through in the offer, and an offer without a recorded time
    // carries none.
    EXPECT_EQ(resume_offer(timed, shoot, "Interview", 40)->stopped, stop_time) << "the offer says when";
    EXPECT_EQ(resume_offer(last, shoot, "Interview", 40)->stopped, std::nullopt);
}

TEST(ResumeRecord, FileIdentityIsTheSizeAndFnv1aOfTheBytesRead) {
    // FNV-1a's published test values.
    EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a("foobar"), 0x85944171f73967e8ull);
    // The second argument continues an earlier hash, so hashing "foo" then "bar" equals hashing
    // "foobar".
    EXPECT_EQ(fnv1a("bar", fnv1a("foo")), fnv1a("foobar"));

    // The reader gives the identity of the bytes it read, in the same pass.
    const std::string bytes = "<?xml version=\"1.0\"?><fcpxml version=\"1.10\"/>";
    const auto file = std::filesystem::temp_directory_path() / "zv_resume_identity.fcpxml";
    {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    FileIdentity identity;
    // The scan fills in the identity of the bytes it read: their count, their FNV-1a hash and the
    // path.
    scan_fcpxml(file, 1024, &identity);
    EXPECT_EQ(identity.size, bytes.size());
    EXPECT_EQ(identity.hash, fnv1a(bytes));
    EXPECT_EQ(identity.path, file.string());
    // With 5 rather than 1024 as its second argument, smaller than the file's byte count, the scan
    // throws InputFileError instead.
    EXPECT_THROW(scan_fcpxml(file, 5, &identity), desktop::InputFileError);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace zelvane

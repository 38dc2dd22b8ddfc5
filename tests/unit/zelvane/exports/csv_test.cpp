// The CSV of the cuts read back by a strict RFC 4180 reader; field quoting case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Zelvane/exports/csv.h"
#include "sample_layouts.h"

namespace {

using namespace exports_test;
using zelvane::exports::csv_field;
using zelvane::exports::cuts_csv;

using Rows = std::vector<std::vector<std::string>>;

// Records end in CR LF; a quoted field may hold anything, a quote in it doubled; an unquoted one
// holds no quote, CR or LF. Anything else is an error.
Rows read_csv(const std::string& text, std::string& error) {
    // Rows holds the finished records and row the fields of the record being read; i only moves
    // forward, so each byte is looked at once.
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        // A field that begins with a quote is read as quoted up to its closing quote; the loop's
        // first ++i steps over the opening quote.
        if (text[i] == '"') {
            for (++i;; ++i) {
                // The comma expression sets error and then returns the rows finished so far; the
                // record in progress is dropped.
                if (i >= text.size()) return error = "unterminated quote", rows;
                if (text[i] == '"') {
                    // A doubled quote stands for one quote: i is moved onto the second one here
                    // and the loop's ++i steps past it, so "a""b" in quotes reads as a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        // A lone quote closes the field and i points past it, where only a comma
                        // or CR LF may follow; text such as "a"b in quotes fails below.
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
        } else {
            // An unquoted field ends at a comma or a CR; a quote or a lone LF inside it is an
            // error, so a\nb fails at index 1.
            while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                if (text[i] == '"' || text[i] == '\n')
                    return error = "bare quote or LF at " + std::to_string(i), rows;
                field += text[i++];
            }
        }
        // The field is pushed even when empty, so a,,b gives three fields with an empty middle
        // one.
        row.push_back(field);
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
        } else if (text.compare(i, 2, "\r\n") == 0) {
            rows.push_back(row);
            row.clear();
            i += 2;
        } else {
            return error = "record without CR LF at " + std::to_string(i), rows;
        }
    }
    // Text that stops without CR LF leaves its last record out of rows; an empty text gives no
    // rows and no error.
    if (!row.empty()) error = "last record without CR LF";
    return rows;
}

const std::vector<std::string> header{"Number",    "Timecode",        "Camera", "Angle",
                                      "Clip file", "Source timecode", "Segment"};

TEST(CutsCsv, SampleShootReadsBackAsItsCuts) {
    const std::string text = cuts_csv(sample_shoot());
    std::string error;
    const Rows rows = read_csv(text, error);
    // An empty error means the reader took every byte of the text.
    EXPECT_EQ(error, "");
    const Rows expected{
        header,
        {"1", "10:00:00:00", "1", "CAM1", "/home/ed/Shoot Köln/CAM1.mov", "10:00:00:00", "1"},
        {"2", "10:00:08:16", "2", "CAM2", "/home/ed/Shoot Köln/CAM2.mov", "10:00:08:16", "1"},
        {"3", "10:00:15:21", "3", "CAM3", "/home/ed/Shoot Köln/CAM3.mov", "10:00:15:21", "1"},
        {"4", "10:00:23:11", "1", "CAM1", "/home/ed/Shoot Köln/CAM1.mov", "10:00:23:11", "1"},
        {"5", "10:00:34:18", "2", "CAM2", "/home/ed/Shoot Köln/CAM2.mov", "10:00:34:18", "1"},
    };
    EXPECT_EQ(rows, expected);
    // The header must be the first bytes, with nothing written before "Number".
    EXPECT_EQ(text.substr(0, 3), "Num") << "no byte order mark";
}

TEST(CutsCsv, DropFrameShowWithQuotedNamesAndAMissingClip) {
    TimelineLayout layout = drop_frame_show();
    // A comma and quotes in the angle make cuts_csv quote the field; the reader gives back the
    // name unchanged.
    layout.cuts[1].angle = "Close, \"tight\"";
    layout.instances[0].media = "C:\\Shows\\A, B\\A001.MOV";
    // With its instance gone, the third cut keeps its segment but gets empty clip and source
    // timecode fields.
    layout.instances.erase(layout.instances.begin() + 2);  // no clip for the cut of segment 2
    std::string error;
    const Rows rows = read_csv(cuts_csv(layout), error);
    EXPECT_EQ(error, "");
    const Rows expected{
        header,
        {"1", "01:00:00;00", "1", "Wide", "C:\\Shows\\A, B\\A001.MOV", "01:00:00;00", "1"},
        {"2", "01:00:33;10", "2", "Close, \"tight\"", "C:\\Shows\\Zürich\\B001.MOV", "00:00:17:40", "1"},
        {"3", "01:01:06;22", "1", "Wide", "", "", "2"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(CutsCsv, NoCutsIsTheHeaderAlone) {
    TimelineLayout layout = sample_shoot();
    layout.cuts.clear();
    // With no cuts the output is still the header record, ended by CR LF.
    EXPECT_EQ(cuts_csv(layout), "Number,Timecode,Camera,Angle,Clip file,Source timecode,Segment\r\n");
}

struct FieldCase {
    const char* field;
    const char* written;
};

class CsvField : public testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, QuotesOnlyWhatNeedsIt) {
    // csv_field's result is compared byte for byte with the expected written form.
    EXPECT_EQ(csv_field(GetParam().field), GetParam().written);
}

// Only a comma, quote, CR or LF forces quotes; blanks, semicolons and non-ASCII text stay as they
// are. A leading =, +, -, @, tab or CR gets an apostrophe, which sits inside the quotes when
// quoting is also needed, as for "\rCR". A field starting with a blank or an apostrophe is left
// alone.
INSTANTIATE_TEST_SUITE_P(
    Fields, CsvField,
    testing::Values(FieldCase{"CAM1", "CAM1"}, FieldCase{"", ""}, FieldCase{"a,b", "\"a,b\""},
                    FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""}, FieldCase{"\"", "\"\"\"\""},
                    FieldCase{"two\nlines", "\"two\nlines\""}, FieldCase{"cr\rhere", "\"cr\rhere\""},
                    FieldCase{"crlf\r\n", "\"crlf\r\n\""}, FieldCase{" padded ", " padded "},
                    FieldCase{"semi;colon", "semi;colon"}, FieldCase{"Zürich", "Zürich"},
                    FieldCase{"bad\xff", "bad\xEF\xBF\xBD"},
                    // What a spreadsheet would start a formula with gets a leading quote, before
                    // the quoting; the same characters further in are left alone.
                    FieldCase{"=SUM(A1:A9)", "'=SUM(A1:A9)"}, FieldCase{"+49 Cam", "'+49 Cam"},
                    FieldCase{"-cam 2", "'-cam 2"}, FieldCase{"@home", "'@home"},
                    FieldCase{"\tTab", "'\tTab"}, FieldCase{"\rCR", "\"'\rCR\""},
                    FieldCase{"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
                    FieldCase{"a=b-c+d@e", "a=b-c+d@e"}, FieldCase{" =x", " =x"}, FieldCase{"'=x", "'=x"}));

// An angle and a path that begin like a formula come out as text, the rest of the row as it was.
TEST(CutsCsv, AnAngleNamedLikeAFormulaIsWrittenAsText) {
    TimelineLayout layout = sample_shoot();
    layout.cuts[0].angle = "=CAM1+1";
    layout.instances[0].media = "-clips/CAM1.mov";
    std::string error;
    const Rows rows = read_csv(cuts_csv(layout), error);
    EXPECT_EQ(error, "");
    // Guards rows[1]: if the reader stopped early there may be fewer than two rows.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "10:00:00:00", "1", "'=CAM1+1", "'-clips/CAM1.mov",
                                                 "10:00:00:00", "1"}));
}

}  // namespace

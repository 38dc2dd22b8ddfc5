// Rational time values and timecode text.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "Zelvane/timeline/timecode.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/fake_desktop.h"

namespace {

using zelvane::EDIUS_SHOGUN;

struct TimecodeCase {
    double seconds;
    double framerate;
    const char* expected;
};

void PrintTo(const TimecodeCase& c, std::ostream* out) {
    *out << c.seconds << " s at " << c.framerate;
}

class TimecodeTable : public testing::TestWithParam<TimecodeCase> {};

TEST_P(TimecodeTable, FormatsSecondsAtFrameRate) {
    const TimecodeCase& c = GetParam();
    EXPECT_EQ(EDIUS_SHOGUN::_timecode(c.seconds, c.framerate), c.expected)
        << c.seconds << " s at " << c.framerate << " fps";
}

INSTANTIATE_TEST_SUITE_P(
    Reference, TimecodeTable,
    testing::Values(
        // The frame product 4.99999... rounds to 5.
        TimecodeCase{7205.0 / 25.0, 25.0, "00:04:48:05"}, TimecodeCase{3723.48, 25.0, "01:02:03:12"},
        // 12.5 frames: ties go to the even neighbour, both ways.
        TimecodeCase{10.5, 25.0, "00:00:10:12"}, TimecodeCase{10.5, 3.0, "00:00:10:02"},  // 1.5 → 2
        TimecodeCase{0.0, 25.0, "00:00:00:00"}, TimecodeCase{59.0, 25.0, "00:00:59:00"},
        // Hours do not wrap at 24 and take more digits when they need them.
        TimecodeCase{360000.0, 25.0, "100:00:00:00"}, TimecodeCase{90000.0, 25.0, "25:00:00:00"},
        // Frames that round up to the frame rate carry into seconds, minutes and hours.
        TimecodeCase{10.99, 25.0, "00:00:11:00"}, TimecodeCase{59.99, 25.0, "00:01:00:00"},
        // 29.97 fps: labels count frames at 30 a second (frame 107892 is 00:59:56:12), not wall-clock
        // seconds.
        TimecodeCase{3599.9964, 30000.0 / 1001.0, "00:59:56:12"},
        // 29.97 fps: 29 frames stay, only the rounded-up 30 carries.
        TimecodeCase{1.97, 30000.0 / 1001.0, "00:00:01:29"},
        TimecodeCase{1.995, 30000.0 / 1001.0, "00:00:02:00"},
        TimecodeCase{108108000.0 / 30000.0, 30000.0 / 1001.0, "01:00:00:00"},
        // The tie is on the frame index: 287.5 frames round to the even 288, 11 s and 13 frames.
        TimecodeCase{11.5, 25.0, "00:00:11:13"}));

TEST(Timecode, RefusesValuesThatMakeNoTimecode) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double seconds;
        double framerate;
    } cases[] = {{-1.0, 25.0},
                 {1.0, 0.0},
                 {1.0, -25.0},
                 {1.0, inf},
                 {nan, 25.0},
                 {inf, 25.0},
                 {1e300, 25.0},
                 // Products that do not fit the frame count.
                 {0.5, 1e20},
                 {1e15, 25.0},
                 {0.0, 1e300}};
    for (const auto& c : cases)
        EXPECT_THROW(EDIUS_SHOGUN::_timecode(c.seconds, c.framerate), zelvane::TimeValueError)
            << c.seconds << " s at " << c.framerate;
}

TEST(Timecode, FramesToTimecodeDividesByTheFrameRate) {
    EXPECT_EQ(EDIUS_SHOGUN::frames_to_timecode(900000.0, 25.0), "10:00:00:00");
    EXPECT_EQ(EDIUS_SHOGUN::frames_to_timecode(std::nullopt, 25.0), "00:00:00:00");
    EXPECT_DOUBLE_EQ(EDIUS_SHOGUN::_seconds(50.0, 25.0), 2.0);
    EXPECT_DOUBLE_EQ(EDIUS_SHOGUN::_seconds(std::nullopt, 25.0), 0.0);
}

TEST(TimeValue, GetFloatReadsRationalSeconds) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        {"7205/25s", 288.2},  {"100/2500s", 0.04}, {"1001/30000s", 1001.0 / 30000.0},
        {"0/1s", 0.0},        {"3/4", 0.75},                            // the "s" is optional
        {"3600s", 3600.0},    {"0s", 0.0},         {"41029", 41029.0},  // whole seconds
        {"18018/5s", 3603.6},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(EDIUS_SHOGUN::_get_float(c.text), c.seconds) << c.text;
}

TEST(TimeValue, MalformedValuesFail) {
    const char* cases[] = {"",
                           "s",
                           "/25s",
                           "25/s",
                           "1.5/25s",
                           "a/25s",
                           "25/2x5s",
                           " 1/25s",
                           "1/25ss",
                           "1/0s",
                           "-5/2s",
                           "5/-2s",
                           "+5/2s",
                           "6/4/9s",
                           "99999999999999999999/1s",
                           "1/99999999999999999999s"};
    for (const char* text : cases)
        EXPECT_THROW(EDIUS_SHOGUN::_get_float(text), zelvane::TimeValueError) << text;
}

TEST(TimeValue, NumDenumParsStoresBothParts) {
    fakes::FakeDesktop fake;
    EDIUS_SHOGUN transfer(fake.view());
    transfer._num_denum_pars("1001/30000s");
    ASSERT_TRUE(transfer.num && transfer.den);
    EXPECT_EQ(*transfer.num, 1001);
    EXPECT_EQ(*transfer.den, 30000);
    EXPECT_DOUBLE_EQ(static_cast<double>(*transfer.den) / static_cast<double>(*transfer.num),
                     29.970029970029970);

    EXPECT_THROW(transfer._num_denum_pars("0/25s"), zelvane::TimeValueError);
    EXPECT_THROW(transfer._num_denum_pars("100/x"), zelvane::TimeValueError);
    EXPECT_EQ(*transfer.num, 1001) << "a failed read leaves the previous value";
    transfer._num_denum_pars("1s");
    EXPECT_EQ(*transfer.num, 1);
    EXPECT_EQ(*transfer.den, 1);
}

// Frame-exact labels: the frame index of a time, then its NDF or DF label at the nominal rate.
struct LabelCase {
    const char* time;
    const char* frame_duration;
    zelvane::TimecodeFormat format;
    std::int64_t frame;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.time << " at " << c.frame_duration
         << (c.format == zelvane::TimecodeFormat::df ? " DF" : " NDF");
}

class LabelTable : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelTable, FrameIndexAndLabel) {
    const LabelCase& c = GetParam();
    const auto frame = zelvane::FrameDuration::from_text(c.frame_duration);
    const auto time = zelvane::RationalTime::from_text(c.time);
    EXPECT_EQ(frame.frame_index(time), c.frame);
    EXPECT_EQ(zelvane::timecode_of(time, frame, c.format), c.label);
}

constexpr auto NDF = zelvane::TimecodeFormat::ndf;
constexpr auto DF = zelvane::TimecodeFormat::df;

INSTANTIATE_TEST_SUITE_P(
    Reference, LabelTable,
    testing::Values(
        // 29.97 drop frame either side of a minute and of ten minutes, and at the hour.
        LabelCase{"1800798/30000s", "1001/30000s", DF, 1799, "00:00:59:29"},
        LabelCase{"1801800/30000s", "1001/30000s", DF, 1800, "00:01:00:02"},
        LabelCase{"17999982/30000s", "1001/30000s", DF, 17982, "00:10:00:00"},
        LabelCase{"17998981/30000s", "1001/30000s", DF, 17981, "00:09:59:29"},
        LabelCase{"107999892/30000s", "1001/30000s", DF, 107892, "01:00:00:00"},
        LabelCase{"107999892/30000s", "1001/30000s", NDF, 107892, "00:59:56:12"},
        LabelCase{"108108000/30000s", "1001/30000s", NDF, 108000, "01:00:00:00"},
        LabelCase{"3603600/60000s", "1001/60000s", DF, 3600, "00:01:00:04"},
        LabelCase{"0s", "1001/30000s", DF, 0, "00:00:00:00"},
        // 23.976 labels at 24; whole seconds and a mixed timescale land on the same frames.
        LabelCase{"3600s", "1001/24000s", NDF, 86314, "00:59:56:10"},
        LabelCase{"86400000/24000s", "1001/24000s", NDF, 86314, "00:59:56:10"},
        LabelCase{"6912000000/1920000s", "1001/24000s", NDF, 86314, "00:59:56:10"},
        // Resolve's reduced fractions: 18018/5s is 108000 frames of 1001/30000s.
        LabelCase{"18018/5s", "1001/30000s", NDF, 108000, "01:00:00:00"},
        LabelCase{"0/1s", "1001/30000s", NDF, 0, "00:00:00:00"},
        // DF has no meaning at 25 frames a second: NDF labels.
        LabelCase{"3600s", "100/2500s", DF, 90000, "01:00:00:00"},
        // Integer rates as before: the carry into seconds and ties to even.
        LabelCase{"1099/100s", "1/25s", NDF, 275, "00:00:11:00"},
        LabelCase{"21/2s", "100/2500s", NDF, 262, "00:00:10:12"},
        LabelCase{"360000s", "1/25s", NDF, 9000000, "100:00:00:00"}));

// The label as shown and written carries ";" before the frames only where frames are dropped.
TEST(Timecode, ShownLabelMarksDropFrameOnly) {
    const struct {
        std::int64_t frame;
        std::int64_t rate;
        zelvane::TimecodeFormat format;
        const char* shown;
    } cases[] = {
        {1800, 30, DF, "00:01:00;02"},  {3600, 60, DF, "00:01:00;04"},  {0, 30, DF, "00:00:00;00"},
        {1800, 30, NDF, "00:01:00:00"}, {90000, 25, DF, "01:00:00:00"}, {86314, 24, DF, "00:59:56:10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelvane::shown_frame_label(c.frame, c.rate, c.format), c.shown)
            << c.frame << " at " << c.rate;
}

TEST(TimeValue, ReadsTheLargestValuesThatFit) {
    const auto time = zelvane::RationalTime::from_text("9223372036854775807/1s");
    EXPECT_EQ(time.num, INT64_MAX);
    EXPECT_EQ(zelvane::RationalTime::from_text("7/9223372036854775807s").den, INT64_MAX);
    EXPECT_THROW(zelvane::RationalTime::from_text("9223372036854775808s"), zelvane::TimeValueError);
    // A value that parses but whose frame count does not fit is refused, not wrapped.
    const auto frame = zelvane::FrameDuration::from_text("1001/30000s");
    EXPECT_THROW(frame.frame_index(time), zelvane::TimeValueError);
    EXPECT_THROW(zelvane::frame_label(INT64_MAX, 30, DF), zelvane::TimeValueError);
}

}  // namespace

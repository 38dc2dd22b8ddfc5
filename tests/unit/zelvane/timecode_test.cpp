// Rational time values and timecode text.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "Zelvane/edius_shogun.h"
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
        TimecodeCase{3599.9964, 30000.0 / 1001.0, "01:00:00:00"},
        // 29.97 fps: 29 frames stay, only the rounded-up 30 carries.
        TimecodeCase{1.97, 30000.0 / 1001.0, "00:00:01:29"},
        TimecodeCase{1.995, 30000.0 / 1001.0, "00:00:02:00"},
        TimecodeCase{108108000.0 / 30000.0, 30000.0 / 1001.0, "01:00:03:18"}));

TEST(Timecode, RefusesValuesThatMakeNoTimecode) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double seconds;
        double framerate;
    } cases[] = {{-1.0, 25.0}, {1.0, 0.0}, {1.0, -25.0}, {1.0, inf}, {nan, 25.0}, {inf, 25.0}, {1e300, 25.0}};
    for (const auto& c : cases)
        EXPECT_THROW(EDIUS_SHOGUN::_timecode(c.seconds, c.framerate), std::domain_error)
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
        {"7205/25s", 288.2}, {"100/2500s", 0.04}, {"1001/30000s", 1001.0 / 30000.0},
        {"0/1s", 0.0},       {"3/4", 0.75},  // the "s" is optional
        {"6/4/9s", 1.5},                     // pieces after the second "/" are ignored
        {"-5/2s", -2.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(EDIUS_SHOGUN::_get_float(c.text), c.seconds) << c.text;
}

TEST(TimeValue, MalformedValuesFail) {
    const char* cases[] = {"3600s", "",        "s",      "/25s",   "25/s", "1.5/25s",
                           "a/25s", "25/2x5s", " 1/25s", "1/25ss", "1/0s", "99999999999999999999/1s"};
    for (const char* text : cases)
        EXPECT_THROW(EDIUS_SHOGUN::_get_float(text), std::invalid_argument) << text;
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

    EXPECT_THROW(transfer._num_denum_pars("3600s"), std::invalid_argument);
    EXPECT_THROW(transfer._num_denum_pars("100/x"), std::invalid_argument);
    EXPECT_EQ(*transfer.num, 1001) << "a failed read leaves the previous value";
}

}  // namespace

// The console trace: one line per call, the sink in place receiving it, the debug report appended.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "support/console_capture.h"

namespace {

// Puts debug mode off again after each test.
struct DebugReport : testing::Test {
    void TearDown() override { zelvane::DEBUG = false; }
};

TEST(Console, ALineJoinsItsValuesByOneBlankAndANestedCaptureGivesTheOuterOneBack) {
    fakes::ConsoleCapture outer;
    // The values are joined by one blank each, so this line reads "found 2 in 0.5".
    zelvane::console_line("found", 2, "in", 0.5);
    {
        fakes::ConsoleCapture inner;
        zelvane::console_line("inner");
        EXPECT_EQ(inner.text(), "inner\n");
    }
    zelvane::console_line("after");
    // The "inner" line reached only the nested capture, and take() empties the buffer, so text()
    // is empty afterwards.
    EXPECT_EQ(outer.take(), "found 2 in 0.5\nafter\n");
    EXPECT_EQ(outer.text(), "");
}

TEST(Console, LinesFromSeveralThreadsStayWhole) {
    fakes::ConsoleCapture captured;
    const std::string line(200, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) zelvane::console_line(line);
        });
    for (std::thread& writer : writers) writer.join();
    const std::string text = captured.take();
    // Four threads of 200 lines of 201 bytes each make 160800 bytes; a line split by another
    // thread's write would break the fixed 201-byte stride checked below.
    ASSERT_EQ(text.size(), 4u * 200u * (line.size() + 1));
    for (std::size_t at = 0; at < text.size(); at += line.size() + 1)
        ASSERT_EQ(text.substr(at, line.size() + 1), line + "\n") << "at " << at;
}

TEST_F(DebugReport, FollowsTheMessageOnlyInDebugMode) {
    // The exception is thrown and kept as an exception_ptr, so with_debug_report gets a live
    // failure to name.
    std::exception_ptr failure;
    try {
        throw std::out_of_range("cut 3 of 2");
    } catch (...) {
        failure = std::current_exception();
    }
    const std::string report = "Traceback: std::out_of_range: cut 3 of 2";
    struct Row {
        bool debug;
        std::string message, text, console;
    };
    // With debug off, the message passes unchanged and nothing is printed. With debug on, the
    // report follows a blank line, stands alone for an empty message, and is printed to the
    // console once.
    const std::vector<Row> rows = {
        {false, "The log cannot be written.", "The log cannot be written.", ""},
        {false, "", "", ""},
        {true, "The log cannot be written.", "The log cannot be written.\n\n" + report, report + "\n"},
        {true, "", report, report + "\n"},
    };
    for (const Row& row : rows) {
        zelvane::DEBUG = row.debug;
        fakes::ConsoleCapture captured;
        EXPECT_EQ(zelvane::with_debug_report(row.message, failure), row.text) << row.message;
        EXPECT_EQ(captured.take(), row.console) << row.message;
    }
}

}  // namespace

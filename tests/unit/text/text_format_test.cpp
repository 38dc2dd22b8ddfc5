// printf-style filling: "%s" in order, "%(name)s" by name, "%%"; every mismatch is a text::FormatError.
#include <gtest/gtest.h>

#include "text/text_format.h"

namespace {

using text::format_named;
using text::format_positional;
using text::FormatError;
using text::NamedValues;

struct PositionalCase {
    const char* text;
    std::vector<std::string> values;
    const char* expected;  // nullptr: text::FormatError
};

TEST(FormatPositional, FillsInOrderAndRefusesMismatches) {
    // Values go in literally and are never rescanned, so "%s%s" with "%s" and "%%" gives "%s%%".
    // The value count must match exactly: too few, too many, or any value for text without
    // placeholders throws, as do %d, a lone trailing % and the named form.
    const PositionalCase cases[] = {
        {"No FCPXML file found in %s",
         {"C:\\Shoot K\xC3\xB6ln"},
         "No FCPXML file found in C:\\Shoot K\xC3\xB6ln"},
        {"Track Cam %s: please put clip %s", {"2", "B.mov"}, "Track Cam 2: please put clip B.mov"},
        {"%s%s", {"%s", "%%"}, "%s%%"},
        {"100%% done", {}, "100% done"},
        {"", {}, ""},
        {"plain", {}, "plain"},
        {"%s and %s", {"one"}, nullptr},
        {"%s", {"one", "two"}, nullptr},
        {"plain", {"unused"}, nullptr},
        {"%d items", {"3"}, nullptr},
        {"trailing %", {}, nullptr},
        {"%(name)s", {"x"}, nullptr},
    };
    for (const PositionalCase& c : cases) {
        if (c.expected == nullptr)
            EXPECT_THROW(text::format_positional(c.text, c.values), text::FormatError) << c.text;
        else
            EXPECT_EQ(text::format_positional(c.text, c.values), c.expected) << c.text;
    }
}

struct NamedCase {
    const char* text;
    const char* expected;  // nullptr: text::FormatError
};

TEST(FormatNamed, FillsByNameAndRefusesMismatches) {
    // pct holds placeholder text to show that named values are not expanded again; count is used
    // twice below, and values that go unused are allowed.
    const text::NamedValues values{{"count", "40"}, {"path", "/tmp/log 1.txt"}, {"pct", "%(count)s"}};
    // Each malformed case throws: an unknown name, a positional %s, a conversion other than s, an
    // unclosed parenthesis, a missing s after it, and a bare % not doubled.
    const NamedCase cases[] = {
        {"%(count)s timecodes, log: %(path)s", "40 timecodes, log: /tmp/log 1.txt"},
        {"%(path)s only", "/tmp/log 1.txt only"},
        {"%(count)s%% of %(count)s", "40% of 40"},
        {"%(pct)s", "%(count)s"},
        {"no placeholders", "no placeholders"},
        {"%(missing)s", nullptr},
        {"%s", nullptr},
        {"%(count)d", nullptr},
        {"%(count", nullptr},
        {"%(count)", nullptr},
        {"50% off", nullptr},
    };
    for (const NamedCase& c : cases) {
        if (c.expected == nullptr)
            EXPECT_THROW(text::format_named(c.text, values), text::FormatError) << c.text;
        else
            EXPECT_EQ(text::format_named(c.text, values), c.expected) << c.text;
    }
}

TEST(Placeholders, ListsThemAsWritten) {
    // Placeholders come back in source order, named and positional mixed, with each %% escape
    // skipped; a bare % throws as the formatters do.
    EXPECT_EQ(text::placeholders("%(count)s of %s, 5%% and %s"),
              (std::vector<std::string>{"%(count)s", "%s", "%s"}));
    EXPECT_TRUE(text::placeholders("100%%").empty());
    EXPECT_THROW(text::placeholders("5% off"), text::FormatError);
}

}  // namespace

#pragma once
// The console trace: plain lines, values separated by one blank, written to the console sink
// (standard output unless a test puts another sink in place).
#include <exception>
#include <sstream>
#include <string>
#include <string_view>

#include "text/flag_text.h"

namespace zelvane {

using text::flag_text;

/// Where the console trace goes.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    /// Writes one whole line, its line break included, and flushes it.
    virtual void write(std::string_view line) = 0;
};

/// Puts `sink` in place (nullptr: standard output) and returns the sink it replaces, nullptr
/// for standard output. The sink must outlive its time in place.
ConsoleSink* set_console_sink(ConsoleSink* sink);

/// Writes one whole line to the sink in place; lines from several threads never interleave.
void write_console(std::string_view line);

/// Prints the values as one console line, separated by one blank, and flushes it.
template <class... Values>
void console_line(const Values&... values) {
    std::ostringstream line;
    bool first = true;
    ((line << (first ? "" : " ") << values, first = false), ...);
    line << '\n';
    write_console(line.str());
}

/// Prints "found in XML count:" with `count` and the last 40 characters of `query`.
void found_in_xml(std::size_t count, std::string_view query);

/// The full report of a caught failure: its type and its message.
std::string full_report(const std::exception_ptr& failure);

/// In debug mode, prints the full report of `failure` and returns `message`, a blank line and the
/// report (the report alone for an empty message); otherwise `message` as it is.
std::string with_debug_report(std::string message, const std::exception_ptr& failure);

}  // namespace zelvane

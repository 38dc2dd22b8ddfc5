#pragma once
// The console trace: plain lines on standard output, values separated by one blank.
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace zelvane {

/// "True" or "False", as flags print on the console.
inline const char* flag_text(bool flag) {
    return flag ? "True" : "False";
}

/// Prints the values as one console line, separated by one blank, and flushes it.
template <class... Values>
void console_line(const Values&... values) {
    std::ostringstream line;
    bool first = true;
    ((line << (first ? "" : " ") << values, first = false), ...);
    line << '\n';
    std::cout << line.str() << std::flush;
}

/// Prints "found in XML count:" with `count` and the last 40 characters of `query`.
void found_in_xml(std::size_t count, std::string_view query);

/// The full report of a caught failure: its type and its message.
std::string full_report(std::exception_ptr failure);

}  // namespace zelvane

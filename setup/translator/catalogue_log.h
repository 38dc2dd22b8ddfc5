#pragma once
// The catalogue's log lines: all go to the spdlog logger named "translator", which the program
// leaves without sinks unless someone (a test, a developer) attaches one.
#include <spdlog/logger.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace translator::log {

/// The logger named "translator"; registered without sinks and without a level of its own
/// (it passes every line) when nobody has made it yet.
std::shared_ptr<spdlog::logger> logger();

/// Logs `pattern` at `level` with its "%s" placeholders filled by `values` in order.
void write(spdlog::level::level_enum level, std::string_view pattern,
           const std::vector<std::string>& values = {});

/// A debug line.
inline void debug(std::string_view pattern, const std::vector<std::string>& values = {}) {
    write(spdlog::level::debug, pattern, values);
}

/// An info line.
inline void info(std::string_view pattern, const std::vector<std::string>& values = {}) {
    write(spdlog::level::info, pattern, values);
}

/// A warning line.
inline void warning(std::string_view pattern, const std::vector<std::string>& values = {}) {
    write(spdlog::level::warn, pattern, values);
}

/// An error line.
inline void error(std::string_view pattern, const std::vector<std::string>& values = {}) {
    write(spdlog::level::err, pattern, values);
}

}  // namespace translator::log

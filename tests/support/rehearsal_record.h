#pragma once
// A rehearsal editor's record as the tests read it (the line format of
// tools/rehearsal-editor/common/record_line.h): its lines without their time, and the lines of
// given kinds.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rehearsal_tests {

/// The lines of the record `file` without the time in front of them; none while it cannot be read.
inline std::vector<std::string> record_events(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) events.push_back(line.substr(blank + 1));
    }
    return events;
}

/// The events that start with one of `prefixes` ("key ", "click "), in their order.
inline std::vector<std::string> starting_with(const std::vector<std::string>& events,
                                              std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> picked;
    for (const std::string& event : events)
        for (std::string_view prefix : prefixes)
            if (std::string_view(event).starts_with(prefix)) {
                picked.push_back(event);
                break;
            }
    return picked;
}

/// The events that start with `prefix`.
inline std::vector<std::string> starting_with(const std::vector<std::string>& events,
                                              std::string_view prefix) {
    return starting_with(events, {prefix});
}

}  // namespace rehearsal_tests

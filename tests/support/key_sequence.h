#pragma once
// The recorded key sequence that both rehearsal editors must record alike
// (tests/fixtures/rehearsal/key_sequence.txt): key specs with the record lines each adds.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rehearsal_record.h"

namespace rehearsal_tests {

/// One key spec and the record lines it adds, without their time.
struct KeyStep {
    std::string spec;
    std::vector<std::string> lines;
};

/// The steps of the fixture at `path`; "#" lines and blank lines are comments.
inline std::vector<KeyStep> read_key_sequence(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the key sequence " + path.string());
    std::vector<KeyStep> steps;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("> ", 0) == 0)
            steps.push_back({line.substr(2), {}});
        else if (steps.empty())
            throw std::runtime_error("a record line before the first key in " + path.string());
        else
            steps.back().lines.push_back(line);
    }
    return steps;
}

/// Every record line of `steps`, in order.
inline std::vector<std::string> expected_lines(const std::vector<KeyStep>& steps) {
    std::vector<std::string> all;
    for (const KeyStep& step : steps) all.insert(all.end(), step.lines.begin(), step.lines.end());
    return all;
}

/// The lines of `events` that a key sequence adds: key events, jumps and cuts.
inline std::vector<std::string> key_record(const std::vector<std::string>& events) {
    return starting_with(events, {"key ", "goto ", "cut "});
}

}  // namespace rehearsal_tests

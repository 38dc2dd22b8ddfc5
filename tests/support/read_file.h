#pragma once
// A whole file's bytes, for tests that look at what the program wrote.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fakes {

/// The bytes of `file`, or "" when it cannot be read.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fakes

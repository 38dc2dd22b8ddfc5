#pragma once
// Shared by the fuzz targets: splitting one input into parts, and failing loudly when a property
// does not hold (libFuzzer then keeps the input as a crash).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// The line that separates the parts of an input.
inline constexpr std::string_view kSeparator = "\n====\n";

/// `data` cut at every separator, padded with empty parts up to `count`; the last part keeps
/// whatever follows.
inline std::vector<std::string> split(const unsigned char* data, std::size_t size, std::size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    while (parts.size() + 1 < count) {
        std::size_t at = rest.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + kSeparator.size());
    }
    parts.emplace_back(rest);
    parts.resize(count);
    return parts;
}

/// Aborts with `what` when `holds` is false.
inline void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz

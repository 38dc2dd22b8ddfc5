#pragma once
// The last component of a path written with either separator.
#include <string_view>

namespace text {

/// The last component of `path`, with "/" and "\" both taken as separators.
inline std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace text

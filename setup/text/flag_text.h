#pragma once
// How a flag prints, on the console and in the catalogue's log lines alike.

namespace text {

/// "True" or "False".
constexpr const char* flag_text(bool flag) {
    return flag ? "True" : "False";
}

}  // namespace text

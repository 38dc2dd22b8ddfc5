#pragma once
// Small text helpers of the catalogue: title case, quoting for log lines and the dates of the
// candidate log.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace translator {

/// `text` in title case: every run of cased letters starts with a capital, the rest is lower
/// case ("deutsch" gives "Deutsch", "ESPAÑOL" gives "Español"). Covers Latin, Greek and Cyrillic;
/// other characters end a run and are left as they are.
std::string title_case(std::string_view text);

/// `text` quoted for a log line: in single quotes (double quotes when it holds a single quote
/// and no double quote), with backslashes, line breaks, tabs and control characters escaped.
std::string quoted_text(std::string_view text);

/// The quoted texts as a list: ['a', 'b'].
std::string quoted_list(const std::vector<std::string>& texts);

/// The time in UTC as ISO 8601 with microseconds and the offset "+00:00"
/// (2019-04-02T09:15:07.123456+00:00); the fraction is left out when it is exactly 0.
std::string iso_date_utc(std::chrono::system_clock::time_point when);

/// Whether `text` is empty or white space only.
bool is_blank(std::string_view text);

}  // namespace translator

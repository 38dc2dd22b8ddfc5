// The resume record's text and the decision whether to offer continuing.
#include "resume_record.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <map>
#include <tuple>

#include "desktop/dialogs.h"

namespace zelvane {
namespace {

constexpr std::string_view first_line = "fcpxml_mc_cut_transfer resume 3";
// Records of the second kind have no `stopped`: they read without the time. Those of the first
// kind have neither `run` nor `log` either; they read as run 0 without a log.
constexpr std::string_view first_lines[] = {"fcpxml_mc_cut_transfer resume 1",
                                            "fcpxml_mc_cut_transfer resume 2", first_line};
// How many "name value" lines each kind has.
constexpr std::size_t kind_values[] = {8, 10, 11};

// Paths and timeline names may hold any character: a line break or a backslash is escaped so
// that every value stays on its line.
std::string escaped(std::string_view value) {
    std::string text;
    for (char c : value) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        if (text[i] == '\\') {
            value += '\\';
        } else if (text[i] == 'n') {
            value += '\n';
        } else if (text[i] == 'r') {
            value += '\r';
        } else {
            return std::nullopt;
        }
    }
    return value;
}

template <class Number>
std::optional<Number> number(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string hex(std::uint64_t value) {
    char text[17];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, 16);
    return std::string(16 - static_cast<std::size_t>(end - text), '0') + std::string(text, end);
}

using Values = std::map<std::string, std::string, std::less<>>;

/// A record's lines: its kind (1 to 3) and each name's value.
struct RecordLines {
    int kind = 0;
    Values values;
};

// The kind its first line names; 0 for none.
int record_kind(std::string_view line) {
    for (std::size_t kind = 0; kind < std::size(first_lines); ++kind)
        if (line == first_lines[kind]) return static_cast<int>(kind) + 1;
    return 0;
}

// Splits the text into its kind and values; nullopt unless every line is ended, the first names a
// kind, each other is "name value" with a name of its own, and the kind's count of them is there.
std::optional<RecordLines> record_lines(std::string_view text) {
    RecordLines lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lines.kind == 0) {
            lines.kind = record_kind(line);
            if (lines.kind == 0) return std::nullopt;
            continue;
        }
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return std::nullopt;
        const auto value = unescaped(line.substr(blank + 1));
        if (!value || !lines.values.emplace(std::string(line.substr(0, blank)), *value).second)
            return std::nullopt;
    }
    if (lines.kind == 0 || lines.values.size() != kind_values[lines.kind - 1]) return std::nullopt;
    return lines;
}

using Stopped = std::optional<std::chrono::sys_seconds>;

// The time a record holds: none in the older kinds or for "" in the third; nullopt for a value
// that does not read.
std::optional<Stopped> stopped_value(const RecordLines& lines) {
    if (lines.kind < 3) return Stopped();
    const auto found = lines.values.find("stopped");
    if (found == lines.values.end()) return std::nullopt;
    if (found->second.empty()) return Stopped();
    const Stopped moment = from_utc_text(found->second);
    if (!moment) return std::nullopt;
    return moment;
}

// The values as a record, its shift not yet judged; nullopt when one is missing or does not read.
std::optional<ResumeRecord> record_of(const RecordLines& lines) {
    Values values = lines.values;
    const bool v1 = lines.kind == 1;
    const auto size = number<std::uint64_t>(values["size"]);
    const auto hash = values["hash"].size() == 16 ? number<std::uint64_t>(values["hash"], 16) : std::nullopt;
    const auto cuts = number<std::size_t>(values["cuts"]);
    const auto sent = number<std::size_t>(values["sent"]);
    const auto shift = number<int>(values["shift"]);
    const auto run = v1 ? std::optional<std::uint64_t>(0) : number<std::uint64_t>(values["run"]);
    const std::optional<Stopped> stopped = stopped_value(lines);
    const std::string& finished = values["finished"];
    if (!lines.values.count("file") || !lines.values.count("timeline") || !size || !hash || !cuts || !sent ||
        !shift || !run || !stopped || (!v1 && !lines.values.count("log")) ||
        (finished != "0" && finished != "1") || *sent > *cuts)
        return std::nullopt;
    ResumeRecord record;
    record.file = {values["file"], *size, *hash};
    record.timeline = values["timeline"];
    record.cuts = *cuts;
    record.sent = *sent;
    record.shift = *shift;
    record.finished = finished == "1";
    record.run = *run;
    if (!v1) record.log = values["log"];
    record.stopped = *stopped;
    return record;
}

// Two digits of the record's time, or four for the year.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

std::string utc_text(std::chrono::sys_seconds moment) {
    using namespace std::chrono;
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const auto in_day = (moment - day).count();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                  static_cast<int>(in_day % 60));
    return text;
}

std::optional<std::chrono::sys_seconds> from_utc_text(std::string_view text) {
    using namespace std::chrono;
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
    }
    const year_month_day date{year{digits(text, 0, 4)}, month{static_cast<unsigned>(digits(text, 5, 2))},
                              day{static_cast<unsigned>(digits(text, 8, 2))}};
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

ShiftRange record_shift_range() {
    static const desktop::PromptView control;
    return {control.shift_min, control.shift_max};
}

std::string resume_record_text(const ResumeRecord& record) {
    std::string text(first_line);
    text += "\nfile " + escaped(record.file.path);
    text += "\nsize " + std::to_string(record.file.size);
    text += "\nhash " + hex(record.file.hash);
    text += "\ntimeline " + escaped(record.timeline);
    text += "\ncuts " + std::to_string(record.cuts);
    text += "\nsent " + std::to_string(record.sent);
    text += "\nshift " + std::to_string(record.shift);
    text += "\nfinished " + std::string(record.finished ? "1" : "0");
    text += "\nrun " + std::to_string(record.run);
    text += "\nlog " + escaped(record.log);
    // Only years of four digits read back; a clock beyond them leaves the time out.
    const bool readable = record.stopped && from_utc_text(utc_text(*record.stopped));
    text += "\nstopped " + (readable ? utc_text(*record.stopped) : std::string());
    text += "\n";
    return text;
}

std::optional<ResumeRecord> parse_resume_record(std::string_view text, std::string* why) {
    const auto refuse = [&](const char* reason) -> std::optional<ResumeRecord> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const std::optional<RecordLines> lines = record_lines(text);
    if (!lines) return refuse("is no whole record");
    std::optional<ResumeRecord> record = record_of(*lines);
    if (!record) return refuse("is no whole record");
    // Only the prompt sets a shift, so one beyond its control's range was never a run's.
    const ShiftRange range = record_shift_range();
    if (record->shift < range.min || record->shift > range.max)
        return refuse("has a shift the prompt cannot set");
    return record;
}

std::optional<std::size_t> logged_timecodes(std::string_view text) {
    // One timecode a line, each ended by a line break; HH may have more digits, and ";" marks
    // drop-frame labels.
    const auto is_timecode = [](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 11) return false;
        const std::size_t hours = line.size() - 9;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const bool separator = i == hours || i == hours + 3 || i == hours + 6;
            if (separator ? !(c == ':' || (i == hours + 6 && c == ';')) : !(c >= '0' && c <= '9'))
                return false;
        }
        return true;
    };
    if (text.empty() || text.back() != '\n') return std::nullopt;
    text.remove_suffix(1);
    std::size_t count = 0;
    for (;;) {
        const std::size_t start = text.rfind('\n');
        const std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
        if (line.empty() || line == "\r") return count;
        if (!is_timecode(line) || start == std::string_view::npos) return std::nullopt;
        ++count;
        text = text.substr(0, start);
    }
}

bool newer_record(const ResumeRecord& candidate, const ResumeRecord& than) {
    // A run's records only grow: sent counts up, and finished comes last.
    return std::tuple(candidate.run, candidate.sent, candidate.finished) >
           std::tuple(than.run, than.sent, than.finished);
}

std::optional<ResumeOffer> resume_offer(const std::optional<ResumeRecord>& last, const FileIdentity& file,
                                        std::string_view timeline, std::size_t cuts) {
    if (!last || last->finished || last->file != file || last->timeline != timeline || last->cuts != cuts)
        return std::nullopt;
    // Nothing sent is nothing to continue; everything sent is a finished run that was killed
    // before it could say so.
    if (last->sent == 0 || last->sent >= cuts) return std::nullopt;
    return ResumeOffer{last->sent, last->shift, last->stopped};
}

}  // namespace zelvane

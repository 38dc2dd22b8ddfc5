// The resume record's text and the decision whether to offer continuing.
#include "resume_record.h"

#include <charconv>
#include <map>
#include <tuple>

#include "desktop/dialogs.h"

namespace zelvane {
namespace {

constexpr std::string_view first_line = "fcpxml_mc_cut_transfer resume 2";
// Records of the first kind have neither `run` nor `log`; they read as run 0 without a log.
constexpr std::string_view first_line_v1 = "fcpxml_mc_cut_transfer resume 1";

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

}  // namespace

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
    text += "\n";
    return text;
}

std::optional<ResumeRecord> parse_resume_record(std::string_view text, std::string* why) {
    const auto refuse = [&](const char* reason) -> std::optional<ResumeRecord> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::map<std::string, std::string, std::less<>> values;
    bool first = true, v1 = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return refuse("is no whole record");  // cut short
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            v1 = line == first_line_v1;
            if (line != first_line && !v1) return refuse("is no whole record");
            first = false;
            continue;
        }
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return refuse("is no whole record");
        const auto value = unescaped(line.substr(blank + 1));
        if (!value || !values.emplace(std::string(line.substr(0, blank)), *value).second)
            return refuse("is no whole record");
    }
    if (first || values.size() != (v1 ? 8u : 10u)) return refuse("is no whole record");

    ResumeRecord record;
    const auto size = number<std::uint64_t>(values["size"]);
    const auto hash = values["hash"].size() == 16 ? number<std::uint64_t>(values["hash"], 16) : std::nullopt;
    const auto cuts = number<std::size_t>(values["cuts"]);
    const auto sent = number<std::size_t>(values["sent"]);
    const auto shift = number<int>(values["shift"]);
    const auto run = v1 ? std::optional<std::uint64_t>(0) : number<std::uint64_t>(values["run"]);
    const std::string& finished = values["finished"];
    if (!values.count("file") || !values.count("timeline") || !size || !hash || !cuts || !sent || !shift ||
        !run || (!v1 && !values.count("log")) || (finished != "0" && finished != "1") || *sent > *cuts)
        return refuse("is no whole record");
    // Only the prompt sets a shift, so one beyond its control's range was never a run's.
    const ShiftRange range = record_shift_range();
    if (*shift < range.min || *shift > range.max) return refuse("has a shift the prompt cannot set");
    record.file = {values["file"], *size, *hash};
    record.timeline = values["timeline"];
    record.cuts = *cuts;
    record.sent = *sent;
    record.shift = *shift;
    record.finished = finished == "1";
    record.run = *run;
    if (!v1) record.log = values["log"];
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
    return ResumeOffer{last->sent, last->shift};
}

}  // namespace zelvane

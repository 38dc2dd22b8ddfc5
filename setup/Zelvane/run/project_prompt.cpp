// The format hint and the preparation prompt.
#include "project_prompt.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "Zelvane/base/console.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/timeline/media_path.h"
#include "Zelvane/timeline/prompt_warnings.h"
#include "Zelvane/transfer/editor_window.h"
#include "text/ascii_case.h"

namespace zelvane {
namespace {

// Only ASCII letters are folded, on both sides; a text shorter than the prefix is never a match.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           text::ascii_lower(text.substr(0, prefix.size())) == text::ascii_lower(prefix);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Labels are written at the clock's nominal rate in its format, so timeline and source frames can
// use different clocks.
std::string label_of(std::int64_t frame, const FrameClock& clock) {
    return shown_frame_label(frame, clock.frame.nominal_rate(), clock.format);
}

// The file name first, then the folder it is in, for a file URL or a local path of either platform.
std::string file_then_folder(std::string_view media) {
    // With no folder, only the file name shows; otherwise two spaces and the folder in
    // parentheses, e.g. "a.mov  (Card1)".
    const MediaPath where = media_path(media);
    return where.folder.empty() ? where.file_name : where.file_name + "  (" + where.folder + ")";
}

// An instance without media shows "no clip found" alone, or after its clip name in parentheses
// when it has one.
std::string clip_text(const ClipInstance& instance) {
    if (!instance.media) {
        const std::string missing = _("no clip found");
        return instance.clip_name.empty() ? missing : instance.clip_name + " (" + missing + ")";
    }
    return file_then_folder(*instance.media);
}

// Rows of the table: one per camera clip, with the segments that continue the one before
// seamlessly merged, and a clip that runs on across such a join shown once.
struct TableRow {
    // The segment number after shown_segments remaps it, not the instance's raw number.
    std::size_t segment = 1;  ///< as shown
    const ClipInstance* instance = nullptr;
    // Copied from the instance so that merging can extend it without changing the layout.
    std::int64_t timeline_out = 0;
};

// Each instance gives one row; the rows are sorted, then a row joins the one before it when both
// share the shown segment, camera, clip name and media and the earlier ends where the later
// starts.
std::vector<TableRow> table_rows(const TimelineLayout& layout) {
    const std::vector<std::size_t> shown = shown_segments(layout);
    std::vector<TableRow> rows;
    rows.reserve(layout.instances.size());
    for (const ClipInstance& instance : layout.instances) {
        // Numbers outside 1 to shown.size() (including 0) keep their own value; with shown = {1,
        // 1, 2}, segment 2 becomes 1.
        const std::size_t segment = instance.segment >= 1 && instance.segment <= shown.size()
                                        ? shown[instance.segment - 1]
                                        : instance.segment;
        rows.push_back({segment, &instance, instance.timeline_out});
    }
    // By shown segment, then camera, then where the clip starts.
    std::stable_sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
        if (a.segment != b.segment) return a.segment < b.segment;
        if (a.instance->camera != b.instance->camera) return a.instance->camera < b.instance->camera;
        return a.instance->timeline_in < b.instance->timeline_in;
    });
    std::vector<TableRow> merged;
    merged.reserve(rows.size());
    for (const TableRow& row : rows) {
        // Only the last merged row is compared, so clips join only when the sort places them next
        // to each other.
        if (!merged.empty()) {
            TableRow& last = merged.back();
            const ClipInstance& a = *last.instance;
            const ClipInstance& b = *row.instance;
            if (last.segment == row.segment && a.camera == b.camera && a.clip_name == b.clip_name &&
                a.media == b.media && last.timeline_out == b.timeline_in) {
                // The merged row keeps the first instance, so its timeline_in and source_in stay
                // those of the first part; e.g. parts 0-100 and 100-250 become one row 0-250.
                last.timeline_out = row.timeline_out;
                continue;
            }
        }
        merged.push_back(row);
    }
    return merged;
}

// Rows and swatches are filled in step, so swatch i is the camera number of row i.
desktop::TextTable layout_table(const TimelineLayout& layout) {
    desktop::TextTable table;
    // The camera first: its cell carries the camera's colour swatch.
    table.headings = {_("Camera"),   _("Track"), _("Segment"), _("Clip"), _("Timeline in - out"),
                      _("Source in")};
    const std::vector<TableRow> rows = table_rows(layout);
    table.rows.reserve(rows.size());
    table.swatches.reserve(rows.size());
    for (const TableRow& row : rows) {
        const ClipInstance& instance = *row.instance;
        // Timeline out comes from the merged row, so a merged clip shows its whole span; source in
        // is labelled on the instance's own source clock.
        table.rows.push_back(
            {std::to_string(instance.camera) + " (" + instance.angle + ")", edius_track(instance.camera),
             std::to_string(row.segment), clip_text(instance),
             label_of(instance.timeline_in, layout.clock) + " - " + label_of(row.timeline_out, layout.clock),
             label_of(instance.source_in, instance.source)});
        table.swatches.push_back(instance.camera);
    }
    return table;
}

// The legend beside the strip: every camera of the layout (or of the prompt's angles) by number.
std::vector<desktop::LegendEntry> camera_legend(const PreparationFacts& facts) {
    // The layout's angles are numbered by position from 1; the prompt's angles and their own
    // camera numbers are used only when the layout has none.
    std::vector<std::pair<int, std::string>> cameras;
    for (std::size_t i = 0; i < facts.layout.angles.size(); ++i)
        cameras.emplace_back(static_cast<int>(i + 1), facts.layout.angles[i]);
    if (cameras.empty())
        for (const AngleLine& angle : facts.angles) cameras.emplace_back(angle.camera, angle.angle);
    // A stable sort keeps entries with the same camera number in their original order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<desktop::LegendEntry> legend;
    legend.reserve(cameras.size());
    for (const auto& [camera, angle] : cameras)
        legend.push_back({camera, fill_positional("Camera %s: %s, track %s",
                                                  {std::to_string(camera), angle, edius_track(camera)})});
    return legend;
}

// With no cuts the strip keeps its defaults; otherwise begin and end start at cut 1 and widen over
// all cuts, e.g. cuts 100-200 and 50-120 give 50 to 200.
desktop::CameraStrip camera_strip(const TimelineLayout& layout) {
    desktop::CameraStrip strip;
    if (layout.cuts.empty()) return strip;
    strip.begin = layout.cuts.front().frame;
    strip.end = strip.begin;
    for (const TimelineCut& cut : layout.cuts) {
        strip.bands.push_back({cut.frame, cut.end_frame, cut.camera, label_of(cut.frame, layout.clock)});
        strip.begin = std::min(strip.begin, cut.frame);
        strip.end = std::max(strip.end, cut.end_frame);
    }
    strip.end_label = label_of(strip.end, layout.clock);
    return strip;
}

}  // namespace

// list_.at(0) throws std::out_of_range on an empty list. Worked example: "FFVideoFormat1080p2997"
// loses the prefix, finds "p" at 4, digits back to 0 and on to 9, and gives "'1080p 29.97'";
// "1080i50" gives "'1080i 50'".
std::string EDIUS_SHOGUN::EDIUS_get_timeline_hints(const std::vector<AttributeRecord>& list_) {
    std::string name = list_.at(0).at("name");
    constexpr std::string_view prefix = "FFVideoFormat";
    if (starts_with_ignoring_case(name, prefix)) name.erase(0, prefix.size());

    // The leftmost match of (\d*)([p,i])(\d*), found in one scan: a match starts where the run
    // of digits before the first p, comma or i starts.
    const std::size_t mark = name.find_first_of("p,i");
    // A name with no p, comma or i gives no hint at all.
    if (mark == std::string::npos) return "";
    std::size_t first = mark;
    while (first > 0 && is_digit(name[first - 1])) --first;
    std::size_t last = mark + 1;
    while (last < name.size() && is_digit(name[last])) ++last;

    // The digits right after the mark; they may be none, which leaves the rate empty.
    std::string rate = name.substr(mark + 1, last - mark - 1);
    // Four digits are a rate with two decimals (2997 → 29.97); the decimal mark is the catalogue's.
    if (rate.size() == 4) rate = rate.substr(0, 2) + _(".") + rate.substr(2);
    return "'" + name.substr(first, mark - first) + name[mark] + " " + rate + "'";
}

// For 1001/30000, 30000 / 1.001 = 29970.03 rounds to 29970: "29" plus decimals "970", trimmed to
// "29.97"; 100/2500 gives 25000, so "25" with no decimals.
std::string frame_rate_text(FrameDuration frame) {
    // Thousandths of a frame a second, rounded half to even: den / (num / 1000).
    const std::int64_t thousandths = FrameDuration{frame.num, 1000}.frame_index(RationalTime{frame.den, 1});
    std::string text = std::to_string(thousandths / 1000);
    // Adding 1000 pads the remainder to three digits: 5 becomes "1005", then "005".
    std::string decimals = std::to_string(1000 + thousandths % 1000).substr(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) text += _(".") + decimals;
    return text;
}

namespace {

// What a shift is checked against: cut 1 and the earliest cut. The prompt's check keeps only
// these, not a copy of the whole layout.
struct ShiftBounds {
    // Small enough to copy into the shift check's closure, which outlives this call's layout
    // reference.
    FrameClock clock;
    bool has_cuts = false;
    std::int64_t first_frame = 0;     // cut 1's
    std::int64_t earliest_frame = 0;  // the earliest cut's
    std::size_t earliest_cut = 0;     // its number, 1-based
};

// min_element returns the first of equal minima, so ties report the lowest cut number.
ShiftBounds bounds_of(const TimelineLayout& layout) {
    ShiftBounds bounds;
    bounds.clock = layout.clock;
    if (layout.cuts.empty()) return bounds;
    const auto earliest =
        std::min_element(layout.cuts.begin(), layout.cuts.end(),
                         [](const TimelineCut& a, const TimelineCut& b) { return a.frame < b.frame; });
    bounds.has_cuts = true;
    bounds.first_frame = layout.cuts.front().frame;
    bounds.earliest_frame = earliest->frame;
    bounds.earliest_cut = static_cast<std::size_t>(earliest - layout.cuts.begin()) + 1;
    return bounds;
}

// Without cuts nothing is refused; otherwise only a start below frame 0 is, e.g. earliest cut at
// 30 allows -30 but refuses -31.
std::optional<std::string> refusal_of(const ShiftBounds& bounds, int frames) {
    if (!bounds.has_cuts || bounds.earliest_frame + frames >= 0) return std::nullopt;
    return fill_positional("Shifted by %s frames, cut %s (%s) would start before 00:00:00:00.",
                           {std::to_string(frames), std::to_string(bounds.earliest_cut),
                            label_of(bounds.earliest_frame, bounds.clock)});
}

}  // namespace

std::optional<std::string> shift_refusal(const TimelineLayout& layout, int frames) {
    return refusal_of(bounds_of(layout), frames);
}

std::string edius_track(int camera) {
    return std::to_string(camera) + "V";
}

namespace {

// A whole number written with an optional sign ("+", "-" or the minus sign U+2212) and digits.
std::optional<long long> whole_number(std::string_view text) {
    // A sign is optional and at most one is taken; the U+2212 minus sign takes three bytes in
    // UTF-8.
    bool negative = false;
    if (text.starts_with("+")) {
        text.remove_prefix(1);
    } else if (text.starts_with("-")) {
        negative = true;
        text.remove_prefix(1);
    } else if (text.starts_with("\xe2\x88\x92")) {
        negative = true;
        text.remove_prefix(3);
    }
    // Empty text, a lone sign, or any character other than a digit ("1.5", "1 2") is not a number.
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
    // Any number this long is out of every range; it only has to stay one.
    long long value = 0;
    // Capping at 10^12 before each step keeps value * 10 + 9 within long long, and the result
    // stays outside any int range, so the range check still refuses it.
    for (char c : text) value = std::min(value * 10 + (c - '0'), 1'000'000'000'000LL);
    return negative ? -value : value;
}

// Why the choice to continue is there: the file, when it stopped (when the record says), where
// and of how many cuts.
std::string resume_why(const PreparationFacts& facts, const ResumePoint& point, const std::string& timecode) {
    // Without a file name in the record, the current timeline's name stands in.
    const std::string file = point.file.empty() ? facts.timeline : point.file;
    // An unknown stop time and a local time the system cannot give both lead to the wording
    // without date and time.
    const auto when = point.stopped ? local_date_time(*point.stopped) : std::nullopt;
    if (!when)
        return fill_positional(
            "A transfer of %s stopped before cut %s (%s) of %s: you can continue it there or start again.",
            {file, std::to_string(point.cut), timecode, std::to_string(facts.cut_count)});
    return fill_named(
        "A transfer of %(file)s stopped on %(date)s at %(time)s before cut %(cut)s (%(timecode)s) "
        "of %(cuts)s: you can continue it there or start again.",
        {{"file", file},
         {"date", when->first},
         {"time", when->second},
         {"cut", std::to_string(point.cut)},
         {"timecode", timecode},
         {"cuts", std::to_string(facts.cut_count)}});
}

// Drop frame is decided from the facts' nominal rate and timecode format, and the same timecode
// text appears in the reason and the label; the shift is mentioned only when it is not 0.
desktop::ResumeChoice resume_choice(const PreparationFacts& facts, const ResumePoint& point) {
    const bool drop = drops_frames(facts.frame.nominal_rate(), facts.timecode_format);
    const std::string timecode = shown_timecode(point.timecode, drop);
    desktop::ResumeChoice choice;
    choice.why = resume_why(facts, point, timecode);
    choice.continue_label =
        point.shift == 0
            ? fill_positional("Continue from cut %s (%s)", {std::to_string(point.cut), timecode})
            : fill_positional("Continue from cut %s (%s), every cut shifted by %s frames as before",
                              {std::to_string(point.cut), timecode, std::to_string(point.shift)});
    choice.restart_label = _("Start from cut 1");
    choice.shift = point.shift;
    return choice;
}

}  // namespace

// std::localtime returns a pointer into one shared buffer, used at once here before any other call
// can overwrite it.
std::optional<std::pair<std::string, std::string>> local_date_time(std::chrono::sys_seconds moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    // Only the main thread asks, so std::localtime's one shared result is safe here.
    const std::tm* local = std::localtime(&seconds);
    if (!local) return std::nullopt;
    char date[32], time[16];
    // strftime returns 0 when the text does not fit, and that is taken as no answer rather than a
    // cut-off date.
    if (!std::strftime(date, sizeof date, "%Y-%m-%d", local) ||
        !std::strftime(time, sizeof time, "%H:%M", local))
        return std::nullopt;
    return std::pair<std::string, std::string>(date, time);
}

// Only the upper bound gets an explicit "+", e.g. "-100 to +100"; least is printed as is.
std::string shift_range_text(int least, int most) {
    return fill_positional("(%s to %s: above 0 the cuts move later, below 0 earlier)",
                           {std::to_string(least), "+" + std::to_string(most)});
}

namespace {

// Only spaces and tabs are trimmed, on both ends.
desktop::ShiftVerdict verdict_of(const ShiftBounds& bounds, std::string_view text, int least, int most) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    desktop::ShiftVerdict verdict;
    const std::optional<long long> number = whole_number(trimmed);
    const std::vector<std::string> range{std::to_string(least), std::to_string(most)};
    // Empty text asks for a shift; other text that is not a number is quoted back in the refusal.
    if (!number) {
        verdict.refusal =
            trimmed.empty()
                ? fill_positional("Please enter a shift: a whole number of frames from %s to %s.", range)
                : fill_positional(
                      "\"%s\" is not a whole number of frames: please enter one "
                      "from %s to %s.",
                      {std::string(trimmed), range[0], range[1]});
        return verdict;
    }
    // The range is checked on the long long before the narrowing to int below, so a capped 10^12
    // value is refused here and never cast.
    if (*number < least || *number > most) {
        verdict.refusal =
            fill_positional("A shift of %s frames is too large: please enter one from %s to %s.",
                            {std::to_string(*number), range[0], range[1]});
        return verdict;
    }
    const int frames = static_cast<int>(*number);
    if (std::optional<std::string> refused = refusal_of(bounds, frames)) {
        verdict.refusal = std::move(*refused);
        return verdict;
    }
    verdict.frames = frames;
    // With no cuts the shift is accepted but no effect line is written.
    if (!bounds.has_cuts) return verdict;
    const std::int64_t first = bounds.first_frame;
    // The effect is told for cut 1, not the earliest cut: with cut 1 at 100 and -20, cut 1 starts
    // at frame 80's label instead of 100's.
    const std::string now = label_of(first, bounds.clock), then = label_of(first + frames, bounds.clock);
    verdict.effect = frames == 0  ? fill_positional("No shift: cut 1 starts at %s.", {now})
                     : frames > 0 ? fill_positional("%s frames later: cut 1 starts at %s instead of %s.",
                                                    {std::to_string(frames), then, now})
                                  : fill_positional("%s frames earlier: cut 1 starts at %s instead of %s.",
                                                    {std::to_string(-frames), then, now});
    return verdict;
}

}  // namespace

// Bounds are taken from the layout anew on each call.
desktop::ShiftVerdict shift_verdict(const TimelineLayout& layout, std::string_view text, int least,
                                    int most) {
    return verdict_of(bounds_of(layout), text, least, most);
}

std::string preparation_prompt_text(const PreparationFacts& facts) {
    // The user lays the tracks out by camera, whatever order the angles came in.
    std::vector<AngleLine> angles = facts.angles;
    std::stable_sort(angles.begin(), angles.end(),
                     [](const AngleLine& a, const AngleLine& b) { return a.camera < b.camera; });
    std::string lines;
    for (const AngleLine& angle : angles) {
        if (!lines.empty()) lines += '\n';
        // Each line reads like "Track Cam 2: please put clip a.mov  (Card1) (angle B)".
        lines += fill_positional(
            "Track Cam %s: please put clip %s",
            {std::to_string(angle.camera), angle.clip ? file_then_folder(*angle.clip) : _("no clip found")});
        lines += " " + fill_positional("(angle %s)", {angle.angle});
    }
    std::string cameras;
    for (int camera : facts.cameras) cameras += (cameras.empty() ? "" : ", ") + std::to_string(camera);
    // A one-record list with only a name attribute is built so the format name goes through the
    // same hint parsing.
    const std::string hint =
        facts.format_name
            ? EDIUS_SHOGUN::EDIUS_get_timeline_hints({AttributeRecord{{{"name", *facts.format_name}}}})
            : "";
    const bool drop = drops_frames(facts.frame.nominal_rate(), facts.timecode_format);
    // Both catalogue texts below are filled from this one set of named values, so either may use
    // any of them.
    const text::NamedValues values{
        {"project_settings", hint},
        {"track_assign", lines},
        {"timecode_start", shown_timecode(facts.timecode_start, drop)},
        {"timeline", facts.timeline},
        {"frame_rate", frame_rate_text(facts.frame)},
        {"timecode_format",
         drop ? _("drop frame: set the EDIUS project's timecode to drop frame") : _("non-drop frame")},
        {"cut_count", std::to_string(facts.cut_count)},
        {"first_cut", shown_timecode(facts.first_cut, drop)},
        {"last_cut", shown_timecode(facts.last_cut, drop)},
        {"cameras", cameras},
        {"not_transferred", std::to_string(facts.not_transferred)},
    };
    std::string details = fill_named("TIMELINE_DETAILS", values);
    // The count line is added only when some multicam clips were left out.
    if (facts.not_transferred > 0)
        details += "\n" + fill_positional("Multicam clips elsewhere in the file, not transferred: %s",
                                          {std::to_string(facts.not_transferred)});
    return details + "\n\n" + fill_named("Please open EDIUS. Create project", values);
}

desktop::PromptView preparation_view(const PreparationFacts& facts, const PromptOffer& offer) {
    desktop::PromptView view;
    view.title = _("Please read carefully");
    view.summary = preparation_prompt_text(facts);
    view.warnings = facts.warnings;
    view.strip = camera_strip(facts.layout);
    view.legend = camera_legend(facts);
    view.layout = layout_table(facts.layout);
    view.shift_label = _("Shift all cuts by");
    view.shift_unit = _("frames");
    // The range text and the check use the PromptView's own shift_min and shift_max, which this
    // function leaves as they are.
    view.shift_range = shift_range_text(view.shift_min, view.shift_max);
    // Bounds are captured by value, so the check does not refer back to facts after this returns.
    view.check_shift = [bounds = bounds_of(facts.layout), least = view.shift_min, most = view.shift_max](
                           const std::string& text) { return verdict_of(bounds, text, least, most); };
    if (offer.resume) {
        view.resume = resume_choice(facts, *offer.resume);
        // The field starts at the stopped transfer's shift, so continuing repeats it.
        view.shift_value = offer.resume->shift;
    }
    if (offer.write_layout) {
        view.summary +=
            "\n\n" +
            fill_named("IMPORT_LAYOUT_MSG",
                       {{"cameras", std::to_string(facts.cameras.empty() ? 0 : facts.cameras.back())},
                        {"button", _("Write layout file")}});
        view.write_layout_label = _("Write layout file");
        view.write_layout = offer.write_layout;
    }
    view.ok_label = _("OK");
    if (offer.export_only) view.export_only_label = _("Export only");
    view.cancel_label = _("Cancel");
    return view;
}

// Headings and swatches are left out; each row's cells are joined by " | ".
std::string prompt_console_text(const desktop::PromptView& view) {
    // In the dialog's order: the warnings come first.
    std::string text;
    for (const std::string& warning : view.warnings) text += warning + "\n";
    // The blank line after the warnings appears only when there were any.
    if (!text.empty()) text += "\n";
    text += view.summary;
    if (!view.layout.rows.empty()) text += "\n";
    for (const auto& row : view.layout.rows) {
        std::string line;
        for (const std::string& cell : row) line += (line.empty() ? "" : " | ") + cell;
        text += "\n" + line;
    }
    return text;
}

// Only AutomationError is caught; any other exception from the window count reaches the caller.
std::optional<std::string> editor_missing_warning(desktop::EditorAutomation& editor) {
    try {
        if (editor.count_windows(editor_title, editor_class) > 0) return std::nullopt;
    } catch (const desktop::AutomationError& failure) {
        // Not knowing is no warning: the connection after OK says what is wrong.
        console_line("editor not looked for:", failure.what());
        return std::nullopt;
    }
    return _("EDIUS is not open yet: please start it and prepare the project before you press OK.");
}

// Nothing is shown for one timeline, and an empty list is a fault rather than a cancel.
std::size_t choose_timeline(desktop::Dialogs& dialogs, const std::vector<TimelineOption>& timelines) {
    if (timelines.empty()) throw ProgramFault("choose_timeline: no timelines");
    if (timelines.size() == 1) return 0;
    desktop::TimelineChoice choice;
    choice.title = _("Choose the timeline");
    choice.text = _("CHOOSE_TIMELINE_MSG");
    choice.table.headings = {_("Kind"), _("Name"), _("Cuts"), _("Length")};
    for (const TimelineOption& timeline : timelines)
        choice.table.rows.push_back({timeline.compound_clip ? _("compound clip") : _("project"),
                                     timeline.name, std::to_string(timeline.cuts), timeline.length});
    choice.ok_label = _("OK");
    choice.cancel_label = _("Cancel");
    const std::optional<std::size_t> chosen = dialogs.choose_timeline(choice);
    // The chosen index is logged 1-based, as the dialog lists it.
    console_line("timeline", chosen ? std::to_string(*chosen + 1) : "Cancel");
    // An index beyond the list counts as Cancel, like no choice.
    if (!chosen || *chosen >= timelines.size()) throw QuietStop{exit_status::done};
    return *chosen;
}

desktop::PromptAnswer preparation_prompt(desktop::Dialogs& dialogs, desktop::EditorAutomation& editor,
                                         const PreparationFacts& facts, const PromptOffer& offer) {
    desktop::PromptView view = preparation_view(facts, offer);
    // The warning is added before the console print, so the console text includes it too.
    if (std::optional<std::string> missing = editor_missing_warning(editor)) {
        view.warnings.push_back(*missing);
        // The user may open EDIUS now and go on, without starting over.
        view.editor_check = desktop::EditorCheck{
            _("Check again"), [&editor] {
                std::optional<std::string> still = editor_missing_warning(editor);
                console_line("editor looked for again:", still ? "not open" : "open");
                if (still) return desktop::EditorLook{false, *still};
                return desktop::EditorLook{true, _("EDIUS is open now: prepare the project, then press OK.")};
            }};
    }
    // The whole text goes to the console before the dialog opens, so it is logged even if the
    // dialog fails.
    console_line(prompt_console_text(view));
    const desktop::PromptAnswer answer = dialogs.prompt(view);
    // Any button other than OK and Export only is logged as Cancel.
    const char* said = answer.button == desktop::PromptButton::ok            ? "OK"
                       : answer.button == desktop::PromptButton::export_only ? "Export only"
                                                                             : "Cancel";
    console_line("ret", said);
    // Only Cancel stops; OK and Export only both return the answer, with its shift, to the caller.
    if (answer.button == desktop::PromptButton::cancel) throw QuietStop{exit_status::done};
    return answer;
}

}  // namespace zelvane

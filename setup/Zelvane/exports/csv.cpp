// RFC 4180 rows of the cuts.
#include "csv.h"

#include <vector>

#include "cut_source.h"
#include "utf8_text.h"

namespace zelvane::exports {
namespace {

// Joins fields that have already passed through csv_field with commas and ends the row with CR LF,
// so the header and every cut row are escaped the same way; an empty vector gives only "\r\n".
std::string row(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csv_field(fields[i]);
    }
    return line + "\r\n";
}

}  // namespace

std::string csv_field(std::string_view field) {
    // The guard and the quoting test below both run on the text after clean_utf8, which is the
    // text that gets written.
    std::string text = clean_utf8(field);
    // The apostrophe goes in before the quoting test, so "-1,5" becomes "'-1,5" and is then quoted
    // as a whole: "\"'-1,5\"".
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Each quote is written twice inside the surrounding quotes, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string cuts_csv(const TimelineLayout& layout) {
    std::string text =
        row({"Number", "Timecode", "Camera", "Angle", "Clip file", "Source timecode", "Segment"});
    for (const CutPart& part : cut_parts(layout)) {
        const TimelineCut& cut = layout.cuts[part.cut];
        const ClipInstance* instance = part.instance;
        // The clip file and the source timecode are both left empty when the part has no instance
        // or its instance has no media.
        const bool clip = instance != nullptr && instance->media.has_value();
        text += row({std::to_string(part.cut + 1), edit_label(part.frame, layout.clock),
                     std::to_string(cut.camera), cut.angle, clip ? *instance->media : std::string(),
                     clip ? edit_label(source_frame_at(*instance, layout.clock, part.frame), instance->source)
                          : std::string(),
                     std::to_string(cut.segment)});
    }
    return text;
}

}  // namespace zelvane::exports

// An element's attributes in one string.
#include "attribute_record.h"
#include "text/error.h"

#include <stdexcept>

namespace zelvane {

// Each pair goes through add, so a NUL in any name or value makes the constructor throw Failure.
AttributeRecord::AttributeRecord(const std::vector<Attribute>& attributes) {
    for (const auto& [name, value] : attributes) add(name, value);
}

void AttributeRecord::reserve(std::size_t count, std::size_t bytes) {
    // The extra 2 * count holds the NUL that ends each name and each value; for example, 3
    // attributes of 40 bytes reserve 46 more bytes.
    text_.reserve(text_.size() + bytes + 2 * count);
}

void AttributeRecord::add(std::string_view name, std::string_view value) {
    // A NUL inside a name or value would split it and put every later pair out of step; the
    // message shows the name only up to its first NUL.
    if (name.find('\0') != std::string_view::npos || value.find('\0') != std::string_view::npos)
        throw Failure("a NUL in the attribute \"" + std::string(name.substr(0, name.find('\0'))) + "\"");
    text_.append(name).push_back('\0');
    text_.append(value).push_back('\0');
}

std::optional<std::string_view> AttributeRecord::find(std::string_view name) const {
    const std::string_view text(text_);
    for (std::size_t at = 0; at < text.size();) {
        // Each entry is name NUL value NUL, and add always writes both, so the next two NULs end
        // the name and then the value.
        const std::size_t name_end = text.find('\0', at);
        const std::size_t value_end = text.find('\0', name_end + 1);
        // The first attribute of that name wins, so a later duplicate is never returned.
        if (text.substr(at, name_end - at) == name)
            return text.substr(name_end + 1, value_end - name_end - 1);
        // For "id\0a\0ref\0r1\0", after "id" the scan moves to 5, where "ref" begins.
        at = value_end + 1;
    }
    return std::nullopt;
}

std::string AttributeRecord::at(std::string_view name) const {
    if (const auto value = find(name)) return std::string(*value);
    throw Failure("missing attribute \"" + std::string(name) + "\"");
}

std::vector<AttributeRecord::Attribute> AttributeRecord::attributes() const {
    std::vector<Attribute> result;
    const std::string_view text(text_);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t name_end = text.find('\0', at);
        const std::size_t value_end = text.find('\0', name_end + 1);
        // The views point into text_, so a later add that reallocates, or the record's end, leaves
        // them dangling.
        result.emplace_back(text.substr(at, name_end - at),
                            text.substr(name_end + 1, value_end - name_end - 1));
        at = value_end + 1;
    }
    return result;
}

std::string records_text(const std::vector<AttributeRecord>& records) {
    std::string text = "[";
    for (std::size_t r = 0; r < records.size(); ++r) {
        text += r ? ", {" : "{";
        const auto attributes = records[r].attributes();
        for (std::size_t a = 0; a < attributes.size(); ++a) {
            text += a ? ", '" : "'";
            // Names and values are written as they stand, with no quoting of quotes inside them.
            text.append(attributes[a].first).append("': '").append(attributes[a].second) += "'";
        }
        text += "}";
    }
    return text + "]";
}

}  // namespace zelvane

#pragma once
// The attributes of one XML element, as the reader hands them to the stages.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvane {

/// One XML element's attributes, in the element's attribute order. A file holds one record per
/// cut, so the record keeps its text in one string: each name and value ends with a NUL, which
/// XML cannot hold.
class AttributeRecord {
public:
    using Attribute = std::pair<std::string_view, std::string_view>;

    AttributeRecord() = default;
    /// Takes a list in braces, as the vector of pairs it replaces did: {{{"name", "Cam A"}}}.
    explicit(false) AttributeRecord(const std::vector<Attribute>& attributes);

    /// Makes room for `count` more attributes whose names and values take `bytes` in all, so that
    /// adding them allocates once and no more than they need.
    void reserve(std::size_t count, std::size_t bytes);
    /// Appends `name` with `value`; throws Failure for a NUL in either.
    void add(std::string_view name, std::string_view value);
    /// The value of the attribute `name`, or nothing when the element has none.
    std::optional<std::string_view> find(std::string_view name) const;
    /// The value of the attribute `name`; throws Failure naming it when missing.
    std::string at(std::string_view name) const;
    /// Every attribute, in order; the views point into this record.
    std::vector<Attribute> attributes() const;

private:
    std::string text_;
};

/// The records as one console value: [{'name': 'value', ...}, ...].
std::string records_text(const std::vector<AttributeRecord>& records);

}  // namespace zelvane

#pragma once
// A byte-level watch over the start tags of an XML document as it streams in, so that a tag too
// large for the parser to handle in time is refused before the parser sees it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvane {

/// The most attributes (namespace declarations included) one start tag may have.
inline constexpr std::size_t max_tag_attributes = 256;
/// The most bytes one start tag may take, from its '<' to its '>'.
inline constexpr std::size_t max_tag_bytes = 64 * 1024;

/// What is wrong with a start tag.
struct TagTooLarge {
    enum class Kind { attributes, length };
    Kind kind;
    std::uint64_t line = 1;  ///< the line the tag starts on
};

/// Follows the document's markup across chunks: start tags, end tags, comments, CDATA sections,
/// processing instructions and the document type declaration (with its internal subset), and
/// quoted attribute values in which '>' is text. UTF-16 and UTF-32, told by their byte order mark
/// or by the first character '<', are read in code units; every other encoding is read in bytes,
/// where the markup characters are ASCII. It checks only the sizes; the parser judges the rest.
class StartTagLimits {
public:
    /// Takes the next bytes of the document; the first too-large tag, once found, stays.
    std::optional<TagTooLarge> feed(std::string_view bytes);

private:
    enum class State {
        text,
        open,       // after '<'
        start_tag,  // in a start tag, outside quotes
        quoted,     // in a start tag's quoted value
        end_tag,    // in an end tag
        bang,       // after "<!": telling a comment, CDATA or a declaration
        comment,
        cdata,
        instruction,  // a processing instruction or the XML declaration
        declaration,  // <!DOCTYPE ...> and its internal subset
    };
    void learn_width(const unsigned char (&first)[4]);
    void feed_bytes(std::string_view bytes, std::size_t at);
    void feed_units(std::string_view bytes, std::size_t at);
    void unit(std::uint32_t c);
    void open_unit(std::uint32_t c);
    void bang_unit(std::uint32_t c);
    std::size_t skip_in_tag(std::string_view bytes, std::size_t at);
    void start_unit(std::uint32_t c);
    void declaration_unit(std::uint32_t c);
    void begin_declaration(std::uint32_t c);

    // How code units are made of bytes, known after the first bytes.
    std::size_t width_ = 0;  // 0 until known
    bool big_endian_ = false;
    unsigned char pending_[4] = {};
    std::size_t pending_size_ = 0;

    State state_ = State::text;
    std::optional<TagTooLarge> found_;
    std::uint64_t line_ = 1;
    std::uint64_t tag_line_ = 1;
    std::size_t tag_bytes_ = 0;
    std::size_t attributes_ = 0;
    std::uint32_t quote_ = 0;
    std::size_t run_ = 0;     // the '-' or ']' just before, or how much of "[CDATA[" matched
    bool bang_dash_ = false;  // "<!-" seen
    std::uint32_t previous_ = 0;
    // In a declaration: the quote it is in, how deep in '[' it is, and whether it is in a
    // comment of the internal subset (and how far into "<!--" it got).
    std::uint32_t declaration_quote_ = 0;
    std::size_t subset_depth_ = 0;
    std::size_t comment_open_ = 0;
    bool in_subset_comment_ = false;
};

}  // namespace zelvane

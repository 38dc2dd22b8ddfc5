// The start-tag watch: a small state machine over code units, carried across chunks.
#include "start_tag_limits.h"

#include <algorithm>
#include <cstring>

namespace zelvane {
namespace {

constexpr std::string_view cdata_open = "[CDATA[";

bool is_quote(std::uint32_t c) {
    return c == '"' || c == '\'';
}

}  // namespace

// The code unit width from the first four bytes: a byte order mark, or '<' in UTF-16/32.
void StartTagLimits::learn_width(const unsigned char (&b)[4]) {
    width_ = 1;
    if ((b[0] == 0xff && b[1] == 0xfe && b[2] == 0 && b[3] == 0) || (b[0] == '<' && !b[1] && !b[2] && !b[3]))
        width_ = 4;
    else if ((!b[0] && !b[1] && b[2] == 0xfe && b[3] == 0xff) || (!b[0] && !b[1] && !b[2] && b[3] == '<'))
        width_ = 4, big_endian_ = true;
    else if ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == '<' && !b[1] && b[2] == '?' && !b[3]))
        width_ = 2;
    else if ((b[0] == 0xfe && b[1] == 0xff) || (!b[0] && b[1] == '<' && !b[2] && b[3] == '?'))
        width_ = 2, big_endian_ = true;
}

std::optional<TagTooLarge> StartTagLimits::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (width_ == 0 && at < bytes.size()) {
        pending_[pending_size_++] = static_cast<unsigned char>(bytes[at++]);
        if (pending_size_ < 4) continue;
        unsigned char b[4];
        std::memcpy(b, pending_, sizeof b);
        learn_width(b);
        // The four bytes go through as whole units.
        const std::size_t held = pending_size_;
        pending_size_ = 0;
        const std::optional<TagTooLarge> found =
            feed(std::string_view(reinterpret_cast<const char*>(b), held));
        if (found) return found;
    }
    if (width_ == 1)
        feed_bytes(bytes, at);
    else
        feed_units(bytes, at);
    return found_;
}

// The bytes from `at` on, one a unit.
void StartTagLimits::feed_bytes(std::string_view bytes, std::size_t at) {
    while (at < bytes.size() && !found_) {
        // Plain text is most of a document: skip to the next '<' at once.
        if (state_ == State::text) {
            const char* from = bytes.data() + at;
            const void* next = std::memchr(from, '<', bytes.size() - at);
            const char* to = next ? static_cast<const char*>(next) : bytes.data() + bytes.size();
            line_ += static_cast<std::uint64_t>(std::count(from, to, '\n'));
            at = static_cast<std::size_t>(to - bytes.data());
            if (!next) break;
        }
        if (state_ == State::quoted || state_ == State::start_tag) {
            at = skip_in_tag(bytes, at);
            if (found_ || at == bytes.size()) break;
        }
        unit(static_cast<unsigned char>(bytes[at++]));
    }
}

// The bytes from `at` on in units of width_ bytes, a unit that a chunk splits held until it is whole.
void StartTagLimits::feed_units(std::string_view bytes, std::size_t at) {
    while (at < bytes.size() && !found_) {
        pending_[pending_size_++] = static_cast<unsigned char>(bytes[at++]);
        if (pending_size_ < width_) continue;
        std::uint32_t c = 0;
        for (std::size_t i = 0; i < width_; ++i)
            c |= std::uint32_t{pending_[big_endian_ ? width_ - 1 - i : i]} << (8 * i);
        pending_size_ = 0;
        unit(c);
    }
}

// Inside a start tag, in bytes: jumps over what changes nothing but the length and the line (a
// quoted value up to its quote, names and spaces up to the next quote, '=' or '>'), stopping at
// the limit. Returns where the next unit that matters is.
std::size_t StartTagLimits::skip_in_tag(std::string_view bytes, std::size_t at) {
    const std::size_t room = max_tag_bytes >= tag_bytes_ ? max_tag_bytes - tag_bytes_ : 0;
    const std::size_t end = std::min(bytes.size(), at + room + 1);
    std::size_t next = at;
    if (state_ == State::quoted) {
        const void* quote = std::memchr(bytes.data() + at, static_cast<int>(quote_), end - at);
        next = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - bytes.data()) : end;
    } else {
        while (next < end) {
            const char c = bytes[next];
            if (c == '"' || c == '\'' || c == '=' || c == '>') break;
            ++next;
        }
    }
    line_ += static_cast<std::uint64_t>(std::count(bytes.data() + at, bytes.data() + next, '\n'));
    tag_bytes_ += next - at;
    if (tag_bytes_ > max_tag_bytes) found_ = TagTooLarge{TagTooLarge::Kind::length, tag_line_};
    return next;
}

void StartTagLimits::unit(std::uint32_t c) {
    if (c == '\n') ++line_;
    switch (state_) {
        case State::text:
            if (c == '<') {
                state_ = State::open;
                tag_line_ = line_;
                tag_bytes_ = width_;
            }
            break;
        case State::open:
            open_unit(c);
            break;
        case State::start_tag:
        case State::quoted:
            start_unit(c);
            break;
        case State::end_tag:
            if (c == '>') state_ = State::text;
            break;
        case State::bang:
            bang_unit(c);
            break;
        case State::comment:
            if (c == '>' && run_ >= 2) state_ = State::text;
            run_ = c == '-' ? run_ + 1 : 0;
            break;
        case State::cdata:
            if (c == '>' && run_ >= 2) state_ = State::text;
            run_ = c == ']' ? run_ + 1 : 0;
            break;
        case State::instruction:
            if (c == '>' && previous_ == '?') state_ = State::text;
            previous_ = c;
            break;
        case State::declaration:
            declaration_unit(c);
            break;
    }
}

// The unit after '<'.
void StartTagLimits::open_unit(std::uint32_t c) {
    if (c == '/') {
        state_ = State::end_tag;
    } else if (c == '!') {
        state_ = State::bang;
        run_ = 0;
        bang_dash_ = false;
    } else if (c == '?') {
        state_ = State::instruction;
        previous_ = 0;
    } else {
        state_ = State::start_tag;
        attributes_ = 0;
        start_unit(c);
    }
}

// After "<!": "<!--" opens a comment, "<![CDATA[" a CDATA section, anything else a declaration.
void StartTagLimits::bang_unit(std::uint32_t c) {
    if (run_ == 0 && c == '-' && !bang_dash_) {
        bang_dash_ = true;
    } else if (bang_dash_) {
        if (c == '-') {
            state_ = State::comment;
            run_ = 0;
        } else {
            begin_declaration(c);
        }
    } else if (c == static_cast<unsigned char>(cdata_open[run_])) {
        if (++run_ == cdata_open.size()) {
            state_ = State::cdata;
            run_ = 0;
        }
    } else {
        begin_declaration(c);
    }
}

void StartTagLimits::begin_declaration(std::uint32_t c) {
    state_ = State::declaration;
    declaration_quote_ = 0;
    subset_depth_ = 0;
    comment_open_ = 0;
    in_subset_comment_ = false;
    run_ = 0;
    declaration_unit(c);
}

// A start tag's own units: its length, its attributes (one '=' each, outside quotes) and its end.
void StartTagLimits::start_unit(std::uint32_t c) {
    tag_bytes_ += width_;
    if (tag_bytes_ > max_tag_bytes) {
        found_ = TagTooLarge{TagTooLarge::Kind::length, tag_line_};
        return;
    }
    if (state_ == State::quoted) {
        if (c == quote_) state_ = State::start_tag;
        return;
    }
    if (is_quote(c)) {
        state_ = State::quoted;
        quote_ = c;
    } else if (c == '=') {
        if (++attributes_ > max_tag_attributes)
            found_ = TagTooLarge{TagTooLarge::Kind::attributes, tag_line_};
    } else if (c == '>') {
        state_ = State::text;
    }
}

// The document type declaration: quoted literals, the internal subset in '[' ']', and the
// subset's comments and processing instructions, where quotes and '>' are text.
void StartTagLimits::declaration_unit(std::uint32_t c) {
    if (in_subset_comment_) {
        if (c == '>' && run_ >= 2) in_subset_comment_ = false;
        run_ = c == '-' ? run_ + 1 : 0;
        return;
    }
    if (comment_open_ == 5) {  // in a processing instruction of the subset
        if (c == '>' && previous_ == '?') comment_open_ = 0;
        previous_ = c;
        return;
    }
    if (declaration_quote_) {
        if (c == declaration_quote_) declaration_quote_ = 0;
        return;
    }
    // How far into "<!--" (or "<?") the subset is.
    if (comment_open_ == 1 && c == '?') {
        comment_open_ = 5;
        previous_ = 0;
        return;
    }
    if ((comment_open_ == 1 && c == '!') || ((comment_open_ == 2 || comment_open_ == 3) && c == '-')) {
        if (++comment_open_ == 4) {
            in_subset_comment_ = true;
            comment_open_ = 0;
            run_ = 0;
        }
        return;
    }
    comment_open_ = c == '<' && subset_depth_ > 0 ? 1 : 0;
    if (is_quote(c))
        declaration_quote_ = c;
    else if (c == '[')
        ++subset_depth_;
    else if (c == ']' && subset_depth_ > 0)
        --subset_depth_;
    else if (c == '>' && subset_depth_ == 0)
        state_ = State::text;
}

}  // namespace zelvane

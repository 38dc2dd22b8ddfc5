// The printf-style formatter: whatever the text, text::placeholders() and the two fillers agree on
// which texts are well-formed, and a well-formed text filled with as many values as it asks
// for keeps every value in order.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/text_format.h"

namespace {

using text::FormatError;

// A value that cannot arise from the text by itself.
std::string marker(std::size_t i) {
    // The index sits between two control bytes, so no marker can occur inside another: "\x011\x02"
    // is not part of "\x0110\x02", because after the "1" comes "0" rather than the closing byte.
    // That lets the order check below find each value without false matches.
    return "\x01" + std::to_string(i) + "\x02";
}

// Only text::FormatError counts as a refusal. Any other exception leaves this helper, and
// libFuzzer then reports the input as a crash.
bool throws(auto call) {
    try {
        call();
        return false;
    } catch (const text::FormatError&) {
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> found;
    // A text that placeholders() refuses must be refused by both fillers too, whatever values they
    // are given.
    if (throws([&] { found = text::placeholders(text); })) {
        fuzz::check(throws([&] { text::format_positional(text, {"x"}); }),
                    "positional fill of a broken text");
        fuzz::check(throws([&] { text::format_named(text, {{"x", "y"}}); }), "named fill of a broken text");
        return 0;
    }
    std::size_t positional = 0;
    text::NamedValues named;
    // Each entry is "%s" or "%(name)s". substr(2, size - 4) strips "%(" and ")s", so "%(cut)s"
    // (size 7) gives substr(2, 3) = "cut".
    for (const std::string& placeholder : found) {
        if (placeholder == "%s")
            ++positional;
        else
            named[placeholder.substr(2, placeholder.size() - 4)] = marker(named.size());
    }
    // A text that mixes both kinds must be refused by the named filler.
    if (positional > 0 && !named.empty()) {
        fuzz::check(throws([&] { text::format_named(text, named); }), "mixed text filled by name");
        return 0;
    }
    // With only "%s" placeholders, or none, each marker must appear after the end of the one
    // before it, which proves the values keep their order.
    if (named.empty()) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < positional; ++i) values.push_back(marker(i));
        const std::string filled = text::format_positional(text, values);
        std::size_t at = 0;
        for (const std::string& value : values) {
            at = filled.find(value, at);
            fuzz::check(at != std::string::npos, "a positional value is missing or out of order");
            at += value.size();
        }
        // One value too many must throw, and so must one too few.
        values.push_back("extra");
        fuzz::check(throws([&] { text::format_positional(text, values); }), "too many values accepted");
        if (positional > 0) {
            values.resize(positional - 1);
            fuzz::check(throws([&] { text::format_positional(text, values); }), "too few values accepted");
        } else {
            // For a text with no placeholders at all, both fillers must give the same result.
            fuzz::check(filled == text::format_named(text, {}), "the fillers disagree on a plain text");
        }
        return 0;
    }
    // Every marker must appear, and leaving out any one name must make the fill throw.
    const std::string filled = text::format_named(text, named);
    for (const auto& [name, value] : named)
        fuzz::check(filled.find(value) != std::string::npos, "a named value is missing");
    text::NamedValues fewer = named;
    fewer.erase(fewer.begin());
    fuzz::check(throws([&] { text::format_named(text, fewer); }), "a missing name accepted");
    return 0;
}

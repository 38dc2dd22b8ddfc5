#pragma once
// Binds the message lookup `_` to a few texts for a test's lifetime; other keys come back as
// themselves, as from a catalogue that does not define them.
#include <functional>
#include <map>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "Zelvane/base/messages.h"

namespace fakes {

using Texts = std::map<std::string, std::string, std::less<>>;

struct BoundCatalogue {
    explicit BoundCatalogue(Texts texts) {
        zelvane::bind_message_lookup(
            [texts = std::move(texts)](std::string_view key, const std::source_location&) {
                auto found = texts.find(key);
                return found == texts.end() ? std::string(key) : found->second;
            });
    }
    ~BoundCatalogue() { zelvane::bind_message_lookup({}); }
    BoundCatalogue(const BoundCatalogue&) = delete;
    BoundCatalogue& operator=(const BoundCatalogue&) = delete;
};

}  // namespace fakes

// The Windows language-identifier table the language guess maps the UI language with.
#include <gtest/gtest.h>

#include <regex>

#include "text/language_ids.h"

namespace {

// Each identifier is matched whole, sublanguage bits included: 0x0409 and 0x0809 give en_US and
// en_GB, while 0x040A and 0x0C0A both give es_ES.
TEST(LanguageIds, MapsKnownIdentifiers) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0x0407, "de_DE"}, {0x0409, "en_US"}, {0x0809, "en_GB"},  {0x040A, "es_ES"}, {0x0C0A, "es_ES"},
        {0x040C, "fr_FR"}, {0x0410, "it_IT"}, {0x0413, "nl_NL"},  {0x0813, "nl_BE"}, {0x0416, "pt_BR"},
        {0x0816, "pt_PT"}, {0x0807, "de_CH"}, {0x0464, "fil_PH"},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(text::locale_name_for_langid(id), name) << std::hex << id;
}

TEST(LanguageIds, UnknownIdentifiersHaveNoName) {
    // An unknown identifier yields nullopt rather than an empty or fallback name, at both ends of
    // the range too.
    for (std::uint16_t id : {0x0000, 0x0400, 0x0800, 0x7F7F, 0xFFFF})
        EXPECT_EQ(text::locale_name_for_langid(id), std::nullopt) << std::hex << id;
}

TEST(LanguageIds, EveryNameIsLanguageUnderscoreCountry) {
    const std::regex form("[a-z]{2,3}_[A-Z]{2}");
    int named = 0;
    // An unsigned counter reaches 0xFFFF and stops, where a std::uint16_t counter would wrap to
    // zero and never end.
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        std::optional<std::string> name = text::locale_name_for_langid(static_cast<std::uint16_t>(id));
        if (!name) continue;
        ++named;
        EXPECT_TRUE(std::regex_match(*name, form)) << std::hex << id << " " << *name;
    }
    // Guards against an empty table, under which the format check above would pass without
    // checking anything.
    EXPECT_GT(named, 100);
}

}  // namespace

// The LOCALE value of the entry shell, from every form of locale name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "language_country.h"

namespace {

struct LocaleCase {
    const char* what;
    std::optional<std::string> locale;
    std::optional<std::string> expected;
};

class LanguageCountry : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageCountry, KeepsLanguageAndCountryOnly) {
    EXPECT_EQ(entry::language_country(GetParam().locale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entry, LanguageCountry,
    testing::Values(LocaleCase{"Neither", "de_DE", "de_DE"}, LocaleCase{"NoCodeset", "de_DE@euro", "de_DE"},
                    LocaleCase{"NoModifier", "de_DE.UTF-8", "de_DE"},
                    LocaleCase{"Both", "de_DE.UTF-8@euro", "de_DE"},
                    // A dot inside the modifier is not a codeset.
                    LocaleCase{"ModifierWithDot", "sr_RS@latin.x", "sr_RS"},
                    LocaleCase{"LanguageOnly", "C", "C"}, LocaleCase{"OnlyACodeset", ".UTF-8", std::nullopt},
                    LocaleCase{"Empty", "", std::nullopt}, LocaleCase{"Absent", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<LocaleCase>& row) { return row.param.what; });

}  // namespace

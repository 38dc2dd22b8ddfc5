// The process default locale: which variable answers, what the C++ library's name gives when none
// does, and the names that name no language; the language part of a locale name.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "text/process_locale.h"

namespace {

struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> system;  ///< std::locale("").name(); nullopt: the library refuses
    std::optional<std::string> locale;
};

std::optional<std::string> locale_of(const Case& c) {
    const auto lookup = [&](const char* name) -> const char* {
        auto found = c.env.find(name);
        return found == c.env.end() ? nullptr : found->second.c_str();
    };
    return text::process_locale_name(lookup, [&] { return c.system; });
}

TEST(ProcessLocale, TakesTheFirstVariableSetAndRefusesTheCLocale) {
    const Case cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "C", "de_DE.UTF-8"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}}, "C", "it_IT"},
        {{{"LANG", "nl_NL.UTF-8"}}, "C", "nl_NL.UTF-8"},
        {{{"LANG", "sr_RS@latin"}}, "C", "sr_RS@latin"},
        // The first variable set decides, also when it names no language.
        {{{"LC_ALL", "C"}, {"LANG", "de_DE"}}, "de_DE", std::nullopt},
        {{{"LANG", "POSIX"}}, "C", std::nullopt},
        {{{"LC_ALL", "C.UTF-8"}}, "C", std::nullopt},
        {{{"LC_MESSAGES", "C@euro"}, {"LANG", "de_DE"}}, "C", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string env;
        for (const auto& [name, value] : c.env) env += name + "=" + value + " ";
        EXPECT_EQ(locale_of(c), c.locale) << env;
    }
}

TEST(ProcessLocale, WithoutVariablesTheLibrarysMessagesLocaleAnswers) {
    const Case cases[] = {
        {{}, "de_DE.UTF-8", "de_DE.UTF-8"},
        {{{"LC_ALL", ""}, {"LANG", ""}}, "pt_BR", "pt_BR"},
        // Categories that differ: the messages category is the language's.
        {{}, "LC_CTYPE=de_DE.UTF-8;LC_NUMERIC=C;LC_MESSAGES=fr_FR.UTF-8;LC_PAPER=C", "fr_FR.UTF-8"},
        {{}, "LC_CTYPE=de_DE.UTF-8;LC_PAPER=C;LC_MESSAGES=es_ES", "es_ES"},
        {{}, "LC_CTYPE=de_DE.UTF-8;LC_MESSAGES=C;LC_PAPER=de_DE.UTF-8", std::nullopt},
        {{}, "LC_CTYPE=de_DE.UTF-8;LC_NUMERIC=C", std::nullopt},
        {{}, "C", std::nullopt},
        {{}, "C@euro", std::nullopt},
        {{}, "*", std::nullopt},
        {{}, "", std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(locale_of(c), c.locale) << c.system.value_or("(refused)");
}

TEST(LanguagePart, EndsAtTheTerritoryTheCodesetOrTheModifier) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"de@euro", "de"}, {"it.UTF-8", "it"}, {"sr_RS@latin", "sr"},
        {"pt", "pt"},          {"_US", ""},       {".UTF-8", ""},     {"", ""},
    };
    for (const auto& [name, language] : cases) EXPECT_EQ(text::language_part(name), language) << name;
}

}  // namespace

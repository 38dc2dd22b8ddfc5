// The language choice: the catalogue's language when none is given, from the UI language, then
// from the process locale, else English.
#include "text/language_ids.h"
#include "text/process_locale.h"
#include "translator/translator.h"

namespace translator {

std::string Translator::guess_locale() const {
    try {
        if (std::optional<std::uint16_t> id = probe_->ui_language_id()) {
            if (std::optional<std::string> name = text::locale_name_for_langid(*id)) {
                std::string language = text::language_part(*name);
                return language.empty() ? "en" : language;
            }
        }
    } catch (const std::exception&) {
        // No UI language: the process locale answers instead.
    }
    try {
        if (std::optional<std::string> name = probe_->process_locale()) {
            std::string language = text::language_part(*name);
            return language.empty() ? "en" : language;
        }
    } catch (const std::exception&) {
        // Nothing to go on: English.
    }
    return "en";
}

}  // namespace translator

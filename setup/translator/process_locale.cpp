// The built-in LocaleProbe: no UI language of its own, the process locale from the environment.
#include <cstdlib>
#include <locale>

#include "translator/translator.h"

namespace translator {
namespace {

bool is_no_locale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.") || name.starts_with("C@");
}

class ProcessLocaleProbe final : public LocaleProbe {
public:
    std::optional<std::uint16_t> ui_language_id() const override { return std::nullopt; }

    std::optional<std::string> process_locale() const override {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') {
                std::string name = value;
                if (is_no_locale(name)) return std::nullopt;
                return name;
            }
        }
        try {
            std::string name = std::locale("").name();
            // A mixed locale names each category ("LC_CTYPE=...;..."): no single answer.
            if (is_no_locale(name) || name.find('=') != std::string::npos) return std::nullopt;
            return name;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

}  // namespace

std::shared_ptr<const LocaleProbe> process_locale_probe() {
    return std::make_shared<ProcessLocaleProbe>();
}

}  // namespace translator

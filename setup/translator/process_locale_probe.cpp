// The built-in LocaleProbe: no UI language of its own, the process locale from the environment.
#include "text/process_locale.h"
#include "translator/translator.h"

namespace translator {
namespace {

class ProcessLocaleProbe final : public LocaleProbe {
public:
    std::optional<std::uint16_t> ui_language_id() const override { return std::nullopt; }
    std::optional<std::string> process_locale() const override { return text::process_locale_name(); }
};

}  // namespace

std::shared_ptr<const LocaleProbe> process_locale_probe() {
    return std::make_shared<ProcessLocaleProbe>();
}

}  // namespace translator

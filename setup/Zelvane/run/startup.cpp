// Start-up of the main module.
#include "startup.h"

#include <filesystem>

#include "Zelvane/base/console.h"
#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "desktop/wx/gui_application.h"
#include "program_layout.h"
#include "translator/translator.h"

namespace zelvane {
namespace {

// The catalogue asks the system for the user's language through its own seam.
class SystemLocale final : public translator::LocaleProbe {
public:
    explicit SystemLocale(std::shared_ptr<const desktop::SystemInfo> system) : system_(std::move(system)) {}
    std::optional<std::uint16_t> ui_language_id() const override { return system_->ui_language_id(); }
    std::optional<std::string> process_locale() const override { return system_->process_locale(); }

private:
    std::shared_ptr<const desktop::SystemInfo> system_;
};

}  // namespace

void startup(std::shared_ptr<const desktop::SystemInfo> system, const std::filesystem::path& program) {
    console_line("Debug:", flag_text(DEBUG));

    desktop::ensure_gui_application();

    LOCALE_FOLDER = locale_folder(FROZEN, program);

    // The one catalogue of the program; it lives until the program ends, as `_` may be asked late.
    static std::unique_ptr<translator::Translator> catalogue;
    translator::Translator::Options options;
    options.folder = LOCALE_FOLDER;
    options.locale_probe = std::make_shared<SystemLocale>(std::move(system));
    catalogue = std::make_unique<translator::Translator>(std::move(options));
    translator::Translator* lookup = catalogue.get();
    bind_message_lookup([lookup](std::string_view key, const std::source_location& where) {
        return lookup->gettext(key, nullptr, where);
    });
}

}  // namespace zelvane

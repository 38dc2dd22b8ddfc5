#pragma once
// Facts about the user's system that the program reports or uses to pick its language.
#include <filesystem>
#include <optional>
#include <string>

#include "translator/locale_probe.h"

namespace desktop {

class SystemInfo : public translator::LocaleProbe {
public:
    /// Whether the user runs with administrator rights (IsUserAnAdmin; euid 0 on X11).
    virtual bool is_admin() const = 0;
    /// The user's documents folder, where files go when the working directory takes none
    /// (the Known Folder Documents; XDG_DOCUMENTS_DIR, else $HOME); nullopt when there is none.
    virtual std::optional<std::filesystem::path> documents_folder() const = 0;
};

}  // namespace desktop

#pragma once
// Facts about the user's system that the program reports or uses to pick its language.
#include <optional>
#include <string>

#include "translator/locale_probe.h"

namespace desktop {

class SystemInfo : public translator::LocaleProbe {
public:
    /// Whether the user runs with administrator rights (IsUserAnAdmin; euid 0 on X11).
    virtual bool is_admin() const = 0;
};

}  // namespace desktop

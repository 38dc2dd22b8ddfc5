#include "translator/catalogue_log.h"

#include <spdlog/spdlog.h>

#include "translator/text_format.h"

namespace translator::log {

std::shared_ptr<spdlog::logger> logger() {
    if (auto existing = spdlog::get("translator")) return existing;
    auto created = std::make_shared<spdlog::logger>("translator");
    try {
        spdlog::register_logger(created);
    } catch (const spdlog::spdlog_ex&) {
        // Someone registered it in the meantime: use theirs.
        if (auto existing = spdlog::get("translator")) return existing;
    }
    return created;
}

void write(spdlog::level::level_enum level, std::string_view pattern,
           const std::vector<std::string>& values) {
    std::shared_ptr<spdlog::logger> target = logger();
    if (!target->should_log(level)) return;
    std::string text = format_positional(pattern, values);
    target->log(level, spdlog::string_view_t(text.data(), text.size()));
}

}  // namespace translator::log

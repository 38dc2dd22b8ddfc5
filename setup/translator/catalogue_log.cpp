// The catalogue's log lines on the "translator" logger.
#include "translator/catalogue_log.h"

#include <spdlog/spdlog.h>

#include "text/text_format.h"

namespace translator::log {

std::shared_ptr<spdlog::logger> logger() {
    if (auto existing = spdlog::get("translator")) return existing;
    auto created = std::make_shared<spdlog::logger>("translator");
    // Nobody has set a level: no threshold of its own, every line goes on to whatever sinks
    // someone attaches (which is also why the start line takes its debug form then).
    created->set_level(spdlog::level::trace);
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
    if (!target->should_log(level) || target->sinks().empty()) return;
    std::string text = text::format_positional(pattern, values);
    target->log(level, spdlog::string_view_t(text.data(), text.size()));
}

}  // namespace translator::log

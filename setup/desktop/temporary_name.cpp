// The names of temporary files: the file's own name and a random part no one else can guess.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "desktop/text_file.h"

namespace desktop {

std::string random_name_suffix() {
    // random_device reads the system's source (getrandom, or rand_s on Windows) on every call.
    std::random_device source;
    const std::uint64_t bits = (std::uint64_t{source()} << 32) ^ source();
    static const char digits[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (std::size_t i = 0; i < suffix.size(); ++i) suffix[i] = digits[(bits >> (4 * i)) & 0xf];
    return suffix;
}

std::string temporary_name(std::string_view name, std::string_view suffix) {
    std::string temporary(name);
    temporary += ".tmp.";
    temporary += suffix;
    return temporary;
}

}  // namespace desktop

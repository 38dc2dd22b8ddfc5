// Text files as Linux programs expect them: UTF-8 and LF.
#include "desktop/text_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "text/utf8_path.h"

namespace desktop {

// Linux desktops use UTF-8 and "\n", so the text goes out unchanged.
void write_system_text_file(const std::filesystem::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out)
        throw std::system_error(errno, std::generic_category(), "cannot write " + text::path_utf8(file));
}

std::string system_text_bytes(std::string_view text) {
    return std::string(text);
}

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(),
                                "cannot rename " + text::path_utf8(from) + " to " + text::path_utf8(to));
}

}  // namespace desktop

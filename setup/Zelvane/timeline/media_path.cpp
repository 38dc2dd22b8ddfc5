// file:// URLs to local paths.
#include "media_path.h"

#include <optional>

#include "text/ascii_case.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// %XX becomes its byte; a "%" without two hex digits, and "%00", which no path can hold, stay.
std::string percent_decoded(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_digit(text[i + 1]);
            const auto low = hex_digit(text[i + 2]);
            if (high && low && (*high | *low) != 0) {
                result += static_cast<char>(*high * 16 + *low);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "C:/..." or "C|/..." (the old form), and a bare "C:".
bool starts_with_drive(std::string_view path) {
    return path.size() >= 2 && is_letter(path[0]) && (path[1] == ':' || path[1] == '|') &&
           (path.size() == 2 || path[2] == '/');
}

std::string backslashed(std::string text) {
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// "/a", "\\srv", "C:\a", "C:/a" and "C:a" (which names the drive's own folder, not ours).
bool is_absolute(std::string_view path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() >= 2 && is_letter(path[0]) && path[1] == ':');
}

// "http:", "smb:": a scheme of two characters or more (one is a drive letter).
bool has_scheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !is_letter(text[0])) return false;
    for (char c : text.substr(0, colon))
        if (!is_letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    return true;
}

}  // namespace

std::string local_path(std::string_view url) {
    if (url.size() < 5 || text::ascii_lower(url.substr(0, 5)) != "file:") return std::string(url);
    std::string_view rest = url.substr(5);
    // A query or a fragment is no part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view host;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        host = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (text::ascii_lower(host) == "localhost") host = {};
    }
    std::string path = percent_decoded(rest);
    if (!host.empty()) return "\\\\" + percent_decoded(host) + backslashed(path);
    // A share in the path, after an empty or local host: "file:////srv/s", "file://localhost//srv/s".
    if (path.size() > 2 && path[0] == '/' && path[1] == '/' && path[2] != '/') return backslashed(path);
    if (!path.empty() && path[0] == '/' && starts_with_drive(std::string_view(path).substr(1))) {
        path.erase(0, 1);
        path[1] = ':';
        return backslashed(path.size() == 2 ? path + "/" : path);
    }
    return path;
}

std::string media_file(std::string_view src, std::string_view folder) {
    const bool file_url = src.size() >= 5 && text::ascii_lower(src.substr(0, 5)) == "file:";
    if (!file_url && (is_absolute(src) || has_scheme(src))) return std::string(src);
    std::string path = file_url ? local_path(src) : percent_decoded(src);
    if (is_absolute(path) || folder.empty()) return path;
    return text::path_utf8((text::utf8_path(folder) / text::utf8_path(path)).lexically_normal());
}

MediaPath media_path(std::string_view url) {
    MediaPath result;
    result.path = local_path(url);
    const std::size_t last = result.path.find_last_of("/\\");
    if (last == std::string::npos) {
        result.file_name = result.path;
        return result;
    }
    result.file_name = result.path.substr(last + 1);
    result.folder = result.path.substr(0, last);
    // The root keeps its separator: "/" and "C:\" are folders, "" and "C:" are not.
    if (result.folder.empty() || (result.folder.size() == 2 && result.folder[1] == ':'))
        result.folder = result.path.substr(0, last + 1);
    return result;
}

}  // namespace zelvane

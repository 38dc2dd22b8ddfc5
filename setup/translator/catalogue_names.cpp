// The names of temporary files: a random suffix nobody can guess ahead, and the pattern by which
// leftovers of this program are told from anything else in the folder.
#include <algorithm>
#include <random>

#include "translator/catalogue_disk.h"

namespace translator::disk {

std::string random_suffix() {
    static constexpr char kDigits[] = "0123456789abcdef";
    // std::random_device reads the system's random source (getrandom, rand_s) on every call.
    std::random_device source;
    std::string suffix;
    while (suffix.size() < 16) {
        unsigned bits = source();
        for (int i = 0; i < 8 && suffix.size() < 16; ++i, bits >>= 4) suffix += kDigits[bits & 0xF];
    }
    return suffix;
}

bool is_temporary_name(std::string_view name) {
    const std::size_t at = name.rfind(".tmp.");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view suffix = name.substr(at + 5);
    auto all = [&](auto pick) { return !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), pick); };
    const bool decimal = all([](char c) { return c >= '0' && c <= '9'; });
    const bool random =
        suffix.size() == 16 && all([](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    return decimal || random;
}

std::unique_ptr<CatalogueLock> lock_folder(const std::filesystem::path& folder,
                                           std::chrono::milliseconds wait) {
    return Folder::open(folder)->lock(wait);
}

}  // namespace translator::disk

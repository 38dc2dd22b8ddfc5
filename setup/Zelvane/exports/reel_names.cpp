// Reel names, unique per media file, from the files' names.
#include "reel_names.h"

#include <set>

#include "cut_source.h"
#include "utf8_text.h"

namespace zelvane::exports {
namespace {

// Caps the reel and every numbered variant of it.
constexpr std::size_t reel_length = 8;

}  // namespace

std::string reel_base(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    // A dot at the start is not an extension: ".mov" is kept whole and gives "MOV".
    // "A001.clip.mov" loses only ".mov" and gives "A001CLIP".
    if (dot != std::string_view::npos && dot > 0) file_name = file_name.substr(0, dot);
    std::string reel;
    for (char c : ascii_fold(file_name)) {
        if (reel.size() == reel_length) break;
        // A lower-case letter is added once, upper-cased; the check below sees it still lower-case
        // and skips it.
        if (c >= 'a' && c <= 'z') reel += static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) reel += c;
    }
    return reel.empty() ? "CLIP" : reel;
}

std::map<std::string, std::string> reel_names(const TimelineLayout& layout) {
    std::map<std::string, std::string> reels;
    // Reserved reels start out taken, so a file named "BL.mov" gets "BL2".
    std::set<std::string> taken{std::string(black_reel), "AX"};
    for (const ClipInstance& instance : layout.instances) {
        if (!instance.media || reels.count(*instance.media) != 0) continue;
        const std::string base = reel_base(file_name_of(*instance.media));
        std::string reel = base;
        // The base is cut so the number fits in eight: "CAMERAAB" taken gives "CAMERAA2".
        for (int n = 2; taken.count(reel) != 0; ++n) {
            const std::string number = std::to_string(n);
            reel = base.substr(0, reel_length - number.size()) + number;
        }
        taken.insert(reel);
        reels.emplace(*instance.media, reel);
    }
    return reels;
}

}  // namespace zelvane::exports

// Catalogue lookups per second on the shipped default.xml and de.xml, with the read cache off and
// on, and the time a lookup takes over hostile catalogue files: 200 000 attributes on one entry,
// 4 000 entity references in a text, 300 MB of text and a sparse default.xml of 3 GB.
// bench_catalogue [seconds per figure]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "translator/translator.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void lookups_per_second(const fs::path& folder, bool cache, double seconds) {
    translator::Translator t({.folder = folder, .locale = "de", .candidates = false, .cache = cache});
    const std::vector<std::string> keys = {"Welcome", "Error", "Finished", "Open Log", "Exit"};
    std::size_t lookups = 0;
    std::size_t found = 0;
    const auto start = Clock::now();
    while (seconds_since(start) < seconds) {
        for (const std::string& key : keys) found += t.gettext(key) != key ? 1 : 0;
        lookups += keys.size();
    }
    std::printf("figures: gettext cache=%s lookups=%zu seconds=%.2f lookups per second=%.0f translated=%zu\n",
                cache ? "on" : "off", lookups, seconds_since(start),
                static_cast<double>(lookups) / seconds_since(start), found);
}

// One lookup with `file` in place of de.xml (or default.xml), timed from the construction.
void hostile(const char* what, const fs::path& folder, const std::string& name, const std::string& content,
             std::uint64_t sparse_size = 0) {
    const std::string saved = read(folder / name);
    write(folder / name, content);
    if (sparse_size != 0 && ::truncate((folder / name).c_str(), static_cast<off_t>(sparse_size)) != 0)
        std::perror("truncate");
    const auto start = Clock::now();
    std::string text;
    {
        translator::Translator t({.folder = folder, .locale = "de", .candidates = false});
        text = t.gettext("Welcome");
    }
    std::printf("figures: %s: construction and one gettext seconds=%.3f gave \"%s\"\n", what,
                seconds_since(start), text.c_str());
    write(folder / name, saved);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const fs::path folder = fs::temp_directory_path() / ("zv_bench_catalogue_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* name : {"default.xml", "de.xml"})
        fs::copy_file(fs::path(ZV_TRANSLATIONS) / name, folder / name, fs::copy_options::overwrite_existing);

    lookups_per_second(folder, false, seconds);
    lookups_per_second(folder, true, seconds);

    std::string attributes = "<translations><meta></meta><text><entry value=\"Welcome\"";
    for (int i = 0; i < 200000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
    attributes += ">Hallo</entry></text></translations>";
    hostile("200000 attributes on one entry (de.xml)", folder, "de.xml", attributes);

    std::string entities = "<!DOCTYPE translations [<!ENTITY e \"" + std::string(1000, 'x') +
                           "\">]><translations><meta></meta><text><entry value=\"Welcome\">";
    for (int i = 0; i < 4000; ++i) entities += "&e;";
    entities += "</entry></text></translations>";
    hostile("4000 entity references in a text (de.xml)", folder, "de.xml", entities);

    hostile("300 MB of text (de.xml)", folder, "de.xml",
            "<translations><meta></meta><text><entry value=\"Welcome\">" + std::string(300u << 20, 'x') +
                "</entry></text></translations>");

    hostile("sparse default.xml of 3 GB", folder, "default.xml", "", 3ull << 30);

    fs::remove_all(folder);
}

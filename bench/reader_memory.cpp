// Peak memory of reading a large FCPXML file: prints the file size, the peak resident memory the
// read added and their ratio. A figure, never a pass or fail.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/fcpxml/fcpxml_scan.h"

namespace {

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A recorder's file whose bulk is `cuts` cuts (a project for each 100 000), or an editor's file
// whose bulk is an event browser of `clips` clips beside a timeline of 1000 cuts.
void write_file(const std::filesystem::path& file, bool browser, long count) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.8\">\n  <resources>\n"
           "    <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\"/>\n"
           "    <asset id=\"r2\" name=\"CAM1\" src=\"CAM1.mov\" start=\"90000000/2500s\"/>\n"
           "    <media id=\"r5\" name=\"MC\"><multicam><mc-angle name=\"CAM1\" angleID=\"angle-1\"/>"
           "<mc-angle name=\"CAM2\" angleID=\"angle-2\"/></multicam></media>\n  </resources>\n"
           "  <library>\n    <event name=\"E\">\n";
    if (browser)
        for (long i = 0; i < count; ++i)
            out << "      <asset-clip ref=\"r2\" name=\"Clip " << i
                << "\" offset=\"0s\" start=\"90000000/2500s\" duration=\"21600/2500s\" format=\"r1\" "
                   "tcFormat=\"NDF\"><keyword start=\"0s\" duration=\"1s\" value=\"take\"/></asset-clip>\n";
    const long cuts = browser ? 1000 : count;
    // A timeline holds at most 100 000 cuts: more go into further projects, which the reading
    // scans and counts but does not read.
    constexpr long timeline_cuts = 100'000;
    for (long i = 0; i < cuts; ++i) {
        if (i % timeline_cuts == 0)
            out << (i ? "          </spine>\n        </sequence>\n      </project>\n" : "")
                << "      <project name=\"P" << i / timeline_cuts << "\">\n        <sequence format=\"r1\">\n"
                << "          <spine>\n";
        const long at = 90000000 + 100 * (i % timeline_cuts);
        out << "            <mc-clip ref=\"r5\" name=\"CAM" << 1 + i % 2 << "\" offset=\"" << at
            << "/2500s\" start=\"" << at
            << "/2500s\" duration=\"100/2500s\">\n              <mc-source angleID=\"angle-" << 1 + i % 2
            << "\" srcEnable=\"all\"/>\n            </mc-clip>\n";
    }
    out << "          </spine>\n        </sequence>\n      </project>\n    </event>\n  "
           "</library>\n</fcpxml>\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool browser = argc > 1 && std::string(argv[1]) == "browser";
    const long count = argc > 2 ? std::stol(argv[2]) : 500000;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zv_reader_memory.fcpxml";
    write_file(file, browser, count);
    const auto bytes = static_cast<double>(std::filesystem::file_size(file));

    const long before = peak_kilobytes();
    const auto started = std::chrono::steady_clock::now();
    zelvane::MulticamReading reading =
        zelvane::read_multicam(zelvane::scan_fcpxml(file, zelvane::max_fcpxml_bytes));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long after = peak_kilobytes();
    std::filesystem::remove(file);

    const double added = (after - before) * 1024.0;
    std::printf("%s file: %.1f MB, %zu cuts read in %.2f s\n", browser ? "browser" : "cuts", bytes / 1e6,
                reading.cuts.size(), seconds);
    std::printf(
        "peak resident memory: %.1f MB before, %.1f MB after; the read added %.1f MB = %.2f x the file\n",
        before / 1024.0, after / 1024.0, added / 1e6, added / bytes);
    return 0;
}

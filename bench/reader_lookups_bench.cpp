// The reading of files whose size lies in the number of things looked up, not of cuts: each file
// is read as the reading stage reads it (the pass, the candidates, the chosen timeline checked and
// laid out) and the time and the peak memory it added are printed. A figure, never a pass or fail.
//
//   bench_reader_lookups [scale]    scale 1 (default): the sizes below; 0.1 a tenth of each
//
// - segments x angle clips: an editor's timeline of N excerpts of a compound clip (N segments),
//   over a multicam of 4 angles whose storylines hold N clips in all (N = 10 000);
// - multicams: N multicams of two angles each, the editor's timeline's cuts from the last
//   (N = 100 000);
// - events: N events, each with a project of no mc-clip in its spine and an mc-clip in a connected
//   clip, beside the timeline (N = 100 000).
#include <sys/resource.h>
#include <unistd.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/fcpxml/fcpxml_scan.h"

namespace {

namespace fs = std::filesystem;

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char* const header =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.11\">\n<resources>\n"
    "<format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\"/>\n";

// N segments over a multicam whose 4 angles hold N clips of 2 s between them (the angle
// storylines run N / 4 clips each); a compound clip of N cuts of 2 s that the main edit shows
// through N excerpts of one cut each, every excerpt one segment.
void write_segments(std::ofstream& out, long n) {
    out << header;
    for (int cam = 1; cam <= 4; ++cam)
        out << "<asset id=\"a" << cam << "\" name=\"Cam" << cam << "\" src=\"file:///m/Cam" << cam
            << ".mov\" start=\"0s\" duration=\"" << 2 * n + 10 << "s\" hasVideo=\"1\" format=\"r1\"/>\n";
    out << "<media id=\"mc\" name=\"MC\"><multicam format=\"r1\" tcStart=\"0s\">\n";
    const long per_angle = std::max(1L, n / 4);
    for (int cam = 1; cam <= 4; ++cam) {
        out << "<mc-angle name=\"Cam" << cam << "\" angleID=\"g" << cam << "\">\n";
        // Clips of the angle's share of the time, back to back.
        const long length = std::max(1L, 2 * n / per_angle);
        for (long i = 0; i < per_angle; ++i)
            out << "<asset-clip ref=\"a" << cam << "\" offset=\"" << i * length << "s\" name=\"Cam" << cam
                << " " << i << "\" start=\"" << i * length << "s\" duration=\"" << length << "s\"/>\n";
        out << "</mc-angle>\n";
    }
    out << "</multicam></media>\n<media id=\"cc\" name=\"Inner\"><sequence format=\"r1\" "
           "tcStart=\"0s\"><spine>\n";
    for (long i = 0; i < n; ++i)
        out << "<mc-clip ref=\"mc\" offset=\"" << 2 * i << "s\" name=\"MC\" start=\"" << 2 * i
            << "s\" duration=\"2s\"><mc-source angleID=\"g" << 1 + i % 4
            << "\" srcEnable=\"all\"/></mc-clip>\n";
    out << "</spine></sequence></media>\n<media id=\"main\" name=\"Main\"><sequence format=\"r1\" "
           "tcStart=\"0s\"><spine>\n";
    // Each excerpt shows its cut one second later in the timeline than the one before ends: a segment each.
    for (long i = 0; i < n; ++i)
        out << "<ref-clip ref=\"cc\" offset=\"" << 3 * i << "s\" name=\"Inner\" start=\"" << 2 * i
            << "s\" duration=\"2s\"/>\n<gap offset=\"" << 3 * i + 2 << "s\" duration=\"1s\"/>\n";
    out << "</spine></sequence></media>\n</resources>\n<library><event name=\"E\"><ref-clip ref=\"main\"/>"
           "</event></library>\n</fcpxml>\n";
}

// N multicams of two angles each; the editor's timeline of 1 000 cuts comes from the last one.
void write_multicams(std::ofstream& out, long n) {
    out << header;
    out << "<asset id=\"a1\" name=\"CamA\" src=\"file:///m/A.mov\" start=\"0s\" hasVideo=\"1\"/>\n"
           "<asset id=\"a2\" name=\"CamB\" src=\"file:///m/B.mov\" start=\"0s\" hasVideo=\"1\"/>\n";
    for (long i = 0; i < n; ++i)
        out << "<media id=\"m" << i << "\" name=\"MC " << i
            << "\"><multicam format=\"r1\"><mc-angle name=\"CamA\" angleID=\"x\"><asset-clip ref=\"a1\" "
               "offset=\"0s\" duration=\"3000s\"/></mc-angle><mc-angle name=\"CamB\" "
               "angleID=\"y\"><asset-clip "
               "ref=\"a2\" offset=\"0s\" duration=\"3000s\"/></mc-angle></multicam></media>\n";
    out << "</resources>\n<library><event name=\"E\"><project name=\"P\"><sequence format=\"r1\"><spine>\n";
    for (long i = 0; i < 1000; ++i)
        out << "<mc-clip ref=\"m" << n - 1 << "\" name=\"MC " << n - 1 << "\" offset=\"" << 2 * i
            << "s\" start=\"" << 2 * i << "s\" duration=\"2s\"><mc-source angleID=\"" << (i % 2 ? "y" : "x")
            << "\" srcEnable=\"all\"/></mc-clip>\n";
    out << "</spine></sequence></project></event></library>\n</fcpxml>\n";
}

// N events, each with a project whose spine has a clip with an mc-clip connected to it (not
// transferred: counted where it lies), beside the one timeline of 1 000 cuts.
void write_events(std::ofstream& out, long n) {
    out << header;
    out << "<asset id=\"a1\" name=\"CamA\" src=\"file:///m/A.mov\" start=\"0s\" hasVideo=\"1\"/>\n"
           "<asset id=\"a2\" name=\"CamB\" src=\"file:///m/B.mov\" start=\"0s\" hasVideo=\"1\"/>\n"
           "<media id=\"mc\" name=\"MC\"><multicam format=\"r1\"><mc-angle name=\"CamA\" angleID=\"x\"/>"
           "<mc-angle name=\"CamB\" angleID=\"y\"/></multicam></media>\n</resources>\n<library>\n";
    out << "<event name=\"Main\"><project name=\"P\"><sequence format=\"r1\"><spine>\n";
    for (long i = 0; i < 1000; ++i)
        out << "<mc-clip ref=\"mc\" name=\"" << (i % 2 ? "CamB" : "CamA") << "\" offset=\"" << 2 * i
            << "s\" start=\"" << 2 * i << "s\" duration=\"2s\"/>\n";
    out << "</spine></sequence></project></event>\n";
    for (long i = 0; i < n; ++i)
        out << "<event name=\"Day " << i << "\"><project name=\"Take " << i
            << "\"><sequence format=\"r1\"><spine><gap offset=\"0s\" duration=\"2s\"><mc-clip ref=\"mc\" "
               "lane=\"1\" name=\"CamA\" offset=\"0s\" duration=\"2s\"/></gap></spine></sequence></project>"
               "</event>\n";
    out << "</library>\n</fcpxml>\n";
}

struct Shape {
    const char* name;
    long n;
    void (*write)(std::ofstream&, long);
};

// In a child process, so that each peak is the shape's own.
void measure(const Shape& shape, const fs::path& file) {
    {
        std::ofstream out(file, std::ios::binary);
        shape.write(out, shape.n);
    }
    const double bytes = static_cast<double>(fs::file_size(file));
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const long before = peak_kilobytes();
        const auto started = std::chrono::steady_clock::now();
        std::string outcome;
        try {
            zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml(file, zelvane::max_fcpxml_bytes);
            const std::vector<zelvane::TimelineCandidate> found = zelvane::candidates(facts);
            const zelvane::MulticamReading reading = zelvane::read_candidate(std::move(facts), 0);
            outcome = std::to_string(found.size()) + " timelines, " + std::to_string(reading.cuts.size()) +
                      " cuts, " + std::to_string(reading.prompt.layout.instances.size()) + " clips";
        } catch (const std::exception& failure) {
            outcome = std::string("refused: ") + failure.what();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double added = (peak_kilobytes() - before) * 1024.0;
        std::printf("| %s | %ld | %.1f MB | %s | %.3f s | %.1f MB | %.2f |\n", shape.name, shape.n,
                    bytes / 1e6, outcome.c_str(), seconds, added / 1e6, added / bytes);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::strtod(argv[1], nullptr) : 1.0;
    const auto scaled = [&](long n) {
        return std::max(4L, static_cast<long>(static_cast<double>(n) * scale));
    };
    const Shape shapes[] = {
        {"segments x angle clips", scaled(10'000), write_segments},
        {"multicams", scaled(100'000), write_multicams},
        {"events", scaled(100'000), write_events},
    };
    const fs::path file =
        fs::temp_directory_path() / ("zv_bench_lookups_" + std::to_string(::getpid()) + ".fcpxml");
    std::printf("| shape | N | file | outcome | read in | added | x file |\n|---|---|---|---|---|---|---|\n");
    for (const Shape& shape : shapes) measure(shape, file);
    fs::remove(file);
    return 0;
}

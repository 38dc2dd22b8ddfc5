// Reading time by shape of file: for files of about `megabytes` MB (100 by default) of one shape
// each, the time of the reader's streaming pass (the start-tag watch and libxml2's push parser),
// best of three, and the time per 100 MB. A figure, never a pass or fail.
//
//   bench_reader_shapes [megabytes]
#include <unistd.h>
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
#include "Zelvane/fcpxml/start_tag_limits.h"

namespace {

namespace fs = std::filesystem;

// Each shape's name heads its row of the table, and write_shape calls its piece generator once per
// file, then writes that one string again and again.
struct Shape {
    const char* name;
    std::function<std::string()> piece;  ///< repeated inside the library until the size is reached
};

// Builds numbered attributes with the number as their value; for count 3 this is ` a0="0" a1="1"
// a2="2"`, with a leading space so it can follow a tag name directly.
std::string attributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}

void write_shape(const fs::path& file, const Shape& shape, std::uint64_t bytes) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.8\"><resources>"
           "<format id=\"r1\" frameDuration=\"100/2500s\"/></resources><library>\n";
    const std::string piece = shape.piece();
    // A piece is written only while it still fits below `bytes`, so the body stays under the
    // target and the header and footer come on top. For example, at 100 MB (104 857 600 bytes) the
    // "long text" piece of 1 048 584 bytes is written 99 times. A piece bigger than `bytes` is
    // never written.
    for (std::uint64_t written = 0; written + piece.size() < bytes; written += piece.size()) out << piece;
    out << "</library></fcpxml>\n";
}

// The clock runs around the whole scan, so a refused file is timed up to its refusal. The outcome
// is either the mc-clip count or the error text, cut to 70 characters plus "..." so the table row
// stays short.
double seconds_to_scan(const fs::path& file, std::string& outcome) {
    const auto start = std::chrono::steady_clock::now();
    try {
        const zelvane::FcpxmlFacts facts = zelvane::scan_fcpxml(file, zelvane::max_fcpxml_bytes);
        outcome = "read, " + std::to_string(facts.mc_clips) + " mc-clips";
    } catch (const std::exception& failure) {
        outcome = failure.what();
        if (outcome.size() > 70) outcome = outcome.substr(0, 70) + "...";
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The start-tag watch alone over the same file, in the reader's 64 KB chunks.
double seconds_to_watch(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string chunk(64 * 1024, '\0');
    const auto start = std::chrono::steady_clock::now();
    zelvane::StartTagLimits limits;
    // The last chunk is usually short, so `read` fails but `gcount` is still above zero and that
    // tail is fed too. A true return from `feed` ends the watch before the file's end.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        if (limits.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())))) break;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // Sizes are in MiB: `bytes` is megabytes × 1 048 576, and `size_mb` below divides by the same
    // figure. An argument that does not parse gives 0, and then no piece is written.
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const std::uint64_t bytes = megabytes * 1024 * 1024;
    std::string nested_open, nested_close;
    // 250 `<n>` levels inside `<fcpxml>` and `<library>` make the 252 levels that the shape's name
    // gives.
    for (int i = 0; i < 250; ++i) {
        nested_open += "<n>";
        nested_close += "</n>";
    }
    const std::string mc_clip =
        "<mc-clip ref=\"r5\" name=\"Cam2\" start=\"90000000/2500s\" duration=\"50/25s\">"
        "<mc-source angleID=\"a2\" srcEnable=\"video\"/></mc-clip>\n";
    const Shape shapes[] = {
        {"256 attributes a tag", [] { return "<x" + attributes(256) + "/>\n"; }},
        {"tags of 64 KB", [] { return "<x v=\"" + std::string(65'000, 'v') + "\"/>\n"; }},
        {"nesting 252 deep", [&] { return nested_open + nested_close + "\n"; }},
        {"long text", [] { return "<t>" + std::string(1 << 20, 't') + "</t>\n"; }},
        {"many small elements", [] { return std::string("<e/>"); }},
        {"comments", [] { return "<!-- " + std::string(1000, 'c') + " -->"; }},
        {"a timeline's mc-clips",
         [&] {
             // Each piece wraps one mc-clip in its own event, project and spine, so the mc-clip
             // count in the outcome equals the number of pieces written.
             return "<event name=\"E\"><project name=\"P\"><sequence format=\"r1\"><spine>" + mc_clip +
                    "</spine></sequence></project></event>";
         }},
        {"200 000 attributes on one tag (refused)", [] { return "<x" + attributes(200'000) + "/>\n"; }},
    };
    // The process id keeps concurrent runs from sharing a file. The one path is reused for every
    // shape, since write_shape's ofstream truncates it each time.
    const fs::path file =
        fs::temp_directory_path() / ("zv_bench_shape_" + std::to_string(::getpid()) + ".fcpxml");
    std::printf(
        "| shape | size | outcome | best of 3 | per 100 MB | of which the watch "
        "|\n|---|---|---|---|---|---|\n");
    for (const Shape& shape : shapes) {
        write_shape(file, shape, bytes);
        const double size_mb = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
        std::string outcome;
        // Both minima start far above any real time, so the first run always replaces them.
        double best = 1e9;
        double watch = 1e9;
        // The watch is timed in its own pass over the same file, so its column is a separate best
        // of three, not a slice of the scan's measured time.
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, seconds_to_scan(file, outcome));
            watch = std::min(watch, seconds_to_watch(file));
        }
        // Per 100 MB scales the best time to the file's size; 0.8 s on a 200 MB file prints 0.400
        // s.
        std::printf("| %s | %.1f MB | %s | %.3f s | %.3f s | %.3f s |\n", shape.name, size_mb,
                    outcome.c_str(), best, best * 100.0 / size_mb, watch * 100.0 / size_mb);
        std::fflush(stdout);
    }
    fs::remove(file);
    return 0;
}

// The reading stage against libxml2 alone: for recorder-form and editor-form files of 1 000 to
// 1 000 000 cuts (or the counts given), the time from the file's bytes to a checked cut list
// through the real reader with scripted dialogs, beside the time of `xmllint --stream` (libxml2's
// reader over the whole file, no tree: the floor for any libxml2 reader) and of one
// `xmllint --xpath` process running the four attribute queries as one union (one parse), all taken
// in the same run. Each figure is the best of several runs, each run in a process of its own;
// memory is the peak resident set the read added to its process, also as a multiple of the file.
// A figure, never a pass or fail. A timeline holds at most 100 000 cuts, so a file of more holds
// one project for each 100 000: the reader scans them all, counts the cuts of each for the chooser
// and reads the first. A last table reads up to 100 000 cuts from a compound clip that the main
// edit shows through excerpts of ten cuts each (no project): the reader alone, as xmllint's
// queries do not reach those cuts.
//
//   bench_reader [cuts...]      ZV_XMLLINT names xmllint when it is not on PATH
//   bench_reader --write recorder|editor CUTS FILE   writes one file, for a profiler
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/fake_desktop.h"

namespace {

namespace fs = std::filesystem;

const char* const queries[] = {
    "//fcpxml/resources/format",
    "//fcpxml/resources/asset",
    "//fcpxml/resources/media/multicam/mc-angle",
    "//fcpxml/library/event/project/sequence/spine/mc-clip",
};

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The most cuts the reader takes in one timeline; a file of more holds several.
constexpr long timeline_cuts = 100'000;

// A recorder's file: four cameras, `cuts` cuts two seconds apart at 25 frames a second, a
// transition after every tenth; a project for each 100 000 of them.
void write_recorder_file(const fs::path& file, long cuts) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.8\">\n"
           "    <resources>\n"
           "        <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" "
           "width=\"1920\" height=\"1080\"/>\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "        <asset id=\"r" << cam + 1 << "\" name=\"Cam" << cam
            << "\" src=\"file:///media/SHOGUN/Cam" << cam
            << "_0001.mov\" start=\"90000000/2500s\" duration=\"" << 5000 * cuts
            << "/2500s\" hasVideo=\"1\"/>\n";
    out << "        <media id=\"r9\" name=\"Shogun Multicam\">\n"
           "            <multicam format=\"r1\" tcStart=\"90000000/2500s\" tcFormat=\"NDF\">\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "                <mc-angle name=\"Cam" << cam << "\" angleID=\"a" << cam
            << "\"><asset-clip ref=\"r" << cam + 1 << "\" name=\"Cam" << cam << "\"/></mc-angle>\n";
    out << "            </multicam>\n        </media>\n    </resources>\n    <library>\n"
           "        <event name=\"Shoot\">\n";
    for (long i = 0; i < cuts; ++i) {
        if (i % timeline_cuts == 0) {
            if (i > 0)
                out << "                    </spine>\n                </sequence>\n            </project>\n";
            out << "            <project name=\"Shoot " << 1 + i / timeline_cuts << "\">\n"
                << "                <sequence format=\"r1\" tcStart=\"90000000/2500s\" duration=\""
                << 5000 * std::min(timeline_cuts, cuts - i) << "/2500s\">\n                    <spine>\n";
        }
        const long start = 90000000 + 5000 * (i % timeline_cuts);
        out << "                        <mc-clip ref=\"r9\" name=\"Cam" << 1 + (i * 7 / 3) % 4
            << "\" offset=\"" << start << "/2500s\" start=\"" << start
            << "/2500s\" duration=\"5000/2500s\"/>\n";
        if (i % 10 == 9)
            out << "                        <transition name=\"Cross Dissolve\" offset=\"" << start + 4900
                << "/2500s\" duration=\"100/2500s\"/>\n";
    }
    out << "                    </spine>\n                </sequence>\n            </project>\n"
           "        </event>\n    </library>\n</fcpxml>\n";
}

// An editor's file: four cameras, a project whose spine holds `cuts` mc-clips of one multicam,
// named after it, two seconds apart at 25 frames a second, the camera from the live video angle;
// a project for each 100 000 of them.
void write_editor_file(const fs::path& file, long cuts) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.11\">\n"
           "    <resources>\n"
           "        <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" "
           "width=\"1920\" height=\"1080\"/>\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "        <asset id=\"r" << cam + 1 << "\" name=\"Cam" << cam
            << "\" src=\"file:///media/Card/Cam" << cam << "_0001.mov\" start=\"0s\" duration=\""
            << 2 * cuts + 10 << "s\" hasVideo=\"1\" hasAudio=\"1\" format=\"r1\"/>\n";
    out << "        <media id=\"r9\" name=\"Interview MC\">\n"
           "            <multicam format=\"r1\" tcStart=\"0s\">\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "                <mc-angle name=\"Cam" << cam << "\" angleID=\"a" << cam
            << "\"><asset-clip ref=\"r" << cam + 1 << "\" offset=\"0s\" name=\"Cam" << cam << "\" duration=\""
            << 2 * cuts + 10 << "s\"/></mc-angle>\n";
    out << "            </multicam>\n        </media>\n    </resources>\n    <library>\n"
           "        <event name=\"Interviews\">\n";
    for (long i = 0; i < cuts; ++i) {
        if (i % timeline_cuts == 0) {
            if (i > 0)
                out << "                    </spine>\n                </sequence>\n            </project>\n";
            out << "            <project name=\"Interview " << 1 + i / timeline_cuts << "\">\n"
                << "                <sequence format=\"r1\" tcStart=\"3600s\" duration=\""
                << 2 * std::min(timeline_cuts, cuts - i) << "s\">\n                    <spine>\n";
        }
        out << "                        <mc-clip ref=\"r9\" offset=\"" << 3600 + 2 * (i % timeline_cuts)
            << "s\" name=\"Interview MC\" start=\"" << 2 * i << "s\" duration=\"2s\"><mc-source angleID=\"a"
            << 1 + (i * 7 / 3) % 4 << "\" srcEnable=\"all\"/></mc-clip>\n";
    }
    out << "                    </spine>\n                </sequence>\n            </project>\n"
           "        </event>\n    </library>\n</fcpxml>\n";
}

// The child's side: reads the folder's file as the program does and prints seconds, the peak the
// read added in kB and the number of cuts.
int read_once(const fs::path& folder) {
    fakes::FakeDesktop fake;
    zelvane::EDIUS_SHOGUN transfer(fake.view());
    zelvane::DEBUG = false;
    std::cout.flush();
    const int console = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    const long before = peak_kilobytes();
    const auto started = std::chrono::steady_clock::now();
    const std::size_t cuts = transfer.parse_fcpxml(folder).cuts.size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long after = peak_kilobytes();
    std::cout.flush();
    dup2(console, 1);
    std::printf("%.6f %ld %zu\n", seconds, after - before, cuts);
    return 0;
}

// An editor's file: four cameras, a compound clip "Interview" of `cuts` cuts two seconds apart
// (the camera from the live video angle), and the main edit "Main" that shows them through
// excerpts of ten cuts each, listed in the event; no project.
void write_compound_file(const fs::path& file, long cuts) {
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.13\">\n"
           "    <resources>\n"
           "        <format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\"/>\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "        <asset id=\"r" << cam + 1 << "\" name=\"Cam" << cam
            << "\" src=\"file:///Volumes/Card/Cam%20" << cam << ".mov\" start=\"0s\" duration=\""
            << 2 * cuts + 10 << "s\" hasVideo=\"1\" hasAudio=\"1\" format=\"r1\"/>\n";
    out << "        <media id=\"mc\" name=\"Interview MC\">\n            <multicam format=\"r1\" "
           "tcStart=\"0s\">\n";
    for (int cam = 1; cam <= 4; ++cam)
        out << "                <mc-angle name=\"Cam" << cam << "\" angleID=\"a" << cam
            << "\"><asset-clip ref=\"r" << cam + 1 << "\" offset=\"0s\" name=\"Cam" << cam << "\" duration=\""
            << 2 * cuts + 10 << "s\"/></mc-angle>\n";
    out << "            </multicam>\n        </media>\n"
           "        <media id=\"cc\" name=\"Interview\">\n            <sequence format=\"r1\" tcStart=\"0s\" "
           "duration=\""
        << 2 * cuts << "s\">\n                <spine>\n";
    for (long i = 0; i < cuts; ++i)
        out << "                    <mc-clip ref=\"mc\" offset=\"" << 2 * i
            << "s\" name=\"Interview MC\" start=\"" << 2 * i + 5
            << "s\" duration=\"2s\"><mc-source angleID=\"a" << 1 + (i * 7 / 3) % 4
            << "\" srcEnable=\"all\"/></mc-clip>\n";
    out << "                </spine>\n            </sequence>\n        </media>\n"
           "        <media id=\"main\" name=\"Main\">\n            <sequence format=\"r1\" tcStart=\"3600s\" "
           "duration=\""
        << 2 * cuts << "s\">\n                <spine>\n";
    for (long i = 0; i < cuts; i += 10)
        out << "                    <ref-clip ref=\"cc\" offset=\"" << 3600 + 2 * i
            << "s\" name=\"Interview\" start=\"" << 2 * i << "s\" duration=\"" << 2 * std::min(10L, cuts - i)
            << "s\"/>\n";
    out << "                </spine>\n            </sequence>\n        </media>\n    </resources>\n"
           "    <library>\n        <event name=\"Interviews\">\n"
           "            <ref-clip ref=\"main\" name=\"Main\"/>\n            <ref-clip ref=\"cc\" "
           "name=\"Interview\"/>\n"
           "        </event>\n    </library>\n</fcpxml>\n";
}

struct Run {
    double seconds = 0;  // wall time of the process, or the read alone as it reports
    long peak_kb = 0;    // the process's peak resident set
    std::string output;  // what it printed
};

// Runs `argv` with stdout into a pipe (or /dev/null) and returns its wall time and peak memory.
Run run(const std::vector<std::string>& argv, bool keep_output) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        const int out = keep_output ? pipe_fds[1] : open("/dev/null", O_WRONLY);
        dup2(out, 1);
        close(pipe_fds[0]);
        execvp(args[0], args.data());
        std::perror(args[0]);
        _exit(127);
    }
    close(pipe_fds[1]);
    Run result;
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, got);
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.peak_kb = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + std::string(" failed"));
    return result;
}

std::string machine_state() {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    return std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, load " + one + " " + five + " " + fifteen;
}

// The reader's figures of one run of the folder's file: seconds, added kB, cuts.
struct Reading {
    double seconds = 0;
    long added_kb = 0;
    std::size_t cuts = 0;
};

Reading read_in_child(const std::string& self, const fs::path& folder) {
    Run read = run({self, "--read", folder.string()}, true);
    Reading result;
    std::sscanf(read.output.c_str(), "%lf %ld %zu", &result.seconds, &result.added_kb, &result.cuts);
    return result;
}

// One table: the reader, `xmllint --stream` and `xmllint --xpath` on files of one form.
void compare(const char* form, void (*write)(const fs::path&, long), const std::vector<long>& counts,
             const fs::path& work, const std::string& self, const std::string& xmllint,
             const std::string& union_query) {
    std::printf("\n%s form; %s\n", form, machine_state().c_str());
    std::printf("%8s %9s %5s | %9s %9s %9s | %7s %7s | %9s %7s\n", "cuts", "file MB", "runs", "reader s",
                "stream s", "xpath s", "/stream", "/xpath", "added MB", "x file");
    for (long count : counts) {
        const fs::path folder = work / (std::string(form) + "_" + std::to_string(count));
        fs::create_directories(folder);
        const fs::path file = folder / "Shoot.fcpxml";
        write(file, count);
        const double bytes = static_cast<double>(fs::file_size(file));
        const int runs = count >= 1000000 ? 3 : 5;
        double reader = 1e9, stream = 1e9, xpath = 1e9;
        long added_kb = 0;
        std::size_t cuts = 0;
        for (int repeat = 0; repeat < runs; ++repeat) {
            const Reading read = read_in_child(self, folder);
            reader = std::min(reader, read.seconds);
            added_kb = std::max(added_kb, read.added_kb);
            cuts = read.cuts;
            stream = std::min(stream,
                              run({xmllint, "--nonet", "--stream", "--noout", file.string()}, false).seconds);
            xpath = std::min(xpath,
                             run({xmllint, "--nonet", "--xpath", union_query, file.string()}, false).seconds);
        }
        if (cuts != static_cast<std::size_t>(std::min(count, timeline_cuts)))
            std::fprintf(stderr, "the reader read %zu cuts, not %ld\n", cuts, std::min(count, timeline_cuts));
        std::printf("%8ld %9.2f %5d | %9.4f %9.4f %9.4f | %7.2f %7.2f | %9.2f %7.2f\n", count, bytes / 1e6,
                    runs, reader, stream, xpath, reader / stream, reader / xpath, added_kb * 1024.0 / 1e6,
                    added_kb * 1024.0 / bytes);
        std::fflush(stdout);
        fs::remove_all(folder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read") return read_once(argv[2]);
    // A file to profile: --write recorder|editor cuts file
    if (argc == 5 && std::string(argv[1]) == "--write") {
        (std::string(argv[2]) == "editor" ? write_editor_file : write_recorder_file)(argv[4],
                                                                                     std::stol(argv[3]));
        return 0;
    }
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stol(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 100000, 1000000};
    const std::string xmllint = std::getenv("ZV_XMLLINT") ? std::getenv("ZV_XMLLINT") : "xmllint";
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string union_query;
    for (const char* query : queries) union_query += (union_query.empty() ? "" : " | ") + std::string(query);

    const fs::path work = fs::temp_directory_path() / ("zv_reader_bench_" + std::to_string(getpid()));
    std::printf("reader vs %s --stream and --xpath, best of 5 runs (3 at 1 000 000 cuts)\n", xmllint.c_str());
    compare("recorder", write_recorder_file, counts, work, self, xmllint, union_query);
    compare("editor", write_editor_file, counts, work, self, xmllint, union_query);

    // The same counts as a compound clip shown through excerpts of ten cuts: the flattening and
    // the layout of one segment per excerpt. xmllint's queries do not reach these cuts.
    std::printf("\ncompound-clip timeline, excerpts of 10 cuts, best of 3 runs\n");
    std::printf("%8s %9s %9s | %9s | %9s %7s %9s\n", "cuts", "excerpts", "file MB", "reader s", "added MB",
                "x file", "reader MB");
    for (long count : counts) {
        // Its one timeline holds every cut.
        if (count > timeline_cuts) continue;
        const fs::path folder = work / ("compound_" + std::to_string(count));
        fs::create_directories(folder);
        const fs::path file = folder / "Main.fcpxml";
        write_compound_file(file, count);
        const double bytes = static_cast<double>(fs::file_size(file));
        double reader = 1e9;
        long added_kb = 0, reader_kb = 0;
        std::size_t cuts = 0;
        for (int repeat = 0; repeat < 3; ++repeat) {
            Run read = run({self, "--read", folder.string()}, true);
            double seconds = 0;
            long added = 0;
            std::sscanf(read.output.c_str(), "%lf %ld %zu", &seconds, &added, &cuts);
            reader = std::min(reader, seconds);
            added_kb = std::max(added_kb, added);
            reader_kb = std::max(reader_kb, read.peak_kb);
        }
        if (cuts != static_cast<std::size_t>(count))
            std::fprintf(stderr, "the reader found %zu cuts, not %ld\n", cuts, count);
        std::printf("%8ld %9ld %9.2f | %9.4f | %9.2f %7.2f %9.1f\n", count, (count + 9) / 10, bytes / 1e6,
                    reader, added_kb * 1024.0 / 1e6, added_kb * 1024.0 / bytes, reader_kb / 1024.0);
    }
    fs::remove_all(work);
    return 0;
}

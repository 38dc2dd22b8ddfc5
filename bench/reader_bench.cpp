// The reading stage against xmllint: for recorder-form files of 1 000, 10 000 and 100 000 cuts
// (or the counts given), the time from the file's bytes to a checked cut list through the real
// reader with scripted dialogs, and the time of one `xmllint --xpath` process running the four
// attribute queries on the same file (as one union, one parse) and of four processes running one
// query each. Each figure is the best of three runs, each run in a process of its own; memory is
// each process's peak resident set, and for the reader also the peak the read added. A figure,
// never a pass or fail. A second table reads the same counts of cuts from a compound clip that the
// main edit shows through excerpts of ten cuts each (no project): the reader alone, as xmllint's
// queries do not reach those cuts.
//
//   bench_reader [cuts...]      ZV_XMLLINT names xmllint when it is not on PATH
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

#include "Zelvane/edius_shogun.h"
#include "Zelvane/globals.h"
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

// A recorder's file: four cameras, `cuts` cuts two seconds apart at 25 frames a second, a
// transition after every tenth.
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
           "        <event name=\"Shoot\">\n            <project name=\"Shoot\">\n"
           "                <sequence format=\"r1\" tcStart=\"90000000/2500s\" duration=\""
        << 5000 * cuts << "/2500s\">\n                    <spine>\n";
    for (long i = 0; i < cuts; ++i) {
        const long start = 90000000 + 5000 * i;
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
    transfer.parse_fcpxml(folder);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long after = peak_kilobytes();
    std::cout.flush();
    dup2(console, 1);
    const std::size_t cuts = transfer.cut_list ? transfer.cut_list->size() : 0;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--read") return read_once(argv[2]);
    std::vector<long> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stol(argv[i]));
    if (counts.empty()) counts = {1000, 10000, 100000};
    const std::string xmllint = std::getenv("ZV_XMLLINT") ? std::getenv("ZV_XMLLINT") : "xmllint";
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string union_query;
    for (const char* query : queries) union_query += (union_query.empty() ? "" : " | ") + std::string(query);

    const fs::path work = fs::temp_directory_path() / ("zv_reader_bench_" + std::to_string(getpid()));
    std::printf("reader vs %s --xpath, best of 3 runs; %s\n", xmllint.c_str(), machine_state().c_str());
    std::printf("%8s %9s | %9s %9s %9s | %7s %7s | %9s %7s %9s %9s\n", "cuts", "file MB", "reader s",
                "xmllint s", "4 runs s", "ratio", "ratio4", "added MB", "x file", "reader MB", "xmllint MB");
    for (long count : counts) {
        const fs::path folder = work / std::to_string(count);
        fs::create_directories(folder);
        const fs::path file = folder / "Shoot.fcpxml";
        write_recorder_file(file, count);
        const double bytes = static_cast<double>(fs::file_size(file));

        double reader = 1e9, lint = 1e9, lint4 = 1e9;
        long added_kb = 0, reader_kb = 0, lint_kb = 0;
        std::size_t cuts = 0;
        for (int repeat = 0; repeat < 3; ++repeat) {
            Run read = run({self, "--read", folder.string()}, true);
            double seconds = 0;
            long added = 0;
            std::sscanf(read.output.c_str(), "%lf %ld %zu", &seconds, &added, &cuts);
            reader = std::min(reader, seconds);
            added_kb = std::max(added_kb, added);
            reader_kb = std::max(reader_kb, read.peak_kb);

            Run one = run({xmllint, "--nonet", "--xpath", union_query, file.string()}, false);
            lint = std::min(lint, one.seconds);
            lint_kb = std::max(lint_kb, one.peak_kb);
            double four = 0;
            for (const char* query : queries)
                four += run({xmllint, "--nonet", "--xpath", query, file.string()}, false).seconds;
            lint4 = std::min(lint4, four);
        }
        if (cuts != static_cast<std::size_t>(count))
            std::fprintf(stderr, "the reader found %zu cuts, not %ld\n", cuts, count);
        std::printf("%8ld %9.2f | %9.4f %9.4f %9.4f | %7.2f %7.2f | %9.2f %7.2f %9.1f %9.1f\n", count,
                    bytes / 1e6, reader, lint, lint4, reader / lint, reader / lint4, added_kb * 1024.0 / 1e6,
                    added_kb * 1024.0 / bytes, reader_kb / 1024.0, lint_kb / 1024.0);
    }

    // The same counts as a compound clip shown through excerpts of ten cuts: the flattening and
    // the layout of one segment per excerpt. xmllint's queries do not reach these cuts.
    std::printf("\ncompound-clip timeline, excerpts of 10 cuts, best of 3 runs\n");
    std::printf("%8s %9s %9s | %9s | %9s %7s %9s\n", "cuts", "excerpts", "file MB", "reader s", "added MB",
                "x file", "reader MB");
    for (long count : counts) {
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

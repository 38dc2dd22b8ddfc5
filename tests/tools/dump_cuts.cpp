// Prints the cut list of one timeline of an FCPXML file as the reader makes it, in the format of
// `checker.py cuts`: the candidate's line, then "TIMECODE CAMERA" per cut; "unreadable" where the
// file or that timeline cannot be used (the reason on stderr).
//
//   dump_cuts FILE [N]      N: which candidate, from 1 (default 1)
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "Zelvane/fcpxml_reader.h"
#include "Zelvane/fcpxml_scan.h"

namespace {

std::string seconds_text(const zelvane::Moment& time) {
    return std::to_string(time.num) + (time.den == 1 ? "" : "/" + std::to_string(time.den)) + "s";
}

std::string reason(const std::exception& failure) {
    if (const auto* unusable = dynamic_cast<const zelvane::UnusableFile*>(&failure))
        return unusable->text + " (" + unusable->what() + ")";
    return failure.what();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: dump_cuts FILE [N]\n";
        return 2;
    }
    const long number = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
    zelvane::FcpxmlFacts facts;
    std::vector<zelvane::TimelineCandidate> found;
    try {
        facts = zelvane::scan_fcpxml(argv[1], zelvane::max_fcpxml_bytes);
        found = zelvane::candidates(facts);
    } catch (const std::exception& failure) {
        std::cout << "unreadable\n";
        std::cerr << "dump_cuts: " << reason(failure) << "\n";
        return 0;
    }
    if (number < 1 || static_cast<std::size_t>(number) > found.size()) {
        std::cerr << "dump_cuts: there is no timeline " << number << ", only " << found.size() << "\n";
        return 2;
    }
    const zelvane::TimelineCandidate& candidate = found[static_cast<std::size_t>(number - 1)];
    std::cout << "timeline " << number << " of " << found.size() << ": "
              << (candidate.kind == zelvane::Storyline::Kind::project ? "project" : "compound clip") << " \""
              << candidate.name << "\", " << candidate.cuts << " cuts, " << seconds_text(candidate.length)
              << "\n";
    try {
        const zelvane::MulticamReading reading =
            zelvane::read_candidate(facts, static_cast<std::size_t>(number - 1));
        for (const zelvane::Cut& cut : reading.cuts) std::cout << cut.tc << " " << cut.camera << "\n";
    } catch (const std::exception& failure) {
        std::cout << "unreadable\n";
        std::cerr << "dump_cuts: " << reason(failure) << "\n";
    }
    return 0;
}

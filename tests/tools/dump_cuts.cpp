// Prints the cut list of one timeline of an FCPXML file as the reader makes it, in the format of
// `checker.py cuts`: the candidate's line, then "TIMECODE CAMERA" per cut; "unreadable" where the
// file or that timeline cannot be used (the reason on stderr). With "parts", the parts the exports
// list instead, in the format of `checker.py parts`: "CUT TIMECODE CAMERA FILE|- picture|-".
//
//   dump_cuts FILE [N [parts]]      N: which candidate, from 1 (default 1)
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "Zelvane/exports/cut_source.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/fcpxml/fcpxml_scan.h"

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
    if (argc < 2 || argc > 4 || (argc == 4 && std::string(argv[3]) != "parts")) {
        std::cerr << "usage: dump_cuts FILE [N [parts]]\n";
        return 2;
    }
    const long number = argc >= 3 ? std::strtol(argv[2], nullptr, 10) : 1;
    const bool parts = argc == 4;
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
    if (!parts)
        std::cout << "timeline " << number << " of " << found.size() << ": "
                  << (candidate.kind == zelvane::Storyline::Kind::project ? "project" : "compound clip")
                  << " \"" << candidate.name << "\", " << candidate.cuts << " cuts, "
                  << seconds_text(candidate.length) << "\n";
    try {
        const zelvane::MulticamReading reading =
            zelvane::read_candidate(facts, static_cast<std::size_t>(number - 1));
        if (!parts)
            for (const zelvane::Cut& cut : reading.cuts) std::cout << cut.tc() << " " << cut.camera << "\n";
        const zelvane::TimelineLayout& layout = reading.prompt.layout;
        for (const zelvane::CutPart& part :
             parts ? zelvane::cut_parts(layout) : std::vector<zelvane::CutPart>{}) {
            const zelvane::TimelineCut& cut = layout.cuts[part.cut];
            const bool clip = part.instance && part.instance->media;
            std::cout << part.cut + 1 << " "
                      << zelvane::frame_label(part.frame, layout.clock.frame.nominal_rate(),
                                              layout.clock.format)
                      << " " << cut.camera << " "
                      << (clip ? std::string(zelvane::exports::file_name_of(*part.instance->media)) : "-")
                      << " " << (clip && cut.has_video && part.instance->has_video ? "picture" : "-") << "\n";
        }
    } catch (const std::exception& failure) {
        std::cout << "unreadable\n";
        std::cerr << "dump_cuts: " << reason(failure) << "\n";
    }
    return 0;
}

#pragma once
// A small CMX 3600 reader for the round trips: it takes an event line apart by its blanks, the
// way a lenient editor does, and leaves the column check to the tests.
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace exports_test {

struct EdlEvent {
    int number = 0;
    std::string reel;
    std::string channel;
    std::string transition;
    std::string source_in, source_out, record_in, record_out;
    std::vector<std::string> comments;  ///< the comment lines after it, without "* "
};

struct EdlList {
    std::string title;
    std::optional<bool> drop_frame;  ///< from the FCM line
    std::vector<EdlEvent> events;
    std::map<std::string, std::string> reel_clips;  ///< reel -> the FROM CLIP NAME of its events
    std::vector<std::string> errors;                ///< lines it could not read
};

inline EdlList read_edl(const std::string& text) {
    EdlList list;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line.rfind("TITLE: ", 0) == 0) {
            list.title = line.substr(7);
        } else if (line == "FCM: DROP FRAME" || line == "FCM: NON-DROP FRAME") {
            list.drop_frame = line == "FCM: DROP FRAME";
        } else if (line.rfind("* ", 0) == 0 && !list.events.empty()) {
            EdlEvent& event = list.events.back();
            event.comments.push_back(line.substr(2));
            const std::string from = "FROM CLIP NAME: ";
            if (line.rfind("* " + from, 0) == 0) {
                const std::string clip = line.substr(2 + from.size());
                auto [at, added] = list.reel_clips.emplace(event.reel, clip);
                if (!added && at->second != clip) list.errors.push_back("reel of two clips: " + line);
            }
        } else {
            std::istringstream fields(line);
            EdlEvent event;
            std::string number;
            fields >> number >> event.reel >> event.channel >> event.transition >> event.source_in >>
                event.source_out >> event.record_in >> event.record_out;
            std::string rest;
            if (!fields || number.size() != 3 ||
                number.find_first_not_of("0123456789") != std::string::npos || (fields >> rest)) {
                list.errors.push_back(line);
                continue;
            }
            event.number = std::stoi(number);
            list.events.push_back(event);
        }
    }
    return list;
}

}  // namespace exports_test

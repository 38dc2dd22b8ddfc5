/*
 * Parses an xmeml text with libxml2 into plain values (a Sequence holding Clip and File records)
 * that tests can compare with ==. The parse records what it finds wrong in Sequence::errors and
 * carries on, returning early only when the text is not well-formed or does not hold exactly one
 * sequence. Every lookup goes through text_at or nodes_at, which evaluate an XPath relative to a
 * given node on one shared context. Files are collected as the clip items are visited, video
 * tracks first and then audio tracks, so a file must be described by the first clip item that
 * names it.
 */
#pragma once
// The FCP 7 XML read back with libxml2 XPath: the sequence, its format, its video and audio
// tracks, their clip items and the files they name.
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace exports_test {

// One clip item. The four times are parsed with std::stol from the item's text, and file_id is the
// id attribute of its file element; the defaulted == lets tests compare whole tracks as vectors.
struct Clip {
    std::string name;
    long start = 0, end = 0, in = 0, out = 0;
    std::string file_id;
    bool operator==(const Clip&) const = default;
};

// Found by argument-dependent lookup, so googletest prints a Clip this way in failure messages
// instead of as raw bytes.
inline void PrintTo(const Clip& c, std::ostream* out) {
    *out << c.name << " " << c.start << "-" << c.end << " in " << c.in << " out " << c.out << " "
         << c.file_id;
}

// The description of a media file, kept as the text read; any element that is missing reads as
// text_at's "<path?>" placeholder.
struct File {
    std::string name, pathurl, timebase, ntsc, timecode, frame, displayformat;
    // Filled, like every other field here, by the nine-value aggregate initialisation in
    // read_xmeml, in declaration order.
    std::string duration = "";
    std::string media = "";  ///< "video", "audio" or "video audio": what its media element holds
    bool operator==(const File&) const = default;
};

inline void PrintTo(const File& f, std::ostream* out) {
    *out << f.name << " " << f.pathurl << " " << f.timebase << "/" << f.ntsc << " " << f.timecode << " "
         << f.frame << " " << f.displayformat << " duration " << f.duration << " " << f.media;
}

struct Sequence {
    std::string version, name, duration, timebase, ntsc, timecode, frame, displayformat;
    std::string format_timebase, width, height;         ///< media/video/format/samplecharacteristics
    std::vector<std::vector<Clip>> tracks;              ///< video tracks
    std::vector<std::vector<Clip>> audio_tracks;        ///< audio tracks
    // A clip item with no id attribute is stored under "<@id?>", and a repeated id overwrites the
    // earlier entry.
    std::map<std::string, std::string> clip_durations;  ///< by clip item id
    std::map<std::string, std::string> clip_file_ids;   ///< the file each clip item names, by its id
    std::map<std::string, File> files;                  ///< by id, from the one element that describes each
    // Problems found while reading, in the order found; an empty vector means none were found.
    std::vector<std::string> errors;
};

// Returns the text of the single node the path matches. Zero matches, several matches or a failed
// evaluation all give "<" + path + "?>", for example "<rate/ntsc?>", so a missing element shows up
// as a visible mismatch rather than as empty text.
inline std::string text_at(xmlXPathContextPtr context, xmlNodePtr node, const char* path) {
    // Relative paths such as "name" resolve from this node, while absolute ones such as
    // "/xmeml/@version" ignore it.
    context->node = node;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context), xmlXPathFreeObject);
    if (!result || !result->nodesetval || result->nodesetval->nodeNr != 1)
        return "<" + std::string(path) + "?>";
    // For an attribute node this yields the attribute's value, which is how the "@id" paths are
    // read.
    xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[0]);
    // The text is copied into the std::string before the libxml2 buffer is freed.
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Returns the matches in document order, or an empty vector when nothing matches or evaluation
// fails. The pointers belong to the document and stay valid only while it lives.
inline std::vector<xmlNodePtr> nodes_at(xmlXPathContextPtr context, xmlNodePtr node, const char* path) {
    context->node = node;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context), xmlXPathFreeObject);
    std::vector<xmlNodePtr> nodes;
    if (result && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    return nodes;
}

inline Sequence read_xmeml(const std::string& text) {
    Sequence s;
    // XML_PARSE_NONET stops libxml2 from fetching anything over the network while parsing.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "layout.xml", nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc) {
        s.errors.push_back("not well-formed");
        return s;
    }
    // intSubset is the document's DOCTYPE. A missing or differently named one is recorded, but
    // reading goes on.
    if (!doc->intSubset || std::string(reinterpret_cast<const char*>(doc->intSubset->name)) != "xmeml")
        s.errors.push_back("no xmeml doctype");
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc.get()),
                                                                             xmlXPathFreeContext);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    s.version = text_at(context.get(), root, "/xmeml/@version");
    const std::vector<xmlNodePtr> sequences = nodes_at(context.get(), root, "/xmeml/sequence");
    // Any count other than one ends the read here, for example with the error "sequences: 0".
    if (sequences.size() != 1) {
        s.errors.push_back("sequences: " + std::to_string(sequences.size()));
        return s;
    }
    xmlNodePtr seq = sequences[0];
    s.name = text_at(context.get(), seq, "name");
    s.duration = text_at(context.get(), seq, "duration");
    s.timebase = text_at(context.get(), seq, "rate/timebase");
    s.ntsc = text_at(context.get(), seq, "rate/ntsc");
    s.timecode = text_at(context.get(), seq, "timecode/string");
    s.frame = text_at(context.get(), seq, "timecode/frame");
    s.displayformat = text_at(context.get(), seq, "timecode/displayformat");
    s.format_timebase = text_at(context.get(), seq, "media/video/format/samplecharacteristics/rate/timebase");
    s.width = text_at(context.get(), seq, "media/video/format/samplecharacteristics/width");
    s.height = text_at(context.get(), seq, "media/video/format/samplecharacteristics/height");
    // Counts every child that is not expected under media, media/video and media/audio; a single
    // stray element is enough to record the error.
    if (nodes_at(context.get(), seq, "media/*[not(self::video) and not(self::audio)]").size() +
            nodes_at(context.get(), seq, "media/video/*[not(self::track) and not(self::format)]").size() +
            nodes_at(context.get(), seq, "media/audio/*[not(self::track)]").size() >
        0)
        s.errors.push_back("media holds more than the format and the tracks");
    // All video tracks are read before any audio track, and this order decides which clip item is
    // the first to name a given file.
    for (const char* kind : {"video", "audio"}) {
        const std::string path = std::string("media/") + kind + "/track";
        for (xmlNodePtr track : nodes_at(context.get(), seq, path.c_str())) {
            // The comparison is exact, so a track that lacks either element fails as well, because
            // its placeholder text differs from both expected values.
            if (text_at(context.get(), track, "enabled") != "TRUE" ||
                text_at(context.get(), track, "locked") != "FALSE")
                s.errors.push_back(std::string(kind) + " track without enabled TRUE and locked FALSE");
            // A vector is added for every track, including a track with no clip items, so the
            // number of tracks is kept.
            std::vector<Clip>& clips =
                (std::string(kind) == "video" ? s.tracks : s.audio_tracks).emplace_back();
            for (xmlNodePtr item : nodes_at(context.get(), track, "clipitem")) {
                Clip c;
                c.name = text_at(context.get(), item, "name");
                c.start = std::stol(text_at(context.get(), item, "start"));
                c.end = std::stol(text_at(context.get(), item, "end"));
                c.in = std::stol(text_at(context.get(), item, "in"));
                c.out = std::stol(text_at(context.get(), item, "out"));
                c.file_id = text_at(context.get(), item, "file/@id");
                // The clip item's own id keys both maps. It is not the file's id.
                const std::string id = text_at(context.get(), item, "@id");
                s.clip_durations[id] = text_at(context.get(), item, "duration");
                s.clip_file_ids[id] = c.file_id;
                clips.push_back(c);
                // Assumes each clip item has a file element; at(0) throws std::out_of_range if it
                // has none.
                xmlNodePtr file = nodes_at(context.get(), item, "file").at(0);
                if (file->children == nullptr) {
                    if (s.files.count(c.file_id) == 0)
                        s.errors.push_back("file used before it is described: " + c.file_id);
                    continue;
                }
                // Joins the element names under file/media with spaces; a video child followed by
                // an audio child gives "video audio".
                std::string media;
                for (xmlNodePtr part : nodes_at(context.get(), file, "media/*"))
                    media +=
                        (media.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(part->name));
                File f{text_at(context.get(), file, "name"),
                       text_at(context.get(), file, "pathurl"),
                       text_at(context.get(), file, "rate/timebase"),
                       text_at(context.get(), file, "rate/ntsc"),
                       text_at(context.get(), file, "timecode/string"),
                       text_at(context.get(), file, "timecode/frame"),
                       text_at(context.get(), file, "timecode/displayformat"),
                       text_at(context.get(), file, "duration"),
                       media};
                // emplace keeps the first description, so a second description leaves the map
                // unchanged and only adds an error.
                if (!s.files.emplace(c.file_id, f).second)
                    s.errors.push_back("file described twice: " + c.file_id);
            }
        }
    }
    return s;
}

}  // namespace exports_test

// The xmeml sequences of the layout file and the cut file, written with libxml2's text writer.
#include "fcp7_xml.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>
#include <vector>

#include "cut_source.h"
#include "text/error.h"
#include "utf8_text.h"

namespace zelvane::exports {
namespace {

// The only bytes percent_encoded copies as they are; every other byte but a separator is escaped.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 character of two bytes gives two escapes: "é" (C3 A9) becomes
// "%C3%A9". A backslash turns into "/" only when backslash_separates; otherwise it is escaped as
// "%5C".
std::string percent_encoded(std::string_view path, bool backslash_separates) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '/' || (c == '\\' && backslash_separates)) {
            out += '/';
        } else if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            // The high nibble, then the low: 0x20 gives "%20".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// libxml2's text writer into memory; every call that fails throws.
class Writer {
public:
    Writer() : buffer_(xmlBufferCreate()) {
        if (buffer_ == nullptr) throw Failure("no memory for the XML text");
        writer_ = xmlNewTextWriterMemory(buffer_, 0);
        if (writer_ == nullptr) {
            // A constructor that throws runs no destructor, so the buffer made above is freed here
            // by hand.
            xmlBufferFree(buffer_);
            throw Failure("cannot start the XML writer");
        }
        check(xmlTextWriterSetIndent(writer_, 1));
        check(xmlTextWriterSetIndentString(writer_, reinterpret_cast<const xmlChar*>("  ")));
        // The XML declaration has to come before any element, so the constructor writes it and
        // every later call only adds elements.
        check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr));
    }
    // The writer writes into the buffer, so it is freed first.
    ~Writer() {
        xmlFreeTextWriter(writer_);
        xmlBufferFree(buffer_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void doctype(const char* name) {
        check(xmlTextWriterWriteDTD(writer_, name_of(name), nullptr, nullptr, nullptr));
    }
    void start(const char* name) { check(xmlTextWriterStartElement(writer_, name_of(name))); }
    void end() { check(xmlTextWriterEndElement(writer_)); }
    void attribute(const char* name, std::string_view value) {
        // Bad UTF-8 and control characters become U+FFFD before libxml2 sees the text.
        const std::string text = clean_utf8(value);
        check(xmlTextWriterWriteAttribute(writer_, name_of(name), name_of(text.c_str())));
    }
    void element(const char* name, std::string_view value) {
        const std::string text = clean_utf8(value);
        check(xmlTextWriterWriteElement(writer_, name_of(name), name_of(text.c_str())));
    }
    void element(const char* name, std::int64_t value) { element(name, std::to_string(value)); }
    void empty(const char* name) {
        start(name);
        end();
    }

    // Call once, after the last element: ending the document closes what is still open, and the
    // flush makes the buffer hold all the text before it is copied by its length.
    std::string finish() {
        check(xmlTextWriterEndDocument(writer_));
        check(xmlTextWriterFlush(writer_));
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                           static_cast<std::size_t>(xmlBufferLength(buffer_)));
    }

private:
    static const xmlChar* name_of(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
    static void check(int result) {
        // The text writer's calls give a negative number on failure; any such result throws.
        if (result < 0) throw Failure("libxml2 could not write the layout XML");
    }

    xmlBufferPtr buffer_;
    xmlTextWriterPtr writer_ = nullptr;
};

bool is_ntsc(const FrameDuration& frame) {
    // The frame duration is reduced first, so 1001/30000 and 2002/60000 both count as NTSC, and
    // 1/25 does not.
    const std::int64_t common = std::gcd(frame.num, frame.den);
    return frame.num / common == 1001;
}

void write_rate(Writer& out, const FrameDuration& frame) {
    out.start("rate");
    out.element("timebase", frame.nominal_rate());
    out.element("ntsc", is_ntsc(frame) ? "TRUE" : "FALSE");
    out.end();
}

void write_timecode(Writer& out, std::int64_t frame, const FrameClock& clock) {
    out.start("timecode");
    write_rate(out, clock.frame);
    out.element("string", edit_label(frame, clock));
    out.element("frame", frame);
    out.element("displayformat", is_drop_frame(clock) ? "DF" : "NDF");
    out.end();
}

// The file a clip instance shows: its media path, or its clip's name when it has no media.
std::string file_key(const ClipInstance& instance) {
    // The prefixes keep a media path and an offline clip of the same text apart: "media:A" and
    // "offline:A". Without a clip name, the angle's name stands in.
    if (instance.media) return "media:" + *instance.media;
    return "offline:" + (instance.clip_name.empty() ? instance.angle : instance.clip_name);
}

// What the sequence says of each media file, gathered over every instance that shows it.
struct MediaFile {
    // Together with end, this gives every clip item and file element its duration: end minus
    // start.
    std::int64_t start = 0;  ///< the source frame the file starts on
    std::int64_t end = 0;    ///< the source frame after its last known one
    bool video = false, audio = false;
};

enum class Kind { video, audio };

// One sequence of xmeml: the head, then video and audio tracks of clip items.
class SequenceWriter {
public:
    // Gathers one MediaFile per file_key before anything is written, since each clip item needs
    // its file's full span. For example, two offline instances of one clip with source_in 100 and
    // 40, reaching source frames 160 and 90, give start 40, end 160, duration 120.
    explicit SequenceWriter(const TimelineLayout& layout) : layout_(layout) {
        for (const ClipInstance& instance : layout.instances) {
            const std::int64_t start = instance.media_start.value_or(instance.source_in);
            // emplace keeps the first entry of a key; added tells whether this instance made it.
            auto [at, added] = files_.emplace(file_key(instance), MediaFile{start, start, false, false});
            MediaFile& file = at->second;
            if (instance.media_start) {
                file.start = *instance.media_start;
            } else if (!added) {
                file.start = std::min(file.start, start);
            }
            file.end = std::max(file.end, source_frame_at(instance, layout.clock, instance.timeline_out));
            if (instance.media_start && instance.media_length)
                file.end = std::max(file.end, *instance.media_start + *instance.media_length);
            file.video = file.video || instance.has_video;
            file.audio = file.audio || instance.has_audio;
        }
    }

    // The part of `instance` from timeline frame `from` to `to`, as a video or an audio item.
    struct Item {
        const ClipInstance* instance;
        std::int64_t from, to;
    };
    using Track = std::vector<Item>;

    // Call once per SequenceWriter: the writer is finished at its end. Each file is described at
    // its first clip item, so the audio flags are raised for every audio item before anything is
    // written.
    std::string text(const std::vector<Track>& video, const std::vector<Track>& audio) {
        // A file whose sound a cut takes (a recorder's cut with its sound enabled) has sound,
        // whether or not its asset says so.
        for (const Track& track : audio)
            for (const Item& item : track) files_.at(file_key(*item.instance)).audio = true;
        out_.doctype("xmeml");
        out_.start("xmeml");
        out_.attribute("version", "5");
        out_.start("sequence");
        out_.attribute("id", "sequence-1");
        out_.element("name", layout_.name);
        out_.element("duration", layout_.end_frame - layout_.start_frame);
        write_rate(out_, layout_.clock.frame);
        write_timecode(out_, layout_.start_frame, layout_.clock);
        out_.start("media");
        out_.start("video");
        out_.start("format");
        out_.start("samplecharacteristics");
        write_rate(out_, layout_.clock.frame);
        // Both sizes are written only together and only when positive; a format without them
        // leaves them out.
        if (layout_.width > 0 && layout_.height > 0) {
            out_.element("width", layout_.width);
            out_.element("height", layout_.height);
        }
        out_.end();  // samplecharacteristics
        out_.end();  // format
        for (const Track& track : video) write_track(track, Kind::video);
        out_.end();  // video
        // Video is always written, even with no tracks; audio only when some track list is given,
        // which both callers clear when no item has sound.
        if (!audio.empty()) {
            out_.start("audio");
            for (const Track& track : audio) write_track(track, Kind::audio);
            out_.end();
        }
        out_.end();  // media
        out_.end();  // sequence
        out_.end();  // xmeml
        return out_.finish();
    }

private:
    void write_track(const Track& track, Kind kind) {
        out_.start("track");
        for (const Item& item : track) clip_item(item, kind);
        out_.element("enabled", "TRUE");
        out_.element("locked", "FALSE");
        out_.end();
    }

    // Start and end count from the sequence's start, in and out from the file's start. With
    // start_frame 108000 and item.from 108250, start is 250; a source frame of 1300 in a file
    // starting at 1000 gives in 300.
    void clip_item(const Item& item, Kind kind) {
        const ClipInstance& instance = *item.instance;
        const std::string key = file_key(instance);
        const MediaFile& file = files_.at(key);
        out_.start("clipitem");
        // Clip items are numbered 1, 2, … in the order written, across video and audio tracks.
        out_.attribute("id", "clipitem-" + std::to_string(++clip_items_));
        out_.element("name", instance.clip_name.empty() ? instance.angle : instance.clip_name);
        out_.element("duration", file.end - file.start);
        write_rate(out_, instance.source.frame);
        out_.element("start", item.from - layout_.start_frame);
        out_.element("end", item.to - layout_.start_frame);
        out_.element("enabled", "TRUE");
        out_.element("in", source_frame_at(instance, layout_.clock, item.from) - file.start);
        out_.element("out", source_frame_at(instance, layout_.clock, item.to) - file.start);
        // The id's number is worked out before emplace inserts, so keys get "file-1", "file-2" in
        // the order first seen; a key seen again keeps its id and added is false.
        auto [id, added] = file_ids_.emplace(key, "file-" + std::to_string(file_ids_.size() + 1));
        out_.start("file");
        out_.attribute("id", id->second);
        if (added) {
            out_.element("name", instance.media ? std::string(file_name_of(*instance.media))
                                                : key.substr(std::string_view("offline:").size()));
            if (instance.media) out_.element("pathurl", path_to_url(*instance.media));
            write_rate(out_, instance.source.frame);
            out_.element("duration", file.end - file.start);
            write_timecode(out_, file.start, instance.source);
            out_.start("media");
            // A file with neither flag still gets a video element, so its media element is never
            // empty.
            if (file.video || !file.audio) out_.empty("video");
            if (file.audio) out_.empty("audio");
            out_.end();
        }
        out_.end();  // file
        if (kind == Kind::audio) {
            out_.start("sourcetrack");
            out_.element("mediatype", "audio");
            out_.element("trackindex", 1);
            out_.end();
        }
        out_.end();  // clipitem
    }

    const TimelineLayout& layout_;
    Writer out_;
    std::map<std::string, MediaFile> files_;
    std::map<std::string, std::string> file_ids_;
    std::size_t clip_items_ = 0;
};

// The track count covers the angles and any higher camera number used, so every camera N has index
// N−1. Three angles and an instance on camera 5 give five tracks, the fourth empty.
int highest_camera(const TimelineLayout& layout) {
    int count = static_cast<int>(layout.angles.size());
    for (const ClipInstance& instance : layout.instances) count = std::max(count, instance.camera);
    for (const TimelineCut& cut : layout.cuts) count = std::max(count, cut.camera);
    return count;
}

}  // namespace

std::string path_to_url(std::string_view path) {
    // "C:" is kept as it is (the colon would otherwise become "%3A"); the rest is encoded with
    // backslashes as separators.
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return "file://localhost/" + std::string(path.substr(0, 2)) + percent_encoded(path.substr(2), true);
    // A share keeps its two leading slashes after the local host, as importers read every path.
    if (path.size() >= 2 && (path.substr(0, 2) == "\\\\" || path.substr(0, 2) == "//"))
        return "file://localhost//" + percent_encoded(path.substr(2), true);
    // An absolute path with a leading "/" gets the local host before it; a backslash there is
    // escaped, not taken as a separator.
    if (!path.empty() && path[0] == '/') return "file://localhost" + percent_encoded(path, false);
    return percent_encoded(path, false);
}

std::string layout_xml(const TimelineLayout& layout) {
    const auto cameras = static_cast<std::size_t>(highest_camera(layout));
    std::vector<SequenceWriter::Track> video(cameras), audio(cameras);
    bool sound = false;
    for (const ClipInstance& instance : layout.instances) {
        // A camera below 1 has no track, and its index would fall outside the vectors.
        if (instance.camera < 1) continue;
        const auto track = static_cast<std::size_t>(instance.camera - 1);
        const SequenceWriter::Item item{&instance, instance.timeline_in, instance.timeline_out};
        if (instance.has_video) video[track].push_back(item);
        if (instance.has_audio) audio[track].push_back(item);
        sound = sound || instance.has_audio;
    }
    // An instance with sound but no picture appears on its audio track only.
    if (!sound) audio.clear();
    return SequenceWriter(layout).text(video, audio);
}

std::string cut_xml(const TimelineLayout& layout) {
    std::vector<SequenceWriter::Track> video(1), audio(1);
    bool sound = false;
    // One item per part of a cut, as the edit list has one event per part.
    for (const CutPart& part : cut_parts(layout)) {
        const ClipInstance* instance = part.instance;
        // A part skipped here leaves a gap: items are placed by their own frames, not one after
        // another.
        if (instance == nullptr || !instance->media) continue;
        const TimelineCut& cut = layout.cuts[part.cut];
        const SequenceWriter::Item item{instance, part.frame, part.end_frame};
        if (cut.has_video && instance->has_video) video[0].push_back(item);
        // Sound comes only from the cut's own camera. A cut on camera 2 taking sound from camera
        // 3, or with no audio camera, gets no audio item.
        if (cut.audio_camera == cut.camera) {
            audio[0].push_back(item);
            sound = true;
        }
    }
    if (!sound) audio.clear();
    return SequenceWriter(layout).text(video, audio);
}

}  // namespace zelvane::exports

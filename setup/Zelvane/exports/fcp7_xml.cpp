// The xmeml sequence, written with libxml2's text writer.
#include "fcp7_xml.h"

#include <libxml/xmlwriter.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

#include "cut_source.h"
#include "text/error.h"
#include "utf8_text.h"

namespace zelvane::exports {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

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
            xmlBufferFree(buffer_);
            throw Failure("cannot start the XML writer");
        }
        check(xmlTextWriterSetIndent(writer_, 1));
        check(xmlTextWriterSetIndentString(writer_, reinterpret_cast<const xmlChar*>("  ")));
        check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr));
    }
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

    std::string finish() {
        check(xmlTextWriterEndDocument(writer_));
        check(xmlTextWriterFlush(writer_));
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                           static_cast<std::size_t>(xmlBufferLength(buffer_)));
    }

private:
    static const xmlChar* name_of(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
    static void check(int result) {
        if (result < 0) throw Failure("libxml2 could not write the layout XML");
    }

    xmlBufferPtr buffer_;
    xmlTextWriterPtr writer_ = nullptr;
};

bool is_ntsc(const FrameDuration& frame) {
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
    if (instance.media) return "media:" + *instance.media;
    return "offline:" + (instance.clip_name.empty() ? instance.angle : instance.clip_name);
}

class LayoutWriter {
public:
    explicit LayoutWriter(const TimelineLayout& layout) : layout_(layout) {
        for (const ClipInstance& instance : layout.instances) {
            const std::string key = file_key(instance);
            const std::int64_t start = instance.media_start.value_or(instance.source_in);
            auto [at, added] = media_start_.emplace(key, start);
            if (!added && !instance.media_start) at->second = std::min(at->second, start);
            if (instance.media_start) at->second = *instance.media_start;
        }
    }

    std::string text() {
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
        for (int camera = 1; camera <= cameras(); ++camera) {
            out_.start("track");
            for (const ClipInstance& instance : layout_.instances)
                if (instance.camera == camera)
                    clip_item(instance, instance.timeline_in, instance.timeline_out);
            out_.end();
        }
        out_.start("track");
        for (const CutPart& part : cut_parts(layout_))
            if (part.instance != nullptr && layout_.cuts[part.cut].has_video && part.instance->has_video)
                clip_item(*part.instance, part.frame, part.end_frame);
        out_.end();
        out_.end();  // video
        out_.end();  // media
        out_.end();  // sequence
        out_.end();  // xmeml
        return out_.finish();
    }

private:
    int cameras() const {
        int count = static_cast<int>(layout_.angles.size());
        for (const ClipInstance& instance : layout_.instances) count = std::max(count, instance.camera);
        return count;
    }

    // The part of `instance` from timeline frame `from` to `to`.
    void clip_item(const ClipInstance& instance, std::int64_t from, std::int64_t to) {
        const std::string key = file_key(instance);
        const std::int64_t media_start = media_start_.at(key);
        out_.start("clipitem");
        out_.attribute("id", "clipitem-" + std::to_string(++clip_items_));
        out_.element("name", instance.clip_name.empty() ? instance.angle : instance.clip_name);
        out_.element("enabled", "TRUE");
        write_rate(out_, instance.source.frame);
        out_.element("start", from - layout_.start_frame);
        out_.element("end", to - layout_.start_frame);
        out_.element("in", source_frame_at(instance, layout_.clock, from) - media_start);
        out_.element("out", source_frame_at(instance, layout_.clock, to) - media_start);
        auto [id, added] = file_ids_.emplace(key, "file-" + std::to_string(file_ids_.size() + 1));
        out_.start("file");
        out_.attribute("id", id->second);
        if (added) {
            out_.element("name", instance.media ? std::string(file_name_of(*instance.media))
                                                : key.substr(std::string_view("offline:").size()));
            if (instance.media) out_.element("pathurl", path_to_url(*instance.media));
            write_rate(out_, instance.source.frame);
            write_timecode(out_, media_start, instance.source);
            out_.start("media");
            out_.empty("video");
            out_.end();
        }
        out_.end();  // file
        out_.end();  // clipitem
    }

    const TimelineLayout& layout_;
    Writer out_;
    std::map<std::string, std::int64_t> media_start_;
    std::map<std::string, std::string> file_ids_;
    std::size_t clip_items_ = 0;
};

}  // namespace

std::string path_to_url(std::string_view path) {
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return "file://localhost/" + std::string(path.substr(0, 2)) + percent_encoded(path.substr(2), true);
    // A share keeps its two leading slashes after the local host, as importers read every path.
    if (path.size() >= 2 && (path.substr(0, 2) == "\\\\" || path.substr(0, 2) == "//"))
        return "file://localhost//" + percent_encoded(path.substr(2), true);
    if (!path.empty() && path[0] == '/') return "file://localhost" + percent_encoded(path, false);
    return percent_encoded(path, false);
}

std::string fcp7_xml(const TimelineLayout& layout) {
    return LayoutWriter(layout).text();
}

}  // namespace zelvane::exports

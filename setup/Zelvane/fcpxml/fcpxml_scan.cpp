// The streaming pass: libxml2's SAX2 push parser, fed from the file in chunks, with no tree.
#include "fcpxml_scan.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Zelvane/base/messages.h"
#include "desktop/input_file.h"
#include "start_tag_limits.h"
#include "text/character_references.h"
#include "text/shortened.h"
#include "text/utf8_path.h"
#include "xml/safe_xml.h"

namespace zelvane {
namespace {

// What an open element is to the pass.
enum class Role {
    other,
    fcpxml,
    resources,
    format,
    asset,
    media,
    multicam,
    angle,
    event,
    project,
    sequence,        // a project's sequence
    compound,        // a media resource's sequence
    project_spine,   // the spine of a project's sequence: its primary storyline
    compound_spine,  // the spine of a compound clip
    story,           // an element kept in a storyline
    skipped,         // any other element in a storyline, with everything inside it
};

struct Open {
    Role role;
    std::string_view name;  // libxml2's dictionary keeps it while the parser lives
};

// libxml2's own limit for a tree; its push parser keeps no such limit, and every level costs the
// pass and the parser memory, so a file of nothing but opening tags would take twenty times its size.
constexpr std::size_t max_depth = 256;

std::string_view text_of(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::optional<StoryKind> story_kind(std::string_view name) {
    static constexpr std::pair<std::string_view, StoryKind> kinds[] = {
        {"spine", StoryKind::spine},       {"mc-clip", StoryKind::mc_clip},
        {"ref-clip", StoryKind::ref_clip}, {"asset-clip", StoryKind::asset_clip},
        {"clip", StoryKind::clip},         {"sync-clip", StoryKind::sync_clip},
        {"video", StoryKind::video},       {"audio", StoryKind::audio},
        {"gap", StoryKind::gap},           {"title", StoryKind::title},
    };
    for (const auto& [text, kind] : kinds)
        if (text == name) return kind;
    return std::nullopt;
}

bool is_timing_attribute(std::string_view name) {
    static constexpr std::string_view kept[] = {"offset", "start",  "duration", "ref",     "lane",
                                                "name",   "format", "tcStart",  "tcFormat"};
    for (std::string_view one : kept)
        if (one == name) return true;
    return false;
}

void on_probe_start(void* user, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int count, int, const xmlChar** attributes) {
    if (count > 0)
        static_cast<std::string*>(user)->assign(reinterpret_cast<const char*>(attributes[3]),
                                                reinterpret_cast<const char*>(attributes[4]));
}

// Without entity substitution libxml2 2.9 hands an attribute's "&" over as "&#38;" (its own tree
// builder decodes it again), and leaves every other reference decoded; later versions may hand
// the "&" over as it is. Which one is linked is asked once, with the options of the pass.
bool ampersands_escaped() {
    static const bool escaped = [] {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = on_probe_start;
        std::string value;
        constexpr std::string_view probe = "<a b=\"&amp;\"/>";
        std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
            xmlCreatePushParserCtxt(&handler, &value, nullptr, 0, nullptr), xmlFreeParserCtxt);
        if (!context) throw std::bad_alloc();
        xmlCtxtUseOptions(context.get(), xml::safe_parse_options);
        xmlParseChunk(context.get(), probe.data(), static_cast<int>(probe.size()), 1);
        return value == "&#38;";
    }();
    return escaped;
}

// The attributes of one element as libxml2 hands them over: five pointers each. Their values are
// the text the file means, character references decoded once.
class Attributes {
public:
    Attributes(int count, const xmlChar** attributes) : count_(count), attributes_(attributes) {}

    // All of them, or with `keep` only those it accepts (by name, unprefixed only).
    template <class Keep>
    AttributeRecord record(Keep keep) const {
        AttributeRecord result;
        std::size_t bytes = 0, kept = 0;
        for (int i = 0; i < count_; ++i)
            if (keep(i)) {
                // Decoding only shortens a value.
                const xmlChar* prefix = attributes_[5 * i + 1];
                bytes += local(i).size() + (prefix ? text_of(prefix).size() + 1 : 0) +
                         static_cast<std::size_t>(attributes_[5 * i + 4] - attributes_[5 * i + 3]);
                ++kept;
            }
        result.reserve(kept, bytes);
        std::string decoded;
        for (int i = 0; i < count_; ++i)
            if (keep(i)) {
                // Most names have no prefix: they go in as libxml2 holds them.
                if (attributes_[5 * i + 1])
                    result.add(name(i), value(i, decoded));
                else
                    result.add(local(i), value(i, decoded));
            }
        return result;
    }
    AttributeRecord all() const {
        return record([](int) { return true; });
    }
    AttributeRecord timing() const {
        return record([this](int i) { return !attributes_[5 * i + 1] && is_timing_attribute(local(i)); });
    }
    // The times and the lane of a storyline element, read once into `element`.
    void story_fields(StoryElement& element) const {
        for (int i = 0; i < count_; ++i) {
            if (attributes_[5 * i + 1]) continue;
            const std::string_view local = text_of(attributes_[5 * i]);
            StoryTime* time = local == "offset"     ? &element.offset
                              : local == "duration" ? &element.duration
                              : local == "start"    ? &element.start
                                                    : nullptr;
            if (local == "lane") element.in_lane = true;
            if (!time) continue;
            try {
                std::string decoded;
                time->value = Moment::of(RationalTime::from_text(value(i, decoded)));
            } catch (const TimeValueError&) {
                // The text stays in the record, where the reading finds it to say what is wrong.
                time->value = {0, -1};
            }
        }
    }
    std::string named(std::string_view wanted) const {
        std::string decoded;
        for (int i = 0; i < count_; ++i)
            if (!attributes_[5 * i + 1] && text_of(attributes_[5 * i]) == wanted)
                return std::string(value(i, decoded));
        return "";
    }

private:
    std::string_view local(int i) const { return text_of(attributes_[5 * i]); }
    std::string name(int i) const {
        const xmlChar* const* attribute = attributes_ + 5 * i;
        std::string local(text_of(attribute[0]));
        return attribute[1] ? std::string(text_of(attribute[1])) + ":" + local : local;
    }
    // The decoded value; `decoded` holds it when decoding changed it.
    std::string_view value(int i, std::string& decoded) const {
        const xmlChar* const* attribute = attributes_ + 5 * i;
        const std::string_view raw(reinterpret_cast<const char*>(attribute[3]),
                                   static_cast<std::size_t>(attribute[4] - attribute[3]));
        if (raw.find('&') == std::string_view::npos || !ampersands_escaped()) return raw;
        decoded = text::decode_character_references(raw);
        return decoded;
    }

    int count_;
    const xmlChar** attributes_;
};

// The pass's state; every libxml2 callback lands here.
class Scanner {
public:
    FcpxmlFacts facts;
    std::exception_ptr failure;
    bool entities = false;
    xmlParserCtxtPtr context = nullptr;
    std::string first_error;  // the first error says what is wrong; later ones follow from it

    void start(std::string_view name, int count, const xmlChar** attributes) {
        if (open_.size() >= max_depth)
            throw XmlRefused(XmlRefused::Reason::not_well_formed,
                             "elements nested deeper than " + std::to_string(max_depth) + " levels");
        const Role parent = open_.empty() ? Role::other : open_.back().role;
        const Attributes given(count, attributes);
        Role role = Role::other;
        if (fcpxml_depth_ > 0 && name == "mc-clip") count_mc_clip(parent, given);
        // Inside a storyline nothing starts a document or a resource of its own: an fcpxml, a
        // project or a media there is skipped with everything inside it.
        if (parent == Role::skipped) {
            role = Role::skipped;
        } else if (in_storyline(parent)) {
            role = story_element(name, given);
        } else if (name == "fcpxml") {
            role = Role::fcpxml;
            ++fcpxml_depth_;
        } else if (fcpxml_depth_ > 0) {
            role = outside_storylines(parent, name, given);
        }
        open_.push_back({role, name});
    }

    void end() {
        const Role role = open_.back().role;
        open_.pop_back();
        switch (role) {
            case Role::fcpxml:
                --fcpxml_depth_;
                break;
            case Role::event:
                events_.pop_back();
                break;
            case Role::project:
                projects_.pop_back();
                break;
            case Role::angle:
                facts.multicams[root_.index].angles[root_.angle].storyline = close_story();
                break;
            case Role::project_spine:
                facts.projects[root_.index].spine = close_story();
                break;
            case Role::compound_spine:
                facts.compounds[root_.index].spine = close_story();
                break;
            case Role::story: {
                StoryElement done = close_story();
                story_.back().children.push_back(std::move(done));
                break;
            }
            default:
                break;
        }
    }

private:
    static bool in_storyline(Role parent) {
        return parent == Role::angle || parent == Role::project_spine || parent == Role::compound_spine ||
               parent == Role::story;
    }

    StoryElement close_story() {
        StoryElement done = std::move(story_.back());
        story_.pop_back();
        return done;
    }

    Role outside_storylines(Role parent, std::string_view name, const Attributes& given) {
        if (parent == Role::fcpxml && name == "resources") return Role::resources;
        if (parent == Role::resources || parent == Role::asset || parent == Role::media ||
            parent == Role::multicam)
            return resource(parent, name, given);
        if (name == "event") {
            events_.push_back(given.named("name"));
            return Role::event;
        }
        if (name == "project") {
            projects_.push_back(given.named("name"));
            return Role::project;
        }
        if (parent == Role::event && name == "ref-clip")
            facts.event_clips.push_back({events_.back(), given.named("ref")});
        if (parent == Role::project && name == "sequence") {
            facts.projects.push_back({projects_.back(), "", given.all(), "", {}});
            return Role::sequence;
        }
        if ((parent == Role::sequence || parent == Role::compound) && name == "spine") return spine(parent);
        return Role::other;
    }

    Role resource(Role parent, std::string_view name, const Attributes& given) {
        if (parent == Role::resources && name == "format") {
            facts.formats.push_back(given.all());
            return Role::format;
        }
        if (parent == Role::resources && name == "asset") {
            facts.assets.push_back({given.all(), std::nullopt});
            return Role::asset;
        }
        if (parent == Role::asset && name == "media-rep") {
            AssetFacts& asset = facts.assets.back();
            AttributeRecord rep = given.all();
            const auto src = rep.find("src");
            const auto kind = rep.find("kind");
            // The original media wins over a proxy; otherwise the first one given.
            if (src && (!asset.media_rep_src || (kind && *kind == "original-media")))
                asset.media_rep_src = std::string(*src);
            return Role::other;
        }
        if (parent == Role::resources && name == "media") {
            media_id_ = given.named("id");
            media_name_ = given.named("name");
            return Role::media;
        }
        if (parent == Role::media && name == "multicam") {
            facts.multicams.push_back({media_id_, media_name_, given.all(), {}});
            return Role::multicam;
        }
        if (parent == Role::media && name == "sequence") {
            facts.compounds.push_back({media_name_, media_id_, given.all(), "", {}});
            return Role::compound;
        }
        if (parent == Role::multicam && name == "mc-angle") {
            facts.multicams.back().angles.push_back({given.all(), std::nullopt, {}});
            root_ = {facts.multicams.size() - 1, facts.multicams.back().angles.size() - 1};
            story_.emplace_back();
            return Role::angle;
        }
        return Role::other;
    }

    // Only the first spine of a sequence is its storyline.
    Role spine(Role parent) {
        std::vector<SequenceFacts>& sequences = parent == Role::sequence ? facts.projects : facts.compounds;
        SequenceFacts& sequence = sequences.back();
        if (!sequence.path.empty()) return Role::other;
        sequence.path = path() + "/spine";
        root_ = {sequences.size() - 1, 0};
        story_.emplace_back();
        return parent == Role::sequence ? Role::project_spine : Role::compound_spine;
    }

    Role story_element(std::string_view name, const Attributes& given) {
        StoryElement& parent = story_.back();
        if (name == "mc-source") {
            if (parent.kind == StoryKind::mc_clip) live_source(parent, given.all());
            return Role::skipped;
        }
        const auto kind = story_kind(name);
        if (!kind) return Role::skipped;
        AngleFacts* angle =
            open_.back().role == Role::angle ? &facts.multicams[root_.index].angles[root_.angle] : nullptr;
        StoryElement element;
        element.kind = *kind;
        element.record = *kind == StoryKind::mc_clip ? given.all() : given.timing();
        given.story_fields(element);
        if (angle && !angle->clip_ref && (*kind == StoryKind::asset_clip || *kind == StoryKind::video))
            if (const auto ref = element.record.find("ref")) angle->clip_ref = std::string(*ref);
        story_.push_back(std::move(element));
        return Role::story;
    }

    // The place of `id` in facts.angle_ids, added when new.
    std::uint32_t angle_id(std::string_view id) {
        const auto known = angle_place_.find(id);
        if (known != angle_place_.end()) return known->second;
        const auto place = static_cast<std::uint32_t>(facts.angle_ids.size());
        facts.angle_ids.emplace_back(id);
        angle_place_.emplace(std::string(id), place);
        return place;
    }

    void live_source(StoryElement& cut, const AttributeRecord& source) {
        const auto enabled = source.find("srcEnable");
        const auto angle = source.find("angleID");
        if (!cut.has_video_source && (!enabled || *enabled == "video" || *enabled == "all")) {
            cut.has_video_source = true;
            if (angle) cut.video_angle = angle_id(*angle);
        }
        if (cut.audio_angle == no_angle && angle && (!enabled || *enabled == "audio" || *enabled == "all"))
            cut.audio_angle = angle_id(*angle);
    }

    // An mc-clip outside a project's primary storyline is counted where it lies.
    void count_mc_clip(Role parent, const Attributes& given) {
        ++facts.mc_clips;
        if (parent == Role::project_spine && given.named("lane").empty()) return;
        McClipPlace place{McClipPlace::Kind::file, "", 0};
        // The nearest enclosing project, else event, else the clip resource it belongs to.
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i].role == Role::project) {
                place = {McClipPlace::Kind::project, projects_.back(), 0};
                break;
            }
            if (open_[i].role == Role::event) {
                place = {McClipPlace::Kind::event, events_.back(), 0};
                break;
            }
            if (open_[i].role == Role::media) {
                place = {McClipPlace::Kind::clip, media_name_, 0};
                break;
            }
        }
        const auto [known, added] =
            place_of_.try_emplace({static_cast<int>(place.kind), place.name}, facts.other_places.size());
        if (!added) {
            ++facts.other_places[known->second].count;
            return;
        }
        place.count = 1;
        facts.other_places.push_back(std::move(place));
    }

    // "//fcpxml/..." down to the open element.
    std::string path() const {
        std::size_t from = open_.size();
        while (from > 0 && open_[from - 1].role != Role::fcpxml) --from;
        std::string text = "/";
        for (std::size_t i = from == 0 ? 0 : from - 1; i < open_.size(); ++i)
            text += "/" + std::string(open_[i].name);
        return text;
    }

    std::vector<Open> open_;
    int fcpxml_depth_ = 0;
    std::vector<std::string> events_, projects_;
    std::string media_id_, media_name_;
    // Where each angleID is in facts.angle_ids.
    std::map<std::string, std::uint32_t, std::less<>> angle_place_;
    // Where each place is in facts.other_places.
    std::map<std::pair<int, std::string>, std::size_t> place_of_;
    // The storyline elements open now, innermost last, held here until they close: each then
    // joins its parent's children, the outermost the sequence or angle that `root_` names by index.
    // Nothing points into the facts while they grow.
    std::vector<StoryElement> story_;
    struct {
        std::size_t index = 0;  // in projects, compounds or multicams
        std::size_t angle = 0;  // in that multicam's angles
    } root_;
};

Scanner& scanner_of(void* user) {
    return *static_cast<Scanner*>(user);
}

// Failures cannot travel through libxml2: the first one is kept and the parser stopped.
template <class Body>
void guarded(void* user, Body body) {
    Scanner& scanner = scanner_of(user);
    if (scanner.failure) return;
    try {
        body(scanner);
    } catch (...) {
        scanner.failure = std::current_exception();
        xmlStopParser(scanner.context);
    }
}

void on_start(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
              int count, int, const xmlChar** attributes) {
    guarded(user, [&](Scanner& s) { s.start(text_of(localname), count, attributes); });
}

void on_end(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    guarded(user, [](Scanner& s) { s.end(); });
}

// Entities are how documents reach outside files or blow up in memory: a document that declares
// any is refused before it is used.
void on_entity(void* user, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    Scanner& scanner = scanner_of(user);
    scanner.entities = true;
    xmlStopParser(scanner.context);
}

void on_error(void* user, xmlErrorPtr error) {
    Scanner& scanner = scanner_of(user);
    if (!error || error->level < XML_ERR_ERROR || !scanner.first_error.empty()) return;
    const std::string text = xml::error_message(error);
    scanner.first_error = (text.empty() ? "unknown error" : text) + ", line " + std::to_string(error->line);
}

// A document type declaration makes libxml2 keep a document of its own in the context, even with
// no tree built, and freeing the context leaves it.
void free_context(xmlParserCtxtPtr context) {
    if (context->myDoc) xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
}

// The encoding an XML declaration after a UTF-8 byte order mark names, when it names one other
// than UTF-8: the two contradict each other, and libxml2 would follow the declaration.
std::optional<std::string> encoding_against_bom(std::string_view first) {
    if (first.substr(0, 3) != "\xEF\xBB\xBF" || first.substr(3, 5) != "<?xml") return std::nullopt;
    const std::string_view declaration = first.substr(0, first.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::nullopt;
    const std::size_t open = declaration.find_first_of("\"'", key);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string name(declaration.substr(open + 1, close - open - 1));
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "UTF-8" || upper == "UTF8") return std::nullopt;
    return name;
}

XmlRefused foreign(const xml::ForeignEncoding& encoding) {
    using Kind = xml::ForeignEncoding::Kind;
    if (encoding.kind == Kind::declaration_too_long)
        return XmlRefused(
            XmlRefused::Reason::foreign_encoding,
            "refused: an XML declaration longer than " + std::to_string(xml::max_declaration) + " characters",
            _("Its XML declaration is longer than 1024 characters; no FCPXML export writes one "
              "that long, so the file is damaged or of another kind."));
    const std::string name = text::shortened(encoding.name);
    if (encoding.kind == Kind::detected)
        return XmlRefused(
            XmlRefused::Reason::foreign_encoding, "refused: bytes in the encoding " + encoding.name,
            fill_positional("Its first bytes are those of the encoding %s, which this tool does not "
                            "read (it reads UTF-8, UTF-16, UTF-32, ISO-8859-1 and US-ASCII). Save "
                            "it again as UTF-8.",
                            {name}));
    return XmlRefused(
        XmlRefused::Reason::foreign_encoding, "refused: the declared encoding " + encoding.name,
        fill_positional("Its XML declaration names the encoding %s, which does not match its bytes "
                        "or is not one this tool reads (UTF-8, UTF-16, UTF-32, ISO-8859-1, "
                        "US-ASCII). Save it again as UTF-8.",
                        {name}));
}

XmlRefused too_large(const TagTooLarge& tag) {
    const std::string line = std::to_string(tag.line);
    if (tag.kind == TagTooLarge::Kind::attributes)
        return XmlRefused(XmlRefused::Reason::tag_too_large,
                          "refused: a start tag with more than " + std::to_string(max_tag_attributes) +
                              " attributes, line " + line,
                          fill_positional("Line %s holds an element with more than 256 attributes; no FCPXML "
                                          "export has that many, so the file is damaged or of another kind.",
                                          {line}));
    return XmlRefused(
        XmlRefused::Reason::tag_too_large,
        "refused: a start tag longer than " + std::to_string(max_tag_bytes) + " bytes, line " + line,
        fill_positional("Line %s holds an element tag longer than 64 KB; no FCPXML export has one "
                        "that long, so the file is damaged or of another kind.",
                        {line}));
}

template <class Items, class Key>
void index_by(FactsIndex::Positions& positions, const Items& items, Key key) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (const std::optional<std::string_view> value = key(items[i]))
            positions[std::string(*value)].push_back(i);
}

void index_facts(FcpxmlFacts& facts) {
    FactsIndex& index = facts.index;
    index_by(index.formats_by_id, facts.formats,
             [](const AttributeRecord& format) { return format.find("id"); });
    index_by(index.assets_by_id, facts.assets,
             [](const AssetFacts& asset) { return asset.record.find("id"); });
    index_by(index.assets_by_name, facts.assets,
             [](const AssetFacts& asset) { return asset.record.find("name"); });
    index_by(index.multicams_by_id, facts.multicams, [](const MulticamFacts& multicam) {
        return std::optional<std::string_view>(multicam.media_id);
    });
    index_by(index.compounds_by_id, facts.compounds, [](const SequenceFacts& compound) {
        return std::optional<std::string_view>(compound.media_id);
    });
}

// The callbacks of the pass.
xmlSAXHandler scan_handler() {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = on_start;
    handler.endElementNs = on_end;
    handler.entityDecl = on_entity;
    handler.serror = on_error;
    return handler;
}

// The first chunk of `next`, topped up in `head` when short: the encoding is judged on the first
// bytes together.
template <class Next>
std::string_view first_chunk(Next& next, std::string& head) {
    std::string_view chunk = next();
    if (chunk.empty() || chunk.size() >= xml::encoding_check_bytes) return chunk;
    head.assign(chunk);
    while (head.size() < xml::encoding_check_bytes) {
        const std::string_view more = next();
        if (more.empty()) break;
        head.append(more);
    }
    return head;
}

// Refuses a document whose first bytes the parser must not see.
void check_head(std::string_view chunk, StartTagLimits& limits) {
    if (const auto declared = encoding_against_bom(chunk))
        throw XmlRefused(
            XmlRefused::Reason::encoding_against_bom,
            "refused: a UTF-8 byte order mark with the declared encoding " + *declared,
            fill_positional("It starts with the mark of UTF-8 text, but its XML declaration says "
                            "the encoding is %s.",
                            {text::shortened(*declared)}));
    if (const auto encoding = xml::foreign_encoding(chunk)) throw foreign(*encoding);
    if (const auto found = limits.feed(chunk)) throw too_large(*found);
}

using ParserContext = std::unique_ptr<xmlParserCtxt, decltype(&free_context)>;

// How the parse ended: stopped by an error, and whether the document was still fine when its last
// byte went in (an error that only the end brings means it stops in the middle of something).
struct ParseEnd {
    bool stopped = false;
    bool cut_short = false;
};

// Feeds the parser the chunks of `next` after the first until the end or an error; each passes
// the start-tag watch first.
template <class Next>
ParseEnd parse_rest(xmlParserCtxtPtr context, const Scanner& scanner, StartTagLimits& limits, Next& next,
                    bool last) {
    const auto stopped_now = [&] {
        return scanner.failure || scanner.entities || context->disableSAX || !context->wellFormed;
    };
    xmlParseChunk(context, nullptr, 0, 0);
    for (;;) {
        if (stopped_now()) return {true, false};
        if (last) {
            // The end stops the parser; where it stood is known only before.
            const xmlParserInputState state = context->instate;
            xmlParseChunk(context, nullptr, 0, 1);
            return {stopped_now(), stopped_now() && !scanner.failure && !scanner.entities &&
                                       state != XML_PARSER_START && state != XML_PARSER_EPILOG};
        }
        const std::string_view chunk = next();
        last = chunk.empty();
        if (const auto found = limits.feed(chunk)) throw too_large(*found);
        if (!last) xmlParseChunk(context, chunk.data(), static_cast<int>(chunk.size()), 0);
    }
}

// Throws what the pass found wrong with the document, if anything.
void judge(const Scanner& scanner, xmlParserCtxtPtr context, ParseEnd end) {
    if (scanner.failure) std::rethrow_exception(scanner.failure);
    if (scanner.entities)
        throw XmlRefused(XmlRefused::Reason::entities, "refused: the XML document declares entities");
    const std::string detail =
        "not a well-formed XML document: " +
        (scanner.first_error.empty() ? std::string("unknown error") : scanner.first_error);
    if (end.cut_short && context->nameNr > 0 && context->name) {
        const std::string open(reinterpret_cast<const char*>(context->name));
        throw XmlRefused(XmlRefused::Reason::cut_short, detail,
                         fill_positional("The file ends in the middle of the element %s: it is cut short, "
                                         "perhaps by a copy or an export that did not finish.",
                                         {"\"" + text::shortened(open) + "\""}));
    }
    if (end.cut_short)
        throw XmlRefused(XmlRefused::Reason::cut_short, detail,
                         _("The file ends in the middle of its XML: it is cut short, perhaps by a copy or an "
                           "export that did not finish."));
    if (end.stopped || !context->wellFormed) throw XmlRefused(XmlRefused::Reason::not_well_formed, detail);
}

// Feeds the parser from `next` (which returns the next chunk, empty at the end). Every chunk
// passes the start-tag watch before libxml2 sees it.
template <class Next>
FcpxmlFacts scan(Next next) {
    xmlSAXHandler handler = scan_handler();
    xml::RefuseExternalEntities guard;
    StartTagLimits limits;
    // Asked before the pass, not from inside one of its callbacks.
    ampersands_escaped();

    Scanner scanner;
    std::string head;
    // The first bytes go in at creation, where the encoding is detected from them.
    const std::string_view chunk = first_chunk(next, head);
    const bool last = chunk.empty();
    check_head(chunk, limits);
    ParserContext context(xmlCreatePushParserCtxt(&handler, &scanner, last ? nullptr : chunk.data(),
                                                  static_cast<int>(chunk.size()), nullptr),
                          free_context);
    if (!context) throw std::bad_alloc();
    scanner.context = context.get();
    xmlCtxtUseOptions(context.get(), xml::safe_parse_options);
    judge(scanner, context.get(), parse_rest(context.get(), scanner, limits, next, last));
    index_facts(scanner.facts);
    return std::move(scanner.facts);
}

constexpr std::size_t chunk_size = 64 * 1024;

}  // namespace

FcpxmlFacts scan_fcpxml(const std::filesystem::path& file, std::uint64_t max_bytes, FileIdentity* identity) {
    desktop::InputFile input(file, max_bytes);
    std::unique_ptr<char[]> buffer(new char[chunk_size]);
    // The identity is that of the bytes read, whatever the file holds by the time it is asked again.
    FileIdentity read{text::path_utf8(file), 0, fnv1a({})};
    FcpxmlFacts facts = scan([&] {
        const std::string_view chunk(buffer.get(), input.read(buffer.get(), chunk_size));
        read.size += chunk.size();
        read.hash = fnv1a(chunk, read.hash);
        return chunk;
    });
    if (identity) *identity = std::move(read);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    facts.folder = text::path_utf8((error ? file : absolute).parent_path());
    return facts;
}

FcpxmlFacts scan_fcpxml_bytes(std::string_view bytes) {
    return scan([&] {
        std::string_view chunk = bytes.substr(0, chunk_size);
        bytes.remove_prefix(chunk.size());
        return chunk;
    });
}

}  // namespace zelvane

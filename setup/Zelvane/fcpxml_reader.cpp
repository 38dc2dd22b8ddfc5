// Finding and reading the FCPXML file: formats, assets, angles and cuts.
#include "fcpxml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "console.h"
#include "desktop/utf8_path.h"
#include "globals.h"
#include "messages.h"
#include "project_prompt.h"
#include "translator/text_format.h"

namespace zelvane {
namespace {

// The file comes from outside: nothing it names is ever loaded.
xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// Puts the refusing loader in place for one parse and restores the previous one afterwards.
class RefuseExternalEntities {
public:
    RefuseExternalEntities() : previous_(xmlGetExternalEntityLoader()) {
        xmlSetExternalEntityLoader(refuse_external_entity);
    }
    ~RefuseExternalEntities() { xmlSetExternalEntityLoader(previous_); }
    RefuseExternalEntities(const RefuseExternalEntities&) = delete;
    RefuseExternalEntities& operator=(const RefuseExternalEntities&) = delete;

private:
    xmlExternalEntityLoader previous_;
};

bool declares_entities(const xmlDtd* dtd) {
    if (!dtd) return false;
    auto used = [](void* table) { return table && xmlHashSize(static_cast<xmlHashTablePtr>(table)) > 0; };
    return used(dtd->entities) || used(dtd->pentities);
}

std::string last_xml_error() {
    const xmlError* error = xmlGetLastError();
    if (!error || !error->message) return "unknown error";
    std::string text = error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text + " (line " + std::to_string(error->line) + ")";
}

std::string xml_text(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string attribute_name(const xmlAttr* attribute) {
    std::string name = xml_text(attribute->name);
    if (attribute->ns && attribute->ns->prefix) return xml_text(attribute->ns->prefix) + ":" + name;
    return name;
}

std::string attribute_value(const xmlDoc* doc, const xmlAttr* attribute) {
    xmlChar* value = xmlNodeListGetString(const_cast<xmlDoc*>(doc), attribute->children, 1);
    std::string text = xml_text(value);
    xmlFree(value);
    return text;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + desktop::path_utf8(file));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + desktop::path_utf8(file));
    return bytes;
}

std::string upper_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

long long strict_integer(std::string_view piece) {
    long long value = 0;
    auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || error != std::errc() || stop != piece.data() + piece.size())
        throw std::invalid_argument("not an integer: \"" + std::string(piece) + "\"");
    return value;
}

// The start timecode of the first asset, at the project's frame rate; "00:00:00:00" when the
// asset gives none that can be read.
std::string start_timecode(const std::vector<AttributeRecord>& assets, std::optional<long long> num,
                           std::optional<long long> den) {
    try {
        std::string start = assets.at(0).at("start");
        if (start.empty()) throw std::invalid_argument("empty start");
        start.pop_back();
        std::string_view rest = start;
        std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) throw std::invalid_argument("no \"/\" in start");
        std::string_view second = rest.substr(slash + 1);
        long long n = strict_integer(rest.substr(0, slash));
        long long d = strict_integer(second.substr(0, second.find('/')));
        if (d == 0 || !num || !den || *num == 0) throw std::invalid_argument("zero in start or frame rate");
        double framerate = static_cast<double>(*den) / static_cast<double>(*num);
        return EDIUS_SHOGUN::_timecode(static_cast<double>(n) / static_cast<double>(d), framerate);
    } catch (const std::exception&) {
        return "00:00:00:00";
    }
}

}  // namespace

void XmlDocument::Free::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

XmlDocument XmlDocument::parse(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw std::runtime_error("XML document too large");
    xmlResetLastError();
    RefuseExternalEntities guard;
    // No XML_PARSE_NOENT, no XML_PARSE_DTDLOAD: entities stay unexpanded and no DTD is fetched.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    XmlDocument document;
    document.doc_.reset(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    if (!document.doc_) throw std::runtime_error("not a well-formed XML document: " + last_xml_error());
    if (declares_entities(document.doc_->intSubset) || declares_entities(document.doc_->extSubset))
        throw std::runtime_error("refused: the XML document declares entities");
    return document;
}

std::vector<AttributeRecord> _xml_getDict_by_xpath(const XmlDocument& tree, std::string_view path) {
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(tree.tree()),
                                                                             xmlXPathFreeContext);
    if (!context) throw std::runtime_error("cannot create an XPath context");
    const std::string query(path);
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context.get()),
        xmlXPathFreeObject);
    if (!result) throw std::runtime_error("XPath query failed: " + query);

    std::vector<AttributeRecord> records;
    if (result->type == XPATH_NODESET && result->nodesetval) {
        const xmlNodeSet* nodes = result->nodesetval;
        for (int i = 0; i < nodes->nodeNr; ++i) {
            const xmlNode* node = nodes->nodeTab[i];
            if (node->type != XML_ELEMENT_NODE) continue;
            AttributeRecord record;
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                record.attributes.emplace_back(attribute_name(attribute),
                                               attribute_value(tree.tree(), attribute));
            records.push_back(std::move(record));
        }
    }
    console_line("found in XML count:", records.size(),
                 query.size() > 40 ? query.substr(query.size() - 40) : query);
    return records;
}

std::string records_text(const std::vector<AttributeRecord>& records) {
    std::string text = "[";
    for (std::size_t r = 0; r < records.size(); ++r) {
        text += r ? ", {" : "{";
        const auto& attributes = records[r].attributes;
        for (std::size_t a = 0; a < attributes.size(); ++a)
            text += (a ? ", '" : "'") + attributes[a].first + "': '" + attributes[a].second + "'";
        text += "}";
    }
    return text + "]";
}

void EDIUS_SHOGUN::parse_fcpxml(const std::optional<std::filesystem::path>& folder) {
    try {
        if (!folder) throw std::invalid_argument("no source folder");

        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(*folder))
            names.push_back(desktop::path_utf8(entry.path().filename()));
        std::string listing;
        for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
        console_line(listing);

        auto chosen = std::find_if(names.rbegin(), names.rend(), [](const std::string& name) {
            return ends_with(upper_case(name), ".FCPXML");
        });
        if (chosen == names.rend()) {
            message_box_error(translator::format_positional(_("No FCPXML file found in %s"),
                                                            {desktop::path_utf8(*folder)}));
            throw QuietStop{exit_status::no_fcpxml};
        }

        XmlDocument tree = XmlDocument::parse(read_file(*folder / desktop::utf8_path(*chosen)));

        std::vector<AttributeRecord> formats = _xml_getDict_by_xpath(tree, "//fcpxml/resources/format");
        console_line("->project_settings", records_text(formats));
        _num_denum_pars(formats.at(0).at("frameDuration"));

        std::vector<AttributeRecord> assets = _xml_getDict_by_xpath(tree, "//fcpxml/resources/asset");
        console_line("assets_list", records_text(assets));
        AssetSources sources;
        for (const auto& asset : assets) sources[asset.at("name")] = asset.at("src");

        std::string timecode_start = start_timecode(assets, num, den);

        std::vector<AttributeRecord> angles =
            _xml_getDict_by_xpath(tree, "//fcpxml/resources/media/multicam/mc-angle");
        console_line("mc_angle_list", records_text(angles));
        AngleNumbers numbers;
        for (std::size_t i = 0; i < angles.size(); ++i)
            numbers[angles[i].at("name")] = static_cast<int>(i + 1);

        project_prompt(desktop_.dialogs, formats.at(0), numbers, sources, timecode_start);

        std::vector<AttributeRecord> cuts =
            _xml_getDict_by_xpath(tree, "//fcpxml/library/event/project/sequence/spine/mc-clip");
        mc_clip_list = std::move(cuts);
        mc_angle_dict = std::move(numbers);
    } catch (const QuietStop&) {
        throw;
    } catch (...) {
        if (DEBUG) {
            console_line(full_report(std::current_exception()));
            console_line("error during fcpxml parsing");
        }
    }
}

}  // namespace zelvane

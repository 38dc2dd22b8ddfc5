// The catalogue files that ship in _translations: default.xml defines every key the program looks
// up, with the placeholders the program fills in; every language answers every key with the same
// placeholders; and each file is already in the form the catalogue's writer produces, so the first
// rewrite (version stamp, cleanup) changes nothing but what it means to change.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/text_format.h"

namespace {

/// One child of `meta` or `text`: its `value` attribute and its element text.
struct Tag {
    // The element's value attribute. Under text it is the key that lookups match, and under meta
    // it is the tag's name.
    std::string value;
    // All text inside the element as content_of reads it, or empty when there is none.
    std::string text;
};

/// A shipped catalogue file, raw and parsed.
struct CatalogueFile {
    // The file exactly as read from disk. It is scanned for non-ASCII bytes and compared byte for
    // byte with writer_form.
    std::string bytes;
    // The root element's name, which every shipped file must have as translations.
    std::string root_name;
    // Children of the first meta element, in document order.
    std::vector<Tag> meta;
    // Children of the first text element, in document order, with repeated keys kept so that
    // duplicates can find them.
    std::vector<Tag> entries;
    // Set only when the root has a version child. default.xml must have one, and language files
    // must leave this empty.
    std::optional<std::string> version;
    // The name of the root's last element child, or empty if the root has none. For default.xml it
    // must be version.
    std::string last_child;
    // What write_indented produces from the parsed tree. It equals bytes only if the file already
    // has exactly that layout.
    std::string writer_form;
};

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Copies libxml2's unsigned-char name into a std::string. It is used for elements and, through a
// cast, for attribute names.
std::string name_of(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

std::string content_of(const xmlNode* node) {
    // xmlNodeGetContent returns an allocated copy of all text beneath the node, or null. The copy
    // is freed after it is turned into a string, and null becomes an empty string.
    xmlChar* text = xmlNodeGetContent(node);
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

std::vector<const xmlNode*> element_children(const xmlNode* parent) {
    // Only element nodes are kept, so whitespace, text and comment nodes between tags are skipped
    // wherever this helper is used.
    std::vector<const xmlNode*> children;
    for (const xmlNode* child = parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) children.push_back(child);
    return children;
}

// Returns the first element child with that name, or null. Later children with the same name are
// ignored by every caller.
const xmlNode* first_child_named(const xmlNode* parent, const std::string& name) {
    for (const xmlNode* child : element_children(parent))
        if (name_of(child) == name) return child;
    return nullptr;
}

std::vector<Tag> tags_of(const xmlNode* list, const std::string& file) {
    std::vector<Tag> tags;
    // A missing list gives no tags, so a file without meta or text loads with an empty list
    // instead of failing.
    if (!list) return tags;
    for (const xmlNode* child : element_children(list)) {
        xmlChar* value = xmlGetProp(child, reinterpret_cast<const xmlChar*>("value"));
        // A child without a value has no key to match, so the whole load throws and names the file
        // and the element.
        if (!value) throw std::runtime_error(file + ": a <" + name_of(child) + "> without value");
        // Tags keep document order. The value copy is taken before xmlGetProp's allocation is
        // freed.
        tags.push_back({reinterpret_cast<const char*>(value), content_of(child)});
        xmlFree(value);
    }
    return tags;
}

// Non-ASCII as decimal character references, the rest escaped as the writer does.
std::string escaped(const std::string& utf8, bool attribute) {
    std::string out;
    // The index moves by a whole UTF-8 sequence for non-ASCII and by one byte otherwise, so the
    // output holds no raw non-ASCII bytes.
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80) {
            // The lead byte gives the sequence length: from 0xF0 it is four bytes, from 0xE0
            // three, and otherwise two.
            int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            // Masking with 0x7F shifted right by the length keeps the lead byte's payload bits.
            // For é, bytes C3 A9, length 2 gives mask 0x1F and 3, then (3 << 6) | 0x29 = 233,
            // written as &#233;.
            unsigned code = byte & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            out += "&#" + std::to_string(code) + ";";
            i += length;
            continue;
        }
        // ASCII bytes are copied as they are, except the characters the writer turns into
        // entities.
        char c = utf8[i++];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (attribute && c == '"')
            out += "&quot;";
        else if (attribute && c == '\n')
            out += "&#10;";
        else
            out += c;
    }
    return out;
}

// The bytes the catalogue writes for this tree after `indent`: an element's first child 2 blanks
// deeper than its later children, and each element's tail back at 2 x (level - 1).
void write_indented(const xmlNode* element, int level, std::string& out) {
    out += "<" + name_of(element);
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        // xmlNodeListGetString joins the attribute's value nodes. With the last argument 1, entity
        // references come back as their text, so escaped re-encodes them the writer's way.
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        out += " " + name_of(reinterpret_cast<const xmlNode*>(attribute)) + "=\"" +
               escaped(value ? reinterpret_cast<const char*>(value) : "", true) + "\"";
        xmlFree(value);
    }
    auto children = element_children(element);
    if (!children.empty()) {
        // Any text mixed in with element children is not written. The first child starts on a new
        // line, 2*level+2 blanks in: 2 under the root, 4 under meta or text.
        out += ">\n" + std::string(2 * level + 2, ' ');
        for (const xmlNode* child : children) write_indented(child, level + 1, out);
        out += "</" + name_of(element) + ">";
    } else if (std::string text = content_of(element); text.empty()) {
        out += " />";
    } else {
        // An element with only text keeps it on the same line as its tags.
        out += ">" + escaped(text, false) + "</" + name_of(element) + ">";
    }
    // After each element comes a newline and 2*(level-1) blanks, the indent of the next sibling or
    // of the parent's closing tag. Under the root that is 0, so the root's later children and its
    // closing tag start at column 0, and the file ends with a bare newline.
    out += "\n" + std::string(level > 0 ? 2 * (level - 1) : 0, ' ');
}

CatalogueFile load(const std::string& file) {
    // ZV_TRANSLATIONS supplies the directory prefix; the test does not compile without it.
    const std::string path = std::string(ZV_TRANSLATIONS) + "/" + file;
    // The file is opened in binary mode so that line endings and any non-ASCII bytes reach bytes
    // unchanged for the later comparisons.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    CatalogueFile result;
    result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // XML_PARSE_NONET forbids any network access during the parse. The path is passed only as the
    // document's name.
    Doc doc(xmlReadMemory(result.bytes.data(), static_cast<int>(result.bytes.size()), path.c_str(), nullptr,
                          XML_PARSE_NONET),
            &xmlFreeDoc);
    // Text that is not well-formed stops the load with an exception, which gtest reports as a
    // failure of the calling test.
    if (!doc) throw std::runtime_error(path + " is not well-formed XML");
    // A well-formed document always has a root element, so root is not checked for null.
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    result.root_name = name_of(root);
    result.meta = tags_of(first_child_named(root, "meta"), file);
    result.entries = tags_of(first_child_named(root, "text"), file);
    // Only the first version child is read; its text becomes the version.
    if (const xmlNode* version = first_child_named(root, "version")) result.version = content_of(version);
    auto children = element_children(root);
    if (!children.empty()) result.last_child = name_of(children.back());
    // The writer form starts at the root tag, with no XML declaration and nothing outside the
    // root. A shipped file with either therefore fails the layout check.
    write_indented(root, 0, result.writer_form);
    return result;
}

const Tag* find(const std::vector<Tag>& tags, const std::string& value) {
    // This is a linear search that returns the first match. The pointer stays valid only as long
    // as the vector it points into.
    auto found = std::find_if(tags.begin(), tags.end(), [&](const Tag& tag) { return tag.value == value; });
    return found == tags.end() ? nullptr : &*found;
}

// Named placeholders may move within a translation; only which ones and how many count.
std::vector<std::string> sorted_placeholders(const std::string& text) {
    // Sorting makes the comparison ignore order but keep counts, so a text with two %s does not
    // match one with a single %s.
    auto found = text::placeholders(text);
    std::sort(found.begin(), found.end());
    return found;
}

std::set<std::string> duplicates(const std::vector<Tag>& tags) {
    std::set<std::string> seen, twice;
    // A value seen a second time goes into twice. The set holds each repeated key once, however
    // often it recurs.
    for (const Tag& tag : tags)
        if (!seen.insert(tag.value).second) twice.insert(tag.value);
    return twice;
}

/// A key the program looks up, with the placeholders it fills into the text (sorted).
struct ProgramKey {
    // The exact key string that the catalogue's value attribute must match.
    std::string key;
    // Listed in sorted order so that it compares directly with sorted_placeholders.
    std::vector<std::string> placeholders;
};

const std::vector<ProgramKey>& program_keys() {
    // Built once, on the first call, as a function-local static. Every call returns the same
    // vector.
    static const std::vector<ProgramKey> keys = {
        {"Atomos Shogun Sumo FCPXML multicam to EDIUS transfer tool.\nClick OK to choose the folder contain "
         "FCPXML file.",
         {}},
        {"Welcome", {}},
        {"Choose folder contain FCPXML", {}},
        {"Error", {}},
        {"No FCPXML file found in %s", {"%s"}},
        {".", {}},
        {"Track Cam %s: please put clip %s", {"%s", "%s"}},
        {"Please open EDIUS. Create project",
         {"%(project_settings)s", "%(timecode_start)s", "%(track_assign)s"}},
        {"Please read carefully", {}},
        {"please open EDIUS and prepare the project", {}},
        {"You click ESC, exit now.", {}},
        {"Finished", {}},
        {"App did send the following list of timecodes (count: %s) to EDIUS:", {"%s"}},
        {"FINISHED_MSG", {"%(count)s", "%(path)s"}},
        {"Open Log", {}},
        {"Exit", {}},
        {"EDIUS runs as administrator, so Windows drops the keys this tool sends. Please close this tool and "
         "start it as administrator.",
         {}},
        // The reader's errors, the preparation prompt's details and the run's own failures.
        {"The multicam file %s cannot be used:", {"%s"}},
        {"Please choose a folder with the FCPXML file of a multicam timeline, or export the timeline again.",
         {}},
        {"It is not a regular file.", {}},
        {"It is larger than 256 MB.", {}},
        {"It cannot be read (%s).", {"%s"}},
        {"It is not well-formed XML (%s).", {"%s"}},
        {"It declares XML entities, which this tool does not read.", {}},
        {"It names no video format with a frame duration.", {}},
        {"The time value \"%s\" of %s cannot be read: it must be a number of seconds such as 1001/30000s, "
         "not "
         "negative, with a denominator above zero.",
         {"%s", "%s"}},
        {"No timeline in it has multicam clips in its storyline.", {}},
        {"Multicam clips were found only here: %s", {"%s"}},
        {"project %s", {"%s"}},
        {"event %s", {"%s"}},
        {"clip %s", {"%s"}},
        {"Cut %s at %s: %s", {"%s", "%s", "%s"}},
        {"Cut %s: %s", {"%s", "%s"}},
        {"it has no video angle.", {}},
        {"its video angle %s is not an angle of its multicam clip.", {"%s"}},
        {"it is on camera %s, but EDIUS switches only cameras 1 to 9 from the keypad.", {"%s"}},
        {"it comes from the multicam clip %s, but cut 1 comes from %s: all cuts of the timeline must come "
         "from "
         "one multicam clip.",
         {"%s", "%s"}},
        {"its multicam clip %s is not in the file.", {"%s"}},
        {"TIMELINE_DETAILS",
         {"%(cameras)s", "%(cut_count)s", "%(first_cut)s", "%(frame_rate)s", "%(last_cut)s",
          "%(timecode_format)s", "%(timeline)s"}},
        {"non-drop frame", {}},
        {"drop frame: set the EDIUS project's timecode to drop frame", {}},
        {"(angle %s)", {"%s"}},
        {"no clip found", {}},
        {"The Esc key cannot be watched (%s), so a transfer could not be stopped. Please start the tool "
         "again.",
         {"%s"}},
        {"The tool stopped on an unexpected failure (%s). Please start it again.", {"%s"}},
        {"PROGRESS_MSG", {"%(camera)s", "%(count)s", "%(cut)s", "%(left)s", "%(timecode)s"}},
        {"FOCUS_LOST_MSG", {}},
        {"stopped in cut %(cut)s (%(timecode)s)", {"%(cut)s", "%(timecode)s"}},
        {"LOG_IN_DOCUMENTS_MSG", {"%(reason)s"}},
        {"NO_LOG_MSG", {"%(count)s", "%(reason)s"}},
        {"Transfer in progress. These timecodes have reached EDIUS:", {}},
        {"The viewer mode of EDIUS cannot be read: %s. Please close any open menu or dialog of EDIUS and "
         "start "
         "this tool again.",
         {"%s"}},
        {"The viewer control of EDIUS cannot be clicked: %s. Please check that EDIUS shows its main window "
         "and "
         "start this tool again.",
         {"%s"}},
        {"LOG_NOT_OPENED_MSG", {"%(path)s", "%(reason)s"}},
        {"CATALOGUE_TEXT_MSG", {"%(key)s", "%(problem)s"}},
        // The timeline's layout: compound clips, angles and the prompt's warnings.
        {"Its compound clips lie inside each other more than %s levels deep.", {"%s"}},
        {"Its multicam clip has %s angles, more than the %s that Final Cut Pro allows.", {"%s", "%s"}},
        {"Camera %s (angle %s) has no picture, but it is live from cut %s at %s: EDIUS shows no picture "
         "there.",
         {"%s", "%s", "%s", "%s"}},
        {"%s cuts lie before the start timecode %s, the first at %s: EDIUS cannot reach them unless the "
         "project starts that early.",
         {"%s", "%s", "%s"}},
        {"The pictures come from %s parts of the multicam: lay the clips out per segment as the table lists "
         "them.",
         {"%s"}},
        {"Set the EDIUS multicam to show at least %s cameras: the cuts switch to cameras %s.", {"%s", "%s"}},
        {"Cut %s at %s comes before cut %s at %s.", {"%s", "%s", "%s", "%s"}},
        {"Cut %s: camera %s has no picture from %s to %s.", {"%s", "%s", "%s", "%s"}},
        {"Cut %s: camera %s has no picture from %s to %s, and in %s more places.",
         {"%s", "%s", "%s", "%s", "%s"}},
        {"The sound of each cut comes with its picture: in EDIUS set *Mode \u25b8 Multicam Switching* to "
         "*Cut "
         "Video and Audio*.",
         {}},
        {"The sound of camera %s (angle %s) runs through every cut: in EDIUS, *Mode \u25b8 Multicam "
         "Switching* is "
         "*Cut Video* by default; leave it on *Cut Video*.",
         {"%s", "%s"}},
        {"In %s cuts the sound comes from another angle than the picture, from cut %s at %s on: neither of "
         "EDIUS's multicam switching modes follows that; set the sound on its own track after the keying.",
         {"%s", "%s", "%s"}},
        // The layout file the prompt writes.
        {"Write layout file", {}},
        {"IMPORT_LAYOUT_MSG", {"%(button)s", "%(cameras)s"}},
        {"LAYOUT_WRITTEN_MSG", {"%(path)s"}},
        {"LAYOUT_NOT_WRITTEN_MSG", {"%(reason)s"}},
        // The prompt dialog, the timeline chooser and the finish dialog's stopped run.
        {"Multicam clips elsewhere in the file, not transferred: %s", {"%s"}},
        {"Camera", {}},
        {"Clip", {}},
        {"Timeline in - out", {}},
        {"Source in", {}},
        {"Shift all cuts by", {}},
        {"frames", {}},
        {"Shifted by %s frames, cut %s (%s) would start before 00:00:00:00.", {"%s", "%s", "%s"}},
        {"Continue from cut %s (%s)", {"%s", "%s"}},
        // The camera legend, the table's columns, the shift's range and refusals, the resume
        // choice's reason, the editor check and the stopped run's way on.
        {"Camera %s: %s, track %s", {"%s", "%s", "%s"}},
        {"Segment", {}},
        {"Track", {}},
        {"(%s to %s: above 0 the cuts move later, below 0 earlier)", {"%s", "%s"}},
        {"Please enter a shift: a whole number of frames from %s to %s.", {"%s", "%s"}},
        {"\"%s\" is not a whole number of frames: please enter one from %s to %s.", {"%s", "%s", "%s"}},
        {"A shift of %s frames is too large: please enter one from %s to %s.", {"%s", "%s", "%s"}},
        {"No shift: cut 1 starts at %s.", {"%s"}},
        {"%s frames later: cut 1 starts at %s instead of %s.", {"%s", "%s", "%s"}},
        {"%s frames earlier: cut 1 starts at %s instead of %s.", {"%s", "%s", "%s"}},
        {"A transfer of %s stopped before cut %s (%s) of %s: you can continue it there or start again.",
         {"%s", "%s", "%s", "%s"}},
        {"A transfer of %(file)s stopped on %(date)s at %(time)s before cut %(cut)s (%(timecode)s) of "
         "%(cuts)s: "
         "you can continue it there or start again.",
         {"%(cut)s", "%(cuts)s", "%(date)s", "%(file)s", "%(time)s", "%(timecode)s"}},
        {"Continue from cut %s (%s), every cut shifted by %s frames as before", {"%s", "%s", "%s"}},
        {"Check again", {}},
        {"EDIUS is open now: prepare the project, then press OK.", {}},
        {"Run this tool again on the same file to continue from cut %s.", {"%s"}},
        {"Start from cut 1", {}},
        {"OK", {}},
        {"Cancel", {}},
        {"Export only", {}},
        {"EDIUS is not open yet: please start it and prepare the project before you press OK.", {}},
        {"Choose the timeline", {}},
        {"CHOOSE_TIMELINE_MSG", {}},
        {"Kind", {}},
        {"Name", {}},
        {"Cuts", {}},
        {"Length", {}},
        {"project", {}},
        {"compound clip", {}},
        {"Open folder", {}},
        // The exports and the end of a run that only exports.
        {"EXPORTED_MSG", {"%(files)s", "%(folder)s"}},
        {"EXPORTS_IN_DOCUMENTS_MSG", {"%(reason)s"}},
        {"NO_EXPORT_MSG", {"%(reason)s"}},
        {"EXPORT_REFUSED_MSG", {"%(reason)s"}},
        {"FOLDER_NOT_OPENED_MSG", {"%(path)s", "%(reason)s"}},
        // The finish dialog's line on the exports of a keyed run.
        {"KEYED_EXPORTS_MSG", {"%(files)s", "%(folder)s"}},
        {"KEYED_NO_EXPORT_MSG", {"%(reason)s"}},
        {"KEYED_EXPORT_REFUSED_MSG", {"%(reason)s"}},
        {"Stopped", {}},
        {"Stopped after %s of %s cuts", {"%s", "%s"}},
        {"%s of %s cuts", {"%s", "%s"}},
        {"This run continued a stopped transfer from cut %s (%s).", {"%s", "%s"}},
        {"STOPPED_LOG_MSG", {"%(count)s", "%(path)s"}},
        {"stopped before cut %(cut)s (%(timecode)s)", {"%(cut)s", "%(timecode)s"}},
        {"Line %s holds an element with more than 256 attributes; no FCPXML export has that many, so the "
         "file is "
         "damaged or of another kind.",
         {"%s"}},
        {"Line %s holds an element tag longer than 64 KB; no FCPXML export has one that long, so the file is "
         "damaged or of another kind.",
         {"%s"}},
        {"It starts with the mark of UTF-8 text, but its XML declaration says the encoding is %s.", {"%s"}},
        {"Its XML declaration names the encoding %s, which does not match its bytes or is not one this tool "
         "reads (UTF-8, UTF-16, UTF-32, ISO-8859-1, US-ASCII). Save it again as UTF-8.",
         {"%s"}},
        {"Its first bytes are those of the encoding %s, which this tool does not read (it reads UTF-8, "
         "UTF-16, "
         "UTF-32, ISO-8859-1 and US-ASCII). Save it again as UTF-8.",
         {"%s"}},
        {"Its XML declaration is longer than 1024 characters; no FCPXML export writes one that long, so the "
         "file is damaged or of another kind.",
         {}},
        {"The timeline %s has more than %s cuts; no recording has that many, so the file is damaged or of "
         "another kind.",
         {"%s", "%s"}},
        {"The timeline %s shows compound clips more than %s times; no edit does that, so the file is damaged "
         "or of another kind.",
         {"%s", "%s"}},
        {"The file ends in the middle of the element %s: it is cut short, perhaps by a copy or an export "
         "that did "
         "not finish.",
         {"%s"}},
        {"The file ends in the middle of its XML: it is cut short, perhaps by a copy or an export that did "
         "not "
         "finish.",
         {}},
        {"Its frame duration %s is a second or more; a video frame lasts a fraction of a second, such as "
         "1001/30000s.",
         {"%s"}},
        {"The path of the chosen folder is too long (%s bytes). Please choose a folder with a shorter path, "
         "or move "
         "the folder nearer to the top of its drive.",
         {"%s"}},
    };
    return keys;
}

TEST(DefaultCatalogue, DefinesExactlyTheProgramKeysWithTheirPlaceholders) {
    const CatalogueFile defaults = load("default.xml");
    for (const ProgramKey& expected : program_keys()) {
        SCOPED_TRACE(expected.key);
        const Tag* entry = find(defaults.entries, expected.key);
        // A missing key is reported and skipped, so the remaining keys are still checked in the
        // same run.
        if (!entry) {
            ADD_FAILURE() << "default.xml lacks the key";
            continue;
        }
        // An empty default text is rejected even when there are no placeholders to compare.
        EXPECT_FALSE(entry->text.empty());
        EXPECT_EQ(sorted_placeholders(entry->text), expected.placeholders);
    }
    for (const Tag& entry : defaults.entries) {
        // begin and end both come from the one static vector that program_keys returns, so the
        // range is valid.
        auto used = std::find_if(program_keys().begin(), program_keys().end(),
                                 [&](const ProgramKey& key) { return key.key == entry.value; });
        EXPECT_NE(used, program_keys().end())
            << "default.xml defines a key no code looks up: " << entry.value;
    }
    // With no duplicates, find's first match is the only one, so the checks above saw every entry.
    EXPECT_TRUE(duplicates(defaults.entries).empty());
}

TEST(DefaultCatalogue, IsStampedAndDefinesEveryMetaTag) {
    const CatalogueFile defaults = load("default.xml");
    EXPECT_EQ(defaults.root_name, "translations");
    ASSERT_TRUE(defaults.version.has_value());
    // The version is compared as text, exactly.
    EXPECT_EQ(*defaults.version, "0.2.7");
    // The version element must be the root's last element child.
    EXPECT_EQ(defaults.last_child, "version");
    const Tag* name = find(defaults.meta, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, "Default");
    const Tag* linked = find(defaults.meta, "linked");
    ASSERT_NE(linked, nullptr);
    // linked must exist in default.xml, and its text must be empty.
    EXPECT_EQ(linked->text, "");
    // In default.xml, the decimal-mark key '.' maps to itself.
    EXPECT_EQ(find(defaults.entries, ".")->text, ".");
}

/// A shipped language file and what it must say about itself.
struct Language {
    std::string locale;
    std::string name;
    std::string decimal_mark;
};

// gtest calls this to print a parameter, so failure messages show the locale instead of raw bytes.
void PrintTo(const Language& language, std::ostream* out) {
    *out << language.locale;
}

class LanguageCatalogue : public testing::TestWithParam<Language> {
protected:
    // Both files are loaded again for every test. A load that throws fails only that test.
    void SetUp() override {
        defaults_ = load("default.xml");
        // The locale names the file, so de reads de.xml.
        language_ = load(GetParam().locale + ".xml");
    }
    CatalogueFile defaults_;
    CatalogueFile language_;
};

TEST_P(LanguageCatalogue, NamesItselfAndAnswersForItself) {
    EXPECT_EQ(language_.root_name, "translations");
    const Tag* name = find(language_.meta, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, GetParam().name);
    // A linked tag with text would hand every lookup to another language.
    if (const Tag* linked = find(language_.meta, "linked")) {
        EXPECT_EQ(linked->text, "");
    }
    // Cleanup drops every meta tag that default.xml does not define.
    for (const Tag& tag : language_.meta)
        EXPECT_NE(find(defaults_.meta, tag.value), nullptr) << "meta tag not in default.xml: " << tag.value;
    // Only default.xml may carry a version element.
    EXPECT_FALSE(language_.version.has_value()) << "only default.xml carries the version";
}

TEST_P(LanguageCatalogue, TranslatesEveryKeyWithTheSamePlaceholders) {
    // The default entries drive this check. Each key must have non-empty text in the language
    // file, with the same placeholders counted as sorted lists.
    for (const Tag& expected : defaults_.entries) {
        SCOPED_TRACE(expected.value);
        const Tag* entry = find(language_.entries, expected.value);
        if (!entry) {
            ADD_FAILURE() << GetParam().locale << ".xml lacks the key";
            continue;
        }
        EXPECT_FALSE(entry->text.empty());
        EXPECT_EQ(sorted_placeholders(entry->text), sorted_placeholders(expected.text));
    }
    // In the other direction, a key in the language file that default.xml lacks is reported by
    // name.
    for (const Tag& entry : language_.entries)
        EXPECT_NE(find(defaults_.entries, entry.value), nullptr) << "key not in default.xml: " << entry.value;
    EXPECT_TRUE(duplicates(language_.entries).empty());
}

TEST_P(LanguageCatalogue, WritesNumbersWithItsOwnDecimalMark) {
    const Tag* mark = find(language_.entries, ".");
    ASSERT_NE(mark, nullptr);
    // The '.' entry holds the language's decimal mark: ',' for every language here except en,
    // which keeps '.'.
    EXPECT_EQ(mark->text, GetParam().decimal_mark);
}

// Each row gives the file's locale, the name its meta must carry and its decimal mark.
INSTANTIATE_TEST_SUITE_P(Shipped, LanguageCatalogue,
                         testing::Values(Language{"de", "Deutsch", ","}, Language{"en", "English", "."},
                                         Language{"es", "Español", ","}, Language{"fr", "Français", ","},
                                         Language{"it", "Italiano", ","}, Language{"nl", "Nederlands", ","}),
                         [](const testing::TestParamInfo<Language>& param_info) {
                             // The locale becomes the test name's suffix, such as
                             // Shipped/LanguageCatalogue.WritesNumbersWithItsOwnDecimalMark/de.
                             return param_info.param.locale;
                         });

class ShippedFile : public testing::TestWithParam<std::string> {};

TEST_P(ShippedFile, IsAsciiInTheWritersOwnLayout) {
    const CatalogueFile file = load(GetParam());
    // Any byte at or above 0x80 is non-ASCII. The offset of the first one is printed on failure.
    auto non_ascii = std::find_if(file.bytes.begin(), file.bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_EQ(non_ascii, file.bytes.end()) << "non-ASCII byte at offset " << (non_ascii - file.bytes.begin());
    // escaped writes non-ASCII as decimal references, so together these two checks require
    // references like &#233; in place of raw UTF-8.
    EXPECT_EQ(file.bytes, file.writer_form);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedFile,
                         testing::Values("default.xml", "de.xml", "en.xml", "es.xml", "fr.xml", "it.xml",
                                         "nl.xml"),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             // The test name is the file name up to its first dot, so default.xml
                             // gives default.
                             return param_info.param.substr(0, param_info.param.find('.'));
                         });

}  // namespace

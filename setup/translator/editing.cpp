// Editing the catalogue: new language files, the current language, entries and meta tags of
// the current language (each change through the safe rewrite), and the freeze marker.
#include "text/ascii_case.h"
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {
namespace {

// Gives every child of `list` whose value is `key` the text `text`; with none, appends one
// `element` that has both.
void set_children_text(xmlNodePtr list, const char* element, std::string_view key, std::string_view text) {
    bool found = false;
    for (xmlNodePtr child : xml::children(list)) {
        if (xml::value_of(child) != key) continue;
        xml::set_text(child, text);
        found = true;
    }
    if (found) return;
    xmlNodePtr child = xml::append(list, element);
    xml::set_text(child, text);
    xml::set_attribute(child, "value", key);
}

// Removes every child of `list` whose value is `key`.
void remove_children(xmlNodePtr list, std::string_view key) {
    for (xmlNodePtr child : xml::children(list))
        if (xml::value_of(child) == key) xml::remove(child);
}

}  // namespace

void Translator::create_file(std::string_view name, std::string_view locale,
                             std::optional<std::string_view> link) {
    const std::string code = text::ascii_lower(locale);
    XmlDocument doc = XmlDocument::with_root("translations");
    xmlNodePtr meta = xml::append(doc.root(), "meta");
    xml::append(doc.root(), "text");
    xmlNodePtr tag = xml::append(meta, "metatag");
    xml::set_attribute(tag, "value", "name");
    xml::set_text(tag, name);
    if (link) {
        xmlNodePtr linked = xml::append(meta, "metatag");
        xml::set_attribute(linked, "value", "linked");
        xml::set_text(linked, *link);
    }
    // Overwritten without a backup, but never cut short.
    rewrite_xml(code + ".xml", doc, std::nullopt);
}

void Translator::set_locale(std::string_view locale, std::source_location where) {
    // Dropped, not closed: a reader may still hold one of the buffers.
    if (cache_ && !cache_->empty()) cache_.emplace();
    locale_ = text::ascii_lower(locale);
    log::info("Locale Changed: %s", {locale_});
    const CallerLocation caller = CallerLocation::from(where);
    log::debug("Executed from: %s:%s", {caller.file, std::to_string(caller.line)});
    record_missing_locale();
}

void Translator::settext(std::string_view source, std::string_view target) {
    try {
        log::debug("%s", {std::string(source)});
        log::debug("%s", {std::string(target)});
    } catch (const std::exception&) {
        log::warning("illeg char");
    }
    // Refused whole rather than cut at a character that XML cannot hold.
    xml::check_text(source);
    xml::check_text(target);
    WriteLock lock(*this);
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    set_children_text(xml::require(doc.root(), "text", file), "entry", source, target);
    _safe_rewrite(locale_, doc);
}

void Translator::deltext(std::string_view source) {
    try {
        log::info("%s", {quoted_text(source)});
    } catch (const std::exception&) {
        log::warning("illeg char");
    }
    WriteLock lock(*this);
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    remove_children(xml::require(doc.root(), "text", file), source);
    _safe_rewrite(locale_, doc);
    _clean_cache();
}

void Translator::setmeta(std::string_view option, std::string_view value) {
    if (option.empty()) throw IoError("Option is None");
    if (value.empty()) throw IoError("value is None");
    xml::check_text(option);
    xml::check_text(value);
    WriteLock lock(*this);
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    set_children_text(xml::require(doc.root(), "meta", file), "metatag", option, value);
    _safe_rewrite(locale_, doc);
}

void Translator::delmeta(std::string_view option) {
    if (option.empty()) throw IoError("Option is None");
    WriteLock lock(*this);
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    remove_children(xml::require(doc.root(), "meta", file), option);
    _safe_rewrite(locale_, doc);
    _clean_cache();
}

bool Translator::is_frozen() const {
    return force_frozen_ || file_exists("frozen");
}

void Translator::freeze() {
    open_file("frozen", "w")->close();
}

void Translator::unfreeze() {
    remove_file("frozen");
}

}  // namespace translator

// Editing the catalogue: new language files, the current language, entries and meta tags of
// the current language (each change through the safe rewrite), and the freeze marker.
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/catalogue_xml.h"
#include "translator/translator.h"

namespace translator {

void Translator::create_file(std::string_view name, std::string_view locale,
                             std::optional<std::string_view> link) {
    const std::string code = lower_ascii(locale);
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
    write_xml(code + ".xml", doc);
}

void Translator::set_locale(std::string_view locale, std::source_location where) {
    // Dropped, not closed: a reader may still hold one of the buffers.
    if (cache_ && !cache_->empty()) cache_.emplace();
    locale_ = lower_ascii(locale);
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
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    xmlNodePtr text = xml::require(doc.root(), "text", file);
    bool found = false;
    for (xmlNodePtr entry : xml::children(text)) {
        if (xml::value_of(entry) != source) continue;
        xml::set_text(entry, target);
        found = true;
    }
    if (!found) {
        xmlNodePtr entry = xml::append(text, "entry");
        xml::set_text(entry, target);
        xml::set_attribute(entry, "value", source);
    }
    _safe_rewrite(locale_, doc);
}

void Translator::deltext(std::string_view source) {
    try {
        log::info("%s", {quoted_text(source)});
    } catch (const std::exception&) {
        log::warning("illeg char");
    }
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    for (xmlNodePtr entry : xml::children(xml::require(doc.root(), "text", file)))
        if (xml::value_of(entry) == source) xml::remove(entry);
    _safe_rewrite(locale_, doc);
    _clean_cache();
}

void Translator::setmeta(std::string_view option, std::string_view value) {
    if (option.empty()) throw IoError("Option is None");
    if (value.empty()) throw IoError("value is None");
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    xmlNodePtr meta = xml::require(doc.root(), "meta", file);
    bool found = false;
    for (xmlNodePtr tag : xml::children(meta)) {
        if (xml::value_of(tag) != option) continue;
        xml::set_text(tag, value);
        found = true;
    }
    if (!found) {
        xmlNodePtr tag = xml::append(meta, "metatag");
        xml::set_text(tag, value);
        xml::set_attribute(tag, "value", option);
    }
    _safe_rewrite(locale_, doc);
}

void Translator::delmeta(std::string_view option) {
    if (option.empty()) throw IoError("Option is None");
    const std::string file = locale_ + ".xml";
    XmlDocument doc = read_xml(file);
    for (xmlNodePtr tag : xml::children(xml::require(doc.root(), "meta", file)))
        if (xml::value_of(tag) == option) xml::remove(tag);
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

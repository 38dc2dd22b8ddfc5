// Editing round trips on an in-memory catalogue: the input is a key, its text, a meta tag name
// and its value, separated by "\n====\n". What settext stores gettext gives back, what setmeta
// stores getmeta gives back, a refused edit changes nothing, and afterwards cleanup leaves
// only keys that default.xml defines, every file still well-formed.
#include <chrono>
#include <memory>

#include "fuzz_support.h"
#include "translator/catalogue_xml.h"
#include "translator/memory_filesystem.h"
#include "translator/translator.h"

namespace {

const char* const kDefault =
    "<translations><meta><metatag value=\"name\">Default</metatag><metatag value=\"linked\" /></meta>"
    "<text><entry value=\"Welcome\">Welcome</entry><entry value=\"Error\">Error</entry></text>"
    "<version>0.2.7</version></translations>";
// de.xml holds "old", a key that default.xml lacks, so cleanup has an entry to remove. "Welcome"
// keeps the German text that the later check expects.
const char* const kGerman =
    "<translations><meta><metatag value=\"name\">Deutsch</metatag></meta>"
    "<text><entry value=\"Welcome\">Willkommen</entry><entry value=\"old\">alt</entry></text></translations>";

void put(translator::MemoryFilesystem& fs, const char* name, const char* content) {
    auto file = fs.open(name, "wb");
    file->write(content);
    file->close();
}

std::string content(translator::MemoryFilesystem& fs, const std::string& name) {
    return fs.open(name, "rb")->read();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // The input is split into exactly four parts, and all four are named below.
    const std::vector<std::string> parts = fuzz::split(data, size, 4);
    const std::string &key = parts[0], &text = parts[1], &option = parts[2], &value = parts[3];
    auto fs = std::make_shared<translator::MemoryFilesystem>();
    put(*fs, "default.xml", kDefault);
    put(*fs, "de.xml", kGerman);
    // A fixed clock makes any time that the catalogue writes the same on every run.
    translator::Translator t(translator::Translator::Options{.locale = "de", .filesystem = fs, .now = [] {
                                                                 return std::chrono::system_clock::time_point(
                                                                     std::chrono::seconds(1700000000));
                                                             }});

    // The whole file text is kept, so a refused edit must leave it byte for byte the same.
    std::string before = content(*fs, "de.xml");
    bool stored = false;
    try {
        t.settext(key, text);
        stored = true;
        fuzz::check(t.gettext(key) == text, "gettext does not give back what settext stored");
    } catch (const translator::CatalogueError&) {
        fuzz::check(content(*fs, "de.xml") == before, "a refused settext changed de.xml");
    }

    before = content(*fs, "de.xml");
    bool linked = false;
    try {
        t.setmeta(option, value);
        fuzz::check(t.getmeta(option) == value, "getmeta does not give back what setmeta stored");
        // The cleanup checks below are only made while this stays false.
        linked = option == "linked";
    } catch (const translator::CatalogueError&) {
        fuzz::check(content(*fs, "de.xml") == before, "a refused setmeta changed de.xml");
    }

    t.cleanup(false);
    if (!linked) {
        for (const translator::ExtraEntryRow& row : t.list_content_nodefault())
            fuzz::check(!row.missing, "cleanup left a key that default.xml lacks");
        // "Welcome" must read the fuzzed text if settext stored it under that key, and otherwise
        // de.xml's "Willkommen"; key "Welcome" with text "Hallo" expects "Hallo".
        fuzz::check(t.gettext("Welcome") == (stored && key == "Welcome" ? text : std::string("Willkommen")),
                    "cleanup changed a key that default.xml defines");
    }
    // Root entries are named without a folder prefix, entries in /backups as "/backups/name". The
    // /backups folder is looked at only if it exists.
    for (const std::string folder : {"/", "/backups"}) {
        if (!fs->isdir(folder)) continue;
        for (const std::string& name : fs->listdir(folder)) {
            const std::string path = folder == "/" ? name : folder + "/" + name;
            if (!fs->isfile(path)) continue;
            try {
                // Every file is parsed, including default.xml and anything that cleanup or the
                // edits wrote. Only an XmlError counts as a failure here.
                translator::XmlDocument::parse(content(*fs, path));
            } catch (const translator::XmlError&) {
                fuzz::check(false, "a catalogue file is not well-formed");
            }
        }
    }
    return 0;
}

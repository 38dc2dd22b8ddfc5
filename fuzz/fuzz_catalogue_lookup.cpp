// The catalogue's lookups over an in-memory filesystem whose files are the input: default.xml,
// de.xml, en.xml, the candidate log and a key, separated by "\n====\n". The lookups (gettext,
// getmeta, is_linked, getversion, list_missing_locales) never fail, whatever the files hold; the
// reports fail only with the catalogue's own errors.
#include <chrono>
#include <memory>

#include "fuzz_support.h"
#include "translator/memory_filesystem.h"
#include "translator/translator.h"

namespace {

void put(translator::MemoryFilesystem& fs, const char* name, const std::string& content) {
    auto file = fs.open(name, "wb");
    file->write(content);
    file->close();
}

// Runs a report, which may refuse a broken catalogue with a CatalogueError and nothing else.
template <class Report>
void report(Report call) {
    try {
        call();
    } catch (const translator::CatalogueError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split(data, size, 5);
    auto fs = std::make_shared<translator::MemoryFilesystem>();
    put(*fs, "default.xml", parts[0]);
    put(*fs, "de.xml", parts[1]);
    put(*fs, "en.xml", parts[2]);
    if (!parts[3].empty()) put(*fs, "candidates", parts[3]);
    const std::string& key = parts[4];

    for (bool cache : {false, true}) {
        translator::Translator t(translator::Translator::Options{
            .locale = "de", .filesystem = fs, .cache = cache, .now = [] {
                return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
            }});
        const text::NamedValues values{{"count", "3"}, {"path", "C:\\log.txt"}};
        try {
            t.gettext(key);
            t.gettext(key, values);
            t.ngettext(key, key + "s", 2);
        } catch (const text::FormatError&) {
            // ngettext may refuse a text that does not fit its one value; gettext never fails.
        }
        t.getmeta(key);
        t.is_linked();
        t.getversion();
        t.list_missing_locales();
        report([&] { t.has_locale(key); });   // a key like "../x" names no catalogue file
        report([&] { t.get_candidates(); });  // a candidate without a value attribute fails
        report([&] { t.list_translations(); });
        report([&] { t.list_tags(); });
        report([&] { t.list_content(); });
        report([&] { t.list_content_nodefault(); });
        report([&] { t.is_default(key); });
    }
    return 0;
}

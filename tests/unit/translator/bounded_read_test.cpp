// Catalogue files far larger than a catalogue file may be: a sparse file of gigabytes is refused
// by its size before anything is read, and a file that keeps growing is read only to one byte
// past the limit. Every read path meets them: construction (the version stamp and the
// missing-locale log), lookups, the listing, edits and the candidate log.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>

#include "catalogue_fixture.h"
#include "translator/catalogue_xml.h"

namespace {

using namespace catalogue_test;
using translator::XmlError;

constexpr std::uint64_t kThreeGigabytes = 3ull * 1024 * 1024 * 1024;
constexpr std::size_t kLimit = translator::XmlDocument::max_bytes;

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool refused_for_size(const std::function<void()>& call) {
    try {
        call();
    } catch (const XmlError& error) {
        return std::string_view(error.what()).find("larger than 4 MB") != std::string_view::npos;
    }
    return false;
}

// A broken log is kept aside whole, as its one backup, before the new log replaces it.
void expect_kept_aside(const Catalogue& c) {
    const std::vector<std::string> backups = c.list("backups");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(c.disk_path("backups/" + backups[0])), kThreeGigabytes);
}

struct SparseRow {
    const char* name;
    const char* file;
    std::function<void(Translator&, Catalogue&)> check;
};

void PrintTo(const SparseRow& row, std::ostream* out) {
    *out << row.name;
}

const SparseRow kSparseRows[] = {
    {"default", "default.xml",
     [](Translator& t, Catalogue&) {
         EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
         EXPECT_EQ(t.getversion(), std::nullopt);
         EXPECT_TRUE(refused_for_size([&] { t.list_translations(); }));
         EXPECT_TRUE(refused_for_size([&] { t.list_content(); }));
         t.settext("Welcome", "Hallo");
         EXPECT_EQ(t.gettext("Welcome"), "Hallo");
     }},
    {"language", "de.xml",
     [](Translator& t, Catalogue&) {
         EXPECT_EQ(t.gettext("Welcome"), "Welcome");
         EXPECT_EQ(t.getmeta("name"), "Default");
         const std::vector<translator::LanguageRow> rows = t.list_translations();
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_TRUE(rows[0].broken);
         EXPECT_TRUE(refused_for_size([&] { t.settext("Welcome", "Hallo"); }));
         EXPECT_TRUE(refused_for_size([&] { t.list_tags(); }));
         EXPECT_EQ(t.cleanup(false).at("de").error.value_or("").find("larger than 4 MB") != std::string::npos,
                   true);
     }},
    {"candidates", "candidates",
     [](Translator& t, Catalogue& c) {
         EXPECT_TRUE(t.get_candidates().empty());
         EXPECT_EQ(t.gettext("Unknown"), "Unknown");
         ASSERT_EQ(t.get_candidates().size(), 1u);
         EXPECT_EQ(t.get_candidates()[0].name, "Unknown");
         expect_kept_aside(c);
     }},
    {"missing locale", "missing_locale",
     [](Translator& t, Catalogue& c) {
         EXPECT_TRUE(t.list_missing_locales().empty());
         t.set_locale("sv");
         EXPECT_EQ(t.list_missing_locales(), std::vector<std::string>{"sv"});
         expect_kept_aside(c);
     }},
};

class SparseFile : public testing::TestWithParam<std::tuple<SparseRow, bool>> {};

TEST_P(SparseFile, IsRefusedByItsSizeWithoutBeingRead) {
    const auto& [row, cache] = GetParam();
    Catalogue catalogue(Backend::disk);
    catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
    catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
    catalogue.put(row.file, "");
    ASSERT_EQ(::truncate(catalogue.disk_path(row.file).c_str(), static_cast<off_t>(kThreeGigabytes)), 0);

    const long before = peak_rss_kib();
    {
        Translator t(catalogue.options({.locale = "de", .cache = cache}));
        row.check(t, catalogue);
    }
    // Reading the file whole would take gigabytes; the catalogue's own work takes a few megabytes.
    EXPECT_LT(peak_rss_kib() - before, 64 * 1024) << "KiB more at the peak";
    if (std::string_view(row.file).ends_with(".xml")) {
        EXPECT_EQ(std::filesystem::file_size(catalogue.disk_path(row.file)), kThreeGigabytes);
    }
}

std::string sparse_name(const testing::TestParamInfo<SparseFile::ParamType>& row) {
    std::string name = std::get<0>(row.param).name;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name + (std::get<1>(row.param) ? "_cached" : "_uncached");
}

INSTANTIATE_TEST_SUITE_P(Files, SparseFile, testing::Combine(testing::ValuesIn(kSparseRows), testing::Bool()),
                         sparse_name);

// A filesystem whose default.xml never ends and says it is small, as a file still being written
// would: it counts the bytes each open hands out.
class GrowingFilesystem final : public translator::CatalogueFilesystem {
public:
    explicit GrowingFilesystem(bool tells_size) : tells_size_(tells_size) {}

    bool isfile(std::string_view name) const override { return name == "default.xml" || inner.isfile(name); }
    bool isdir(std::string_view name) const override { return inner.isdir(name); }
    std::unique_ptr<translator::CatalogueFile> open(std::string_view name, std::string_view mode) override {
        if (name != "default.xml" || mode != "rb") return inner.open(name, mode);
        struct Growing final : translator::CatalogueFile {
            GrowingFilesystem* owner;
            std::size_t* handed;
            // Endless in truth; 64 MB here, so that a reader of the whole file ends and is seen.
            std::string read() override { return read_at_most(64 * 1024 * 1024); }
            std::string read_at_most(std::size_t most) override {
                std::string part = *handed == 0 ? "<translations><text>" : "";
                part.resize(most, ' ');
                *handed += part.size();
                return part;
            }
            std::optional<std::uint64_t> size() const override {
                return owner->tells_size_ ? std::optional<std::uint64_t>(100) : std::nullopt;
            }
            void write(std::string_view) override { throw translator::IoError("read only"); }
            void rewind() override {}
            void close() override {}
        };
        auto file = std::make_unique<Growing>();
        file->owner = this;
        file->handed = &opens.emplace_back(0);
        return file;
    }
    void remove(std::string_view name) override { inner.remove(name); }
    void makedirs(std::string_view name) override { inner.makedirs(name); }
    void move(std::string_view source, std::string_view target, bool overwrite) override {
        inner.move(source, target, overwrite);
    }
    std::vector<std::string> listdir(std::string_view name) const override {
        std::vector<std::string> names = inner.listdir(name);
        if (name == "/") names.push_back("default.xml");
        return names;
    }
    void close() override {}
    std::string description() const override { return "<growing>"; }

    /// The bytes handed out by each open of default.xml, in order.
    std::vector<std::size_t> opens;
    translator::MemoryFilesystem inner;

private:
    bool tells_size_;
};

TEST(GrowingFile, IsReadOnlyToOneBytePastTheLimitAndRefused) {
    for (const bool cache : {false, true}) {
        for (const bool tells_size : {false, true}) {
            SCOPED_TRACE(std::string(cache ? "cached" : "uncached") + (tells_size ? ", says 100 bytes" : ""));
            auto fs = std::make_shared<GrowingFilesystem>(tells_size);
            {
                auto file = fs->inner.open("de.xml", "wb");
                file->write(language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
                file->close();
            }
            Translator t({.locale = "de", .filesystem = fs, .cache = cache});
            EXPECT_EQ(t.gettext("Welcome"), "Willkommen");
            EXPECT_TRUE(refused_for_size([&] { t.list_translations(); }));
            EXPECT_EQ(t.getversion(), std::nullopt);
            ASSERT_FALSE(fs->opens.empty());
            for (std::size_t handed : fs->opens) EXPECT_EQ(handed, kLimit + 1);
        }
    }
}

}  // namespace

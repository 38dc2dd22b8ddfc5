#pragma once
// Test support for the catalogue: a catalogue folder on disk or on a MemoryFilesystem with the
// same few operations on both, a fixed clock, a capture of the "translator" log, and a locale
// probe with given answers.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf8_path.h"
#include "translator/catalogue_log.h"
#include "translator/catalogue_text.h"
#include "translator/memory_filesystem.h"
#include "translator/translator.h"

namespace catalogue_test {

using translator::Translator;

/// 2023-11-14T22:13:20.123456Z: backups count from 1700000001.
inline const std::chrono::system_clock::time_point kNow =
    std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)) +
    std::chrono::microseconds(123456);

/// Where the catalogue lives.
enum class Backend { disk, memory };

/// One way to run a catalogue test: where it lives and whether the read cache is on.
struct Setup {
    Backend backend;
    bool cache;
};

/// Test-name suffix of a Setup.
inline std::string setup_name(const testing::TestParamInfo<Setup>& info) {
    return std::string(info.param.backend == Backend::disk ? "disk" : "memory") +
           (info.param.cache ? "_cached" : "_uncached");
}

/// How GoogleTest prints a Setup.
inline void PrintTo(const Setup& setup, std::ostream* out) {
    *out << (setup.backend == Backend::disk ? "disk" : "memory") << (setup.cache ? ", cached" : ", uncached");
}

/// Every backend with the cache off and on.
inline const Setup kAllSetups[] = {
    {Backend::disk, false}, {Backend::disk, true}, {Backend::memory, false}, {Backend::memory, true}};

/// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        static const unsigned run = std::random_device{}();
        std::string name = "zv_translator_" + std::to_string(run) + "_" + std::to_string(counter++);
        if (test != nullptr) name += "_" + std::string(test->name()).substr(0, 40);
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// A catalogue folder on one backend, reached behind the Translator's back.
class Catalogue {
public:
    explicit Catalogue(Backend backend) : backend_(backend) {
        if (backend == Backend::memory) memory_ = std::make_shared<translator::MemoryFilesystem>();
    }

    /// Writes the file `name` ("de.xml", "backups/x.xml"), creating its folder.
    void put(std::string_view name, std::string_view content) {
        if (memory_) {
            std::string folder = parent(name);
            if (!folder.empty()) memory_->makedirs(folder);
            auto file = memory_->open(name, "wb");
            file->write(content);
            file->close();
            return;
        }
        std::filesystem::path path = disk_path(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    /// The content of the file `name`; fails the test when it does not exist.
    std::string get(std::string_view name) const {
        EXPECT_TRUE(exists(name)) << name;
        if (!exists(name)) return {};
        if (memory_) return memory_->open(name, "rb")->read();
        std::ifstream in(disk_path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /// Whether the file `name` exists.
    bool exists(std::string_view name) const {
        if (memory_) return memory_->isfile(name);
        return std::filesystem::is_regular_file(disk_path(name));
    }

    /// Removes the file `name`.
    void remove(std::string_view name) {
        if (memory_)
            memory_->remove(name);
        else
            std::filesystem::remove(disk_path(name));
    }

    /// The names in `folder` ("" for the catalogue folder itself), sorted; none when it is missing.
    std::vector<std::string> list(std::string_view folder = "") const {
        std::vector<std::string> names;
        if (memory_) {
            if (memory_->isdir(std::string("/") + std::string(folder)))
                names = memory_->listdir("/" + std::string(folder));
        } else if (std::filesystem::is_directory(disk_path(folder))) {
            for (const auto& entry : std::filesystem::directory_iterator(disk_path(folder)))
                names.push_back(text::path_utf8(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    /// `options` completed with this catalogue's folder or filesystem and the fixed clock.
    Translator::Options options(Translator::Options options = {}) const {
        if (memory_)
            options.filesystem = memory_;
        else
            options.folder = folder_.path();
        if (!options.now) options.now = [] { return kNow; };
        if (!options.locale && !options.locale_probe) options.locale = "de";
        return options;
    }

    /// The disk folder (disk backend).
    const std::filesystem::path& folder() const { return folder_.path(); }

    /// The filesystem object (memory backend), else null.
    const std::shared_ptr<translator::MemoryFilesystem>& memory() const { return memory_; }

    /// The path of `name` in the disk folder (disk backend).
    std::filesystem::path disk_path(std::string_view name) const {
        return name.empty() ? folder_.path() : folder_.path() / text::utf8_path(name);
    }

private:
    static std::string parent(std::string_view name) {
        std::size_t slash = name.rfind('/');
        return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
    }

    Backend backend_;
    TempFolder folder_;
    std::shared_ptr<translator::MemoryFilesystem> memory_;
};

/// One captured log line.
struct LogLine {
    spdlog::level::level_enum level;
    std::string text;
};

/// Lines a LogCapture keeps, enough for the longest test.
inline constexpr std::size_t kLogLines = 4096;

/// Attaches a ring-buffer sink to the "translator" logger at `level` (nullopt: the logger's level
/// as it is) for its lifetime.
class LogCapture {
public:
    explicit LogCapture(std::optional<spdlog::level::level_enum> level = spdlog::level::debug)
        : logger_(translator::log::logger()),
          sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kLogLines)),
          previous_(logger_->level()) {
        logger_->sinks().push_back(sink_);
        if (level) logger_->set_level(*level);
    }
    ~LogCapture() {
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        logger_->set_level(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line so far.
    std::vector<LogLine> lines() const {
        std::vector<LogLine> result;
        for (const auto& message : sink_->last_raw())
            result.push_back({message.level, std::string(message.payload.data(), message.payload.size())});
        return result;
    }

    /// How many lines at `level` read exactly `text`.
    std::size_t count(spdlog::level::level_enum level, std::string_view text) const {
        auto all = lines();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const LogLine& line) {
            return line.level == level && line.text == text;
        }));
    }

    /// Whether some line at `level` reads exactly `text`.
    bool has(spdlog::level::level_enum level, std::string_view text) const { return count(level, text) > 0; }

    /// Whether some line at `level` starts with `prefix`.
    bool has_prefix(spdlog::level::level_enum level, std::string_view prefix) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const LogLine& line) {
            return line.level == level && line.text.starts_with(prefix);
        });
    }

    /// Forgets the lines so far.
    void clear() {
        // The ring buffer cannot be emptied: replace it.
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kLogLines);
        sinks.push_back(sink_);
    }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    spdlog::level::level_enum previous_;
};

/// A MemoryFilesystem whose writing steps can fail, as on a full disk or a refused write: opening
/// a file for writing, each write (which then stores half of its data), closing a written file,
/// moving and making folders. Step number `fail_at` (from 1; 0 for none) throws IoError.
class FaultyFilesystem final : public translator::CatalogueFilesystem {
public:
    bool isfile(std::string_view name) const override { return inner.isfile(name); }
    bool isdir(std::string_view name) const override { return inner.isdir(name); }
    std::unique_ptr<translator::CatalogueFile> open(std::string_view name, std::string_view mode) override {
        if (mode == "r" || mode == "rb") return inner.open(name, mode);
        step();
        struct Writer final : translator::CatalogueFile {
            FaultyFilesystem* owner;
            std::unique_ptr<translator::CatalogueFile> file;
            std::string read() override { return file->read(); }
            void write(std::string_view data) override {
                if (owner->next_fails()) file->write(data.substr(0, data.size() / 2));
                owner->step();
                file->write(data);
            }
            void rewind() override { file->rewind(); }
            void close() override {
                owner->step();
                file->close();
            }
        };
        auto writer = std::make_unique<Writer>();
        writer->owner = this;
        writer->file = inner.open(name, mode);
        return writer;
    }
    void remove(std::string_view name) override { inner.remove(name); }
    void makedirs(std::string_view name) override {
        step();
        inner.makedirs(name);
    }
    void move(std::string_view source, std::string_view target, bool overwrite) override {
        step();
        inner.move(source, target, overwrite);
    }
    std::vector<std::string> listdir(std::string_view name) const override { return inner.listdir(name); }
    void close() override { inner.close(); }
    std::string description() const override { return "<faulty>"; }
    std::unique_ptr<translator::CatalogueLock> lock(std::chrono::milliseconds wait) override {
        return inner.lock(wait);
    }

    /// Every file, by its path from the root ("de.xml", "backups/de_old_1700000001.xml").
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> result;
        for (const std::string& folder : {std::string(), std::string("backups")}) {
            if (!inner.isdir("/" + folder)) continue;
            for (const std::string& name : inner.listdir("/" + folder)) {
                std::string path = folder.empty() ? name : folder + "/" + name;
                if (inner.isfile(path)) result[path] = inner.open(path, "rb")->read();
            }
        }
        return result;
    }

    /// The step that fails (0: none) and the steps taken so far.
    std::size_t fail_at = 0;
    std::size_t steps = 0;
    translator::MemoryFilesystem inner;

private:
    bool next_fails() const { return fail_at != 0 && steps + 1 == fail_at; }
    void step() {
        if (++steps == fail_at) throw translator::IoError("No space left on device");
    }
};

/// A locale probe with fixed answers.
class FixedProbe final : public translator::LocaleProbe {
public:
    FixedProbe(std::optional<std::uint16_t> id, std::optional<std::string> locale)
        : id_(id), locale_(std::move(locale)) {}
    std::optional<std::uint16_t> ui_language_id() const override { return id_; }
    std::optional<std::string> process_locale() const override { return locale_; }

private:
    std::optional<std::uint16_t> id_;
    std::optional<std::string> locale_;
};

/// A small default.xml in the writer's form, already stamped, with `entries` (key, text) and
/// the meta tag name "Default".
inline std::string default_file(const std::vector<std::pair<std::string, std::string>>& entries,
                                bool stamped = true) {
    std::string xml =
        "<translations>\n  <meta>\n    <metatag value=\"name\">Default</metatag>\n  </meta>\n<text>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        xml += i == 0 ? "    " : "  ";
        xml += "<entry value=\"" + entries[i].first + "\">" + entries[i].second + "</entry>\n";
    }
    xml += entries.empty() ? "" : "  ";
    xml += "</text>\n";
    if (stamped) xml += "<version>0.2.7</version>\n";
    return xml + "</translations>\n";
}

/// A language file with the meta tags `meta` and the entries `entries` (name, text pairs).
inline std::string language_file(const std::vector<std::pair<std::string, std::string>>& meta,
                                 const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<translations><meta>";
    for (const auto& [name, text] : meta) xml += "<metatag value=\"" + name + "\">" + text + "</metatag>";
    xml += "</meta><text>";
    for (const auto& [key, text] : entries) xml += "<entry value=\"" + key + "\">" + text + "</entry>";
    return xml + "</text></translations>";
}

}  // namespace catalogue_test

// Files the transfer creates, against another user of the machine who plants links where they
// will be written: at the temporary's place and at the final name, symbolic and hard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Zelvane/transfer/transfer_log.h"
#include "desktop/text_file.h"
#include "support/fake_desktop.h"
#include "support/read_file.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using fakes::read_file;

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

Strings names_in(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The working directory, and beside it the other user's file that nothing may change.
class SafeTextFile : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        write_file(outside, "OUTSIDE");
    }
    // The outside file holds what it held, and no second name points to it from the folder.
    void expect_outside_untouched() {
        EXPECT_EQ(read_file(outside), "OUTSIDE");
        struct stat info {};
        ASSERT_EQ(::lstat(outside.c_str(), &info), 0);
        EXPECT_EQ(info.st_nlink, planted_hard_links_ + 1u);
    }
    fakes::TempWorkingDir work;
    const fs::path folder = work.path() / "folder";
    const fs::path outside = work.path() / "outside.txt";
    std::size_t planted_hard_links_ = 0;

    // The ways a name in the folder can be made to lead to the outside file.
    using Plant = std::function<void(const fs::path&)>;
    struct Planted {
        const char* name;
        Plant plant;
    };
    std::vector<Planted> plantings() {
        return {
            {"symbolic link", [&](const fs::path& at) { fs::create_symlink(outside, at); }},
            {"hard link",
             [&](const fs::path& at) {
                 fs::create_hard_link(outside, at);
                 ++planted_hard_links_;
             }},
            {"dangling link",
             [&](const fs::path& at) { fs::create_symlink(work.path() / "created.txt", at); }},
            {"folder", [&](const fs::path& at) { fs::create_directory(at); }},
        };
    }
};

// A link at the temporary's place makes a fresh name, never a write through it.
TEST_F(SafeTextFile, SomethingAtTheTemporarysPlaceMeansAFreshNameNeverAWriteThroughIt) {
    for (const Planted& planted : plantings()) {
        SCOPED_TRACE(planted.name);
        const std::string name =
            std::string("log_") + std::to_string(planted_hard_links_) + planted.name + ".txt";
        planted.plant(folder / desktop::temporary_name(name, "planted"));
        std::deque<std::string> suffixes = {"planted", "planted", "fresh"};
        int draws = 0;
        desktop::write_text_file_safely(folder, name, "LOG", [&] {
            ++draws;
            std::string next = suffixes.front();
            suffixes.pop_front();
            return next;
        });
        EXPECT_EQ(draws, 3);
        EXPECT_EQ(read_file(folder / name), "LOG");
        EXPECT_FALSE(fs::is_symlink(folder / name));
        EXPECT_FALSE(fs::exists(folder / desktop::temporary_name(name, "fresh"))) << "renamed into place";
        EXPECT_FALSE(fs::exists(work.path() / "created.txt"));
        expect_outside_untouched();
    }
}

// A link at the final name is replaced by the file, not followed; a folder there is a failure
// that leaves no temporary.
TEST_F(SafeTextFile, ALinkAtTheFinalNameIsReplacedNotFollowed) {
    for (const Planted& planted : plantings()) {
        SCOPED_TRACE(planted.name);
        const std::string name =
            std::string("final_") + std::to_string(planted_hard_links_) + planted.name + ".txt";
        planted.plant(folder / name);
        const std::string kind = planted.name;
        if (kind == "folder") {
            EXPECT_THROW(desktop::write_text_file_safely(folder, name, "LOG"), desktop::TextFileError);
            EXPECT_TRUE(fs::is_directory(folder / name));
        } else {
            desktop::write_text_file_safely(folder, name, "LOG");
            EXPECT_EQ(read_file(folder / name), "LOG");
            EXPECT_FALSE(fs::is_symlink(folder / name));
            struct stat info {};
            ASSERT_EQ(::lstat((folder / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_nlink, 1u);
            if (kind == "hard link") --planted_hard_links_;  // the folder's name for it is gone
        }
        EXPECT_FALSE(fs::exists(work.path() / "created.txt"));
        expect_outside_untouched();
    }
    for (const std::string& name : names_in(folder))
        EXPECT_EQ(name.find(".tmp."), std::string::npos) << "a temporary is left: " << name;
}

TEST_F(SafeTextFile, ASourceThatNeverGivesAFreeNameFailsWithoutWriting) {
    const std::string name = "log.txt";
    fs::create_symlink(outside, folder / desktop::temporary_name(name, "same"));
    try {
        desktop::write_text_file_safely(folder, name, "LOG", [] { return std::string("same"); });
        ADD_FAILURE() << "no error";
    } catch (const desktop::TextFileError& failure) {
        EXPECT_EQ(failure.code(), std::errc::file_exists);
        EXPECT_EQ(
            std::string(failure.what()).rfind("cannot write " + (folder / "log.txt.tmp.same").string(), 0),
            0u)
            << failure.what();
    }
    EXPECT_FALSE(fs::exists(folder / name));
    expect_outside_untouched();
}

// The bytes variant, which the exports use: every byte as given (UTF-8, CR LF, a NUL), through
// the same exclusive temporary, over a link at the final name without following it.
TEST_F(SafeTextFile, TheBytesVariantWritesEveryByteAsGivenAndNeverThroughALink) {
    const std::string bytes("Nr,Kamera\r\n1,\"K\xc3\xb6ln, \"\"A\"\"\"\r\n\0end\n", 34);
    for (const Planted& planted : plantings()) {
        if (std::string(planted.name) == "folder") continue;
        SCOPED_TRACE(planted.name);
        const std::string name = std::string("cuts ") + planted.name + ".csv";
        planted.plant(folder / name);
        planted.plant(folder / desktop::temporary_name(name, "planted"));
        std::deque<std::string> suffixes = {"planted", "fresh"};
        desktop::write_file_safely(folder, name, bytes, [&] {
            std::string next = suffixes.front();
            suffixes.pop_front();
            return next;
        });
        EXPECT_EQ(read_file(folder / name), bytes);
        EXPECT_FALSE(fs::is_symlink(folder / name));
        EXPECT_FALSE(fs::exists(folder / desktop::temporary_name(name, "fresh")));
        if (std::string(planted.name) == "hard link") --planted_hard_links_;  // the final name's link is gone
        EXPECT_FALSE(fs::exists(work.path() / "created.txt"));
        expect_outside_untouched();
    }
    EXPECT_THROW(desktop::write_file_safely(folder, "../escaped.csv", bytes), desktop::TextFileError);
    EXPECT_FALSE(fs::exists(work.path() / "escaped.csv"));
}

TEST_F(SafeTextFile, OnlyAPlainNameIsWritten) {
    for (const char* name : {"", ".", "..", "../escaped.txt", "sub/x.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(desktop::write_text_file_safely(folder, name, "LOG"), desktop::TextFileError);
    }
    EXPECT_TRUE(names_in(folder).empty());
    EXPECT_FALSE(fs::exists(work.path() / "escaped.txt"));
}

TEST(RandomNameSuffix, SixteenHexDigitsNeverTheSameTwice) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string suffix = desktop::random_name_suffix();
        EXPECT_EQ(suffix.size(), 16u);
        EXPECT_EQ(suffix.find_first_not_of("0123456789abcdef"), std::string::npos) << suffix;
        seen.insert(suffix);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// The names the transfer used to write through were known from the clock: "<record>.tmp" and
// "<log>.tmp". Links planted at them, and at the record and the log themselves, lead nowhere.
TEST_F(SafeTextFile, TheTransferRecordAndLogNeverWriteThroughPlantedLinks) {
    fakes::FixedClock clock;
    const std::string record = "fcpxml_mc_cut_transfer_in_progress_1700000000.txt";
    const std::string log = "fcpxml_mc_cut_transfer_log_1700000000.txt";
    fs::current_path(folder);
    for (const std::string& name : {record + ".tmp", log + ".tmp", record, log})
        fs::create_symlink(outside, folder / name);

    zelvane::TransferRecord transfer(clock, std::nullopt);
    transfer.begin();
    transfer.add("01:00:00:00");
    ASSERT_EQ(transfer.in_progress_file(), folder / record);
    EXPECT_FALSE(fs::is_symlink(folder / record));
    const zelvane::LogOutcome outcome = transfer.finish();

    ASSERT_TRUE(outcome.file.has_value()) << outcome.reason;
    EXPECT_EQ(*outcome.file, folder / log);
    // "Open Log" opens this path: our file, not a link to theirs.
    EXPECT_FALSE(fs::is_symlink(*outcome.file));
    EXPECT_EQ(read_file(*outcome.file),
              "App did send the following list of timecodes (count: 1) to EDIUS:\n\n01:00:00:00");
    EXPECT_EQ(names_in(folder), (Strings{record + ".tmp", log, log + ".tmp"}));
    expect_outside_untouched();
    fs::current_path(work.path());
}

}  // namespace

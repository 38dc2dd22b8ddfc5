// write_text_file_safely under Windows: created relative to the opened folder, exclusively, under
// a fresh name when one is taken, and renamed into place over whatever stands at the final name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "desktop/text_file.h"
#include "rehearsal_process.h"
#include "text/utf8_path.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Suffixes handed out in order.
desktop::NameSuffixes in_order(std::deque<std::string> suffixes) {
    return [suffixes]() mutable {
        std::string next = suffixes.front();
        if (suffixes.size() > 1) suffixes.pop_front();
        return next;
    };
}

class SafeTextFile : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder);
        write_bytes(outside, "OUTSIDE");
    }
    wine_tests::TempFolder work;
    const fs::path folder = work.path() / "folder";
    const fs::path outside = work.path() / "outside.txt";
};

TEST_F(SafeTextFile, WritesTheAnsiTextAndLeavesOnlyTheFile) {
    const std::string name = "Protokoll Größe.txt";
    write_bytes(folder / text::utf8_path(name), "old");
    desktop::write_text_file_safely(folder, name, "Köln\n01:00:00:00");
    EXPECT_EQ(read_bytes(folder / text::utf8_path(name)), "K\xF6ln\r\n01:00:00:00");
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), text::utf8_path(name));
    }
    EXPECT_EQ(entries, 1u);
}

// A hard link, a symbolic link (where Wine makes one) and a folder at the temporary's place:
// each is passed over for a fresh name, the outside file untouched.
TEST_F(SafeTextFile, SomethingAtTheTemporarysPlaceMeansAFreshName) {
    const std::string name = "log.txt";
    const fs::path planted = folder / desktop::temporary_name(name, "planted");
    const bool hard = CreateHardLinkW(planted.wstring().c_str(), outside.wstring().c_str(), nullptr);
    ASSERT_TRUE(hard) << "CreateHardLinkW failed: " << GetLastError();
    const fs::path planted_link = folder / desktop::temporary_name(name, "link");
    const bool symbolic = CreateSymbolicLinkW(planted_link.wstring().c_str(), outside.wstring().c_str(), 0);
    const fs::path planted_folder = folder / desktop::temporary_name(name, "folder");
    fs::create_directory(planted_folder);

    desktop::write_text_file_safely(folder, name, "LOG", in_order({"planted", "link", "folder", "fresh"}));

    EXPECT_EQ(read_bytes(folder / name), "LOG");
    EXPECT_EQ(read_bytes(outside), "OUTSIDE");
    EXPECT_EQ(read_bytes(planted), "OUTSIDE") << "the hard link is still the outside file";
    EXPECT_FALSE(fs::exists(folder / desktop::temporary_name(name, "fresh")));
    EXPECT_TRUE(fs::is_directory(planted_folder));
    if (!symbolic) std::printf("note: this Wine makes no symbolic links (%lu)\n", GetLastError());
}

// The bytes variant, which the exports use, is not recoded: UTF-8 stays UTF-8, "\n" stays "\n",
// CR LF stays CR LF; a hard link at the final name is replaced, the outside file untouched.
TEST_F(SafeTextFile, TheBytesVariantWritesTheBytesUnchanged) {
    const std::string name = "fcpxml_mc_cut_transfer_1700000000_cuts.csv";
    const fs::path file = folder / text::utf8_path(name);
    ASSERT_TRUE(CreateHardLinkW(file.wstring().c_str(), outside.wstring().c_str(), nullptr))
        << GetLastError();
    const std::string bytes = "1,K\xC3\xB6ln\r\n2,\xE2\x82\xAC\nTITLE: x\n";
    desktop::write_file_safely(folder, name, bytes, in_order({"one"}));
    EXPECT_EQ(read_bytes(file), bytes);
    EXPECT_EQ(read_bytes(outside), "OUTSIDE");
    EXPECT_FALSE(fs::exists(folder / desktop::temporary_name(name, "one")));
}

// A hard link to the outside file at the final name: the name is given our file, theirs stays.
TEST_F(SafeTextFile, AHardLinkAtTheFinalNameIsReplacedNotWrittenThrough) {
    const fs::path log = folder / "fcpxml_mc_cut_transfer_log_1700000000.txt";
    ASSERT_TRUE(CreateHardLinkW(log.wstring().c_str(), outside.wstring().c_str(), nullptr)) << GetLastError();
    desktop::write_text_file_safely(folder, log.filename().string(), "LOG");
    EXPECT_EQ(read_bytes(log), "LOG");
    EXPECT_EQ(read_bytes(outside), "OUTSIDE");
}

TEST_F(SafeTextFile, AFolderAtTheFinalNameFailsWithoutATemporaryLeft) {
    fs::create_directory(folder / "log.txt");
    try {
        desktop::write_text_file_safely(folder, "log.txt", "LOG", in_order({"one"}));
        ADD_FAILURE() << "no error";
    } catch (const desktop::TextFileError& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("cannot rename ", 0), 0u) << failure.what();
    }
    EXPECT_FALSE(fs::exists(folder / desktop::temporary_name("log.txt", "one")));
    EXPECT_TRUE(fs::is_directory(folder / "log.txt"));
}

TEST_F(SafeTextFile, ANameAlwaysTakenFailsAndAPathIsNoName) {
    write_bytes(folder / desktop::temporary_name("log.txt", "same"), "THEIRS");
    try {
        desktop::write_text_file_safely(folder, "log.txt", "LOG", in_order({"same"}));
        ADD_FAILURE() << "no error";
    } catch (const desktop::TextFileError& failure) {
        EXPECT_EQ(failure.code().value(), ERROR_FILE_EXISTS) << failure.what();
    }
    EXPECT_EQ(read_bytes(folder / desktop::temporary_name("log.txt", "same")), "THEIRS");
    for (const char* name : {"..\\escaped.txt", "../escaped.txt", "log.txt:stream", ""})
        EXPECT_THROW(desktop::write_text_file_safely(folder, name, "LOG"), desktop::TextFileError) << name;
    EXPECT_FALSE(fs::exists(work.path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(folder / "log.txt"));
}

}  // namespace

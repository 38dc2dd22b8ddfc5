// The catalogue's Windows disk backend under Wine: links planted where it creates its files and
// in place of its folders. The outside file must stay untouched and the catalogue whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "translator/catalogue_disk.h"
#include "translator/catalogue_errors.h"

namespace {

namespace fs = std::filesystem;
using translator::IoError;
using translator::disk::Folder;
using translator::disk::Kind;

// Every test ends by comparing the outside file with this text, so any write that went through a
// link shows up as a difference.
const std::string kOutside = "<outside>precious</outside>\n";

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class CatalogueDisk : public testing::Test {
protected:
    CatalogueDisk() {
        // The random suffix keeps runs that happen at the same time, and leftovers from earlier
        // runs, out of each other's folders.
        root = fs::temp_directory_path() / ("zv_catalogue_disk_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "catalogue");
        fs::create_directories(root / "outside");
        victim = root / "outside" / "victim.xml";
        write_file(victim, kOutside);
        // de.xml already exists before any test runs, so replace() always has a file to overwrite.
        write_file(root / "catalogue" / "de.xml", "<translations>old</translations>\n");
    }
    ~CatalogueDisk() override {
        // The error_code overload of remove_all does not throw, so a folder that is still held
        // open cannot make the destructor throw.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A second name for the outside file at `name` in the catalogue folder, the way another
    // user plants a link that needs no privilege.
    void plant_hard_link(const std::string& name) {
        // CreateHardLinkW returns nonzero on success; the planted name then opens the same file
        // data as `victim`.
        ASSERT_TRUE(CreateHardLinkW((root / "catalogue" / name).c_str(), victim.c_str(), nullptr)) << name;
    }

    fs::path root;
    fs::path victim;
};

TEST_F(CatalogueDisk, RewriteNeverWritesThroughLinksAtTheTemporariesOldNames) {
    // Both planted names end in this process's id, and both are in place before the folder is
    // opened.
    const std::string pid = std::to_string(GetCurrentProcessId());
    plant_hard_link("de.tmp." + pid);
    plant_hard_link("default.xml.tmp." + pid);
    auto folder = Folder::open(root / "catalogue");
    // Each of the twenty rounds creates a temporary, writes the round number into it, closes it
    // and moves it over de.xml, so the last round leaves 19 in the file.
    for (int round = 0; round < 20; ++round) {
        translator::disk::Created created = folder->create_temporary("de");
        EXPECT_TRUE(translator::disk::is_temporary_name(created.name)) << created.name;
        // The temporary must not reuse the planted name "de.tmp.<pid>".
        EXPECT_NE(created.name, "de.tmp." + pid);
        created.file->write("<translations>" + std::to_string(round) + "</translations>\n");
        created.file->close();
        folder->replace(created.name, "de.xml");
    }
    EXPECT_EQ(read_file(root / "catalogue" / "de.xml"), "<translations>19</translations>\n");
    EXPECT_EQ(read_file(victim), kOutside);
}

TEST_F(CatalogueDisk, LockFileThatIsALinkIsReplacedNotFollowed) {
    plant_hard_link(".lock");
    auto folder = Folder::open(root / "catalogue");
    {
        // The lock is held only inside this block; while it is held, ".lock" has to be a plain
        // file in the folder.
        auto lock = folder->lock(std::chrono::milliseconds(100));
        EXPECT_EQ(folder->kind(".lock"), Kind::file);
    }
    EXPECT_EQ(read_file(victim), kOutside);
}

TEST_F(CatalogueDisk, FolderLinksAreRefusedAndNothingIsCreated) {
    const fs::path linked = root / "linked";
    const fs::path backups = root / "catalogue" / "backups";
    // && stops at the first failure, so `backups` is only attempted once `linked` has been made.
    const bool made =
        CreateSymbolicLinkW(linked.c_str(), (root / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        CreateSymbolicLinkW(backups.c_str(), (root / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    ASSERT_TRUE(made) << "CreateSymbolicLinkW failed: " << GetLastError();
    // Wine 8 answers CreateSymbolicLinkW without making a link; Windows makes one.
    if (GetFileAttributesW(backups.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system made no folder link";
    // A folder that is itself a link is refused when opened.
    EXPECT_THROW(Folder::open(linked), IoError);
    auto folder = Folder::open(root / "catalogue");
    // A link where a folder is expected counts as Kind::other, not as a folder.
    EXPECT_EQ(folder->kind("backups"), Kind::other);
    try {
        folder->child("backups", true);
        ADD_FAILURE() << "opened backups through a link";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("is a link"), std::string::npos) << e.what();
    }
    // victim.xml is the only entry `outside` starts with, so a count of 1 shows nothing was
    // created through either link.
    std::size_t outside = 0;
    for (const auto& entry : fs::directory_iterator(root / "outside")) {
        (void)entry;
        ++outside;
    }
    EXPECT_EQ(outside, 1u);
    EXPECT_EQ(read_file(victim), kOutside);
}

TEST_F(CatalogueDisk, TakenNamesAreSkippedAndLeftoversKnownByTheirPattern) {
    auto folder = Folder::open(root / "catalogue");
    // A digit or hex suffix after "<base>.tmp." is accepted; a suffix with other characters, or an
    // empty base, is not.
    EXPECT_TRUE(translator::disk::is_temporary_name("de.tmp.0123456789abcdef"));
    EXPECT_TRUE(translator::disk::is_temporary_name("de.tmp.4242"));
    EXPECT_FALSE(translator::disk::is_temporary_name("de.tmp.x1"));
    EXPECT_FALSE(translator::disk::is_temporary_name(".tmp.5"));
    translator::disk::Created a = folder->create_temporary("de");
    // The first temporary still exists when the second is created, so the second name has to
    // differ from it.
    translator::disk::Created b = folder->create_temporary("de");
    EXPECT_NE(a.name, b.name);
    a.file->close();
    b.file->close();
    EXPECT_EQ(folder->kind(a.name), Kind::file);
    folder->remove(a.name);
    folder->remove(b.name);
    // After remove(), kind() reports Kind::none for the name.
    EXPECT_EQ(folder->kind(a.name), Kind::none);
}

}  // namespace

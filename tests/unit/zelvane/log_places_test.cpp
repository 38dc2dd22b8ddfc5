// Where the transfer log goes when the working directory takes none: a read-only folder and a
// full disk, both real (small tmpfs mounts), and no place at all.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Zelvane/base/messages.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "desktop/x11/system_info.h"
#include "support/bound_catalogue.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"
#include "support/read_file.h"
#include "text/utf8_path.h"

namespace zelvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using fakes::read_file;

// Lists the plain file names in a folder, sorted so the comparisons do not depend on the order the
// directory is read in; a missing folder makes the iterator throw.
Strings names_in(const fs::path& folder) {
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A small tmpfs of its own, unmounted at the end; mounting needs root (CAP_SYS_ADMIN).
class Scratch {
public:
    // A failed mount is kept as the strerror text instead of thrown, so a test can skip with the
    // system's reason; `options` goes to tmpfs as its mount data, e.g. "size=16k", and the random
    // suffix keeps concurrent runs apart.
    Scratch(const std::string& options, bool read_only) {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("zv_mount_" + std::to_string(random()));
        fs::create_directories(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    // MNT_DETACH lets the unmount go through even while the mount is still in use; the error_code
    // overload keeps remove_all from throwing out of the destructor.
    ~Scratch() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Copies are deleted so that only one object unmounts and removes the folder.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const fs::path& path() const { return path_; }

    // Writes a file until the disk is full.
    void fill() {
        // Flushing after each 4096-byte block makes the write fail on the disk itself rather than
        // in the stream's buffer; the loop ends at the first failed write or flush, leaving the
        // disk full.
        std::ofstream filler(path_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string error_;
};

// Keeps a folder as the working directory while it lives.
class WorkingDir {
public:
    // The previous folder is read before switching. Declared after a Scratch, it is destroyed
    // first, so the working directory leaves the mount before it is unmounted.
    explicit WorkingDir(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingDir() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }

private:
    fs::path previous_;
};

class LogPlaces : public testing::Test {
protected:
    // Two cuts at 25 frames a second, non-drop: 90000 / 25 = 3600 s gives 01:00:00:00, and 7205
    // frames = 288 s and 5 frames gives 00:04:48:05, the two lines of log_text.
    const std::vector<Cut> cuts{{90000, 1, {{1, 25}, TimecodeFormat::ndf}},
                                {7205, 2, {{1, 25}, TimecodeFormat::ndf}}};

    // Returns the status carried by a QuietStop, or nullopt when the send returns normally.
    std::optional<int> send() {
        fakes::ConsoleCapture captured;
        std::optional<int> status;
        try {
            shogun.EDIUS_send_tc_list(cuts, fake.editor.window);
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        return status;
    }

    // Short texts for the message keys, so the dialog and log can be checked word for word; the
    // last key is a full sentence mapped to "Sent %s:", the first line of log_text.
    fakes::BoundCatalogue catalogue{fakes::Texts{
        {"FINISHED_MSG", "Sent %(count)s. Log: %(path)s"},
        {"LOG_IN_DOCUMENTS_MSG", "Moved (%(reason)s)"},
        {"NO_LOG_MSG", "Sent %(count)s, no log: %(reason)s"},
        {"App did send the following list of timecodes (count: %s) to EDIUS:", "Sent %s:"},
    }};
    const fs::path log_name = "fcpxml_mc_cut_transfer_log_1700000000.txt";
    // The "Sent %s:" text with the count 2, a blank line, then both cuts' timecodes.
    const std::string log_text = "Sent 2:\n\n01:00:00:00\n00:04:48:05";
    fakes::TempWorkingDir documents;  // a writable folder; the tests move the working directory
    fakes::FakeDesktop fake;
    // Members are built in declaration order, so `fake` exists before its view is handed to
    // `shogun`.
    EDIUS_SHOGUN shogun{fake.view()};
};

// Skips instead of failing where tmpfs cannot be mounted, e.g. without root.
#define ZV_NEED_MOUNT(scratch) \
    if (!(scratch).mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << (scratch).error() << ")"

struct PlaceCase {
    const char* name;
    std::string options;
    bool read_only;
    bool fill;
    // Compared as a substring of the dialog text, so it has to match the strerror wording.
    const char* reason;  // the system's words for what failed
};

class WorkingDirTakesNoLog : public LogPlaces, public testing::WithParamInterface<PlaceCase> {};

// The working directory refuses the log, so the transfer still ends normally, the log lands in the
// documents folder, and a single yes/no box gives the count, the log path and why it moved.
TEST_P(WorkingDirTakesNoLog, TheLogGoesToTheDocumentsFolderAndTheDialogSaysWhy) {
    Scratch working(GetParam().options, GetParam().read_only);
    ZV_NEED_MOUNT(working);
    if (GetParam().fill) working.fill();
    fake.system.documents = documents.path();
    WorkingDir in(working.path());

    EXPECT_EQ(send(), std::nullopt);

    const fs::path log = documents.path() / log_name;
    EXPECT_EQ(read_file(log), log_text);
    EXPECT_EQ(names_in(documents.path()), Strings{log_name.string()}) << "no record in progress is left";
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const std::string& text = fake.dialogs.shown[0].box.text;
    EXPECT_EQ(fake.dialogs.shown[0].kind, "yes_no");
    EXPECT_EQ(
        text.rfind("2 of 2 cuts\n\nSent 2. Log: " + text::path_utf8(log) + "\n\nMoved (cannot write ", 0), 0u)
        << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    EXPECT_NE(text.find(text::path_utf8(working.path())), std::string::npos) << text;
}

// The name generator returns each case's name, giving the tests ReadOnly and Full suffixes.
INSTANTIATE_TEST_SUITE_P(
    LogPlaces, WorkingDirTakesNoLog,
    testing::Values(PlaceCase{"ReadOnly", "size=64k", true, false, "Read-only file system"},
                    PlaceCase{"Full", "size=16k", false, true, "No space left on device"}),
    [](const testing::TestParamInfo<PlaceCase>& row) { return row.param.name; });

TEST_F(LogPlaces, ADiskThatFillsDuringTheTransferStillGetsTheLogSomewhere) {
    Scratch working("size=16k", false);
    ZV_NEED_MOUNT(working);
    fake.system.documents = documents.path();
    WorkingDir in(working.path());
    // The disk fills up while the first cut is keyed.
    bool filled = false;
    // Fills the 16k disk once, at the first "key {F8}" entry; the flag stops later F8 keys from
    // filling it again.
    fake.protocol.observer = [&](const std::string& entry) {
        if (!filled && entry == "key {F8}") {
            filled = true;
            working.fill();
        }
    };

    EXPECT_EQ(send(), std::nullopt);

    EXPECT_EQ(read_file(documents.path() / log_name), log_text);
    // Only the filler may stay on the full disk: no partial log is left behind.
    EXPECT_EQ(names_in(working.path()), Strings{"filler"})
        << "the record in progress went with the final log";
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_NE(fake.dialogs.shown[0].box.text.find("No space left on device"), std::string::npos)
        << fake.dialogs.shown[0].box.text;
}

TEST_F(LogPlaces, WithoutAnyWritableFolderTheFinishBoxComesWithStatus6) {
    Scratch working("size=64k", true);
    ZV_NEED_MOUNT(working);
    Scratch read_only_documents("size=64k", true);
    ZV_NEED_MOUNT(read_only_documents);
    fake.system.documents = read_only_documents.path();
    WorkingDir in(working.path());

    // With both folders read-only the transfer fails, but the entry count (6 + 2 × 48 = 102) shows
    // both cuts were still keyed.
    EXPECT_EQ(send(), exit_status::transfer_failed);

    // 18 focus checks (15 keys, 3 separators), 15 keys and 15 pauses a cut.
    // Both cuts, after the releases of V and Ctrl (six entries).
    EXPECT_EQ(fake.protocol.entries.size(), 6u + 2u * 48) << "both cuts were keyed all the same";
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const auto& box = fake.dialogs.shown[0];
    EXPECT_EQ(box.kind, "message");
    EXPECT_EQ(box.box.icon, desktop::Icon::error);
    EXPECT_EQ(box.box.text.rfind("2 of 2 cuts\n\nSent 2, no log: cannot write ", 0), 0u) << box.box.text;
    EXPECT_NE(box.box.text.find("Read-only file system"), std::string::npos) << box.box.text;
    // With no log written, nothing may be opened in the shell.
    EXPECT_TRUE(fake.shell.opened.empty());
}

// The documents folder on Linux: XDG_DOCUMENTS_DIR, then user-dirs.dirs, then $HOME; the first
// that is an existing folder.
TEST(DocumentsFolder, FirstExistingOfTheVariableTheUserDirsFileAndHome) {
    // A home folder whose user-dirs.dirs points the documents at $HOME/Dokumente, with an extra
    // Elsewhere folder for the variable to point to.
    fakes::TempWorkingDir home;
    fs::create_directories(home.path() / ".config");
    fs::create_directories(home.path() / "Dokumente");
    fs::create_directories(home.path() / "Elsewhere");
    std::ofstream(home.path() / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const std::string home_text = home.path().string();
    const std::string elsewhere = (home.path() / "Elsewhere").string();
    const std::string missing = (home.path() / "Missing").string();
    struct Case {
        std::map<std::string, std::string> environment;
        std::optional<fs::path> expected;
    };
    // In order: a variable naming an existing folder wins; without it, user-dirs.dirs gives
    // Dokumente; a variable naming a missing folder falls back to that file; a missing config home
    // leaves only $HOME; a missing or absent $HOME finds nothing.
    const Case cases[] = {
        {{{"HOME", home_text}, {"XDG_DOCUMENTS_DIR", elsewhere}}, home.path() / "Elsewhere"},
        {{{"HOME", home_text}}, home.path() / "Dokumente"},
        {{{"HOME", home_text}, {"XDG_DOCUMENTS_DIR", missing}}, home.path() / "Dokumente"},
        {{{"HOME", home_text}, {"XDG_CONFIG_HOME", missing}}, home.path()},
        {{{"HOME", missing}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Stands in for getenv: nullptr for unset names, otherwise a pointer into the case's map,
        // valid while `c` lives.
        const auto found = desktop::x11::documents_from_environment([&](const char* name) -> const char* {
            auto value = c.environment.find(name);
            return value == c.environment.end() ? nullptr : value->second.c_str();
        });
        // The failure message names which of the two variables the failing case set.
        EXPECT_EQ(found, c.expected) << (c.environment.count("XDG_DOCUMENTS_DIR") ? "with XDG_DOCUMENTS_DIR"
                                                                                  : "")
                                     << (c.environment.count("XDG_CONFIG_HOME") ? " with XDG_CONFIG_HOME"
                                                                                : "");
    }
}

}  // namespace
}  // namespace zelvane

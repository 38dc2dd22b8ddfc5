// A transfer killed at any point of its file writes, and the run that continues it: no cut may be
// keyed twice. The kill points are taken after every rename and removal the process makes, so
// this test runs in a process of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/fake_desktop.h"
#include "support/read_file.h"

// Every rename and removal of this process, reported after it is made while `after` is set.
namespace file_steps {

std::function<void()> after;

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int reported(int result) {
    if (result == 0 && after) after();
    return result;
}

}  // namespace file_steps

extern "C" {

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    static auto real = file_steps::next<int (*)(int, const char*, int, const char*)>("renameat");
    return file_steps::reported(real(from_folder, from, to_folder, to));
}

int rename(const char* from, const char* to) {
    static auto real = file_steps::next<int (*)(const char*, const char*)>("rename");
    return file_steps::reported(real(from, to));
}

int unlinkat(int folder, const char* name, int flags) {
    static auto real = file_steps::next<int (*)(int, const char*, int)>("unlinkat");
    return file_steps::reported(real(folder, name, flags));
}

int unlink(const char* name) {
    static auto real = file_steps::next<int (*)(const char*)>("unlink");
    return file_steps::reported(real(name));
}

}  // extern "C"

namespace zelvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";

// The timecodes of the four cuts of editor_2398.fcpxml, in order.
const Strings kTimecodes{"00:59:56:10", "01:00:00:10", "01:00:05:10", "01:00:13:18"};

// The regular files of `folder` and their bytes.
Files files_in(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = fakes::read_file(entry.path());
    return files;
}

// The timecodes a final log lists: the lines after its blank line.
Strings logged(const fs::path& log) {
    const std::string text = fakes::read_file(log);
    Strings timecodes;
    std::size_t at = text.find("\n\n");
    if (at == std::string::npos) return {"no log"};
    for (at += 2; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        timecodes.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return timecodes;
}

// A folder of its own under the system's temporary folder, removed at the end.
struct TempFolder {
    TempFolder() {
        std::random_device random;
        path = fs::temp_directory_path() / ("zv_kill_" + std::to_string(random()));
        fs::create_directories(path);
        path = fs::canonical(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// One run of the program through its real stages with every seam faked; the shoot folder is
// chosen, and the prompt takes the offer to continue when there is one.
struct ProgramRun {
    fakes::FakeDesktop fake;
    std::optional<int> status;

    void go(const fs::path& shoot) {
        fake.dialogs.folder_answers.push_back(shoot.string());
        testing::internal::CaptureStdout();
        try {
            zelvane::run(fake.view());
        } catch (const QuietStop& stop) {
            status = stop.status;
        }
        testing::internal::GetCapturedStdout();
    }
    std::size_t camera_keys() const {
        std::size_t count = 0;
        for (const std::string& entry : fake.protocol.entries) count += entry.rfind("key ^", 0) == 0;
        return count;
    }
};

// What the disk held after one rename or removal of the first run, and how many cuts that run
// had keyed by then.
struct KillPoint {
    std::size_t keyed = 0;
    Files files;
};

// The first run keys every cut; after each of its renames and removals the working directory is
// copied, as a kill right then would have left it. From each copy a second run goes on as the
// user would (continuing when offered). Where it is offered, it keys exactly the cuts after those
// the first run keyed; where it is not, the first run had keyed none or all of them. A kill between
// a camera key and the write of the in-progress log that names it cannot be told from one just
// before the key, so each point counts the camera keys whose cut the disk could already name.
// When the log was written first and the resume record after it, the copy between the two
// offered to continue one cut early, and that cut was keyed twice.
TEST(KilledTransfer, TheContinuingRunKeysEachCutOnceFromEveryPointOfTheFileWrites) {
    DEBUG = false;
    TempFolder shoot_folder;
    const fs::path shoot = shoot_folder.path / "Shoot";
    fs::create_directory(shoot);
    fs::copy_file(fixtures / "editor_2398.fcpxml", shoot / "Shoot.fcpxml");

    std::vector<KillPoint> points;
    {
        fakes::TempWorkingDir first_dir;
        ProgramRun first;
        first.fake.dialogs.prompt_answers.push_back({desktop::PromptButton::ok, 0, false});
        file_steps::after = [&] { points.push_back({first.camera_keys(), files_in(first_dir.path())}); };
        first.go(shoot);
        file_steps::after = nullptr;
        ASSERT_EQ(first.status, std::nullopt);
        ASSERT_EQ(first.camera_keys(), kTimecodes.size());
    }
    ASSERT_GT(points.size(), 2 * kTimecodes.size()) << "a rename for each cut, and more";

    for (std::size_t i = 0; i < points.size(); ++i) {
        const KillPoint& point = points[i];
        SCOPED_TRACE("kill after step " + std::to_string(i + 1) + ", " + std::to_string(point.keyed) +
                     " cuts keyed");
        fakes::TempWorkingDir second_dir;
        for (const auto& [name, bytes] : point.files)
            std::ofstream(second_dir.path() / name, std::ios::binary) << bytes;
        ProgramRun second;
        second.go(shoot);
        ASSERT_EQ(second.status, std::nullopt);
        ASSERT_FALSE(second.fake.dialogs.prompts.empty());
        if (second.fake.dialogs.prompts[0].resume) {
            const Strings rest(kTimecodes.begin() + static_cast<std::ptrdiff_t>(point.keyed),
                               kTimecodes.end());
            EXPECT_EQ(logged(second_dir.path() / "fcpxml_mc_cut_transfer_log_1700000000.txt"), rest)
                << "each cut keyed once in both runs together";
            EXPECT_EQ(second.camera_keys(), rest.size());
        } else {
            EXPECT_TRUE(point.keyed == 0 || point.keyed == kTimecodes.size())
                << "a transfer stopped part way offers to continue";
        }
    }
}

}  // namespace
}  // namespace zelvane

// The catalogue folder in the hands of another user of the same machine: links and folders
// planted where the catalogue creates, reads and tidies its files, and a racer that plants them
// while the catalogue rewrites. Nothing outside the folder may be written, read into it or
// removed, and the catalogue must stay whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "catalogue_fixture.h"

namespace {

using namespace catalogue_test;
using translator::IoError;

const std::string kOutside = "<outside>precious</outside>\n";

// A catalogue on disk with a German file, and a folder beside it that the catalogue must never
// touch.
class HostileFolder : public testing::Test {
protected:
    HostileFolder() : catalogue(Backend::disk) {
        catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}));
        catalogue.put("de.xml", language_file({{"name", "Deutsch"}}, {{"Welcome", "Willkommen"}}));
        victim = outside.path() / "victim.xml";
        write_file(victim, kOutside);
    }

    static void write_file(const std::filesystem::path& path, std::string_view content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void link(const std::filesystem::path& target, std::string_view name) {
        ASSERT_EQ(::symlink(target.c_str(), catalogue.disk_path(name).c_str()), 0) << name;
    }
    Translator open() { return Translator(catalogue.options({.locale = "de"})); }

    bool is_link(std::string_view name) const {
        struct stat status {};
        return ::lstat(catalogue.disk_path(name).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
    }

    Catalogue catalogue;
    TempFolder outside;
    std::filesystem::path victim;
};

TEST_F(HostileFolder, LinksAtTheLogsAndTheLockAreNeitherFollowedNorReadIn) {
    link(victim, "candidates");
    link(victim, "missing_locale");
    link(outside.path() / "made-by-the-lock", ".lock");
    {
        Translator t(catalogue.options({.locale = "sv"}));
        EXPECT_EQ(t.gettext("Unknown"), "Unknown");
        t.set_locale("de");
        t.settext("Welcome", "Hallo");
        EXPECT_EQ(t.gettext("Welcome"), "Hallo");
        // The logs are the catalogue's own again, holding only what it recorded.
        EXPECT_EQ(t.list_missing_locales(), std::vector<std::string>{"sv"});
        ASSERT_EQ(t.get_candidates().size(), 1u);
        EXPECT_EQ(t.get_candidates()[0].name, "Unknown");
    }
    EXPECT_EQ(read_file(victim), kOutside);
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "made-by-the-lock"));
    EXPECT_FALSE(is_link(".lock"));
    for (const std::string& name : catalogue.list("backups"))
        EXPECT_EQ(catalogue.get("backups/" + name).find("precious"), std::string::npos) << name;
}

TEST_F(HostileFolder, BackupsFolderThatIsALinkIsRefusedAndNothingChanges) {
    write_file(outside.path() / "report.tmp.1234", "victim");
    link(outside.path(), "backups");
    const std::string before = catalogue.get("de.xml");
    Translator t = open();
    try {
        t.settext("Welcome", "Hallo");
        ADD_FAILURE() << "wrote with backups a link";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("is a link"), std::string::npos) << e.what();
    }
    EXPECT_THROW(t.delete_locale("de"), IoError);
    EXPECT_EQ(catalogue.get("de.xml"), before);
    EXPECT_EQ(read_file(outside.path() / "report.tmp.1234"), "victim");
    std::vector<std::string> there;
    for (const auto& entry : std::filesystem::directory_iterator(outside.path()))
        there.push_back(entry.path().filename().string());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<std::string>{"report.tmp.1234", "victim.xml"}));
}

TEST_F(HostileFolder, CatalogueFolderThatIsALinkIsRefused) {
    const std::filesystem::path linked = outside.path() / "catalogue";
    std::filesystem::create_directory_symlink(catalogue.folder(), linked);
    try {
        Translator t(Translator::Options{.folder = linked, .locale = "de"});
        ADD_FAILURE() << "opened a linked catalogue folder";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("is a link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(catalogue.list(), (std::vector<std::string>{"de.xml", "default.xml"}));
}

TEST_F(HostileFolder, LeftoverCleanUpRemovesOnlyPlainFilesOfItsOwnPattern) {
    link(victim, "de.tmp.4242");
    std::filesystem::create_directory(catalogue.disk_path("default.xml.tmp.17"));
    catalogue.put("de.tmp.0123456789abcdef", "<translations>half");
    Translator t = open();
    t.settext("Welcome", "Hallo");
    EXPECT_TRUE(is_link("de.tmp.4242"));
    EXPECT_TRUE(std::filesystem::is_directory(catalogue.disk_path("default.xml.tmp.17")));
    EXPECT_FALSE(catalogue.exists("de.tmp.0123456789abcdef"));
    EXPECT_EQ(read_file(victim), kOutside);
}

// Runs `action` on a thread of its own; when it has not ended after ten seconds, calls `unblock`
// over and over until it does, so that a hanging catalogue fails the test instead of stalling it.
// Whether it ended in time.
bool ends_in_time(const std::function<void()>& action, const std::function<void()>& unblock) {
    std::future<void> done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) unblock();
    return false;
}

// Lets a reader blocked on the FIFO `path` go: a writer comes and goes, and the reader sees the end.
void release_fifo_reader(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

// A FIFO planted at a file the catalogue reads is refused as no regular file at once: the
// lookups fall back as for a missing file. Opened without O_NONBLOCK, it waited for a writer for
// ever, before the program showed any window.
TEST_F(HostileFolder, FifoAtACatalogueFileIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        const char* expected;  ///< what gettext("Welcome") gives with the FIFO there
    };
    for (const Case& c : {Case{"de.xml", "Welcome"}, Case{"default.xml", "Willkommen"}}) {
        SCOPED_TRACE(c.name);
        const std::string before = catalogue.get(c.name);
        catalogue.remove(c.name);
        ASSERT_EQ(::mkfifo(catalogue.disk_path(c.name).c_str(), 0600), 0) << std::strerror(errno);
        std::string got;
        const bool in_time = ends_in_time(
            [&] {
                Translator t(catalogue.options({.locale = "de", .update_version = false}));
                got = t.gettext("Welcome");
            },
            [&] { release_fifo_reader(catalogue.disk_path(c.name)); });
        EXPECT_TRUE(in_time) << "blocked on the FIFO";
        EXPECT_EQ(got, c.expected);
        std::filesystem::remove(catalogue.disk_path(c.name));
        catalogue.put(c.name, before);
    }
}

// Binds a Unix socket at `path`; the descriptor stays open until the test ends.
int bind_socket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (fd < 0 || text.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whatever kind of entry stands at ".lock", the rewrite takes a lock file of its own there within
// the lock's wait. A FIFO at ".lock" opened, was no regular file and sent the wait round again
// without ever reaching its deadline: 100 % of a core for ever.
TEST_F(HostileFolder, FifoOrSocketAtTheLockIsReplacedWithinTheWait) {
    enum class Planted { fifo, socket };
    for (const Planted planted : {Planted::fifo, Planted::socket}) {
        SCOPED_TRACE(planted == Planted::fifo ? "FIFO" : "socket");
        const std::filesystem::path lock = catalogue.disk_path(".lock");
        std::filesystem::remove(lock);
        int socket = -1;
        if (planted == Planted::fifo) {
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0) << std::strerror(errno);
        } else {
            socket = bind_socket(lock);
            ASSERT_GE(socket, 0) << std::strerror(errno);
        }
        Translator t(catalogue.options({.locale = "de", .lock_wait = std::chrono::milliseconds(500)}));
        std::string failure;
        const bool in_time = ends_in_time(
            [&] {
                try {
                    t.settext("Welcome", "Hallo");
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            },
            // Without the planted entry the wait ends, so the test can.
            [&] { std::filesystem::remove(lock); });
        if (socket >= 0) ::close(socket);
        EXPECT_TRUE(in_time) << "the lock wait ran past its deadline";
        EXPECT_EQ(failure, "");
        EXPECT_EQ(t.gettext("Welcome"), "Hallo");
        struct stat status {};
        EXPECT_TRUE(::lstat(lock.c_str(), &status) == 0 && S_ISREG(status.st_mode));
    }
}

// What this process's temporaries were named before they got a random suffix.
std::string pid_name(std::string_view base) {
    return std::string(base) + ".tmp." + std::to_string(::getpid());
}

TEST_F(HostileFolder, FolderPlantedAtTheProcessTemporaryNameDoesNotStopEdits) {
    // Not empty, so that no clean-up can take them away.
    catalogue.put(pid_name("de") + "/inside", "x");
    catalogue.put(pid_name("default.xml") + "/inside", "x");
    Translator t = open();
    t.settext("Welcome", "Hallo");
    t.settext("Welcome", "Servus");
    EXPECT_EQ(t.gettext("Welcome"), "Servus");
}

// How the racer plants its trap at a temporary's name.
enum class Trap { symbolic_link, hard_link };

class RacedTemporary : public HostileFolder, public testing::WithParamInterface<Trap> {};

// A racer that plants, as fast as it can, a link to the outside file at the names this
// process's temporaries were once given, while the catalogue rewrites the language file and
// stamps default.xml 40 times. Against the catalogue that named its temporaries by process id
// and opened them with O_TRUNC, this wrote the catalogue into the outside file in most runs.
TEST_P(RacedTemporary, LinkPlantedAtTheTemporaryNameNeverReceivesTheCatalogue) {
    const std::vector<std::string> names = {pid_name("de"), pid_name("default.xml")};
    std::atomic<bool> stop{false};
    std::thread racer([&] {
        while (!stop) {
            for (const std::string& name : names) {
                const std::string path = catalogue.disk_path(name).string();
                ::unlink(path.c_str());
                if (GetParam() == Trap::symbolic_link)
                    (void)::symlink(victim.c_str(), path.c_str());
                else
                    (void)::link(victim.c_str(), path.c_str());
            }
        }
    });
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
        try {
            Translator t = open();
            t.settext("Welcome", "Hallo " + std::to_string(round));
            catalogue.put("default.xml", default_file({{"Welcome", "Welcome"}}, false));
            Translator restamp = open();
        } catch (const std::exception& e) {
            ++failures;
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
    }
    stop = true;
    racer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(read_file(victim), kOutside);
    EXPECT_FALSE(is_link("de.xml"));
    EXPECT_FALSE(is_link("default.xml"));
    Translator t = open();
    EXPECT_EQ(t.gettext("Welcome"), "Hallo 39");
    EXPECT_EQ(t.getversion(), std::optional<std::string>(std::string(Translator::VERSION)));
}

std::string trap_name(const testing::TestParamInfo<Trap>& trap) {
    return trap.param == Trap::symbolic_link ? "symbolic_link" : "hard_link";
}

INSTANTIATE_TEST_SUITE_P(Traps, RacedTemporary, testing::Values(Trap::symbolic_link, Trap::hard_link),
                         trap_name);

}  // namespace

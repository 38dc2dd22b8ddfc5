// Hostile input for the reader, one row each: what the run ends with, that the chosen file is the
// only one ever opened (every open, fopen and socket call of the process is recorded while the row
// runs), that no descriptor is left open, and that no row takes longer than a watchdog allows.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Zelvane/base/globals.h"
#include "Zelvane/base/messages.h"
#include "Zelvane/fcpxml/fcpxml_reader.h"
#include "Zelvane/transfer/edius_shogun.h"
#include "support/console_capture.h"
#include "support/fake_desktop.h"

// Every way this process opens a file by name or reaches for a socket, recorded while `recording`.
namespace watch {

// Atomic so that the hooks can check it without the lock from whichever thread makes the call.
std::atomic<bool> recording{false};
// Guards opened and sockets, which the test clears and reads under the same lock.
std::mutex lock;
// The paths exactly as they were passed, in call order; relative paths are not resolved.
std::vector<std::string> opened;
int sockets = 0;

// A null path is recorded as "(null)", so the call still appears in the list the test compares.
void note(const char* path) {
    if (!recording.load()) return;
    std::lock_guard<std::mutex> guard(lock);
    opened.emplace_back(path ? path : "(null)");
}

// RTLD_NEXT finds the next definition after this executable, which is the C library's, so each
// hook forwards the call instead of calling itself.
template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The mode argument exists only when O_CREAT or O_TMPFILE is set. It is read as int because of
// default argument promotion, and 0 is returned when no mode was passed.
mode_t mode_of(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace watch

extern "C" {

// Because it is defined in the executable with C linkage, this open is used in place of the C
// library's for calls in the process that go through dynamic linking. The path is recorded before
// forwarding, so failed opens are recorded too.
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = watch::mode_of(flags, arguments);
    va_end(arguments);
    watch::note(path);
    // The static local is initialised once and thread-safely on the first call, so dlsym runs only
    // once.
    static auto real = watch::next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = watch::mode_of(flags, arguments);
    va_end(arguments);
    watch::note(path);
    static auto real = watch::next<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

// Only the path is recorded, not the folder descriptor, so a relative path appears as it was
// given.
int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = watch::mode_of(flags, arguments);
    va_end(arguments);
    watch::note(path);
    static auto real = watch::next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = watch::mode_of(flags, arguments);
    va_end(arguments);
    watch::note(path);
    static auto real = watch::next<int (*)(int, const char*, int, ...)>("openat64");
    return real(folder, path, flags, mode);
}

// The mode here is fopen's mode string, which is forwarded unchanged.
FILE* fopen(const char* path, const char* mode) {
    watch::note(path);
    static auto real = watch::next<FILE* (*)(const char*, const char*)>("fopen");
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    watch::note(path);
    static auto real = watch::next<FILE* (*)(const char*, const char*)>("fopen64");
    return real(path, mode);
}

// Every call made while recording is counted, whatever its domain, so a local socket counts the
// same as a network one.
int socket(int domain, int type, int protocol) noexcept {
    if (watch::recording.load()) {
        std::lock_guard<std::mutex> guard(watch::lock);
        ++watch::sockets;
    }
    static auto real = watch::next<int (*)(int, int, int)>("socket");
    return real(domain, type, protocol);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using zelvane::EDIUS_SHOGUN;
using zelvane::QuietStop;

const fs::path fixtures = fs::path(ZV_FIXTURES) / "fcpxml";
// A single parse may run this long before the watchdog ends the program.
constexpr auto row_limit = std::chrono::seconds(60);

// Opened in binary mode so the bytes land exactly as given, including NUL bytes and any non-ASCII
// bytes.
void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Ends the whole test program when a row has not finished in time: a hang must fail, not wait.
class Watchdog {
public:
    // The thread starts in the member initialiser. thread_ is declared last, so row_, lock_,
    // woken_ and done_ are built before watch() runs; moving it above them would let the thread
    // use members that are not yet constructed.
    explicit Watchdog(std::string row) : row_(std::move(row)), thread_([this] { watch(); }) {}
    // done_ is set under the lock before notifying, so the waiting predicate cannot miss it. join
    // keeps the thread from outliving the members it reads.
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        woken_.notify_one();
        thread_.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> guard(lock_);
        // With a predicate, wait_for returns true as soon as done_ is true and false only when the
        // limit passes with done_ still false.
        if (woken_.wait_for(guard, row_limit, [this] { return done_; })) return;
        std::fprintf(stderr, "row %s did not finish within %lld s\n", row_.c_str(),
                     static_cast<long long>(row_limit.count()));
        // _Exit ends the process at once, running no destructors or atexit handlers, so a parse
        // stuck on the main thread cannot hold up the exit.
        std::_Exit(1);
    }
    std::string row_;
    std::mutex lock_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;
};

// The targets of this process's open descriptors (the listing's own left out).
std::multiset<std::string> open_descriptors() {
    // A multiset, because one target can be held open by several descriptors and each one must be
    // counted.
    std::multiset<std::string> targets;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        fs::path target = fs::read_symlink(entry.path(), error);
        // An error means the descriptor closed between the listing and the readlink. The "/proc/"
        // prefix leaves out the descriptor the directory listing itself holds.
        if (error || target.string().rfind("/proc/", 0) == 0) continue;
        targets.insert(target.string());
    }
    return targets;
}

// A recorder-form document: three cuts named after their angles, timed by start.
struct Recorder {
    std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string fcpxml_attributes;
    std::string format_name = "FFVideoFormat1080p25";
    // 100/2500 s is 1/25 s, one frame. Each later cut starts 100/2500 s after the one before it.
    std::string frame_duration = "100/2500s";
    // 90000000/2500 s is 36000 s, which is ten hours; the clean rows rely on this when they expect
    // the first cut's timecode to be "10:00:00:00".
    std::string asset_start = "90000000/2500s";
    std::string first_start = "90000000/2500s";
    std::string extra;  ///< put into the library, before the event

    // The spine holds three cuts, named Cam2, Cam1 and Cam2 in that order. Clean rows check that
    // the third one maps to camera 2.
    std::string text() const {
        return prolog + "<fcpxml version=\"1.8\"" + fcpxml_attributes +
               "><resources>"
               "<format id=\"r1\" name=\"" +
               format_name + "\" frameDuration=\"" + frame_duration +
               "\"/>"
               "<asset id=\"r2\" name=\"Cam1\" src=\"file:///media/Cam1.mov\" start=\"" +
               asset_start +
               "\"/>"
               "<asset id=\"r3\" name=\"Cam2\" src=\"file:///media/Cam2.mov\" start=\"0s\"/>"
               "<media id=\"r5\" name=\"MC\"><multicam>"
               "<mc-angle name=\"Cam1\" angleID=\"a1\"/><mc-angle name=\"Cam2\" angleID=\"a2\"/>"
               "</multicam></media></resources><library>" +
               extra +
               "<event name=\"E\"><project name=\"P\"><sequence format=\"r1\"><spine>"
               "<mc-clip ref=\"r5\" name=\"Cam2\" start=\"" +
               first_start +
               "\"/>"
               "<mc-clip ref=\"r5\" name=\"Cam1\" start=\"90000100/2500s\"/>"
               "<mc-clip ref=\"r5\" name=\"Cam2\" start=\"90000200/2500s\"/>"
               "</spine></sequence></project></event></library></fcpxml>\n";
    }
};

// Starts from the default recorder, applies the one change, and renders the text. The lambdas that
// capture `at` by reference are safe because the call is synchronous.
std::string with(std::function<void(Recorder&)> change) {
    Recorder recorder;
    change(recorder);
    return recorder.text();
}

// For example, depth 2 gives "<n><n></n></n>". A depth of 100000 builds 700,000 bytes, three for
// each open tag and four for each close tag.
std::string nested(std::size_t depth) {
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
        open += "<n>";
        close += "</n>";
    }
    return open + close;
}

// Suited to ASCII input only: it writes the little-endian byte order mark and then each byte
// followed by a zero byte. The result is 2 + 2n bytes long, so its length is always even.
std::string utf16le(const std::string& ascii) {
    std::string wide = "\xff\xfe";
    for (char c : ascii) wide += std::string{c, '\0'};
    return wide;
}

// `ascii` with its '=' and '"' in UTF-7's base64, as a UTF-7 encoder may write them.
std::string utf7_markup(const std::string& ascii) {
    std::string text;
    for (char c : ascii) text += c == '=' ? "+AD0-" : c == '"' ? "+ACI-" : std::string(1, c);
    return text;
}

// `ascii` in EBCDIC (code page 037).
std::string ebcdic(const std::string& ascii) {
    // The table has 95 entries, indexed by a character's distance from the space character, so it
    // covers space through tilde.
    static const unsigned char printable[] = {
        0x40, 0x5a, 0x7f, 0x7b, 0x5b, 0x6c, 0x50, 0x7d, 0x4d, 0x5d, 0x5c, 0x4e, 0x6b, 0x60, 0x4b, 0x61,
        0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0x7a, 0x5e, 0x4c, 0x7e, 0x6e, 0x6f,
        0x7c, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6,
        0xd7, 0xd8, 0xd9, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xba, 0xe0, 0xbb, 0xb0, 0x6d,
        0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
        0x97, 0x98, 0x99, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xc0, 0x4f, 0xd0, 0xa1};
    std::string text;
    // A newline is not in the table and is mapped on its own. The input must hold only printable
    // ASCII and newlines.
    for (char c : ascii) text += c == '\n' ? '\x25' : static_cast<char>(printable[c - ' ']);
    return text;
}

// ` name="<n>"` attributes for one start tag.
std::string attributes(std::size_t count) {
    // The names a0, a1 and so on are distinct, so the parser's duplicate check never rejects them.
    // For example, count 2 gives ` a0="0" a1="1"`.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}

// The length of a format name that makes the format's start tag `bytes` long.
std::size_t format_name_for(std::size_t bytes) {
    // The fixed parts of the tag come to 51 bytes, so a 65,536-byte tag needs a name of 65,485
    // bytes. This assumes the default frame duration, and bytes must be at least 51.
    return bytes - std::string("<format id=\"r1\" name=\"\" frameDuration=\"100/2500s\"/>").size();
}

// These texts are the expected beginnings of the problem line and are compared as prefixes.
const char* const not_regular = "It is not a regular file.";
const char* const tag_too_long =
    "Line 2 holds an element tag longer than 64 KB; no FCPXML export has one that long, so the file is "
    "damaged or of another kind.";
const char* const too_many_attributes =
    "Line 2 holds an element with more than 256 attributes; no FCPXML export has that many, so the file is "
    "damaged or of another kind.";
const char* const entities = "It declares XML entities, which this tool does not read.";
const char* const declared_utf7 =
    "Its XML declaration names the encoding UTF-7, which does not match its bytes or is not one this tool "
    "reads (UTF-8, UTF-16, UTF-32, ISO-8859-1, US-ASCII). Save it again as UTF-8.";
// Appended after `The time value "<text>" of <attribute>` to form the whole expected line.
const char* const time_text =
    " cannot be read: it must be a number of seconds such as 1001/30000s, not negative, with a "
    "denominator above zero.";

// Where a row puts things: the folder the reader is given, and a folder beside it that nothing
// may reach (it holds the secret, an outside DTD and another FCPXML file).
struct Places {
    fs::path folder, outside;
    fs::path file() const { return folder / "x.fcpxml"; }
    fs::path secret() const { return outside / "secret.txt"; }
    // An absolute file URL to a name in the outside folder, such as the secret or evil.dtd.
    std::string url(const char* name) const { return "file://" + (outside / name).string(); }
};

// One row: make builds the entry before the parse. An ASSERT that fails inside make only returns
// from that lambda, which is why the test checks for a fatal failure afterwards.
struct Row {
    const char* name;
    std::function<void(const Places&)> make;
    /// The problem line of the error box (a prefix), or nullopt for a clean read of three cuts.
    std::optional<std::string> problem;
};

void write_file(const Places& at, const std::string& text) {
    write_text(at.file(), text);
}

std::vector<Row> rows() {
    // Each row states either a clean read of three cuts or the start of the problem line; an entry
    // that links to itself, for example, loops when opened and so cannot be read.
    return {
        // What the chosen entry can be other than a regular file.
        {"Fifo", [](const Places& at) { ASSERT_EQ(mkfifo(at.file().c_str(), 0600), 0); }, not_regular},
        {"LinkToDevZero", [](const Places& at) { fs::create_symlink("/dev/zero", at.file()); }, not_regular},
        {"LinkToAFifo",
         [](const Places& at) {
             // Opening a FIFO for reading blocks until a writer appears, so a reader that opened
             // this one would hang until the watchdog ends the run.
             ASSERT_EQ(mkfifo((at.outside / "pipe").c_str(), 0600), 0);
             fs::create_symlink(at.outside / "pipe", at.file());
         },
         not_regular},
        {"Folder", [](const Places& at) { fs::create_directory(at.file()); }, not_regular},
        {"UnixSocket",
         [](const Places& at) {
             // This socket is made before recording starts, so the hook does not count it. The
             // socket file stays on disk after the close.
             int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = at.file().string();
             // sun_path is a fixed array, and the path must fit with room for the terminating zero
             // that the {} initialisation leaves in place.
             ASSERT_LT(path.size(), sizeof address.sun_path);
             path.copy(address.sun_path, path.size());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "It cannot be read (open "},
        {"LinkLoop", [](const Places& at) { fs::create_symlink("x.fcpxml", at.file()); },
         "It cannot be read (open "},
        // Size: the limit is checked before the first byte is read; at the limit the read stops at
        // the first byte that is not XML.
        {"Sparse257MB",
         [](const Places& at) {
             write_file(at, Recorder().text());
             // resize_file pads the file with zero bytes up to 257 MiB, 269,484,032 bytes, without
             // writing them.
             fs::resize_file(at.file(), 257ull * 1024 * 1024);
         },
         "It is larger than 256 MB."},
        {"Sparse256MBOfNul",
         [](const Places& at) {
             write_file(at, Recorder().text());
             // Exactly the limit, so the size check passes and the parser reaches the zero bytes
             // after the document.
             fs::resize_file(at.file(), zelvane::max_fcpxml_bytes);
         },
         "It is not well-formed XML (not a well-formed XML document: Extra content at the end of the "
         "document"},
        // Entities, inside and out.
        {"BillionLaughs",
         [](const Places& at) { fs::copy_file(fixtures / "billion_laughs.fcpxml", at.file()); }, entities},
        {"ExternalEntity",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            // The entity points at secret.txt. If it were followed, the opened
                            // list would show that path, and the secret's text could reach a
                            // dialog or the console.
                            r.prolog +=
                                "<!DOCTYPE fcpxml [<!ENTITY leak SYSTEM \"" + at.url("secret.txt") + "\">]>";
                            r.format_name = "&leak;";
                        }));
         },
         entities},
        {"ExternalParameterEntity",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            // The parameter entity would pull in evil.dtd, which declares inner as
                            // text containing "SECRET".
                            r.prolog +=
                                "<!DOCTYPE fcpxml [<!ENTITY % p SYSTEM \"" + at.url("evil.dtd") + "\"> %p;]>";
                            r.format_name = "&inner;";
                        }));
         },
         entities},
        {"NetworkEntity",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            // Any attempt to fetch this entity would make a socket call, which the
                            // sockets count would catch.
                            r.prolog += "<!DOCTYPE fcpxml [<!ENTITY net SYSTEM \"http://127.0.0.1:9/x\">]>";
                            r.format_name = "&net;";
                        }));
         },
         entities},
        // An outside DTD is never loaded: the document reads as if it named none.
        {"ExternalDtd",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            // A clean read here also requires the opened list to stay folder, file
                            // and working directory, so evil.dtd is never opened.
                            r.prolog += "<!DOCTYPE fcpxml SYSTEM \"" + at.url("evil.dtd") + "\">";
                        }));
         },
         std::nullopt},
        {"NetworkDtd",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            r.prolog +=
                                "<!DOCTYPE fcpxml PUBLIC \"-//X//DTD X//EN\" \"http://127.0.0.1:9/x.dtd\">";
                        }));
         },
         std::nullopt},
        // An entity only the outside DTD declares stays undeclared, and its reference empty.
        {"EntityOfTheExternalDtd",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            r.prolog += "<!DOCTYPE fcpxml SYSTEM \"" + at.url("evil.dtd") + "\">";
                            r.format_name = "&leak;";
                        }));
         },
         std::nullopt},
        // XInclude is not processed: the include elements are elements like any other.
        {"XInclude",
         [](const Places& at) {
             write_file(at, with([&](Recorder& r) {
                            r.fcpxml_attributes = " xmlns:xi=\"http://www.w3.org/2001/XInclude\"";
                            // Both hrefs lead outside. The expected three cuts show that neither
                            // the secret nor other.fcpxml was merged into the document.
                            r.extra = "<xi:include href=\"" + at.url("secret.txt") +
                                      "\" parse=\"text\"/><xi:include href=\"" + at.url("other.fcpxml") +
                                      "\"/>";
                        }));
         },
         std::nullopt},
        // Size inside the document.
        // A start tag of up to 64 KB and 256 attributes is read; a larger one is refused before
        // libxml2, whose duplicate check takes time in the square of the attributes, sees it.
        {"TagOf64KB",
         [](const Places& at) {
             // Exactly 65,536 bytes reads; the next row, at 65,537, is refused.
             write_file(at,
                        with([](Recorder& r) { r.format_name = std::string(format_name_for(65'536), 'F'); }));
         },
         std::nullopt},
        {"TagOf64KBAndOneByte",
         [](const Places& at) {
             write_file(at,
                        with([](Recorder& r) { r.format_name = std::string(format_name_for(65'537), 'F'); }));
         },
         tag_too_long},
        {"OneMegabyteAttribute",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.format_name = std::string(1'000'000, 'F'); }));
         },
         tag_too_long},
        {"TwentyMegabyteAttribute",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.format_name = std::string(20'000'000, 'F'); }));
         },
         tag_too_long},
        {"Attributes256",
         [](const Places& at) {
             // The fcpxml element already has its version attribute, so 255 added make 256, the
             // most allowed; the next row adds 256 to make 257.
             write_file(at, with([](Recorder& r) { r.fcpxml_attributes = attributes(255); }));
         },
         std::nullopt},
        {"Attributes257",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.fcpxml_attributes = attributes(256); }));
         },
         too_many_attributes},
        {"Attributes200000",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.fcpxml_attributes = attributes(200'000); }));
         },
         too_many_attributes},
        // Namespace declarations are attributes to the parser's checks as well.
        {"NamespaceDeclarations257",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // 256 namespace declarations plus version make 257.
                            for (int i = 0; i < 256; ++i)
                                r.fcpxml_attributes += " xmlns:n" + std::to_string(i) + "=\"urn:n\"";
                        }));
         },
         too_many_attributes},
        // '>' in a quoted value does not end the tag, so the attributes after it still count.
        {"GreaterThanInAValueBeforeManyAttributes",
         [](const Places& at) {
             // The single-quoted note holds a '>'. With 256 more attributes, version and note, the
             // tag has 258 in all.
             write_file(at,
                        with([](Recorder& r) { r.fcpxml_attributes = " note='a > b'" + attributes(256); }));
         },
         too_many_attributes},
        // What looks like a huge tag inside a comment, CDATA, a processing instruction or the
        // internal subset is text: the file reads.
        {"HugeTagsInCommentCdataAndInstruction",
         [](const Places& at) {
             // 300 attributes and a 70,000-byte value exceed both limits. The clean read shows
             // that only real start tags are counted.
             const std::string tag = "<x" + attributes(300) + " y='" + std::string(70'000, 'y') + "'>";
             write_file(at, with([&](Recorder& r) {
                            r.extra = "<!--" + tag + "--><![CDATA[" + tag + "]]><?note " + tag + "?>";
                        }));
         },
         std::nullopt},
        {"HugeTagInTheInternalSubset",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // ']' inside an attribute default and '>' inside a comment or
                            // processing instruction must not end the internal subset or a tag
                            // early.
                            r.prolog +=
                                "<!DOCTYPE fcpxml [<!ATTLIST fcpxml note CDATA 'a>]b'><!-- a > b "
                                "<x" +
                                attributes(300) + "> --><?pi a > b ?>]>\n";
                        }));
         },
         std::nullopt},
        // Depth: the library is the second level, so 254 levels in it make 256 in all.
        {"Depth256",
         [](const Places& at) { write_file(at, with([](Recorder& r) { r.extra = nested(254); })); },
         std::nullopt},
        {"Depth257",
         [](const Places& at) { write_file(at, with([](Recorder& r) { r.extra = nested(255); })); },
         "It is not well-formed XML (elements nested deeper than 256 levels)."},
        {"DepthHundredThousand",
         [](const Places& at) { write_file(at, with([](Recorder& r) { r.extra = nested(100'000); })); },
         "It is not well-formed XML (elements nested deeper than 256 levels)."},
        // Encodings: broken, unknown, and declared otherwise than written.
        {"BrokenUtf8",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.format_name = "Cam\xc3\x28\xff"; }));
         },
         "It is not well-formed XML (not a well-formed XML document: Input is not proper UTF-8"},
        {"UnknownEncoding",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // An encoding name that no converter knows.
                            r.prolog = "<?xml version=\"1.0\" encoding=\"x-klingon\"?>\n";
                        }));
         },
         "Its XML declaration names the encoding x-klingon, which does not match its bytes or is not one "
         "this "
         "tool reads (UTF-8, UTF-16, UTF-32, ISO-8859-1, US-ASCII). Save it again as UTF-8."},
        // A byte order mark says UTF-8; a declaration that says otherwise contradicts it.
        {"Utf8BomDeclaredLatin1",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            r.prolog = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
                            r.format_name = "K\xc3\xa4m1";
                        }));
         },
         "It starts with the mark of UTF-8 text, but its XML declaration says the encoding is ISO-8859-1."},
        {"Utf8BomDeclaredUtf8",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // A lowercase, single-quoted 'utf-8' agrees with the mark, so this row
                            // reads cleanly.
                            r.prolog = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding='utf-8'?>\n";
                            r.format_name = "K\xc3\xa4m1";
                        }));
         },
         std::nullopt},
        {"Utf8DeclaredLatin1",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            r.prolog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
                            // Without a mark, the declaration is followed. The multi-byte UTF-8 in
                            // the name reads as Latin-1 characters, which is still well-formed.
                            r.format_name = "K\xc3\xb6ln";
                        }));
         },
         std::nullopt},
        {"AsciiDeclaredUtf16",
         [](const Places& at) {
             write_file(
                 at, with([](Recorder& r) { r.prolog = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"; }));
         },
         "It is not well-formed XML (not a well-formed XML document: Document labelled UTF-16 but has UTF-8 "
         "content"},
        {"Utf16WithBom",
         [](const Places& at) { write_file(at, utf16le(with([](Recorder& r) { r.prolog = ""; }))); },
         std::nullopt},
        {"Utf16CutInACharacter",
         [](const Places& at) {
             // The prolog is dropped so that the byte order mark alone names the encoding; utf16le
             // needs ASCII text, which the default recorder provides.
             std::string text = utf16le(with([](Recorder& r) { r.prolog = ""; }));
             // The length is even, so half plus one is odd and cuts inside a two-byte unit; the
             // halfway point falls within an mc-angle element.
             write_file(at, text.substr(0, text.size() / 2 + 1));
         },
         "The file ends in the middle of the element \"mc-angle\": it is cut short"},
        // libxml2 with iconv reads UTF-7 and EBCDIC, where the start-tag watch sees no markup.
        {"Utf7WithAttributesTheWatchCannotSee",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            r.prolog = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n";
                            // utf7_markup writes each '=' and '"' in UTF-7 form, so a byte-level
                            // count of attributes finds none of the 300.
                            r.fcpxml_attributes = utf7_markup(attributes(300));
                        }));
         },
         declared_utf7},
        {"Utf7Plain",
         [](const Places& at) {
             write_file(at,
                        with([](Recorder& r) { r.prolog = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n"; }));
         },
         declared_utf7},
        {"Utf16DeclaringUtf7",
         [](const Places& at) {
             write_file(at, utf16le(with([](Recorder& r) {
                            r.prolog = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n";
                        })));
         },
         declared_utf7},
        {"Ebcdic",
         [](const Places& at) {
             write_file(at, ebcdic(with([](Recorder& r) {
                            r.prolog = "<?xml version=\"1.0\" encoding=\"IBM037\"?>\n";
                        })));
         },
         "Its first bytes are those of the encoding EBCDIC, which this tool does not read (it reads UTF-8, "
         "UTF-16, UTF-32, ISO-8859-1 and US-ASCII). Save it again as UTF-8."},
        {"DeclarationLongerThanAnyExport",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // The 2000 spaces make the declaration longer than 1024 characters. It
                            // also names UTF-7, yet only the length is reported, so the length
                            // check comes first.
                            r.prolog =
                                "<?xml version=\"1.0\"" + std::string(2000, ' ') + " encoding=\"UTF-7\"?>\n";
                        }));
         },
         "Its XML declaration is longer than 1024 characters; no FCPXML export writes one that long, so the "
         "file is damaged or of another kind."},
        {"Latin1",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            r.prolog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
                            r.format_name = "FFVideoFormat1080p25 K\xf6ln";
                        }));
         },
         std::nullopt},
        {"CutShort",
         [](const Places& at) {
             const std::string text = Recorder().text();
             // The text ends 20 bytes into the second mc-clip tag, at `<mc-clip ref="r5" na`.
             write_file(at, text.substr(0, text.find("<mc-clip ref=\"r5\" name=\"Cam1\"") + 20));
         },
         "The file ends in the middle of the element \"mc-clip\": it is cut short, perhaps by a copy or an "
         "export that did not finish."},
        {"FrameDurationOfAnHour",
         [](const Places& at) { write_file(at, with([](Recorder& r) { r.frame_duration = "3600s"; })); },
         "Its frame duration 3600s is a second or more; a video frame lasts a fraction of a second, such as "
         "1001/30000s."},
        // NUL bytes anywhere.
        {"NulInAnAttribute",
         [](const Places& at) {
             // The length argument keeps the NUL; without it the string would stop at "Cam".
             write_file(at, with([](Recorder& r) { r.format_name = std::string("Cam\0One", 7); }));
         },
         "It is not well-formed XML (not a well-formed XML document: "},
        {"NulInAName",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) { r.extra = std::string("<ev\0nt/>", 8); }));
         },
         "It is not well-formed XML (not a well-formed XML document: "},
        {"OnlyNul", [](const Places& at) { write_file(at, std::string(4096, '\0')); },
         "It is not well-formed XML (not a well-formed XML document: "},
        // Rationals that do not fit 64 bits, or whose products do not.
        {"NumeratorBeyond64Bits",
         [](const Places& at) {
             // 99999999999999999999 is larger than 18446744073709551615, the largest unsigned
             // 64-bit value.
             write_file(at, with([](Recorder& r) { r.first_start = "99999999999999999999/2500s"; }));
         },
         std::string("Cut 1: The time value \"99999999999999999999/2500s\" of start") + time_text},
        {"DenominatorBeyond64Bits",
         [](const Places& at) {
             // 18446744073709551616 is 2^64, one more than the largest unsigned 64-bit value.
             write_file(at, with([](Recorder& r) { r.frame_duration = "100/18446744073709551616s"; }));
         },
         std::string("The time value \"100/18446744073709551616s\" of frameDuration") + time_text},
        {"ProductBeyond64Bits",
         [](const Places& at) {
             write_file(at, with([](Recorder& r) {
                            // Each number alone is the largest signed 64-bit value, so only a
                            // product of the two can overflow.
                            r.frame_duration = "1/9223372036854775807s";
                            r.first_start = "9223372036854775807/1s";
                        }));
         },
         std::string("Cut 1: The time value \"9223372036854775807/1s\" of start") + time_text},
        {"StartTimecodeBeyond64Bits",
         [](const Places& at) {
             // This is the asset's start, not a cut's, so the expected line has no "Cut 1:" in
             // front.
             write_file(at, with([](Recorder& r) { r.asset_start = "9223372036854775807/1s"; }));
         },
         std::string("The time value \"9223372036854775807/1s\" of start") + time_text},
    };
}

// Makes googletest show the row's name instead of the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// A catalogue stand-in that answers with the keys, so the boxes read as the default texts.
std::string key_lookup(std::string_view key, const std::source_location&) {
    return std::string(key);
}

class HostileInput : public testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        zelvane::bind_message_lookup(key_lookup);
        zelvane::DEBUG = false;
    }
    // Unbinds the lookup again, so rows and other tests do not share it.
    void TearDown() override { zelvane::bind_message_lookup({}); }
};

TEST_P(HostileInput, EndsAsTheRowSaysOpeningNothingElseInBoundedTime) {
    const Row& row = GetParam();
    fakes::TempWorkingDir work;
    const Places at{work.path() / "folder", work.path() / "outside"};
    fs::create_directories(at.folder);
    fs::create_directories(at.outside);
    // Both decoys contain "SECRET", which the dialog and console checks search for.
    write_text(at.secret(), "TOP-SECRET-CONTENT");
    write_text(at.outside / "evil.dtd",
               "<!ENTITY leak SYSTEM \"" + at.url("secret.txt") + "\">\n<!ENTITY inner \"TOP-SECRET\">\n");
    fs::copy_file(fixtures / "shoot_25p.fcpxml", at.outside / "other.fcpxml");
    row.make(at);
    // Stops the row when an ASSERT inside make failed, because that ASSERT returned only from the
    // lambda.
    if (HasFatalFailure()) return;

    fakes::FakeDesktop fake;
    EDIUS_SHOGUN transfer(fake.view());
    // Taken after the desktop fake and the transfer object are built, so descriptors they hold are
    // not counted as left open by the parse.
    const std::multiset<std::string> descriptors = open_descriptors();
    fakes::ConsoleCapture captured;
    std::optional<int> status;
    std::optional<zelvane::Preparation> prepared;
    {
        Watchdog watchdog(row.name);
        {
            // Cleared under the lock so that nothing recorded before this row is compared.
            std::lock_guard<std::mutex> guard(watch::lock);
            watch::opened.clear();
            watch::sockets = 0;
        }
        // Recording covers only the parse. The later open_descriptors call opens /proc/self/fd and
        // must not appear in the opened list.
        watch::recording = true;
        try {
            prepared = transfer.parse_fcpxml(at.folder);
        } catch (const QuietStop& stop) {
            // A QuietStop carries the exit status. Any other exception escapes and fails the test.
            status = stop.status;
        }
        watch::recording = false;
    }
    const std::string console = captured.take();

    // The folder (for its listing) and the chosen entry are all that is opened, and no socket; a
    // file that reads opens the working directory too, once, for the run's own files (the resume
    // record is read there), and the transfer object holds it for the run.
    std::vector<std::string> expected{at.folder.string(), at.file().string()};
    std::multiset<std::string> held = descriptors;
    if (!row.problem) {
        expected.push_back(work.path().string());
        held.insert(work.path().string());
    }
    EXPECT_EQ(watch::opened, expected);
    EXPECT_EQ(watch::sockets, 0);
    // Any extra descriptor still open after the parse, beyond the working directory on a clean
    // read, fails here.
    EXPECT_EQ(open_descriptors(), held);

    std::string shown;
    for (const auto& dialog : fake.dialogs.shown) shown += dialog.box.text + "\n";
    EXPECT_EQ(shown.find("SECRET"), std::string::npos) << shown;
    EXPECT_EQ(console.find("SECRET"), std::string::npos);

    if (!row.problem) {
        EXPECT_EQ(status, std::nullopt);
        ASSERT_TRUE(prepared.has_value()) << shown;
        ASSERT_EQ(prepared->cuts.size(), 3u);
        // Derived from the 90000000/2500 s start, which is ten hours.
        EXPECT_EQ(prepared->cuts.at(0).tc(), "10:00:00:00");
        // The third cut names Cam2, which is expected as camera 2.
        EXPECT_EQ(prepared->cuts.at(2).camera, 2);
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].box.title, "Please read carefully");
        return;
    }
    EXPECT_EQ(status, zelvane::exit_status::unusable_fcpxml);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    const auto& box = fake.dialogs.shown[0].box;
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, desktop::Icon::error);
    const std::string head = "The multicam file " + at.file().string() + " cannot be used:\n\n";
    // rfind from position 0 returning 0 means the box text begins with the fixed head followed by
    // the row's problem.
    EXPECT_EQ(box.text.rfind(head + *row.problem, 0), 0u) << box.text;
    EXPECT_FALSE(prepared.has_value());
    // A refused file must leave no clip list behind on the transfer object.
    EXPECT_FALSE(transfer.mc_clip_list.has_value());
}

// The row names become the test names, so each one must be a valid identifier.
INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

// One catalogue operation in a process of its own, for the fault tests that kill it, fill its
// disk, make its folder read-only or run two of it at once (catalogue_faults.py).
//
//   catalogue_child FOLDER KIND [--wait-ms N] [--count N] [--prefix TEXT] [--hold-ms N]
//
// Prints "ok" (status 0), or "error: " and the catalogue's message (status 3). The clock stands
// at 1700000000 s, so backup names are the same in every run. Right before the catalogue is
// opened the child asks access() about "zv-fault-marker", so that a trace can tell the start-up
// of the process from the operation.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "translator/catalogue_disk.h"
#include "translator/translator.h"

namespace {

using translator::Translator;

struct Arguments {
    std::string folder;
    std::string kind;
    long wait_ms = 3000;
    long count = 1;
    std::string prefix = "key";
    long hold_ms = 1000;
};

Arguments parse(int argc, char** argv) {
    if (argc < 3) {
        std::cerr
            << "usage: catalogue_child FOLDER KIND [--wait-ms N] [--count N] [--prefix TEXT] [--hold-ms N]\n";
        std::exit(2);
    }
    Arguments args{argv[1], argv[2]};
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string_view option = argv[i];
        if (option == "--wait-ms")
            args.wait_ms = std::atol(argv[i + 1]);
        else if (option == "--count")
            args.count = std::atol(argv[i + 1]);
        else if (option == "--prefix")
            args.prefix = argv[i + 1];
        else if (option == "--hold-ms")
            args.hold_ms = std::atol(argv[i + 1]);
    }
    return args;
}

Translator open(const Arguments& args, bool stamp, bool candidates) {
    return Translator(Translator::Options{
        .folder = args.folder,
        .locale = "de",
        .candidates = candidates,
        .update_version = stamp,
        .now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); },
        .lock_wait = std::chrono::milliseconds(args.wait_ms)});
}

void run(const Arguments& args) {
    const std::string& kind = args.kind;
    if (kind == "hold") {
        auto lock = translator::disk::lock_folder(args.folder, std::chrono::milliseconds(0));
        std::cout << "held" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(args.hold_ms));
        return;
    }
    ::access("zv-fault-marker", F_OK);
    if (kind == "start" || kind == "lookup") {
        Translator t = open(args, true, kind == "start");
        if (kind == "lookup") std::cout << t.gettext("Welcome") << "\n";
        return;
    }
    Translator t = open(args, false, false);
    if (kind == "settext")
        t.settext("Error", "Fehler");
    else if (kind == "deltext")
        t.deltext("Welcome");
    else if (kind == "setmeta")
        t.setmeta("note", "neu");
    else if (kind == "delmeta")
        t.delmeta("name");
    else if (kind == "cleanup")
        t.cleanup(false);
    else if (kind == "dry-cleanup")
        t.cleanup(true);
    else if (kind == "create_file")
        t.create_file("Deutsch", "de");
    else if (kind == "delete")
        t.delete_locale("de");
    else if (kind == "candidate")
        t.add_candidate("New", {"b.cpp", 2});
    else if (kind == "del_candidate")
        t.del_candidate("Old");
    else if (kind == "missing-locale")
        t.add_missing_locale("pt");
    else if (kind == "edit-many")
        for (long i = 0; i < args.count; ++i) {
            t.settext(args.prefix + std::to_string(i), "text " + std::to_string(i));
            t.add_candidate(args.prefix + " unknown " + std::to_string(i),
                            {"edit.cpp", static_cast<unsigned>(i + 1)});
        }
    else
        throw std::invalid_argument("unknown kind " + kind);
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args = parse(argc, argv);
    try {
        run(args);
    } catch (const translator::CatalogueError& e) {
        std::cout << "error: " << e.what() << std::endl;
        return 3;
    } catch (const std::exception& e) {
        std::cout << "failure: " << e.what() << std::endl;
        return 4;
    }
    std::cout << "ok" << std::endl;
    return 0;
}

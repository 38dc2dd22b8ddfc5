// The console sink, and the full report of a failure: its demangled type name and its text.
#include "console.h"

#include "globals.h"

#include <iostream>
#include <mutex>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace zelvane {
namespace {

// Demangling goes through the C++ ABI; status 0 means success, and unique_ptr releases the buffer
// with std::free. If demangling fails, or on other compilers, the raw implementation name is
// returned.
std::string type_name(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

// A function-local static, so the mutex exists before its first use, whatever the order of static
// initialisation.
std::mutex& console_lock() {
    static std::mutex lock;
    return lock;
}

ConsoleSink* current_sink = nullptr;  // guarded by console_lock(); nullptr is standard output

}  // namespace

// The swap happens under the lock. The returned sink lets the caller put the previous one back.
ConsoleSink* set_console_sink(ConsoleSink* sink) {
    const std::lock_guard<std::mutex> guard(console_lock());
    ConsoleSink* previous = current_sink;
    current_sink = sink;
    return previous;
}

// The sink is called while the lock is held, so a sink must not call write_console itself: that
// would lock the non-recursive mutex twice.
void write_console(std::string_view line) {
    const std::lock_guard<std::mutex> guard(console_lock());
    if (current_sink) {
        current_sink->write(line);
    } else {
        std::cout << line << std::flush;
    }
}

// Only the tail is kept: a 50-character query prints its last 40 characters.
void found_in_xml(std::size_t count, std::string_view query) {
    constexpr std::size_t shown = 40;
    console_line("found in XML count:", count,
                 query.size() > shown ? query.substr(query.size() - shown) : query);
}

// Rethrowing is the only way to reach the stored object. Exceptions not derived from
// std::exception get the generic text.
std::string full_report(const std::exception_ptr& failure) {
    if (!failure) return "no failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return "Traceback: " + type_name(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "Traceback: unknown failure";
    }
}

// Outside debug mode the message passes through untouched and nothing is printed.
std::string with_debug_report(std::string message, const std::exception_ptr& failure) {
    if (!DEBUG) return message;
    const std::string report = full_report(failure);
    console_line(report);
    return message.empty() ? report : message + "\n\n" + report;
}

}  // namespace zelvane

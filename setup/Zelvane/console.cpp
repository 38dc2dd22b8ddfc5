// The full report of a failure: its demangled type name and its text.
#include "console.h"

#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#endif

namespace zelvane {
namespace {

// Demangles through the C++ ABI and falls back to the raw implementation name if demangling fails.
std::string type_name(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

}  // namespace

// Keeps only the last 40 characters: a 50-character query shows its final 40.
void found_in_xml(std::size_t count, std::string_view query) {
    constexpr std::size_t shown = 40;
    console_line("found in XML count:", count,
                 query.size() > shown ? query.substr(query.size() - shown) : query);
}

// A null pointer gives "no failure". Otherwise the failure is rethrown to reach its type and
// message, and a non-standard exception gets the generic text.
std::string full_report(std::exception_ptr failure) {
    if (!failure) return "no failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return "Traceback: " + type_name(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "Traceback: unknown failure";
    }
}

}  // namespace zelvane

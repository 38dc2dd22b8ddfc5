#pragma once
// Failed Win32 calls say where and why: the function, the call and GetLastError().
#include <cstdint>
#include <string>

namespace desktop::win32 {

/// "<where>: <call> failed: error <code> (<system text>)"; `code` is a GetLastError() value.
std::string call_failure(const std::string& where, const std::string& call, std::uint32_t code);

/// call_failure() with the calling thread's GetLastError().
std::string last_call_failure(const std::string& where, const std::string& call);

}  // namespace desktop::win32

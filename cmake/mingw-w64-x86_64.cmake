# Cross build for 64-bit Windows with Debian's MinGW-w64 (package g++-mingw-w64-x86-64-posix).
# The posix flavour gives std::thread; the executables link libgcc, libstdc++ and winpthread
# statically so that they start under Wine (or on Windows) without any MinGW DLL beside them.
# CTest runs them through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(ZV_WINE wine)
if(ZV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZV_WINE})
endif()

# The full program's libraries: ZV_WINDOWS_DEPS is the prefix that scripts/windows-deps built
# (wxWidgets and libxml2, static, and Debian's spdlog and fmt headers, used header-only).
if(ZV_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZV_WINDOWS_DEPS})
  set(wxWidgets_CONFIG_EXECUTABLE ${ZV_WINDOWS_DEPS}/bin/wx-config)
  set(wxWidgets_CONFIG_OPTIONS --host=${ZV_MINGW_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${ZV_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(spdlog_DIR ${CMAKE_CURRENT_LIST_DIR}/header-only)
  # libxml2 is linked statically: without this its headers declare every function dllimport.
  add_compile_definitions(LIBXML_STATIC)
endif()

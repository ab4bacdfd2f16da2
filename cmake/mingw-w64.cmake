# Cross toolchain: Windows x86-64 with Debian's mingw-w64 GCC (POSIX thread model).
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# Libraries and headers are looked up only in the mingw-w64 sysroot
# (/usr/x86_64-w64-mingw32) and in the Windows dependency prefix that
# scripts/setup builds (FreeType, libsodium, libmaxminddb as static
# libraries, plus a copy of the header-only nlohmann_json package).
# The prefix is ${PELMAR_DEPS}/win64, PELMAR_DEPS defaulting to
# ~/.cache/pelmar/deps; pass -DPELMAR_DEPS_PREFIX=/path to override it.
#
# Executables are linked fully static (libgcc, libstdc++, winpthread), so
# Pelmar.exe needs no DLL beyond the ones Windows itself ships.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10.0)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELMAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(PELMAR_MINGW_SYSROOT /usr/${PELMAR_MINGW_TRIPLE})

set(CMAKE_C_COMPILER ${PELMAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELMAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELMAR_MINGW_TRIPLE}-windres)
# gcc-ar/gcc-ranlib load the LTO plugin, so -flto builds work too.
find_program(CMAKE_AR NAMES ${PELMAR_MINGW_TRIPLE}-gcc-ar-posix ${PELMAR_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${PELMAR_MINGW_TRIPLE}-gcc-ranlib-posix ${PELMAR_MINGW_TRIPLE}-ranlib)

# Where scripts/setup installs the cross-built dependencies.
if(NOT PELMAR_DEPS_PREFIX)
  if(DEFINED ENV{PELMAR_DEPS} AND NOT "$ENV{PELMAR_DEPS}" STREQUAL "")
    set(_pelmar_deps_root "$ENV{PELMAR_DEPS}")
  else()
    set(_pelmar_deps_root "$ENV{HOME}/.cache/pelmar/deps")
  endif()
  set(PELMAR_DEPS_PREFIX "${_pelmar_deps_root}/win64" CACHE PATH
      "Prefix holding the Windows x86-64 builds of Pelmar's third-party libraries")
  unset(_pelmar_deps_root)
endif()
# try_compile() projects re-read this file without the cache: hand the value on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELMAR_DEPS_PREFIX)

if(NOT _PELMAR_DEPS_CHECKED)
  # Once per build tree (the flag travels into try_compile projects too).
  set(_PELMAR_DEPS_CHECKED ON CACHE INTERNAL "")
  if(NOT EXISTS "${PELMAR_DEPS_PREFIX}/lib/libfreetype.a")
    message(WARNING "Windows dependencies not found in ${PELMAR_DEPS_PREFIX}; run scripts/setup")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES _PELMAR_DEPS_CHECKED)

set(CMAKE_FIND_ROOT_PATH "${PELMAR_MINGW_SYSROOT}" "${PELMAR_DEPS_PREFIX}")
# Build tools come from the host; headers, libraries and CMake packages only
# from the roots above, never from the Linux system.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The sysroot has both libz.a and the zlib1.dll import library: take the former.
set(ZLIB_USE_STATIC_LIBS ON)

# pkg-config sees only the prefix's .pc files (all with absolute paths).
set(ENV{PKG_CONFIG_LIBDIR} "${PELMAR_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Lets ctest and add_custom_command run the .exe files under Wine.
get_filename_component(_pelmar_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run" ABSOLUTE)
if(EXISTS "${_pelmar_wine_run}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_pelmar_wine_run}")
endif()
unset(_pelmar_wine_run)

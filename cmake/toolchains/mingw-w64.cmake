# Cross-builds for 64-bit Windows with MinGW-w64 (GCC 12, posix threads) against the libraries
# scripts/windows/toolchain.sh builds. Tests run under Wine through scripts/windows/wine-run.sh.
#
#   prefix=$(scripts/windows/toolchain.sh)
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake -DDROVIK_WINDOWS_PREFIX="$prefix"
#
# Without DROVIK_WINDOWS_PREFIX (cache variable or environment) the prefix is the one
# `toolchain.sh --print-prefix` names, which must have been built.

get_filename_component(_drovik_repo "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

if(NOT DROVIK_WINDOWS_PREFIX AND DEFINED ENV{DROVIK_WINDOWS_PREFIX})
  set(DROVIK_WINDOWS_PREFIX "$ENV{DROVIK_WINDOWS_PREFIX}")
endif()
if(NOT DROVIK_WINDOWS_PREFIX)
  execute_process(COMMAND "${_drovik_repo}/scripts/windows/toolchain.sh" --print-prefix
    OUTPUT_VARIABLE DROVIK_WINDOWS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _drovik_rc)
  if(NOT _drovik_rc EQUAL 0)
    message(FATAL_ERROR "Set DROVIK_WINDOWS_PREFIX or run scripts/windows/toolchain.sh")
  endif()
endif()
if(NOT EXISTS "${DROVIK_WINDOWS_PREFIX}/.toolchain-complete")
  message(FATAL_ERROR "${DROVIK_WINDOWS_PREFIX} is not a finished toolchain: "
    "run scripts/windows/toolchain.sh")
endif()
set(DROVIK_WINDOWS_PREFIX "${DROVIK_WINDOWS_PREFIX}" CACHE PATH "Prefix built by scripts/windows/toolchain.sh")
# try_compile projects read this file again and need the prefix too
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DROVIK_WINDOWS_PREFIX)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_FIND_ROOT_PATH "${DROVIK_WINDOWS_PREFIX}" /usr/x86_64-w64-mingw32)
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, rcc and uic come from Debian's Linux Qt of the same version
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
# the host rcc compresses with zstd, which the MinGW Qt is built without
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

# Without these, pkg_check_modules silently finds the Linux .pc files (qrencode's, say).
set(PKG_CONFIG_EXECUTABLE x86_64-w64-mingw32-pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_LIBDIR} "${DROVIK_WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")

# add_test and try_run start the .exe under Wine with the Qt, dependency and MinGW runtime DLLs
# on its path.
set(CMAKE_CROSSCOMPILING_EMULATOR
  "${_drovik_repo}/scripts/windows/wine-run.sh;--prefix;${DROVIK_WINDOWS_PREFIX}")

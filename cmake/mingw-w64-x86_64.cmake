# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix), against
# the static Qt and the static zlib and minizip that scripts/build-windows.sh prepares.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix threading flavour: Qt was built with it, and std::thread needs it.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT PENDRIX_QT_PREFIX)
  set(PENDRIX_QT_PREFIX /opt/qt5-mingw)
endif()
# PENDRIX_MINGW_DEPS: the prefix of the static zlib and minizip built for MinGW-w64.
if(NOT PENDRIX_MINGW_DEPS)
  message(FATAL_ERROR "Set PENDRIX_MINGW_DEPS, as scripts/build-windows.sh does")
endif()
# CMake's compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PENDRIX_QT_PREFIX PENDRIX_MINGW_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${PENDRIX_QT_PREFIX} ${PENDRIX_MINGW_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the target's libraries only, never for this machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${PENDRIX_MINGW_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's -static-runtime does not reach CMake's link lines: libgcc, libstdc++ and winpthread are
# linked in here, so that the programs need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The tests run the cross-built programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds the window and the converter for 64-bit Windows with Debian's MinGW-w64 and packs
# what a Windows user downloads: PendrixKMZGenerator-<version>-windows-x64.zip and
# PendrixKMZGenerator-<version>-windows-x64-setup.exe (NSIS), both in BUILD_DIR.
#
# Qt is the static build in /opt/qt5-mingw. When it is missing, it is unpacked from
# $PENDRIX_QT_ARCHIVE (default ../shared/toolchains/qt-5.15.8-mingw-w64-static.tar.xz, checked
# against the SHA256SUMS beside it) or, failing that, built by scripts/build-qt-windows.sh (about
# 45 minutes). zlib and minizip are cross-built, static, from Debian's source packages.
#
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows; needs scripts/
#        install-dependencies.sh --windows first, and root or sudo when Qt must be unpacked)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath -m "${1:-build-windows}")
qt_prefix=/opt/qt5-mingw
qt_version=5.15.8
qt_archive=${PENDRIX_QT_ARCHIVE:-$source/../shared/toolchains/qt-$qt_version-mingw-w64-static.tar.xz}
host=x86_64-w64-mingw32
deps=$build/deps
jobs=${PENDRIX_JOBS:-$(nproc)}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

qt_is_installed() {
    [ -x "$qt_prefix/bin/qmake" ] && [ -f "$qt_prefix/lib/cmake/Qt5Core/Qt5CoreConfig.cmake" ] &&
        [ "$("$qt_prefix/bin/qmake" -query QT_VERSION 2>/dev/null)" = "$qt_version" ]
}

install_qt() {
    if qt_is_installed; then
        echo "Qt $qt_version for MinGW-w64: $qt_prefix"
        return
    fi
    if [ -f "$qt_archive" ]; then
        local sums
        sums=$(dirname "$qt_archive")/SHA256SUMS
        if [ -f "$sums" ]; then
            (cd "$(dirname "$qt_archive")" &&
                grep " $(basename "$qt_archive")\$" SHA256SUMS | sha256sum -c --strict -)
        else
            echo "No SHA256SUMS beside $qt_archive: its checksum is not checked." >&2
        fi
        echo "Unpacking $qt_archive"
        "${sudo[@]}" tar -xJf "$qt_archive" -C /
    else
        echo "No Qt in $qt_prefix and no $qt_archive: building Qt from Debian's source."
        scripts/build-qt-windows.sh
    fi
    qt_is_installed || { echo "Qt in $qt_prefix is not Qt $qt_version" >&2; exit 1; }
}

# Static zlib and minizip, from Debian's packages (minizip's carries the fix for CVE-2023-45853).
build_zip_libraries() {
    if [ -f "$deps/lib/libminizip.a" ] && [ -f "$deps/lib/libz.a" ]; then
        return
    fi
    rm -rf "$deps"
    mkdir -p "$deps/src" "$deps/include/minizip" "$deps/lib/pkgconfig"
    local zlib minizip
    zlib=$(cd "$deps/src" && "$source/scripts/fetch-debian-source.sh" zlib)
    minizip=$(cd "$deps/src" && "$source/scripts/fetch-debian-source.sh" minizip)
    grep -q 'CVE-2023-45853' "$deps/src/$minizip/debian/patches/series"

    (cd "$deps/src/$zlib" &&
        CHOST=$host CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib CFLAGS=-O2 \
            ./configure --static --prefix="$deps" >/dev/null &&
        make -s -j"$jobs" libz.a && make -s install >/dev/null)

    (cd "$deps/src/$minizip" &&
        for file in ioapi.c mztools.c unzip.c zip.c iowin32.c; do
            "$host-gcc-posix" -O2 -I"$deps/include" -c "$file"
        done &&
        "$host-ar" rcs "$deps/lib/libminizip.a" ioapi.o mztools.o unzip.o zip.o iowin32.o &&
        cp crypt.h ioapi.h mztools.h unzip.h zip.h iowin32.h "$deps/include/minizip/")
    local version
    version=$(cd "$deps/src/$minizip" && dpkg-parsechangelog -S Version)
    # Static only: zlib follows minizip on the link line.
    cat >"$deps/lib/pkgconfig/minizip.pc" <<PC
prefix=$deps
Name: minizip
Description: Minizip zip file manipulation library (Debian $version, static)
Version: 1.1
Libs: -L\${prefix}/lib -lminizip -lz
Cflags: -I\${prefix}/include/minizip -I\${prefix}/include
PC
    echo "zlib and minizip for MinGW-w64: $deps"
}

install_qt
build_zip_libraries

cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPENDRIX_MINGW_DEPS="$deps" -DPENDRIX_WERROR=ON
cmake --build "$build" -j"$jobs"

scripts/package-windows.sh "$build"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Rebuilds the static Qt for 64-bit Windows that scripts/build-windows.sh uses, from Debian 12's
# own source package qtbase-opensource-src with Debian's security patches (debian/patches/CVE-*,
# in the order of debian/patches/series) and no other patch, with Debian's MinGW-w64. Installs it
# in /opt/qt5-mingw and packs it as qt-5.15.8-mingw-w64-static.tar.xz with its SHA256SUMS in
# OUT_DIR, the form scripts/build-windows.sh unpacks (PENDRIX_QT_ARCHIVE).
#
# About 45 minutes on two cores (configure 2 to 8 minutes, make 28 to 42). Needs
# scripts/install-dependencies.sh --windows, and root or sudo to write /opt.
# Usage: scripts/build-qt-windows.sh [OUT_DIR]   (default build-qt-windows)
#        PENDRIX_QT_CONFIGURE_ONLY=1 stops after Qt's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
out=$(realpath -m "${1:-build-qt-windows}")
prefix=/opt/qt5-mingw
version=5.15.8
jobs=${PENDRIX_JOBS:-$(nproc)}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

mkdir -p "$out/src"
cd "$out/src"
rm -rf qtbase-opensource-src-*/
folder=$("$source/scripts/fetch-debian-source.sh" --skip-patches qtbase-opensource-src)
cd "$folder"
upstream=$(dpkg-parsechangelog -S Version | sed 's/+dfsg.*//')
if [ "$upstream" != "$version" ]; then
    echo "Debian's qtbase is $upstream, not $version" >&2
    exit 1
fi
echo "qtbase-opensource-src $(dpkg-parsechangelog -S Version)"
for patch in $(grep -E '^CVE-' debian/patches/series | sed 's/[[:space:]].*//'); do
    echo "applying $patch"
    patch -p1 --quiet --forward <"debian/patches/$patch"
done

# -no-feature-tabletevent: Debian's repacked source drops src/3rdparty/wintab, which the windows
# platform plugin needs for tablets. -static-runtime: the programs need no MinGW DLL.
mkdir -p ../build
cd ../build
../"$folder"/configure -prefix "$prefix" -xplatform win32-g++ \
    -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -static -static-runtime -release -opensource -confirm-license -nomake examples -nomake tests \
    -no-opengl -no-dbus -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz \
    -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent \
    -no-feature-tabletevent
if [ "${PENDRIX_QT_CONFIGURE_ONLY:-}" = 1 ]; then
    echo "Configured in $out/src/build; stopping before make as asked."
    exit 0
fi
make -j"$jobs"
"${sudo[@]}" make install

archive=qt-$version-mingw-w64-static.tar.xz
(cd / && tar -cJf "$out/$archive" "${prefix#/}")
(cd "$out" && sha256sum "$archive" >SHA256SUMS)
echo "Qt $version for MinGW-w64: $prefix, packed as $out/$archive"

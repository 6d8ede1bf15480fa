#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Packs the cross-built Windows programs of BUILD_DIR (scripts/build-windows.sh) into what a
# Windows user downloads, both in BUILD_DIR:
#   PendrixKMZGenerator-<version>-windows-x64.zip        both programs, README.txt (the user
#                                                        guide), LICENSE.txt (the GPL version 3),
#                                                        THIRD-PARTY-NOTICES.txt, examples\
#   PendrixKMZGenerator-<version>-windows-x64-setup.exe  the NSIS installer of the same files
# and checks that neither program needs a DLL that Windows does not bring.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")
host=x86_64-w64-mingw32
version=$(sed -n 's/^project(PendrixKMZGenerator VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=PendrixKMZGenerator-$version-windows-x64
stage=$build/package/$name
programs=(PendrixKMZGenerator.exe PendrixToKMZ.exe)

rm -rf "$build/package"
mkdir -p "$stage"
for program in "${programs[@]}"; do
    "$host-strip" -o "$stage/$program" "$build/bin/$program"
    # The static build links the C++ runtime, threads, Qt, zlib and minizip in: what is left
    # is Windows' own DLLs. Anything from the toolchain or a library would be missing on a
    # user's machine.
    foreign=$("$host-objdump" -p "$stage/$program" | sed -n 's/^\tDLL Name: //p' |
        grep -Eiv '^(advapi32|comdlg32|dwmapi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|shell32|user32|userenv|uxtheme|version|winmm|ws2_32|wtsapi32|psapi|winspool\.drv|shlwapi|comctl32|mpr|setupapi|d3d9|dxgi)(\.dll)?$' || true)
    if [ -n "$foreign" ]; then
        echo "$program needs DLLs that Windows lacks: $foreign" >&2
        exit 1
    fi
done

# Windows' editors take CR LF. The user guide is README.txt, what a Windows user opens first, by
# double-click, in Notepad (its Markdown reads as plain text); the example logs it walks through
# go beside it unchanged.
crlf() { sed 's/$/\r/' "$@"; }
crlf docs/user-guide.md >"$stage/README.txt"
crlf LICENSE >"$stage/LICENSE.txt"
mkdir -p "$stage/examples"
cp examples/drive-gps.txt examples/drive-px.txt "$stage/examples/"

# The notices of all that the static build links in, each from the Debian package or source
# package it was built from: Qt from qtbase-opensource-src (this machine's copyright file of
# libqt5core5a describes that source, provided the Qt versions match), zlib and minizip from
# the sources scripts/build-windows.sh built, the GCC and MinGW-w64 runtimes from the
# cross-compiler's packages.
qt_prefix=$(sed -n 's|^Qt5Core_DIR:PATH=\(.*\)/lib/cmake/Qt5Core$|\1|p' "$build/CMakeCache.txt")
qt_version=$("$qt_prefix/bin/qmake" -query QT_VERSION)
qt_debian=$(dpkg-query -W -f '${Version}' libqt5core5a)
if [[ $qt_debian != "$qt_version+"* ]]; then
    echo "Qt's notices: Debian's qtbase is $qt_debian, the programs' Qt $qt_version" >&2
    exit 1
fi
deps=$build/deps/src
source_version() { dpkg-parsechangelog -l "$1/debian/changelog" -S Version; }
zlib_source=$(ls -d "$deps"/zlib-*/)
minizip_source=$(ls -d "$deps"/minizip-*/)
notices=(
    "Qt $qt_version (qtbase-opensource-src $qt_debian)" /usr/share/doc/libqt5core5a/copyright
    "zlib (zlib $(source_version "$zlib_source"))" "$zlib_source/debian/copyright"
    "minizip (minizip $(source_version "$minizip_source"))" "$minizip_source/debian/copyright"
    "The GCC runtime libraries (libgcc, libstdc++)" /usr/share/doc/g++-mingw-w64-x86-64-posix/copyright
    "The MinGW-w64 runtime and winpthreads" /usr/share/doc/mingw-w64-x86-64-dev/copyright
)
{
    cat <<TEXT
Pendrix KMZ Generator: the notices of the software built into its programs

PendrixKMZGenerator.exe and PendrixToKMZ.exe are free software under the GNU General Public
License version 3 or (at your option) any later version: see LICENSE.txt. Both programs
contain these libraries, linked in statically, each under its own licence:

- Qt $qt_version (qtbase: Core and Gui, in the window also Widgets; the windows platform plugin
  and the GIF, ICO and JPEG image plugins), built from Debian 12's source package
  qtbase-opensource-src $qt_debian with Debian's security patches,
  under the GNU Lesser General Public License version 3, whose text is section 1 below (it
  builds on the GNU GPL version 3 of LICENSE.txt). Built into Qt are FreeType, HarfBuzz,
  libpng, libjpeg-turbo, PCRE2 and zlib, and smaller parts under their own terms; Debian's
  copyright file of that source package, section 2, lists them all with their licences.
  This software is based in part on the work of the Independent JPEG Group. Portions of this
  software are copyright (C) 2020 The FreeType Project (www.freetype.org). All rights
  reserved.
- zlib and minizip (in PendrixToKMZ.exe), built from Debian 12's source packages zlib and
  minizip, under the zlib licence: sections 3 and 4.
- The GCC runtime libraries, under the GNU GPL version 3 with the GCC Runtime Library
  Exception, and MinGW-w64's runtime with its winpthreads library, under their own permissive
  licences: sections 5 and 6.

The LGPL lets you change Qt and use your changed Qt with these programs. The complete source
of the programs, with the scripts that build them and Qt, zlib and minizip from Debian's
source packages (scripts/build-windows.sh, scripts/build-qt-windows.sh), is at
https://pendrix.org/kmz-generator; Debian's source packages are kept at
https://snapshot.debian.org/.

Where the sections below refer to a file /usr/share/common-licenses/NAME, they mean the licence
of that name as Debian ships it: the LGPL-3 is section 1, the GPL-3 is LICENSE.txt, and every
other one is at https://spdx.org/licenses/ and https://www.gnu.org/licenses/.

TEXT
    echo "=== 1. GNU LESSER GENERAL PUBLIC LICENSE version 3 (Qt)"
    echo
    cat /usr/share/common-licenses/LGPL-3
    section=2
    for ((k = 0; k < ${#notices[@]}; k += 2)); do
        echo
        echo "=== $section. ${notices[k]}"
        echo
        cat "${notices[k + 1]}"
        section=$((section + 1))
    done
} | crlf >"$stage/THIRD-PARTY-NOTICES.txt"

rm -f "$build/$name.zip" "$build/$name-setup.exe"
# -X: no Unix owners or times beyond the plain ones, for the same bytes from the same files.
(cd "$build/package" && zip -q -X -r "$build/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
    -DICON="$PWD/app/share/windows/org.pendrix.KMZGenerator.ico" \
    -DOUTFILE="$build/$name-setup.exe" packaging/windows/installer.nsi
ls -l "$build/$name.zip" "$build/$name-setup.exe"

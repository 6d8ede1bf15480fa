#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Packs the cross-built Windows programs of BUILD_DIR (scripts/build-windows.sh) into what a
# Windows user downloads, both in BUILD_DIR:
#   PendrixKMZGenerator-<version>-windows-x64.zip        both programs, README.txt, LICENSE.txt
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

# Windows' editors take CR LF.
sed 's/$/\r/' README.md >"$stage/README.txt"
deps=$build/deps/src
{
    cat <<'TEXT'
Pendrix KMZ Generator

Pendrix KMZ Generator itself is proprietary software of Pendrix.

Both programs contain these libraries, linked in statically:

- Qt 5.15.8 (qtbase, from Debian 12's qtbase-opensource-src with Debian's security patches),
  under the GNU Lesser General Public License version 3, whose text follows below together with
  the GNU General Public License version 3 it builds on. Qt's source is Debian's package
  qtbase-opensource-src; scripts/build-qt-windows.sh in this program's source rebuilds it.
- zlib and minizip (from Debian 12's zlib and minizip packages), under the zlib licence below.
- The GCC runtime libraries (libgcc, libstdc++), under the GPL version 3 with the GCC Runtime
  Library Exception, and MinGW-w64's runtime and winpthreads, under their own permissive
  licences.

TEXT
    echo '======================================================================== zlib'
    cat "$deps"/zlib-*/LICENSE
    echo
    echo '===================================================================== minizip'
    cat "$deps"/minizip-*/debian/copyright
    echo
    echo '============================================ GNU LESSER GENERAL PUBLIC LICENSE 3'
    cat /usr/share/common-licenses/LGPL-3
    echo
    echo '=================================================== GNU GENERAL PUBLIC LICENSE 3'
    cat /usr/share/common-licenses/GPL-3
} | sed 's/$/\r/' >"$stage/LICENSE.txt"

rm -f "$build/$name.zip" "$build/$name-setup.exe"
# -X: no Unix owners or times beyond the plain ones, for the same bytes from the same files.
(cd "$build/package" && zip -q -X -r "$build/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" \
    -DICON="$PWD/app/share/windows/org.pendrix.KMZGenerator.ico" \
    -DOUTFILE="$build/$name-setup.exe" packaging/windows/installer.nsi
ls -l "$build/$name.zip" "$build/$name-setup.exe"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the Debian 12 packages needed to build the program and its Debian package, when
# missing, and with the options below those of the other checks too. Every script that needs a
# package asks for it here, so that one place says what each check needs.
#
#   --tests       the tools that the tests use beyond the build (GDAL's ogrinfo, an independent
#                 KML reader; GPSBabel, which writes GPX, TCX, KML and FIT logs for the GPS log
#                 readers to read; the locales, for reading numbers under a locale whose decimal
#                 separator is a comma; Node.js with the npm packages of tests/npm, and unzip, for
#                 reading the KMZ's doc.kml against the OGC KML 2.2 schema and through togeojson,
#                 as web maps read it; Python, which makes the large hostile inputs of
#                 scripts/check-hostile-inputs.sh; bindfs, a FUSE folder without unnamed temporary
#                 files, like a FAT stick's, for the tests of interrupted runs)
#   --style       clang-format and clang-tidy, and Python for reading compile_commands.json and
#                 the docs (scripts/check-format.sh, check-tidy.sh, check-docs-formats.sh)
#   --windows     what the Windows cross build, its packages and its tests under Wine need
#                 (scripts/build-windows.sh, build-qt-windows.sh, test-windows.sh, check-windows.sh)
#   --source      what unpacks Debian's source packages (scripts/fetch-debian-source.sh)
#   --fuzz        clang with libFuzzer (scripts/run-fuzzers.sh)
#   --package     what checks the installed Debian package: its menu entry, its AppStream data and
#                 its window under Xvfb (scripts/check-package.sh)
#   --fresh-root  what builds fresh Debian 12 roots and drives the window in them, on this
#                 machine; inside the roots only the README's own commands install anything
#                 (scripts/check-fresh-machine.sh)
#   --qgis        QGIS's Python API (python3-qgis), with which the test geojson_style_in_qgis opens
#                 the GeoJSON and its style headless; not part of --ci, as it brings some 200
#                 packages and 470 MB to download: without it that test is skipped
#   --ci          all of the above but --qgis, what .ci/run needs
set -euo pipefail

packages=(
    build-essential
    cmake
    qtbase5-dev
    qtbase5-dev-tools
    pkg-config
    libminizip-dev
    # minizip's headers include zlib's, but its -dev package does not pull them in.
    zlib1g-dev
    fonts-dejavu-core
    # cpack's Debian generator reads the programs' architecture with it.
    file
)
options=("$@")
if [[ " $* " == *" --ci "* ]]; then
    options+=(--tests --style --windows --source --fuzz --package --fresh-root)
fi
npm_packages=false
for option in "${options[@]}"; do
    case $option in
    --tests)
        packages+=(gdal-bin gpsbabel locales-all unzip python3 bindfs)
        # Any Node.js and npm already on the machine will do.
        command -v node >/dev/null || packages+=(nodejs)
        command -v npm >/dev/null || packages+=(npm)
        npm_packages=true
        ;;
    --style)
        packages+=(clang-format clang-tidy python3)
        ;;
    --windows)
        # The compiler; dpkg-dev and patch to unpack and patch Debian's zlib, minizip and qtbase
        # sources (perl for Qt's configure); zip and nsis for the packages, unzip to look into
        # them; Wine, Xvfb and xdotool to run and drive the programs.
        packages+=(g++-mingw-w64-x86-64-posix dpkg-dev patch perl make xz-utils zip unzip nsis
            wine wine64 xvfb xauth xdotool)
        ;;
    --source)
        packages+=(dpkg-dev)
        ;;
    --fuzz)
        packages+=(clang libclang-rt-14-dev)
        ;;
    --package)
        packages+=(desktop-file-utils appstream xvfb xauth xdotool)
        ;;
    --fresh-root)
        packages+=(mmdebstrap xvfb xdotool unzip)
        ;;
    --qgis)
        packages+=(python3-qgis)
        ;;
    --ci) ;;
    *)
        echo "Unknown option $option (--tests, --style, --windows, --source, --fuzz, --package," \
            "--fresh-root, --qgis, --ci)" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $npm_packages; then
    # The tests' npm packages, at the versions of the lock file, into tests/npm; from there the
    # tests read them without the network.
    npm_tests=$(cd "$(dirname "$0")/../tests/npm" && pwd)
    if [ ! "$npm_tests/node_modules/.package-lock.json" -nt "$npm_tests/package-lock.json" ]; then
        echo "Installing the tests' npm packages into $npm_tests"
        (cd "$npm_tests" && npm ci --no-audit --no-fund --loglevel=error)
    fi
fi

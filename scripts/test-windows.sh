#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the whole CTest suite of the Windows cross build (scripts/build-windows.sh) under Wine,
# with Qt's offscreen platform, in a Wine prefix of its own inside BUILD_DIR. Tests that need a
# Linux-only tool are disabled in CMake (label needs-linux-tool); CTest lists them as not run and
# they are listed again at the end.
# Usage: scripts/test-windows.sh [BUILD_DIR] [CTEST ARGUMENTS...]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")
shift || true

export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's server and services start with the first Windows program and would inherit its output:
# started here, kept running and with no output, they never hold a test's output open.
trap 'wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true # already running
wineboot -i </dev/null >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure -j"${PENDRIX_JOBS:-$(nproc)}" "$@"
echo "Not run under Wine, needing a Linux-only tool:"
ctest --test-dir "$build" -N -L needs-linux-tool | sed -n 's/^ *Test *#[0-9]*: /    /p'

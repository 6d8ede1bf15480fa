#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# What CI runs for Windows: the cross build with its zip and installer, the whole test suite
# under Wine, and the installer checked as a user meets it; each step's time at the end.
# .ci/run runs the same steps as stages of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
times=()
step() {
    local start=$SECONDS
    "$@"
    times+=("$(basename "$1"): $((SECONDS - start)) s")
}
step scripts/install-dependencies.sh --tests --windows
step scripts/build-windows.sh "$build"
step scripts/test-windows.sh "$build"
step scripts/check-windows.sh "$build"
printf 'Windows steps: %s\n' "${times[@]}"

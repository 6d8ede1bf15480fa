#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds an optimised tree and measures Generate against a converter that floods its output:
# 200,000 lines as fast as it can and spread over 2 s, with the details pane collapsed, expanded,
# and opened in the middle of the flood. Prints Markdown tables of medians of 5 runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_generate >/dev/null
# Never the developer's own settings.
config_home=$(mktemp -d)
trap 'rm -rf "$config_home"' EXIT
XDG_CONFIG_HOME=$config_home QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build"/bench/bench_generate

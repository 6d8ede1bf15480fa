#!/usr/bin/env bash
# Builds an optimised tree and measures Generate against a converter that floods its output.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_generate >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build-bench/bench/bench_generate

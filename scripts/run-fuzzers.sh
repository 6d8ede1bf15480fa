#!/usr/bin/env bash
# Builds the converter's libFuzzer targets with clang and runs each for a bounded time
# (default 60 s) from the seed corpus in tests/fuzz/corpus. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPENDRIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/findings
# One target for each folder of seeds: tests/fuzz/corpus/NAME is fuzz_NAME's.
for corpus in tests/fuzz/corpus/*/; do
    target=$(basename "$corpus")
    mkdir -p "$work/$target"
    log="$work/$target.log"
    echo "fuzzing $target for ${seconds}s"
    if ! "$root/build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$root/build-fuzz/findings/$target-" \
        "$work/$target" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$target found a problem; the input is in build-fuzz/findings/"
        exit 1
    fi
    grep -E '^Done' "$log"
done
echo "no findings"

#!/usr/bin/env bash
# Builds the converter's libFuzzer targets with clang and runs them from the seed corpus in
# tests/fuzz/corpus, sharing a time budget (default 180 s in all) equally. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${1:-180}
targets=(nmea delimited time gpslog gpx tcx fit ubx xmlchunks smallwindow)
# The longest input of each target: 64 KiB, unless a target needs more to reach past the 1 MiB
# that the XML scanner reads at a time and that a binary log's window holds.
declare -A max_len=([xmlchunks]=1179648 [smallwindow]=1179648)
seconds=$((budget / ${#targets[@]}))
[ "$seconds" -ge 1 ] || seconds=1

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
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    log="$work/$target.log"
    echo "fuzzing $target for ${seconds}s"
    if ! "$root/build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -max_len="${max_len[$target]:-65536}" -artifact_prefix="$root/build-fuzz/findings/$target-" \
        "$work/$target" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$target found a problem; the input is in build-fuzz/findings/"
        exit 1
    fi
    grep -E '^Done' "$log"
done
echo "no findings"

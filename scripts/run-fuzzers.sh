#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the converter's libFuzzer targets with clang and runs each, sharing a time budget
# (default 180 s in all) equally. Fails on any finding. The targets are the files
# tests/fuzz/fuzz_<name>.cpp, the one list, which tests/fuzz/CMakeLists.txt builds too; each runs
# from its seeds in tests/fuzz/corpus/<name>/, on inputs up to 64 KiB unless the [libfuzzer]
# section of its tests/fuzz/fuzz_<name>.options (the form OSS-Fuzz reads) says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
budget=${1:-180}
jobs=${PENDRIX_JOBS:-$(nproc)}
root=$PWD
fuzz=$root/tests/fuzz

mapfile -t targets < <(cd "$fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_\(.*\)\.cpp$/\1/')
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $fuzz" >&2; exit 1; }
for target in "${targets[@]}"; do
    [ -d "$fuzz/corpus/$target" ] || { echo "fuzz_$target has no seeds in $fuzz/corpus/$target/" >&2; exit 1; }
done
seconds=$((budget / ${#targets[@]}))
[ "$seconds" -ge 1 ] || seconds=1

# The options of a target's .options file, as libFuzzer's -name=value flags.
options_of() { # $1: target
    local file=$fuzz/fuzz_$1.options
    [ -f "$file" ] || return 0
    awk '/^[[:space:]]*[#;]/ || /^[[:space:]]*$/ { next }
        /^\[/ { section = $0; next }
        section == "[libfuzzer]" && /=/ {
            name = $0; sub(/[[:space:]]*=.*/, "", name); gsub(/^[[:space:]]+/, "", name)
            value = $0; sub(/^[^=]*=[[:space:]]*/, "", value); sub(/[[:space:]]+$/, "", value)
            print "-" name "=" value
        }' "$file"
}

scripts/install-dependencies.sh --fuzz >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPENDRIX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    log="$work/$target.log"
    mapfile -t options < <(options_of "$target")
    [[ " ${options[*]} " == *" -max_len="* ]] || options+=(-max_len=65536)
    echo "fuzzing $target for ${seconds}s ${options[*]}"
    if ! "$root/build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        "${options[@]}" -artifact_prefix="$root/build-fuzz/findings/$target-" \
        "$work/$target" "$fuzz/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz_$target found a problem; the input is in build-fuzz/findings/"
        exit 1
    fi
    grep -E '^Done' "$log"
done
echo "no findings"

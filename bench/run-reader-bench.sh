#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Measures how the readers users open a KMZ in cope with surveys of growing size: a walked
# survey (a fix and a reading each second, on foot up and down the lanes of 1 km fields, as
# bench_make_logs writes it with "walk") of each size is converted by the given converter and
# opened in
#   - Marble, under xvfb-run: from start until the file is read and drawn (see waitidle.py:
#     Marble never says when it is done, so it is done when its threads have neither run nor
#     waited to run for QUIET seconds), the view centred on the survey at a distance that
#     shows all of it;
#   - QGIS (python3-qgis, offscreen): every layer GDAL finds in /vsizip/KMZ/doc.kml, the full
#     extent rendered once to a PNG (qgisfirstimage.py): time to that first full image;
#   - GDAL: `ogrinfo -ro -al -q`, every feature of every layer read;
#   - togeojson as web maps read KML (togeojsonread.js): doc.kml read, parsed by xmldom and
#     turned into GeoJSON; the unzipping is not timed.
# Each reader runs under /usr/bin/time -v at nice 10 on CPUS (two cores), with at most
# MEMORY_MB of address space (prlimit --as) and killed after TIMEOUT seconds; a reader that
# runs out of either at one size is not run at the larger ones. Wall time / peak memory
# (largest resident set) are printed as a Markdown table, with what the KMZ is made of.
# Usage: bench/run-reader-bench.sh CONVERTER_BINARY [SIZES...]   (sizes in readings;
#   10000 50000 200000 by default)
# Settings (environment): READERS="marble qgis gdal togeojson" (a subset to run), TIMEOUT=600,
#   MEMORY_MB=6144, CPUS=<the last two cores>, QUIET=10 (seconds of calm that end Marble's
#   load), MARBLE_MAP=earth/openstreetmap/openstreetmap.dgml (Marble's map theme), KEEP=DIR
#   (keeps the KMZs, QGIS's images and screenshots of Marble in DIR), MAKE_LOGS=path of
#   bench_make_logs (else built here in build-bench), NODE_MODULES=path of the npm packages
#   of tests/npm (else tests/npm/node_modules: scripts/install-dependencies.sh --tests
#   installs them), TRACK=wander for bench_make_logs's default track instead of the
#   walk (about 10 m a second across Europe: few readings to a pixel).
# Needs: marble, xvfb, xdotool, python3-qgis (and its PyQt5), gdal-bin, node, time, unzip.
set -euo pipefail
[ $# -ge 1 ] || {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 2
}
converter=$(realpath "$1")
shift
# Paths given relative to where the bench was started, before it moves to the checkout.
keep=${KEEP:+$(realpath -m "$KEEP")}
make_logs=${MAKE_LOGS:+$(realpath -m "$MAKE_LOGS")}
node_modules=${NODE_MODULES:+$(realpath -m "$NODE_MODULES")}
cd "$(dirname "$0")/.."
node_modules=${node_modules:-$PWD/tests/npm/node_modules}
bench=$PWD/bench
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 50000 200000)
read -r -a readers <<<"${READERS:-marble qgis gdal togeojson}"
timeout_s=${TIMEOUT:-600}
memory_mb=${MEMORY_MB:-6144}
cores=$(nproc)
cpus=${CPUS:-$((cores - 2)),$((cores - 1))}
quiet=${QUIET:-10}
# The map a walked survey is looked at on: Marble's own maps (the Atlas, the plain map) stop at
# a distance of about 50 km, from which a field is a few pixels. Offline its tiles stay black;
# Marble's own vector layers and the KMZ are drawn.
marble_map=${MARBLE_MAP:-earth/openstreetmap/openstreetmap.dgml}
walk=walk
[ "${TRACK:-walk}" != wander ] || walk=
python=/usr/bin/python3 # the Python that python3-qgis is installed for
wants() { [[ " ${readers[*]} " == *" $1 "* ]]; }

for tool in /usr/bin/time prlimit taskset timeout unzip ogrinfo; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done
if wants marble; then
    for tool in marble xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install marble xvfb xdotool)"; exit 1; }
    done
fi
if wants qgis; then
    $python -c 'import qgis.core' 2>/dev/null || { echo "missing: python3-qgis"; exit 1; }
fi
if wants togeojson; then
    command -v node >/dev/null || { echo "missing: node"; exit 1; }
    [ -d "$node_modules/@tmcw/togeojson" ] ||
        { echo "missing: $node_modules/@tmcw/togeojson (scripts/install-dependencies.sh --tests)"; exit 1; }
fi
if [ -z "$make_logs" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-bench -j3 --target bench_make_logs >/dev/null
    make_logs=$PWD/build-bench/bench/bench_make_logs
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -z "$keep" ] || mkdir -p "$keep"
# Folders of their own, so that neither the converter nor a reader reads the developer's
# settings, caches or a session saved by an earlier run.
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# Runs a reader with the limits; sets "seconds", "megabytes", "state" (ok, timeout, memory,
# failed) and "message" (the last line of its error output).
limited() {
    local log=$work/reader.time status
    set +e
    # timeout's TERM, not KILL: with KILL it would end itself too before waiting for the
    # reader, and /usr/bin/time would lose the reader's peak memory.
    /usr/bin/time -v -o "$log" nice -n 10 taskset -c "$cpus" \
        prlimit --as=$((memory_mb * 1024 * 1024)) timeout -k 10 "$timeout_s" "$@" \
        >"$work/reader.out" 2>"$work/reader.err"
    status=$?
    set -e
    read_time "$log" "$status"
}
read_time() {
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {
        n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$1")
    megabytes=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$1")
    message=$(grep -v -e XDG_RUNTIME -e '^[#[:space:]]*$' "$work/reader.err" 2>/dev/null |
        tail -n 1 | cut -c1-120 || true)
    if [ "$2" = 0 ]; then
        state=ok
    elif { [ "$2" = 124 ] || [ "$2" = 137 ]; } && awk -v s="$seconds" -v t="$timeout_s" 'BEGIN { exit !(s >= t - 1) }'; then
        state=timeout
    elif grep -q -i -e 'out of memory' -e 'bad_alloc' -e 'MemoryError' -e 'Cannot allocate' \
        -e 'allocation failed' -e 'Fatal process OOM' "$work/reader.err" 2>/dev/null; then
        state=memory
    else
        state=failed
    fi
}
# A table cell from the last run.
cell() {
    case $state in
    ok) awk -v s="$seconds" -v m="$megabytes" 'BEGIN {
        printf(s < 10 ? "%.1f s" : "%.0f s", s)
        printf(m < 1000 ? " / %d MB" : " / %.1f GB", m < 1000 ? m : m / 1024) }' ;;
    timeout) echo "not done in $timeout_s s (${megabytes} MB)" ;;
    memory) echo "over $memory_mb MB after ${seconds} s" ;;
    failed) echo "failed after ${seconds} s: ${message//|/\\|}" ;;
    esac
}
declare -A given_up # reader: the size at which it ran out of time or memory
gave_up() { [ "$state" = timeout ] || [ "$state" = memory ]; }

marble_run() {
    local kmz=$1 size=$2 display home=$work/marble-home
    # The survey's middle and a distance from which Marble shows all of it (Marble's view of
    # a 1280 x 1024 window spans about 2.5 times the distance).
    local view
    view=$(ogrinfo -ro -al -so "$kmz" 2>/dev/null | awk -F'[(), ]+' '/^Extent:/ {
        if (!n++ || $2 < x0) x0 = $2; if (n == 1 || $3 < y0) y0 = $3
        if (n == 1 || $5 > x1) x1 = $5; if (n == 1 || $6 > y1) y1 = $6 }
        END { la = (y0 + y1) / 2; lo = (x0 + x1) / 2
            h = (y1 - y0) * 111.2; w = (x1 - x0) * 111.2 * cos(la * 3.14159265 / 180)
            d = (h > w ? h : w) / 2.5; if (d < 1) d = 1
            printf "%.6f,%.6f %.0f", la, lo, d }')
    rm -rf "$home" && mkdir -p "$home"
    display=$((200 + $$ % 300))
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    # Marble's web views (QtWebEngine) refuse to start as root with their sandbox on.
    (
        export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
            XDG_CACHE_HOME=$home/.cache QTWEBENGINE_DISABLE_SANDBOX=1
        exec /usr/bin/time -v -o "$work/reader.time" nice -n 10 taskset -c "$cpus" \
            prlimit --as=$((memory_mb * 1024 * 1024)) timeout -k 10 $((timeout_s + 30)) \
            xvfb-run -n "$display" -f "$work/xauth" -s "-screen 0 1280x1024x24 -nolisten tcp" \
            marble --map "$marble_map" --latlon "${view% *}" --distance "${view#* }" "$kmz" \
            >"$work/reader.out" 2>"$work/reader.err"
    ) &
    local runner=$! status answer
    # Without a window manager Marble's window keeps its small first size: make it the screen's.
    (
        export DISPLAY=:$display XAUTHORITY=$work/xauth
        for ((i = 0; i < 1200; i++)); do # until the display and the window are there
            xdotool search --onlyvisible --class marble windowmove 0 0 windowsize 1280 1024 \
                >/dev/null 2>&1 && break
            sleep 0.1
        done
    ) &
    local sizer=$!
    local shot=()
    [ -z "$keep" ] || shot=(--screenshot "$keep/marble-$size.png")
    answer=$(DISPLAY=:$display XAUTHORITY=$work/xauth $python "$bench/waitidle.py" "$runner" marble \
        --quiet "$quiet" --timeout "$timeout_s" "${shot[@]}")
    set +e
    wait "$runner"
    status=$?
    set -e
    kill "$sizer" 2>/dev/null || true
    wait "$sizer" 2>/dev/null || true
    # Marble's web views start helper processes, each reserving more address space than the
    # limit leaves; they fail at once and Marble goes on without them (no map is drawn by them).
    local helpers
    helpers=$(grep -c 'Failed to reserve memory for new V8 Isolate' "$work/reader.err" || true)
    sed -i '/Failed to reserve memory for new V8 Isolate/d' "$work/reader.err"
    read_time "$work/reader.time" "$status"
    case $answer in
    loaded*) state=ok seconds=$(echo "$answer" | cut -d' ' -f2) ;;
    timeout*) state=timeout ;;
    *) [ "$state" = memory ] || state=failed ;;
    esac
    marble_note="CPU $(echo "$answer" | cut -d' ' -f3) s, view ${view}, $helpers web view helpers out of address space"
}

table=()
facts=()
notes=()
for size in "${sizes[@]}"; do
    echo "== $size readings (load before: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
    "$make_logs" "$size" "$work/gps.txt" "$work/px.txt" 1 $walk
    kmz=$work/survey-$size.kmz
    set +e
    /usr/bin/time -v -o "$work/convert.time" "$converter" "$kmz" "$work/gps.txt" "$work/px.txt" \
        >"$work/convert.out" 2>"$work/reader.err"
    status=$?
    set -e
    read_time "$work/convert.time" "$status"
    [ "$state" = ok ] || { echo "the converter failed on $size readings: $message" >&2; exit 1; }
    conversion=$(cell)
    unzip -p "$kmz" doc.kml >"$work/doc.kml"
    kmz_bytes=$(stat -c %s "$kmz")
    doc_bytes=$(stat -c %s "$work/doc.kml")
    read -r lines longest placemarks < <($python "$bench/kmlshape.py" "$work/doc.kml")
    layers=$(ogrinfo -ro -so "$kmz" 2>/dev/null | sed -n 's/^[0-9][0-9]*: //p')
    layer_count=$(printf '%s\n' "$layers" | grep -c . || true)
    kmz_mb=$(awk -v b="$kmz_bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
    label=$(awk -v n="$size" 'BEGIN { print (n % 1000000 == 0 ? n / 1000000 "M" : n % 1000 == 0 ? n / 1000 "k" : n) }')
    facts+=("| $label | $kmz_mb MB | $doc_bytes | $((doc_bytes / size)) | $placemarks | $lines | $longest | $layer_count: $(printf '%s\n' "$layers" | paste -sd ';' | sed 's/;/; /g') | $conversion |")

    row="| $label ($kmz_mb MB) |"
    for reader in marble qgis gdal togeojson; do
        if ! wants "$reader"; then
            row+=" – |"
            continue
        fi
        if [ -n "${given_up[$reader]:-}" ]; then
            row+=" not run (out of limits at ${given_up[$reader]}) |"
            continue
        fi
        echo "   $reader ..." >&2
        case $reader in
        marble)
            marble_run "$kmz" "$size"
            notes+=("Marble, $label: $state, $marble_note")
            ;;
        qgis)
            png=${keep:-$work}/qgis-$size.png
            QT_QPA_PLATFORM=offscreen limited $python "$bench/qgisfirstimage.py" "$kmz" "$png"
            if [ "$state" = ok ]; then
                # The time to the first full image, not to the end of the process.
                seconds=$(sed -n 's/^first image \([0-9.]*\) s.*/\1/p' "$work/reader.out")
                notes+=("QGIS, $label: $(sed -n 's/^first image [0-9.]* s after start //p' "$work/reader.out")")
            fi
            ;;
        gdal)
            limited ogrinfo -ro -al -q "$kmz"
            ;;
        togeojson)
            NODE_PATH=$node_modules limited node --max-old-space-size="$memory_mb" \
                "$bench/togeojsonread.js" "$work/doc.kml"
            [ "$state" != ok ] || notes+=("togeojson, $label: $(tail -n 1 "$work/reader.out")")
            ;;
        esac
        gave_up && given_up[$reader]=$label
        row+=" $(cell) |"
        echo "   $reader: $(cell)" >&2
    done
    table+=("$row")
    [ -z "$keep" ] || cp "$kmz" "$keep/"
done

echo "Readers, wall time / peak memory (${TRACK:-walk}ed survey; converter: $converter; limits: ${timeout_s} s, $memory_mb MB of address space, nice 10, CPUs $cpus; load after: $(cut -d' ' -f1-3 /proc/loadavg))"
echo
echo "| readings (KMZ) | Marble | QGIS, first full image | GDAL \`ogrinfo -al -q\` | togeojson |"
echo "|---|---|---|---|---|"
printf '%s\n' "${table[@]}"
echo
echo "| readings | KMZ | doc.kml bytes | bytes per reading | placemarks | LineStrings | points of the longest | layers GDAL sees | conversion |"
echo "|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${facts[@]}"
if [ ${#notes[@]} -gt 0 ]; then
    echo
    printf -- '- %s\n' "${notes[@]}"
fi

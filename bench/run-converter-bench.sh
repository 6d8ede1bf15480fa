#!/usr/bin/env bash
# Measures PendrixToKMZ.exe on generated logs (NMEA with RMC, GGA and GSA each second; a PX
# reading every 10 seconds) at 10,000, 100,000 and 1,000,000 fixes. The same track is also
# given as GPX, TCX and FIT, written by GPSBabel from the NMEA log. Each is measured against
#   - GPSBabel converting the same log to KML and zip -6 making it a KMZ, the tool a user
#     would pick instead, and
#   - the limit: reading both logs (cat > /dev/null) plus gzip -6 of our own doc.kml.
# Wall time and peak memory come from /usr/bin/time; each figure is the median of RUNS runs.
# Usage: bench/run-converter-bench.sh [RUNS] [SIZES...]   (needs gpsbabel, time, zip, gzip)
# FORMATS="nmea gpx" restricts the formats (GPSBabel's names: nmea gpx gtrnctr garmin_fit).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
read -r -a formats <<<"${FORMATS:-nmea gpx gtrnctr garmin_fit}"

for tool in gpsbabel zip gzip /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install gpsbabel zip time)"; exit 1; }
done
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target PendrixToKMZ bench_make_logs >/dev/null
converter=$PWD/build-bench/bin/PendrixToKMZ.exe
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A configuration folder of its own, so that the developer's settings file is never read.
export XDG_CONFIG_HOME="$work/config"

# Prints "seconds kilobytes" of one command, run RUNS times: the median of each; "- -" when
# the command fails.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() {
    local times=() memories=() result
    for ((i = 0; i < runs; i++)); do
        if ! result=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1) ||
            ! [[ $result =~ ^[0-9.]+\ [0-9]+$ ]]; then
            echo "- -"
            return
        fi
        times+=("${result% *}")
        memories+=("${result#* }")
    done
    echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${memories[@]}" | median)"
}
extension() {
    case $1 in
    nmea) echo txt ;; gpx) echo gpx ;; gtrnctr) echo tcx ;; garmin_fit) echo fit ;; *) echo "$1" ;;
    esac
}

printf '%-9s | %-10s | %-17s | %-19s | %-10s | %-10s | %-9s | %-10s | %-9s\n' fixes format \
    "ours s / MB" "GPSBabel+zip s / MB" "time ratio" "mem ratio" "limit s" "ours/limit" "vs NMEA"
printf '%s\n' "----------|------------|-------------------|---------------------|------------|------------|-----------|------------|----------"
for fixes in "${sizes[@]}"; do
    build-bench/bench/bench_make_logs "$fixes" "$work/gps.txt" "$work/px.txt"
    nmea_s=""
    for format in "${formats[@]}"; do
        gps=$work/gps.$(extension "$format")
        if [ "$format" != nmea ]; then
            # The same track, written by GPSBabel (not timed).
            gpsbabel -i nmea -f "$work/gps.txt" -o "$format" -F "$gps"
        fi
        read -r ours_s ours_kb < <(measure "$converter" "$work/out.kmz" "$gps" "$work/px.txt")
        read -r babel_s babel_kb < <(measure gpsbabel -i "$format" -f "$gps" -o kml -F "$work/babel.kml")
        read -r zip_s zip_kb < <(measure zip -6 -q -j "$work/babel.kmz" "$work/babel.kml")
        rm -f "$work/babel.kmz" "$work/babel.kml"
        limit_s=-
        if [ "$ours_s" != - ]; then
            unzip -p "$work/out.kmz" doc.kml >"$work/doc.kml"
            read -r limit_s _ < <(measure sh -c "cat '$gps' '$work/px.txt' >/dev/null && gzip -6 -c '$work/doc.kml' >/dev/null")
        fi
        [ "$format" = nmea ] && nmea_s=$ours_s
        [ "$format" != nmea ] && rm -f "$gps"
        awk -v f="$fixes" -v fmt="$format" -v os="$ours_s" -v ok="$ours_kb" -v bs="$babel_s" \
            -v bk="$babel_kb" -v zs="$zip_s" -v zk="$zip_kb" -v ls="$limit_s" -v ns="$nmea_s" 'BEGIN {
            if (os == "-") { printf "%-9d | %-10s | not read\n", f, fmt; exit }
            other_s = bs + zs; other_kb = (bk > zk ? bk : zk)
            vs = (ns != "" && ns != "-") ? sprintf("%5.2fx", os / ns) : "-"
            printf "%-9d | %-10s | %6.2f / %6.1f   | %7.2f / %7.1f   | %5.3fx     | %5.3fx     | %6.2f    | %5.2fx     | %s\n",
                f, fmt, os, ok / 1024, other_s, other_kb / 1024, os / other_s, ok / other_kb, ls, os / ls, vs }'
    done
done
echo "goals: time ratio <= 0.1x, memory ratio <= 0.25x, ours/limit <= 1.5x, GPX <= 2x NMEA; medians of $runs runs"

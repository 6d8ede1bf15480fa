#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Measures PendrixToKMZ.exe on generated logs (NMEA with RMC, GGA and GSA each second; a PX
# reading every 10 seconds) at 10,000, 100,000 and 1,000,000 fixes. The same track is also
# given as GPX, TCX and FIT, written by GPSBabel from the NMEA log. Each is measured against
#   - GPSBabel converting the same log to KML and zip -6 making it a KMZ, the tool a user
#     would pick instead, and
#   - the limit: reading both logs (cat > /dev/null) plus gzip -6 of our own doc.kml.
# Wall time and peak memory come from /usr/bin/time; each figure is the median of RUNS runs.
# Last comes a long survey (1,000,000 fixes with a reading every second), where deflating the
# KMZ dominates: ours beside GPSBabel + zip, and beside gzip -6 and pigz -6 -p 2 compressing
# our own doc.kml, the single-core and the two-core limit. The long survey is also converted with
# also=geojson,csv, beside the KMZ alone (goal: at most 1.5x its time and 64 MB); with GDAL=1,
# GDAL's ogrinfo then opens its GeoJSON, CSV and KMZ, for their summary (-so) and a full read of
# every feature, each under a limit of 6 GB and 15 minutes.
# Usage: bench/run-converter-bench.sh [RUNS] [SIZES...]
#   (needs gpsbabel, time, zip, gzip, pigz: apt-get install gpsbabel time zip pigz)
# FORMATS="nmea gpx" restricts the formats (GPSBabel's names: nmea gpx gtrnctr garmin_fit);
# SURVEY=0 leaves out the long survey.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
read -r -a formats <<<"${FORMATS:-nmea gpx gtrnctr garmin_fit}"

for tool in gpsbabel zip gzip pigz /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install gpsbabel zip time pigz)"; exit 1; }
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
echo "goals: time ratio <= 0.1x (1M NMEA fixes: <= 0.02x), memory ratio <= 0.25x, ours/limit <= 1.5x, GPX, TCX and FIT <= 1.2x NMEA; medians of $runs runs"

if [ "${SURVEY:-1}" != 0 ]; then
    survey=1000000
    echo
    echo "Long survey: $survey fixes, a reading every second (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
    build-bench/bench/bench_make_logs "$survey" "$work/gps.txt" "$work/px.txt" 1
    read -r ours_s ours_kb < <(measure "$converter" "$work/out.kmz" "$work/gps.txt" "$work/px.txt")
    read -r also_s also_kb < <(measure "$converter" --also=geojson,csv "$work/also.kmz" \
        "$work/gps.txt" "$work/px.txt")
    unzip -p "$work/out.kmz" doc.kml >"$work/doc.kml"
    read -r gzip_s gzip_kb < <(measure sh -c "gzip -6 -c '$work/doc.kml' >/dev/null")
    read -r pigz_s pigz_kb < <(measure sh -c "pigz -6 -p 2 -c '$work/doc.kml' >/dev/null")
    read -r babel_s babel_kb < <(measure gpsbabel -i nmea -f "$work/gps.txt" -o kml -F "$work/babel.kml")
    read -r zip_s zip_kb < <(measure zip -6 -q -j "$work/babel.kmz" "$work/babel.kml")
    rm -f "$work/babel.kmz" "$work/babel.kml"
    printf '%-22s | %8s | %8s | %s\n' command seconds MB "ours / it"
    printf '%s\n' "-----------------------|----------|----------|----------"
    row() { awk -v n="$1" -v s="$2" -v k="$3" -v o="$ours_s" 'BEGIN {
        printf "%-22s | %8.2f | %8.1f | %6.2fx\n", n, s, k / 1024, o / s }'; }
    row "ours" "$ours_s" "$ours_kb"
    row "GPSBabel + zip -6" "$(awk -v a="$babel_s" -v b="$zip_s" 'BEGIN { print a + b }')" \
        "$((babel_kb > zip_kb ? babel_kb : zip_kb))"
    row "gzip -6 of doc.kml" "$gzip_s" "$gzip_kb"
    row "pigz -6 -p 2 of doc.kml" "$pigz_s" "$pigz_kb"
    echo "doc.kml: $(stat -c %s "$work/doc.kml") bytes; load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "goals: ours <= 1.0x gzip -6 and <= 1.5x pigz -6 -p 2, at most 64 MB; medians of $runs runs"
    awk -v s="$also_s" -v k="$also_kb" -v o="$ours_s" 'BEGIN {
        printf "ours, also=geojson,csv: %.2f s, %.1f MB, %.2fx the KMZ alone (goal: <= 1.5x, 64 MB)\n",
            s, k / 1024, s / o }'
    echo "beside it: $(stat -c '%n %s bytes' "$work"/also.geojson "$work"/also.csv | sed "s|$work/||g" | paste -sd ';' -)"
    if [ "${GDAL:-0}" != 0 ]; then
        command -v ogrinfo >/dev/null || { echo "missing: ogrinfo (apt-get install gdal-bin)"; exit 1; }
        printf '%-24s | %-16s | %-16s\n' "GDAL's ogrinfo opens" "-al -so s / MB" "-al (all) s / MB"
        printf '%s\n' "-------------------------|------------------|-----------------"
        for file in also.geojson also.csv also.kmz; do
            read -r so_s so_kb < <(measure prlimit --as=6000000000 timeout 900 ogrinfo -ro -al -so "$work/$file")
            read -r all_s all_kb < <(measure prlimit --as=6000000000 timeout 900 ogrinfo -ro -al "$work/$file")
            awk -v f="$file" -v a="$so_s" -v b="$so_kb" -v c="$all_s" -v d="$all_kb" 'BEGIN {
                if (a == "-") { printf "%-24s | failed\n", f; exit }
                printf "%-24s | %6.2f / %7.1f | %6.2f / %7.1f\n", f, a, b / 1024, c, d / 1024 }'
        done
    fi
fi

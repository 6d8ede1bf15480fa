#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the example and a PX log of awkward column names and values with also=geojson,csv,
# reads the KMZ, the GeoJSON and the CSV with GDAL (ogr2ogr), and has gisreadercheck.py compare
# them reading by reading. Without GDAL or Python the test is skipped (exit code 77).
# CONVERTER_LAUNCHER, when set, runs the converter (wine, for the Windows one).
set -euo pipefail
converter=$1
examples=$2
data=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in ogr2ogr ogrinfo python3 unzip; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
fail() {
    echo "FAIL: $*"
    exit 1
}

check() {
    local name=$1 gps=$2 px=$3
    echo "== $name"
    ${CONVERTER_LAUNCHER:-} "$converter" --also=geojson,csv "$scratch/$name.kmz" "$gps" "$px" \
        >"$scratch/$name.report"
    for suffix in kmz geojson qml csv csvt prj; do
        grep -q "^Wrote .*$name\.$suffix (" "$scratch/$name.report" || fail "no $name.$suffix in the report"
    done
    ogr2ogr -f GeoJSON "$scratch/$name.kmz.json" "$scratch/$name.kmz" Readings
    ogr2ogr -f GeoJSON "$scratch/$name.track.json" "$scratch/$name.kmz" "GPS track"
    # Text that looks like a time stays text, as in the KMZ.
    ogr2ogr -oo DATE_AS_STRING=YES -f GeoJSON "$scratch/$name.geojson.json" "$scratch/$name.geojson"
    ogr2ogr -f GeoJSON "$scratch/$name.csv.json" "$scratch/$name.csv"
    unzip -p "$scratch/$name.kmz" doc.kml >"$scratch/$name.kml"
    # The CSV opens as points in WGS 84 by itself, through its .csvt and .prj.
    local summary
    summary=$(ogrinfo -ro -al -so "$scratch/$name.csv")
    grep -q '^Geometry: Point' <<<"$summary" || fail "GDAL does not open $name.csv as points"
    grep -q 'WGS 84' <<<"$summary" || fail "GDAL gives $name.csv no WGS 84"
    grep -q '^time_utc: DateTime' <<<"$summary" || fail "GDAL does not read time_utc as a time"
    python3 "$here/gisreadercheck.py" "$scratch/$name.kmz.json" "$scratch/$name.geojson.json" \
        "$scratch/$name.csv.json" "$scratch/$name.geojson" "$scratch/$name.kml" "$px" \
        "$scratch/$name.track.json"
}

check drive "$examples/drive-gps.txt" "$examples/drive-px.txt"
check awkward "$examples/drive-gps.txt" "$data/px/awkward-values.txt"
echo "ok"

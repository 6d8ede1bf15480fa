#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Reads the doc.kml of KMZs made by the converter against the OGC KML 2.2 schema, offline, with
# the npm packages that scripts/install-dependencies.sh --tests installs into tests/npm:
# the example drive (nine bands, the legend), the PX log with reserved column names, a PX log
# without numbers (no legend) over a track with a lone fix, and the example drive with band
# edges, a unit and an alarm level. A misspelt copy must fail, so that the check is known to bite.
set -euo pipefail
converter=$1
examples=$2
data=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/../npm/node_modules/ogc-schemas" ]; then
    echo "FAIL: the npm packages of tests/npm are missing; run scripts/install-dependencies.sh --tests"
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A configuration folder of its own, so that the developer's settings file is never read.
export XDG_CONFIG_HOME="$scratch/config"

printf 'time,status\n2026-06-03T08:00:00Z,ok\n' >"$scratch/words.txt"
printf 'time,lat,lon\n%s\n' 2026-06-03T08:00:00Z,47.0,8.0 2026-06-03T08:00:01Z,47.0001,8.0 \
    2026-06-03T08:10:00Z,47.01,8.01 2026-06-03T08:20:00Z,47.02,8.02 >"$scratch/lone-fix.txt"
for case in "drive:$examples/drive-gps.txt:$examples/drive-px.txt" \
    "reserved:$examples/drive-gps.txt:$data/px/reserved-names.txt" \
    "words:$scratch/lone-fix.txt:$scratch/words.txt"; do
    IFS=: read -r name gps px <<<"$case"
    ${CONVERTER_LAUNCHER:-} "$converter" "$scratch/$name.kmz" "$gps" "$px" >/dev/null
    unzip -p "$scratch/$name.kmz" doc.kml >"$scratch/$name.kml"
done
# The summary with band edges, an alarm level and its folder, and a unit.
${CONVERTER_LAUNCHER:-} "$converter" --bands=0,50,100,150,250 --alarm=200 --unit=µV \
    "$scratch/alarm.kmz" "$examples/drive-gps.txt" "$examples/drive-px.txt" >/dev/null
unzip -p "$scratch/alarm.kmz" doc.kml >"$scratch/alarm.kml"
node "$here/../npm/validate-kml.js" "$scratch"/{drive,reserved,words,alarm}.kml

sed 's/<styleUrl>/<styleURL>/; s/<\/styleUrl>/<\/styleURL>/' "$scratch/drive.kml" >"$scratch/misspelt.kml"
if node "$here/../npm/validate-kml.js" "$scratch/misspelt.kml"; then
    echo "FAIL: a misspelt element passed the schema"
    exit 1
fi
node "$here/../npm/togeojson-check.js" "$scratch/drive.kml" "$scratch/reserved.kml"

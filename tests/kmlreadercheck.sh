#!/usr/bin/env bash
# Opens the KMZ made from the example logs with GDAL's LIBKML driver, an independent KML
# reader, and checks that it sees the track and every reading. CONVERTER_LAUNCHER, when set, runs
# the converter (wine, for the Windows one).
set -euo pipefail
converter=$1
examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A configuration folder of its own, so that the developer's settings file is never read.
export XDG_CONFIG_HOME="$scratch/config"

${CONVERTER_LAUNCHER:-} "$converter" "$scratch/drive.kmz" "$examples/drive-gps.txt" "$examples/drive-px.txt" >/dev/null
summary=$(ogrinfo -ro -al -so "$scratch/drive.kmz" 2>&1)

count_of() {
    printf '%s\n' "$summary" | awk -v layer="$1" '
        $0 == "Layer name: " layer { found = 1 }
        found && /^Feature Count:/ { print $3; exit }'
}
track=$(count_of "GPS track")
readings=$(count_of "Readings")
echo "GDAL sees: GPS track ${track:-none} feature(s), Readings ${readings:-none} feature(s)"
[ "$track" = 1 ] && [ "$readings" = 360 ]

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Opens KMZs made by the converter with GDAL's LIBKML driver, an independent KML reader and the
# one QGIS opens KML through, and checks what it shows:
#   - the example: the summary, the track, every reading and the track by value, in these four
#     layers alone (the legend makes no layer of its own); the channels' columns as numbers
#     (Real), the time as text; a symbol colour of its own for every band, dark to light as
#     viridis runs, in a symbol whose name holds "ogr-sym-3", which QGIS draws as a filled
#     circle; labels fully transparent; the track's line with no symbol;
#   - a PX log whose columns are named "timestamp" (local time, +02:00), "Name" and "icon",
#     which GDAL would merge into its own fields: the readings keep their UTC time and name;
#   - the example with an alarm level: the summary's two placemarks, and the readings split
#     between the folder Readings and the alarm level's, none in both.
# CONVERTER_LAUNCHER, when set, runs the converter (wine, for the Windows one).
set -euo pipefail
converter=$1
examples=$2
data=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A configuration folder of its own, so that the developer's settings file is never read.
export XDG_CONFIG_HOME="$scratch/config"
fail() {
    echo "FAIL: $*"
    exit 1
}

kmz=$scratch/drive.kmz
${CONVERTER_LAUNCHER:-} "$converter" "$kmz" "$examples/drive-gps.txt" "$examples/drive-px.txt" >/dev/null
summary=$(ogrinfo -ro -al -so "$kmz" 2>&1)
count_of() {
    printf '%s\n' "$summary" | awk -v layer="$1" '
        $0 == "Layer name: " layer { found = 1 }
        found && /^Feature Count:/ { print $3; exit }'
}
track=$(count_of "GPS track")
readings=$(count_of "Readings")
echo "GDAL sees: GPS track ${track:-none} feature(s), Readings ${readings:-none} feature(s)"
[ "$track" = 1 ] && [ "$readings" = 360 ] || fail "the example's features"
layers=$(ogrinfo -ro -q "$kmz" | sed -n 's/^[0-9]*: //p' | tr '\n' '|')
echo "GDAL's layers: $layers"
[ "$layers" = "Summary|GPS track|Readings|Track by value|" ] || fail "the layers"
fields=$(printf '%s\n' "$summary" | awk '$0 == "Layer name: Readings" { found = 1 }
    found && /^(time|signal_mV|temperature_C): / { printf "%s %s|", $1, $2 }')
echo "GDAL's fields of the readings: $fields"
[ "$fields" = "time: String|signal_mV: Real|temperature_C: Real|" ] || fail "the typed fields"

# Each reading's style name beside the style GDAL resolves it to, as QGIS draws it.
styles() {
    ogrinfo -ro -q "$@" "$kmz" -sql 'SELECT OGR_STYLE FROM Readings' |
        sed -n 's/^  OGR_STYLE (String) = //p'
}
paste -d '|' <(styles) <(styles --config LIBKML_RESOLVE_STYLE YES) | sort -u >"$scratch/styles"
# One line per band in use: "band colour luminance", in band order.
awk -F '|' '
    # Two hex digits as a number; mawk, the awk of Debian, has no strtonum.
    function hex(text,    digits) {
        digits = "0123456789ABCDEF"
        return (index(digits, substr(text, 1, 1)) - 1) * 16 + index(digits, substr(text, 2, 1)) - 1
    }
    !/LABEL\(c:#00000000,/ { print "label not transparent: " $0; bad = 1 }
    !/SYMBOL\(id:"[^"]*ogr-sym-3[^"]*"/ { print "no filled circle: " $0; bad = 1 }
    match($2, /SYMBOL\([^)]*c:#[0-9A-F]+/) {
        band = $1; sub(/^@band-/, "", band)
        colour = substr($2, RSTART + RLENGTH - 8, 6) # of RRGGBBAA
        red = hex(substr(colour, 1, 2)); green = hex(substr(colour, 3, 2))
        blue = hex(substr(colour, 5, 2))
        printf "%d #%s %.0f\n", band, colour, 0.2126 * red + 0.7152 * green + 0.0722 * blue
    }
    END { exit bad }' "$scratch/styles" | sort -n >"$scratch/bands" || fail "labels and symbols"
echo "GDAL's symbol colour of each band (band, colour, luminance):"
cat "$scratch/bands"
[ "$(wc -l <"$scratch/bands")" = 9 ] || fail "nine bands in use, each of one colour"
[ "$(cut -d ' ' -f 2 "$scratch/bands" | sort -u | wc -l)" = 9 ] || fail "nine distinct colours"
sort -n -k 3 "$scratch/bands" | cmp -s - "$scratch/bands" || fail "dark to light"
[ "$(head -n 1 "$scratch/bands" | cut -d ' ' -f 2)" = "#440154" ] || fail "dark purple first"
[ "$(tail -n 1 "$scratch/bands" | cut -d ' ' -f 2)" = "#FDE725" ] || fail "yellow last"

line_style=$(ogrinfo -ro -q --config LIBKML_RESOLVE_STYLE YES "$kmz" "GPS track" |
    sed -n 's/^  Style = //p')
echo "GDAL's style of the track: $line_style"
[[ $line_style == PEN\(* && $line_style != *SYMBOL* ]] || fail "a line without a symbol"

kmz=$scratch/reserved.kmz
${CONVERTER_LAUNCHER:-} "$converter" "$kmz" "$examples/drive-gps.txt" "$data/px/reserved-names.txt" >/dev/null
first=$(ogr2ogr -f GeoJSON /vsistdout/ "$kmz" Readings | grep -m 1 '"type": "Feature"')
echo "GDAL's first reading of reserved-names.txt: $first"
for property in '"Name": "dose = 1.5 (2026-06-03 08:00:00 UTC)"' \
    '"dose": 1.5,' \
    '"timestamp": "2026-06-03T08:00:00Z"' '"timestamp_px": "2026-06-03 10:00:00"' \
    '"Name_px": "north gate"' '"icon_px": "warning.png"'; do
    [[ $first == *"$property"* ]] || fail "no $property"
done

kmz=$scratch/alarm.kmz
${CONVERTER_LAUNCHER:-} "$converter" --alarm=200 --unit=mV "$kmz" "$examples/drive-gps.txt" \
    "$examples/drive-px.txt" >/dev/null
summary=$(ogrinfo -ro -al -so "$kmz" 2>&1)
extremes=$(count_of "Summary")
readings=$(count_of "Readings")
alarms=$(count_of "At or above 200 mV")
echo "GDAL sees: Summary ${extremes:-none}, Readings ${readings:-none}, At or above 200 mV ${alarms:-none} feature(s)"
[ "$extremes" = 2 ] && [ "$readings" = 322 ] && [ "$alarms" = 38 ] || fail "the alarm's folders"
echo "ok"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Reads the overview of the example drive, forced on, the way the independent readers do:
#   - against the OGC KML 2.2 schema, and through togeojson, with the npm packages of tests/npm;
#   - with GDAL's LIBKML driver, QGIS's way into KML: the overview adds one layer, "Overview",
#     whose cells hold every reading once, each filled in one of the readings' band colours.
# CONVERTER_LAUNCHER, when set, runs the converter (wine, for the Windows one).
set -euo pipefail
converter=$1
examples=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/../npm/node_modules/ogc-schemas" ]; then
    echo "FAIL: the npm packages of tests/npm are missing; run scripts/install-dependencies.sh --tests"
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A configuration folder of its own, so that the developer's settings file is never read.
export XDG_CONFIG_HOME="$scratch/config"
fail() {
    echo "FAIL: $*"
    exit 1
}

for choice in on off; do
    ${CONVERTER_LAUNCHER:-} "$converter" "--overview=$choice" "$scratch/$choice.kmz" \
        "$examples/drive-gps.txt" "$examples/drive-px.txt" >/dev/null
done
unzip -p "$scratch/on.kmz" doc.kml >"$scratch/overview.kml"
node "$here/../npm/validate-kml.js" "$scratch/overview.kml"
# togeojson, as web maps read KML: a polygon for each cell, filled.
(cd "$here/../npm" && node -e '
    const fs = require("fs");
    const { DOMParser } = require("@xmldom/xmldom");
    const { kml } = require("@tmcw/togeojson");
    const features = kml(new DOMParser().parseFromString(fs.readFileSync(process.argv[1], "utf8"),
                                                         "text/xml")).features;
    const cells = features.filter((feature) => feature.geometry && feature.geometry.type === "Polygon");
    const filled = cells.filter((cell) => /^#[0-9a-f]{6}$/.test(cell.properties.fill || ""));
    console.log(`togeojson: ${cells.length} cells, ${filled.length} of them filled`);
    process.exit(cells.length > 0 && filled.length === cells.length ? 0 : 1);
' "$scratch/overview.kml") || fail "togeojson reads the cells"

layers() { ogrinfo -ro -so "$1" 2>/dev/null | sed -n 's/^[0-9]*: //p'; }
echo "GDAL's layers with the overview: $(layers "$scratch/on.kmz" | paste -sd '|')"
diff <(layers "$scratch/off.kmz"; echo Overview) <(layers "$scratch/on.kmz") >/dev/null ||
    fail "the overview adds more than the one layer Overview"

read -r cells placed readings < <(ogrinfo -ro -q "$scratch/on.kmz" -dialect SQLite -sql \
    'SELECT (SELECT COUNT(*) FROM Overview) AS cells,
            (SELECT SUM(CAST(readings AS integer)) FROM Overview) AS placed,
            (SELECT COUNT(*) FROM Readings) AS readings' |
    awk '/cells \(/ { c = $4 } /placed \(/ { p = $4 } /readings \(/ { r = $4 } END { print c, p, r }')
echo "GDAL sees: $cells cells holding $placed readings, of $readings in Readings"
[ "$placed" = "$readings" ] && [ "$readings" = 360 ] || fail "every reading in one cell"

# Red, green and blue of each cell's fill, and of each band's symbol among the readings.
colours() { ogrinfo -ro -q --config LIBKML_RESOLVE_STYLE YES "$scratch/on.kmz" "$1" |
    sed -n "s/^  Style = .*$2([^)]*c:#\([0-9A-F]\{6\}\).*/\1/p" | sort -u; }
colours Overview BRUSH >"$scratch/cells"
colours Readings SYMBOL >"$scratch/bands"
[ "$(wc -l <"$scratch/cells")" -gt 1 ] || fail "the cells' fills"
comm -23 "$scratch/cells" "$scratch/bands" | grep . && fail "a cell in a colour no band has"
echo "ok"

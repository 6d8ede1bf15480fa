#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the example with also=geojson and has QGIS, headless through its Python API (Debian's
# python3-qgis), open NAME.geojson with the style NAME.qml beside it: see qgisstylecheck.py.
# Without python3-qgis the test is skipped (exit code 77).
# CONVERTER_LAUNCHER, when set, runs the converter (wine, for the Windows one).
set -euo pipefail
converter=$1
examples=$2
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own Python holds the bindings; another python3 earlier in PATH may not.
python=
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import qgis.core' >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || { echo "SKIP: no Python with QGIS (python3-qgis)"; exit 77; }
command -v unzip >/dev/null || { echo "SKIP: no unzip"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch"
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$scratch/runtime"
${CONVERTER_LAUNCHER:-} "$converter" --also=geojson "$scratch/drive.kmz" \
    "$examples/drive-gps.txt" "$examples/drive-px.txt" >/dev/null
unzip -p "$scratch/drive.kmz" doc.kml >"$scratch/doc.kml"
timeout 120 "$python" "$here/qgisstylecheck.py" "$scratch/drive.geojson" "$scratch/doc.kml" \
    "$scratch/map.png"
echo "ok"

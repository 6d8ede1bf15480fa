#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the converter on inputs too large for the test suite, made here at run time: KMZs whose
# KML inflates to gigabytes, deep nesting, a GPX of 600 MB, a settings file of one 1 GiB line
# and one of 1 GB of NUL bytes, FIFOs for every input, and UBX and FIT logs over 2 GiB. Each run is
# limited as an unlucky user's machine would be: 60 seconds and 4 GiB of address space. Each
# must end with its exit code and message, and leave the KMZ that was at the output path
# byte for byte as it was.
#
#   scripts/check-hostile-inputs.sh build/bin/PendrixToKMZ.exe
#
# Needs some 4 GB of free space in the temporary folder (TMPDIR) at its peak; takes a few
# minutes. Exits non-zero when any case fails.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PATH/TO/PendrixToKMZ.exe" >&2
    exit 2
fi
converter=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/hostile-inputs.XXXXXX")
trap 'rm -rf "$work"' EXIT

export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/pendrix/PendrixToKMZ.ini"
mkdir -p "$(dirname "$settings")"
old_kmz="$work/old.kmz"
printf 'an earlier result that must survive\n' >"$old_kmz"
px="$work/px.txt"
printf 'time,cps\n2026-06-03T10:00:05Z,1\n' >"$px"
placemark='<Placemark><TimeStamp><when>2026-06-03T10:00:05Z</when></TimeStamp><Point><coordinates>8.25,47.5</coordinates></Point></Placemark>'
kml_start='<?xml version="1.0" encoding="UTF-8"?><kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2"><Document>'
kml_end='</Document></kml>'

failures=0
# check NAME EXPECTED_EXIT MESSAGE_REGEX GPS_LOG [PX_LOG]
check() {
    local name=$1 expected=$2 message=$3 gps=$4 pxlog=${5:-$px}
    local out="$work/out.kmz" started elapsed code output
    cp "$old_kmz" "$out"
    started=$(date +%s%N)
    output=$( (ulimit -v 4194304 && exec timeout 60 "$converter" "$out" "$gps" "$pxlog") 2>&1)
    code=$?
    elapsed=$((($(date +%s%N) - started) / 1000000))
    local verdict=ok
    if [ "$code" -ne "$expected" ]; then
        verdict="FAILED: exit $code, expected $expected"
    elif ! grep -Eq -- "$message" <<<"$output"; then
        verdict="FAILED: no message matching /$message/"
    elif [ "$expected" -ne 0 ] && ! cmp -s "$old_kmz" "$out"; then
        verdict="FAILED: the KMZ at the output path changed"
    fi
    printf '%-50s %3d.%d s  %s\n' "$name" $((elapsed / 1000)) $((elapsed % 1000 / 100)) "$verdict"
    if [ "$verdict" != ok ]; then
        failures=$((failures + 1))
        tail -n 5 <<<"$output" | sed 's/^/    | /'
    fi
    rm -f "$out"
}

kmz() { # OUTPUT HEAD FILL BYTES TAIL
    python3 "$here/make-hostile-kmz.py" "$@"
}

gps="$work/gps.kmz"
kmz "$gps" "$kml_start$placemark" ' ' $((10 << 30)) "$kml_end"
check "KMZ: a placemark, then 10 GiB of blanks" 1 "longer than 64 MiB" "$gps"
kmz "$gps" "$kml_start$placemark<!--" 'x<' $((10 << 30)) "-->$kml_end"
check "KMZ: a placemark, then one 10 GiB comment" 1 "longer than 64 MiB" "$gps"
kmz "$gps" "$kml_start<Placemark><gx:Track><when>" '9' $((3 << 30)) "</when></gx:Track></Placemark>$kml_end"
check "KMZ: a 3 GiB <when>" 1 "inflates to more than 1 GiB|longer than 64 MiB" "$gps"
kmz "$gps" "$kml_start$placemark<Placemark><name>" 'x' $((512 << 20)) "</name></Placemark>$kml_end"
check "KMZ: a 512 MiB name" 1 "longer than 64 MiB" "$gps"
kmz "$gps" "$kml_start$placemark<Placemark><Folder a='" 'x>' $((512 << 20)) "'/></Placemark>$kml_end"
check "KMZ: a 512 MiB attribute" 1 "longer than 64 MiB" "$gps"
kmz "$gps" "$kml_start$placemark" '@<Folder/>' $((10 << 30)) "$kml_end"
check "KMZ: 10 GiB of short elements" 1 "inflates to more than 1 GiB" "$gps"
python3 - "$gps" <<'EOF'
import sys, zipfile
depth = 50000
kml = ('<kml xmlns="http://www.opengis.net/kml/2.2"><Placemark>' + '<MultiGeometry>' * depth
       + '</MultiGeometry>' * depth + '</Placemark></kml>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as archive:
    archive.writestr('doc.kml', kml)
EOF
check "KMZ: 50,000 nested MultiGeometry" 1 "deeper than 1,000 levels" "$gps"
rm -f "$gps"

gps="$work/gps.gpx"
{
    printf '<?xml version="1.0"?>\n<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">\n'
    yes "<wpt/>" | head -n $((600 * 1000 * 1000 / 7))
    printf '</gpx>\n'
} >"$gps"
check "GPX: 600 MB of <wpt/>" 1 "holds no valid fix" "$gps"
# Cut inside its last tag: read again by the full XML parser.
truncate -s -9 "$gps"
check "GPX: 600 MB of <wpt/>, cut short" 1 "is damaged" "$gps"
rm -f "$gps"

# The settings file is read on every run. With the example drive's logs, which convert, only
# the settings file can make a run fail.
gps="$here/../examples/drive-gps.txt"
drive_px="$here/../examples/drive-px.txt"
head -c $((1 << 30)) /dev/zero | tr '\0' a >"$settings"
check "settings file: one line of 1 GiB" 1 "^Error: .*settings file" "$gps" "$drive_px"
rm -f "$settings"
truncate -s 1000000000 "$settings"
check "settings file: 1 GB of NUL bytes" 1 "^Error: .*settings file" "$gps" "$drive_px"
rm -f "$settings"

mkfifo "$settings"
check "settings file: a FIFO" 1 "is not a regular file" "$gps" "$drive_px"
rm -f "$settings"
mkfifo "$work/gps.fifo" "$work/px.fifo"
check "GPS log: a FIFO" 1 "is not a regular file" "$work/gps.fifo" "$drive_px"
check "PX log: a FIFO" 1 "is not a regular file" "$gps" "$work/px.fifo"
rm -f "$work/gps.fifo" "$work/px.fifo"

# A UBX log of 3 GiB (sparse: its middle takes no disk): a NAV-PVT fix at its start and one at
# its end, 10 s apart, around the reading.
gps="$work/gps.ubx"
python3 - "$gps" <<'EOF'
import struct, sys

def nav_pvt(second, latitude):
    payload = bytearray(92)
    struct.pack_into('<IHBBBBBB', payload, 0, 0, 2026, 6, 3, 10, 0, second, 0x07)
    struct.pack_into('<B', payload, 20, 3)       # 3D fix
    struct.pack_into('<B', payload, 21, 0x01)    # gnssFixOK
    struct.pack_into('<B', payload, 23, 10)      # satellites
    struct.pack_into('<iiii', payload, 24, 82500000, latitude, 400000, 400000)
    struct.pack_into('<II', payload, 40, 2000, 3000)
    body = bytes([0x01, 0x07]) + struct.pack('<H', len(payload)) + bytes(payload)
    a = b = 0
    for byte in body:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return b'\xb5\x62' + body + bytes([a, b])

with open(sys.argv[1], 'wb') as log:
    log.write(nav_pvt(0, 475000000))
    log.truncate(3 << 30)
    log.seek(3 << 30)
    log.write(nav_pvt(10, 475001000))
EOF
check "UBX log of 3 GiB, a fix at each end" 0 "2 fixes" "$gps"
rm -f "$gps"

# A FIT log of 3 GiB, every checksum right, a fix in each MiB: read to its end in pieces.
gps="$work/gps.fit"
python3 "$here/make-large-gps-log.py" fit "$gps" $((3 << 30))
printf 'time,cps\n2026-06-03T08:00:05Z,1\n2026-06-03T08:50:00Z,2\n' >"$work/fit-px.txt"
check "FIT log of 3 GiB" 0 "3,0[0-9][0-9] fixes" "$gps" "$work/fit-px.txt"
rm -f "$gps"

if [ "$failures" -ne 0 ]; then
    echo "$failures hostile input case(s) failed"
    exit 1
fi
echo "All hostile input cases passed"

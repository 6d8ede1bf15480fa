#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the Windows installer the way a user meets it, under Wine (not a Windows machine): it
# installs silently into Program Files with its Start-menu entry; the installed window comes up
# under Xvfb with its fields filled from path.ini (the example logs, in a folder whose name is
# neither ASCII nor Latin-1, and paths written C:/-style and C:\-style); Generate runs the
# installed converter beside it, "Process Complete" appears and the KMZ holds every reading; the
# window closes through Exit; the uninstaller removes it all again.
# Usage: scripts/check-windows.sh [BUILD_DIR]   (default build-windows, after build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
# Every Wine process of the check, its desktop and services too, on one X display of its own:
# a window shown by a program started on another display than Wine's desktop may never appear.
if [ -z "${PENDRIX_CHECK_DISPLAY:-}" ]; then
    exec env PENDRIX_CHECK_DISPLAY=1 xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
build=$(realpath "${1:-build-windows}")
version=$(sed -n 's/^project(PendrixKMZGenerator VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$build/PendrixKMZGenerator-$version-windows-x64-setup.exe
# The example PX log's readings, every one within the GPS log's time.
readings=360

scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A Wine of its own: nothing installed before can stand in for what the installer puts there.
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w

windows_path() { winepath -w "$1" 2>/dev/null; }

echo "== Installing $(basename "$installer") silently"
wine "$installer" /S
wineserver -w
programs="$WINEPREFIX/drive_c/Program Files/Pendrix KMZ Generator"
menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pendrix KMZ Generator.lnk"
for file in PendrixKMZGenerator.exe PendrixToKMZ.exe README.txt LICENSE.txt Uninstall.exe; do
    test -f "$programs/$file" || { echo "not installed: $file" >&2; exit 1; }
done
test -f "$menu_entry" || { echo "no Start-menu entry" >&2; exit 1; }
echo "installed: $(ls "$programs" | tr '\n' ' ')and the Start-menu entry"

# The logs in a folder named in Cyrillic and Chinese; the window's working folder holds path.ini,
# written as the window writes it: Latin-1 paths as they are, the others in UTF-8.
logs="$scratch/Поездка 旅行"
mkdir -p "$logs" "$scratch/work" "$scratch/maps"
cp examples/drive-gps.txt examples/drive-px.txt "$logs/"
kmz="$scratch/maps/drive.kmz"
{
    printf 'PXPATH=%s\n' "$(windows_path "$logs/drive-px.txt")"
    printf 'GPSPATH=%s\n' "$(windows_path "$logs/drive-gps.txt" | tr '\\' /)"
    printf 'KMZPATH=%s\n' "$(windows_path "$kmz")"
} >"$scratch/work/path.ini"
echo "path.ini:"
sed 's/^/    /' "$scratch/work/path.ini"

cat >"$scratch/drive-window.sh" <<'SCRIPT'
set -euo pipefail
wine "$PROGRAMS_WIN\\PendrixKMZGenerator.exe" &
# Wine may replace a window it has just shown: take one that stays.
geometry=
for _ in $(seq 300); do
    for window in $(xdotool search --onlyvisible --name '^Pendrix KMZ Generator$' 2>/dev/null); do
        if geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null); then
            break 2
        fi
    done
    sleep 1
done
[ -n "$geometry" ] || { echo "the window did not come up" >&2; exit 1; }
eval "$geometry"
echo "window up: ${WIDTH}x${HEIGHT}"
# The button row is the window's last row: Generate at the left, Exit third.
xdotool mousemove --window "$window" 40 $((HEIGHT - 22)) click 1
timeout 120 xdotool search --sync --onlyvisible --name '^Process Complete$' >/dev/null
echo "result box: Process Complete"
# The box has the keyboard focus; Return presses its OK button.
xdotool key Return
sleep 1
xdotool mousemove --window "$window" 220 $((HEIGHT - 22)) click 1
timeout 30 wineserver -w
SCRIPT
echo "== The installed window under Xvfb"
(cd "$scratch/work" && PROGRAMS_WIN=$(windows_path "$programs") bash "$scratch/drive-window.sh")

test -s "$kmz" || { echo "no KMZ written" >&2; exit 1; }
placed=$(unzip -p "$kmz" doc.kml | awk 'BEGIN { RS = "<Folder>" }
    /^[[:space:]]*<name>Readings<\/name>/ { print gsub(/<Placemark>/, "") }')
echo "KMZ: ${placed:-no} readings placed, of $readings in the PX log"
[ "$placed" = "$readings" ]
grep -q "^GPSPATH=.*Поездка 旅行" "$scratch/work/path.ini" ||
    { echo "path.ini lost the non-Latin-1 path" >&2; exit 1; }

echo "== Uninstalling silently"
wine "$programs/Uninstall.exe" /S
wineserver -w
# The uninstaller runs from a copy of itself, which removes the folder once it is done.
for _ in $(seq 60); do
    [ -e "$programs" ] || break
    sleep 1
done
if [ -e "$programs" ] || [ -e "$menu_entry" ]; then
    echo "left behind: $(ls -A "$programs" 2>/dev/null) $( [ -e "$menu_entry" ] && echo Start-menu entry)" >&2
    exit 1
fi
echo "uninstalled: the programs, the folder and the Start-menu entry are gone"
echo "Windows checks passed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the Windows installer the way a user meets it, under Wine (not a Windows machine): it
# installs silently into Program Files with its Start-menu entries (the program, the user
# guide), the user guide, the licence, the third-party notices and the example logs, which the
# zip carries too; the installed converter's --version names the licence; the installed window
# comes up under Xvfb with its fields filled from path.ini (the example logs, in a folder whose
# name is neither ASCII nor Latin-1, and paths written C:/-style and C:\-style); Generate runs
# the installed converter beside it, "Process Complete" appears and the KMZ holds every reading;
# the window closes through Exit; the uninstaller removes it all again. Then the installer is
# clicked through, and its last page runs the program, in the user's folder.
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
guide_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pendrix KMZ Generator User Guide.lnk"
for file in PendrixKMZGenerator.exe PendrixToKMZ.exe README.txt LICENSE.txt \
    THIRD-PARTY-NOTICES.txt examples/drive-gps.txt examples/drive-px.txt Uninstall.exe; do
    test -f "$programs/$file" || { echo "not installed: $file" >&2; exit 1; }
done
test -f "$menu_entry" || { echo "no Start-menu entry" >&2; exit 1; }
test -f "$guide_entry" || { echo "no Start-menu entry for the user guide" >&2; exit 1; }
echo "installed: $(ls "$programs" | tr '\n' ' ')and the Start-menu entries"
# The user guide, the licence and the notices, in the zip as in the installed folder.
zip_file=${installer%-setup.exe}.zip
zip_folder=$scratch/zip
unzip -q "$zip_file" -d "$zip_folder"
check_texts() {
    local folder=$1
    diff <(tr -d '\r' <"$folder/README.txt") docs/user-guide.md >/dev/null ||
        { echo "$folder/README.txt is not the user guide" >&2; exit 1; }
    diff <(tr -d '\r' <"$folder/LICENSE.txt") LICENSE >/dev/null ||
        { echo "$folder/LICENSE.txt is not LICENSE" >&2; exit 1; }
    local notice
    for notice in 'GNU LESSER GENERAL PUBLIC LICENSE' 'Qt 5.15' 'Independent JPEG Group' \
        'The FreeType Project' 'zlib (zlib ' 'minizip (minizip ' 'GCC RUNTIME LIBRARY EXCEPTION' \
        'winpthreads'; do
        grep -qF -- "$notice" "$folder/THIRD-PARTY-NOTICES.txt" ||
            { echo "$folder/THIRD-PARTY-NOTICES.txt lacks $notice" >&2; exit 1; }
    done
    cmp -s "$folder/examples/drive-gps.txt" examples/drive-gps.txt &&
        cmp -s "$folder/examples/drive-px.txt" examples/drive-px.txt ||
        { echo "$folder/examples differ from examples/" >&2; exit 1; }
}
check_texts "$programs"
check_texts "$(ls -d "$zip_folder"/*/)"
echo "in the installed folder and the zip: the user guide, LICENSE, the notices, the examples"
wine "$programs/PendrixToKMZ.exe" --version | tr -d '\r' | grep -q 'GPL-3.0-or-later' ||
    { echo "--version does not name the licence" >&2; exit 1; }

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
placed=$(unzip -p "$kmz" doc.kml | awk 'BEGIN { RS = "<Folder>|<Document>" }
    /^[[:space:]]*<name>Readings<\/name>/ { print gsub(/<Placemark>/, "") }')
echo "KMZ: ${placed:-no} readings placed, of $readings in the PX log"
[ "$placed" = "$readings" ]
grep -q "^GPSPATH=.*Поездка 旅行" "$scratch/work/path.ini" ||
    { echo "path.ini lost the non-Latin-1 path" >&2; exit 1; }

# The uninstaller, silently; then nothing of the program may be left.
uninstall_silently() {
    wine "$programs/Uninstall.exe" /S
    wineserver -w
    # The uninstaller runs from a copy of itself, which removes the folder once it is done.
    for _ in $(seq 60); do
        [ -e "$programs" ] || break
        sleep 1
    done
    if [ -e "$programs" ] || [ -e "$menu_entry" ] || [ -e "$guide_entry" ]; then
        echo "left behind: $(ls -A "$programs" 2>/dev/null) $( [ -e "$menu_entry" ] && echo Start-menu entry)" \
            "$( [ -e "$guide_entry" ] && echo the guide\'s Start-menu entry)" >&2
        exit 1
    fi
    echo "uninstalled: the programs, the folder and the Start-menu entries are gone"
}
echo "== Uninstalling silently"
uninstall_silently

# The installer as a user clicks through it: Install on the folder page, then Finish on the last
# page with "Run Pendrix KMZ Generator" ticked, as it comes. The program must come up in the
# user's own folder, as from the Start menu: Generate (with no paths, so the converter fails)
# leaves path.ini there, not in Program Files.
cat >"$scratch/click-through.sh" <<'SCRIPT'
set -euo pipefail
wine "$INSTALLER" &
setup=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pendrix KMZ Generator.* Setup' | head -n 1)
sleep 2
xdotool key --window "$setup" Return 2>/dev/null
for _ in $(seq 120); do
    [ -f "$PROGRAMS/Uninstall.exe" ] && break
    sleep 1
done
sleep 3
xdotool key Return 2>/dev/null
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pendrix KMZ Generator$' | head -n 1)
echo "the last page ran the program"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 40 $((HEIGHT - 22)) click 1
timeout 60 xdotool search --sync --onlyvisible --name '^Error$' >/dev/null
xdotool key Return 2>/dev/null
sleep 1
xdotool mousemove --window "$window" 220 $((HEIGHT - 22)) click 1
timeout 30 wineserver -w
SCRIPT
echo "== Installing through the installer's pages"
profile=$(winepath -u "$(wine cmd /c 'echo %USERPROFILE%' | tr -d '\r')" 2>/dev/null)
rm -f "$profile/path.ini"
INSTALLER=$installer PROGRAMS=$programs bash "$scratch/click-through.sh"
test -f "$profile/path.ini" || { echo "the program did not start in the user's folder" >&2; exit 1; }
test ! -e "$programs/path.ini" || { echo "the program started in Program Files" >&2; exit 1; }
echo "it started in the user's folder: $(winepath -w "$profile" 2>/dev/null)"
uninstall_silently
echo "Windows checks passed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package from a configured build folder, checks that it carries the user
# guide, the example logs and the copyright file, installs it on this machine and checks the
# installed program: menu entry, AppStream data, --version's licence, the copyright file, the
# converter on the example logs (the source's and the installed ones),
# and the window coming up under Xvfb, running Generate with the installed converter and
# closing cleanly through its Exit button. Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

# check_copyright FILE: Debian's machine-readable copyright format, the program's own licence
# with the text it refers to on this system, and each library the programs are linked with.
check_copyright() {
    local file=$1
    head -n 1 "$file" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        { echo "$file is not in Debian's machine-readable format" >&2; exit 1; }
    grep -qx 'License: GPL-3+' "$file" && grep -q '/usr/share/common-licenses/GPL-3' "$file" &&
        test -s /usr/share/common-licenses/GPL-3 ||
        { echo "$file does not give the GPL-3+ with the text it refers to" >&2; exit 1; }
    for library in 'Qt 5' 'LGPL-3' 'zlib (zlib1g)' 'minizip (libminizip1)'; do
        grep -qF -- "$library" "$file" || { echo "$file does not name $library" >&2; exit 1; }
    done
    echo "copyright: machine-readable, GPL-3+, with Qt (LGPL-3), zlib and minizip"
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
scripts/install-dependencies.sh --package >/dev/null

(cd "$build" && cpack -G DEB)
package=$(ls -t "$build"/pendrix-kmz-generator_*.deb | head -n 1)

# What a user reads beside the programs, in the package itself: the user guide, the example
# logs it walks through, and the copyright file with the licence and the libraries linked.
doc=/usr/share/doc/pendrix-kmz-generator
contents=$(dpkg-deb -c "$package" | awk '{ print substr($6, 2) }')
for file in "$doc/copyright" "$doc/user-guide.md" "$doc/examples/drive-gps.txt" \
    "$doc/examples/drive-px.txt"; do
    grep -qx -- "$file" <<<"$contents" || { echo "not in $package: $file" >&2; exit 1; }
done
echo "in the package: the copyright file, the user guide and the example logs"
# The package under check, installed as "Installing" in the README says; the only apt-get left
# outside scripts/install-dependencies.sh, since it installs the program rather than a tool.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$package" >/dev/null
echo "installed $package"

desktop-file-validate /usr/share/applications/org.pendrix.KMZGenerator.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.pendrix.KMZGenerator.metainfo.xml
version=$(sed -n 's/^project(PendrixKMZGenerator VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
PendrixToKMZ.exe --version | grep -qx "PendrixToKMZ.exe $version"
PendrixToKMZ.exe --version | grep -q "GPL-3.0-or-later"
check_copyright "$doc/copyright"
cmp -s "$doc/user-guide.md" docs/user-guide.md || { echo "$doc/user-guide.md differs" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A configuration folder of its own, so that no settings file of this machine's user is read.
export XDG_CONFIG_HOME="$scratch/config"
PendrixToKMZ.exe "$scratch/direct.kmz" examples/drive-gps.txt examples/drive-px.txt | tail -n 1
test -s "$scratch/direct.kmz"
# The example logs as the user guide has them converted: from where the package put them.
PendrixToKMZ.exe "$scratch/installed.kmz" "$doc/examples/drive-gps.txt" \
    "$doc/examples/drive-px.txt" | grep -x "Matched 360 of 360 readings to positions"

# The window, started from the menu entry's command in a folder whose path.ini names the
# example logs, so that Generate has all three paths.
printf 'PXPATH=%s\nGPSPATH=%s\nKMZPATH=%s\n' "$PWD/examples/drive-px.txt" \
    "$PWD/examples/drive-gps.txt" "$scratch/window.kmz" >"$scratch/path.ini"
cat >"$scratch/drive-window.sh" <<'SCRIPT'
set -euo pipefail
command=$(sed -n 's/^Exec=//p' /usr/share/applications/org.pendrix.KMZGenerator.desktop)
$command &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Pendrix KMZ Generator$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# The button row is the window's last row: Generate at the left, Exit third.
xdotool mousemove --window "$window" 40 $((HEIGHT - 22)) click 1
timeout 60 xdotool search --sync --onlyvisible --name '^Process Complete$' >/dev/null
echo "result box: Process Complete"
# The box has the keyboard focus; Return presses its OK button.
xdotool key Return
sleep 1
xdotool mousemove --window "$window" 220 $((HEIGHT - 22)) click 1
status=0
timeout 20 tail --pid="$pid" -f /dev/null || status=$?
wait "$pid" || status=$?
exit "$status"
SCRIPT
(cd "$scratch" && xvfb-run -a -s '-screen 0 1024x768x24' bash drive-window.sh)
test -s "$scratch/window.kmz"
echo "package checks passed"

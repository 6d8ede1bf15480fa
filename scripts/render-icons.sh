#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, Debian librsvg2-bin)
# and the Windows icon file from them (icotool, Debian icoutils; the large sizes stay PNG).
set -euo pipefail
app="$(dirname "$0")/../app/share"
icons="$app/icons/hicolor"
png() { echo "$icons/${1}x${1}/apps/org.pendrix.KMZGenerator.png"; }
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/org.pendrix.KMZGenerator.svg" \
        -o "$(png "$size")"
done
icotool -c -o "$app/windows/org.pendrix.KMZGenerator.ico" "$(png 16)" "$(png 32)" "$(png 48)" \
    "$(png 64)" -r "$(png 128)" -r "$(png 256)"

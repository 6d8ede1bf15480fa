#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, Debian librsvg2-bin).
set -euo pipefail
icons="$(dirname "$0")/../app/share/icons/hicolor"
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$icons/scalable/apps/org.pendrix.KMZGenerator.svg" \
        -o "$icons/${size}x${size}/apps/org.pendrix.KMZGenerator.png"
done

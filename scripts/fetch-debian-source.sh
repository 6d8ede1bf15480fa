#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Downloads and unpacks a Debian 12 source package into the current folder, with Debian's patches
# applied unless --skip-patches is given; prints the unpacked folder's name. Adds a deb-src entry
# beside the machine's deb entries when there is none. Needs root or sudo for that step only.
# Usage: fetch-debian-source.sh [--skip-patches] PACKAGE
set -euo pipefail
extract=()
if [ "${1:-}" = "--skip-patches" ]; then
    extract=(--skip-patches)
    shift
fi
package=$1

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
if ! apt-cache showsrc "$package" >/dev/null 2>&1 || [ -z "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then
    sources=/etc/apt/sources.list.d/debian.sources
    if [ ! -f "$sources" ]; then
        echo "No $sources to take a deb-src entry from; add one for Debian 12 by hand." >&2
        exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' "$sources" |
        "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    "${sudo[@]}" apt-get update -qq
fi
command -v dpkg-source >/dev/null || "$(dirname "$0")/install-dependencies.sh" --source >/dev/null

# The newest version first (a security update); a mirror that lacks its files falls back to the
# release's own version.
if ! apt-get source --download-only "$package" >&2 2>/dev/null; then
    echo "The newest $package source is not on the mirror; taking bookworm's own." >&2
    apt-get source --download-only "$package/bookworm" >&2
fi
dsc=$(ls -t "${package}"_*.dsc | head -n 1)
folder=$(dpkg-source -x "${extract[@]}" "$dsc" | sed -n 's/^dpkg-source: info: extracting .* in //p')
echo "$folder"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that every source file of the checkout names its licence in an SPDX line at its head,
# by the rules of scripts/add-spdx.sh, and that the licence it names is at the root. Needs no
# build, so CI runs it first, beside the format check. Fails with the list of files to fix.
# Usage: scripts/check-spdx.sh
set -euo pipefail
cd "$(dirname "$0")/.."

grep -q 'GNU GENERAL PUBLIC LICENSE' LICENSE && grep -q 'Version 3, 29 June 2007' LICENSE ||
    { echo "LICENSE at the root is not the GNU GPL version 3" >&2; exit 1; }
exec scripts/add-spdx.sh --check

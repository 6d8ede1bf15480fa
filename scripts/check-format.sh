#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that every C++ file of the checkout is formatted as .clang-format says. Needs no build,
# so CI runs it first. Fails with the list of unformatted files.
# Usage: scripts/check-format.sh   (after scripts/install-dependencies.sh --style)
set -euo pipefail
cd "$(dirname "$0")/.."

echo "clang-format $(clang-format --version | grep -o '[0-9][0-9.]*' | head -n 1)"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${sources[@]}"; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (clang-format -i FILE):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "all ${#sources[@]} C++ files formatted"

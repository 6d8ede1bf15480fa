#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that clang-tidy, with the checks of .clang-tidy, finds nothing in the files a build
# compiles. Fails on any finding.
# Usage: scripts/check-tidy.sh [BUILD_DIR]   (a configured build, for its compile_commands.json;
#                                            default: build; after scripts/install-dependencies.sh
#                                            --style)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${PENDRIX_JOBS:-$(nproc)}

[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null

# The files of this checkout that the build compiles; generated files (moc, uic) are left out.
mapfile -t compiled < <(python3 - "$build/compile_commands.json" "$PWD" <<'PY'
import json, os, sys
root = sys.argv[2] + os.sep
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root) and "_autogen" not in path and "/build" not in path[len(root) - 1:]:
        print(os.path.relpath(path, sys.argv[2]))
PY
)
echo "clang-tidy on ${#compiled[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${compiled[@]}" | sort -u |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -qE '(warning|error): ' "$log"; then
    grep -E '(warning|error): ' "$log" | sort -u
    echo "clang-tidy: $(grep -cE '(warning|error): ' "$log") findings"
    exit 1
fi
echo "clang-tidy: no findings"

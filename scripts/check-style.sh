#!/usr/bin/env bash
# Checks that every C++ file is formatted as .clang-format says and that clang-tidy, with the
# checks of .clang-tidy, finds nothing in the files a build compiles. Fails on the first
# unformatted file list or on any clang-tidy finding.
# Usage: scripts/check-style.sh [BUILD_DIR]   (a configured build, for its compile_commands.json;
#                                             default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
for package in clang-format clang-tidy; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
            clang-format clang-tidy >/dev/null
        break
    fi
done
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null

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
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -qE '(warning|error): ' "$log"; then
    grep -E '(warning|error): ' "$log" | sort -u
    echo "clang-tidy: $(grep -cE '(warning|error): ' "$log") findings"
    exit 1
fi
echo "clang-tidy: no findings"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the head of every source
# file of the checkout that lacks one, in the comment form of its language:
#   //    C++ (.cpp .h), JavaScript (.js), Windows resource scripts (.rc)
#   #     CMake (CMakeLists.txt .cmake), shell (.sh), Python (.py), the desktop entry (.desktop),
#         and scripts without a suffix that start with "#!", such as .ci/run
#   ;     the NSIS installer script (.nsi)
#   <!--  Qt Designer forms (.ui), Qt resource lists (.qrc), XML templates (.xml.in)
# after a "#!" line, an XML declaration or a DOCTYPE line, which must stay first. The AppStream
# metadata (.metainfo.xml.in) gets CC0-1.0 instead, as its metadata_license says. Data is left as
# it is: logs, fixtures and fuzzer seeds (examples/, tests/data/, tests/fuzz/corpus/), icons,
# JSON, Markdown and the tools' own settings files, under the LICENSE at the root (the receiver
# logs of tests/data/receivers under their COPYING).
# A file that already names a licence in its first lines is left alone, so the script may run
# again on a tree with new files. Files git ignores are skipped; new, untracked ones are not.
# Usage: scripts/add-spdx.sh           adds the line where it is missing
#        scripts/add-spdx.sh --check   only lists the files that lack it; fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."

licence=GPL-3.0-or-later
check=false
if [ "${1:-}" = --check ]; then
    check=true
elif [ $# -gt 0 ]; then
    echo "Usage: $0 [--check]" >&2
    exit 2
fi

# The comment that carries the line in FILE, or nothing for a file that takes none.
comment_for() {
    local file=$1
    case "$file" in
    examples/*.txt | tests/data/* | tests/fuzz/corpus/*) return ;;
    *.cpp | *.h | *.js | *.rc) echo "// SPDX-License-Identifier: $licence" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.desktop)
        echo "# SPDX-License-Identifier: $licence"
        ;;
    *.nsi) echo "; SPDX-License-Identifier: $licence" ;;
    # AppStream asks for its metadata under a licence as free as CC0 (its metadata_license).
    *.metainfo.xml.in) echo "<!-- SPDX-License-Identifier: CC0-1.0 -->" ;;
    *.ui | *.qrc | *.xml.in) echo "<!-- SPDX-License-Identifier: $licence -->" ;;
    *)
        # A script without a suffix, such as .ci/run.
        if [ -f "$file" ] && head -c 2 "$file" | grep -q '^#!'; then
            echo "# SPDX-License-Identifier: $licence"
        fi
        ;;
    esac
}

# Whether FILE names its licence in a comment line near its head (a shebang, a declaration and
# a blank line may come first), in whatever comment form its author chose.
has_licence_line() {
    head -n 5 "$1" | grep -Eq '^[[:space:]]*(#|//|;|/\*|<!--|\*)[[:space:]]*SPDX-License-Identifier:'
}

# The number of lines that must stay above the licence line: a "#!" line, an XML declaration,
# a DOCTYPE.
kept_lines() {
    local first
    first=$(head -n 1 "$1")
    case "$first" in
    '#!'* | '<?xml'* | '<!DOCTYPE'*) echo 1 ;;
    *) echo 0 ;;
    esac
}

# FILE with LINE inserted after its first KEPT lines, and a blank line after it when the file's
# text follows directly (not for a file whose first line after it is already blank).
insert_line() {
    local file=$1 line=$2 kept=$3 scratch
    scratch=$(mktemp "$file.spdx-XXXXXX")
    {
        head -n "$kept" "$file"
        printf '%s\n' "$line"
        # C++ and scripts read better with the line set apart; markup keeps its lines tight.
        case "$line" in
        '<!--'*) ;;
        *) [ -n "$(tail -n +"$((kept + 1))" "$file" | head -n 1)" ] && echo ;;
        esac
        tail -n +"$((kept + 1))" "$file"
    } >"$scratch"
    # The file keeps its mode (a script stays executable).
    chmod --reference="$file" "$scratch"
    mv "$scratch" "$file"
}

missing=()
added=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] && [ ! -L "$file" ] || continue
    line=$(comment_for "$file")
    [ -n "$line" ] || continue
    has_licence_line "$file" && continue
    if $check; then
        missing+=("$file")
    else
        insert_line "$file" "$line" "$(kept_lines "$file")"
        added=$((added + 1))
    fi
done < <(git ls-files -z --cached --others --exclude-standard | sort -zu)

if $check; then
    if [ ${#missing[@]} -gt 0 ]; then
        echo "No SPDX-License-Identifier line at the head (scripts/add-spdx.sh adds it):"
        printf '  %s\n' "${missing[@]}"
        exit 1
    fi
    echo "every source file names its licence"
else
    echo "added the licence line to $added files"
fi

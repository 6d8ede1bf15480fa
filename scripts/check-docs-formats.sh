#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# A check that needs no build, run by CI before one: every format named in the table of formats
# in docs/converter.md is a name that the converter's sources hold (a string literal under
# converter/, its %1-style arguments standing for any text), and no format is named twice. The
# test gpsFormatsListedInHelpAndDocs (tst_converter) compares the table with the reader table
# itself, row by row and in order, once the converter is built; this check only finds a renamed
# or misspelt format minutes sooner.
# Usage: scripts/check-docs-formats.sh   (needs Python 3)
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - docs/converter.md converter <<'PY'
import pathlib, re, sys

docs, sources = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
lines = docs.read_text(encoding="utf-8").split("\n")
at = next((i for i, line in enumerate(lines) if line.endswith("Formats read:")), None)
if at is None:
    sys.exit(f"{docs}: no line ending in 'Formats read:'")
while at < len(lines) and not lines[at].startswith("|"):
    at += 1
names = []  # the first cell of each row, below the header and its rule
for line in lines[at + 2:]:
    if not line.startswith("|"):
        break
    names.append(line.split("|")[1].strip())
if not names:
    sys.exit(f"{docs}: no table of formats after 'Formats read:'")

literal = re.compile(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)')
patterns = set()
for path in sorted(sources.rglob("*")):
    if path.suffix in (".cpp", ".h"):
        for text in literal.findall(path.read_text(encoding="utf-8")):
            # A literal of arguments alone ("%1: %2") would stand for any name.
            if re.search(r"[A-Za-z]", re.sub(r"%\d", "", text)):
                patterns.add(re.sub(r"%\d", ".+", re.escape(text)))

failures = [f"{name!r} is named twice" for name in sorted({n for n in names if names.count(n) > 1})]
failures += [f"{name!r} is no format name in {sources}/" for name in names
             if not any(re.fullmatch(pattern, name) for pattern in patterns)]
if failures:
    print(f"{docs}, table of formats:", *failures, sep="\n  ")
    sys.exit(1)
print(f"{docs}: the {len(names)} formats of its table are named in {sources}/")
PY

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that every C++ file is formatted as .clang-format says (scripts/check-format.sh) and
# that clang-tidy, with the checks of .clang-tidy, finds nothing in the files a build compiles
# (scripts/check-tidy.sh). CI runs the two apart: the formatting first, before any build.
# Usage: scripts/check-style.sh [BUILD_DIR]   (a configured build, for its compile_commands.json;
#                                             default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh --style
scripts/check-format.sh
scripts/check-tidy.sh "${1:-build}"

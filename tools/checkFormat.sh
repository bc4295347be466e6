#!/usr/bin/env bash
# Fails when a C++ file of the tree is not as clang-format would write it.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.cpp' -o -name '*.h')
[ -z "$files" ] && exit 0
clang-format --dry-run --Werror $files
echo "format: clean"

#!/usr/bin/env bash
# Runs the whole-program fuzzer for a while: tools/fuzz.sh BUILD_DIR SECONDS [extra libFuzzer flags]
# The corpus grows in fuzz-corpus/ (not kept in git); tests/fuzz/seeds/ holds the seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
mkdir -p fuzz-corpus
"$build/tests/fuzz/fuzzProgram" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@" fuzz-corpus tests/fuzz/seeds

#!/usr/bin/env bash
# Runs the whole-program fuzzer for a while: tools/fuzz.sh BUILD_DIR SECONDS [extra libFuzzer flags]
# One fuzzing process per core (KORVELAN_FUZZ_JOBS sets another number); the run
# fails on the first crash, timeout or memory blow-up, leaving the input as
# crash-*, timeout-* or oom-* here. The corpus grows in fuzz-corpus/ (not kept
# in git); tests/fuzz/seeds/ holds the seeds (tools/makeFuzzSeeds.py writes them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
shift 2
jobs=${KORVELAN_FUZZ_JOBS:-$(nproc)}
mkdir -p fuzz-corpus
# An input of 4096 bytes holds a whole game's worth of events.
"$build/tests/fuzz/fuzzProgram" -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 \
  -ignore_ooms=0 -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=4096 \
  "$@" fuzz-corpus tests/fuzz/seeds

#!/usr/bin/env bash
# Runs one of the online tests with Node's test runner, against the server
# built here:  runNodeTest.sh SERVER TEST.mjs
# Skips (status 77) where Node.js or its packages cannot be had.
set -euo pipefail
export KORVELAN_SERVER=$1
cd "$(dirname "$0")"
if ! command -v node >/dev/null; then
  echo "runNodeTest: Node.js is not installed; not run"
  exit 77
fi
if [ ! -f node_modules/ws/package.json ]; then
  echo "runNodeTest: the packages of tests/online are not installed (npm ci there); not run"
  exit 77
fi
exec node --test --test-reporter=spec "$2"

#!/usr/bin/env bash
# Sets up, builds and runs every test (release build). Prints a summary: each failing test's output in
# full, then the totals; the whole logs stay in build/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
logs=build/logs
mkdir -p "$logs"

if ! cmake --preset release >"$logs/configure.log" 2>&1 || ! cmake --build --preset release >"$logs/build.log" 2>&1; then
  # the compiler's messages, without the build tool's progress lines
  cat "$logs/configure.log"
  grep -v -E '^\[[0-9]+/[0-9]+\] ' "$logs/build.log" || true
  echo "build failed (logs in $logs/)"
  exit 1
fi
echo "build: ok"

status=0
ctest --preset release -j"$(nproc)" --output-on-failure >"$logs/test.log" 2>&1 || status=$?
# The output of each test that did not pass, then the totals and the list of failures.
awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { failing = ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /Skipped/) }
  /^ +Start +[0-9]+: / { failing = 0; next }
  /^[0-9]+% tests passed/ { failing = 0; summary = 1 }
  failing || summary { print }
' "$logs/test.log"
[ "$status" -eq 0 ] || echo "tests failed (full log: $logs/test.log)"
exit "$status"

#!/usr/bin/env bash
# Builds the release preset's benchmark binary and runs it pinned to one core (when taskset is there):
# the library's table, then every figure beside its baseline from the same run. Writes the results as
# JSON to build/bench.json and the ratio table as Markdown to build/bench_table.md.
#   BENCH_CPU=N   the core to pin to (default 2, else the last one)
#   extra arguments go to the binary (e.g. --benchmark_filter=SceneLoad)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release -DCOMMANDO_BENCH=ON >/dev/null
cmake --build --preset release --target commando_bench

bin=./build/release/bench/commando_bench
args=(--benchmark_out=build/bench.json --benchmark_out_format=json --table_md=build/bench_table.md "$@")
pin=()
if command -v taskset >/dev/null 2>&1; then
  cpu=${BENCH_CPU:-2}
  if ! taskset -c "$cpu" true 2>/dev/null; then cpu=$(($(nproc) - 1)); fi
  pin=(taskset -c "$cpu")
  echo "bench: pinned to core $cpu"
else
  echo "bench: taskset not found, running unpinned"
fi
"${pin[@]}" "$bin" "${args[@]}"
echo "bench: wrote build/bench.json and build/bench_table.md"

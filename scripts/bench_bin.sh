# Sourced by the benchmark scripts: `bin` is BENCH_BIN, or else the release build, made first.
bin=${BENCH_BIN:-}
if [ -z "$bin" ]; then
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target commando
  bin=./build/release/commando
fi

#!/usr/bin/env bash
# Sets up, builds and runs every test (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j"$(nproc)"

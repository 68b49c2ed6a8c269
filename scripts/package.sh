#!/usr/bin/env bash
# Builds the Debian package from the tree (idempotent): installs what is missing, brings the release
# build up to date, and leaves build/package/commando_VERSION_ARCH.deb. CPack packs what
# `cmake --install` installs, from the release build as it stands.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
logs=build/logs
mkdir -p "$logs" build/package
if ! cmake --preset release >"$logs/configure.log" 2>&1 || ! cmake --build --preset release >"$logs/build.log" 2>&1; then
  cat "$logs/configure.log"
  grep -v -E '^\[[0-9]+/[0-9]+\] ' "$logs/build.log" || true
  echo "build failed (logs in $logs/)"
  exit 1
fi
rm -rf build/package/_CPack_Packages build/package/*.deb
if ! cpack --config build/release/CPackConfig.cmake -B build/package >"$logs/package.log" 2>&1; then
  cat "$logs/package.log"
  echo "packaging failed (log in $logs/package.log)"
  exit 1
fi
rm -rf build/package/_CPack_Packages
ls build/package/*.deb

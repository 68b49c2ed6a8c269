#!/usr/bin/env bash
# The desktop front end's start: the time from the program's start to its first frame shown (the menu,
# the world's textures made after it), in a virtual X server with Mesa's software OpenGL, pinned to two
# cores. Runs the window five times on a fresh save and settings (or BENCH_PRESET's) and prints the
# median of each figure: from before the program is started (the system loading its libraries
# included) and the program's own account of where the time went.
#   BENCH_CPUS=A,B   the cores to pin to (default 2,3)
#   BENCH_PRESET=P   the graphics preset in the settings file (low, medium, high; default: none, as a
#                    first start)
#   BENCH_BIN=PATH   the program to time (default: the release build, built first)
#   BENCH_RUNS=N     how many starts (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench_bin.sh
pin=()
if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "${BENCH_CPUS:-2,3}"); fi
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
outside=() inside=()
for ((i = 0; i < ${BENCH_RUNS:-5}; ++i)); do
  rm -rf "$work/config" "$work/save.db" "$work/frames.txt"
  mkdir -p "$work/config/commando"
  if [ -n "${BENCH_PRESET:-}" ]; then
    printf '[graphics]\npreset = "%s"\n' "$BENCH_PRESET" >"$work/config/commando/settings.toml"
  fi
  # The clock is read just before the program replaces the shell, inside the X server's run.
  XDG_CONFIG_HOME=$work/config "${pin[@]}" xvfb-run -a -s "-screen 0 1280x720x24" \
    bash -c 'date +%s%N >"$1/t0"; shift; exec "$@"' _ "$work" "$bin" play --window 1280x720 --frames 2 \
    --save "$work/save.db" --timing "$work/frames.txt" >/dev/null 2>&1
  t0=$(cat "$work/t0")
  shown=$(awk '/^# first frame shown at/ {print $6}' "$work/frames.txt")
  outside+=("$(awk -v a="$t0" -v b="$shown" 'BEGIN {printf "%.1f", (b * 1000 - a) / 1e6}')")
  inside+=("$(grep '^# first frame shown [0-9]' "$work/frames.txt" | sed 's/^# //')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }
printf 'start to the first frame shown   %s ms median of %s runs (%s)\n' "$(median "${outside[@]}")" \
  "${#outside[@]}" "$(printf '%s ' "${outside[@]}" | sed 's/ $//')"
printf 'the program'"'"'s own account      \n'
printf '  %s\n' "${inside[@]}"
printf 'machine load average             %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

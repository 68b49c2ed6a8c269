#!/usr/bin/env bash
# The desktop front end's benchmark: mission 34's fight drawn at 1280x720 in a virtual X server with
# Mesa's software OpenGL, vsync off, pinned to two cores. One game step per drawn frame (lockstep), so
# every frame carries a full step. Prints the frame figures and where the frame goes, and leaves the
# per-frame times in build/desktop_frames.txt.
#   BENCH_CPUS=A,B   the cores to pin to (default 2,3)
#   BENCH_PRESET=P   the graphics preset to draw at (low, medium, high; default: as lockstep runs, medium)
#   BENCH_BIN=PATH   the program to run (default: the release build, built first), so that an older
#                    build kept aside can take turns with the new one
#   BENCH_PASSES=N   split one frame in N into its passes, each waited for (default 8; 1 for every frame,
#                    as builds before --timing-passes did). The waits cost the software renderer a new
#                    batch each, which a player's frame does not pay: the frames between are as a player's.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench_bin.sh
mkdir -p build
frames=build/desktop_frames.txt
pin=()
if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "${BENCH_CPUS:-2,3}"); fi
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy
if [ -n "${BENCH_PRESET:-}" ]; then
  cfg=$(mktemp -d)
  trap 'rm -rf "$cfg"' EXIT
  mkdir -p "$cfg/commando"
  printf '[graphics]\npreset = "%s"\n' "$BENCH_PRESET" >"$cfg/commando/settings.toml"
  export XDG_CONFIG_HOME=$cfg
fi
passes=()
if [ "${BENCH_PASSES:-8}" != 1 ]; then passes=(--timing-passes "${BENCH_PASSES:-8}"); fi
"${pin[@]}" xvfb-run -a -s "-screen 0 1280x720x24" "$bin" play --window 1280x720 --no-vsync \
  --lockstep --script bench/mission34_fight.scn --timing "$frames" "${passes[@]}" >/dev/null
# Columns: frame_ms step_ms view_ms draw_ms present_ms steps scene_changed world_ms scene_ms shadow_ms opaque_ms
# sky_ms clear_ms (the world's passes: the clear and the shadow map, the opaque boxes, the sky, the transparent; draw = world + 2D;
# scene_ms the renderer's part of taking the view: a new scene's look, the step's bookkeeping); the fight is
# the last 1200. The frame's figures are over all of them; where the frame goes and the passes, over the
# split frames (world_ms above 0), whose draw_ms holds the renderer's work (in the others it is in present_ms).
data=$(grep -v '^#' "$frames" | tail -n +2)
fight=$(printf '%s\n' "$data" | tail -n 1200)
pct() { # column, fraction: that percentile of the fight
  printf '%s\n' "$fight" | awk -v c="$1" '{print $c}' | sort -g | awk -v q="$2" '{v[NR]=$1} END {i=int(NR*q); if (i<1) i=1; print v[i]}'
}
med=$(pct 1 0.5); p95=$(pct 1 0.95); s99=$(pct 2 0.99)
# The mission's load frame (the last one with a new scene): the whole frame, and the load's own work in it
# (the step that loads, the view's first read of the new scene, the renderer's rebuild for it).
load=$(printf '%s\n' "$data" | awk '$7 == 1 {v=$1} END {print v}')
own=$(printf '%s\n' "$data" | awk '$7 == 1 {v=sprintf("%.2f ms (step %.2f, view %.3f, renderer %.3f)", $2 + $3 + $9, $2, $3, $9)} END {print v}')
rss=$(awk '$2 == "VmRSS:" {print $3}' "$frames"); hwm=$(awk '$2 == "VmHWM:" {print $3}' "$frames")
printf '%s\n' "$fight" | awk -v med="$med" -v p95="$p95" -v s99="$s99" -v load="$load" -v own="$own" -v rss="$rss" -v hwm="$hwm" -v avg="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { n++; tf += $1; ts += $2 }
  $8 > 0 { m++; sf += $1; ss += $2; tv += $3; td += $4; tp += $5; tw += $8; tsh += $10; top += $11; tsk += $12; tcl += $13 }
  END {
    printf "frames in the fight          %d\n", n
    printf "median frame                 %.2f ms (%.0f frames per second)\n", med, 1000 / med
    printf "95th percentile frame        %.2f ms\n", p95
    printf "game step share of the frame %.2f %% (99th percentile step %.3f ms)\n", 100 * ts / tf, s99
    printf "scene load frame             %.2f ms whole; the load itself %s\n", load, own
    printf "resident memory              %.0f MB now, %.0f MB at peak\n", rss / 1024, hwm / 1024
    printf "machine load average         %s (1, 5, 15 minutes, at the end)\n", avg
    if (m == 0) m = sf = 1
    printf "where the frame goes         step %.1f %%, view %.1f %%, draw %.1f %% (world %.1f %%, 2D %.1f %%), present %.1f %% (%d split frames)\n", 100 * ss / sf, 100 * tv / sf, 100 * td / sf, 100 * tw / sf, 100 * (td - tw) / sf, 100 * tp / sf, m
    printf "the world passes (mean)     clear and shadow map %.2f ms, opaque %.2f ms, sky %.2f ms, transparent %.2f ms\n", tsh / m, top / m, tsk / m, tcl / m
  }'

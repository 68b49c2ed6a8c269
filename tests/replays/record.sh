#!/usr/bin/env bash
# Records the sessions the tests play back, and what `commando replay` prints for each. Run it after a
# change of the game's rules or content has made them differ (the tests say so), then review the diff
# of the .out files: it is what the change did to these sessions.
#   tests/replays/record.sh [path/to/commando]   (default: build/release/commando)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../../build/release/commando}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$here"

# A save that has come as far as mission M with C coins.
save_at() {
  rm -f "$work/save.db"
  "$bin" save --save "$work/save.db" set Unlocked_level "$1" >/dev/null
  "$bin" save --save "$work/save.db" set Cash "$2" >/dev/null
}

# From a fresh install: the splash, play, the level list, the store (coin videos, a purchase), the
# briefing, then mission 0 to its clear, with the health offer on the way.
"$bin" autoplay --quiet --missions 0 --record first_mission.rpl >/dev/null
# The alternate front end's menu and store, then mission 0.
"$bin" autoplay --quiet --frontend alternate --missions 0 --record alternate_menu.rpl >/dev/null
# An item mission (hack a terminal, take the item) to its clear.
save_at 20 1000
"$bin" autoplay --quiet --save "$work/save.db" --missions 20 --record item_mission.rpl >/dev/null
# The last mission with the starting pistol and long steps: lost, retried, then cleared.
save_at 34 0
"$bin" autoplay --quiet --save "$work/save.db" --missions 34 --dt 0.2 --max-tries 3 --record loss_and_retry.rpl >/dev/null

for f in *.rpl; do
  "$bin" replay "$f" >"${f%.rpl}.out"
done
ls -l "$here"

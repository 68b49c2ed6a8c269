#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a player's system would take it: what
# it holds, the launcher entry, the metadata and the package itself through their validators and
# lintian (an error fails; the rest is listed), then the game unpacked into a scratch root playing
# missions 0-2 from / with the content the package put there, the manual page, the completion.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh >/dev/null
version=$(sed -n 's/^project(commando VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
deb=build/package/commando_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package: $deb was not made"; exit 1; }
failures=0
fail() { echo "package: $*"; failures=$((failures + 1)); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What it holds.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/list"
for f in /usr/games/commando /usr/share/commando/missions/mission_00.toml /usr/share/commando/settings/ads.toml \
  /usr/share/applications/commando.desktop /usr/share/metainfo/org.example.commando.metainfo.xml \
  /usr/share/man/man6/commando.6.gz /usr/share/bash-completion/completions/commando \
  /usr/share/zsh/vendor-completions/_commando /usr/share/doc/commando/copyright \
  /usr/share/doc/commando/changelog.gz; do
  grep -qx "$f" "$scratch/list" || fail "$f is not in the package"
done
for s in 16 22 24 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${s}x${s}/apps/commando.png" "$scratch/list" || fail "no ${s}x${s} icon"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libsdl2-2.0-0 libsqlite3-0 libgl1 fonts-dejavu-core; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
for s in 16 22 24 32 48 64 128 256; do
  file "$root/usr/share/icons/hicolor/${s}x${s}/apps/commando.png" | grep -q "PNG image data, $s x $s," ||
    fail "the ${s}x${s} icon is not a $s by $s PNG"
done
zcat "$root/usr/share/doc/commando/changelog.gz" | head -1 | grep -q "^commando ($version) " ||
  fail "the changelog's top entry is not $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.example.commando.metainfo.xml" ||
  fail "the metadata's release is not $version"

# Its screenshots are the gallery's pictures.
for shot in $(grep -o '/gallery/[^<]*' "$root/usr/share/metainfo/org.example.commando.metainfo.xml"); do
  [ -f "docs$shot" ] || fail "the metadata shows docs$shot, which is not in the gallery"
done

# The validators and the linter.
desktop-file-validate "$root/usr/share/applications/commando.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.commando.metainfo.xml" ||
  fail "appstreamcli validate"
lintian --display-level '>=pedantic' "$deb" 2>/dev/null | tee "$scratch/lintian" | sed 's/^/  lintian: /'
grep -q '^E: ' "$scratch/lintian" && fail "lintian reports errors"

# Unpacked into a scratch root and run from /: it finds the content beside itself, and writes only in
# the player's own folders.
home=$scratch/home
mkdir -p "$home"
touch "$scratch/before"
game() {
  (cd / && env -u COMMANDO_CONTENT_DIR -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CONFIG_HOME HOME="$home" \
    "$root/usr/games/commando" "$@")
}
out=$(game autoplay --quiet --missions 0-2) || fail "autoplay --missions 0-2 exited $?"
grep -q "^total: 3 of 3 missions cleared" <<<"$out" || fail "autoplay did not clear missions 0-2: $out"
written=$(find "$root" -newer "$scratch/before")
[ -z "$written" ] || fail "written under the package's files: $written"
# It read the package's copy of the content: a fault put there is the one reported.
mission=$root/usr/share/commando/missions/mission_07.toml
echo "stray = 1" >>"$mission"
err=$(game content check 2>&1 >/dev/null) && fail "content check passed a faulty mission"
[[ $err == "$mission:"* ]] || fail "content check did not read $mission: $err"

# The manual page renders without a warning and names every command.
man_out=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/commando.6.gz" 2>"$scratch/man_err") ||
  fail "man -l failed"
[ ! -s "$scratch/man_err" ] || fail "man -l warns: $(cat "$scratch/man_err")"
for c in script autoplay save content replay play; do
  grep -q "commando $c" <<<"$man_out" || fail "the manual page lacks commando $c"
done
# Every option each command's --help lists is in the page, under that command.
for c in "" script autoplay save "save show" "save get" "save set" "save delete" content "content check" replay play; do
  section=$(awk -v head="   commando $c" '$0 == head { on = 1; next } /^   commando / || /^[A-Z]/ { on = 0 } on' <<<"$man_out")
  [ -n "$c" ] || section=$man_out
  # shellcheck disable=SC2086
  for o in $(game $c --help 2>&1 | grep -oE '^  (-[a-z],)?--[a-z-]+' | sed 's/.*--/--/'); do
    [ "$o" = --help ] || grep -q -- "$o" <<<"$section" || fail "the manual page lacks $o under 'commando $c'"
  done
done
grep -q 'XDG_DATA_HOME/commando/save.db' <<<"$man_out" || fail "the manual page does not say where the save is"

# The completion: commands, options, mission numbers, front ends.
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"
    read -ra COMP_WORDS <<<"$2"; [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
    _commando; echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/commando" "$1"
}
while IFS='|' read -r line want; do
  got=$(complete_line "$line")
  [ "$got" = "$want" ] || fail "completing '$line': '$got', not '$want'"
done <<'CASES'
commando au|autoplay
commando autoplay --fr|--frontend
commando play --frontend |classic alternate
commando autoplay --missions 3|3 30 31 32 33 34
commando save s|show set
commando autoplay --seed |
CASES
# zsh's own completion needs a terminal: here its builtins print what they were given (zsh narrows
# the candidates to the typed prefix itself).
complete_zsh() {
  zsh -f -c 'compadd() { [[ $1 == -- ]] && shift; print -r -- "$@"; }
    _describe() { local -a all; all=("${(@P)${@[-1]}}"); print -r -- ${all%%:*}; }
    _files() { print -r -- "<files $*>"; }
    _message() { print -r -- "<typed>"; }
    words=(${=2}); [[ $2 == *" " ]] && words+=(""); CURRENT=${#words}
    source "$1"' _ "$root/usr/share/zsh/vendor-completions/_commando" "$1" 2>&1
}
while IFS='|' read -r line want; do
  got=$(complete_zsh "$line")
  [ "$got" = "$want" ] || fail "zsh completing '$line': '$got', not '$want'"
done <<'CASES'
commando au|script autoplay save content replay play
commando save --save x |show get set delete
commando play --frontend |classic alternate
commando autoplay --missions |0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34
commando play --screenshot |<files -/>
commando autoplay --seed |<typed>
CASES

if ((failures)); then
  echo "package: $failures check(s) failed"
  exit 1
fi
echo "package: $deb passed every check"

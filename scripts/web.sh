#!/usr/bin/env bash
# The browser build: Debian's emscripten, and SDL2, Dear ImGui and SQLite built for wasm from Debian's
# source packages of the same suite (the compiler's own SDL2 port cannot be fetched).
#   scripts/web.sh           build, then serve build/web/site on 127.0.0.1 (prints the address)
#   scripts/web.sh setup     install the Debian packages and the npm packages the web build and tests need
#   scripts/web.sh deps      build the libraries into the cache (once; $COMMANDO_WEB_DEPS, default build/web-deps)
#   scripts/web.sh build     setup, deps, then the node command and the site
#   scripts/web.sh test      build, then the node parity tests and the browser tests
#   scripts/web.sh ci        the same, quietly: the build's log only when it fails
#   scripts/web.sh serve     serve what was built ($PORT, default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
deps=${COMMANDO_WEB_DEPS:-$root/build/web-deps}
jobs=${JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
# Debian's emscripten finds its acorn in Debian's node folder, which another node build does not search.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

setup() {
  local packages=(emscripten nodejs ninja-build cmake dpkg-dev tcl chromium
                  libtomlplusplus-dev libcli11-dev libfmt-dev libglm-dev libstb-dev fonts-dejavu-core)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm comes with some node builds and apart with Debian's
  command -v npm >/dev/null || missing+=(npm)
  if ((${#missing[@]})); then
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if [ ! -d web/node_modules/puppeteer-core ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# The source packages, once: a deb-src line for the suite this machine runs, then `apt-get source`.
sources() {
  local src=$deps/src
  mkdir -p "$src"
  if ls "$src"/libsdl2-*/CMakeLists.txt "$src"/imgui-*/imgui.cpp "$src"/sqlite3-*/configure >/dev/null 2>&1; then
    return
  fi
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local list=/etc/apt/sources.list.d/commando-web-src.sources
  if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
    as_root tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
  fi
  (cd "$src" && apt-get source -qq libsdl2 imgui sqlite3 >/dev/null 2>&1)
}

build_deps() {
  [ -f "$deps/.done" ] && return
  sources
  local src=$deps/src prefix=$deps
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$deps/work"

  echo "== web deps: SDL2"
  local sdl
  sdl=$(ls -d "$src"/libsdl2-*/)
  emcmake cmake -S "$sdl" -B "$deps/work/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$deps/work/sdl2.log" 2>&1
  cmake --build "$deps/work/sdl2" -j"$jobs" >>"$deps/work/sdl2.log" 2>&1
  cmake --install "$deps/work/sdl2" >>"$deps/work/sdl2.log" 2>&1

  echo "== web deps: SQLite"
  local sql
  sql=$(ls -d "$src"/sqlite3-*/)
  mkdir -p "$deps/work/sqlite"
  (cd "$deps/work/sqlite" && "$sql/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1)
  # no threads in the page, no extensions to load
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
    -c "$deps/work/sqlite/sqlite3.c" -o "$deps/work/sqlite/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/work/sqlite/sqlite3.o"
  cp "$deps/work/sqlite/sqlite3.h" "$prefix/include/"

  echo "== web deps: Dear ImGui"
  local imgui objs=()
  imgui=$(ls -d "$src"/imgui-*/)
  mkdir -p "$deps/work/imgui" "$prefix/include/imgui/backends"
  local f
  for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo backends/imgui_impl_sdl backends/imgui_impl_opengl3; do
    em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui" -I"$prefix/include/SDL2" \
      -c "$imgui/$f.cpp" -o "$deps/work/imgui/$(basename "$f").o" &
    objs+=("$deps/work/imgui/$(basename "$f").o")
  done
  wait
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$imgui"/*.h "$prefix/include/imgui/"
  cp "$imgui"/backends/*.h "$prefix/include/imgui/backends/"

  echo "== web deps: header-only libraries from Debian's packages"
  # the same headers the native build uses; fmt and toml++ in their header-only forms
  local d
  for d in toml++ CLI fmt glm stb; do
    ln -sfn "/usr/include/$d" "$prefix/include/$d"
  done
  printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' >"$deps/work/stb.c"
  emcc -O2 -I/usr/include/stb -c "$deps/work/stb.c" -o "$deps/work/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$deps/work/stb.o"
  touch "$deps/.done"
}

build() {
  setup
  build_deps
  COMMANDO_WEB_DEPS=$deps cmake --preset web >build/web-configure.log 2>&1 || { cat build/web-configure.log; exit 1; }
  cmake --build --preset web -j"$jobs"
}

serve() {
  local port=${PORT:-8080}
  echo "Open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
  exec node web/serve.js build/web/site "$port"
}

case ${1:-} in
  setup) setup ;;
  deps) setup; build_deps ;;
  build) build ;;
  test) build; (cd web && npm test) ;;
  ci)
    mkdir -p build/logs
    if ! build >build/logs/web-build.log 2>&1; then
      grep -v -E '^\[[0-9]+/[0-9]+\] ' build/logs/web-build.log
      echo "web build failed (log in build/logs/web-build.log)"
      exit 1
    fi
    echo "web build: ok"
    status=0
    (cd web && node --test --test-reporter=tap tests/) >build/logs/web-test.log 2>&1 || status=$?
    # the failures in full, then node's totals
    if [ "$status" -ne 0 ]; then grep -v -E '^ *ok ' build/logs/web-test.log; else tail -8 build/logs/web-test.log; fi
    exit "$status"
    ;;
  serve) serve ;;
  "") build; serve ;;
  *) echo "usage: scripts/web.sh [setup|deps|build|test|serve]" >&2; exit 2 ;;
esac

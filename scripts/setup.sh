#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need (idempotent), as root or through sudo.
set -euo pipefail
packages=(build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libtomlplusplus-dev libcli11-dev
          libfmt-dev sqlite3 git
          # the desktop front end: window and input, OpenGL 3.3 core through Mesa, the interface
          # toolkit (its SDL2 and OpenGL3 back ends are in the library), maths, image writing, fonts
          libsdl2-dev libgl-dev libimgui-dev libglm-dev libstb-dev libxtst-dev libgl1-mesa-dri
          libglx-mesa0 fonts-dejavu-core
          # the window tests: a virtual X server
          xvfb xauth
          # the Debian package (scripts/package.sh) and its checks: CPack's dependency scan, the package
          # linter, the launcher entry and metadata validators, the manual page reader, shell completion
          dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion zsh)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

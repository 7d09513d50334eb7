#!/usr/bin/env bash
# Installs the Debian packages Quelm builds and tests with, when any is missing, and the German locale that
# the locale tests run under.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libopenal-dev libenet-dev libvorbis-dev libgtk-3-dev xvfb xauth x11-utils imagemagick libgl1-mesa-dri locales desktop-file-utils fonts-dejavu-core fonts-dejavu-extra adwaita-icon-theme)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_locale=0
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale=1
[ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ] && exit 0

# Root runs apt-get itself; anyone else needs sudo (which drops DEBIAN_FRONTEND unless passed through env).
run=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    [ ${#missing[@]} -eq 0 ] || echo "deps.sh: missing packages: ${missing[*]}" >&2
    [ $need_locale -eq 0 ] || echo "deps.sh: missing the de_DE.UTF-8 locale" >&2
    echo "deps.sh: not root and no sudo: install them as root, then run this again" >&2
    exit 1
  fi
  run=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${run[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

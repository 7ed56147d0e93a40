#!/usr/bin/env bash
# Installs the Debian packages Tintora needs, only when something is missing.
# Usage: scripts/install-deps.sh [run|test|fuzz]   (run: build and start; test: also tests and benchmarks)
set -euo pipefail

what="${1:-test}"

packages=(g++ cmake ninja-build pkg-config ccache libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev zlib1g-dev libsdl2-dev)
case "$what" in
  run) ;;
  # imagemagick: an independent reader and writer of image files, used only by tests; xvfb and
  # xdotool: the whole-program tests run the program on a private X server and drive it.
  test) packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev imagemagick xvfb xdotool) ;;
  fuzz) packages+=(clang libclang-rt-dev googletest libgtest-dev libgmock-dev libbenchmark-dev) ;;
  *) echo "unknown package set: $what" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and no sudo to install them; please install them as root." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

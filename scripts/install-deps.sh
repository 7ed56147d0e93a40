#!/usr/bin/env bash
# Installs the Debian packages Tintora needs, only when something is missing.
# Usage: scripts/install-deps.sh [run|test|fuzz]   (run: build and start; test: also tests and benchmarks)
set -euo pipefail

what="${1:-test}"

# libfreetype-dev: text is rasterised with FreeType; libfontconfig-dev: system fonts are found by face
# name; fonts-liberation2: the source of the bundled interface faces in resources/fonts; libcairo2-dev
# and libcups2-dev: printing draws the page into a PDF and hands it to a printer. libsodium-dev: a
# downloaded update runs only with a valid Ed25519 signature by the update key. libseccomp-dev: the
# helper that decodes TIFF pictures closes itself in a seccomp filter (its static archive serves the
# statically linked helper of optimised builds).
packages=(g++ cmake ninja-build pkg-config ccache libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev zlib1g-dev libsdl2-dev libx11-dev libxi-dev libfreetype-dev libfontconfig-dev fonts-liberation2 libcairo2-dev libcups2-dev libsodium-dev libseccomp-dev)
case "$what" in
  run) ;;
  # imagemagick: an independent reader and writer of image files, used only by tests; xvfb and
  # xdotool: the whole-program tests run the program on a private X server and drive it; xauth:
  # xvfb-run, for unit tests that need a display. desktop-file-utils and shared-mime-info check the
  # installed desktop entry and painting file type.
  # locales: a locale with a decimal comma (de_DE.UTF-8), so the tests can show that numbers are
  # written the same whatever the process locale. libmypaint-dev: a brush library the tool benchmarks
  # time beside the painting tools, and libpixman-1-dev: a pixel library the renderer and view drawing
  # benchmarks time in the same run (bench/ only; the program never links either).
  test) packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev imagemagick xvfb xauth xdotool locales desktop-file-utils shared-mime-info libmypaint-dev libpixman-1-dev) ;;
  fuzz) packages+=(clang libclang-rt-dev googletest libgtest-dev libgmock-dev libbenchmark-dev) ;;
  *) echo "unknown package set: $what" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

test_locale=de_DE.UTF-8
need_locale=false
if [ "$what" = test ] && ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  need_locale=true
fi
[ ${#missing[@]} -eq 0 ] && ! $need_locale && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing: ${missing[*]} ${test_locale}; no sudo to install them; please run this script as root." >&2
  exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if $need_locale; then
  echo "Generating the locale $test_locale"
  # Enabled in /etc/locale.gen, so a later locale-gen (an update of the locales package) keeps it.
  entry='de_DE\.UTF-8 UTF-8'
  if grep -qE "^[[:space:]]*#[[:space:]]*$entry" /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i -E "s/^[[:space:]]*#[[:space:]]*($entry)/\\1/" /etc/locale.gen
  elif ! grep -qE "^[[:space:]]*$entry" /etc/locale.gen 2>/dev/null; then
    echo "$test_locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen >/dev/null
fi

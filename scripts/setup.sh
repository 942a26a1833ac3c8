#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again:
# when everything is there it does nothing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libsdl2-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev libwebp-dev libimagequant-dev
  libavif-dev libheif-dev libjxl-dev libraw-dev liblcms2-dev
  libavif-bin libheif-examples libjxl-tools webp apngasm
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick openbox
  attr desktop-file-utils xdg-utils librsvg2-bin libglib2.0-bin libx11-dev libxi-dev
  valgrind clang-format
  libglib2.0-dev libexiv2-dev
  libseccomp-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e lock -e partial)" ]; then
  $sudo apt-get update -qq
fi
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

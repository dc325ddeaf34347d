#!/usr/bin/env bash
# Installs every system package that building, testing and running the demo need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache git clang lld libclang-rt-14-dev
  # the layering check (scripts/check_layers.py)
  python3
  # libraries
  libopencv-dev libopencv-contrib-dev
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng
  nlohmann-json3-dev libfmt-dev libspdlog-dev libpcre2-dev libicu-dev
  libcurl4-openssl-dev libcpp-httplib-dev
  libcli11-dev  # command lines of the programs
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libx11-dev libxtst-dev libxext-dev libxcomposite-dev libxrandr-dev
  # fonts drawn by the simulated game
  fonts-inconsolata fonts-dejavu-core
  # X11 tests and the watched demo
  xvfb openbox x11-utils x11-xserver-utils xdotool
  # Windows back end: cross compiler and Wine
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run this script as root (sudo is not installed)" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing brokvine needs.
# Idempotent: when everything is already there it only asks dpkg and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl
  libbrotli-dev libpcre2-dev libunwind-dev libdw-dev
  # openbox: a small window manager for the tests of where windows go.
  libx11-dev libxtst-dev xvfb xauth openbox
  # fonts-droid-fallback: the glyphs of other scripts (CJK) in names;
  # xdg-utils: xdg-open, which hands the report and the help page to the
  # default browser.
  chromium fonts-dejavu-core fonts-liberation fonts-droid-fallback xdg-utils
  libgumbo-dev libxml2-dev python3.11-doc
  clang-format ca-certificates mold
  # clang with its runtime libraries (libFuzzer, the sanitizers): the fuzz
  # targets of scripts/fuzz.sh.
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

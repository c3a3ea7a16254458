#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the demonstration need.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev zlib1g-dev libdeflate-dev nettle-dev libcurl4-openssl-dev libfltk1.3-dev
  zip unzip python3 hyperfine time
  7zip libarchive-tools
  clang-14 libclang-rt-14-dev llvm-14
  # Fuzzing seeds only: the test archives of Go's and Python's ZIP readers (data, not code).
  golang-1.19-src libpython3.11-testsuite
  xvfb
  xdotool x11-apps imagemagick
  runit
  duktape-dev
  libcpp-httplib-dev
  nginx apache2 curl
  groff-base man-db
  chromium chromium-driver python3-selenium
  wrk php-fpm
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

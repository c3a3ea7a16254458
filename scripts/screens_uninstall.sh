#!/usr/bin/env bash
# Takes the uninstaller's screenshots for docs/screens: the GUI test drives the installed
# Uninstall on an Xvfb display of its own and saves each page as it passes. Needs the test
# build (bash scripts/test.sh, or cmake --build build-test and its installation).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screens
cmake --install build-test --prefix build-test/test-install >/dev/null
QUARNIX_SCREENS_DIR=$PWD/docs/screens \
  build-test/uninstaller/uninstaller_test --gtest_filter='UninstallGuiTest.*'

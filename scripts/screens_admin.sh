#!/usr/bin/env bash
# Takes the administration pages' screenshots for docs/screens: the browser test drives the
# pages in headless Chromium through the installed quarnix-web and saves each page as it
# passes. Needs the test build (bash scripts/test.sh, or cmake --build build-test).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screens
cmake --install build-test --prefix build-test/test-install >/dev/null
QUARNIX_ADMIN_SCREENS=$PWD/docs/screens \
  build-test/admin_component/admin_site_test --gtest_filter='AdminSiteTest.InHeadlessChromium'

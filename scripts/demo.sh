#!/usr/bin/env bash
# Sets everything up and demonstrates the suite on its embedded defaults: an installation
# folder and a registry under demo/, driven through the installed command-line programs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF -DQUARNIX_BENCH=OFF >/dev/null
cmake --build "$build"

demo=$PWD/demo
rm -rf "$demo"
mkdir -p "$demo"
cmake --install "$build" --prefix "$demo/install" >/dev/null
export QUARNIX_REGISTRY=$demo/registry.db
export PATH=$demo/install/bin:$PATH

bash scripts/demo_steps.sh "$demo"

#!/usr/bin/env bash
# Measures QelQuarnixBox's calls through the automation layer and prints the figures that
# docs/benchmarks.md records: GetRegVal, Write of one site's folder and Login, on an
# installation whose WebSite.ini holds 1,000 sites (Google Benchmark, medians of 10 runs).
#   usage: scripts/bench_admin.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-admin-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" --target admin_bench -j2
"$build/bench/admin_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

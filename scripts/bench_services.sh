#!/usr/bin/env bash
# Measures QuarnixBox's GetServiceStatus against a real runsvdir and the update fetch from
# Login to its last Admin.ini write against a local HTTP server, both through CreateObject and
# calls by name from an administration page, and prints the figures docs/benchmarks.md records
# (Google Benchmark, medians of 10 runs). Needs runit (scripts/install-deps.sh).
#   usage: scripts/bench_services.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-services-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" --target admin_service_bench -j2
"$build/bench/admin_service_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

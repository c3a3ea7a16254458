#!/usr/bin/env bash
# Measures the setup helper and the installer and prints the figures docs/benchmarks.md records:
# AddToINI for QelZIP through setup/Quarnix.so on an Admin.ini that lists the twelve components
# (Google Benchmark), and `quarnix-setup --unattended` as a whole process (hyperfine), both on a
# release build.
#   usage: scripts/bench_setup.sh [RUNS]      (RUNS for hyperfine, default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-30}

build=build-setup-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" -j2   # everything: the installation needs every program

echo "== AddToINI for QelZIP, twelve components listed"
"$root/$build/bench/setup_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

work=$root/$build/setup-bench
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/install" >/dev/null
printf 'bench-admin-pass\n' > "$work/password"
printf '[Setup]\nAdminPasswordFile=%s\nAdminPages=1\nApplicationsFolder=%s\n' \
  "$work/password" "$work/applications" > "$work/answers.ini"
export QUARNIX_REGISTRY=$work/registry.db
echo "== quarnix-setup --unattended, a whole installation (again over the same one)"
hyperfine --warmup 2 --runs "$runs" \
  "'$work/install/bin/quarnix-setup' --unattended '$work/answers.ini'"

echo "== quarnix-setup --unattended, a first installation each time"
cp Examples/ASP/index.htm "$work/skeleton.htm"
hyperfine --warmup 1 --runs "$runs" \
  --prepare "rm -rf '$work/registry.db'* '$work/install/Admin.ini' '$work/install/WebSite.ini' '$work/install/WebServer.ini' '$work/applications'; cp '$work/skeleton.htm' '$work/install/Examples/ASP/index.htm'; cp '$work/skeleton.htm' '$work/install/Examples/CF/index.htm'" \
  "'$work/install/bin/quarnix-setup' --unattended '$work/answers.ini'"

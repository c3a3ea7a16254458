#!/usr/bin/env bash
# Measures QelZIP's List of a one-entry archive and prints the figures docs/benchmarks.md
# records: in process through CreateObject and IDispatch, and on one kept object (Google
# Benchmark); and `qelzip list` as a whole process beside `unzip -l` on the same archive
# (hyperfine), with qelzip run from an installed copy registered with regsvr32.
#   usage: scripts/bench_qelzip.sh [RUNS]      (RUNS per hyperfine command, default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-200}

build=build-qelzip-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" --target qelzip_bench qelzip regsvr32 QelZIP quarnix-reg \
  quarnix_platform_request -j2

results=$root/$build/qelzip-results
install_dir=$results/install
rm -rf "$results"
mkdir -p "$results"
cmake --install "$build" --prefix "$install_dir" >/dev/null
export QUARNIX_REGISTRY=$results/registry.db
"$install_dir/bin/regsvr32" -s "$install_dir/DLLs/QelZIP.so"

printf 'one entry\n' >"$results/a.txt"
"$install_dir/bin/qelzip" zip --zipfile "$results/one.zip" --use-path 0 --add "$results/a.txt"
# Both listers must see the one entry before they are timed.
listed=$("$install_dir/bin/qelzip" list --zipfile "$results/one.zip")
[[ $listed == a.txt$'\t'* ]]
[[ $(unzip -l "$results/one.zip") == *" a.txt"* ]]

echo "== List in process (median of 10 repetitions)"
"$build/bench/qelzip_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/qelzip_bench.json" --benchmark_out_format=json

echo "== qelzip list against unzip -l, whole processes"
hyperfine --style basic --warmup 20 --runs "$runs" -N --export-json "$results/list.json" \
  -n "unzip -l" "unzip -l $results/one.zip" \
  -n "qelzip list" "$install_dir/bin/qelzip list --zipfile $results/one.zip"

echo "== Summary"
python3 - "$results" <<'PY'
import json, sys
results = sys.argv[1]
medians = {b["run_name"]: b["real_time"] / 1000 for b in
           json.load(open(f"{results}/qelzip_bench.json"))["benchmarks"]
           if b.get("aggregate_name") == "median"}
for name, micros in medians.items():
    print(f"{name}: median {micros:.1f} µs per call")
created = medians["BM_ListOneEntryThroughCreateObject/repeats:10"]
kept = medians["BM_ListOneEntryOnOneObject/repeats:10"]
print(f"CreateObject road / kept object: {created / kept:.2f}")
runs = {r["command"]: r for r in json.load(open(f"{results}/list.json"))["results"]}
ours, peer = runs["qelzip list"], runs["unzip -l"]
print(f"qelzip list: median {ours['median'] * 1000:.2f} ms (mean {ours['mean'] * 1000:.2f} ± {ours['stddev'] * 1000:.2f})")
print(f"unzip -l:    median {peer['median'] * 1000:.2f} ms (mean {peer['mean'] * 1000:.2f} ± {peer['stddev'] * 1000:.2f})")
print(f"time ratio qelzip / unzip: {ours['median'] / peer['median']:.2f} (median)")
PY

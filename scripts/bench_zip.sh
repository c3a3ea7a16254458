#!/usr/bin/env bash
# Measures the ZIP engine beside Info-ZIP on one corpus of about 200 MB (text, random
# binary, already compressed data, 20,000 small files) and prints the figures that
# docs/benchmarks.md records: create and extract times and sizes as ratios (hyperfine), open
# and list of 65,535 entries (Google Benchmark), and peak memory for a 1 GB entry.
#   usage: scripts/bench_zip.sh [RUNS]      (RUNS per hyperfine command, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}

build=build-h7-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" --target zip_bench quarnix_zip_tool -j2
tool=$root/$build/bench/quarnix_zip_tool

corpus=$root/$build/corpus
if [ ! -f "$corpus/.complete" ]; then
  rm -rf "$corpus"
  echo "Writing the corpus to $corpus"
  python3 scripts/zip_corpus.py "$corpus"
  touch "$corpus/.complete"
fi
results=$root/$build/zip-results
rm -rf "$results"
mkdir -p "$results"
inputs="text binary compressed small"

cd "$corpus"
echo "== Creating an archive of the corpus (default level)"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$results/create.json" \
  --prepare "rm -f $results/infozip.zip" --prepare "rm -f $results/quarnix.zip" \
  -n "Info-ZIP zip -r" "zip -q -r $results/infozip.zip $inputs" \
  -n "quarnix create" "$tool create $results/quarnix.zip $inputs"

echo "== Extracting the Info-ZIP archive"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$results/extract.json" \
  --prepare "rm -rf $results/out" \
  -n "Info-ZIP unzip" "unzip -q $results/infozip.zip -d $results/out" \
  -n "quarnix extract" "$tool extract $results/infozip.zip $results/out"

# Check that the engine's archive holds the corpus: Info-ZIP tests it.
unzip -tq "$results/quarnix.zip"

echo "== Opening and listing 65,535 entries"
"$root/$build/bench/zip_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/zip_bench.json" --benchmark_out_format=json

echo "== Peak memory and time for one 1 GB entry"
big=$corpus/big
if [ ! -f "$big/big.bin" ]; then
  mkdir -p "$big"
  python3 "$root/scripts/zip_corpus.py" --big "$big/big.bin" 1024
fi
# Wall time and peak resident memory of one command, from GNU time (which forks: a child of
# Python would report the interpreter's own memory as its peak).
peak() {
  local what=$1
  shift
  /usr/bin/time -o "$results/peak.txt" -f "$what: %e s, CPU %U s user + %S s system, peak resident %M kB" "$@"
  tee -a "$results/memory.txt" < "$results/peak.txt"
}
cd "$big"
rm -rf "$results/big-out" "$results/big-infozip.zip" "$results/big-quarnix.zip"
peak "quarnix create" "$tool" create "$results/big-quarnix.zip" big.bin
peak "Info-ZIP zip" zip -q "$results/big-infozip.zip" big.bin
peak "quarnix extract" "$tool" extract "$results/big-quarnix.zip" "$results/big-out"
cmp big.bin "$results/big-out/big.bin"
rm -rf "$results/big-out"
peak "Info-ZIP unzip" unzip -q "$results/big-quarnix.zip" -d "$results/big-out"
cmp big.bin "$results/big-out/big.bin"
rm -rf "$results/big-out"

echo "== Summary"
python3 - "$results" <<'PY'
import json, os, sys
results = sys.argv[1]
def times(name):
    runs = {r["command"]: r for r in json.load(open(f"{results}/{name}.json"))["results"]}
    return runs
create, extract = times("create"), times("extract")
# On a shared machine the wall-clock time carries other programs' load; the CPU time (user +
# system) of the command itself is printed beside it.
def line(what, ours, peer):
    o, p = ours["mean"], peer["mean"]
    o_cpu, p_cpu = ours["user"] + ours["system"], peer["user"] + peer["system"]
    print(f"{what}: quarnix {o:.2f} s ± {ours['stddev']:.2f}, peer {p:.2f} s ± {peer['stddev']:.2f},"
          f" time ratio {o / p:.3f} (median {ours['median'] / peer['median']:.3f},"
          f" minimum {ours['min'] / peer['min']:.3f}); CPU quarnix {o_cpu:.2f} s, peer {p_cpu:.2f} s,"
          f" ratio {o_cpu / p_cpu:.3f}")
line("create", create["quarnix create"], create["Info-ZIP zip -r"])
line("extract", extract["quarnix extract"], extract["Info-ZIP unzip"])
ours, peer = os.path.getsize(f"{results}/quarnix.zip"), os.path.getsize(f"{results}/infozip.zip")
print(f"size: quarnix {ours} bytes, Info-ZIP {peer} bytes, ratio {ours / peer:.4f}")
for b in json.load(open(f"{results}/zip_bench.json"))["benchmarks"]:
    if b.get("aggregate_name") in ("mean", "median"):
        print(f"{b['name']}: {b['real_time']:.2f} {b['time_unit']}")
print(open(f"{results}/memory.txt").read(), end="")
PY

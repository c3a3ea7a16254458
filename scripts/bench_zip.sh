#!/usr/bin/env bash
# Measures the ZIP engine beside its peers (Info-ZIP zip/unzip, 7-Zip with two threads,
# bsdtar, Python's zipfile) on one corpus of about 200 MB (text, random binary, already
# compressed data, 20,000 small files), every peer in the same run, and prints the figures that
# docs/benchmarks.md records: create and extract times, CPU times and sizes as ratios to
# Info-ZIP (hyperfine; each extraction into a new file system), open and list of 65,535
# entries (Google Benchmark), and peak memory for the corpus and for a 1 GB entry. Run as root:
# extracting mounts a file system image.
#   usage: scripts/bench_zip.sh [RUNS [WARMUP]]   (per hyperfine command, default 5 and 1)
#   BIG_PEERS=0 leaves Info-ZIP out of the 1 GB entry's figures (it takes minutes on a busy
#   machine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}
warmup=${2:-1}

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
out=$results/out
unmount_out() { if mountpoint -q "$out"; then umount "$out"; fi; }
unmount_out  # left by an interrupted run
rm -rf "$results"
mkdir -p "$results"
inputs="text binary compressed small"

cd "$corpus"
# Python's command line stores without compressing; this deflates at zlib's default level.
python_zip="import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as archive:
    for top in sys.argv[2:]:
        for folder, folders, files in os.walk(top):
            archive.write(folder)
            for name in files: archive.write(os.path.join(folder, name))"
printf '%s\n' "$python_zip" > "$results/python_zip.py"

echo "== Creating an archive of the corpus (default level)"
hyperfine --style basic --warmup "$warmup" --runs "$runs" --export-json "$results/create.json" \
  --prepare "rm -f $results/infozip.zip" --prepare "rm -f $results/quarnix.zip" \
  --prepare "rm -f $results/7zip.zip" --prepare "rm -f $results/bsdtar.zip" \
  --prepare "rm -f $results/python.zip" \
  -n "Info-ZIP zip -r" "zip -q -r $results/infozip.zip $inputs" \
  -n "quarnix create" "$tool create $results/quarnix.zip $inputs" \
  -n "7-Zip, 2 threads" "7zz a -tzip -mmt=2 -bso0 -bsp0 $results/7zip.zip $inputs" \
  -n "bsdtar" "bsdtar --format zip -cf $results/bsdtar.zip $inputs" \
  -n "Python zipfile" "python3 $results/python_zip.py $results/python.zip $inputs"

echo "== Extracting the Info-ZIP archive"
# Each run extracts into a new ext4 file system of its own, made before the run (untimed): ext4
# creates files slowly right after a large deletion (it scans the inodes freed recently), so in
# one shared folder whichever command followed a deletion lost, and the order of the commands
# decided the ratios. The image lies in memory and everything else is synced first, so no run
# waits on the disk for another's writes.
image=$(mktemp /dev/shm/quarnix-extract-XXXXXX.img)
trap 'unmount_out; rm -f "$image"' EXIT
fresh="umount $out 2>/dev/null; truncate -s 0 $image && truncate -s 1G $image &&
  mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 $image && mkdir -p $out &&
  mount -o loop $image $out && sync"
hyperfine --style basic --warmup "$warmup" --runs "$runs" --export-json "$results/extract.json" \
  --prepare "$fresh" \
  -n "Info-ZIP unzip" "unzip -q $results/infozip.zip -d $out" \
  -n "quarnix extract" "$tool extract $results/infozip.zip $out" \
  -n "7-Zip, 2 threads" "7zz x -y -mmt=2 -bso0 -bsp0 -o$out $results/infozip.zip" \
  -n "bsdtar" "bsdtar -xf $results/infozip.zip -C $out" \
  -n "Python zipfile" "python3 -m zipfile -e $results/infozip.zip $out"
unmount_out

# Check that the engine's archive holds the corpus: Info-ZIP tests it.
unzip -tq "$results/quarnix.zip"

# Wall time and peak resident memory of one command, from GNU time (which forks: a child of
# Python would report the interpreter's own memory as its peak).
peak() {
  local what=$1
  shift
  /usr/bin/time -o "$results/peak.txt" -f "$what: %e s, CPU %U s user + %S s system, peak resident %M kB" "$@"
  tee -a "$results/memory.txt" < "$results/peak.txt"
}

echo "== Peak memory for the corpus"
rm -f "$results/peak-quarnix.zip"
rm -rf "$results/out"
peak "quarnix create, corpus" "$tool" create "$results/peak-quarnix.zip" $inputs
peak "quarnix extract, corpus" "$tool" extract "$results/infozip.zip" "$results/out"
rm -rf "$results/out" "$results/peak-quarnix.zip"

echo "== Opening and listing 65,535 entries"
"$root/$build/bench/zip_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/zip_bench.json" --benchmark_out_format=json

echo "== Peak memory and time for one 1 GB entry"
big=$corpus/big
if [ ! -f "$big/big.bin" ]; then
  mkdir -p "$big"
  python3 "$root/scripts/zip_corpus.py" --big "$big/big.bin" 1024
fi
cd "$big"
rm -rf "$results/big-out" "$results/big-infozip.zip" "$results/big-quarnix.zip"
peak "quarnix create" "$tool" create "$results/big-quarnix.zip" big.bin
[ "${BIG_PEERS:-1}" = 0 ] || peak "Info-ZIP zip" zip -q "$results/big-infozip.zip" big.bin
peak "quarnix extract" "$tool" extract "$results/big-quarnix.zip" "$results/big-out"
cmp big.bin "$results/big-out/big.bin"
rm -rf "$results/big-out"
if [ "${BIG_PEERS:-1}" != 0 ]; then
  peak "Info-ZIP unzip" unzip -q "$results/big-quarnix.zip" -d "$results/big-out"
  cmp big.bin "$results/big-out/big.bin"
  rm -rf "$results/big-out"
fi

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
    print(f"{what}: quarnix {o:.2f} s ± {ours['stddev'] or 0:.2f}, peer {p:.2f} s ± {peer['stddev'] or 0:.2f},"
          f" time ratio {o / p:.3f} (median {ours['median'] / peer['median']:.3f},"
          f" minimum {ours['min'] / peer['min']:.3f}); CPU quarnix {o_cpu:.2f} s, peer {p_cpu:.2f} s,"
          f" ratio {o_cpu / p_cpu:.3f}")
sizes = {"quarnix create": "quarnix", "Info-ZIP zip -r": "infozip", "7-Zip, 2 threads": "7zip",
         "bsdtar": "bsdtar", "Python zipfile": "python"}
base_create, base_extract = create["Info-ZIP zip -r"], extract["Info-ZIP unzip"]
base_size = os.path.getsize(f"{results}/infozip.zip")
print("| Tool | create | CPU | ratio (median) | CPU ratio | size ratio | extract | CPU | ratio (median) | CPU ratio |")
print("|---|---|---|---|---|---|---|---|---|---|")
pairs = [("quarnix create", "quarnix extract"), ("Info-ZIP zip -r", "Info-ZIP unzip"),
         ("7-Zip, 2 threads", "7-Zip, 2 threads"), ("bsdtar", "bsdtar"),
         ("Python zipfile", "Python zipfile")]
cpu = lambda r: r["user"] + r["system"]
for c_name, e_name in pairs:
    c, e = create[c_name], extract[e_name]
    size = os.path.getsize(f"{results}/{sizes[c_name]}.zip")
    print(f"| {c_name} | {c['median']:.2f} s | {cpu(c):.2f} s | {c['median'] / base_create['median']:.2f} |"
          f" {cpu(c) / cpu(base_create):.2f} | {size / base_size:.3f} |"
          f" {e['median']:.2f} s | {cpu(e):.2f} s | {e['median'] / base_extract['median']:.2f} |"
          f" {cpu(e) / cpu(base_extract):.2f} |")
line("create", create["quarnix create"], create["Info-ZIP zip -r"])
line("extract", extract["quarnix extract"], extract["Info-ZIP unzip"])
for b in json.load(open(f"{results}/zip_bench.json"))["benchmarks"]:
    if b.get("aggregate_name") in ("mean", "median"):
        print(f"{b['name']}: {b['real_time']:.2f} {b['time_unit']}")
print(open(f"{results}/memory.txt").read(), end="")
PY

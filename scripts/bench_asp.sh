#!/usr/bin/env bash
# Measures the script host and prints the figures docs/benchmarks.md records: a page that
# lists a one-entry archive through QelZIP, run by quarnix-asp, beside `qelzip --page ... list`
# on the same archive, as whole processes (hyperfine); and the bridge's cost per property get
# inside one page (Google Benchmark).
#   usage: scripts/bench_asp.sh [RUNS]      (RUNS per hyperfine command, default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-200}

build=build-asp-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
# Everything: the install step below installs every deliverable.
cmake --build "$build" -j2

results=$root/$build/asp-results
install_dir=$results/install
rm -rf "$results"
mkdir -p "$results/site"
cmake --install "$build" --prefix "$install_dir" >/dev/null
export QUARNIX_REGISTRY=$results/registry.db
"$install_dir/bin/regsvr32" -s "$install_dir/DLLs/QelZIP.so"

printf 'one entry\n' >"$results/site/a.txt"
"$install_dir/bin/qelzip" zip --zipfile "$results/site/one.zip" --use-path 0 \
  --add "$results/site/a.txt"
# The page prints what qelzip list prints: each item's five values, tab-separated.
cat >"$results/site/list.asp" <<'ASP'
<%
var zip = Server.CreateObject("QelZIP.ZIP");
zip.ZipFile = Server.MapPath("one.zip");
var items = zip.List();
if (zip.IsError == 0) {
  for (var e = new Enumerator(items); !e.atEnd(); e.moveNext()) {
    var item = e.item();
    Response.Write(item.Name + "\t" + item.Type + "\t" + item.Size + "\t" + item.SavedName +
                   "\t" + item.PasswordRequired + "\n");
  }
} else {
  Response.Write(zip.ErrorReason + "\n");
}
%>
ASP
page=$results/site/list.asp
# Both must print the same listing before they are timed.
asp_out=$("$install_dir/bin/quarnix-asp" "$page")
qelzip_out=$("$install_dir/bin/qelzip" --page "$page" list --zipfile "$results/site/one.zip")
[[ $asp_out == "$qelzip_out" && $asp_out == a.txt$'\t'* ]]

echo "== The bridge's cost per property get (median of 10 repetitions)"
"$build/bench/script_host_bench" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/script_host_bench.json" --benchmark_out_format=json

echo "== quarnix-asp list.asp against qelzip list, whole processes"
hyperfine --style basic --warmup 20 --runs "$runs" -N --export-json "$results/list.json" \
  -n "qelzip list" "$install_dir/bin/qelzip --page $page list --zipfile $results/site/one.zip" \
  -n "quarnix-asp" "$install_dir/bin/quarnix-asp $page"

echo "== Summary"
python3 - "$results" <<'PY'
import json, sys
results = sys.argv[1]
per_get = {b["run_name"]: b["per_get"] * 1e9 for b in
           json.load(open(f"{results}/script_host_bench.json"))["benchmarks"]
           if b.get("aggregate_name") == "median"}
bridge = per_get["BM_PropertyGetThroughTheBridge"]
plain = per_get["BM_PropertyGetOfAScriptObject"]
print(f"property get through the bridge: median {bridge:.0f} ns of CPU per get "
      f"(a script object's property: {plain:.0f} ns; the bridge adds {bridge - plain:.0f} ns)")
runs = {r["command"]: r for r in json.load(open(f"{results}/list.json"))["results"]}
ours, peer = runs["quarnix-asp"], runs["qelzip list"]
for name, run in (("quarnix-asp", ours), ("qelzip list", peer)):
    print(f"{name}: median {run['median'] * 1000:.2f} ms (mean {run['mean'] * 1000:.2f} ± "
          f"{run['stddev'] * 1000:.2f}), CPU {(run['user'] + run['system']) * 1000:.2f} ms")
print(f"time ratio quarnix-asp / qelzip: {ours['median'] / peer['median']:.2f} (median)")
cpu = (ours["user"] + ours["system"]) / (peer["user"] + peer["system"])
print(f"CPU ratio quarnix-asp / qelzip: {cpu:.2f} (mean user + system)")
PY

#!/usr/bin/env bash
# Measures what the Sentrel costs a script call and prints the figures that docs/benchmarks.md
# records: the gate's full check for one call on a WebSite.ini of 1,000 sites (Google
# Benchmark), and `qelzip list` of a one-entry archive run as a page of the last of those sites,
# with the Sentrel on against off (hyperfine, whole processes, as a ratio).
#   usage: scripts/bench_sentrel.sh [RUNS]      (RUNS per hyperfine command, default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-200}

build=build-sentrel-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$build" --target sentrel_bench QelZIP qelzip regsvr32 quarnix-reg -j2

work=$root/$build/sentrel-bench
rm -rf "$work"
install=$work/install
cmake --install "$build" --prefix "$install" >/dev/null
bin=$install/bin

echo "== The gate's full check for one call, 1,000 sites"
"$root/$build/bench/sentrel_bench" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true

# The installation's policy: QelZIP installed and policed, 1,000 sites that may each call List
# and Extract in their own folder; the calling page belongs to the last of them.
printf '[Settings]\r\nInstalled=QelZIP\r\nDefault=QelZIP\r\nApplied=QelZIP\r\n[AllMethods]\r\nQelZIP=All, Delete, Extract, List , UnZip, Zip\r\n[DefaultMethods]\r\nQelZIP=All\r\n' \
  >"$install/Admin.ini"
python3 - "$install/WebSite.ini" "$work/sites" <<'PY'
import sys
path, sites = sys.argv[1], sys.argv[2]
names = [f"site{i}" for i in range(1000)]
lines = ["[Path]"] + [f"{n}={sites}/{n}" for n in names]
lines += ["[Security]"] + [f"{n}=QelZIP" for n in names]
for n in names:
    lines += [f"[{n}]", "QelZIP=List,Extract"]
open(path, "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
site=$work/sites/site999
mkdir -p "$site"
printf 'alpha\n' >"$site/a.txt"

# Two registries that differ only in EnableSentrel.
key='HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix'
for switch in 1 0; do
  export QUARNIX_REGISTRY=$work/registry-$switch.db
  "$bin/regsvr32" -s "$install/DLLs/QelZIP.so"
  "$bin/quarnix-reg" add "$key" --value InstallationPath --type REG_SZ --data "$install" >/dev/null
  "$bin/quarnix-reg" add "$key" --value EnableSentrel --type REG_DWORD --data "$switch" >/dev/null
done
unset QUARNIX_REGISTRY
QUARNIX_REGISTRY=$work/registry-0.db "$bin/qelzip" zip --zipfile "$site/a.zip" --use-path 0 \
  --add "$site/a.txt"

list="$bin/qelzip --page $site/tools/page.asp list --zipfile $site/a.zip"
# Both must list the entry: a refusal would make the "on" figure meaningless.
QUARNIX_REGISTRY=$work/registry-1.db $list >/dev/null
QUARNIX_REGISTRY=$work/registry-0.db $list >/dev/null

echo "== qelzip list, Sentrel on against off"
# No shell between hyperfine and the program: env sets the registry and execs qelzip.
hyperfine --style basic -N --warmup 5 --runs "$runs" --export-json "$work/list.json" \
  -n "Sentrel off" "env QUARNIX_REGISTRY=$work/registry-0.db $list" \
  -n "Sentrel on" "env QUARNIX_REGISTRY=$work/registry-1.db $list"

python3 - "$work/list.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
on, off = runs["Sentrel on"], runs["Sentrel off"]
ms = lambda r, k: r[k] * 1000
print(f"qelzip list: off {ms(off, 'median'):.2f} ms (mean {ms(off, 'mean'):.2f} ± {ms(off, 'stddev'):.2f}), "
      f"on {ms(on, 'median'):.2f} ms (mean {ms(on, 'mean'):.2f} ± {ms(on, 'stddev'):.2f}), "
      f"ratio on/off {on['median'] / off['median']:.3f} (medians), {on['mean'] / off['mean']:.3f} (means)")
PY

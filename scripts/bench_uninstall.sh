#!/usr/bin/env bash
# Measures a complete uninstall of an installation holding 20,000 files against what it must
# at least do: regsvr32 -u on its library, then rm -rf of the same tree (hyperfine; the tree
# and the registry are restored before every run of either command).
#   usage: scripts/bench_uninstall.sh [RUNS]      (RUNS per hyperfine command, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=${1:-5}

# The demonstration's release build (the same configuration); the programs run from it.
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNIX_TESTS=OFF \
  -DQUARNIX_BENCH=OFF >/dev/null
cmake --build "$build" --target quarnix-uninstall regsvr32 quarnix-reg QelZIP -j2
uninstall=$root/$build/uninstaller/quarnix-uninstall
regsvr32=$root/$build/tools/regsvr32/regsvr32
reg() { "$root/$build/tools/quarnix-reg/quarnix-reg" "$@" >/dev/null; }

results=$root/$build/uninstall-results
rm -rf "$results"
mkdir -p "$results"

# The installation: its programs and QelZIP.so, and 20,000 example files in 200 folders.
template=$results/template
target=$results/install
mkdir -p "$template/bin" "$template/DLLs"
cp "$regsvr32" "$template/bin/"
cp "$root/$build/zip_component/QelZIP.so" "$template/DLLs/"
printf '[Settings]\nInstalled=QelZIP\nDefault=QelZIP\nApplied=QelZIP\n[Versions]\nQelZIP=1.0\n' \
  >"$template/Admin.ini"
python3 - "$template" <<'PY'
import os, sys
root = sys.argv[1]
for folder in range(200):
    path = os.path.join(root, "Examples", "ASP", f"site{folder:03d}")
    os.makedirs(path)
    for number in range(100):
        with open(os.path.join(path, f"page{number:03d}.asp"), "w") as page:
            page.write("<% Response.Write(\"example\") %>\n" * 20)
PY
[[ $(find "$template" -type f | wc -l) -ge 20000 ]]

# The registry as setup leaves it, with the library registered where the copy will be.
export QUARNIX_REGISTRY=$results/registry.db
cp -a "$template" "$target"
"$regsvr32" -s "$target/DLLs/QelZIP.so"
reg add 'HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix' --value InstallationPath --type REG_SZ --data "$target"
reg add 'HKEY_LOCAL_MACHINE\SOFTWARE\Halvorn\Quarnix\QelZIP'
rm -rf "$target"
cp "$QUARNIX_REGISTRY" "$results/registry.template"

restore="rm -rf $target $QUARNIX_REGISTRY-wal $QUARNIX_REGISTRY-shm && cp -a $template $target && cp $results/registry.template $QUARNIX_REGISTRY"
hyperfine --style basic --runs "$runs" --export-json "$results/uninstall.json" \
  --prepare "$restore" \
  -n "regsvr32 -u + rm -rf" "$target/bin/regsvr32 -s -u $target/DLLs/QelZIP.so && rm -rf $target" \
  -n "quarnix-uninstall complete" "$uninstall complete --yes"
# The uninstall really removed everything it was timed for.
[[ ! -e $target ]]

python3 - "$results/uninstall.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
peer = statistics.median(runs["regsvr32 -u + rm -rf"]["times"])
ours = statistics.median(runs["quarnix-uninstall complete"]["times"])
print(f"regsvr32 -u + rm -rf: median {peer * 1000:.0f} ms")
print(f"quarnix-uninstall complete: median {ours * 1000:.0f} ms")
print(f"ratio {ours / peer:.2f} (target < 2)")
PY

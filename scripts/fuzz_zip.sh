#!/usr/bin/env bash
# Fuzzes the ZIP engine's reader for SECONDS (default 60) with libFuzzer, AddressSanitizer
# and UBSan, from a seed corpus of tiny archives that Info-ZIP and Python write at run time.
# Fails when the fuzzer finds a crash; the crashing input is left in build-fuzz/findings.
#   usage: scripts/fuzz_zip.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARNIX_FUZZ=ON -DQUARNIX_TESTS=OFF -DQUARNIX_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target zip_archive_fuzz -j2

# Seeds: one archive per feature the reader handles, each a few hundred bytes.
seeds=$build/seeds
rm -rf "$seeds" "$build/seed-src"
mkdir -p "$seeds" "$build/seed-src/dir"
(
  cd "$build/seed-src"
  printf 'hello hello hello hello\n' > a.txt
  printf '\x00\x01\x02binary' > dir/b.bin
  : > empty.txt
  zip -q -r "$OLDPWD/$seeds/deflated.zip" a.txt dir empty.txt
  zip -q -0 "$OLDPWD/$seeds/stored.zip" a.txt
  zip -q -P password "$OLDPWD/$seeds/encrypted.zip" a.txt dir/b.bin
  zip -q -P password - a.txt | cat > "$OLDPWD/$seeds/encrypted-descriptor.zip"
  zip -q - a.txt empty.txt | cat > "$OLDPWD/$seeds/descriptor.zip"
  { printf 'stub'; cat "$OLDPWD/$seeds/stored.zip"; } > "$OLDPWD/$seeds/stub.zip"
  python3 - "$OLDPWD/$seeds" <<'PY'
import sys, zipfile
seeds = sys.argv[1]
with zipfile.ZipFile(seeds + "/python.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("caf\u00e9/\u65e5\u672c.txt", "names " * 8)
    z.writestr("folder/", "")
    z.comment = b"PK\x05\x06 in the comment"
with open(seeds + "/python-stream.zip", "wb") as raw:
    class Unseekable:
        def write(self, data): return raw.write(data)
        def flush(self): raw.flush()
    with zipfile.ZipFile(Unseekable(), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("streamed.txt", "data descriptor " * 4)
PY
)

# Sanitizer reports name functions and lines when they find LLVM's symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

# An input takes milliseconds; the timeout is generous because on a shared machine the disk
# can stall for seconds (one 10-second timeout was a blocked unlink while others wrote 1 GB).
findings=$build/findings
mkdir -p "$findings" "$build/corpus"
"$build/zip_engine/fuzz/zip_archive_fuzz" "$build/corpus" "$seeds" \
  -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 -timeout=60 \
  -artifact_prefix="$findings/" -print_final_stats=1

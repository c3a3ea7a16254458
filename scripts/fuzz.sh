#!/usr/bin/env bash
# Fuzzes the suite's readers of outside input with libFuzzer, AddressSanitizer and UBSan.
#   usage: scripts/fuzz.sh TARGET [SECONDS]   one target for SECONDS (default 60)
#          scripts/fuzz.sh all [SECONDS]      every target in turn, SECONDS each
#          scripts/fuzz.sh list               the targets' names
#          scripts/fuzz.sh build TARGET...    only build them (the clang build in build-fuzz)
# A target is a fuzz/NAME.cpp beside what it fuzzes, in any module; cmake/QuarnixFuzz.cmake
# builds it. Its seeds are the files in a seeds/ folder beside it and what seeds_NAME in
# scripts/fuzz_seeds.sh writes, when there are such; its dictionary is fuzz/NAME.dict beside
# it when there is one. The corpus grows in
# build-fuzz/corpus/NAME and is kept between runs, so a long run continues where the last one
# stopped. A finding (crash, sanitizer report, leak, time-out, memory over the limit) is left
# in build-fuzz/findings/NAME/ and fails the run; with "all" the other targets still run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
jobs=${QUARNIX_FUZZ_JOBS:-2}  # build jobs; 1 where the machine is shared

# Every target's source, found by its place: MODULE/fuzz/NAME.cpp or MODULE/PART/fuzz/NAME.cpp.
target_sources() {
  local file
  for file in */fuzz/*_fuzz.cpp */*/fuzz/*_fuzz.cpp; do
    [ -f "$file" ] && echo "$file"
  done
}

source_of() {
  target_sources | grep "/fuzz/$1\.cpp\$" || { echo "fuzz.sh: no target \"$1\"" >&2; exit 2; }
}

configure() {
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g"
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARNIX_FUZZ=ON -DQUARNIX_TESTS=OFF -DQUARNIX_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
}

# Text inputs need room for a whole page or policy file; archives stay small so that mutations
# reach their structures quickly.
max_len_of() {
  case $1 in
    zip_archive_fuzz) echo 4096 ;;
    *) echo 16384 ;;
  esac
}

fuzz() {
  local target=$1 seconds=$2 source
  source=$(source_of "$target")
  cmake --build "$build" --target "$target" -j"$jobs"
  local seeds=$PWD/$build/seeds/$target corpus=$build/corpus/$target
  local findings=$build/findings/$target
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings"
  local committed
  for committed in "$(dirname "$source")"/seeds/*; do
    [ -f "$committed" ] && cp "$committed" "$seeds/"
  done
  if declare -F "seeds_$target" >/dev/null; then "seeds_$target" "$seeds"; fi
  local options=(-max_total_time="$seconds" -max_len="$(max_len_of "$target")"
                 -rss_limit_mb=1024 -timeout=60 -artifact_prefix="$findings/"
                 -print_final_stats=1)
  local dictionary=${source%.cpp}.dict
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")
  # An input takes milliseconds; the time-out is generous because on a shared machine the disk
  # can stall for seconds (one 10-second time-out was a blocked unlink while others wrote 1 GB).
  "$build/${source%.cpp}" "${options[@]}" "$corpus" "$seeds"
}

# Sanitizer reports name functions and lines when they find LLVM's symbolizer.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
source scripts/fuzz_seeds.sh
rm -rf "$build/seed-src"  # what the seed functions made in an earlier run

command=${1:?usage: scripts/fuzz.sh TARGET|all|list|build [SECONDS]}
case $command in
  list)
    for source in $(target_sources); do basename "$source" .cpp; done
    ;;
  build)
    shift
    configure
    cmake --build "$build" --target "$@" -j"$jobs"
    ;;
  all)
    configure
    failed=()
    for source in $(target_sources); do
      target=$(basename "$source" .cpp)
      fuzz "$target" "${2:-60}" || failed+=("$target")
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "fuzz.sh: findings in ${failed[*]} (build-fuzz/findings/)" >&2
      exit 1
    fi
    ;;
  *)
    configure
    fuzz "$command" "${2:-60}"
    ;;
esac

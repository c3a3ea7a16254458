#!/usr/bin/env bash
# Sets everything up, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# installs the programs the end-to-end tests drive, and runs the whole suite under CTest.
# End-to-end tests of what a web server runs (quarnix_test ... AS_NOBODY) run twice in it:
# as root, and as the unprivileged user nobody from a scratch copy (cmake/run_as_nobody.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARNIX_SANITIZE=ON -DQUARNIX_BENCH=OFF
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2

# The ZIP engine's threaded paths once more under ThreadSanitizer: a small build of just the
# engine and those tests.
tsan=build-tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNIX_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$tsan" --target zip_engine_threads_test
TSAN_OPTIONS=halt_on_error=1 "$tsan/zip_engine/zip_engine_threads_test"
# Every fuzz target for 25 seconds (scripts/fuzz.sh list names them).
bash scripts/fuzz.sh all 25

#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: an optimised
# build, and an AddressSanitizer + UBSan build in which the memory manager hands
# every block to malloc so the sanitizer sees use-after-free. Between the two, a
# clang build runs the data-file loader fuzzer for a bounded number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== optimised build =="
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$JOBS"
ctest --test-dir build/release -j "$JOBS" --timeout 300

echo "== clang build and loader fuzzing (bounded run) =="
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DENGINE_SANITIZE=ON -DENGINE_MM_MALLOC=ON -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_BENCH=OFF \
  -DENGINE_BUILD_FUZZ=ON >/dev/null
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
  cmake --build build/fuzz -j "$JOBS" --target fuzz_datafile_short 2>&1 | tail -n 5

echo "== sanitizer build =="
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DENGINE_SANITIZE=ON -DENGINE_MM_MALLOC=ON -DENGINE_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$JOBS" --timeout 600

#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: an optimised
# clang build, a gcc build for this machine's own processor of the tests
# that show the game plays the same from either compiler, and a clang
# AddressSanitizer + UBSan build in which the memory manager hands every
# block to malloc so the sanitizer sees use-after-free. The sanitizer build
# also runs the data-file loader, image decoder, vector sprite, bytecode
# block and debugger request fuzzers for a bounded number of inputs, so the
# fuzzers need no build of their own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The gcc stage below needs both of gcc's drivers; without them it would end
# the run half-way with the build tool's message alone.
for compiler in gcc g++; do
  if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "$compiler is missing (not on the PATH): scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done

# The compiler cache lives outside the clone and hashes paths relative to it,
# so a fresh clone in another folder reuses what an earlier one compiled. The
# sloppiness lets it cache files compiled over the tests' precompiled header.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# On a miss, the compiler's own list of included files stands in for a
# preprocessor run.
export CCACHE_DEPEND=1

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

# The GL tests draw through Mesa's software rasterizer on a private X server.
# Xvfb picks a free display number itself and writes it once it accepts
# connections. Here the GL tests must run: ENGINE_REQUIRE_GL turns their skip
# without a display into a failure. Without -noreset the server resets
# whenever its last client leaves, and a test that connects just then is refused.
XVFB_READY=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$XVFB_READY" >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -f "$XVFB_READY"' EXIT
for _ in $(seq 1 200); do
  [ -s "$XVFB_READY" ] && break
  kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$XVFB_READY" ] || { echo "Xvfb did not get ready" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$XVFB_READY")"
export ENGINE_REQUIRE_GL=1
# Never let SDL fall back to its off-screen driver under load: the GL tests need the X server.
export SDL_VIDEODRIVER=x11

echo "== optimised build =="
# Each test program runs as one process: starting a process per test costs
# more than most tests take. This build and the sanitizer build use clang,
# as the game's own build does: its test code compiles in under half of
# gcc's time. The code is
# compiled with the Release build's flags, so a warning that only the
# optimiser finds stops this run too; the test code is unoptimised (clang's
# warnings do not hang on its optimiser). No debug information: a failing
# check names its own file and line, and everything compiles a fifth faster.
# The game's behaviour programs run here, where they take a fifth of their
# time under the sanitizer; the sanitizer build below runs the game's
# whole-game runs (the random soak through every area and the bot's
# recorded run through the tutorial, its shop, the swamp and its boss),
# which reach what play reaches. The engine's, the host layers' and the tools' test programs (and
# the engine's start-up wiring on writer-made games) run in the sanitizer
# build only, but for those of the memory manager and the object cells
# (whose pools only this build has) and of the values, the interpreter and
# the variables (the hot paths, under the full optimiser).
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TEST_PER_PROGRAM=ON -DENGINE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_LOWER_TESTS=OFF -DENGINE_TEST_DEBUG_INFO=-g0 \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG" >/dev/null
cmake --build build/release -j "$JOBS"
# The recorded runs and the heroes' table leave what they showed in
# run-records, for the gcc build below to match.
rm -rf build/release/run-records && mkdir -p build/release/run-records
RUN_DIGEST_OUT="$PWD/build/release/run-records" ctest --test-dir build/release -j "$JOBS" --timeout 600

echo "== the same game from gcc =="
# The game must play the same whichever compiler builds it: C++ leaves the
# order of a call's arguments and of most operators' operands to the
# compiler, and gcc and clang choose differently. A gcc build with the
# project's release flags runs the tests that show it (the save area's,
# the order of the game's random draws, the heroes' table and the recorded
# runs), and what the recorded runs and the heroes' table showed (every
# digest, frame count and save file's hash, each area's line) must be the
# clang build's, byte for byte. It is built for this machine's own
# processor where gcc takes -march=native, so a rounding fused into one
# instruction where the processor has FMA (never allowed: the project
# compiles with -ffp-contract=off) shows as another game than the clang
# build's, which is built for the plain x86-64 base.
GCC_PROGRAMS=(test_io test_builtins test_game_random_order test_game_replay test_game_played_run test_game_whole_run test_game_heroes_guns)
GCC_ARCH=""
if echo 'int main() { return 0; }' | g++ -march=native -x c++ - -o /dev/null >/dev/null 2>&1; then
  GCC_ARCH=-march=native
  # The compiler cache keys on the command line, where -march=native reads
  # the same on every processor: what gcc makes of it here keeps this
  # processor's objects apart from another's in a shared cache.
  CCACHE_NAMESPACE="gcc-native-$(gcc -march=native -E -v -x c /dev/null -o /dev/null 2>&1 | sha256sum | cut -c 1-16)"
  export CCACHE_NAMESPACE
  echo "gcc builds for this processor (-march=native)"
else
  echo "gcc does not take -march=native here: it builds for its default processor"
fi
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DENGINE_WARNINGS_AS_ERRORS=ON -DENGINE_TEST_PER_PROGRAM=ON -DENGINE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$GCC_ARCH" -DCMAKE_CXX_FLAGS="$GCC_ARCH" >/dev/null
cmake --build build/gcc -j "$JOBS" --target "${GCC_PROGRAMS[@]}"
unset CCACHE_NAMESPACE
rm -rf build/gcc/run-records && mkdir -p build/gcc/run-records
RUN_DIGEST_OUT="$PWD/build/gcc/run-records" ctest --test-dir build/gcc -j "$JOBS" --timeout 600 \
  -R "^($(IFS='|'; echo "${GCC_PROGRAMS[*]}"))(_[0-9]+of[0-9]+)?\$"
# Both folders must hold every record the programs write (their list is
# tests/game/run-records.txt), none empty and none besides: folders that
# hold nothing would otherwise compare the same.
RECORD_LIST=tests/game/run-records.txt
[ -f "$RECORD_LIST" ] || { echo "$RECORD_LIST is missing: it lists the records to compare"; exit 1; }
mapfile -t RECORDS < <(grep -v -e '^#' -e '^[[:space:]]*$' "$RECORD_LIST")
if [ ${#RECORDS[@]} -eq 0 ]; then
  echo "$RECORD_LIST names no record"
  exit 1
fi
declare -A LISTED=()
for name in "${RECORDS[@]}"; do LISTED[$name]=1; done
records_complete() {
  local folder=$1 name path ok=0
  if [ -z "$(ls -A "$folder" 2>/dev/null)" ]; then
    echo "no record at all in $folder: the recorded runs wrote none"
    return 1
  fi
  for name in "${RECORDS[@]}"; do
    if [ ! -e "$folder/$name" ]; then
      echo "record missing: $folder/$name"
      ok=1
    elif [ ! -s "$folder/$name" ]; then
      echo "record empty: $folder/$name"
      ok=1
    fi
  done
  for path in "$folder"/*; do
    [ -e "$path" ] || continue
    if [ -z "${LISTED[${path##*/}]:-}" ]; then
      echo "record not in $RECORD_LIST: $path"
      ok=1
    fi
  done
  return $ok
}
complete=0
records_complete build/release/run-records || complete=1
records_complete build/gcc/run-records || complete=1
if [ "$complete" -ne 0 ]; then
  echo "the recorded runs did not leave the ${#RECORDS[@]} records of $RECORD_LIST in both build/release/run-records and build/gcc/run-records"
  exit 1
fi
if ! diff -r build/release/run-records build/gcc/run-records; then
  echo "the gcc build played otherwise than the clang build (records in build/release/run-records and build/gcc/run-records)"
  exit 1
fi
echo "gcc and clang builds: ${#RECORDS[@]} records the same"

echo "== sanitizer build (clang) =="
# The test code unoptimised: clang compiles it about three times faster at
# -O0 than at -O1, far more than the tests then lose. The libraries at -O1:
# the game tests spend their time in the engine and the game, which run
# about twice as fast as at -O0, for a fraction of the compile time. Line
# tables are enough for the sanitizers' stack traces. The test programs' own
# code is address-checked only (see engine_test). Each test program runs
# as one process: starting a sanitizer process per test costs more than the tests.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENGINE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DENGINE_TEST_DEBUG_OPT=-O0 \
  -DENGINE_SANITIZE=ON -DENGINE_MM_MALLOC=ON -DENGINE_BUILD_BENCH=OFF -DENGINE_BUILD_FUZZ=ON \
  -DENGINE_GAME_BEHAVIOUR_TESTS=OFF -DENGINE_TEST_PER_PROGRAM=ON >/dev/null
cmake --build build/sanitize -j "$JOBS"
# The leak checker does not follow the dynamic thread-local blocks of
# dlopened libraries (the GL driver's): reading them, it now and then meets a
# garbage entry and dies at exit. Only a block referenced from there alone
# could be misreported as a leak; no real leak is hidden. The list of
# suppressions used is not printed: it went to the standard error of every
# child program that starts SDL's video (its session bus), which the tests
# of what a program prints read.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan-gl.supp":print_suppressions=0 ctest --test-dir build/sanitize -j "$JOBS" --timeout 1200

# A bounded fuzzing run: its last lines when it passes, the report when it fails.
fuzz() {
  local log="build/sanitize/$1.log"
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      cmake --build build/sanitize -j "$JOBS" --target "$1" >"$log" 2>&1; then
    tail -n 5 "$log"
  else
    grep -v -E '^#[0-9]+\s' "$log" | tail -n 60
    echo "fuzzing found a failing input: $1 (whole output in $log)"
    return 1
  fi
}

echo "== loader fuzzing (bounded run) =="
fuzz fuzz_datafile_short

echo "== image decoder fuzzing (bounded run) =="
fuzz fuzz_images_short

echo "== vector sprite and model text fuzzing (bounded run) =="
fuzz fuzz_vector_short

echo "== bytecode block fuzzing (bounded run) =="
fuzz fuzz_bytecode_short

echo "== debugger request fuzzing (bounded run) =="
fuzz fuzz_debug_short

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
# the run half-way with the build tool's message alone. install-deps.sh has
# just installed their packages, so a driver still not found is a package
# that is there without its program on the PATH: say which, and where it is.
for compiler in gcc g++; do
  command -v "$compiler" >/dev/null 2>&1 && continue
  if ! dpkg-query -W -f='${Status}' "$compiler" 2>/dev/null | grep -q 'install ok installed'; then
    echo "$compiler is missing: its package $compiler is not installed, though scripts/install-deps.sh installs it" >&2
  else
    program=$(dpkg-query -L "$compiler" 2>/dev/null | grep -m 1 -x "/.*/bin/$compiler" || true)
    if [ -n "$program" ] && [ -x "$program" ]; then
      echo "$compiler is not on the PATH: its package $compiler is installed, with the program $program, but the PATH ($PATH) does not name ${program%/*}" >&2
    else
      echo "$compiler is missing: its package $compiler is installed, but its program ${program:-(none listed)} is not there; 'apt-get install --reinstall $compiler' puts it back" >&2
    fi
  fi
  exit 1
done

# The compiler cache, shared with the play command and every clone.
. scripts/compiler-cache.sh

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
# Each source that this build compiles in a batch (the libraries' and the test
# programs' unity files) once more on its own, syntax only: one that compiles
# only through what an earlier source of its batch includes or declares, or
# whose warning only the batch hid, stops the run here, named
# (tools/alonecheck; the sanitizer build's batches are read below).
echo "== each source of a batch, compiled on its own =="
build/release/tools/alonecheck/alonecheck -j "$JOBS" build/release/alone build/release
# The recorded runs and the heroes' table leave what they showed in
# run-records, for the gcc build below to match.
rm -rf build/release/run-records && mkdir -p build/release/run-records
RUN_DIGEST_OUT="$PWD/build/release/run-records" ctest --test-dir build/release -j "$JOBS" --timeout 600

echo "== the optimised build's objects against the C library's math =="
# The layering check finds the calls of math routines that are not
# correctly rounded in the text of the engine's, the host layers', the
# game's and the tools' sources (the build-time generators whose output the
# game takes, its data file's, ..., among them), where a spelling can hide
# one (a macro, a pointer, a library header's inline function); the
# objects' undefined symbols, of every kind of target, hide none. It reads
# the objects of the optimised build the records come from:
# the unity build keeps the files the check passes over (those that only
# draw or make sound, tools/layercheck/picture-and-sound.txt) in batches of
# their own, so no object mixes their calls with another file's.
build/release/tools/layercheck/layercheck --objects build/release/layering.txt

echo "== the same game from gcc =="
# The game must play the same whichever compiler builds it: C++ leaves the
# order of a call's arguments and of most operators' operands to the
# compiler, and gcc and clang choose differently. A gcc build with the
# project's release flags runs the tests that show it (those of the file
# layer and of the built-ins that need the runner's stack, the save area's
# among them, the order of the game's random draws, the heroes' table and the
# recorded runs), and what the recorded runs and the heroes' table showed (every
# digest, frame count and save file's hash, each area's line) must be the
# clang build's, byte for byte. It is built for this machine's own
# processor where gcc takes -march=native, and the clang build for the plain
# x86-64 base.
# The programs that write the records: the recorded runs and the heroes' table.
RECORD_PROGRAMS=(test_game_replay test_game_played_run test_game_whole_run test_game_heroes_guns)
GCC_PROGRAMS=(test_io test_builtins test_game_random_order "${RECORD_PROGRAMS[@]}")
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
gcc_configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DENGINE_WARNINGS_AS_ERRORS=ON -DENGINE_TEST_PER_PROGRAM=ON -DENGINE_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" >/dev/null
}
gcc_configure build/gcc "$GCC_ARCH"
# What the machine-code check below reads (scripts/fused-files.sh): every
# library and program of the engine's modules, the host layers, the game
# and the tools, whatever its kind (the build-time generators of the data
# file, the code table, the built-in images and fonts among them), every
# shared library the build links (the display extension beside the game's
# data file, the fake Steam library, the math libraries the records are
# played under once more), and every object and library of the project
# that these programs and the game's own runner link.
mapfile -t GCC_FUSED_FILES < <(bash scripts/fused-files.sh build/gcc "${GCC_PROGRAMS[@]}" runner)
cmake --build build/gcc -j "$JOBS" --target "${GCC_PROGRAMS[@]}" runner "${GCC_FUSED_FILES[@]}"
unset CCACHE_NAMESPACE
rm -rf build/gcc/run-records && mkdir -p build/gcc/run-records
RUN_DIGEST_OUT="$PWD/build/gcc/run-records" ctest --test-dir build/gcc -j "$JOBS" --timeout 600 \
  -R "^($(IFS='|'; echo "${GCC_PROGRAMS[*]}"))(_[0-9]+of[0-9]+)?\$"
# Both folders must hold every record the programs write (their list is
# tests/game/run-records.txt, each named once), none empty and none
# besides, each the other's byte for byte.
RECORD_LIST=tests/game/run-records.txt
bash scripts/compare-records.sh "$RECORD_LIST" build/release/run-records "the clang build" \
  build/gcc/run-records "the gcc build"
# The data file, and the streamed sounds written beside it, are the same from
# either compiler's generator: its art, its sounds and the collision masks
# taken from the art take the engine's math, whose results no compiler or
# flag moves (the optimised build's test GameDataSameOnAnotherMachine writes
# it once more on another machine's C library).
bash scripts/compare-data-files.sh build/release/game/data.win "the clang build" build/gcc/game/data.win "the gcc build"
for stream in build/release/game/*.ogg; do
  [ -e "$stream" ] || continue
  cmp "$stream" "build/gcc/game/${stream##*/}" ||
    { echo "the streamed sound ${stream##*/} of the gcc build is not the clang build's"; exit 1; }
done

# No fused multiply-add in the machine code: one rounding where the source
# has two plays another game than the processors without the instruction.
# Every build turns the instruction sets that have one off, after any -march
# (cmake/FloatingPoint.cmake), so no compiler has an instruction to fuse
# with: the check shows that those options reached every object and that
# nothing in the sources put the instructions back (a target attribute or
# pragma, inline assembly), not how a compiler would contract where it has
# them. It reads gcc's code for a processor that has them, this one's where
# it has FMA, else a build of the same libraries for the x86-64 level that
# has it (compiled only, never run here).
# (grep reads all of gcc's lines: one that stops at its match may leave gcc
# writing into a closed pipe, which pipefail counts as no FMA.)
if gcc $GCC_ARCH -dM -E -x c /dev/null | grep '^#define __FMA__ ' >/dev/null; then
  FUSED_BUILD=build/gcc
else
  echo "this processor has no FMA: the machine-code check reads a gcc build for x86-64-v3, which has it"
  FUSED_BUILD=build/gcc-fma
  gcc_configure "$FUSED_BUILD" -march=x86-64-v3
  cmake --build "$FUSED_BUILD" -j "$JOBS" --target "${GCC_FUSED_FILES[@]}"
fi
# The physics library is the system's (libbox2d), which no build of the
# project compiles: the check reads the one the dynamic linker loads for the
# record programs and the runner of both builds the records come from.
PHYSICS_OF=()
for build in build/release build/gcc; do
  for program in "${RECORD_PROGRAMS[@]/#/tests/game/}" game/runner; do PHYSICS_OF+=(--physics-of "$PWD/$build/$program"); done
done
if ! (cd "$FUSED_BUILD" && bash "$OLDPWD/scripts/check-fused.sh" "${PHYSICS_OF[@]}" "${GCC_FUSED_FILES[@]}"); then
  echo "the gcc build's code or the physics library fuses a multiply and an add, or holds no machine code to check (objects and libraries of $FUSED_BUILD)"
  exit 1
fi
echo "gcc build: no fused multiply-add in the ${#GCC_FUSED_FILES[@]} objects and libraries of the engine, the host, the game, the tools, the runner and the record programs, nor in the physics library they load"

echo "== no fused multiply-add from clang for a processor with FMA =="
# The records come from the clang build, which sets no -march, so its code
# holds no FMA to find. The same sources compiled by clang with the release
# flags for x86-64-v3, which has FMA, show of clang's objects what the gcc
# stage shows of gcc's: the options that turn those instructions off again
# reached each object, and nothing put them back; with the instructions
# turned off, not how clang would contract where it has them. Only what the
# check reads is compiled (scripts/fused-files.sh: the engine's, the host
# layers', the game's and the tools' libraries and programs, the shared
# libraries, and what the record programs and the runner link; no program
# is linked, nothing runs).
cmake -S . -B build/clang-v3 -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TEST_PER_PROGRAM=ON -DENGINE_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_LOWER_TESTS=OFF -DENGINE_TEST_DEBUG_INFO=-g0 -DENGINE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS=-march=x86-64-v3 -DCMAKE_CXX_FLAGS=-march=x86-64-v3 \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O3 -DNDEBUG" >/dev/null
mapfile -t CLANG_FUSED_FILES < <(bash scripts/fused-files.sh build/clang-v3 "${RECORD_PROGRAMS[@]}" runner)
cmake --build build/clang-v3 -j "$JOBS" --target "${CLANG_FUSED_FILES[@]}"
if ! (cd build/clang-v3 && bash "$OLDPWD/scripts/check-fused.sh" "${CLANG_FUSED_FILES[@]}"); then
  echo "clang's code for x86-64-v3 fuses a multiply and an add, or holds no machine code to check (objects and libraries of build/clang-v3)"
  exit 1
fi
echo "clang build for x86-64-v3: no fused multiply-add in the ${#CLANG_FUSED_FILES[@]} objects and libraries of the engine, the host, the game, the tools, the shared libraries and what the record programs and the runner link"

echo "== the same game from another machine's C library and language =="
# glibc picks its math routines by processor, and those for processors with
# FMA round some results otherwise; another processor or library rounds the
# last bit its own way; and the game takes its language from the
# environment. Neither the game's state nor the bots' input takes any of
# them (the engine's own routines stand in, engine/code/CrMath.h, and the
# record programs pin the language), so the recorded runs and the heroes'
# table, played by the optimised build's programs once more with glibc told
# this processor has no FMA, with its sin, cos, atan2 and hypot, their float
# forms, sincos, sincosf and expf moved one unit up by a preloaded library
# (tests/game/libm_shift) and under a German locale, must leave the same
# records. Only the tests that write them run. The record programs link the
# physics module, and so define the float sine, cosine, sincos, exp and
# atan2 themselves as the engine's (engine/physics/PhysicsFloatRoutines.cpp):
# the preloaded moves of those names do not reach them, or the physics
# library in them, and show only that each program still defines them.
# A record is named after its test (a parameterised test's slashes read as
# dots), so each name gives its test's filter: "?" stands for either.
HOSTILE_FILTER=$(grep -v -e '^#' -e '^[[:space:]]*$' "$RECORD_LIST" | sed -E 's/\.[0-9]+\.[a-z]+\.txt$//; s/\.SetUpTestSuite$/.*/; s/\./?/g' |
  sort -u | paste -s -d :)
ONE_UNIT_UP="$PWD/build/release/tests/game/libmath_one_unit_up.so"
[ -f "$ONE_UNIT_UP" ] || { echo "the preloaded math library $ONE_UNIT_UP was not built" >&2; exit 1; }
rm -rf build/release/run-records-hostile && mkdir -p build/release/run-records-hostile
GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 LD_PRELOAD="$ONE_UNIT_UP" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
  GTEST_FILTER="$HOSTILE_FILTER" RUN_DIGEST_OUT="$PWD/build/release/run-records-hostile" \
  ctest --test-dir build/release -j "$JOBS" --timeout 600 -R "^($(IFS='|'; echo "${RECORD_PROGRAMS[*]}"))(_[0-9]+of[0-9]+)?\$"
bash scripts/compare-records.sh "$RECORD_LIST" build/release/run-records "the optimised build" \
  build/release/run-records-hostile "the optimised build on glibc without FMA, its sin, cos, atan2 and hypot one unit up, in German"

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
# The sanitizer build's batches hold no source the optimised build's do not
# today; one that only they held would be checked here.
build/release/tools/alonecheck/alonecheck -j "$JOBS" build/release/alone build/release build/sanitize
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

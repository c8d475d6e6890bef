#!/bin/bash
# The build's description of what the layering check's math rule reads
# (cmake/ProjectOptions.cmake, engine_write_layering) names every target
# that compiles below engine/, host/, game/ and tools/, whatever its kind,
# and the machine-code check's list of files (scripts/fused-files.sh) takes
# them from it: a project of its own, configured with the project's cmake/
# folder and built, holds one call each that only the objects show
# ((sin)(v): the text's reader sees no call) in an object library linked
# into an engine archive, a program in engine/, a shared library in
# host/ext, an object and a module library in game/, and a tool the build
# runs that nothing names. Each is refused, by its source and its object;
# a tool named by engine_math_unread and a test program are not read, and
# an engine archive's own file that holds passes. The machine-code check's
# list names each of those objects (the archive by its file), the shared
# and module libraries, and the test program's objects it is asked for.
#   test_layercheck_targets.sh LAYERCHECK CMAKE CC CXX PROJECT_ROOT
set -u
if [ $# -ne 5 ]; then
  echo "usage: test_layercheck_targets.sh LAYERCHECK CMAKE CC CXX PROJECT_ROOT" >&2
  exit 2
fi
check=$1 cmake=$2 cc=$3 cxx=$4 root=$5
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
src=$dir/src
mkdir -p "$src/tools/layercheck"
cp -r "$root/cmake" "$src/cmake"
cp "$root/tools/layercheck/picture-and-sound.txt" "$src/tools/layercheck/"
# The list's files stand in the project, empty (no target compiles them).
sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$src/tools/layercheck/picture-and-sound.txt" |
  while IFS= read -r f; do mkdir -p "$src/$(dirname "$f")" && : >"$src/$f"; done
# file PATH TEXT: a source of the project.
file() { mkdir -p "$src/$(dirname "$1")" && printf '%b' "$2" >"$src/$1"; }
sine='#include <cmath>\ndouble Wave(double v) { return (sin)(v); }\n'
file CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)\nproject(targets C CXX)\nset(CMAKE_CXX_STANDARD 20)
include(cmake/ProjectOptions.cmake)
foreach(folder engine host tools game tests)\n  add_subdirectory(${folder})\nendforeach()
engine_write_layering(${PROJECT_BINARY_DIR}/layering.txt)\nengine_unity_build()\n'
file engine/CMakeLists.txt 'add_subdirectory(low)\nadd_subdirectory(tool)\n'
file host/CMakeLists.txt 'add_subdirectory(ext)\n'
file tools/CMakeLists.txt 'add_subdirectory(gen)\nadd_subdirectory(quiet)\n'
file engine/low/CMakeLists.txt 'engine_module(low Low.cpp)\nadd_library(low_parts OBJECT Parts.cpp)
target_link_libraries(low_parts PRIVATE engine_options)\ntarget_link_libraries(low PRIVATE low_parts)\n'
file engine/low/Low.cpp 'int LowCount() { return 3; }\n'
file engine/low/Parts.cpp "$sine"
file engine/tool/CMakeLists.txt 'add_executable(engine_tool Tool.cpp)\ntarget_link_libraries(engine_tool PRIVATE low)\n'
file engine/tool/Tool.cpp "$sine"'int main(int argc, char**) { return Wave(argc) > 2; }\n'
file host/ext/CMakeLists.txt 'add_library(ext_shared SHARED Shared.cpp)\ntarget_link_libraries(ext_shared PRIVATE engine_options)\n'
file host/ext/Shared.cpp "$sine"
file game/CMakeLists.txt 'add_library(game_objects OBJECT Objects.cpp)\nadd_library(game_module MODULE Module.cpp)
target_link_libraries(game_objects PRIVATE engine_options)\ntarget_link_libraries(game_module PRIVATE engine_options)\n'
file game/Objects.cpp "$sine"
file game/Module.cpp "$sine"
# A generator the build runs, which no list names.
file tools/gen/CMakeLists.txt 'add_executable(gen Gen.cpp)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/wave.txt COMMAND gen ${CMAKE_CURRENT_BINARY_DIR}/wave.txt)
add_custom_target(wave ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/wave.txt)\n'
file tools/gen/Gen.cpp "$sine"'#include <cstdio>\nint main(int argc, char** argv) {
    std::FILE* f = std::fopen(argv[1], "w");\n    std::fputs(Wave(argc) > 0.5 ? "high" : "low", f);\n    return std::fclose(f);\n}\n'
# A test program, which the math rule does not read, and whose own objects
# the machine-code check reads as a program it names links them.
file tests/CMakeLists.txt 'add_executable(probe Probe.cpp)\ntarget_link_libraries(probe PRIVATE low)\n'
file tests/Probe.cpp "$sine"'int main(int argc, char**) { return Wave(argc) > 2; }\n'
file tools/quiet/CMakeLists.txt 'add_executable(quiet Quiet.cpp)\nengine_math_unread(quiet)\n'
file tools/quiet/Quiet.cpp "$sine"'int main(int argc, char**) { return Wave(argc) > 2; }\n'
if ! "$cmake" -S "$src" -B "$src/build" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    >"$dir/configure.log" 2>&1; then
  echo "FAILED: the project did not configure:"; cat "$dir/configure.log"; exit 1
fi
if ! "$cmake" --build "$src/build" >"$src/build.log" 2>&1; then
  echo "FAILED: the project did not build:"; cat "$src/build.log"; exit 1
fi
fail=0
out=$("$check" --objects "$src/build/layering.txt" 2>&1); code=$?
[ "$code" = 1 ] || { echo "the check did not refuse the calls (exit $code):"; echo "$out"; fail=1; }
while IFS='|' read -r source object; do
  grep -qF "$source: its object build/$object calls the C library's sin" <<<"$out" ||
    { echo "$source's (sin)(v) was not refused by its object build/$object"; fail=1; }
done <<'CASES'
engine/low/Parts.cpp|engine/low/CMakeFiles/low_parts.dir/Parts.cpp.o
engine/tool/Tool.cpp|engine/tool/CMakeFiles/engine_tool.dir/Tool.cpp.o
host/ext/Shared.cpp|host/ext/CMakeFiles/ext_shared.dir/Shared.cpp.o
game/Objects.cpp|game/CMakeFiles/game_objects.dir/Objects.cpp.o
game/Module.cpp|game/CMakeFiles/game_module.dir/Module.cpp.o
tools/gen/Gen.cpp|tools/gen/CMakeFiles/gen.dir/Gen.cpp.o
CASES
if grep -qF "tools/quiet" <<<"$out"; then echo "a tool named by engine_math_unread was read"; fail=1; fi
if grep -qF "tests/Probe.cpp" <<<"$out"; then echo "a test program was read"; fail=1; fi
if grep -qF "engine/low/Low.cpp" <<<"$out"; then echo "an archive's file that holds was refused"; fail=1; fi
[ "$fail" -eq 0 ] || { echo "what the check printed:"; echo "$out"; }
# The machine-code check's files.
files=$(bash "$root/scripts/fused-files.sh" "$src/build" probe 2>&1) || { echo "fused-files.sh failed:"; echo "$files"; fail=1; }
for want in engine/low/liblow.a engine/low/CMakeFiles/low_parts.dir/Parts.cpp.o engine/tool/CMakeFiles/engine_tool.dir/Tool.cpp.o \
  host/ext/CMakeFiles/ext_shared.dir/Shared.cpp.o host/ext/libext_shared.so game/CMakeFiles/game_objects.dir/Objects.cpp.o \
  game/CMakeFiles/game_module.dir/Module.cpp.o game/libgame_module.so tools/gen/CMakeFiles/gen.dir/Gen.cpp.o \
  tests/CMakeFiles/probe.dir/Probe.cpp.o; do
  grep -qxF "$want" <<<"$files" || { echo "the machine-code check's files do not name $want"; missing=1; }
done
[ -z "${missing:-}" ] || { echo "they are:"; echo "$files"; fail=1; }
[ "$fail" -eq 0 ] || { echo FAILED; exit 1; }
echo "every kind of target is read: $(grep -c ': its object ' <<<"$out") objects refused, $(wc -l <<<"$files") files for the machine-code check"

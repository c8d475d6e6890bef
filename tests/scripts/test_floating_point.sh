#!/bin/bash
# The build's floating-point options (cmake/FloatingPoint.cmake) on a sample
# of their own, compiled only: for a 64-bit and a 32-bit x86 target, a
# multiply and an add of doubles come out as SSE2's scalar instructions,
# each rounding to double, and no x87 instruction (whose registers keep
# wider mantissas) nor a fused multiply-add is there, for the plain target
# and for one whose processor has FMA.
#   test_floating_point.sh OPTIONS.cmake C_COMPILER
set -u
options=$1 compiler=$2
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/src"
cat >"$dir/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(sample LANGUAGES C)
include($options)
add_library(sample OBJECT sample.c)
CMAKE
# Through a pointer: a 32-bit function returns a double on the x87's stack.
printf 'void Scale(double* out, double a, double b, double c) { *out = a * b + c; }\n' >"$dir/src/sample.c"
fail=0
for flags in "" "-m32" "-march=x86-64-v3" "-m32 -march=x86-64-v3"; do
  build="$dir/build-${flags// /_}"
  # A 32-bit target needs no 32-bit C library here: nothing is linked.
  if ! cmake -S "$dir/src" -B "$build" -G Ninja -DCMAKE_C_COMPILER="$compiler" -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY -DCMAKE_BUILD_TYPE=Release >"$dir/log" 2>&1 ||
     ! cmake --build "$build" >>"$dir/log" 2>&1; then
    echo "the sample did not build for '$flags':"; cat "$dir/log"; fail=1; continue
  fi
  code=$(objdump -d --no-show-raw-insn "$build"/CMakeFiles/sample.dir/sample.c.o | awk -F'\t' '/^ *[0-9a-f]+:\t/ { print $2 }')
  if ! grep -qE '^v?mulsd' <<<"$code" || ! grep -qE '^v?addsd' <<<"$code"; then
    echo "the sample for '$flags' does not multiply and add in SSE2:"; echo "$code"; fail=1
  fi
  if grep -qE '^(f[a-z]+|v(4)?fc?n?m(add|sub))' <<<"$code"; then
    echo "the sample for '$flags' holds x87 or fused instructions:"; grep -E '^(f[a-z]+|v(4)?fc?n?m(add|sub))' <<<"$code"; fail=1
  fi
done
exit $fail

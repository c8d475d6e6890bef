#!/bin/bash
# The machine-code check of the test command's gcc stage, on objects of its
# own: a function compiled to a fused multiply-add is named with its object
# (in a library too), one without passes, and a file that is no object
# stops the check.
#   test_check_fused.sh CHECK_FUSED_SH C_COMPILER
set -u
check=$1 cc=$2
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
fail=0

printf 'double scaled_sum(double a, double b, double c) { return __builtin_fma(a, b, c); }\n' >"$dir/fused.c"
printf 'double plain_sum(double a, double b, double c) { return a * b + c; }\n' >"$dir/plain.c"
# Built for a processor with FMA (compiled only, never run).
"$cc" -O2 -mfma -ffp-contract=off -c "$dir/fused.c" -o "$dir/fused.o" &&
  "$cc" -O2 -mfma -ffp-contract=off -c "$dir/plain.c" -o "$dir/plain.o" &&
  ar rcs "$dir/libboth.a" "$dir/plain.o" "$dir/fused.o" ||
  { echo "FAILED: the test's objects do not build"; exit 1; }
echo "not an object" >"$dir/text.o"

# expect WHAT CODE TEXT FILES...: the check ends with CODE and says TEXT.
expect() {
  local what=$1 code=$2 text=$3 out got
  shift 3
  out=$(bash "$check" "$@" 2>&1)
  got=$?
  if [ "$got" -ne "$code" ]; then
    echo "$what: exit code $got, not $code:"; echo "$out"; fail=1
  elif ! grep -qF -- "$text" <<<"$out"; then
    echo "$what: no line '$text' in:"; echo "$out"; fail=1
  elif [ "$code" -eq 1 ] && grep -qF plain_sum <<<"$out"; then
    echo "$what: the function without one is named too:"; echo "$out"; fail=1
  fi
}

expect "no fused instruction" 0 "" "$dir/plain.o"
expect "a fused object" 1 "$dir/fused.o: scaled_sum: vfmadd" "$dir/plain.o" "$dir/fused.o"
expect "a fused library member" 1 "$dir/libboth.a(fused.o): scaled_sum: vfmadd" "$dir/libboth.a"
expect "how many functions" 1 "fused multiply-add instructions in 1 function(s):" "$dir/libboth.a"
expect "no object" 2 "objdump cannot read $dir/text.o" "$dir/plain.o" "$dir/text.o"
expect "no file" 2 "cannot read $dir/none.o" "$dir/none.o"

[ "$fail" -eq 0 ] && echo "fused-instruction check: all cases passed"
exit $fail

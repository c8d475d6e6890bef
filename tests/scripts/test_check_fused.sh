#!/bin/bash
# The machine-code check of the test command's gcc stage, on objects of its
# own: a function compiled to a fused multiply-add is named with its object
# (in a library too), one without passes, and a file that is no object
# stops the check. A fused form behind a prefix ({evex}, a segment) and the
# dot products that accumulate in one rounding are found too; functions are
# counted by their whole names (a namespace's :: splits none) and
# instructions one by one (two alike are two); an object of -flto (the
# compiler's own form of the code, no machine code), alone or in a library,
# and a library of nothing but such objects stop the check. With
# --physics-of PROGRAM, the physics library the program loads is read: a
# stand-in of it (libbox2d.so.99, a version no system has, found through the
# program's run path)
# built with a fused multiply-add is refused, named by its path, and one
# built without passes; a program that loads none, or whose library is not
# found, stops the check.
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
# Hand-written forms: a prefixed one twice, a segment's, a dot product's, and
# two alike.
cat >"$dir/forms.s" <<'ASM'
	.text
	.globl	prefixed_forms
prefixed_forms:
	{evex} vfmadd231ps %xmm1, %xmm2, %xmm3
	.byte 0x3e
	vfmadd231ps (%rax), %xmm2, %xmm3
	vdpbf16ps %zmm1, %zmm2, %zmm3
	vfmadd231sd %xmm1, %xmm2, %xmm0
	vfmadd231sd %xmm1, %xmm2, %xmm0
	ret
	.globl	only_prefixed
only_prefixed:
	{evex} vfnmsub132pd %xmm1, %xmm2, %xmm3
	ret
	.globl	only_dot_product
only_dot_product:
	vdpbf16ps %ymm1, %ymm2, %ymm3
	ret
ASM
printf 'namespace lane { namespace deep {\n double Mix(double a, double b, double c) { return __builtin_fma(a, b, c); }\n double Blend(double a, double b, double c) { return __builtin_fma(a, c, b); }\n} }\n' >"$dir/names.cpp"
"$cc" -c "$dir/forms.s" -o "$dir/forms.o" && "$cc" -x c++ -O2 -mfma -ffp-contract=off -c "$dir/names.cpp" -o "$dir/names.o" ||
  { echo "FAILED: the test's hand-written objects do not build"; exit 1; }
# An object of -flto: gcc's holds its own form of the code and no machine
# code (clang's is no object objdump reads).
lto_cc=$(command -v gcc || echo "$cc")
"$lto_cc" -O2 -flto -c "$dir/plain.c" -o "$dir/lto.o" && ar rcs "$dir/liblto.a" "$dir/lto.o" &&
  ar rcs "$dir/libmixed.a" "$dir/plain.o" "$dir/lto.o" || { echo "FAILED: the test's -flto objects do not build"; exit 1; }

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
expect "how many functions" 1 "1 fused multiply-add instruction(s) in 1 function(s):" "$dir/libboth.a"
expect "prefixed forms and two alike" 1 "$dir/forms.o: prefixed_forms: vfmadd231ps %xmm1, %xmm2, %xmm3 (5 fused)" "$dir/forms.o"
expect "a prefixed form alone" 1 "$dir/forms.o: only_prefixed: vfnmsub132pd %xmm1, %xmm2, %xmm3 (1 fused)" "$dir/forms.o"
expect "a dot product" 1 "$dir/forms.o: only_dot_product: vdpbf16ps" "$dir/forms.o"
expect "every instruction counted" 1 "7 fused multiply-add instruction(s) in 3 function(s):" "$dir/forms.o"
expect "names with ::" 1 "2 fused multiply-add instruction(s) in 2 function(s):" "$dir/names.o"
expect "a name with ::" 1 "$dir/names.o: lane::deep::Mix(double, double, double): vfmadd" "$dir/names.o"
expect "a library of -flto objects" 2 "$dir/liblto.a holds no machine code" "$dir/plain.o" "$dir/liblto.a"
expect "an -flto object in a library" 2 "$dir/libmixed.a(lto.o) holds no machine code" "$dir/libmixed.a"
expect "no object" 2 "llvm-objdump cannot read $dir/text.o" "$dir/plain.o" "$dir/text.o"
expect "no file" 2 "cannot read $dir/none.o" "$dir/none.o"

# Stand-ins of the physics library, one built as a compiler that fuses
# builds it for a processor with FMA, one without, and programs that load
# them by their run path.
printf 'float b2StandInStep(float a, float b, float c) { return a * b + c; }\n' >"$dir/physics.c"
printf 'float b2StandInStep(float, float, float);\nint main(void) { return b2StandInStep(1, 2, 3) > 0 ? 0 : 1; }\n' >"$dir/world.c"
for kind in fused plain; do
  mkdir -p "$dir/$kind"
  if [ "$kind" = fused ]; then flags="-mfma -ffp-contract=fast"; else flags="-ffp-contract=off"; fi
  # shellcheck disable=SC2086
  "$cc" -O2 $flags -fPIC -shared -Wl,-soname,libbox2d.so.99 "$dir/physics.c" -o "$dir/$kind/libbox2d.so.99" &&
    ln -sf libbox2d.so.99 "$dir/$kind/libbox2d.so" &&
    "$cc" "$dir/world.c" -L"$dir/$kind" -lbox2d -Wl,-rpath,"$dir/$kind" -o "$dir/world-$kind" ||
    { echo "FAILED: the physics library's stand-ins do not build"; exit 1; }
done
"$cc" "$dir/plain.c" -shared -fPIC -o "$dir/libnophysics.so" && "$cc" -x c - -o "$dir/world-none" <<<'int main(void) { return 0; }' ||
  { echo "FAILED: the program without a physics library does not build"; exit 1; }
expect "a physics library with a fused multiply-add" 1 "$dir/fused/libbox2d.so.99: b2StandInStep: vfmadd" \
  "$dir/plain.o" --physics-of "$dir/world-fused"
expect "a physics library without one" 0 "" --physics-of "$dir/world-plain" "$dir/plain.o"
expect "the physics library alone" 1 "1 fused multiply-add instruction(s) in 1 function(s):" --physics-of "$dir/world-fused"
expect "a program without a physics library" 2 "$dir/world-none loads no physics library (libbox2d)" \
  --physics-of "$dir/world-none" "$dir/plain.o"
rm -r "$dir/plain"
expect "a physics library not found" 2 "the physics library $dir/world-plain loads is not found" \
  --physics-of "$dir/world-plain"

[ "$fail" -eq 0 ] && echo "fused-instruction check: all cases passed"
exit $fail

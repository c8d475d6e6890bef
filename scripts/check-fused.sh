#!/usr/bin/env bash
# Checks compiled code for fused multiply-adds: one rounding where the
# source asks for two. The game must play the same on every processor and
# from every compiler, so no build may hold one (cmake/FloatingPoint.cmake
# says how they are kept out). Prints every function that holds one, with
# its object, its first such instruction and how many it holds, and exits 1
# then; exits 0 when none does, 2 when a file cannot be read or holds no
# machine code to check (an object of -flto holds the compiler's own form
# of the code, which a later link turns into machine code unseen here).
# With --physics-of PROGRAM it reads too the physics library (libbox2d) that
# the dynamic linker loads for PROGRAM, whose arithmetic the world's steps
# are: the system's, which no build of the project compiles; a program that
# loads none, or whose physics library is not found, stops the check.
#   check-fused.sh [--physics-of PROGRAM]... FILE...
#   (objects, static libraries or shared libraries)
set -uo pipefail
PHYSICS_LIBRARY=libbox2d
files=()
programs=()
while [ $# -gt 0 ]; do
  case $1 in
    --physics-of)
      [ $# -ge 2 ] || { echo "check-fused.sh: --physics-of names no program" >&2; exit 2; }
      programs+=("$2")
      shift 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
# LLVM's disassembler: binutils' objdump spends tens of seconds on an object
# of thousands of sections (a test program's batch, a section for each
# template function it instantiates), and minutes on the test command's
# objects; this one seconds, on the same machine code.
if ! command -v llvm-objdump >/dev/null 2>&1; then
  echo "check-fused.sh: llvm-objdump is missing (not on the PATH): the llvm package installs it" >&2
  exit 2
fi
# The physics library each program loads, as the dynamic linker finds it
# (its run path, LD_LIBRARY_PATH, the system's folders), each file once.
for program in "${programs[@]}"; do
  if [ ! -x "$program" ]; then
    echo "check-fused.sh: cannot run $program to find the physics library it loads" >&2
    exit 2
  fi
  if ! loaded=$(ldd "$program" 2>&1); then
    echo "check-fused.sh: the dynamic linker cannot list what $program loads: $(head -n 1 <<<"$loaded")" >&2
    exit 2
  fi
  line=$(grep -E "^[[:space:]]*$PHYSICS_LIBRARY\.so[.0-9]* " <<<"$loaded" | head -n 1)
  if [ -z "$line" ]; then
    echo "check-fused.sh: $program loads no physics library ($PHYSICS_LIBRARY): its physics is not read here" >&2
    exit 2
  fi
  path=$(sed -E 's/^[^=]*=> ([^ ]*) .*$/\1/' <<<"$line")
  if [ "${path:0:1}" != / ] || [ ! -r "$path" ]; then
    echo "check-fused.sh: the physics library $program loads is not found: $line" >&2
    exit 2
  fi
  path=$(readlink -f "$path")
  # (grep reads the whole list: one that stops at its match may leave
  # printf writing into a closed pipe, which pipefail counts as no match.)
  printf '%s\n' "${files[@]}" | grep -xF "$path" >/dev/null || files+=("$path")
done
if [ ${#files[@]} -eq 0 ]; then
  echo "check-fused.sh: no object or library to check" >&2
  exit 2
fi
set -- "${files[@]}"
for file in "$@"; do
  if [ ! -r "$file" ]; then
    echo "check-fused.sh: cannot read $file" >&2
    exit 2
  fi
done

# The fused forms of every x86 instruction set that has them: FMA and FMA4
# (vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*), AVX-512's
# (the same names), its four-iteration forms (v4fmaddps, v4fnmaddss, ...),
# its complex half-precision ones (vfmaddcph, vfcmaddcsh, ...), and the dot
# products that accumulate with one rounding (vdpbf16ps, vdpphps, and the
# tile forms tdpbf16ps and tdpfp16ps).
FUSED='^(v(4)?fc?n?m(add|sub)|vdpbf16ps$|vdpphps$|tdpbf16ps$|tdpfp16ps$)'

# One disassembly per file, side by side. Each writes one line per fused
# instruction, "object TAB function TAB address TAB instruction" (a tab,
# since a demangled name holds ": " and "::"), and a file of every object it
# met that holds no instruction and is of -flto; a file the disassembler
# cannot read, or that holds no instruction at all, ends the check. An
# archive's member is named "archive(member)".
report=$(mktemp)
trap 'rm -f "$report" "$report".*' EXIT
jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} bash -c '
  file=$1 fused=$2 out=$3
  part=$(mktemp "$out.XXXXXX")
  if ! llvm-objdump -d -C --no-show-raw-insn "$file" >"$part.asm" 2>"$part.err" ||
     ! llvm-objdump -h "$file" >"$part.sections" 2>>"$part.err"; then
    echo "check-fused.sh: llvm-objdump cannot read $file: $(head -n 1 "$part.err")" >"$part.fail"
    exit 0
  fi
  awk -v file="$file" -v fused="$fused" -v slim="$part.slim" "
    # The section headers come first: which objects carry link-time code.
    FNR == NR {
      if (\$0 ~ /:[ \t]+file format /) { member = \$0; sub(/:[ \t]+file format .*/, \"\", member); next }
      if (\$0 ~ /^ *[0-9]+ \\.(gnu\\.lto_|llvm\\.lto|llvmbc)/) lto[member] = 1
      next
    }
    FNR == 1 { member = file }
    /:[ \t]+file format / { member = \$0; sub(/:[ \t]+file format .*/, \"\", member); next }
    /^[0-9a-f]+ <.*>:\$/ { fn = \$0; sub(/^[0-9a-f]+ </, \"\", fn); sub(/>:\$/, \"\", fn); next }
    # \"ADDRESS: TAB mnemonic TAB operands # what it computes\"; a prefix may
    # stand on a line of its own.
    /^ *[0-9a-f]+: *\t/ {
      address = \$0; sub(/^ +/, \"\", address); sub(/:.*\$/, \"\", address)
      insn = substr(\$0, index(\$0, \"\t\") + 1)
      sub(/[ \t]+#.*\$/, \"\", insn); gsub(/\t+/, \" \", insn); sub(/^ +/, \"\", insn); sub(/ +\$/, \"\", insn)
      ++code[member]; ++total
      # Prefixes before the mnemonic: an encoding asked for ({evex}, {vex3},
      # ...), a segment, an operand or address size, a lock, repeat, branch
      # or REX prefix.
      n = split(insn, words, \" \")
      for (i = 1; i < n; ++i)
        if (words[i] !~ /^(\\{[a-z0-9]+\\}|[c-gs]s|data(16|32)|addr(16|32)|lock|rep(n?[ez])?|notrack|bnd|xacquire|xrelease|rex(64|\\.[WRXB]*)?)\$/) break
      if (words[i] ~ fused) print member \"\t\" fn \"\t\" address \"\t\" insn
    }
    END {
      for (m in lto) if (!(m in code)) print m >slim
      if (total == 0) print file >(slim \".none\")
    }" "$part.sections" "$part.asm" >"$part"
  rm -f "$part.asm" "$part.err" "$part.sections"
' _ {} "$FUSED" "$report"

if compgen -G "$report.*.fail" >/dev/null; then
  cat "$report".*.fail >&2
  exit 2
fi
if compgen -G "$report.*.slim.none" >/dev/null; then
  sort "$report".*.slim.none | while IFS= read -r file; do
    echo "check-fused.sh: $file holds no machine code to check (built with -flto, or empty)" >&2
  done
  exit 2
fi
if compgen -G "$report.*.slim" >/dev/null && [ -n "$(cat "$report".*.slim)" ]; then
  sort "$report".*.slim | while IFS= read -r member; do
    echo "check-fused.sh: $member holds no machine code, only code for a link-time optimiser (-flto)" >&2
  done
  exit 2
fi
rm -f "$report".*.slim
status=0
if compgen -G "$report.*" >/dev/null; then
  cat "$report".* | sort -s -t "$(printf '\t')" -k1,1 -k2,2 >"$report"
fi
if [ -s "$report" ]; then
  awk -F '\t' '{ key = $1 "\t" $2; if (!(key in first)) { first[key] = $4; order[++n] = key } count[key]++; total++ }
    END {
      printf "%d fused multiply-add instruction(s) in %d function(s):\n", total, n
      for (i = 1; i <= n; i++) { split(order[i], k, "\t"); printf "  %s: %s: %s (%d fused)\n", k[1], k[2], first[order[i]], count[order[i]] }
    }' "$report"
  status=1
fi
exit $status

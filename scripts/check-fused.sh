#!/usr/bin/env bash
# Checks compiled code for fused multiply-adds: one rounding where the
# source asks for two. The game must play the same on every processor and
# from every compiler, so no build may hold one (cmake/ProjectOptions.cmake
# says how they are kept out). Prints every function that holds one, with
# its object and the instruction, and exits 1 then; exits 0 when none does,
# 2 when a file cannot be read.
#   check-fused.sh FILE...   (objects or static libraries)
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "check-fused.sh: no object or library to check" >&2
  exit 2
fi
if ! command -v objdump >/dev/null 2>&1; then
  echo "check-fused.sh: objdump is missing (not on the PATH): the binutils package installs it" >&2
  exit 2
fi
for file in "$@"; do
  if [ ! -r "$file" ]; then
    echo "check-fused.sh: cannot read $file" >&2
    exit 2
  fi
done

# The fused forms of every x86 instruction set that has them: FMA and FMA4
# (vfmadd*, vfmsub*, vfnmadd*, vfnmsub*, vfmaddsub*, vfmsubadd*), AVX-512's
# (the same names), its four-iteration forms (v4fmaddps, v4fnmaddss, ...)
# and its complex half-precision ones (vfmaddcph, vfcmaddcsh, ...).
FUSED='^v(4)?fc?n?m(add|sub)'

# One objdump per file, side by side; each prints "file: function: instruction"
# lines for what it found. A file objdump cannot read ends the check.
report=$(mktemp)
trap 'rm -f "$report" "$report".*' EXIT
jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\0' "$@" | xargs -0 -P "$jobs" -I{} bash -c '
  file=$1 fused=$2 out=$3
  part=$(mktemp "$out.XXXXXX")
  if ! objdump -d -C --no-show-raw-insn "$file" >"$part.asm" 2>"$part.err"; then
    echo "check-fused.sh: objdump cannot read $file: $(head -n 1 "$part.err")" >"$part.fail"
    exit 0
  fi
  awk -v file="$file" -v fused="$fused" "
    /^In archive / { archive = \$3; sub(/:\$/, \"\", archive); next }
    /: +file format / { member = \$1; sub(/:\$/, \"\", member); if (archive != \"\") member = archive \"(\" member \")\"; next }
    /^[0-9a-f]+ <.*>:\$/ { fn = \$0; sub(/^[0-9a-f]+ </, \"\", fn); sub(/>:\$/, \"\", fn); next }
    /^ *[0-9a-f]+:\t/ {
      split(\$0, cols, \"\t\"); insn = cols[2]; sub(/^ +/, \"\", insn)
      split(insn, words, \" \")
      if (words[1] ~ fused) print member \": \" fn \": \" insn
    }" "$part.asm" >"$part"
  rm -f "$part.asm" "$part.err"
' _ {} "$FUSED" "$report"

status=0
if compgen -G "$report.*.fail" >/dev/null; then
  cat "$report".*.fail >&2
  exit 2
fi
if compgen -G "$report.*" >/dev/null; then
  cat "$report".* | sort -u >"$report"
fi
if [ -s "$report" ]; then
  functions=$(cut -d: -f1-2 "$report" | sort -u | wc -l)
  echo "fused multiply-add instructions in $functions function(s):"
  # Each function once, with its first fused instruction and how many it holds.
  awk -F': ' '{ key = $1 ": " $2; if (!(key in first)) { first[key] = $3; order[++n] = key } count[key]++ }
    END { for (i = 1; i <= n; i++) printf "  %s: %s (%d fused)\n", order[i], first[order[i]], count[order[i]] }' "$report"
  status=1
fi
exit $status

#!/bin/bash
# The game's data file does not hang on the C library's math or the locale:
# its art and sounds, and the collision masks taken from the art's pixels,
# take the engine's correctly rounded routines, so the generator, run once
# more as on another machine, writes the build's data.win byte for byte:
#   - as the hostile replay of the records runs: glibc told the processor
#     has neither FMA nor AVX2, the C library's sin, cos, atan2, hypot, their
#     float and sincos forms and expf moved one unit up (ONE_UNIT_UP), and a
#     German locale;
#   - with every routine of the C library that is not correctly rounded
#     (exp, pow, log, the trigonometric, hyperbolic, gamma and Bessel ones,
#     the complex ones, ..., double, float and long double) moved by about a
#     millionth of its result (FAR_OFF), which a result moves through any
#     threshold or rounding it reaches, where a last bit seldom does.
# FAR_OFF must move every routine the layering check (LAYERCHECK) lists as
# not correctly rounded, in each of those forms and the reentrant one
# (lgamma_r), that the generator's C library gives a program (its default
# version, read by NM): the test names each it does not define, and, each
# called once by RESULTS under the preload the generator runs with against
# the C library's own result outside it, each whose result did not move (or
# moved further than a millionth's move, another routine's result), and the
# count it moves. The one-unit moves must move each routine of that list
# ONE_UNIT_UP defines, the same way.
#   test_game_data_everywhere.sh GAMEDATA ONE_UNIT_UP FAR_OFF LAYERCHECK NM RESULTS DATA_WIN INPUTS...
set -u
if [ $# -lt 8 ]; then
  echo "usage: test_game_data_everywhere.sh GAMEDATA ONE_UNIT_UP FAR_OFF LAYERCHECK NM RESULTS DATA_WIN INPUTS..." >&2
  exit 2
fi
gamedata=$1 one_unit_up=$2 far_off=$3 layercheck=$4 nm=$5 results=$6 built=$7
shift 7
root=$(cd "$(dirname "$0")/../.." && pwd)
for f in "$gamedata" "$one_unit_up" "$far_off" "$layercheck" "$results" "$built"; do
  [ -s "$f" ] || { echo "FAILED: $f is missing: build the project first"; exit 1; }
done
# The routines the far moves must move, and those they move.
libm=$(ldd "$gamedata" | awk '$1 ~ /^libm\.so/ { print $3 }')
[ -r "$libm" ] || { echo "FAILED: the generator $gamedata loads no C math library that can be read"; exit 1; }
routines=$("$layercheck" --c-library-routines) && [ -n "$routines" ] ||
  { echo "FAILED: the layering check lists no routines"; exit 1; }
given=$("$nm" -D --defined-only "$libm" | awk '$3 ~ /@@/ { sub(/@@.*/, "", $3); print $3 }' | sort -u)
moved=$("$nm" -D --defined-only "$far_off" | awk 'NF == 3 { print $3 }' | sort -u)
one_unit=$("$nm" -D --defined-only "$one_unit_up" | awk 'NF == 3 { print $3 }' | sort -u)
[ -n "$given" ] && [ -n "$moved" ] && [ -n "$one_unit" ] ||
  { echo "FAILED: $nm cannot read $libm, $far_off or $one_unit_up"; exit 1; }
forms=$(while IFS= read -r r; do printf '%s\n' "$r" "${r}f" "${r}l" "${r}_r" "${r}f_r" "${r}l_r"; done <<<"$routines" | sort -u)
wanted=$(comm -12 <(printf '%s\n' "$forms") <(printf '%s\n' "$given"))
missed=$(comm -23 <(printf '%s\n' "$wanted") <(printf '%s\n' "$moved"))
if [ -n "$missed" ]; then
  echo "FAILED: the far moves ($far_off) leave these routines of the layering check's list, which $libm gives, unmoved:"
  printf '  %s\n' $missed
  exit 1
fi
one_wanted=$(comm -12 <(printf '%s\n' "$wanted") <(printf '%s\n' "$one_unit"))
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
inputs=("$@")
fail=0
# elsewhere PRELOAD COMMAND...: COMMAND as on another machine, PRELOAD's
# moves preloaded (none when empty).
elsewhere() {
  local preload=$1
  shift
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 LD_PRELOAD="$preload" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$@"
}
# The C library's own results, each routine called once outside any preload.
if ! elsewhere "" "$results" $wanted >"$dir/own" 2>&1; then
  echo "FAILED: the routines could not all be called outside the preload:"
  cat "$dir/own"
  exit 1
fi
# moves NAME PRELOAD ROUTINES...: each routine called once under the preload
# gives the C library's own result moved.
moves() {
  local name=$1 preload=$2
  shift 2
  if ! elsewhere "$preload" "$results" --against "$dir/own" "$@" >"$dir/moved" 2>&1; then
    echo "FAILED: $name ($preload) did not move the result of each of these routines, called once:"
    sed 's/^/  /' "$dir/moved"
    fail=1
  fi
}
moves "the far moves" "$far_off" $wanted
moves "the one-unit moves" "$one_unit_up" $one_wanted
# written NAME PRELOAD: the generator's file under that library, compared.
written() {
  if ! elsewhere "$2" "$gamedata" "${inputs[@]}" "$dir/data.win" >"$dir/log" 2>&1; then
    echo "FAILED: the generator stopped $1:"
    cat "$dir/log"
    fail=1
    return
  fi
  bash "$root/scripts/compare-data-files.sh" "$dir/data.win" "the generator $1" "$built" "the build" || fail=1
  rm -f "$dir/data.win"
}
written "on glibc without FMA, its sin, cos, atan2 and hypot one unit up, in German" "$one_unit_up"
written "with the C library's math a millionth off" "$far_off"
[ "$fail" -eq 0 ] || { echo "FAILED"; exit 1; }
echo "the data file is the build's byte for byte ($(stat -c %s "$built") bytes), written twice as on another machine;" \
  "the far moves moved the result of each of the $(wc -l <<<"$wanted") routines of the layering check's list that" \
  "$libm gives, called once each, and the one-unit moves the $(wc -l <<<"$one_wanted") of them it defines:" $wanted

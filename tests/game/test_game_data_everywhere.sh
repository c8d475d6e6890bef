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
#     (exp, pow, log, the trigonometric and hyperbolic ones, ..., double and
#     float) moved by about a millionth of its result (FAR_OFF), which a
#     result moves through any threshold or rounding it reaches, where a
#     last bit seldom does.
#   test_game_data_everywhere.sh GAMEDATA ONE_UNIT_UP FAR_OFF DATA_WIN INPUTS...
set -u
if [ $# -lt 5 ]; then
  echo "usage: test_game_data_everywhere.sh GAMEDATA ONE_UNIT_UP FAR_OFF DATA_WIN INPUTS..." >&2
  exit 2
fi
gamedata=$1 one_unit_up=$2 far_off=$3 built=$4
shift 4
root=$(cd "$(dirname "$0")/../.." && pwd)
for f in "$gamedata" "$one_unit_up" "$far_off" "$built"; do
  [ -s "$f" ] || { echo "FAILED: $f is missing: build the project first"; exit 1; }
done
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
inputs=("$@")
fail=0
# written NAME PRELOAD: the generator's file under that library, compared.
written() {
  if ! GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 LD_PRELOAD="$2" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
      "$gamedata" "${inputs[@]}" "$dir/data.win" >"$dir/log" 2>&1; then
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
echo "the data file is the build's byte for byte ($(stat -c %s "$built") bytes), written twice as on another machine"

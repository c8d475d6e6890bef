#!/usr/bin/env bash
# Compares two writings of the game's data file (game/data.win): they must be
# the same byte for byte. Where they are not, says which of the file's chunks
# differ (SPRT the sprites and their masks, TXTR the texture pages, AUDO the
# sounds, ...), each compared with the other file's chunk of its tag, so a
# chunk that changed its length does not hide the others. Exits 0 when both
# are the same, 1 otherwise.
#   compare-data-files.sh FILE NAME OTHER_FILE OTHER_NAME
#   e.g. compare-data-files.sh build/release/game/data.win "the clang build" \
#          build/gcc/game/data.win "the gcc build"
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: compare-data-files.sh FILE NAME OTHER_FILE OTHER_NAME" >&2
  exit 2
fi
file=$1 name=$2 other=$3 other_name=$4
for f in "$file" "$other"; do
  [ -s "$f" ] || { echo "the data file $f is missing or empty"; exit 1; }
done
cmp -s "$file" "$other" && exit 0

# chunks FILE: "tag start length" for each chunk after the FORM header.
chunks() {
  local f=$1 size at tag length
  size=$(stat -c %s "$f")
  at=8
  while [ $((at + 8)) -le "$size" ]; do
    tag=$(tail -c +$((at + 1)) "$f" | head -c 4 | tr -c 'A-Za-z0-9' '?')
    length=$(od -An -tu4 -j $((at + 4)) -N 4 "$f" | tr -d ' ')
    echo "$tag $at $length"
    at=$((at + 8 + length))
  done
}
# bytes FILE START LENGTH: that stretch of the file.
bytes() { tail -c +$(($2 + 1)) "$1" | head -c "$3"; }

declare -A start_of=() length_of=()
while read -r tag at length; do start_of[$tag]=$at length_of[$tag]=$length; done < <(chunks "$other")
differ=()
moved=0
while read -r tag at length; do
  if [ -z "${start_of[$tag]:-}" ]; then
    differ+=("$tag (not in that of $other_name)")
    moved=1
  elif [ "$length" != "${length_of[$tag]}" ]; then
    differ+=("$tag ($length bytes; that of $other_name ${length_of[$tag]})")
    moved=1
  elif ! cmp -s <(bytes "$file" "$at" "$length") <(bytes "$other" "${start_of[$tag]}" "$length"); then
    differ+=("$tag")
  fi
  unset "start_of[$tag]"
done < <(chunks "$file")
for tag in "${!start_of[@]}"; do differ+=("$tag (not in that of $name)") moved=1; done
first=$(cmp "$file" "$other" 2>&1 | head -n 1)
if [[ $first =~ differ:\ (byte|char)\ ([0-9]+) ]]; then
  first="from byte ${BASH_REMATCH[2]} on"
elif [[ $first =~ EOF\ on\ (.*)\ after\ byte\ ([0-9]+) ]]; then
  first="${BASH_REMATCH[1]} ends after byte ${BASH_REMATCH[2]}, where the other goes on"
fi
echo "the data file of $name ($file) is not that of $other_name ($other): $first"
if [ ${#differ[@]} -gt 0 ]; then
  printf '  its chunks that differ: %s\n' "$(IFS=,; echo "${differ[*]}" | sed 's/,/, /g')"
fi
if [ "$moved" -eq 1 ]; then
  echo "  (a chunk's length differs: the chunks after it differ in the file offsets they hold too)"
fi
exit 1

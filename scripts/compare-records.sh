#!/usr/bin/env bash
# Compares what two runs of the recorded runs and the heroes' table left in
# their record folders (RUN_DIGEST_OUT, tests/game/RunDigest.h): both must
# hold every record the list names, none empty and none besides, and each
# record must be the other's byte for byte. The list names each record
# once: a name listed twice would count one record as two. Exits 0 when the
# runs played the same, 1 otherwise, saying why.
#   compare-records.sh LIST FOLDER NAME OTHER_FOLDER OTHER_NAME
#   e.g. compare-records.sh tests/game/run-records.txt build/release/run-records "the clang build" \
#          build/gcc/run-records "the gcc build"
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: compare-records.sh LIST FOLDER NAME OTHER_FOLDER OTHER_NAME" >&2
  exit 2
fi
list=$1 folder=$2 name=$3 other=$4 other_name=$5

[ -f "$list" ] || { echo "$list is missing: it lists the records to compare"; exit 1; }
# The names in the list, each with its line: comments and blank lines apart.
mapfile -t entries < <(grep -n -v -e '^#' -e '^[[:space:]]*$' "$list")
if [ ${#entries[@]} -eq 0 ]; then
  echo "$list names no record"
  exit 1
fi
declare -A line_of=()
records=()
twice=0
for entry in "${entries[@]}"; do
  line=${entry%%:*} record=${entry#*:}
  if [ -n "${line_of[$record]:-}" ]; then
    echo "$list names $record twice (lines ${line_of[$record]} and $line): each record once"
    twice=1
  else
    line_of[$record]=$line
    records+=("$record")
  fi
done
[ "$twice" -eq 0 ] || exit 1

# Every listed record there and not empty, and nothing else there: a folder
# that holds nothing would otherwise compare the same as another.
complete() {
  local dir=$1 record path ok=0
  if [ -z "$(ls -A "$dir" 2>/dev/null)" ]; then
    echo "no record at all in $dir: the recorded runs wrote none"
    return 1
  fi
  for record in "${records[@]}"; do
    if [ ! -e "$dir/$record" ]; then
      echo "record missing: $dir/$record"
      ok=1
    elif [ ! -s "$dir/$record" ]; then
      echo "record empty: $dir/$record"
      ok=1
    fi
  done
  for path in "$dir"/*; do
    [ -e "$path" ] || continue
    if [ -z "${line_of[${path##*/}]:-}" ]; then
      echo "record not in $list: $path"
      ok=1
    fi
  done
  return $ok
}
whole=0
complete "$folder" || whole=1
complete "$other" || whole=1
if [ "$whole" -ne 0 ]; then
  echo "the recorded runs did not leave the ${#records[@]} records of $list in both $folder and $other"
  exit 1
fi
if ! diff -r "$folder" "$other"; then
  echo "$other_name played otherwise than $name (records in $folder and $other)"
  exit 1
fi
echo "$other_name and $name: ${#records[@]} records the same"

#!/bin/bash
# The records comparison of the test command's gcc stage, on record folders
# of its own: two folders that hold the listed records alike pass; a name
# listed twice, a record missing, empty, extra or different, a list that
# names none and a folder that holds none each fail with the line that says
# so.
#   test_compare_records.sh COMPARE_RECORDS_SH
set -u
compare=$1
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
fail=0

# setup: a list of two records and two folders that hold them alike.
setup() {
  rm -rf "$dir/a" "$dir/b"
  mkdir -p "$dir/a" "$dir/b"
  printf '# the records\nOne.Run.0.recorded.txt\n\nTwo.Run.0.playback.txt\n' >"$dir/list"
  for f in a b; do
    echo "code 0 frames 10" >"$dir/$f/One.Run.0.recorded.txt"
    echo "code 0 frames 12" >"$dir/$f/Two.Run.0.playback.txt"
  done
}

# expect WHAT CODE TEXT: the comparison ends with CODE and says TEXT.
expect() {
  local what=$1 code=$2 text=$3 out got
  out=$(bash "$compare" "$dir/list" "$dir/a" "the first build" "$dir/b" "the second build" 2>&1)
  got=$?
  if [ "$got" -ne "$code" ]; then
    echo "$what: exit code $got, not $code:"; echo "$out"; fail=1
  elif ! grep -qF -- "$text" <<<"$out"; then
    echo "$what: no line '$text' in:"; echo "$out"; fail=1
  fi
}

setup
expect "the same records" 0 "the second build and the first build: 2 records the same"

setup
echo "One.Run.0.recorded.txt" >>"$dir/list"
expect "a name listed twice" 1 "names One.Run.0.recorded.txt twice (lines 2 and 5): each record once"

setup
rm "$dir/b/Two.Run.0.playback.txt"
expect "a record missing" 1 "record missing: $dir/b/Two.Run.0.playback.txt"

setup
: >"$dir/a/One.Run.0.recorded.txt"
expect "an empty record" 1 "record empty: $dir/a/One.Run.0.recorded.txt"

setup
echo x >"$dir/b/Three.Run.0.recorded.txt"
expect "a record not listed" 1 "record not in $dir/list: $dir/b/Three.Run.0.recorded.txt"

setup
echo "code 0 frames 11" >"$dir/b/Two.Run.0.playback.txt"
expect "a record that differs" 1 "the second build played otherwise than the first build"

setup
rm "$dir"/b/*
expect "a folder with no record" 1 "no record at all in $dir/b"

setup
printf '# nothing\n\n' >"$dir/list"
expect "a list of no record" 1 "names no record"

[ "$fail" -eq 0 ] && echo "records comparison: all cases passed"
exit $fail

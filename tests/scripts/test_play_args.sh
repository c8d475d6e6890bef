#!/bin/bash
# The play script's arguments for the runner, on a copy of the script in a
# project of its own whose package installer, cmake and runner are stand-ins
# (the runner writes down its folder and its arguments). The runner starts in
# the game's folder with the script's own options first; a relative value of
# an option that takes a path becomes the path from the folder the script was
# started in, links resolved, while an absolute or empty one, the values of the
# other options (even one that looks like an option) and every other argument
# pass unchanged. Blanks, quotes, tabs, newlines and leading dashes pass
# intact, in the project's path, the user's folder and the arguments alike.
# Without a display the runner is started headless. Then, through the real
# cmake, the play build's own options and compiler cache (below).
#   test_play_args.sh PLAY_SH
set -u
play=$1
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
dir=$(cd -P "$dir" && pwd)
name="-my \"bird\" 'game'"
root="$dir/$name"
mkdir -p "$root/scripts" "$root/build/release/game" "$dir/bin" "$root/sub dir/-x" "$dir/elsewhere"
# The scripts the play script calls are those beside it.
scripts=$(dirname -- "$play")
cp "$scripts"/*.sh "$root/scripts/"
cp "$play" "$root/scripts/play.sh"
printf '#!/bin/bash\n' >"$root/scripts/install-deps.sh"
printf '#!/bin/bash\n' >"$dir/bin/cmake"
printf '#!/bin/bash\npwd -P >"$PLAY_TEST_RECORD.folder"\nprintf "%%s\\0" "$@" >"$PLAY_TEST_RECORD"\n' \
  >"$root/build/release/game/runner"
chmod +x "$dir/bin/cmake" "$root/build/release/game/runner"
ln -s "$root/sub dir/-x" "$dir/link"
export PLAY_TEST_RECORD="$dir/record"
sub="$root/sub dir"
own=(-game data.win -debugoutput ../runner-debug.log)
fail=0

# run WHAT FOLDER DISPLAY :: PLAY.SH ARGS... :: EXPECTED ARGS...: play.sh run
# from FOLDER with DISPLAY (or none) gives the runner its own options, then
# EXPECTED, then -headless where there is no display.
run() {
  local what=$1 from=$2 display=$3
  shift 4
  local call=()
  while [ "$1" != :: ]; do call+=("$1"); shift; done
  shift
  local want=("${own[@]}" "$@")
  [ -n "$display" ] || want+=(-headless)
  rm -f "$PLAY_TEST_RECORD" "$PLAY_TEST_RECORD.folder"
  local out
  if [ "$display" = wayland ]; then
    out=$(cd "$from" && env -u DISPLAY WAYLAND_DISPLAY=wayland-0 PATH="$dir/bin:$PATH" bash "${call[@]}" 2>&1)
  else
    out=$(cd "$from" && env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} PATH="$dir/bin:$PATH" \
      bash "${call[@]}" 2>&1)
  fi
  if [ ! -f "$PLAY_TEST_RECORD" ]; then
    echo "$what: the runner was not started:"; echo "$out"; fail=1; return
  fi
  local got=()
  mapfile -d '' got <"$PLAY_TEST_RECORD"
  local folder
  folder=$(cat "$PLAY_TEST_RECORD.folder")
  if [ "$folder" != "$root/build/release/game" ]; then
    echo "$what: the runner started in $folder"; fail=1
  fi
  if [ "${#got[@]}" != "${#want[@]}" ] || [ "$(printf '%q ' "${got[@]}")" != "$(printf '%q ' "${want[@]}")" ]; then
    echo "$what: the runner was given"; printf '  %q\n' "${got[@]}"
    echo "instead of"; printf '  %q\n' "${want[@]}"; fail=1
  fi
}

run "a recording to play back, from the project's root" "$root" "" :: scripts/play.sh -playback rec.bin :: \
  -playback "$root/rec.bin"
run "every option that takes a path, from a folder below" "$sub" "" :: ../scripts/play.sh \
  -game 'my game/data.win' -exit ../back.win -record '-rec 1.bin' -playback "it's.bin" -output 'out "q".txt' \
  -debugoutput dbg.log -profiledump prof.txt 5 :: \
  -game "$sub/my game/data.win" -exit "$sub/../back.win" -record "$sub/-rec 1.bin" -playback "$sub/it's.bin" \
  -output "$sub/out \"q\".txt" -debugoutput "$sub/dbg.log" -profiledump "$sub/prof.txt" 5
run "absolute and empty paths, other options' values, other arguments" "$sub" "" :: "$root/scripts/play.sh" \
  -playback /abs/r.bin -output '' -sleepmargin -record -dir d -zndebugpath z -debugserver 6502 loose.txt -noaudio :: \
  -playback /abs/r.bin -output '' -sleepmargin -record -dir d -zndebugpath z -debugserver 6502 loose.txt -noaudio
run "an option that takes a path, last and without one" "$sub" "" :: "$root/scripts/play.sh" -noaudio -record :: \
  -noaudio -record
run "tabs and newlines in a path" "$sub" "" :: "$root/scripts/play.sh" -record $'a\tb\n' :: -record "$sub/"$'a\tb\n'
run "from the file system's root" / "" :: "$root/scripts/play.sh" -record rec.bin :: -record /rec.bin
run "from a linked folder: the path from its target" "$dir/link" "" :: "$root/scripts/play.sh" -playback ../r.bin :: \
  -playback "$sub/-x/../r.bin"
run "the script's path with a leading dash" "$dir" "" :: -- "$name/scripts/play.sh" -record x.bin :: \
  -record "$dir/x.bin"
run "an X display" "$dir/elsewhere" :7 :: "$root/scripts/play.sh" -record x.bin :: -record "$dir/elsewhere/x.bin"
run "a Wayland display" "$dir/elsewhere" wayland :: "$root/scripts/play.sh" -noaudio :: -noaudio
[ "$fail" = 0 ] && echo "play.sh passes the runner its arguments"

# The build's own options and compiler cache, through the real cmake on a
# project of stand-ins: its configure writes down the cache it ends with (but
# for the options that only choose or shape the test programs), its "runner"
# target the environment the build runs in. A play build after the test
# command's configure of build/release (its command taken from test.sh beside
# the play script) must have the options of a play build in a fresh tree, with
# warnings no errors; and both builds take the test command's compiler cache
# (the caller's folder for it, else the user's own), whose paths are taken
# from the project's root.
proj="$dir/proj"
mkdir -p "$proj/scripts" "$proj/build"
cp "$scripts"/*.sh "$proj/scripts/"
cp "$play" "$proj/scripts/play.sh"
printf '#!/bin/bash\n' >"$proj/scripts/install-deps.sh"
cat >"$proj/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(stand_ins NONE)
get_cmake_property(names CACHE_VARIABLES)
list(SORT names)
set(text "")
foreach(name IN LISTS names)
  get_property(type CACHE "${name}" PROPERTY TYPE)
  if(NOT type MATCHES "^(INTERNAL|STATIC)$" AND
     NOT name MATCHES "^ENGINE_(TEST_.*|LOWER_TESTS|GAME_BEHAVIOUR_TESTS|BUILD_BENCH|BUILD_FUZZ)$")
    string(APPEND text "${name}=$CACHE{${name}}\n")
  endif()
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/options.txt" "${text}")
add_custom_target(runner COMMAND env >"${CMAKE_BINARY_DIR}/build-env.txt")
add_custom_target(game_data)
add_custom_target(game_lang)
CMAKE
test_configure=$(awk '/^cmake -S \. -B build\/release /{on=1} on{print; if ($0 !~ /\\$/) exit}' "$scripts/test.sh")
[ -n "$test_configure" ] || { echo "no configure of build/release in $scripts/test.sh"; fail=1; }

# play_build WHAT CCACHE_DIR: play.sh run in the stand-in project, the
# caller's compiler cache at CCACHE_DIR (none when empty) and no other cache
# setting; leaves the build's options in $dir/WHAT.options.
play_build() {
  local what=$1 cache=$2 out
  rm -f "$PLAY_TEST_RECORD" "$proj/build/release/build-env.txt"
  mkdir -p "$proj/build/release/game"
  cp "$root/build/release/game/runner" "$proj/build/release/game/runner"
  out=$(cd "$proj" && env -u DISPLAY -u WAYLAND_DISPLAY -u CCACHE_DIR -u CCACHE_BASEDIR -u CCACHE_NOHASHDIR \
    -u CCACHE_HASHDIR ${cache:+CCACHE_DIR=$cache} bash scripts/play.sh 2>&1)
  if [ ! -f "$PLAY_TEST_RECORD" ] || [ ! -f "$proj/build/release/build-env.txt" ]; then
    echo "$what: the build or the runner did not run:"; echo "$out"; fail=1; return
  fi
  cp "$proj/build/release/options.txt" "$dir/$what.options"
  local want=("CCACHE_DIR=${cache:-$HOME/.cache/ccache}" "CCACHE_BASEDIR=$proj" CCACHE_NOHASHDIR=1) setting
  for setting in "${want[@]}"; do
    grep -qxF -- "$setting" "$proj/build/release/build-env.txt" ||
      { echo "$what: the build ran without $setting:"; grep '^CCACHE_' "$proj/build/release/build-env.txt"; fail=1; }
  done
}

play_build fresh ""
rm -rf "$proj/build/release"
mkdir -p "$proj/build/release"
if out=$(cd "$proj" && eval "$test_configure" 2>&1); then
  play_build after-test "$dir/cache"
  if ! diff "$dir/fresh.options" "$dir/after-test.options"; then
    echo "after the test command's configure, the play build's options are not those of a fresh tree"; fail=1
  fi
else
  echo "the test command's configure failed: $test_configure"; echo "$out"; fail=1
fi
grep -qx 'ENGINE_WARNINGS_AS_ERRORS=OFF' "$dir/fresh.options" ||
  { echo "the play build does not set warnings to be no errors"; fail=1; }
[ "$fail" = 0 ] && echo "play.sh builds with its own options and the test command's compiler cache"
exit "$fail"

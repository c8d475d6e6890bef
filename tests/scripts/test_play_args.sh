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
# Without a display the runner is started headless.
#   test_play_args.sh PLAY_SH
set -u
play=$1
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
dir=$(cd -P "$dir" && pwd)
name="-my \"bird\" 'game'"
root="$dir/$name"
mkdir -p "$root/scripts" "$root/build/release/game" "$dir/bin" "$root/sub dir/-x" "$dir/elsewhere"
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
exit "$fail"

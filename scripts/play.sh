#!/usr/bin/env bash
# Installs what is needed, builds the runner and the game's data file (written
# from game/manifest at build time), and runs the game with the engine's
# start-up steps kept in build/release/runner-debug.log. It opens a window
# where a display exists and runs headless otherwise.
# Extra arguments go to the runner. It runs in the game's own folder, so the
# save lies at the save area's root (a path below the current folder maps to
# the same path below that root); a relative path given to an option that
# takes one is passed on as the path from the folder the user typed it in.
set -euo pipefail
# That folder as the system has it, links resolved: the runner folds ".." in
# a path by its text.
cd -P .
typed_in=${PWD%/}
args=()
while [ $# -gt 0 ]; do
  option=$1
  shift
  args+=("$option")
  case $option in
    -game | -exit | -record | -playback | -output | -debugoutput | -profiledump) ;;
    # A value that is no path, taken as the value even where it looks like an option.
    -dir | -zndebugpath | -debugserver | -sleepmargin)
      if [ $# -gt 0 ]; then
        args+=("$1")
        shift
      fi
      continue
      ;;
    *) continue ;;
  esac
  [ $# -gt 0 ] || break
  case $1 in
    /* | '') args+=("$1") ;;
    *) args+=("$typed_in/$1") ;;
  esac
  shift
  # -profiledump's second value is its interval in seconds.
  if [ "$option" = -profiledump ] && [ $# -gt 0 ]; then
    args+=("$1")
    shift
  fi
done
cd -- "$(dirname -- "$0")/.."
bash scripts/install-deps.sh
. scripts/compiler-cache.sh
# clang, as the test command's optimised build in the same folder uses. The
# options are set each time, so what that build leaves in the folder's cache
# (warnings as errors, -O3) never reaches a player's build: a warning that a
# newer compiler adds must not stop it.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_WARNINGS_AS_ERRORS=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" >/dev/null
cmake --build build/release -j "$(nproc)" --target runner game_data game_lang
args=(-game data.win -debugoutput ../runner-debug.log "${args[@]}")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then args+=(-headless); fi
rm -f build/release/runner-debug.log
cd build/release/game
exec ./runner "${args[@]}"

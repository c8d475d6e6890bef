#!/usr/bin/env bash
# Installs what is needed, builds the runner and the game's data file (written
# from game/manifest at build time), and runs the game with the engine's
# start-up steps kept in build/release/runner-debug.log. It opens a window
# where a display exists and runs headless otherwise.
# Extra arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# clang, as the test command's optimised build in the same folder uses.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/release -j "$(nproc)" --target runner game_data game_lang
# The game runs in its own folder, so its save lies at the save area's root
# (a path below the current folder maps to the same path below that root).
# Paths among the extra arguments are taken from there.
args=(-game data.win -debugoutput ../runner-debug.log "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then args+=(-headless); fi
rm -f build/release/runner-debug.log
cd build/release/game
exec ./runner "${args[@]}"

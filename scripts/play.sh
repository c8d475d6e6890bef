#!/usr/bin/env bash
# Installs what is needed, builds the runner and the demo game's data file,
# and runs the demo with the engine's start-up steps shown on the console
# (also kept in build/release/runner-debug.log). Without a display the run is
# headless: it ends right after the first room's creation code.
# Extra arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target runner demo_datafile
game=build/release/demo.win
build/release/tools/demo/demo_datafile "$game"
args=(-game "$game" -debugoutput build/release/runner-debug.log "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then args+=(-headless); fi
rm -f build/release/runner-debug.log
exec build/release/game/runner "${args[@]}"

#!/usr/bin/env bash
# Prints the project's own objects and libraries that targets of a build
# link or depend on: for each target (a CMake target's name or an output's
# path), its object files and the static and shared libraries of the build
# among ninja's inputs of it, one path a line relative to the build folder,
# each once. Libraries of the system are left out.
#   project-objects.sh BUILD_DIR TARGET...
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: project-objects.sh BUILD_DIR TARGET..." >&2
  exit 2
fi
cd "$1"
shift
# The inputs of one output: ninja lists them under "input:", explicit ones
# bare, implicit ones after "|" and order-only ones after "||".
inputs() {
  ninja -t query "$1" | awk '
    /^  input: / { on = 1; next }
    /^  outputs:/ { on = 0 }
    on { sub(/^ +(\|\|? )?/, ""); print }'
}
for target in "$@"; do
  output=$target
  # A CMake target's name is a phony output whose one input is the real one.
  # (grep reads the whole query: one that stops at the first match leaves
  # ninja writing into a closed pipe, and under pipefail the test then fails
  # at random, taking the phony name for the output.)
  if ninja -t query "$target" | grep '^  input: phony$' >/dev/null; then
    output=$(inputs "$target" | head -n 1)
  fi
  inputs "$output" | grep -E '\.(o|a|so)$' | grep -v '^/' || true
done | sort -u

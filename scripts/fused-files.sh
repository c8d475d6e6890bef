#!/usr/bin/env bash
# Prints the files of a build that the machine-code check (check-fused.sh)
# reads, one path a line relative to the build folder, each once:
#   - every library and program of the engine, the host layers, the game and
#     the tools that the build's layering description (layering.txt) names,
#     whatever its kind: a static library as its archive, any other as the
#     objects it compiles (the build-time generators and their libraries,
#     a shared, module or object library, a program);
#   - every shared or module library the build links, in any folder (the
#     display extension, the fake Steam library, the preloaded math
#     libraries);
#   - the project's objects and libraries that each TARGET links or depends
#     on (scripts/project-objects.sh).
#   fused-files.sh BUILD_DIR [TARGET...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: fused-files.sh BUILD_DIR [TARGET...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
if [ ! -r "$build/layering.txt" ]; then
  echo "fused-files.sh: $build/layering.txt is missing: configure the build first" >&2
  exit 2
fi
{
  awk '
    function flush() { if (named) { if (library != "") print library; else for (i = 1; i <= n; i++) print objects[i] } }
    /^(module|mathmodule) / { flush(); named = 1; library = ""; n = 0; next }
    /^library ./ { library = substr($0, 9) }
    /^objects ./ { n = split(substr($0, 9), objects, ";") }
    END { flush() }' "$build/layering.txt"
  (cd "$build" && ninja -t targets all) | awk -F': ' '$2 ~ /_(SHARED|MODULE)_LIBRARY_LINKER_/ { print $1 }'
  [ $# -eq 0 ] || bash "$(dirname "$0")/project-objects.sh" "$build" "$@"
} | while IFS= read -r file; do
  file=${file#"$build"/}
  [ -n "$file" ] && printf '%s\n' "${file//\/.\//\/}"
done | sort -u

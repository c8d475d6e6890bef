#!/bin/bash
# The layering check on a project of its own: two modules, low and high (high
# stands on low), and a game. An include of high's header from low breaks the
# stack in either include form, and names the file, the line and the header;
# high's include of low's header holds. A game folder's include of an engine
# header breaks the game's rule; game/common's holds. A game folder includes
# of the game its own folder, game/common and the generated tables; another
# folder's header, or a game header of the sources beside the folders, breaks
# the rule, as does game/common's include of a game folder.
#   test_layercheck_includes.sh LAYERCHECK
set -u
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/engine/low" "$dir/engine/high"
printf '#pragma once\n' >"$dir/engine/low/Low.h"
printf '#pragma once\n' >"$dir/engine/high/High.h"
printf '#include <engine/low/Low.h>\n#include "engine/low/Low.h"\n' >"$dir/engine/high/High.cpp"
describe() {
  printf 'root %s\nnm true\n' "$dir"
  printf 'module low\nfolder engine/low\nlibrary \nlinks \nsources engine/low/Low.cpp\n'
  printf 'module high\nfolder engine/high\nlibrary \nlinks low\nsources engine/high/High.cpp\n'
}
describe >"$dir/layering.txt"
fail=0
for form in '<engine/high/High.h>' '"engine/high/High.h"'; do
  printf '#include <vector>\n#include %s\n' "$form" >"$dir/engine/low/Low.cpp"
  out=$("$check" "$dir/layering.txt"); code=$?
  if [ "$code" != 1 ] || ! grep -q 'engine/low/Low.cpp:2: low includes engine/high/High.h of high' <<<"$out"; then
    echo "an include $form from low was not refused (exit $code):"; echo "$out"; fail=1
  fi
done
printf '#include <vector>\n' >"$dir/engine/low/Low.cpp"
mkdir -p "$dir/game/common" "$dir/game/hud" "$dir/game/effects"
printf '#include "engine/low/Low.h"\n#include "game/GameCodeRefs.h"\n' >"$dir/game/common/Parts.h"
printf '#pragma once\n' >"$dir/game/hud/HudParts.h"
printf '#pragma once\n' >"$dir/game/effects/Smoke.h"
printf '#pragma once\n' >"$dir/game/Program.h"
printf '#include "game/common/Parts.h"\n#include "game/hud/HudParts.h"\n#include <game/GameCodeRefs.h>\n' \
  >"$dir/game/hud/Hud.cpp"
out=$("$check" "$dir/layering.txt"); code=$?
if [ "$code" != 0 ]; then echo "the stack that holds was refused (exit $code):"; echo "$out"; fail=1; fi
printf '#include "game/common/Parts.h"\n#include <engine/low/Low.h>\n' >"$dir/game/hud/Hud.cpp"
out=$("$check" "$dir/layering.txt"); code=$?
if [ "$code" != 1 ] || ! grep -q 'game/hud/Hud.cpp:2: game/hud includes engine/low/Low.h' <<<"$out"; then
  echo "a game folder's engine include was not refused (exit $code):"; echo "$out"; fail=1
fi
# file, include, the break it must print
while IFS='|' read -r file include expected; do
  printf '#include "game/common/Parts.h"\n#include %s\n' "$include" >"$dir/$file"
  out=$("$check" "$dir/layering.txt"); code=$?
  if [ "$code" != 1 ] || ! grep -qF "$expected" <<<"$out"; then
    echo "$file's include $include was not refused (exit $code):"; echo "$out"; fail=1
  fi
  rm "$dir/$file"
done <<'CASES'
game/hud/Hud.cpp|"game/effects/Smoke.h"|game/hud/Hud.cpp:2: game/hud includes game/effects/Smoke.h, which is not of game/hud, game/common
game/hud/Hud.cpp|<game/effects/Smoke.h>|game/hud/Hud.cpp:2: game/hud includes game/effects/Smoke.h, which is not of game/hud, game/common
game/hud/Hud.cpp|"game/Program.h"|game/hud/Hud.cpp:2: game/hud includes game/Program.h, which is not of game/hud, game/common
game/common/Shared.h|"game/hud/HudParts.h"|game/common/Shared.h:2: game/common includes game/hud/HudParts.h, which game/common
CASES
exit $fail

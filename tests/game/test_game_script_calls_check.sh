#!/bin/bash
# The typed script entries refuse a call whose arguments do not match the
# script's declaration: a text or a value where a number is declared, an
# argument left out that the script needs, one the script does not have, two
# named out of the declared order, and more than it takes. The same calls
# with the declared names, kinds and order compile. Each case is a small
# source compiled on its own with the game's headers.
#   test_game_script_calls_check.sh CXX GENERATED_DIR SOURCE_DIR
set -u
cxx=$1
generated=$2
root=$3
dir=$(mktemp -d) || { echo "FAILED: no scratch folder"; exit 1; }
trap 'rm -rf "$dir"' EXIT
passed=0
failed=0

# compiles(name, expect 0|1, body): the body runs inside a function with
# self, other, a result r and a value v at hand.
compiles() {
  local name=$1 expect=$2 body=$3
  cat >"$dir/$name.cpp" <<SRC
#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
void Call(CInstance* self, CInstance* other) {
    script::Value r, v(3.0);
    (void)v;
    $body
}
SRC
  if "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-unused-parameter -I"$generated" -I"$root" "$dir/$name.cpp" \
      >"$dir/$name.log" 2>&1; then
    got=0
  else
    got=1
  fi
  if [ "$got" = "$expect" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    if [ "$expect" = 1 ]; then echo "FAILED: $name compiled, but the call does not match its declaration"
    else echo "FAILED: $name was refused:"; head -n 20 "$dir/$name.log"; fi
  fi
}

hit='.enemy = 100001, .damage = 2, .knock = 3, .fade = 0.1, .direction = 90, .alarm_on = 0'
compiles declared 0 "combat::HitEnemy(self, other, r, {$hit, .attacker = -1});
    settings::PlayNewSound(self, other, r, {.sound = v, .priority = 12, .pitch = -1});
    const double d = combat::ConvertDir360(self, other, {.direction = 370});
    (void)d;
    combat::ShadowColor(self, other, r);"
compiles text_for_a_number 1 "combat::HitEnemy(self, other, r, {$hit, .attacker = \"the player\"});"
compiles value_for_a_number 1 "combat::HitEnemy(self, other, r, {$hit, .attacker = v});"
compiles argument_left_out 1 "combat::HitEnemy(self, other, r, {$hit});"
compiles unknown_argument 1 "combat::HitEnemy(self, other, r, {$hit, .attacker = -1, .power = 2});"
compiles out_of_order 1 "combat::HitBoss(self, other, r, {.damage = 2, .boss = 100001, .attacker = -1});"
compiles too_many 1 "combat::HitBoss(self, other, r, {100001, 2, -1, 4});"
compiles arguments_to_a_script_without 1 "combat::ShadowColor(self, other, r, {.colour = 1});"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

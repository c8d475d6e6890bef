// What the item tests share: pickups made as their creators make them (the
// kind globals first, then instance_create_depth with o_item) and entries
// taken through the item action dispatch, in a running level with players.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace itemtest {

namespace var = game::var;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kItemShadow = game::object::o_item_shadow;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kNoone = -4;

// The kinds of the next pickup, as the creators set item_is.
constexpr double kKindItem = 0, kKindArtefact = 1, kKindGun = 2, kKindAbility = 3;

// A new pickup of the kind at (x, y), made as its creators make one: the kind
// globals, then the creation at depth 0. Its id, or -1.
inline double MakePickup(CInstance* creator, double kind, double x, double y, double gunOrAbility = -1) {
    using namespace script;
    SetGlobal(var::item_is, kind);
    if (Eq(kind, kKindGun)) SetGlobal(var::item_is_gun, gunOrAbility);
    if (Eq(kind, kKindAbility)) SetGlobal(var::item_specific, gunOrAbility);
    return BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, 0, kItem);
}

using gametest::Find;

// The player takes the entry as the move state does (origin 0, the player
// its own self), or is handed it (origin 1).
inline void Take(CInstance* player, double entry, double origin = 0) {
    script::Value r;
    script::Script(player, player, r, game::row::SwitchItemActions, entry, double(player->id), origin);
}

}  // namespace itemtest

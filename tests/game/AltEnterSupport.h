// What the Alt+Enter tours of the generated game share: what Alt+Enter may
// change of where the player stands (and must not), the level that takes
// the pause key, the keyboard player, and the hit that takes its life.
#pragma once

#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/PlayedRunSupport.h"

namespace altentertest {

namespace var = game::var;
using controllerstep::Num;

constexpr double kQuitEntry = 4;  // the pause menu's Quit with one player

// What Alt+Enter may change, as the player sees it: the top-level state and
// its loading, the menu's page and the display option, the pause and its
// entry, a lost run's scores.
inline std::string What(CInstance* c) {
    using namespace script;
    return "state " + Num(Get(c, var::state)) + " loading " + Num(Get(c, var::start_loading)) + " page " +
           Num(GetGlobal(var::menu_content)) + " value " + Num(GetGlobal(var::menu_general_index, 0)) + " paused " +
           Num(GetGlobal(var::paused)) + " entry " + Num(GetGlobal(var::popup_index)) + " results " +
           Num(GetGlobal(var::show_scores));
}

// The first player, if one is there.
inline CInstance* Me() {
    const std::vector<int32_t> players = gameharness::LiveInstances(game::object::o_Player);
    return players.empty() ? nullptr : InstanceHash::Find(players.front());
}

// A level of the run under way that takes the pause key.
inline bool Playing(CInstance* c) {
    using namespace script;
    return Eq(Get(c, var::state), played_run_test::kGameState) && Eq(Get(c, var::loading), 0) &&
           Eq(GetGlobal(var::can_pause), 1) && Eq(GetGlobal(var::levelend), 0) && Me() != nullptr;
}

// A hit that takes a life, through the combat rules, by no one, as a hazard
// of the level's own names it.
inline void TakeALife(CInstance* me) {
    script::Value name, r;
    name->SetString(" ");
    script::Script(me, me, r, game::row::HitPlayer, double(me->id), 1.0, 0.0, 0.0, 0.0, -4.0, name, -1.0, -4.0);
}

}  // namespace altentertest

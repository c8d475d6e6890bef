// What the ability tests share: numbers as four decimals, making, finding and
// destroying instances, a player with its ability ready, the statement a
// script is at, and a report's lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilitytest {

// Four decimals, without a negative zero.
inline std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}
using gametest::Make;
using gametest::DestroyAll;
using gametest::Live;
// One step of the player's move state, run on its own.
inline void MoveStateOnce(CInstance* p) {
    script::Value r;
    script::Script(p, p, r, int32_t(game::row::PlayerMoveState));
}
// An id that named an instance now gone: a small smoke made and destroyed.
inline double StaleId(CInstance* by) {
    const double gone = Make(by, game::object::o_smoke_small, 10, 10);
    DestroyAll(by, game::object::o_smoke_small);
    return gone;
}

// The ability key down and `ability` ready: no cooldown running, the one it
// starts `cooldown` s long with every factor 1, no oblivion stone, and no
// player on the keyboard or the mouse.
inline void ReadyAbility(CInstance* p, double ability, double cooldown) {
    namespace var = game::var;
    using script::Set;
    using script::SetGlobal;
    const int32_t n = int32_t(script::Get(p, var::player_number));
    Set(p, var::ability, ability);
    Set(p, var::key_ability, 1);
    Set(p, var::ability_available, 1);
    Set(p, var::delta_alarm, 0, 2);
    Set(p, var::ability_cooldown, cooldown);
    Set(p, var::passive_cooldown_mp, 1);
    SetGlobal(var::mp_ability_cooldown, 1, n);
    SetGlobal(var::artefact_mp_ability_cooldown, 1, n);
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::artefact_oblivion_stone, 0, k);
    SetGlobal(var::with_keyboard, -1);
    SetGlobal(var::with_mouse, -1);
}
// A player at rest in the move state at (x, y) and `depth`, outside any
// tournament, with `ability` ready (cooldown 15 s), holding nothing, the
// slot's placement (depth 999, offset 5) at values no case gives.
inline void ReadyHolder(CInstance* p, double ability, double x, double y, double depth) {
    namespace var = game::var;
    using script::Set;
    runstatetest::AtRestInMoveState(p, x, y);
    Set(p, var::depth, depth);
    ReadyAbility(p, ability, 15);
    script::SetGlobal(var::tournament, 0);
    Set(p, var::ability_object, -1);
    Set(p, var::ability_object_depth, 999);
    Set(p, var::ability_object_offset, 5);
}
// Where the instance's seeded generator stands.
inline int64_t GeneratorAt(CInstance* i) {
    script::Value v;
    script::Read(i, game::var::rnd_set.slot, *v);
    return ScriptValue_ToInt64(*v);
}
// The statement a script is at, when it is the running one.
inline int32_t LineOf(const char* script) {
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name && std::strcmp(head->name, script) == 0 ? head->line : -1;
}
// The sounds heard since the last take, in order, or "silent"; the list is emptied.
inline std::string TakeSounds(std::vector<std::string>& sounds) {
    std::string all;
    for (const std::string& s : sounds) all += (all.empty() ? "" : ", ") + s;
    sounds.clear();
    return all.empty() ? "silent" : all;
}
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace abilitytest

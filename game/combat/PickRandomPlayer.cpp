// The player an enemy or boss attack is aimed at: the nearest one in a
// single-player run, else a random one that still has lives, or another.
#include "game/common/GameScript.h"

namespace pick_random_player {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoOne = -4;

}  // namespace pick_random_player

ScriptValue* tsl_Script_PickRandomPlayer(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace builtin = game::builtin;
    namespace here = pick_random_player;
    Frame frame(__func__);
    result->SetReal(here::kNoOne);
    frame.Line(1);
    if (Le(GetGlobal(game::var::players), 1)) {
        result->SetReal(BuiltinReal(self, other, builtin::instance_nearest, Get(self, game::var::x),
                                    Get(self, game::var::y), here::kPlayer));
        return result;
    }
    frame.Line(2);
    const double count = BuiltinReal(self, other, builtin::instance_number, here::kPlayer);
    // Without any player there is nobody to aim at (and no lives to read).
    if (Lt(count, 1)) return result;
    const double k = BuiltinReal(self, other, builtin::irandom, count - 1);
    const double p = BuiltinReal(self, other, builtin::instance_find, here::kPlayer, k);
    frame.Line(3);
    if (Gt(GetOf(static_cast<int32_t>(p), game::var::player_lives), 0)) {
        result->SetReal(p);
        return result;
    }
    frame.Line(4);
    result->SetReal(BuiltinReal(self, other, builtin::instance_find, here::kPlayer, Eq(k, 0) ? 1 : 0));
    return result;
}

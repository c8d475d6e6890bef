// The drops of the burst dungeon boss, which hop once and leave a splat
// where they come to rest while the level is played, and the splats, stains
// that stay for the room.
#include "game/bosses/DungeonBossPieces.h"

namespace dungeon_boss_drop {
namespace {

constexpr double kGameState = game::row::GameState;

}  // namespace
}  // namespace dungeon_boss_drop

ScriptValue* tsl_Script_DungeonBossDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, game::sprite::spr_2224,
                                             game::sprite::spr_2225, game::sprite::spr_2226));
    frame.Line(4);
    // One hop, gone where it lands, never shrinking.
    effect_common::StartRandomBounce(self, other, {0.8, 1.8, 0.87, 0.9, 1.08, 1.12}, 1.0, 38.5, 1.0, 0.0);
    return result;
}

ScriptValue* tsl_Script_DungeonBossDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Value r;
    Script(self, other, r, game::row::BounceParticles);
    return result;
}

ScriptValue* tsl_Script_DungeonBossDropDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A drop swept away with the level (left or reloaded) leaves nothing.
    if (!Eq(effect_common::ControllerState(self, other), dungeon_boss_drop::kGameState)) return result;
    effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 2, kSplat);
    return result;
}

ScriptValue* tsl_Script_DungeonBossSplatCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::spr_2227, game::sprite::spr_2228,
                    game::sprite::spr_2229, game::sprite::spr_2230, game::sprite::spr_2231, game::sprite::spr_2232,
                    game::sprite::spr_2233));
    return result;
}

// A shard thrown from the red forest boss's crystals: it jumps out, bounces
// twice, spins and shrinks away.
#include "game/GameMediaRefs.h"
#include "game/bosses/RedForestBossPieces.h"

// Sets a shard up in an order that matters: it is scattered first, the bounce is started on that
// spot, and only then is it lifted.
ScriptValue* tsl_Script_RedForestBossCrystalPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    // Up to 18 px to either side on both axes, so shards made at one point do not lie on top of
    // each other.
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -18, 18));
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, -18, 18));
    frame.Line(4);
    const double way = BuiltinReal(self, other, builtin::choose, -1.0, 1.0);
    // The sign is drawn apart from the size, so a shard turns at 4 to 10 either way and never
    // stands still.
    Set(self, var::rot_speed, way * IrandomRange(self, other, 4, 10));
    frame.Line(5);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_redforest_boss_crystal_part_1,
                    game::sprite::s_redforest_boss_crystal_part_2, game::sprite::s_redforest_boss_crystal_part_3,
                    game::sprite::s_redforest_boss_crystal_part_4, game::sprite::s_redforest_boss_crystal_part_5));
    frame.Line(6);
    // Started before the lift below; swapped round, the bounce would begin from a y that is 20 px
    // higher.
    effect_common::StartRandomBounce(self, other, {0.3, 1, 0.91, 0.94, 1.08, 1.12}, 2.0, 35.0, 0.0, 0.03);
    frame.Line(7);
    // It starts above the ground line its bounces keep to.
    Set(self, var::y, Get(self, var::y) - 20);
    return result;
}

// The whole step is left to ShardStep, which gets the frame as well because no line is marked
// here.
ScriptValue* tsl_Script_RedForestBossCrystalPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    redforest_pieces::ShardStep(self, other, frame);
    return result;
}

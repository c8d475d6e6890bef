// A piece of a broken rock of the red forest boss: it bounces away spinning
// and shrinks until it is gone.
#include "game/GameMediaRefs.h"
#include "game/bosses/RedForestBossPieces.h"

// Sets up and moves one piece of debris, which Parts creates several at a time on the same spot
// when a rock shatters or a stuck one breaks. Create draws the random offset, spin, sprite and
// bounce once; from then on each step goes through the shared ShardStep, which does nothing during
// a pause.
ScriptValue* tsl_Script_RedForestBossProjectilePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                          ScriptValue**) {
    using namespace script;
    using namespace redforest_pieces;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    // Up to 3 px either way on each axis, so that pieces created at one point don't lie exactly on
    // top of each other.
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -3, 3));
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, -3, 3));
    frame.Line(4);
    const double spin = IrandomRange(self, other, 4, 10);
    // The sign is drawn apart from the amount, giving -10 to -4 or 4 to 10. A single draw from -10
    // to 10 could leave a piece hardly turning.
    Set(self, var::rot_speed, spin * BuiltinReal(self, other, builtin::choose, -1.0, 1.0));
    frame.Line(5);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_redforest_boss_crystal_part_1,
                    game::sprite::s_redforest_boss_crystal_part_3, game::sprite::s_redforest_boss_crystal_part_4,
                    game::sprite::s_redforest_boss_crystal_part_5));
    frame.Line(6);
    effect_common::StartRandomBounce(self, other, {0.3, 0.8, 0.9, 0.92, 1.08, 1.12}, 2.0, 42.0, 0.0, 0.03);
    return result;
}

ScriptValue* tsl_Script_RedForestBossProjectilePart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    redforest_pieces::ShardStep(self, other, frame);
    return result;
}

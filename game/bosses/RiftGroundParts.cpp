// The debris the rift boss tears from the floor, harmless to all: shards that
// shoot up the screen, slow and shrink away, and chunks that hop twice,
// spinning, before they shrink away.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/RiftBossShots.h"
#include "game/common/EffectCommon.h"

// Creates and steps two kinds of floor debris, with the random choices made on creation and the
// movement left to shared helpers. The small shard gets a sprite, speed and shrink rate and is
// stepped by ShrinkAway; the larger chunk gets a signed spin and a bounce from StartRandomBounce
// and is stepped by HopAndSpin. The step scripts here write no fields themselves, so a change of
// feel belongs in the create scripts or the helpers.
ScriptValue* tsl_Script_RiftGroundSmallPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_rift_ground_parts_small_part_1,
                    game::sprite::s_rift_ground_parts_small_part_2, game::sprite::s_rift_ground_parts_small_part_3,
                    game::sprite::s_rift_ground_parts_small_part_4));
    Set(self, var::spd, RandomRange(self, other, 1, 3));
    // The heading is fixed here, unlike the sprite, speed and shrink rate, which are rolled for
    // each shard.
    Set(self, var::dir, 0);
    Set(self, var::scale_down, RandomRange(self, other, 0.03, 0.04));
    return result;
}

ScriptValue* tsl_Script_RiftGroundSmallPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // The last argument is true here, while the thrown ground's bits pass false to the same
    // helper.
    rift_shots::ShrinkAway(self, other, frame, true);
    return result;
}

ScriptValue* tsl_Script_RiftGroundPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(2);
    // Sign and size are rolled apart so that no chunk comes out nearly still: -1 with 7 gives -7,
    // and nothing between -4 and 4 can occur.
    const double sense = script::BuiltinReal(self, other, game::builtin::choose, -1, 1);
    Set(self, var::rot_speed, sense * effect_common::IrandomRange(self, other, 4, 10));
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_rift_ground_parts_part_1,
                    game::sprite::s_rift_ground_parts_part_2, game::sprite::s_rift_ground_parts_part_3,
                    game::sprite::s_rift_ground_parts_part_4, game::sprite::s_rift_ground_parts_part_5));
    frame.Line(4);
    // Two hops from 28 pixels up; it stays after the first landing and
    // shrinks from the second hop on.
    effect_common::StartRandomBounce(self, other, {0.4, 0.8, 0.87, 0.9, 1.08, 1.12}, 2, 28, 0, 0.04);
    return result;
}

ScriptValue* tsl_Script_RiftGroundPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    // While the pause holds, HopAndSpin is not reached, so this script neither moves nor turns the
    // chunk.
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    effect_common::HopAndSpin(self, other, frame, 2, d);
    return result;
}

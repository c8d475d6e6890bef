// What the burst graveyard boss throws out besides its drops: pieces of it
// that slide away from it and stay, and shards that bounce twice and shrink
// away.
#include "game/bosses/BossRemains.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"

namespace graveyard_boss_part {

namespace var = game::var;
namespace builtin = game::builtin;

// Created by each piece for itself, with a sprite of the same number as the piece's own.
constexpr int32_t kPartShadow = game::object::o_graveyard_boss_part_shadow;

using boss_remains::NamedPieceSprite;

}  // namespace graveyard_boss_part

// Gives a piece its heading, speed and look once; the step script then only slides it.
ScriptValue* tsl_Script_GraveyardBossPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace graveyard_boss_part;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Straight away from the boss while it is there.
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The direction runs from the boss to the piece, so a piece made 10 px to its right gets 0 and
    // slides right. The defeat script makes the pieces before it destroys the boss, so this branch
    // finds it. With no boss, any heading from 0 to 360 is drawn.
    double dir;
    if (effect_common::Exists(self, other, effect_common::kBoss))
        dir = BuiltinReal(self, other, game::builtin::point_direction, GetOf(effect_common::kBoss, var::x),
                          GetOf(effect_common::kBoss, var::y), x, y);
    else
        dir = effect_common::Irandom(self, other, 360);
    Set(self, var::dir, dir);
    frame.Line(4);
    // Speed and slowing are drawn separately, so pieces come to rest at different distances and
    // times.
    Set(self, var::spd, effect_common::RandomRange(self, other, 0.1, 2));
    Set(self, var::spd_down, effect_common::RandomRange(self, other, 0.04, 0.06));
    Set(self, var::stop, 0);
    frame.Line(5);
    // A whole number from 0 to 4, drawn once and used for both sprite names. A second draw for the
    // shadow could give it the outline of another piece.
    const double n = effect_common::Irandom(self, other, 4);
    Set(self, var::sprite_index, NamedPieceSprite(self, other, "s_graveyard_boss_part", n));
    frame.Line(6);
    const double shadow = effect_common::Create(self, other, x, y, 0, kPartShadow);
    // The id is stored before the test, so the field is set even when the shadow turns out not to
    // be live.
    Set(self, var::shadow, shadow);
    if (effect_common::Live(self, other, shadow))
        SetOf(int32_t(shadow), var::sprite_index, NamedPieceSprite(self, other, "s_graveyard_boss_part_shadow", n));
    return result;
}

ScriptValue* tsl_Script_GraveyardBossPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace graveyard_boss_part;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The slide is scaled by this time factor, which keeps its pace tied to time and not to the
    // number of steps.
    const double f = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // It slides through walls: nothing stops it but its own slowing.
    boss_remains::SlideToRest(self, other, f);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossExplosionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::IrandomRange;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Scattered about the burst, mostly upwards.
    Set(self, var::x, Get(self, var::x) + IrandomRange(self, other, -20, 20));
    // Y grows downwards. With the 10 px lift at the end, a shard starts between 40 px above and 5
    // px above the point it was made at.
    Set(self, var::y, Get(self, var::y) + IrandomRange(self, other, -30, 5));
    frame.Line(4);
    // Size and sign are drawn apart, so a shard turns at 4 to 10 either way and none hangs almost
    // still, as a draw from -10 to 10 would allow.
    const double spin = IrandomRange(self, other, 4, 10);
    Set(self, var::rot_speed, spin * BuiltinReal(self, other, game::builtin::choose, -1.0, 1.0));
    frame.Line(5);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, 2090.0, 2091.0, 2092.0, 2093.0, 2094.0));
    frame.Line(6);
    // Two arcs, not gone at a landing: it shrinks away after the first.
    effect_common::StartRandomBounce(self, other, {0.3, 1, 0.91, 0.94, 1.08, 1.12}, 2.0, 35.0, 0.0, 0.03);
    frame.Line(7);
    // The lift comes after the bounce has been set up, so keep this order: moved earlier,
    // StartRandomBounce would run with the shard already raised.
    Set(self, var::y, Get(self, var::y) - 10);
    return result;
}

// Moves the shard along its bounce, then turns it. Hop is given no time factor, while Spin takes
// the one read here.
ScriptValue* tsl_Script_GraveyardBossExplosionPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double f = Dtr();
    // Both the hop and the spin are held, so a paused shard neither moves nor turns.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    effect_common::Spin(self, f);
    return result;
}

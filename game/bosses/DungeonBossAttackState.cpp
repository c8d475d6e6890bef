// The dungeon boss's attack state: the choice between coming up to spit and
// suck and raising tails while it stays below, and the phases of both that
// its step carries out (its alarms and animation end carry out the rest).
#include "game/bosses/DungeonBossCommon.h"

namespace dungeon_boss {
namespace {

using effect_common::Create;
using effect_common::IrandomRange;
using effect_common::RandomRange;

// Runs one step of the boss's attack. The first step of an attack picks attack_type and returns;
// later steps carry on either the spit and suck or the tails. Both follow attack_cycle, a phase
// number kept on the instance: some phases advance it here, other moves are left to the alarms and
// the animation end. As a phase is entered again on every step, a branch that must act once has to
// change the phase or a flag as it acts.
constexpr double kMouthDx = 16, kMouthDy = -10;
constexpr double kSwallowDistance = 10;

// The first attack comes up; after it the tails; after the tails, at levels 1
// and 2, a second eruption may follow (a quarter, a half of the time), never
// a third.
void ChoosePattern(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_type_selected, 1);
    if (Eq(Get(self, var::attack_first_time), 1)) {
        Set(self, var::attack_first_time, 0);
        Set(self, var::attack_type, 0);
        return;
    }
    const double zits = Get(self, var::zit_attacks);
    if (Eq(Get(self, var::attack_type), 0)) {
        Set(self, var::attack_type, 1);
        Set(self, var::zit_attacks, zits + 1);
        return;
    }
    const double level = Get(self, var::boss_level);
    const double threshold = Eq(level, 1) ? 25 : Eq(level, 2) ? 50 : -1;
    // At level 1 a draw of 0 to 24 out of 0 to 99 repeats the tails. Straight after a spit the
    // count is 1, so one repeat makes it 2 and the next choice must be the spit. The tests before
    // the draw stop early, so the other levels use up no random number.
    if (Ge(threshold, 0) && Lt(zits, 2) && Lt(effect_common::Irandom(self, other, 99), threshold)) {
        Set(self, var::attack_type, 1);
        Set(self, var::zit_attacks, zits + 1);
        return;
    }
    Set(self, var::attack_type, 0);
    Set(self, var::zit_attacks, 0);
}

// The lumps leave at dir - 30, dir and dir + 30, so d is the first way of the fan: facing 0 gives
// -30, 0 and 30.
void Volley(CInstance* self, CInstance* other) {
    using namespace script;
    const double d = Get(self, var::dir) - 30;
    // A negative image_xscale mirrors the mouth to the other side: x 200 gives 216 at scale 1 and
    // 184 at -1.
    const double mx = Get(self, var::x) + Get(self, var::image_xscale) * kMouthDx;
    const double my = Get(self, var::y) + kMouthDy;
    const double selfId = double(self->id);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t lump = Create(self, other, mx, my, -999, kProjectile);
        SetOf(lump, var::dir, d + 30 * i);
        SetOf(lump, var::owner, selfId);
    }
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t smoke = Create(self, other, mx, my, -999, kSmoke);
        SetOf(smoke, var::smoke_spd, RandomRange(self, other, 1, 2));
        SetOf(smoke, var::smoke_dir, d + IrandomRange(self, other, -40, 70));
    }
    const double depth = Get(self, var::depth) - 1;
    for (int32_t i = 0; i < 5; ++i) {
        const double sx = mx + IrandomRange(self, other, -3, 3);
        const double sy = my + IrandomRange(self, other, -5, 5);
        // The stone is made (its Create draws too) before its way is drawn.
        const int32_t stone = Create(self, other, sx, sy, depth, kStone);
        SetOf(stone, var::dir, d + IrandomRange(self, other, -60, 90));
    }
    Shake(2, 0.2);
    // Leaving phase 2 in the same step keeps the volley to one; otherwise it would fire on each
    // step while the frame test holds.
    Set(self, var::attack_cycle, 3);
    NewSound(self, other, kSpitSound, 13);
}

// Players and corpses are pulled to the mouth, a corpse that reaches it is
// swallowed, and air puffs drift in.
void Suck(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double bx = Get(self, var::x), by = Get(self, var::y);
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        Set(in, var::knockoff, 1);
        Set(in, var::knockoff_dir,
            BuiltinReal(in, boss, builtin::point_direction, bx, by, Get(in, var::x), Get(in, var::y)));
        Set(in, var::knockoff_fade, 0.1);
    });
    With(in, out, kEnemy, [&] {
        if (Gt(Get(in, var::enemy_lives), 0)) return;
        const double ex = Get(in, var::x), ey = Get(in, var::y);
        // The distance is taken to the boss's own x and y, not to the mouth offset that the puffs
        // use.
        if (Lt(BuiltinReal(in, boss, builtin::point_distance, ex, ey, bx, by), kSwallowDistance)) {
            const double shadow = Get(in, var::enemy_shadow);
            Value r;
            // Only an instance: an object index here would sweep a whole object.
            if (effect_common::Live(in, boss, shadow)) Builtin(in, boss, r, builtin::instance_destroy, shadow);
            effect_common::Destroy(in, boss);
        } else if (Lt(Get(in, var::knockoff), 1)) {
            // A corpse already pushed keeps its push until knockoff falls below 1, unlike a
            // player, whose push is renewed on each step.
            Set(in, var::knockoff, 1);
            Set(in, var::knockoff_dir, BuiltinReal(in, boss, builtin::point_direction, bx, by, ex, ey));
            Set(in, var::knockoff_fade, 0.1);
        }
    });
    const double wait = Get(self, var::spawn_air_smoke);
    // Only the puff waits on this countdown; the pull above has already run. With 0.5 left and a
    // dt of 1 a puff is made now and a fresh wait drawn, the overshoot being dropped.
    if (Gt(wait - dt, 0)) {
        Set(self, var::spawn_air_smoke, wait - dt);
        return;
    }
    Set(self, var::spawn_air_smoke, IrandomRange(self, other, 18, 35));
    const double scale = Get(self, var::image_xscale);
    const double baseX = bx + scale * kMouthDx + IrandomRange(self, other, -5, 5);
    const double baseY = by + kMouthDy + IrandomRange(self, other, -3, 3);
    // The puff starts 40 to 50 away, within 40 degrees of the facing side, and drifts back: facing
    // right with a = 30 it heads for 210. A scale of 0 counts as facing left.
    const double a = IrandomRange(self, other, -40, 40) + (Le(scale, 0) ? 180 : 0);
    const double r = IrandomRange(self, other, 40, 50);
    const int32_t puff = Create(self, other, baseX + BuiltinReal(self, other, builtin::lengthdir_x, r, a),
                                baseY + BuiltinReal(self, other, builtin::lengthdir_y, r, a), -999, kSmokeSmall);
    SetOf(puff, var::smoke_spd, RandomRange(self, other, 0.5, 0.7));
    SetOf(puff, var::smoke_dir, a + 180);
}

void SpitAndSuck(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double cycle = Get(self, var::attack_cycle);
    if (Eq(cycle, 0)) {
        Anim(self, kOutSprite, 0.15);
        Set(self, var::attack_cycle, 1);
        NewSound(self, other, kOutSound, 13);
    } else if (Eq(cycle, 1)) {
        // can_take_damage doubles as the mark that this has been done, so it happens once although
        // the phase goes on. A mask_index of -1 gives collisions back to the shown sprite.
        if (Gt(Get(self, var::image_index), 1) && Eq(Get(self, var::can_take_damage), 0)) {
            Set(self, var::can_take_damage, 1);
            Set(self, var::can_crystal_hit, 1);
            Set(self, var::mask_index, -1);
            OnHoles(var::push, 0);
        }
    } else if (Eq(cycle, 2)) {
        if (Eq(Get(self, var::can_spit), 1) && Ge(Get(self, var::image_index), 1)) Volley(self, other);
    } else if (Eq(cycle, 3)) {
        if (Eq(Get(self, var::can_suck), 1)) Suck(self, other, dt);
    } else if (Eq(cycle, 4)) {
        // The reverse of phase 1, once the boss is past frame 2 of going down. The sprite test
        // matters because image_index alone could belong to another animation.
        if (Eq(Get(self, var::can_take_damage), 1) && Eq(Get(self, var::sprite_index), kDownSprite) &&
            Gt(Get(self, var::image_index), 2)) {
            Set(self, var::can_take_damage, 0);
            Set(self, var::can_crystal_hit, 0);
            Set(self, var::mask_index, kMaskSprite);
            OnHoles(var::push, 1);
        }
    }
}

// One try at a tail a step, in a column not used yet in this eruption; the
// boss's own columns only above or below it.
void RaiseTail(CInstance* self, CInstance* other) {
    using namespace script;
    const double column = effect_common::Irandom(self, other, 13);
    const double made = Get(self, var::tail_current);
    // tails_max must not be above 14: there are 14 columns, 0 to 13, and once each is used every
    // further try returns below without raising the count.
    if (!Lt(made, Get(self, var::tails_max))) {
        Set(self, var::attack_cycle, 1);
        Set(self, var::delta_alarm, Seconds(0.4), 5);
        Set(self, var::tail_current, 0);
        Value r;
        Builtin(self, other, r, builtin::ds_list_clear, Get(self, var::tails_list));
        return;
    }
    const double tx = Get(self, var::tails_start_x) + column * Get(self, var::tails_line_w);
    double ty;
    if (Ge(column, 5) && Le(column, 8))
        ty = Eq(effect_common::Irandom(self, other, 1), 0) ? IrandomRange(self, other, 120, 150)
                                                            : IrandomRange(self, other, 232, 260);
    else
        ty = IrandomRange(self, other, 120, 258);
    const double list = Get(self, var::tails_list);
    // A column already used costs this step; the next one tries again, so an eruption can last
    // more steps than it has tails.
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, column), -1)) return;
    // Tails further down the screen get a lower depth and so are drawn in front: y 200 gives -196,
    // y 150 gives -146.
    Create(self, other, tx, ty, -ty + 4, kTail);
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, column);
    if (Eq(made, 0)) NewSound(self, other, kTailSound, 11);
    Set(self, var::tail_current, made + 1);
}

void Tails(CInstance* self, CInstance* other) {
    using namespace script;
    const double cycle = Get(self, var::attack_cycle);
    if (Eq(cycle, 0)) {
        RaiseTail(self, other);
    } else if (Eq(cycle, 1)) {
        Shake(3, 0.2);
    } else if (Eq(cycle, 2)) {
        // Any tail still in the room holds the boss here. Going on to phase 3, which does nothing
        // in this function, keeps the alarm from being set again on each step.
        if (effect_common::Exists(self, other, kTail)) return;
        Set(self, var::attack_cycle, 3);
        Set(self, var::delta_alarm, Seconds(0.5), 5);
    }
}

}  // namespace
}  // namespace dungeon_boss

ScriptValue* tsl_Script_DungeonBossAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    const double dt = Dtr();
    frame.Line(1);
    if (Eq(Get(self, var::attack_type_selected), 0)) {
        ChoosePattern(self, other);
        return result;
    }
    frame.Line(2);
    const double type = Get(self, var::attack_type);
    if (Eq(type, 0))
        SpitAndSuck(self, other, dt);
    else if (Eq(type, 1))
        Tails(self, other);
    return result;
}

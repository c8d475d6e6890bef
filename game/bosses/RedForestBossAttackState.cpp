// The red forest boss's attack state: the choice between its crystals and
// its rocks, then the five lines of crystals flying out, spinning, slowing
// and coming back (hurting whoever they touch), or the rocks thrown one a
// loop of the throw animation.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/bosses/RedForestBossCommon.h"

namespace red_forest_boss_attack {
namespace {

using namespace red_forest_boss;
using effect_common::Irandom;
using effect_common::IrandomRange;
using effect_common::kPlayer;
using effect_common::LengthX;
using effect_common::LengthY;
using effect_common::RandomRange;

// Five lines at 72 degrees fill the circle, so this goes with kLines: a change of one needs a
// change of the other.
constexpr double kLineTurn = 72;            // degrees between two lines
constexpr double kOutReach = 110;           // the outer crystal this far out: they spin
constexpr double kBackReach = 20;           // and this near again: they are back
// Both speeds shrink by a factor, which would bring them ever nearer to zero without arriving. The
// floor keeps the crystals creeping out until kOutReach is passed, and gives the slowing turn a
// definite end in ComeBack.
constexpr double kSlowest = 0.1;            // floor of the flying speed and of the turning speed
constexpr double kLaidOutSound = game::sound::snd_redforest_boss_attack_state_laid_out,
                 kComeBackSound = game::sound::snd_redforest_boss_attack_state_come_back,
                 kCrystalHitSound = game::sound::snd_redforest_boss_attack_state_crystal_hit;
constexpr double kThrowSounds[] = {game::sound::snd_redforest_boss_attack_state,
                                   game::sound::snd_redforest_boss_attack_state_2,
                                   game::sound::snd_redforest_boss_attack_state_3};
constexpr double kNoOne = effect_common::kNoOne;

// A draw out of a hundred that beats `above`.
inline bool Beats(CInstance* self, CInstance* other, double above) {
    // The draw is a whole number from 0 to 99, so `above` of 24 is beaten by 25 to 99, which is 75
    // times in a hundred.
    return script::Gt(Irandom(self, other, 99), above);
}

// The kind of attack: the first of the fight by the level alone, then the
// throws counted so that a crystal attack comes at least every third time.
void ChooseAttack(CInstance* self, CInstance* other) {
    using namespace script;
    // Type 0 is the crystals and type 1 the rocks. The count is worked on in nextSpit and written
    // once at the end, so the branches all judge the old value.
    const double level = Get(self, var::boss_level);
    const double spit = Get(self, var::attack_spit_count);
    double type = 0, nextSpit = spit;
    // A throw by chance, or a crystal attack that sets the count back.
    const auto byChance = [&](double above, double spitAdd, bool resets) {
        // A beaten draw means crystals, so a higher `above` makes rocks likelier. With 19 the
        // crystals come 80 times in a hundred, with 39 only 60.
        if (Beats(self, other, above)) {
            type = 0;
            if (resets) nextSpit = 0;
        } else {
            type = 1;
            nextSpit = spit + spitAdd;
        }
    };
    // The opening attack leans to crystals, 75 in a hundred on level 1 and even odds on level 2.
    // On other levels type stays 0 and the count is left as it was.
    if (Eq(Get(self, var::attack_first_time), 1)) {
        Set(self, var::attack_first_time, 0);
        if (Eq(level, 1))
            byChance(24, 1, false);
        else if (Eq(level, 2))
            byChance(49, 1, false);
    } else if (Ge(spit, 2)) {
        // Two or more on the count forces crystals, as type is still 0 here.
        nextSpit = 0;
    } else if (Lt(spit, 1)) {
        // A count of 0 gives rocks without a draw. The longest run of rocks from there goes 0, 1,
        // 3: the second throw adds 2, and the 3 then forces crystals.
        type = 1;
        nextSpit = spit + 1;
    } else if (Eq(level, 1)) {
        byChance(19, 2, true);
    } else if (Eq(level, 2)) {
        byChance(39, 2, true);
    } else {
        nextSpit = 0;
    }
    Set(self, var::attack_type, type);
    Set(self, var::attack_spit_count, nextSpit);
}

// The player the lines aim at: the nearest, or the furthest when the nearest
// is down; without players the boss's own spot.
void Target(CInstance* self, CInstance* other, double& tx, double& ty) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // With one player the nearest and the furthest are the same, so the lines still aim at that
    // player when down.
    double p = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    CInstance* player = effect_common::Live(self, other, p) ? InstanceHash::Find(int32_t(p)) : nullptr;
    if (player && Le(Get(player, var::player_lives), 0)) {
        p = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
        player = effect_common::Live(self, other, p) ? InstanceHash::Find(int32_t(p)) : nullptr;
    }
    // On the fallback the aim is the boss's own x and y, and the 4 px added by StartCrystals makes
    // that direction straight down, 270 degrees.
    tx = player ? Get(player, var::x) : x;
    ty = player ? Get(player, var::y) : y;
}

// The crystals laid out near their lines, one line at the target, and the
// indicator showing them.
void StartCrystals(CInstance* self, CInstance* other) {
    using namespace script;
    Anim(self, kCrystalsOpenSprite, 0.15);
    double tx = 0, ty = 0;
    Target(self, other, tx, ty);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double start = BuiltinReal(self, other, builtin::point_direction, x, y, tx, ty + 4) +
                         IrandomRange(self, other, 1, 4) * kLineTurn;
    Set(self, var::start_angle, start);
    const int32_t indicator = int32_t(Get(self, var::indicator));
    if (effect_common::Live(self, other, indicator)) {
        SetOf(indicator, var::dir, start);
        SetOf(indicator, var::on, 1);
        SetOf(indicator, var::size, GetOf(indicator, var::size_max));
        SetOf(indicator, var::visible, 1);
    }
    // The start may be well over 360, so the angles are wrapped here, while start_angle keeps the
    // unwrapped sum.
    for (int32_t i = 0; i < kLines; ++i) Set(self, var::line_angle, std::fmod(start + kLineTurn * i, 360.0), i);
    for (int32_t i = 0; i < kLines; ++i) {
        const double line = Get(self, var::line_angle, i);
        for (int32_t j = 0; j < kPerLine; ++j) {
            // The scale runs from 0.3 for the nearest crystal to 1.0 for the outer one, so they
            // lie 6 to 7.8 px and 20 to 26 px out before the angle is applied.
            const double scale = (j + 1) * 0.1 + 0.2;
            const double lx = (20 + Irandom(self, other, 6)) * scale;
            // The distance and the angle are drawn anew for y, so a crystal lands loosely around
            // its line and not exactly on a radius.
            const double cx = x + LengthX(self, other, lx, line + IrandomRange(self, other, -22, 22));
            const double ly = (20 + Irandom(self, other, 6)) * scale;
            const double cy = y + LengthY(self, other, ly, line + IrandomRange(self, other, -22, 22));
            // A crystal that is gone is passed over only after its draws, so the others use the
            // same random numbers either way.
            if (CInstance* c = CrystalAt(self, i, j)) {
                Set(c, var::x, cx);
                Set(c, var::y, cy);
            }
        }
    }
    NewSound(self, other, kLaidOutSound);
}

// Runs on the one step where attack_type_selected is still 0, and sets it so that later steps go
// on with the chosen attack. The turning speed and the number of throws are set for both kinds,
// whichever was picked.
void Choose(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_type_selected, 1);
    ChooseAttack(self, other);
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // The fewer lives left, the faster the spin. Out of 50 full lives the limit is 1 above 30, 1.3
    // from 30 down to 16, and 1.6 from 15 down.
    if (Le(lives, std::floor(full * 0.6)))
        Set(self, var::crystal_angle_spd_max, Le(lives, std::floor(full * 0.3)) ? 1.6 : 1.3);
    else
        Set(self, var::crystal_angle_spd_max, 1);
    const bool hard = Eq(Get(self, var::boss_level), 2);
    // Out of 50 full lives the extra rock comes at 22 or fewer, since 22.5 is floored. Level 2
    // adds one more, so the count lies between 3 and 5.
    if (Le(lives, std::floor(full * 0.45)))
        Set(self, var::throw_count, hard ? 5 : 4);
    else
        Set(self, var::throw_count, hard ? 4 : 3);
    if (Eq(Get(self, var::attack_type), 0))
        StartCrystals(self, other);
    else
        Anim(self, kThrowOpenSprite, 0.15);
}

// Every crystal moved by `move` with its line and place (nearest first).
template <typename Move>
void EachCrystal(CInstance* self, Move&& move) {
    // Crystals that CrystalAt does not find are left out, so `move` may use its pointer without a
    // check.
    for (int32_t i = 0; i < kLines; ++i)
        for (int32_t j = 0; j < kPerLine; ++j)
            if (CInstance* c = CrystalAt(self, i, j)) move(c, i, j);
}

// A crystal set on its circle about the boss.
inline void OnCircle(CInstance* self, CInstance* other, CInstance* c, double bx, double by) {
    using namespace script;
    // The circle is only read here. The crystal's own step measures dist and dir while set_pos is
    // not 1, and afterwards advances dir by the boss's crystal_angle_spd, which is what makes the
    // pattern turn.
    const double dist = Get(c, var::dist), dir = Get(c, var::dir);
    Set(c, var::x, bx + LengthX(self, other, dist, dir));
    Set(c, var::y, by + LengthY(self, other, dist, dir));
}

// How far the outer crystal of line 0 stands from the boss.
inline double Reach(CInstance* self, CInstance* other, double bx, double by) {
    using namespace script;
    CInstance* outer = CrystalAt(self, 0, kPerLine - 1);
    // A missing outer crystal gives 0, which holds FlyOut in its cycle but counts as back in
    // ComeBack.
    if (!outer) return 0;
    return BuiltinReal(self, other, builtin::point_distance, bx, by, Get(outer, var::x), Get(outer, var::y));
}

// Cycle 1. The crystals run straight along their lines until the outer one is past kOutReach, and
// the switch to the spin is made here.
void FlyOut(CInstance* self, CInstance* other, double d, double bx, double by) {
    using namespace script;
    const double spd = Get(self, var::crystal_spd);
    EachCrystal(self, [&](CInstance* c, int32_t i, int32_t j) {
        // The speed grows with the place in the line, so the line stretches as it flies. At spd 2
        // and d 1 the nearest crystal moves 1.2 px and the outer one 9.6 px.
        const double s = (j * 0.6 + 0.6) * spd * d, line = Get(self, var::line_angle, i);
        Set(c, var::x, Get(c, var::x) + LengthX(self, other, s, line));
        Set(c, var::y, Get(c, var::y) + LengthY(self, other, s, line));
    });
    if (Gt(spd, kSlowest)) {
        // Raising the factor to the power d ties the slowing to elapsed time: two steps with d of
        // 0.5 slow it as much as one with d of 1.
        const double slower = spd * script::BuiltinReal(self, other, builtin::power, 0.95, d);
        Set(self, var::crystal_spd, Lt(slower, kSlowest) ? kSlowest : slower);
    }
    if (!Gt(Reach(self, other, bx, by), kOutReach)) return;
    Set(self, var::attack_cycle, 2);
    // From here the crystals stop measuring their place, so dist stays fixed and OnCircle can put
    // them back on it.
    SetOf(kCrystal, var::set_pos, 1);
    // One draw serves the whole pattern, so the lines turn the same way and keep their shape.
    SetOf(kCrystal, var::angle_dir, BuiltinReal(self, other, builtin::choose, 1, -1));
    Set(self, var::delta_alarm, Round(self, other, QfSpeed() * RandomRange(self, other, 3, 5)), 2);
}

// Cycle 2. It places the crystals and speeds up the turn, but does not move attack_cycle on
// itself.
void Spin(CInstance* self, CInstance* other, double d, double bx, double by) {
    using namespace script;
    EachCrystal(self, [&](CInstance* c, int32_t, int32_t) { OnCircle(self, other, c, bx, by); });
    const double faster = Get(self, var::crystal_angle_spd) * script::BuiltinReal(self, other, builtin::power, 1.05, d);
    // Once the growing speed would reach 1 it jumps to the limit: 0.98 becomes 1.029, so 1.6 is
    // taken at few lives. From then on the product stays above 1 and the limit is simply set
    // again. A speed of 0 would never grow.
    Set(self, var::crystal_angle_spd, Lt(faster, 1) ? faster : Get(self, var::crystal_angle_spd_max));
}

// The crystals hidden and gathered: the closing animation, a shake, smoke.
void CrystalsBack(CInstance* self, CInstance* other) {
    using namespace script;
    // ComeBack tests this flag, so the closing below happens once and not again on the next steps.
    Set(self, var::attack_end, 1);
    for (const VariableRefEntry* v : {&var::can_take_damage, &var::start_hit, &var::hit_on_attack}) Set(self, *v, 0);
    Anim(self, kCloseSprite, 0.15);
    // Hiding them also ends the danger, because CrystalContact looks at visible, and it halts the
    // crystals' own step.
    SetOf(kCrystal, var::visible, 0);
    SetOf(kCrystalShadow, var::visible, 0);
    // With set_pos back at 0 the crystals measure their place afresh once they are shown again,
    // instead of keeping to the old circle.
    EachCrystal(self, [](CInstance* c, int32_t, int32_t) {
        for (const VariableRefEntry* v : {&var::dir, &var::dist, &var::set_pos}) Set(c, *v, 0);
    });
    Shake(3, 0.2);
    SmokeRing(self, other, IrandomRange(self, other, 8, 12), 0, [&](CInstance* s) {
        Set(s, var::smoke_spd, RandomRange(self, other, 0.3, 0.8));
        Set(s, var::smoke_dir, AwayFromBoss(self, other, s));
    });
}

// Cycle 3, in two parts: the turn slows to its floor with the crystals still on their circles,
// then crystal_get_back sends them inward. The flag is read at the top, so the inward flight
// starts on the step after it is set.
void ComeBack(CInstance* self, CInstance* other, double d, double bx, double by) {
    using namespace script;
    const bool back = Ne(Get(self, var::crystal_get_back), 0);
    const double spd = Get(self, var::crystal_spd);
    EachCrystal(self, [&](CInstance* c, int32_t, int32_t j) {
        if (!back) return OnCircle(self, other, c, bx, by);
        // The same factors as on the way out, so the outer crystal covers eight times the way of
        // the nearest and the line folds up together. The way in follows the crystal's present
        // dir, not the line angle it left on.
        const double s = (j * 0.6 + 0.6) * spd * d, dir = Get(c, var::dir);
        Set(c, var::x, Get(c, var::x) - LengthX(self, other, s, dir));
        Set(c, var::y, Get(c, var::y) - LengthY(self, other, s, dir));
    });
    if (back) {
        // It picks up from the speed FlyOut left and is capped at 1, so 0.95 goes to 1 and not to
        // 1.045. A speed already at 1 or more is left alone.
        if (Lt(spd, 1)) {
            const double faster = spd * script::BuiltinReal(self, other, builtin::power, 1.1, d);
            Set(self, var::crystal_spd, Gt(faster, 1) ? 1 : faster);
        }
    } else {
        const double slower =
            Get(self, var::crystal_angle_spd) * script::BuiltinReal(self, other, builtin::power, 0.97, d);
        // Reached once an attack, since crystal_get_back then leads to the other branch; the sound
        // therefore starts a single time.
        if (Le(slower, kSlowest)) {
            Set(self, var::crystal_angle_spd, kSlowest);
            Set(self, var::crystal_get_back, 1);
            NewSound(self, other, kComeBackSound);
            Set(self, var::spinning_sound_fade_out, 1);
            Set(self, var::spinning_sound_fade_in, 0);
        } else {
            Set(self, var::crystal_angle_spd, slower);
        }
    }
    if (Lt(Reach(self, other, bx, by), kBackReach) && Eq(Get(self, var::attack_end), 0)) CrystalsBack(self, other);
}

// A player walking free whose box, less its top 8 px, meets a crystal is hit
// away from the nearest one.
void CrystalContact(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* outer = CrystalAt(self, 0, kPerLine - 1);
    if (!outer || !Eq(Get(outer, var::visible), 1)) return;
    // With turns `in` into the player at hand, so the boss is kept under its own name for the
    // calls and reads inside.
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        const double met = BuiltinReal(in, boss, builtin::collision_rectangle, Get(in, var::bbox_left),
                                       Get(in, var::bbox_top) + 8, Get(in, var::bbox_right), Get(in, var::bbox_bottom),
                                       kCrystal, 0, 1);
        if (Eq(met, kNoOne) || !Gt(Get(in, var::player_lives), 0) ||
            !Eq(Get(in, var::state), game::row::PlayerMoveState) || !Eq(Get(in, var::invincible), 0))
            return;
        const double px = Get(in, var::x), py = Get(in, var::y);
        // Taken from the player's own position, so it may be another crystal than the one that met
        // the box. The direction runs from the player towards it.
        const double c = BuiltinReal(in, boss, builtin::instance_nearest, px, py, kCrystal);
        CInstance* crystal = effect_common::Live(in, boss, c) ? InstanceHash::Find(int32_t(c)) : nullptr;
        const double dir = crystal ? BuiltinReal(in, boss, builtin::point_direction, px, py, Get(crystal, var::x),
                                                 Get(crystal, var::y))
                                   : 0;
        // Read as whole script values and handed on as they are, since Get would give plain
        // numbers.
        Value name, sprite, r;
        Read(boss, var::show_name.slot, *name);
        Read(boss, var::show_sprite.slot, *sprite);
        combat::HitPlayer(in, boss, r,
                          {.target = double(in->id), .damage = 2 * GetGlobal(var::mp_enemies_damage), .knock = 3,
                           .fade = 0.1, .direction = dir, .cause = double(boss->id), .killed_by_name = name,
                           .killed_by_sprite = sprite, .attacker = GetGlobal(var::boss_id)});
        NewSound(in, boss, kCrystalHitSound, 13);
    });
}

// The cycle is read again before each test, so a step in which FlyOut ends goes straight on to
// Spin. Contact is tested last, against the places the crystals have just moved to, and also when
// no cycle matched.
void Crystals(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double bx = Get(self, var::x), by = Get(self, var::y);
    if (Eq(Get(self, var::attack_cycle), 1)) FlyOut(self, other, d, bx, by);
    if (Eq(Get(self, var::attack_cycle), 2)) Spin(self, other, d, bx, by);
    if (Eq(Get(self, var::attack_cycle), 3)) ComeBack(self, other, d, bx, by);
    CrystalContact(self, other);
}

// Runs on each step of the rock attack, but throws only from frame 2 of the animation on, while
// throw_rock is 1 and rocks are left.
void Throw(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::attack_cycle), 1) || !Ge(Get(self, var::image_index), 2) ||
        !Eq(Get(self, var::throw_rock), 1) || !Gt(Get(self, var::throw_count), 0))
        return;
    // Cleared at once, or the following steps of the same loop would throw again. Nothing here
    // sets it back to 1.
    Set(self, var::throw_rock, 0);
    Set(self, var::throw_count, Get(self, var::throw_count) - 1);
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    effect_common::Create(self, other, x, y - 20, depth - 1, kProjectile);
    const int32_t puffs = int32_t(IrandomRange(self, other, 3, 4));
    for (int32_t k = 0; k < puffs; ++k) {
        const double sx = x + IrandomRange(self, other, -6, 6), sy = y - 24 + IrandomRange(self, other, -6, 6);
        const int32_t id = effect_common::Create(self, other, sx, sy, kTopDepth, kSmokeSmall);
        CInstance* s = id >= 100000 ? InstanceHash::Find(id) : nullptr;
        if (!s) continue;
        Set(s, var::smoke_spd, RandomRange(self, other, 0.3, 1.8));
        // The direction depends on where the puff stands, so it is worked out after the puff is
        // made, then spread by up to 10 degrees either way.
        Set(s, var::smoke_dir, AwayFromBoss(self, other, s) + IrandomRange(self, other, -10, 10));
        // Made on the top depth, then brought to just in front of the rock, which lies at depth -
        // 1.
        Set(s, var::depth, depth - 3);
    }
    Shake(1.5, 0.2);
    NewSound(self, other, BuiltinReal(self, other, builtin::choose, kThrowSounds[0], kThrowSounds[1], kThrowSounds[2]),
             14);
}

}  // namespace
}  // namespace red_forest_boss_attack

// The step that chooses the attack does nothing more; the crystals or the rocks start moving on
// the next one. Crystal movement is scaled by d, while Throw goes by the animation frame and needs
// no time step.
ScriptValue* tsl_Script_RedForestBossAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss_attack;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    frame.Line(1);
    if (Eq(Get(self, var::attack_type_selected), 0)) {
        Choose(self, other);
    } else if (Eq(Get(self, var::attack_type), 0)) {
        frame.Line(2);
        Crystals(self, other, d);
    } else {
        frame.Line(3);
        Throw(self, other);
    }
    return result;
}

// The fallen rift boss: the slide of its collapse and the landing that
// pushes foes off and crushes a pile, the wait for the arena to be cleared,
// the final-hit scene with its one shot, and after a miss its run to the
// portal and its jump in.
#include <algorithm>
#include <cmath>

#include "game/bosses/EvilTealMoves.h"

namespace evil_teal_die {
namespace {

using namespace evil_teal_moves;
using effect_common::Create;
using effect_common::IrandomRange;
using effect_common::RandomRange;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kBigPart = game::object::o_rift_pile_big_part;
constexpr int32_t kFakePenguin = game::object::o_black_matter_fake_penguin;
constexpr int32_t kTurnip = game::object::o_black_matter_turnip;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kAimRing = game::object::o_aim_ring;
constexpr double kNoOne = -4;
// The frame of the fall at which the slide stops and the landing happens.
constexpr double kLandFrame = 5;
constexpr double kAutoAimRing = 10;
constexpr double kAimReach = 80;
constexpr double kPortalX = 272, kPortalY = 90;

// Every enemy (self in the body, the boss as `boss`).
template <typename Body>
void EachEnemy(CInstance* self, CInstance* other, Body&& body) {
    // With changes in and out as it goes, so copies are used and the caller's self stays the boss.
    CInstance* in = self;
    CInstance* out = other;
    script::With(in, out, kEnemy, [&] { body(in); });
}

// The players in the order instance_find counts them.
template <typename Body>
void EachPlayer(CInstance* self, CInstance* other, Body&& body) {
    using namespace script;
    // The body returns true to go on and false to stop. The count is read again on each pass, and
    // an index that gives no live instance is skipped.
    for (int32_t i = 0; i < int32_t(effect_common::Count(self, other, kPlayer)); ++i) {
        CInstance* p = LiveInstance(self, other, BuiltinReal(self, other, builtin::instance_find, kPlayer, i));
        if (p && !body(p)) return;
    }
}

// The first pile under the landing boss bursts into pieces and smoke.
void CrushPile(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The area is 36 px wide and reaches from 15 px above the boss's origin to 3 px below it. With
    // no pile in it nothing happens.
    CInstance* pile = LiveInstance(
        self, other,
        BuiltinReal(self, other, builtin::collision_rectangle, x - 18, y - 15, x + 18, y + 3, kPile, 1, 1));
    if (!pile) return;
    // Copied out first, since the pile is both the source of these values and the instance
    // destroyed at the end.
    const double px = Get(pile, var::x), py = Get(pile, var::y), depth = Get(pile, var::depth);
    for (int32_t i = 0; i < 9; ++i) {
        const double bx = px + IrandomRange(pile, self, -10, 10);
        const double by = py + IrandomRange(pile, self, -10, 3);
        Create(pile, self, bx, by, depth, kBigPart);
    }
    for (int32_t i = 0; i < 8; ++i) {
        const double sx = px + IrandomRange(pile, self, -5, 5);
        const double sy = py - IrandomRange(pile, self, -5, 5);
        const int32_t smoke = Create(pile, self, sx, sy, -999, kSmoke);
        SetOf(smoke, var::smoke_spd, RandomRange(pile, self, 0.2, 0.9));
    }
    const double sound = BuiltinReal(pile, self, builtin::choose, game::sound::snd_evil_teal_attack_state_burst_pile,
                                     game::sound::snd_evil_teal_attack_state_burst_pile_2);
    NewSound(pile, self, sound, 12);
    Value r;
    const double shadow = Get(pile, var::shadow);
    // The shadow is an instance of its own and would stay behind without the pile. It is found
    // through the pile, so it goes first.
    if (effect_common::Live(pile, self, shadow)) Builtin(pile, self, r, builtin::instance_destroy, shadow);
    // Kept for last because every call above runs with the pile as self.
    Builtin(pile, self, r, builtin::instance_destroy, double(pile->id));
}

// Called on each step while on_ground is 0. The slide lasts as long as the sprite is animating and
// has not reached the landing frame; the landing then happens once.
void Collapse(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    if (Gt(Get(self, var::delta_image_speed), 0) && Lt(Get(self, var::image_index), kLandFrame)) {
        const double len = Get(self, var::spd_fall) * dt, dir = Get(self, var::dir);
        const double h = LengthX(self, other, len, dir), v = LengthY(self, other, len, dir);
        const double wall = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left) - 4 + h,
                                        Get(self, var::bbox_top) + 20 + v, Get(self, var::bbox_right) + 4 + h,
                                        Get(self, var::bbox_bottom) + 4 + v, kLevelObject, 0, 0);
        // A blocked step is dropped whole, with no sliding along the wall, and tried again on the
        // next call. The landing goes by the frame, so a wall does not hold it up.
        if (Eq(wall, kNoOne)) {
            Set(self, var::x, Get(self, var::x) + h);
            Set(self, var::y, Get(self, var::y) + v);
        }
    }
    // The extra 4 draws the boss in front of things standing on the same line.
    Set(self, var::depth, -Get(self, var::y) - 4);
    // image_index can stay at or past the landing frame for many steps; fall_push makes the push
    // and the crushed pile happen only once.
    if (!Eq(Get(self, var::fall_push), 0) || !Ge(Get(self, var::image_index), kLandFrame)) return;
    Set(self, var::fall_push, 1);
    const double bx = Get(self, var::x), by = Get(self, var::y);
    EachEnemy(self, other, [&](CInstance* e) {
        const double ex = Get(e, var::x), ey = Get(e, var::y);
        if (!Lt(Distance(e, self, ex, ey, bx, by), 40)) return;
        // Points from the enemy to the boss, the same measure the attack state uses for
        // knockoff_dir.
        Set(e, var::knockoff_dir, Direction(e, self, ex, ey, bx, by));
        Set(e, var::knockoff, 4);
        Set(e, var::knockoff_fade, 0.1);
    });
    CrushPile(self, other);
}

// The arena is clear: the guns are put away, the players cannot be hurt,
// the music fades and the auto-aimers get one ring to aim with.
void StartFinalHitScene(CInstance* self, CInstance* other) {
    using namespace script;
    // Keeps Waiting from starting the scene again.
    Set(self, var::set_breathe, 1);
    // Alarm 2 changes the sprite to the long breath after 1.5 seconds.
    Set(self, var::delta_alarm, Seconds(1.5), 2);
    // From the next call on, the state runs FinalHitScene in place of Waiting.
    SetGlobal(var::final_hit_scene, 1);
    SetGlobal(var::can_use_weapon, 0);
    SetGlobal(var::music_fade_out, 1);
    Set(self, var::can_crystal_hit, 1);
    const double bx = Get(self, var::x), by = Get(self, var::y);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        // Set before the returns below, so it reaches every player and not just the auto-aimers.
        Set(in, var::invincible, 1);
        if (!Eq(Get(in, var::autoaim), kAutoAimRing)) return;
        // Leaves out the player on the keyboard unless no_mouse is 1; auto-aimers with any other
        // player number go on.
        if (!Ne(Get(in, var::player_number), GetGlobal(var::with_keyboard)) && !Eq(GetGlobal(var::no_mouse), 1)) return;
        Set(in, var::autoaim_10_active, 0);
        // The test lets the first player who gets here create the ring, and the others share it.
        if (!effect_common::Exists(in, self, kAimRing)) Create(in, self, bx, by - 5, 0, kAimRing);
    });
}

void Waiting(CInstance* self, CInstance* other) {
    using namespace script;
    // The counts are compared for equality, so anything that adds an enemy must raise
    // enemies_count too, as the attack state's BurstPile does. The two black matter objects are
    // checked on their own.
    if (Eq(Get(self, var::set_breathe), 0) && Eq(GetGlobal(var::enemies_count), GetGlobal(var::enemies_dead)) &&
        !effect_common::Exists(self, other, kFakePenguin) && !effect_common::Exists(self, other, kTurnip))
        StartFinalHitScene(self, other);
    // The foes that stand on the lying boss are pushed off it.
    const double bx = Get(self, var::x), by = Get(self, var::y);
    EachEnemy(self, other, [&](CInstance* e) {
        const double ex = Get(e, var::x), ey = Get(e, var::y);
        if (!Truth(BuiltinReal(e, self, builtin::place_meeting, ex, ey, double(self->id)))) return;
        Set(e, var::knockoff_dir, Direction(e, self, ex, ey, bx, by));
        // A weak push, renewed on every step of overlap with no check for one already under way,
        // so it lasts until the enemy is off the boss.
        Set(e, var::knockoff, 1);
        Set(e, var::knockoff_fade, 0.1);
        // The enemy's own heading is turned from the boss outward, the reverse of the angle in
        // knockoff_dir.
        Set(e, var::dir, Direction(e, self, bx, by, ex, ey));
    });
}

// Whether a shot of some player's gun is still about.
bool ShotInFlight(CInstance* self, CInstance* other) {
    using namespace script;
    bool flying = false;
    EachPlayer(self, other, [&](CInstance* p) {
        CInstance* gun = LiveInstance(self, other, Get(p, var::player_gun));
        // flying is overwritten for each player, so the walk has to stop at the first shot found;
        // otherwise a later player without one would set it back to false. A player whose gun is
        // gone counts as having no shot.
        flying = gun && effect_common::Exists(self, other, Get(gun, var::bullet));
        return !flying;
    });
    return flying;
}

// The final shot has gone and missed: the boss gets up to flee.
void MissedShot(CInstance* self, CInstance* other) {
    using namespace script;
    Pose(self, game::sprite::s_evil_teal_death, 0, 0.2);
    Set(self, var::can_take_damage, 0);
    // The state has no branch for stage 1, so neither the scene nor this method runs again, and
    // the boss stays put until dead_stage becomes 2.
    Set(self, var::dead_stage, 1);
    Value r;
    if (effect_common::Exists(self, other, kAimRing)) Builtin(self, other, r, builtin::instance_destroy, kAimRing);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        // Gives back what StartFinalHitScene switched off for the ring.
        if (Eq(Get(in, var::autoaim), kAutoAimRing)) Set(in, var::autoaim_10_active, 1);
    });
    Sound(self, other, game::sound::snd_evil_teal_die_state_missed_shot);
}

void FinalHitScene(CInstance* self, CInstance* other) {
    using namespace script;
    // A miss is judged only after the weapon has fired and both the shots and the explosion rings
    // are gone, since a hit could still come from either.
    if (Eq(GetGlobal(var::final_weapon_fired), 1) && !ShotInFlight(self, other) &&
        !effect_common::Exists(self, other, kExplosionRing)) {
        CInstance* boss = LiveInstance(self, other, GetGlobal(var::boss_id));
        // Lives left at this point mean the shot did not finish the boss. If the instance is gone
        // there is nothing to get up.
        if (boss && Gt(Get(boss, var::boss_lives), 0)) MissedShot(self, other);
    }
    // The auto-aimers aim from afar at the boss, and near it away from it.
    const double bx = Get(self, var::x), by = Get(self, var::y) - 5;
    EachPlayer(self, other, [&](CInstance* p) {
        if (!Eq(Get(p, var::autoaim), kAutoAimRing)) return true;
        const double px = Get(p, var::x), py = Get(p, var::y);
        // Beyond 80 px the angle is measured from the boss to the player, at 80 or nearer from the
        // player to the boss, so fire_dir turns by 180 degrees as a player crosses that distance.
        Set(p, var::fire_dir,
            Gt(Distance(self, other, bx, by, px, py), kAimReach) ? Direction(self, other, bx, by, px, py)
                                                               : Direction(self, other, px, py, bx, by));
        return true;
    });
}

// Runs in a straight line from the escape's start point until escape_dist is covered, with no test
// for walls on the way, then hands over to PortalJump through dead_stage.
void Escape(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double spd = Get(self, var::spd_portal_run), dir = Get(self, var::escape_dir);
    const double h = LengthX(self, other, spd * dt, dir), v = LengthY(self, other, spd * dt, dir);
    const double sx = Get(self, var::escape_start_x), sy = Get(self, var::escape_start_y);
    const double dist = Get(self, var::escape_dist);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The test is made on the next position, before moving, so the boss does not overshoot and
    // have to be pulled back.
    if (Lt(Distance(self, other, x + h, y + v, sx, sy), dist)) {
        Set(self, var::x, x + h);
        Set(self, var::y, y + v);
        // Speed and animation change only while the new speed stays below 3: at dt 1, 2.5 becomes
        // 2.6, but 2.95 stays as it is. At a speed of 2 the animation runs at about 0.123.
        if (Lt(spd + 0.1 * dt, 3)) {
            const double faster = spd + 0.1 * dt;
            Set(self, var::spd_portal_run, faster);
            Set(self, var::delta_image_speed, std::max(0.1, 0.2 - (3 - faster) * 0.077));
        }
    } else {
        // The last step lands it on the end point, not past it.
        Set(self, var::x, sx + LengthX(self, other, dist, dir));
        Set(self, var::y, sy + LengthY(self, other, dist, dir));
        Pose(self, game::sprite::s_evil_teal_portal_jump, 0, 0.15);
        Set(self, var::dead_stage, 3);
        // Has to follow the move to the end point, as it is measured from there. PortalJump sends
        // the shadow along this angle.
        Set(self, var::dir,
            Direction(self, other, Get(self, var::x), Get(self, var::y), kPortalX, kPortalY));
        Sound(self, other, game::sound::snd_evil_teal_die_state_escape);
    }
    Set(self, var::depth, -Get(self, var::y));
}

// The shadow slides toward the portal over the jump's first frames and
// shrinks away at its end.
void PortalJump(CInstance* self, CInstance* other) {
    using namespace script;
    // Everything follows from the sprite's frame, so nothing has to be stored between steps and
    // the shadow keeps pace with the animation.
    const double at = Get(self, var::image_index);
    double len = 0, scale = 1;
    if (Le(at, 5)) {
        // The shadow stays put before frame 1, is 4 px out at frame 1 and 20 px at frame 5, which
        // meets the fixed 20 used afterwards.
        len = Ge(at, 1) ? at * 4 : 0;
    } else {
        len = 20;
        // Full size until frame 11, where it drops to 0.5; it reaches 0 at frame 12 and is held
        // there.
        if (Ge(at, 11)) scale = std::max(0.0, 1 - (std::max(10.0, at) - 10) * 0.5);
    }
    CInstance* shadow = LiveInstance(self, other, Get(self, var::shadow));
    if (!shadow) return;
    const double dir = Get(self, var::dir);
    Set(shadow, var::x, Get(self, var::x) + LengthX(self, other, len, dir));
    Set(shadow, var::y, Get(self, var::y) + LengthY(self, other, len, dir));
    Set(shadow, var::image_xscale, scale);
    Set(shadow, var::image_yscale, scale);
}

}  // namespace
}  // namespace evil_teal_die

ScriptValue* tsl_Script_EvilTealDieState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal_die;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double dt = Dtr();
    // Until the boss is on the ground dead_stage is not looked at, so the later scenes cannot
    // begin during the fall.
    if (Eq(Get(self, var::on_ground), 0)) {
        frame.Line(2);
        Collapse(self, other, dt);
        return result;
    }
    // Read once, so a stage changed by one of the calls below takes effect on the next call of the
    // state.
    const double stage = Get(self, var::dead_stage);
    if (Eq(stage, 0)) {
        frame.Line(3);
        // Stage 0 has two halves, told apart by a global: waiting for the arena to clear, then the
        // scene with the final shot.
        if (Eq(GetGlobal(var::final_hit_scene), 0))
            Waiting(self, other);
        else
            FinalHitScene(self, other);
    } else if (Eq(stage, 2)) {
        frame.Line(4);
        Escape(self, other, dt);
    } else if (Eq(stage, 3)) {
        frame.Line(5);
        PortalJump(self, other);
    }
    return result;
}

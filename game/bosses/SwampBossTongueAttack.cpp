// The swamp boss's tongue attack: the tongue shoots along a line to the first
// level object on it. Ending on a log it hooks the log and the boss can be
// hurt until alarm 2 pulls it back; ending on anything else it strikes,
// raises smoke and comes straight back.
#include "game/bosses/SwampBossTongueAttack.h"

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"

namespace swamp_boss_attack {

namespace var = game::var;
namespace builtin = game::builtin;

namespace {

// Indexed by t_sprite as Aim sets it: 0 sideways, 1 slanting down, 2 steeply down, 3 slanting up,
// 4 steeply up. Classes 0, 3 and 4 share one body sprite, while the tips below have one for each
// class.
constexpr double kBodySprites[5] = {
    game::sprite::s_swamp_boss_tongue_attack_body_1, game::sprite::s_swamp_boss_common_tongue_to_hit_3,
    game::sprite::s_swamp_boss_common_tongue_to_hit_5, game::sprite::s_swamp_boss_tongue_attack_body_1,
    game::sprite::s_swamp_boss_tongue_attack_body_1};  // by direction class
constexpr double kFreeTipSprites[5] = {
    game::sprite::s_swamp_boss_tongue_attack_free_tip_1, game::sprite::s_swamp_boss_tongue_attack_free_tip_2,
    game::sprite::s_swamp_boss_tongue_attack_free_tip_3, game::sprite::s_swamp_boss_tongue_attack_free_tip_4,
    game::sprite::s_swamp_boss_tongue_attack_free_tip_5};

// The tongue and tip are written only while they stand: a missing one (or an
// id never set) is left alone rather than read as an object index.
inline void SetOn(CInstance* self, CInstance* other, double id, const VariableRefEntry& v, double value) {
    if (effect_common::Live(self, other, id)) script::SetOf(int32_t(id), v, value);
}

// Cuts off the fraction and keeps the index inside the two five-entry tables: 2.9 gives 2, -1
// gives 0 and 7 gives 4.
inline int32_t ClassIndex(double t) { return std::clamp(int32_t(t), 0, 4); }

inline double Lengthdir(CInstance* self, CInstance* other, const BuiltinRefEntry& axis, double l, double a) {
    return script::BuiltinReal(self, other, axis, l, a);
}

// Reads the mouth as it stands now. Aim, Hooked and PullIn move it, so a Point taken before such a
// write is out of date and must be fetched again.
inline Point Mouth(CInstance* self) {
    return {script::Get(self, var::tongue_start_x), script::Get(self, var::tongue_start_y)};
}

// The tip at the current length along the tongue, and the body's scale to it.
inline void PlaceTip(CInstance* self, CInstance* other) {
    using namespace script;
    const Point m = Mouth(self);
    const double l = Get(self, var::tongue_lenght), a = Get(self, var::attack_dir);
    const double tx = m.x + Lengthdir(self, other, builtin::lengthdir_x, l, a);
    const double ty = m.y + Lengthdir(self, other, builtin::lengthdir_y, l, a);
    Set(self, var::tongue_tip_x, tx);
    Set(self, var::tongue_tip_y, ty);
    // The body is stretched by length over 80: a tongue 80 long gets scale 1, one 40 long gets
    // 0.5. ShowAndFollow later writes this to the body's image_xscale.
    Set(self, var::tongue_scale, BuiltinReal(self, other, builtin::point_distance, m.x, m.y, tx, ty) / 80);
}

// Angles run anticlockwise from the right, so 270 is down and gives 2022, 90 is up and gives 2024,
// and 0 or 180 gives 2023. The bounds are exclusive: exactly 10, 170, 190 or 350 still counts as
// sideways.
inline double HookedTipSprite(double a) {
    if (script::Gt(a, 190) && script::Lt(a, 350)) return 2022;
    if (script::Gt(a, 10) && script::Lt(a, 170)) return 2024;
    return 2023;
}

// Sets the shake and does not add to it, so the last caller wins: a hook's 4 replaces a wall
// strike's 2.5.
inline void Shake(double amp) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, 0.2);
}

inline void PlayNew(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}

// Settles the whole attack in one go and leaves it in the boss's variables for the later steps.
// The order matters: the angle decides whether the tongue bends, the bend decides which mouth
// point is used, the mouth gives the final direction, and the reach is searched along that
// direction.
void Aim(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(14);
    Set(self, var::attack_type_0_first_time, 0);
    frame.Line(15);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double log = Get(self, var::targeting_log);
    // The log must be set and still exist before its position is read; otherwise the attack falls
    // back to a player.
    const bool atLog = Ne(log, kNoOne) && effect_common::Live(self, other, log);
    Point target = atLog ? Point{GetOf(int32_t(log), var::x), GetOf(int32_t(log), var::y)} : TargetPlayer(self, other);
    frame.Line(16);
    // This angle picks just the sprite class, depth and bend. For a log it is the boss's facing
    // `dir`; for a player it is measured from the boss's position. The direction the tongue flies
    // in is measured further down.
    const double a = atLog ? Get(self, var::dir)
                           : BuiltinReal(self, other, builtin::point_direction, x, y, target.x, target.y);
    frame.Line(17);
    const double tongue = Get(self, var::tongue);
    const bool tongueLive = effect_common::Live(self, other, tongue);
    // The bounds are exclusive, so 22 and 158 count as not upward. A greater depth is drawn
    // further back in GameMaker, hence +2 here and -1000 in the other branch, which brings the
    // tongue to the front.
    if (Gt(a, 22) && Lt(a, 158)) {
        // Upward: the tongue leaves from behind the head.
        if (tongueLive) SetOf(int32_t(tongue), var::depth, Get(self, var::depth) + 2);
        Set(self, var::tongue_bend, 1);
        Set(self, var::show_tongue_bend, 1);
        // Within 22 degrees of straight up is class 4, the rest of the upward range class 3: 90
        // gives 4 and 45 gives 3.
        Set(self, var::t_sprite, Ge(a, 68) && Le(a, 112) ? 4 : 3);
    } else {
        Set(self, var::t_sprite, 0);
        if (tongueLive) SetOf(int32_t(tongue), var::depth, -1000);
        Set(self, var::tongue_bend, 0);
        // The downward mirror of the same split: 270 gives 2, 210 gives 1, and 180 lies outside
        // the range and keeps the 0 set above.
        if (Ge(a, 202) && Le(a, 338)) Set(self, var::t_sprite, Ge(a, 248) && Le(a, 292) ? 2 : 1);
    }
    frame.Line(18);
    // An image_xscale of 1 picks the left mouth point, whatever else it holds picks the right one.
    const bool left = Eq(Get(self, var::image_xscale), 1);
    Point m;
    if (Eq(Get(self, var::tongue_bend), 1)) {
        m = {Get(self, left ? var::tongue_start_x_bend_left : var::tongue_start_x_bend_right),
             Get(self, var::tongue_start_y_bend)};
    } else {
        m = {Get(self, left ? var::tongue_start_x_left : var::tongue_start_x_right),
             Get(self, var::tongue_start_y_normal)};
    }
    Set(self, var::tongue_start_x, m.x);
    Set(self, var::tongue_start_y, m.y);
    frame.Line(19);
    // Measured anew from the mouth, because the mouth lies off the boss's position and the earlier
    // angle would send the tongue past its target.
    const double dirTo = BuiltinReal(self, other, builtin::point_direction, m.x, m.y, target.x, target.y);
    Set(self, var::attack_dir, dirTo);
    frame.Line(20);
    // The reach: pixel by pixel to the first level object; a line that meets
    // none ends at the limit as if it met a wall.
    double reach = Get(self, var::tongue_lenght_max);
    Point p{m.x, m.y};
    bool met = false;
    // Starts from the stored tongue_lenght_max and grows before it tests. From 20 the first point
    // tried is at 21; if something is met at 57 the reach stays 57, and with nothing met it stops
    // at 1000. The limit is also what ends the loop on an open line.
    while (!met && Lt(reach, kReachLimit)) {
        reach += 1;
        p = {m.x + Lengthdir(self, other, builtin::lengthdir_x, reach, dirTo),
             m.y + Lengthdir(self, other, builtin::lengthdir_y, reach, dirTo)};
        // A circle of radius 5 is tested and not a point, so an object slightly beside the line or
        // ahead of it stops the search too.
        met = Ne(BuiltinReal(self, other, builtin::collision_circle, p.x, p.y, 5, kLevelObject, 0, 1), kNoOne);
    }
    Set(self, var::tongue_lenght_max, reach);
    frame.Line(21);
    // A log is looked for at the very point where the search stopped, so one standing behind
    // another level object is not hooked. Without a meeting the test is skipped and the strike
    // counts as a wall.
    const bool onLog =
        met && Ne(BuiltinReal(self, other, builtin::collision_circle, p.x, p.y, 5, kLog, 0, 1), kNoOne);
    if (onLog) {
        Set(self, var::tongue_hit_log, 1);
        // Takes the log whose position is nearest the end point. Hook turns the tongue towards it
        // later.
        Set(self, var::tongue_near_log, BuiltinReal(self, other, builtin::instance_nearest, p.x, p.y, kLog));
    } else {
        Set(self, var::tongue_hit_log, 0);
    }
}

// Runs once, since TongueStep enters it just while tongue_simple_back is 0. Setting tongue_go_back
// makes PullIn start within the same step.
void WallStrike(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(23);
    Set(self, var::tongue_simple_back, 1);
    Set(self, var::tongue_go_back, 1);
    // Growth must be switched off here. Once PullIn makes the length fall below full, TongueStep
    // would otherwise take its growing branch again and the tongue would swing between the two.
    Set(self, var::tongue_release, 0);
    frame.Line(24);
    Shake(2.5);
    frame.Line(25);
    const double tx = Get(self, var::tongue_tip_x), ty = Get(self, var::tongue_tip_y);
    const double puffs = effect_common::IrandomRange(self, other, 4, 5);
    for (int32_t k = 0; k < int32_t(puffs); ++k) {
        const int32_t s = effect_common::Create(self, other, tx, ty, -999, kSmoke);
        SetOf(s, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(26);
    PlayNew(self, other, game::sound::snd_swamp_boss_tongue_attack_wall_strike, 14);
}

// Fixes the tongue to the log: it turns the direction to the log chosen by Aim, then sets length,
// tip and scale to fit. With tongue_hook at 1, later steps go to Hooked instead. Growth is
// switched off because the new length may be below full.
void Hook(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(27);
    Set(self, var::tongue_hook, 1);
    Set(self, var::tongue_release, 0);
    const Point m = Mouth(self);
    frame.Line(28);
    const double near = Get(self, var::tongue_near_log);
    // If that log has gone in the meantime, the direction found by Aim stays in force.
    if (effect_common::Live(self, other, near))
        Set(self, var::attack_dir, BuiltinReal(self, other, builtin::point_direction, m.x, m.y,
                                               GetOf(int32_t(near), var::x), GetOf(int32_t(near), var::y)));
    const double a = Get(self, var::attack_dir);
    frame.Line(29);
    // The log nearest the tip as the last growth left it.
    const double hooked = BuiltinReal(self, other, builtin::instance_nearest, Get(self, var::tongue_tip_x),
                                      Get(self, var::tongue_tip_y), kLog);
    if (effect_common::Live(self, other, hooked)) {
        const double lx = GetOf(int32_t(hooked), var::x), ly = GetOf(int32_t(hooked), var::y);
        // The body ends a little short of the log, 7 when pointing down and 4 otherwise. A log 100
        // away gives a length of 93 at 270 degrees and 96 at 0.
        const double shorter = Gt(a, 190) && Lt(a, 350) ? 7 : 4;
        Set(self, var::tongue_lenght, BuiltinReal(self, other, builtin::point_distance, m.x, m.y, lx, ly) - shorter);
        Set(self, var::tongue_tip_x, lx);
        Set(self, var::tongue_tip_y, ly + 1);
    }
    frame.Line(30);
    // The scale comes from the shortened length and not from the stored tip, which by now holds
    // the log's position. A length of 93 gives 1.1625.
    const double l = Get(self, var::tongue_lenght);
    const double ex = m.x + Lengthdir(self, other, builtin::lengthdir_x, l, a);
    const double ey = m.y + Lengthdir(self, other, builtin::lengthdir_y, l, a);
    Set(self, var::tongue_scale, BuiltinReal(self, other, builtin::point_distance, m.x, m.y, ex, ey) / 80);
    SetOn(self, other, Get(self, var::tongue), var::image_angle, a);
    SetOn(self, other, Get(self, var::tongue_tip), var::sprite_index, HookedTipSprite(a));
    frame.Line(31);
    Shake(4);
    PlayNew(self, other, game::sound::snd_swamp_boss_tongue_attack_hook, 14);
}

// Holds the hurt pose while the tongue is caught. The first step sets up the pose, the alarm and
// the opening for damage; the steps after it just move the mouth and turn the body to match.
void Hooked(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    if (Eq(Get(self, var::hurt), 0)) {
        frame.Line(32);
        Set(self, var::hurt, 1);
        Set(self, var::sprite_index, kHookedSprite);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0.08);
        // Slot 2 sets how long the boss stays caught: QfSpeed() times 3.2 in loop 1, times 2 in
        // other loops. If QfSpeed() gave 60, that would be 192 against 120.
        Set(self, var::delta_alarm, QfSpeed() * (Eq(GetGlobal(var::loop_number), 1) ? 3.2 : 2), 2);
        // The undisturbed mouth is saved before the flinch moves it. The offsets below are added
        // to this copy, so they do not pile up from step to step, and PullIn can restore it.
        Set(self, var::tongue_start_hurt_x, Get(self, var::tongue_start_x));
        Set(self, var::tongue_start_hurt_y, Get(self, var::tongue_start_y));
        Set(self, var::can_take_damage, 1);
        PlayNew(self, other,
                BuiltinReal(self, other, builtin::choose, game::sound::snd_swamp_boss_alarms_end_1,
                            game::sound::snd_swamp_boss_alarms_end_2_2, game::sound::snd_swamp_boss_alarms_end_3_2),
                14);
    }
    frame.Line(33);
    // The mouth rides along with the flinch.
    const double f = std::floor(Get(self, var::image_index));
    // Mirrors the sideways part of the flinch for a boss facing the other way. On frame 2 the
    // offset is (2, -1) with image_xscale 1 and (-2, -1) otherwise.
    const double s = Eq(Get(self, var::image_xscale), 1) ? 1 : -1;
    const double hx = Get(self, var::tongue_start_hurt_x), hy = Get(self, var::tongue_start_hurt_y);
    constexpr double kSteps[4][2] = {{0, 1}, {1, 0}, {2, -1}, {1, 0}};
    // Guards the four-row table. On a later frame the mouth keeps the last offset it was given.
    if (f >= 0 && f <= 3) {
        const double bx = kSteps[int32_t(f)][0] * s, by = kSteps[int32_t(f)][1];
        Set(self, var::tongue_start_x, hx + bx);
        Set(self, var::tongue_start_y, hy + by);
        Set(self, var::bend_hooked_x, bx);
        Set(self, var::bend_hooked_y, by);
    }
    frame.Line(34);
    const double tongue = Get(self, var::tongue);
    if (!effect_common::Live(self, other, tongue)) return;
    // Fetched after the flinch has moved the mouth, so the body starts at the new point and is
    // turned to keep its far end on the unmoved tip.
    const Point m = Mouth(self);
    SetOf(int32_t(tongue), var::x, m.x);
    SetOf(int32_t(tongue), var::y, m.y);
    SetOf(int32_t(tongue), var::image_angle,
          BuiltinReal(self, other, builtin::point_direction, m.x, m.y, Get(self, var::tongue_tip_x),
                      Get(self, var::tongue_tip_y)));
}

// The first call sets up the open-mouthed pose and closes the opening for damage; that call and
// the following ones then shorten the tongue until no full step is left, where the attack cycle
// moves on.
void PullIn(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    const double tongue = Get(self, var::tongue), tip = Get(self, var::tongue_tip);
    if (Eq(Get(self, var::tongue_go_back_start), 0)) {
        frame.Line(35);
        Set(self, var::tongue_go_back_start, 1);
        Set(self, var::sprite_index, kMouthOpenSprite);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 3);
        Set(self, var::can_take_damage, 0);
        // Just a hooked tongue has a saved mouth from this attack. After a wall strike Hooked has
        // not run, so the saved point could be an old one and must not be used.
        if (Eq(Get(self, var::tongue_hit_log), 1)) {
            Set(self, var::tongue_start_x, Get(self, var::tongue_start_hurt_x));
            Set(self, var::tongue_start_y, Get(self, var::tongue_start_hurt_y));
        }
        frame.Line(36);
        // Hook gave the tip its hooked sprite, so the free one for the aimed direction is put back
        // here.
        SetOn(self, other, tip, var::sprite_index, kFreeTipSprites[ClassIndex(Get(self, var::t_sprite))]);
        if (effect_common::Live(self, other, tongue)) {
            // The hit-flash forms go back to the plain ones.
            const double body = GetOf(int32_t(tongue), var::sprite_index);
            // The subtraction of 3 leans on the order of the sprite indexes: each hit form has to
            // sit exactly three places after its plain form. Sprites added or moved between them
            // would break it.
            if (Eq(body, game::sprite::s_swamp_boss_common_tongue_to_hit_2) ||
                Eq(body, game::sprite::s_swamp_boss_common_tongue_to_hit_4) ||
                Eq(body, game::sprite::s_swamp_boss_common_tongue_to_hit_6))
                SetOf(int32_t(tongue), var::sprite_index, body - 3);
        }
        PlayNew(self, other, game::sound::snd_swamp_boss_tongue_attack_pull_in, 13);
    }
    frame.Line(37);
    const double step = Get(self, var::tongue_spd) * d;
    const double l = Get(self, var::tongue_lenght);
    // From length 10 with a step of 4 the tongue goes to 6, then 2, and the next call finishes, as
    // 2 - 4 is below 0. A length of exactly 0 is still placed, at the mouth.
    if (Ge(l - step, 0)) {
        Set(self, var::tongue_lenght, l - step);
        PlaceTip(self, other);
        return;
    }
    frame.Line(38);
    // Moving on from 2 also stops the tongue's own script from hurting. Body and tip are just
    // hidden, not destroyed.
    Set(self, var::attack_cycle, 3);
    SetOn(self, other, tip, var::visible, 0);
    SetOn(self, other, tongue, var::visible, 0);
    Set(self, var::tongue_bend, 0);
    Set(self, var::show_tongue_bend, 0);
    Set(self, var::can_open_mouth, 0);
}

}  // namespace

// Used by Aim when there is no log to go for. The position is returned by value, so the attack
// keeps to where the player stood and does not follow.
Point TargetPlayer(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const auto down = [](double id) { return Le(GetOf(int32_t(id), var::player_lives), 0); };
    double p = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    // This check has to come before `down`, which reads player_lives from the id it is given.
    if (!effect_common::Live(self, other, p)) return {x, y};
    if (down(p)) {
        // With two players the furthest is the other one; with one it is the same player again. A
        // third standing between them would not be tried.
        p = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
        if (down(p)) p = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    }
    return {GetOf(int32_t(p), var::x), GetOf(int32_t(p), var::y)};
}

// Each call takes one of three ways on: grow and return, strike a wall, or deal with a log. Aim
// comes first because the lengths and flags tested below are its results.
void TongueStep(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    if (Eq(Get(self, var::attack_type_0_first_time), 1)) Aim(self, other, frame);
    frame.Line(22);
    // The tongue goes 4 past the point where the search stopped. A reach of 57 gives 61, and
    // growth from 55 by 10 is cut back to 61, so it does not overshoot.
    const double full = Get(self, var::tongue_lenght_max) + 4;
    if (Lt(Get(self, var::tongue_lenght), full) && Eq(Get(self, var::tongue_release), 1)) {
        const double grown = Get(self, var::tongue_lenght) + Get(self, var::tongue_spd) * d;
        Set(self, var::tongue_lenght, Ge(grown, full) ? full : grown);
        PlaceTip(self, other);
        // Returning here puts the strike or hook off to the next step at the earliest, so the
        // tongue is seen at full length first.
        return;
    }
    if (!Eq(Get(self, var::tongue_hit_log), 1)) {
        if (Eq(Get(self, var::tongue_simple_back), 0)) WallStrike(self, other, frame);
    } else if (Eq(Get(self, var::tongue_hook), 0)) {
        Hook(self, other, frame);
    } else {
        Hooked(self, other, frame);
    }
    // Tested after the branches above so that a wall strike is pulled in at once. On the log path
    // neither Hook nor Hooked sets this flag, so the tongue stays caught until it is set from
    // outside.
    if (Eq(Get(self, var::tongue_go_back), 1)) PullIn(self, other, frame, d);
}

// Carries the numbers worked out by TongueStep over to the two instances that are drawn. If either
// is missing, neither is touched.
void ShowAndFollow(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double tongue = Get(self, var::tongue), tip = Get(self, var::tongue_tip);
    if (!effect_common::Live(self, other, tongue) || !effect_common::Live(self, other, tip)) return;
    const int32_t body = int32_t(tongue), end = int32_t(tip);
    // Done once per showing: the body's place, angle and sprites do not change while the tongue
    // grows, so later calls need just the scale and the tip.
    if (Eq(Get(self, var::tongue_visible), 0)) {
        frame.Line(39);
        Set(self, var::tongue_visible, 1);
        const Point m = Mouth(self);
        SetOf(body, var::visible, 1);
        SetOf(body, var::image_angle, Get(self, var::attack_dir));
        SetOf(body, var::x, m.x);
        SetOf(body, var::y, m.y);
        SetOf(end, var::visible, 1);
        // One less than the body's depth, so the tip is drawn in front of it whichever depth Aim
        // chose.
        SetOf(end, var::depth, GetOf(body, var::depth) - 1);
        SetOf(end, var::image_xscale, Eq(Get(self, var::image_xscale), -1) ? 1 : -1);
        const int32_t c = ClassIndex(Get(self, var::t_sprite));
        SetOf(body, var::sprite_index, kBodySprites[c]);
        SetOf(end, var::sprite_index, kFreeTipSprites[c]);
    }
    // The body is anchored at the mouth and lengthened by its scale, while the tip is moved as a
    // separate instance to the far end.
    SetOf(body, var::image_xscale, Get(self, var::tongue_scale));
    SetOf(end, var::x, Get(self, var::tongue_tip_x));
    SetOf(end, var::y, Get(self, var::tongue_tip_y));
}

}  // namespace swamp_boss_attack

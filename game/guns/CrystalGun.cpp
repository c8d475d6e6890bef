// o_bullet_crystal: an instant beam. Its first unpaused step probes along the
// aim line, hurts the first target it meets and arcs from there to a few more
// in sight; afterwards it only flickers, thins out and ends.
#include <cstdint>
#include <cstring>
#include <utility>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/GunsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace bullet_crystal {

namespace var = game::var;
namespace builtin = game::builtin;

// Resolves a beam shot completely in one step and then just animates and draws the result. The
// create script captures the start point and makes the candidate list; the first unpaused step
// runs Shot, which probes for a target, deals the damage, lays the jagged points and sets two
// alarms. Later steps run Display, which shakes those points, alarm 1 starts the thinning, alarm 0
// destroys the beam and the destroy script frees the list. These phases share instance variables:
// in visual_points, entry 0 belongs to the beam and entry n + 1 to arc n, and line[n] is -1 where
// arc n does not exist.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kBlueSpark = game::object::o_blue_spark;
constexpr int32_t kBlueExplosion = game::object::o_blue_explosion;
constexpr int32_t kEndSpark = game::object::o_crystal_end_spark;

// The engine's noone, returned by the collision functions when they find nothing and by TargetAt
// for the same purpose; Found tests against it.
constexpr double kNoone = -4;
// A lower depth is drawn in front, so sparks and explosions at -998 cover the beam at -997.
constexpr double kDepth = -997, kEffectDepth = -998;
constexpr double kProbeStep = 2;
// Distances in pixels from the probe point to a target's own x and y, not to its mask or hit box.
constexpr double kEnemyReach = 20, kBossReach = 40;
constexpr double kGraveyard = 1;

inline double B(CInstance* self, CInstance* other, const BuiltinRefEntry& f, double a) {
    return script::BuiltinReal(self, other, f, a);
}
using effect_common::Direction;
using effect_common::Distance;
using effect_common::LengthX;
using effect_common::LengthY;
// Instance ids travel through this file as doubles; this converts one to the integer that GetOf
// wants.
inline double Of(double instance, const VariableRefEntry& v) { return script::GetOf(Real_ToInt32(instance), v); }
inline bool Exists(CInstance* self, double selector) {
    return script::Truth(script::BuiltinReal(self, self, builtin::instance_exists, selector));
}
inline double Nearest(CInstance* self, double x, double y, int32_t object) {
    return script::BuiltinReal(self, self, builtin::instance_nearest, x, y, object);
}
// The last two arguments ask for a bounding-box test instead of a precise one, and leave the
// calling instance out.
inline double CollisionPoint(CInstance* self, double x, double y, int32_t object) {
    return script::BuiltinReal(self, self, builtin::collision_point, x, y, object, 0, 1);
}
inline bool Found(double instance) { return !script::Eq(instance, kNoone); }

// The hit of one target, chosen by the name of its own object; a boss that
// cannot take damage takes none.
inline void HitDispatch(CInstance* self, CInstance* other, double target, double dir) {
    using namespace script;
    // object_index is the target's own object, not a parent, so the comparisons below match these
    // exact names and nothing derived from them. Whatever matches none of them goes to the last
    // branch, where can_take_damage decides.
    Value r, name;
    Builtin(self, other, name, builtin::object_get_name, Of(target, var::object_index));
    // The text belongs to `name`, which therefore has to stay in scope until the last comparison.
    const char* text = name->GetStringText();
    const double damage = Get(self, var::bullet_hitpoints);
    const double knockoff = Get(self, var::player_hit_knockoff);
    const double fade = Get(self, var::player_hit_knockoff_fade);
    const double shooter = Get(self, var::bullet_id);
    if (text && std::strcmp(text, "o_Player") == 0) {
        // `dir` arrives from the callers already turned by 180 degrees, so it points from the
        // target back along the line that hit it.
        combat::HitPlayer(self, other, r,
                          {.target = target, .damage = damage, .knock = knockoff, .fade = fade, .direction = dir,
                           .cause = shooter, .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
    } else if (text && std::strcmp(text, "o_Enemy") == 0) {
        combat::HitEnemy(self, other, r,
                         {.enemy = target, .damage = damage, .knock = knockoff, .fade = fade, .direction = dir,
                          .alarm_on = 0, .attacker = shooter});
    } else if (text && std::strcmp(text, "o_EnemyStatic") == 0) {
        // A static enemy gets the splat flag in place of the knock and fade values the other two
        // receive.
        combat::HitStaticEnemy(
            self, other, r,
            {.enemy = target, .damage = damage, .splat = 1, .direction = dir, .alarm_on = 0, .attacker = shooter});
    } else if (Eq(Of(target, var::can_take_damage), 1)) {
        // A boss is passed neither a direction nor a knock, so `dir` has no effect in this branch.
        combat::HitBoss(self, other, r, {.boss = target, .damage = damage, .attacker = shooter});
    }
}

// Sparks thrown off the muzzle along the aim as the firing code set it.
inline void MuzzleSparks(CInstance* self, CInstance* other) {
    using namespace script;
    // Both bounds are included, so a shot throws 5 to 9 sparks.
    const int32_t n = Real_ToInt32(BuiltinReal(self, other, builtin::irandom_range, 5, 9));
    const double sx = Get(self, var::line_start_x), sy = Get(self, var::line_start_y);
    for (int32_t i = 0; i < n; ++i) {
        const double dir = Get(self, var::bullet_dir);
        // Each spark starts 0 to 30 whole pixels along the aim line from the muzzle.
        const double d = B(self, other, builtin::irandom, 30);
        const double spark = BuiltinReal(self, other, builtin::instance_create_depth, sx + LengthX(self, self, d, dir),
                                         sy + LengthY(self, self, d, dir), kEffectDepth, kBlueSpark);
        // Creating the instance runs its create script, which sets dir to 0, so the direction has
        // to be written afterwards. It fans up to 40 degrees to either side of the aim.
        SetOf(Real_ToInt32(spark), var::dir,
              Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
    }
}

// The target at the probe point, or noone: in a tournament the nearest other
// player in the move state; otherwise the nearest boss, enemy or static enemy,
// each looked at only when nothing before it qualified.
inline double TargetAt(CInstance* self, double px, double py) {
    using namespace script;
    if (Eq(GetGlobal(var::t_on), 1)) {
        // The nearest player of all is fetched first and tested afterwards. While the shooter is
        // the one nearest to the probe point there is no target, even if another player is within
        // reach.
        const double p = Nearest(self, px, py, kPlayer);
        if (Ne(Of(p, var::id), Get(self, var::bullet_id)) &&
            Eq(Of(p, var::state), game::row::PlayerMoveState) && Eq(Of(p, var::invincible), 0) &&
            Lt(Distance(self, self, px, py, Of(p, var::x), Of(p, var::y)), kEnemyReach))
            return p;
        return kNoone;
    }
    // A boss qualifies by can_crystal_hit, while HitDispatch asks for can_take_damage. The beam
    // can therefore stop on a boss, and arc onward from it, without hurting it.
    if (Exists(self, kBoss)) {
        const double b = Nearest(self, px, py, kBoss);
        if (Lt(Distance(self, self, px, py, Of(b, var::x), Of(b, var::y)), kBossReach) &&
            Gt(Of(b, var::boss_lives), 0) && Eq(Of(b, var::can_crystal_hit), 1))
            return b;
    }
    // One instance per kind is examined, the nearest. If that one is dead, invincible or too far
    // away, the search goes on to the next kind and not to a second instance of the same kind.
    for (int32_t object : {kEnemy, kEnemyStatic}) {
        if (!Exists(self, object)) continue;
        const double e = Nearest(self, px, py, object);
        if (Lt(Distance(self, self, px, py, Of(e, var::x), Of(e, var::y)), kEnemyReach) &&
            Gt(Of(e, var::enemy_lives), 0) && Eq(Of(e, var::invincible), 0))
            return e;
    }
    return kNoone;
}

// A level object at the probe point: breaks a breakable, frees a graveyard
// ghost, uncovers a hidden door. True when there is one (the beam stops).
inline bool LevelObjectAt(CInstance* self, CInstance* other, double px, double py) {
    using namespace script;
    // This test gates the three below it: a breakable, statue or door is looked for only where a
    // level object is found as well.
    if (!Found(CollisionPoint(self, px, py, kLevelObject))) return false;
    // Shot writes the probe point into line_end just before this call, so these equal px and py
    // here.
    const double ex = Get(self, var::line_end_x), ey = Get(self, var::line_end_y);
    if (Found(CollisionPoint(self, px, py, kDestruct))) {
        // The collision test only tells that a breakable is there. The one to break is picked by
        // distance from a point 8 pixels left of and above the probe point.
        player_bullet::Break(self, other, Real_ToInt32(Nearest(self, ex - 8, ey - 8, kDestruct)),
                             Get(self, var::bullet_dir));
    }
    // The statue is looked for only in the world with this number. The ghost gets the direction
    // back towards the shooter, where the breakable above got the forward one.
    if (Eq(GetGlobal(var::world_number), kGraveyard) && Found(CollisionPoint(self, px, py, kStatue))) {
        player_bullet::FreeGhost(self, other, Real_ToInt32(Nearest(self, ex - 8, ey - 8, kStatue)),
                                 Get(self, var::bullet_dir) + 180);
    }
    if (Found(CollisionPoint(self, px, py, kDoor))) {
        // Unlike the two cases above, this uses the very instance the collision test returned.
        player_bullet::RevealDoor(Real_ToInt32(CollisionPoint(self, px, py, kDoor)));
    }
    // Any level object stops the beam, whether or not one of the special cases applied.
    return true;
}

// The points of a jagged line from (ox, oy) along `dir` for `length`, 3 to 10
// pixels apart, written at rest and as drawn; the index of the last one.
template <typename Put>
inline double LayPoints(CInstance* self, CInstance* other, double ox, double oy, double dir, double length,
                        Put&& put) {
    using namespace script;
    // Counts the points written so far, and so is also the index of the next one.
    double last = 0;
    // visual_dist is scratch space shared by the beam and its arcs, hence the reset on each call.
    Set(self, var::visual_dist, 0);
    do {
        // Since the loop goes on only while more than 10 pixels remain, a further step of at most
        // 10 cannot pass the end. The first point is laid without that check, so on a line shorter
        // than 10 pixels it may lie beyond the end.
        Set(self, var::visual_dist, Get(self, var::visual_dist) + BuiltinReal(self, other, builtin::irandom_range, 3, 10));
        const double dist = Get(self, var::visual_dist);
        put(Real_ToInt32(last), ox + LengthX(self, self, dist, dir), oy + LengthY(self, self, dist, dir));
        last += 1;
    } while (!Ge(Get(self, var::visual_dist) + 10, length));
    // An index, not a count. For length 30 and steps 7, 8 and 6 the points lie at 7, 15 and 21; 21
    // + 10 reaches 30, so the loop ends with three points and the result is 2. At least one point
    // is laid, so the result is never below 0.
    return last - 1;
}

// The arcs from the first hit point to candidates in sight within half the
// range, picked at random, each hurt with the beam's damage.
inline void Arcs(CInstance* self, CInstance* other, double first) {
    using namespace script;
    Value r;
    // With a target hit, Shot has moved the beam's end onto that target's own position, so the
    // arcs start from there.
    const double ex = Get(self, var::line_end_x), ey = Get(self, var::line_end_y);
    const double reach = Get(self, var::bullet_distance) * 0.5;
    // The list is made by the create script and freed by the destroy script; here it is just
    // filled and drawn from.
    const int32_t list = Real_ToInt32(Get(self, var::enm_list));
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    if (tournament) {
        Set(self, var::count_pl, B(self, other, builtin::instance_number, kPlayer));
    } else {
        Set(self, var::count_boss, B(self, other, builtin::instance_number, kBoss));
        Set(self, var::count_enm, B(self, other, builtin::instance_number, kEnemy));
        Set(self, var::count_enm_s, B(self, other, builtin::instance_number, kEnemyStatic));
    }
    // Range is measured between positions, and a level object anywhere on the straight line
    // between them blocks the arc.
    const auto inReachAndSight = [&](double c) {
        const double cx = Of(c, var::x), cy = Of(c, var::y);
        return Le(Distance(self, self, cx, cy, ex, ey), reach) &&
               !Found(BuiltinReal(self, other, builtin::collision_line, cx, cy, ex, ey, kLevelObject, 0, 1));
    };
    const auto add = [&](double c) { Builtin(self, other, r, builtin::ds_list_add, list, c); };
    if (!tournament) {
        // instance_find takes an index from 0 to the number of instances less one, which is why
        // the counts are taken first.
        for (int32_t i = 0; Lt(i, Get(self, var::count_boss)); ++i) {
            const double c = BuiltinReal(self, other, builtin::instance_find, kBoss, i);
            if (Gt(Of(c, var::boss_lives), 0) && Eq(Of(c, var::can_crystal_hit), 1) && inReachAndSight(c) &&
                Ne(c, first))
                add(c);
        }
        // The pairs hold pointers to the count variables, so one loop body serves both enemy
        // kinds.
        for (const auto& [object, count] : {std::pair{kEnemy, &var::count_enm}, std::pair{kEnemyStatic, &var::count_enm_s}}) {
            for (int32_t i = 0; Lt(i, Get(self, *count)); ++i) {
                const double c = BuiltinReal(self, other, builtin::instance_find, object, i);
                if (Gt(Of(c, var::enemy_lives), 0) && Eq(Of(c, var::invincible), 0) && inReachAndSight(c) &&
                    Ne(c, first))
                    add(c);
            }
        }
    } else {
        for (int32_t i = 0; Lt(i, Get(self, var::count_pl)); ++i) {
            const double c = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
            // The first target is left out because the beam has already hurt it, and the shooter
            // because an arc must not strike its owner.
            if (Gt(Of(c, var::player_lives), 0) && inReachAndSight(c) && Ne(c, first) &&
                Ne(Of(c, var::id), Get(self, var::bullet_id)) && Eq(Of(c, var::state), game::row::PlayerMoveState) &&
                Eq(Of(c, var::invincible), 0))
                add(c);
        }
    }
    // bullet_spread serves here as the greatest number of arcs. The slots are marked empty before
    // any is filled, as Display and the draw script go through all of them and skip those holding
    // -1.
    for (int32_t i = 0; Lt(i, Get(self, var::bullet_spread)); ++i) Set(self, var::line, -1, i);
    int32_t n = 0;
    for (int32_t pick = 0; Lt(pick, Get(self, var::bullet_spread)); ++pick) {
        // With the list used up, the remaining picks do nothing. With a spread of 3 and two
        // candidates, n ends at 2 and line[2] stays -1.
        if (!Gt(B(self, other, builtin::ds_list_size, list), 0)) continue;
        // Shuffling and then taking and deleting the first entry draws at random without putting
        // back, so one list entry cannot be struck twice.
        Builtin(self, other, r, builtin::ds_list_shuffle, list);
        const double t = BuiltinReal(self, other, builtin::ds_list_find_value, list, 0);
        Builtin(self, other, r, builtin::ds_list_delete, list, 0);
        Set(self, var::line, t, n);
        const double tx = Of(t, var::x), ty = Of(t, var::y);
        // Row n of line_end holds the direction, the length, the end x and the end y of arc n, in
        // that order. The draw script reads columns 2 and 3.
        Set(self, var::line_end, Direction(self, self, ex, ey, tx, ty), Element(n, 0));
        Set(self, var::line_end, Distance(self, self, ex, ey, tx, ty), Element(n, 1));
        const double dir = Get(self, var::line_end, Element(n, 0)), len = Get(self, var::line_end, Element(n, 1));
        Set(self, var::line_end, ex + LengthX(self, self, len, dir), Element(n, 2));
        Set(self, var::line_end, ey + LengthY(self, self, len, dir), Element(n, 3));
        const double last = LayPoints(self, other, ex, ey, dir, len, [&](int32_t k, double px, double py) {
            // The plain arrays are what gets drawn and shaken; the _old ones keep the rest
            // position that Display measures its offsets from.
            Set(self, var::visual_line_add_x, px, Element(n, k));
            Set(self, var::visual_line_add_y, py, Element(n, k));
            Set(self, var::visual_line_add_x_old, px, Element(n, k));
            Set(self, var::visual_line_add_y_old, py, Element(n, k));
            Set(self, var::visual_points, k + 1, n + 1);
        });
        // Replaces the running count written by the callback with the index of the last point, the
        // meaning the loops in Display and the draw script depend on.
        Set(self, var::visual_points, last, n + 1);
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::line_end, Element(n, 2)),
                    Get(self, var::line_end, Element(n, 3)), kEffectDepth, kBlueExplosion);
        // The arc's own direction is turned round, so the target is told the way back to the first
        // hit point and not to the muzzle.
        HitDispatch(self, other, t, dir + 180);
        ++n;
    }
}

// The whole shot, on the first unpaused step.
inline void Shot(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(3);
    // Cleared at the start so that the next step goes to Display; the draw script also shows
    // nothing until this is 0.
    Set(self, var::first_time, 0);
    // Has to come before the probing, which may turn bullet_dir towards a target; the sparks
    // follow the original aim.
    MuzzleSparks(self, other);
    // A placeholder that is read only when first_target_set is 1, by which time the loop has
    // replaced it.
    double first = -1;
    bool wall = false;
    const double sx = Get(self, var::line_start_x), sy = Get(self, var::line_start_y);
    frame.Line(4);
    do {
        // line_dist starts at 0, so the first probe is 2 pixels out. The range is tested after the
        // probe, so a bullet_distance of 101 ends at 102.
        Set(self, var::line_dist, Get(self, var::line_dist) + kProbeStep);
        const double dist = Get(self, var::line_dist), dir = Get(self, var::bullet_dir);
        const double px = sx + LengthX(self, self, dist, dir), py = sy + LengthY(self, self, dist, dir);
        Set(self, var::line_end_x, px);
        Set(self, var::line_end_y, py);
        const double target = TargetAt(self, px, py);
        // The beam is bent to end on the target's position instead of the probe point. Aimed at 0
        // degrees, with an enemy 110 pixels right and 10 below the muzzle, the probe at 94 is the
        // first within 20 pixels; the beam then becomes about 110.5 long at about 354.8 degrees.
        if (Found(target)) {
            Set(self, var::first_target_set, 1);
            first = target;
            const double tx = Of(target, var::x), ty = Of(target, var::y);
            Set(self, var::bullet_dir, Direction(self, self, sx, sy, tx, ty));
            Set(self, var::line_dist, Distance(self, self, sx, sy, tx, ty));
        }
        // Tested even when this probe has just found a target, so one shot can both hurt a target
        // and break or reveal something; `hit` and `wall` are then both true.
        if (LevelObjectAt(self, other, px, py)) wall = true;
    } while (Lt(Get(self, var::line_dist), Get(self, var::bullet_distance)) &&
             Ne(Get(self, var::first_target_set), 1) && !wall);
    frame.Line(5);
    const double dist = Get(self, var::line_dist), dir = Get(self, var::bullet_dir);
    // Computed again because a found target has changed the direction and length since the last
    // probe wrote line_end. On a miss or a wall this gives the same point as before.
    Set(self, var::line_end_x, sx + LengthX(self, self, dist, dir));
    Set(self, var::line_end_y, sy + LengthY(self, self, dist, dir));
    const double ex = Get(self, var::line_end_x), ey = Get(self, var::line_end_y);
    const bool hit = Eq(Get(self, var::first_target_set), 1);
    frame.Line(6);
    if (hit) HitDispatch(self, other, first, dir + 180);
    frame.Line(7);
    if (hit || wall) {
        BuiltinReal(self, other, builtin::instance_create_depth, ex, ey, kEffectDepth, kBlueExplosion);
        // When a wall and a target are met at the same probe, the wall decides the sound.
        player_bullet::Sound(self, other, Get(self, wall ? var::bullet_environment_sound : var::bullet_sound));
    } else {
        // A miss gets just the end spark, at the far end of the range. The explosion used for a
        // hit brings an end spark of its own.
        BuiltinReal(self, other, builtin::instance_create_depth, ex, ey, kDepth, kEndSpark);
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    }
    frame.Line(8);
    // Column 0 holds x and column 1 holds y of point k; the _old copy is the rest position.
    const double last = LayPoints(self, other, sx, sy, dir, dist, [&](int32_t k, double px, double py) {
        Set(self, var::visual_line, px, Element(k, 0));
        Set(self, var::visual_line, py, Element(k, 1));
        Set(self, var::visual_line_old, px, Element(k, 0));
        Set(self, var::visual_line_old, py, Element(k, 1));
        Set(self, var::visual_points, k + 1, 0);
    });
    // From here on entry 0 is the last index, as LayPoints returns it.
    Set(self, var::visual_points, last, 0);
    frame.Line(9);
    // Arcs spring from a hurt target, not from a wall. They read line_end, so they have to come
    // after it is final.
    if (Eq(Get(self, var::first_target_set), 1)) Arcs(self, other, first);
    frame.Line(10);
    // With QfSpeed() at 60 these come to 18 and 12, so the thinning alarm goes off before the one
    // that destroys the beam. At 0.1666 per dtr the width loses 0.9996 over a span of 6, the
    // difference between the two.
    Set(self, var::delta_alarm, B(self, other, builtin::round, QfSpeed() * 0.3), 0);
    Set(self, var::delta_alarm, B(self, other, builtin::round, QfSpeed() * 0.2), 1);
    Set(self, var::change_line_spd, 0.1666);
}

// One chance in five per point to jump up to 5 pixels off its rest place.
inline double Jitter(CInstance* self, CInstance* other) {
    // Whole pixels with both ends and 0 included; x and y are drawn separately, so a point may
    // move along just one axis.
    return script::BuiltinReal(self, other, builtin::irandom_range, -5, 5);
}
inline bool Flickers(CInstance* self, CInstance* other) {
    return script::Lt(B(self, other, builtin::random, 5), 1);
}

// Shakes the stored points at a fixed pace and, once alarm 1 has allowed it, narrows the beam. It
// changes neither the ends of the beam nor those of the arcs, so the line stays attached to the
// muzzle and its targets.
inline void Display(CInstance* self, CInstance* other, double dtr, script::Frame& frame) {
    using namespace script;
    frame.Line(4);
    Set(self, var::frame, Get(self, var::frame) + dtr);
    // With frame_max at 1 the points are shaken on each step at dtr 1, and on every second step at
    // dtr 0.5.
    if (Ge(Get(self, var::frame), Get(self, var::frame_max))) {
        // Inclusive, because visual_points holds the last index and not the count.
        for (int32_t i = 0; Le(i, Get(self, var::visual_points, 0)); ++i) {
            if (!Flickers(self, other)) continue;
            // The offset is added to the rest position, not to the current one, so repeated
            // shaking cannot carry a point away. A point that is passed over keeps its latest
            // offset.
            Set(self, var::visual_line, Get(self, var::visual_line_old, Element(i, 0)) + Jitter(self, other),
                Element(i, 0));
            Set(self, var::visual_line, Get(self, var::visual_line_old, Element(i, 1)) + Jitter(self, other),
                Element(i, 1));
        }
        if (Eq(Get(self, var::first_target_set), 1)) {
            for (int32_t i = 0; Lt(i, Get(self, var::bullet_spread)); ++i) {
                // Besides empty slots this skips arcs with a single point, which the draw script
                // shows as a straight line anyway.
                if (Eq(Get(self, var::line, i), -1) || !Gt(Get(self, var::visual_points, i + 1), 0)) continue;
                for (int32_t j = 0; Le(j, Get(self, var::visual_points, i + 1)); ++j) {
                    if (!Flickers(self, other)) continue;
                    Set(self, var::visual_line_add_x,
                        Get(self, var::visual_line_add_x_old, Element(i, j)) + Jitter(self, other), Element(i, j));
                    Set(self, var::visual_line_add_y,
                        Get(self, var::visual_line_add_y_old, Element(i, j)) + Jitter(self, other), Element(i, j));
                }
            }
        }
        Set(self, var::frame, 0);
    }
    const double w = Get(self, var::line_w_multi) - Get(self, var::change_line_spd) * dtr;
    // A step that would take the width below 0 is dropped, so the factor stays at its last value
    // of 0 or more and no negative width is drawn.
    if (Eq(Get(self, var::change_line_w), 1) && Ge(w, 0)) Set(self, var::line_w_multi, w);
}

}  // namespace bullet_crystal

ScriptValue* tsl_Script_BulletCrystalCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace bullet_crystal;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The parent's create event runs first, so that the values set below replace its own.
    Builtin(self, other, r, builtin::event_inherited);
    // Matches the two delta_alarm entries, 0 and 1, that Shot sets.
    Set(self, var::delta_alarms, 2);
    Set(self, var::pause_started, 0);
    Set(self, var::depth, kDepth);
    player_bullet::ClearShot(self, true);
    player_bullet::Silence(self);
    Set(self, var::first_time, 1);
    Set(self, var::line_dist, 0);
    // The muzzle position is fixed at creation; the probing, the points and the drawing all start
    // from it and not from the current x and y.
    Set(self, var::line_start_x, Get(self, var::x));
    Set(self, var::line_start_y, Get(self, var::y));
    for (const VariableRefEntry* v : {&var::line_end_x, &var::line_end_y, &var::count_pl, &var::count_boss,
                                      &var::count_enm, &var::count_enm_s, &var::first_target_set})
        Set(self, *v, 0);
    Builtin(self, other, r, builtin::ds_list_create);
    // Stores the list's handle just as the engine returned it, without turning it into a real. The
    // destroy script needs it to free the list.
    Write(self, var::enm_list.slot, *r);
    Set(self, var::visual_dist, 0);
    Set(self, var::visual_points, 0, 0);
    Set(self, var::col_1, BuiltinReal(self, other, builtin::make_colour_rgb, 63, 226, 255));
    Set(self, var::line_w_multi, 1);
    // The width holds at 1 until alarm 1 sets this flag. The speed on the next line is a starting
    // value that Shot replaces.
    Set(self, var::change_line_w, 0);
    Set(self, var::change_line_spd, 1);
    Set(self, var::frame, 0);
    Set(self, var::frame_max, 1);
    return result;
}

ScriptValue* tsl_Script_BulletCrystal(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace bullet_crystal;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    // Comes before the first_time test, so a beam created during a pause keeps its shot for the
    // first step after it.
    if (HeldByPause(self, other, frame)) return result;
    if (Eq(Get(self, var::first_time), 1))
        Shot(self, other, frame);
    else
        Display(self, other, dtr, frame);
    return result;
}

// Starts the thinning that Display carries out; the width itself is not touched here.
ScriptValue* tsl_Script_BulletCrystalAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Set(self, game::var::change_line_w, 1);
    return result;
}

// Ends the beam; destroying the instance brings on its destroy event, which frees the candidate
// list.
ScriptValue* tsl_Script_BulletCrystalAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}

ScriptValue* tsl_Script_BulletCrystalDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::Value r;
    // The engine does not free a ds_list along with the instance that holds its handle, so without
    // this each shot would leave one behind.
    script::Builtin(self, other, r, game::builtin::ds_list_destroy, script::Get(self, game::var::enm_list));
    return result;
}

// The beam's event handlers call their script through guns::, with a local Value to take a result
// that nobody reads.
void tsl_Object_o_bullet_crystal_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystalCreate(self, other, r);
}
void tsl_Object_o_bullet_crystal_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystal(self, other, r);
}
void tsl_Object_o_bullet_crystal_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystalAlarm0(self, other, r);
}
void tsl_Object_o_bullet_crystal_Alarm_1(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystalAlarm1(self, other, r);
}
void tsl_Object_o_bullet_crystal_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystalDestroy(self, other, r);
}
void tsl_Object_o_bullet_crystal_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    guns::BulletCrystalDraw(self, other, r);
}

// The crystal beam as drawn: every leg a wide line in the beam's colour with a
// thin white core, both scaled by the width factor; nothing before the shot.
namespace bullet_crystal_draw {

namespace var = game::var;

constexpr double kWhite = 16777215;
// Line widths in pixels at full strength, multiplied by line_w_multi in Leg.
constexpr double kRim = 2.5, kStraightRim = 2, kCore = 1;

inline void Leg(CInstance* self, CInstance* other, double ax, double ay, double bx, double by, double rim) {
    using namespace script;
    Value r;
    const double w = Get(self, var::line_w_multi), colour = Get(self, var::col_1);
    // The coloured line goes first and the white one over it, since the wider line would otherwise
    // hide the core. At a width factor of 0.5 a rim of 2.5 gives 1.25 pixels around a core of 0.5.
    Builtin(self, other, r, game::builtin::draw_line_width_colour, ax, ay, bx, by, rim * w, colour, colour);
    Builtin(self, other, r, game::builtin::draw_line_width_colour, ax, ay, bx, by, kCore * w, kWhite, kWhite);
}

}  // namespace bullet_crystal_draw

// Draws from the stored points and changes none of them. It has no pause test, so a paused beam
// stays on screen as it last stood.
ScriptValue* tsl_Script_BulletCrystalDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace bullet_crystal_draw;
    using script::Element;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::first_time), 0)) return result;
    frame.Line(2);
    const double sx = Get(self, var::line_start_x), sy = Get(self, var::line_start_y);
    const double ex = Get(self, var::line_end_x), ey = Get(self, var::line_end_y);
    const double points = Get(self, var::visual_points, 0);
    // `points` is the last index, so 0 means a single point, and the beam is then drawn straight,
    // with the thinner rim.
    if (Gt(points, 0)) {
        const auto px = [&](int32_t k) { return Get(self, var::visual_line, Element(k, 0)); };
        const auto py = [&](int32_t k) { return Get(self, var::visual_line, Element(k, 1)); };
        Leg(self, other, sx, sy, px(0), py(0), kRim);
        int32_t i = 0;
        // Stops one short of the last index because each leg reaches for point i + 1. With a last
        // index of 2 there are four legs: start to 0, 0 to 1, 1 to 2 and 2 to the end.
        for (; Lt(i, points); ++i) Leg(self, other, px(i), py(i), px(i + 1), py(i + 1), kRim);
        // After the loop i is the last index, so this joins the final point to the fixed end.
        Leg(self, other, px(i), py(i), ex, ey, kRim);
    } else {
        Leg(self, other, sx, sy, ex, ey, kStraightRim);
    }
    frame.Line(3);
    if (!Eq(Get(self, var::first_target_set), 1)) return result;
    for (int32_t n = 0; Lt(n, Get(self, var::bullet_spread)); ++n) {
        // Slots left at -1 have no line_end row or points of their own to read.
        if (Eq(Get(self, var::line, n), -1)) continue;
        const double tx = Get(self, var::line_end, Element(n, 2)), ty = Get(self, var::line_end, Element(n, 3));
        const double arcPoints = Get(self, var::visual_points, n + 1);
        // An arc with one point is drawn straight too, but keeps the wide rim, unlike the beam.
        if (Le(arcPoints, 0)) {
            Leg(self, other, ex, ey, tx, ty, kRim);
            continue;
        }
        const auto px = [&](int32_t k) { return Get(self, var::visual_line_add_x, Element(n, k)); };
        const auto py = [&](int32_t k) { return Get(self, var::visual_line_add_y, Element(n, k)); };
        Leg(self, other, ex, ey, px(0), py(0), kRim);
        int32_t j = 0;
        for (; Lt(j, arcPoints); ++j) Leg(self, other, px(j), py(j), px(j + 1), py(j + 1), kRim);
        Leg(self, other, px(j), py(j), tx, ty, kRim);
    }
    return result;
}

// The crystal gun's effects: blue sparks off the muzzle, blue explosions where
// the beam ends on something, and the spinning end sparks each explosion
// brings. The engine draws them with the scale, angle and alpha set here.
namespace crystal_effects {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

// The object an explosion creates along with itself; a beam that meets nothing creates the same
// one directly.
constexpr int32_t kCrystalEndSpark = game::object::o_crystal_end_spark;
constexpr double kEndSparkDepth = -997;

}  // namespace crystal_effects

ScriptValue* tsl_Script_BlueSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The creator gives the direction; left alone the spark flies along +x.
    Set(self, var::dir, 0);
    frame.Line(4);
    // MuzzleSparks writes a new dir after creation but leaves this speed alone.
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.5, 2));
    frame.Line(5);
    Set(self, var::frame, 0);
    return result;
}

ScriptValue* tsl_Script_BlueSpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    // The age grows with dtr and not by one per step, so a spark's life does not depend on the
    // step rate.
    Set(self, var::frame, Get(self, var::frame) + dtr);
    frame.Line(2);
    const double length = Get(self, var::spd) * dtr;
    player_bullet::Move(self, other, length, Get(self, var::dir));
    frame.Line(3);
    // The same slowdown per second whatever the frame rate.
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, 0.95, dtr));
    frame.Line(4);
    // The step carries on after instance_destroy, so the alpha below is still written once more.
    if (Gt(Get(self, var::frame), 40)) Builtin(self, other, r, builtin::instance_destroy);
    frame.Line(5);
    Set(self, var::image_alpha, 1 - Get(self, var::frame) * 0.025);
    return result;
}

ScriptValue* tsl_Script_BlueExplosionCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::frame, 0);
    Set(self, var::circle_size, 0);
    // The shrinking speed per dtr; the growth rate of 0.5 is fixed in the step script.
    Set(self, var::spd, 0.05);
    frame.Line(4);
    // Unseen until its first unpaused step gives it a size.
    Set(self, var::image_xscale, 0);
    Set(self, var::image_yscale, 0);
    frame.Line(5);
    Builtin(self, other, r, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), kEndSparkDepth,
            kCrystalEndSpark);
    return result;
}

ScriptValue* tsl_Script_BlueExplosion(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    Set(self, var::frame, Get(self, var::frame) + dtr);
    // The age picks the phase: below 4 the circle grows or holds at full size, and from 4 on it
    // shrinks until it is destroyed.
    if (Lt(Get(self, var::frame), 4)) {
        frame.Line(2);
        Set(self, var::circle_size, Get(self, var::circle_size) + 0.5 * dtr);
        if (Gt(Get(self, var::circle_size), 1)) Set(self, var::circle_size, 1);
    } else {
        frame.Line(3);
        if (Le(Get(self, var::circle_size), 0))
            Builtin(self, other, r, builtin::instance_destroy);
        else
            Set(self, var::circle_size, Get(self, var::circle_size) - Get(self, var::spd) * dtr);
    }
    frame.Line(4);
    // Written after the size has been updated, so the engine draws this step's size and not the
    // previous one.
    Set(self, var::image_xscale, Get(self, var::circle_size));
    Set(self, var::image_yscale, Get(self, var::circle_size));
    return result;
}

ScriptValue* tsl_Script_CrystalEndSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Picks the sense of the turn once, so a spark spins the same way for its whole life.
    Set(self, var::spin_dir, BuiltinReal(self, other, builtin::choose, -1, 1));
    frame.Line(4);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(5);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_crystal_gun_end_spark_1,
                    game::sprite::s_crystal_gun_end_spark_2, game::sprite::s_crystal_gun_end_spark_3,
                    game::sprite::s_crystal_gun_end_spark_4));
    return result;
}

ScriptValue* tsl_Script_CrystalEndSpark(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    // At dtr 1 this is 3 degrees a step, roughly 54 degrees before the shrinking ends the spark.
    Set(self, var::image_angle, Get(self, var::image_angle) + 3 * Get(self, var::spin_dir) * dtr);
    frame.Line(2);
    Set(self, var::image_xscale, Get(self, var::image_xscale) - 0.05 * dtr);
    Set(self, var::image_yscale, Get(self, var::image_yscale) - 0.05 * dtr);
    frame.Line(3);
    // Testing one axis is enough while both scales start equal, as they lose the same amount each
    // step.
    if (Lt(Get(self, var::image_xscale), 0.1)) Builtin(self, other, r, builtin::instance_destroy);
    return result;
}

// The effects' events call their scripts through guns:: without taking a result.
void tsl_Object_o_blue_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlueSparkCreate(self, other);
}

void tsl_Object_o_blue_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlueSpark(self, other);
}

void tsl_Object_o_blue_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlueExplosionCreate(self, other);
}

void tsl_Object_o_blue_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BlueExplosion(self, other);
}

void tsl_Object_o_crystal_end_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::CrystalEndSparkCreate(self, other);
}

void tsl_Object_o_crystal_end_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::CrystalEndSpark(self, other);
}

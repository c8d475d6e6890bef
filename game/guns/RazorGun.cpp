// The razor gun: a spinning blade that cuts through players (in a
// tournament), enemies, static enemies and bosses, hitting each once between
// two wall ricochets, bounces off level objects and undamageable bosses with a
// flash and sparks, and ends in smoke once its path is as long as its range.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/GunsCalls.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace razor_gun {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kHitWall = game::object::o_razor_gun_hit_wall;
constexpr int32_t kSpark = game::object::o_razor_gun_spark;
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kSparkSprites[2] = {game::sprite::s_razor_gun_spark_1, game::sprite::s_razor_gun_spark_2};
constexpr double kEndSound = game::sound::snd_razor_gun_end;
constexpr double kSoundPriority = 12;
// GameMaker's noone, which the collision functions return when they find nothing.
constexpr double kNoone = -4;

// Script values are doubles, while the calls that reach another instance take a whole-number id.
inline int32_t Id(double id) { return static_cast<int32_t>(id); }

inline double Real(CInstance* self, CInstance* other, const BuiltinRefEntry& f) {
    return script::BuiltinReal(self, other, f);
}

template <typename... A>
inline double Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A... args) {
    return script::BuiltinReal(self, other, f, args...);
}

// The caller's own mask is tested as if it stood at (x, y). `what` can be an object index or a
// single instance's id, and the code below uses both.
inline bool Meets(CInstance* self, CInstance* other, double x, double y, double what) {
    return script::Truth(Call(self, other, builtin::place_meeting, x, y, what));
}

// This replaces the current shake and does not add to it. A blade that hits an enemy and a wall in
// one part sets 2 and then 0.7, and 0.7 is what stays.
inline void Shake(double amplitude, double fade) {
    script::SetGlobal(var::ss_amp, amplitude);
    script::SetGlobal(var::ss_f, fade);
}

// The hit sound: a fresh sound instance for every hit.
inline void HitSound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

using player_bullet::Sound;

inline bool InTargets(CInstance* self, CInstance* other, double list, double id) {
    // ds_list_find_index gives -1 for a value that is not in the list.
    return !script::Eq(Call(self, other, builtin::ds_list_find_index, list, id), -1);
}

// The point 2 units behind the blade, against its flight.
inline bool BehindMeets(CInstance* self, CInstance* other, double what) {
    using namespace script;
    // The ricochet flags are cleared once neither the blade nor this trailing point touches the
    // object. A blade that has barely left a surface is thus still in the same contact and does
    // not flash and sound again.
    const double back = Get(self, var::bullet_dir) + 180;
    const double bx = Get(self, var::x) + Call(self, other, builtin::lengthdir_x, 2.0, back);
    const double by = Get(self, var::y) + Call(self, other, builtin::lengthdir_y, 2.0, back);
    return Meets(self, other, bx, by, what);
}

// A breakable the blade touches breaks toward `dir`, for the shooter.
inline void Break(CInstance* self, CInstance* other, double dir) {
    using namespace script;
    // Callers have already seen the blade meet a breakable at this position, so instance_place
    // returns a real id here and not noone.
    const double d = Call(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), kDestruct);
    player_bullet::Break(self, other, Id(d), dir);
}

// The flash 5 units ahead along the incoming flight and three sparks flying
// back about the way the blade came.
inline void WallEffects(CInstance* self, CInstance* other) {
    using namespace script;
    // The incoming direction is read from bullet_dir, so this has to run before the caller stores
    // the ricochet's new one.
    const double dir = Get(self, var::bullet_dir);
    const double hx = Call(self, other, builtin::lengthdir_x, 5.0, dir);
    const double hy = Call(self, other, builtin::lengthdir_y, 5.0, dir);
    const double x = Get(self, var::x) + hx;
    const double y = Get(self, var::y) + hy;
    const double w = Call(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kHitWall);
    SetOf(Id(w), var::image_angle, Get(self, var::bullet_dir));
    for (int32_t k = 0; k < 3; ++k) {
        const double s = Call(self, other, builtin::instance_create_depth, x, y, 0.0, kSpark);
        // The spread is 20 degrees either side of straight back: a blade flying at 0 sends sparks
        // at 160 to 200. instance_create_depth has run the spark's create event by the time it
        // returns, so this replaces the 0 set there.
        SetOf(Id(s), var::dir, Get(self, var::bullet_dir) + Call(self, other, builtin::irandom_range, 160.0, 200.0));
    }
}

// On the first unpaused step: a blade fired from inside a level object turns
// to fly away from it and breaks a breakable it sits in; nothing else.
inline void FirstStep(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(1);
    // Cleared before the early return below, so this runs once whether or not the blade starts
    // inside something.
    Set(self, var::first_time, 0);
    frame.Line(2);
    if (!Meets(self, other, Get(self, var::x), Get(self, var::y), kLevelObject)) return;
    const double c = Call(self, other, builtin::instance_place, Get(self, var::x), Get(self, var::y), kLevelObject);
    // Kept because the next statement overwrites bullet_dir, and the breakable is to break against
    // the original flight.
    const double old = Get(self, var::bullet_dir);
    // The 8 added to the object's origin stands for its middle. The direction from there to the
    // blade leads out by the side the blade is on: a blade right of that point gets 0, one
    // straight above it 90.
    Set(self, var::bullet_dir,
        Call(self, other, builtin::point_direction, GetOf(Id(c), var::x) + 8, GetOf(Id(c), var::y) + 8,
             Get(self, var::x), Get(self, var::y)));
    if (Meets(self, other, Get(self, var::x), Get(self, var::y), kDestruct)) Break(self, other, old + 180);
}

inline void PlayerTest(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // While the blade still touches its shooter nobody is tested, so a shot does not hit its owner
    // as it leaves, nor another player touched at the same moment.
    if (!Meets(self, other, x, y, kPlayer) || Meets(self, other, x, y, Get(self, var::bullet_id))) return;
    CInstance* s = self;
    CInstance* o = other;
    // Inside With the roles swap: s is the player being visited and o is the blade. The blade's
    // damage, direction and target list are therefore read from o.
    With(s, o, kPlayer, [&] {
        const double id = Get(s, var::id);
        // The blade met some player, but With visits each of them, so this one's own mask is
        // checked against the blade.
        if (!Meets(s, o, Get(s, var::x), Get(s, var::y), Get(o, var::id))) return;
        if (!Eq(Get(s, var::state), kMoveState) || !Eq(Get(s, var::invincible), 0)) return;
        if (InTargets(s, o, Get(o, var::targets), id)) return;
        Value r;
        combat::HitPlayer(s, o, r,
                          {.target = id, .damage = Get(o, var::bullet_hitpoints),
                           .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                           .direction = Get(o, var::bullet_dir) + 180, .cause = Get(o, var::bullet_id),
                           .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        HitSound(s, o, Get(o, var::bullet_sound));
        // The blade can touch the same player in many parts. Its id in the list is what limits
        // this to one hit until a level object clears the list.
        Call(s, o, builtin::ds_list_add, Get(o, var::targets), id);
    });
    // This stands outside the loop, so touching a player shakes the screen even if the loop's
    // tests turned the hit down.
    Shake(2, 0.2);
}

// The nearest enemy or static enemy, if the blade's mask meets its hit
// rectangle: the enemy or noone.
inline double NearestTouched(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    // With no such object there is no nearest one whose fields could be read.
    if (!Truth(Call(self, other, builtin::instance_exists, object))) return kNoone;
    // Just the nearest is considered, so an enemy further off that the blade also touches waits
    // until it becomes the nearest.
    const double e = Call(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), object);
    const int32_t ei = Id(e);
    const double ex = GetOf(ei, var::x), ey = GetOf(ei, var::y);
    // The search is turned round: the enemy's hit rectangle looks for the blade by its id, using
    // its precise mask. The last argument has to be 0, since the blade is also the caller and
    // would otherwise be left out of its own search.
    const double found = Call(self, other, builtin::collision_rectangle, ex + GetOf(ei, var::x1),
                              ey + GetOf(ei, var::y1), ex + GetOf(ei, var::x2), ey + GetOf(ei, var::y2),
                              Get(self, var::id), 1.0, 0.0);
    if (Eq(found, kNoone)) return kNoone;
    if (!Gt(GetOf(ei, var::enemy_lives), 0) || !Eq(GetOf(ei, var::invincible), 0)) return kNoone;
    if (InTargets(self, other, Get(self, var::targets), e)) return kNoone;
    return e;
}

inline void EnemyTest(CInstance* self, CInstance* other, bool isStatic) {
    using namespace script;
    const double e = NearestTouched(self, other, isStatic ? kEnemyStatic : kEnemy);
    if (Eq(e, kNoone)) return;
    CInstance* s = self;
    CInstance* o = other;
    // With a single id the body runs for that one enemy, with s as the enemy and o as the blade,
    // so the hit call gets the enemy as its self.
    With(s, o, Id(e), [&] {
        const double id = Get(s, var::id);
        Value r;
        HitSound(s, o, Get(o, var::bullet_sound));
        if (isStatic)
            combat::HitStaticEnemy(s, o, r,
                                   {.enemy = id, .damage = Get(o, var::bullet_hitpoints), .splat = 1,
                                    .direction = Get(o, var::bullet_dir) + 180, .alarm_on = 0,
                                    .attacker = Get(o, var::bullet_id)});
        else
            combat::HitEnemy(s, o, r,
                             {.enemy = id, .damage = Get(o, var::bullet_hitpoints),
                              .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                              .direction = Get(o, var::bullet_dir) + 180, .alarm_on = 0,
                              .attacker = Get(o, var::bullet_id)});
        // Recorded once the hit is dealt, so later parts and steps skip this enemy until a level
        // object clears the list.
        Call(s, o, builtin::ds_list_add, Get(o, var::targets), id);
        Shake(2, 0.2);
    });
}

inline void BossTest(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Truth(Call(self, other, builtin::instance_exists, kBoss))) return;
    const double b = Call(self, other, builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kBoss);
    const int32_t bi = Id(b);
    // Touching nothing is not enough to end the contact: boss_take_hit goes back to 0 when the
    // point behind the blade is clear of the boss as well.
    if (!Meets(self, other, Get(self, var::x), Get(self, var::y), b)) {
        if (!BehindMeets(self, other, b)) Set(self, var::boss_take_hit, 0);
        return;
    }
    // A boss that fails any of these tests is bounced off below. That includes one already in the
    // list, so a blade still touching the boss it has just cut turns away on its next part.
    if (Gt(GetOf(bi, var::boss_lives), 0) && Eq(GetOf(bi, var::can_take_damage), 1) &&
        !InTargets(self, other, Get(self, var::targets), b)) {
        Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        Call(self, other, builtin::ds_list_add, Get(self, var::targets), b);
        HitSound(self, other, Get(self, var::bullet_sound));
        Shake(2, 0.2);
        return;
    }
    // The flash, the sound and the shake belong to the first part of a contact. The turn below is
    // repeated in each part until the blade is clear.
    if (Eq(Get(self, var::boss_take_hit), 0)) {
        Sound(self, other, Get(self, var::bullet_environment_sound));
        Shake(1, 0.2);
        WallEffects(self, other);
    }
    Set(self, var::boss_take_hit, 1);
    // The blade leaves along the line from the boss's origin through its own position. Unlike a
    // wall ricochet, this neither clears the target list nor starts a new stretch of the path.
    Set(self, var::bullet_dir,
        Call(self, other, builtin::point_direction, GetOf(bi, var::x), GetOf(bi, var::y), Get(self, var::x),
             Get(self, var::y)));
}

inline void LevelObjectTest(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Meets(self, other, x, y, kLevelObject)) {
        // The flag stays up while the point behind still meets a level object, so one bounce along
        // a row of them counts as one contact.
        if (!BehindMeets(self, other, kLevelObject)) Set(self, var::take_hit, 0);
        return;
    }
    frame.Line(1);
    const double c = Call(self, other, builtin::instance_place, x, y, kLevelObject);
    Set(self, var::coll_obj, c);
    frame.Line(2);
    // Worked out before anything is broken, while the touched object's position can still be read.
    // The result is stored only near the end, because the breakable, the ghost and the sparks all
    // need the incoming direction.
    const double away =
        Call(self, other, builtin::point_direction, GetOf(Id(c), var::x) + 8, GetOf(Id(c), var::y) + 8, x, y);
    // Up to 10 whole degrees either way keep the blade from bouncing back and forth along one
    // line.
    const double turned = away + Call(self, other, builtin::irandom_range, -10.0, 10.0);
    frame.Line(3);
    if (Meets(self, other, x, y, kDestruct)) Break(self, other, Get(self, var::bullet_dir) + 180);
    frame.Line(4);
    if (Eq(GetGlobal(var::world_number), 1) && Meets(self, other, x, y, kStatue))
        player_bullet::FreeGhost(self, other, Id(Call(self, other, builtin::instance_place, x, y, kStatue)),
                                 Get(self, var::bullet_dir) + 180);
    frame.Line(5);
    player_bullet::RevealDoorHere(self, other);
    frame.Line(6);
    // The path is extended just on the first part of a contact; later parts still inside the
    // object add nothing.
    if (Eq(Get(self, var::take_hit), 0)) {
        WallEffects(self, other);
        // The finished stretch is added before StartHere begins the next one, since it is measured
        // from the old start. After stretches of 120 and 50, current_dist is 170.
        Set(self, var::current_dist,
            Get(self, var::current_dist) + Call(self, other, builtin::point_distance, Get(self, var::dist_start_x),
                                                Get(self, var::dist_start_y), Get(self, var::x), Get(self, var::y)));
        player_bullet::StartHere(self);
        Sound(self, other, Get(self, var::bullet_environment_sound));
        Shake(0.7, 0.2);
    }
    frame.Line(7);
    Set(self, var::take_hit, 1);
    frame.Line(8);
    Set(self, var::bullet_dir, turned);
    frame.Line(9);
    // An empty list lets the blade hit the same enemies again after the ricochet.
    Call(self, other, builtin::ds_list_clear, Get(self, var::targets));
}

// True when the path has reached the range: the blade has puffed into smoke
// and is gone.
inline bool RangeTest(CInstance* self, CInstance* other) {
    using namespace script;
    // The path is the finished stretches plus the straight line from the last start. With 170
    // stored, a blade 130 from its last ricochet has 300, which ends a range of 300, as reaching
    // it is enough.
    const double path = Get(self, var::current_dist) + Call(self, other, builtin::point_distance,
                                                            Get(self, var::dist_start_x), Get(self, var::dist_start_y),
                                                            Get(self, var::x), Get(self, var::y));
    if (Lt(path, Get(self, var::bullet_distance))) return false;
    // irandom_range gives whole numbers with both ends included, so there are 2, 3 or 4 puffs.
    const double puffs = Call(self, other, builtin::irandom_range, 2.0, 4.0);
    for (double k = 0; Lt(k, puffs); ++k) {
        const double sm = Call(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y),
                               -999.0, kSmoke);
        SetOf(Id(sm), var::smoke_spd, Call(self, other, builtin::random_range, 0.3, 0.6));
    }
    Sound(self, other, kEndSound);
    // Destroying the blade also runs its destroy event, which gives up the target list. The true
    // returned here makes the step stop at once, before another part could use that list.
    script::BuiltinReal(self, other, builtin::instance_destroy);
    return true;
}

}  // namespace razor_gun

ScriptValue* tsl_Script_BulletRazorGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Runs before the settings below, so they replace what the parent's create event gives the
    // blade.
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    Set(self, var::first_time, 1);
    Set(self, var::rot_spd, 3);
    Set(self, var::coll_obj, -1);
    player_bullet::StartHere(self);
    Set(self, var::current_dist, 0);
    // GameMaker does not collect lists with their owner, so this one has to be released by the
    // destroy script.
    Set(self, var::targets, razor_gun::Real(self, other, game::builtin::ds_list_create));
    Set(self, var::take_hit, 0);
    Set(self, var::boss_take_hit, 0);
    return result;
}

ScriptValue* tsl_Script_BulletRazorGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    // Nothing has changed yet at this point, so a paused blade keeps its place, direction and
    // first_time.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Renewed each step because the blade moves: at y 100 the depth is -104, and things lower on
    // the screen are drawn in front.
    Set(self, var::depth, -Get(self, var::y) - 4);
    if (Eq(Get(self, var::first_time), 1)) {
        razor_gun::FirstStep(self, other, frame);
        // The first step ends here without travel or hits, so the blade begins to move on the next
        // one, with its direction already corrected.
        return result;
    }
    frame.Line(3);
    // The step's travel is split into parts, and contacts are tested after each of them, so a fast
    // blade does not jump over what lies in its way. A count below 1 is cut to 0, and then the
    // blade neither moves nor tests.
    const double count =
        std::trunc(weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * dtr}));
    for (double part = 0; Lt(part, count); ++part) {
        frame.Line(4);
        const int32_t index = static_cast<int32_t>(part);
        const double length = Get(self, var::bullet_spd_part, index);
        // Read anew for each part, because a bounce in the part before may have changed it.
        const double dir = Get(self, var::bullet_dir);
        player_bullet::Move(self, other, length, dir);
        // The turn is applied per part, not per step: at dtr 1 with rot_spd 3, a step of four
        // parts turns the blade by 12 degrees.
        Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
        // A tournament tests players and leaves out enemies and bosses; outside one it is the
        // reverse.
        if (Eq(GetGlobal(var::t_on), 1)) {
            razor_gun::PlayerTest(self, other);
        } else {
            razor_gun::EnemyTest(self, other, false);
            razor_gun::EnemyTest(self, other, true);
            razor_gun::BossTest(self, other);
        }
        // Level objects come after the targets, so a target touched at the wall is hit by the
        // incoming blade before the ricochet empties the list.
        razor_gun::LevelObjectTest(self, other, frame);
        if (razor_gun::RangeTest(self, other)) return result;
    }
    return result;
}

ScriptValue* tsl_Script_BulletRazorGunDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The counterpart of the list made in the create script. It sits in the destroy event so that
    // it runs however the blade comes to be destroyed.
    player_bullet::FreeTargets(self, other);
    return result;
}

ScriptValue* tsl_Script_RazorGunHitWallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    event_rows::Inherited(self, other);
    Set(self, game::var::pause_started, 0);
    Set(self, game::var::delta_image_speed, 0.3);
    return result;
}

ScriptValue* tsl_Script_RazorGunSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    // A placeholder: the blade's wall effect writes the real direction right after it has created
    // the spark.
    Set(self, var::dir, 0);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 1.0, 3.5));
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, razor_gun::kSparkSprites[0], razor_gun::kSparkSprites[1]));
    // The lifetime is a random 0.05 to 0.3 of QfSpeed, rounded to whole counts: a QfSpeed of 60
    // gives 3 to 18. It is stored in slot 0, and the alarm 0 event is what ends the spark.
    Set(self, var::delta_alarm,
        BuiltinReal(self, other, builtin::round, QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.05, 0.3)),
        0);
    return result;
}

ScriptValue* tsl_Script_RazorGunSpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Taken before the slowdown below, so the first move uses the full speed drawn at creation.
    const double step = Get(self, var::spd) * dtr;
    player_bullet::Move(self, other, step, Get(self, var::dir));
    frame.Line(4);
    // The power of dtr makes the slowdown the same at any frame rate. At dtr 1 a speed of 2 drops
    // to 1.9, and two steps at dtr 0.5 reach the same value.
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, 0.95, dtr));
    return result;
}

ScriptValue* tsl_Script_RazorGunSparkAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Sparks have no range or collision test in their step, so this alarm is what limits their
    // life.
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
    return result;
}

void tsl_Object_o_bullet_razor_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletRazorGunCreate(self, other);
}

void tsl_Object_o_bullet_razor_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletRazorGun(self, other);
}

void tsl_Object_o_bullet_razor_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletRazorGunDestroy(self, other);
}

void tsl_Object_o_razor_gun_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RazorGunHitWallCreate(self, other);
}

// The flash's Step is the shared pause step of the pausable effects.

void tsl_Object_o_razor_gun_hit_wall_Other_7(CInstance* self, CInstance* other) {
    // Other event 7 is GameMaker's Animation End, so the flash is handled here once its sprite has
    // played through.
    script::Frame frame(__func__);
    effects::AnimationEnd(self, other);
}

void tsl_Object_o_razor_gun_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RazorGunSparkCreate(self, other);
}

void tsl_Object_o_razor_gun_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RazorGunSpark(self, other);
}

void tsl_Object_o_razor_gun_spark_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::RazorGunSparkAlarm0(self, other);
}

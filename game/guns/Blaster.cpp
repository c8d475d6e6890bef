// The blaster's bullet (o_bullet_blaster): it starts a few pixels off the
// aiming line with a slightly shortened range, drops a spark every 20 to 30
// pixels of flight, and leaves an impact flash wherever it ends without
// hurting an enemy, a static enemy or a boss.
#include "game/CombatCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace BulletBlaster {

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kLevelObject = game::object::o_LevelObject;     // walls and props
constexpr int32_t kImpact = game::object::o_bullet_blaster_wall;
constexpr int32_t kSpark = game::object::o_blaster_spark;
// GameMaker's noone. The target lookups below answer with it when nothing is met, so each result
// is compared with it before being used as an instance id.
constexpr double kNoone = -4;
constexpr double kImpactImageSpeed = 0.3;

// Drops any fraction; it expects a real instance id, so callers rule out kNoone first.
inline int32_t Selector(double id) { return static_cast<int32_t>(id); }

// The impact flash at the bullet's place, at the given depth.
inline void Impact(CInstance* self, CInstance* other, double depth) {
    using namespace script;
    player_bullet::Effect(self, other, Get(self, game::var::x), Get(self, game::var::y), depth, kImpact,
                          kImpactImageSpeed);
}

// Player, enemy, static enemy, boss, walls and props, then range, after one
// sub-step; true when the bullet has ended.
inline bool Tests(script::Frame& frame, CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Value r;
    // Read once, after the sub-step's move: the wall test and the range test below both measure
    // from this one point.
    const double x = Get(self, var::x), y = Get(self, var::y);

    // Tournament play looks for players alone, other play for enemies, static enemies and bosses;
    // walls and range are tested in both. Each hit destroys the bullet and returns at once, so a
    // bullet strikes one target at most, and a target met in the same sub-step as a wall wins over
    // the wall.
    if (Eq(GetGlobal(var::t_on), 1)) {
        frame.Line(6);
        const double met = player_bullet::PlayerMet(self, other);
        if (Ne(met, kNoone)) {
            const int32_t p = Selector(met);
            player_bullet::Sound(self, other, Get(self, var::bullet_sound));
            // Measured from the flight's start to the player, then turned by 180 to point back at
            // the shooter's side. A player straight to the right gives 0 and so 180; one straight
            // to the left gives 180 and so 360, which is passed on without wrapping.
            const double back = BuiltinReal(self, other, builtin::point_direction, Get(self, var::dist_start_x),
                                            Get(self, var::dist_start_y), GetOf(p, var::x), GetOf(p, var::y));
            // The half turn is added in single precision, as the runtime does.
            const double dir = static_cast<double>(static_cast<float>(back) + 180.0f);
            combat::HitPlayer(self, other, r,
                              {.target = GetOf(p, var::id), .damage = Get(self, var::bullet_hitpoints),
                               .knock = Get(self, var::player_hit_knockoff),
                               .fade = Get(self, var::player_hit_knockoff_fade), .direction = dir,
                               .cause = Get(self, var::bullet_id), .killed_by_name = -1, .killed_by_sprite = -1,
                               .attacker = -1});
            // The flash takes its place from the bullet's own x and y, so it is made before the
            // bullet is destroyed. Unlike an enemy hit, a player hit does leave one.
            Impact(self, other, Get(self, var::depth));
            script::BuiltinReal(self, other, game::builtin::instance_destroy);
            return true;
        }
    } else {
        // Enemies and static enemies: only the nearest one's hit box counts.
        const struct {
            int32_t object;
            // The script line handed to the frame while this kind is being tested.
            int32_t line;
        } kinds[] = {{kEnemy, 7}, {kEnemyStatic, 8}};
        for (const auto& kind : kinds) {
            frame.Line(kind.line);
            const double hurtable = player_bullet::HurtableEnemy(self, other, kind.object);
            if (Ne(hurtable, kNoone)) {
                const int32_t e = Selector(hurtable);
                // With rebinds the pair it is given, so it works on copies; self must still be the
                // bullet when it is destroyed after the block.
                CInstance* s = self;
                CInstance* o = other;
                With(s, o, e, [&] {
                    // Here s is the target and o the bullet.
                    player_bullet::Sound(s, o, Get(o, var::bullet_sound));
                    // Taken from the target towards the flight's start, so it already points
                    // backwards and needs no half turn, unlike the player's case.
                    const double back = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                                    Get(o, var::dist_start_x), Get(o, var::dist_start_y));
                    // Static enemies take no knock or fade, only damage, a splat and the
                    // direction.
                    if (kind.object == kEnemy)
                        combat::HitEnemy(s, o, r,
                                         {.enemy = Get(s, var::id), .damage = Get(o, var::bullet_hitpoints),
                                          .knock = Get(o, var::player_hit_knockoff),
                                          .fade = Get(o, var::player_hit_knockoff_fade), .direction = back,
                                          .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
                    else
                        combat::HitStaticEnemy(s, o, r,
                                               {.enemy = Get(s, var::id), .damage = Get(o, var::bullet_hitpoints),
                                                .splat = 1, .direction = back, .alarm_on = 0,
                                                .attacker = Get(o, var::bullet_id)});
                });
                script::BuiltinReal(self, other, game::builtin::instance_destroy);
                return true;
            }
        }

        frame.Line(9);
        const double b = player_bullet::BossMet(self, other);
        if (Ne(b, kNoone)) {
            // A boss that can't be hurt acts like a wall: flash and environment sound, no damage.
            // The bullet ends in either case.
            if (player_bullet::BossHurtable(b)) {
                combat::HitBoss(
                    self, other, r,
                    {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
                player_bullet::Sound(self, other, Get(self, var::bullet_sound));
            } else {
                Impact(self, other, Get(self, var::depth));
                player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
            }
            script::BuiltinReal(self, other, game::builtin::instance_destroy);
            return true;
        }
    }

    frame.Line(10);
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject))) {
        // The door is seen to before the flash is made.
        player_bullet::TouchLevel(self, other, Get(self, var::bullet_dir));
        Impact(self, other, Get(self, var::depth));
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return true;
    }

    frame.Line(11);
    // The straight line from the start point, which the first Step has shifted, and not a sum of
    // the sub-steps flown.
    const double distance = BuiltinReal(self, other, builtin::point_distance, Get(self, var::dist_start_x),
                                        Get(self, var::dist_start_y), x, y);
    Set(self, var::distance, distance);
    // Strictly greater: with a range of 200 the bullet flies on at exactly 200 and ends on the
    // first sub-step beyond it.
    if (Gt(distance, Get(self, var::bullet_distance))) {
        // The range-end flash lies 4 deeper than the bullet.
        Impact(self, other, Get(self, var::depth) + 4);
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return true;
    }
    return false;
}

}  // namespace BulletBlaster

ScriptValue* tsl_Script_BulletBlasterCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    Set(self, var::distance, 0);
    frame.Line(6);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Provisional: the first Step that isn't paused overwrites the start point with the shifted
    // one.
    Set(self, var::dist_start_x, x);
    Set(self, var::dist_start_y, y);
    frame.Line(7);
    Set(self, var::delta_image_speed, 0.32);
    // Hidden until the first Step has shifted and turned it, so it is never drawn at the unshifted
    // spot.
    Set(self, var::visible, 0);
    frame.Line(8);
    // The spacing to the first spark, both ends included. The point it is measured from stays at
    // the place of creation when the first Step shifts the bullet, a difference of 3 pixels at
    // most.
    Set(self, var::particle_dist, BuiltinReal(self, other, game::builtin::irandom_range, 20, 30));
    Set(self, var::particle_dist_last_x, x);
    Set(self, var::particle_dist_last_y, y);
    return result;
}

ScriptValue* tsl_Script_BulletBlaster(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = GetGlobal(var::dtr);
    // Leaves before first_time is looked at, so a bullet created just before a pause still gets
    // its placement afterwards.
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    // Lower on the screen means a smaller depth, drawn further in front: y 200 gives -204. It is
    // set before the sub-steps, so a flash made later in this Step uses the depth of the Step's
    // start.
    Set(self, var::depth, -Get(self, var::y) - 4);

    frame.Line(4);
    // Placement can't be done in Create, because instance_create_depth runs that event before the
    // spawning code can assign a heading or range to the new instance.
    if (Eq(Get(self, var::first_time), 1)) {
        const double dir = Get(self, var::bullet_dir);
        const double r1 = BuiltinReal(self, other, builtin::irandom_range, -3, 3);
        const double r2 = BuiltinReal(self, other, builtin::irandom_range, -3, 3);
        // Each axis has its own draw. At heading 0 only y moves, by r2; at heading 45 with r1 = 3
        // and r2 = -3 the shift is about (2.1, -2.1), along the aim instead of across it.
        const double sx = Get(self, var::x) - BuiltinReal(self, other, builtin::lengthdir_x, r1, dir + 90);
        const double sy = Get(self, var::y) - BuiltinReal(self, other, builtin::lengthdir_y, r2, dir + 90);
        Set(self, var::dist_start_x, sx);
        Set(self, var::dist_start_y, sy);
        Set(self, var::x, sx);
        Set(self, var::y, sy);
        // Shortens the range by 0 to 20: 200 becomes 180 to 200, counted from the shifted start.
        Set(self, var::bullet_distance,
            Get(self, var::bullet_distance) + BuiltinReal(self, other, builtin::irandom_range, -20, 0));
        Set(self, var::image_angle, dir + 180);
        Set(self, var::visible, 1);
        Set(self, var::first_time, 0);
        // No move and no tests in this Step; flight begins with the next one.
        return result;
    }

    frame.Line(5);
    // Splits this frame's distance into parts, read back from bullet_spd_part, so that collisions
    // are tested along the way and not just at the end. A count of zero means neither move nor
    // tests.
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * dt});
    for (int32_t i = 0; Lt(i, parts); ++i) {
        frame.Line(5);
        const double part = Get(self, var::bullet_spd_part, i);
        const double dir = Get(self, var::bullet_dir);
        // Moves first, so the spark check and the tests see the new position.
        player_bullet::Move(self, other, part, dir);
        const double x = Get(self, var::x), y = Get(self, var::y);

        // One spark at most per sub-step, measured from the last spark point.
        if (!Lt(BuiltinReal(self, other, builtin::point_distance, Get(self, var::particle_dist_last_x),
                            Get(self, var::particle_dist_last_y), x, y),
                Get(self, var::particle_dist))) {
            const double spark =
                BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, BulletBlaster::kSpark);
            Set(self, var::spark, spark);
            // Overwrites the 0 that the spark's Create has just set. A heading of 90 gives 50 to
            // 130.
            SetOf(BulletBlaster::Selector(spark), var::spark_dir,
                  dir + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
            Set(self, var::particle_dist, BuiltinReal(self, other, builtin::irandom_range, 20, 30));
            // The overshoot isn't carried over: with a spacing of 20 and a spark dropped at 24,
            // the next spacing counts from 24.
            Set(self, var::particle_dist_last_x, x);
            Set(self, var::particle_dist_last_y, y);
        }
        // The bullet has been destroyed by now, so the remaining parts must not move or test it.
        if (BulletBlaster::Tests(frame, self, other)) return result;
    }
    return result;
}

// The events of the blaster's bullet, its impact flash and its trail sparks:
// each runs its script.
namespace BlasterEvents {

inline void Run(const char* name, CInstance* self, CInstance* other, int32_t row) {
    // The event's name is passed in because __func__ here would name this helper. The frame lives
    // until the script returns.
    script::Frame frame(name);
    frame.Line(1);
    script::Value r;
    script::Script(self, other, r, row);
}

}  // namespace BlasterEvents

void tsl_Object_o_bullet_blaster_Create_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_Create_0", self, other, game::row::BulletBlasterCreate);
}
void tsl_Object_o_bullet_blaster_Step_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_Step_0", self, other, game::row::BulletBlaster);
}

// The flash's Create and Step are the shared pausable effects' ones.
void tsl_Object_o_bullet_blaster_wall_Other_7(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_bullet_blaster_wall_Other_7", self, other, game::row::AnimationEnd);
}

void tsl_Object_o_blaster_spark_Create_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Create_0", self, other, game::row::BlasterSparkCreate);
}
void tsl_Object_o_blaster_spark_Step_0(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Step_0", self, other, game::row::BlasterSpark);
}
void tsl_Object_o_blaster_spark_Other_7(CInstance* self, CInstance* other) {
    BlasterEvents::Run("tsl_Object_o_blaster_spark_Other_7", self, other, game::row::AnimationEnd);
}

// A spark of the blaster bullet's trail (o_blaster_spark): it drifts at a
// steady speed in the direction the bullet gave it until its animation ends.
ScriptValue* tsl_Script_BlasterSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(4);
    Set(self, var::spark_speed, 0.8);
    frame.Line(5);
    // A placeholder; the bullet assigns the real direction right after creating the spark.
    Set(self, var::spark_dir, 0);
    return result;
}

ScriptValue* tsl_Script_BlasterSpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = GetGlobal(var::dtr);
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    // Replaces the depth of 0 given at creation, so the spark sorts by its height on the screen.
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(4);
    // Scaled by the frame's time factor: 0.8 pixels at a factor of 1, 1.6 at 2. Nothing is tested
    // for collision, so sparks drift through walls.
    const double step = Get(self, var::spark_speed) * dt, dir = Get(self, var::spark_dir);
    player_bullet::Move(self, other, step, dir);
    return result;
}

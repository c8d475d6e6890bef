// The ring of shots the rift boss lands with: each flies straight and slow,
// drops a trail of bits, hurts every player on its way and bursts on a wall
// or a shield. The bits drift, spin and shrink away.
#include "game/SettingsCalls.h"
#include "game/bosses/RiftBossShots.h"

namespace rift_boss_projectile {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::IrandomRange;

// The two objects a shot leaves behind: kPart bits along its flight, and one kHitWall burst where
// it ends.
constexpr int32_t kPart = game::object::o_rift_boss_projectile_part;
constexpr int32_t kHitWall = game::object::o_rift_boss_projectile_hit_wall;

// A trail bit once the shot is far enough from the last one, a little behind
// it and fanned to either side; the next one comes 12 to 30 pixels on.
inline void Trail(CInstance* self, CInstance* other) {
    using namespace script;
    // The distance is a straight line from the last drop point and must be strictly greater than
    // last_part_dist. With the starting gap of 10 and 1.1 pixels a step, nine steps give 9.9 and
    // drop nothing; the tenth gives 11 and drops the first bit.
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Gt(BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::last_part_x),
                        Get(self, var::last_part_y)),
            Get(self, var::last_part_dist)))
        return;
    Set(self, var::last_part_x, x);
    Set(self, var::last_part_y, y);
    Set(self, var::last_part_dist, IrandomRange(self, other, 12, 30));
    const double dir = Get(self, var::dir);
    // The offset is subtracted, which puts the bit behind the shot. With dir 0 and a fan of 30 it
    // lands about 4.3 pixels to the left and 2.5 below, as y grows downwards.
    const double fan = dir + IrandomRange(self, other, -30, 30);
    const int32_t part = effect_common::Create(self, other, x - BuiltinReal(self, other, builtin::lengthdir_x, 5, fan),
                                               y - BuiltinReal(self, other, builtin::lengthdir_y, 5, fan),
                                               Get(self, var::depth), kPart);
    // Written after Create, because the bit's own Create script sets dir to 0 and would wipe an
    // earlier heading.
    SetOf(part, var::dir, dir + IrandomRange(self, other, -15, 15));
}

// A wall or a shield ends the shot in a burst; a shield shakes.
inline void Burst(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace rift_shots;
    if (!Meets(self, other, kLevelObject) && !Meets(self, other, kShield)) return;
    // The shield is tested again because the shot may have met only a wall, and ShakeShield needs
    // a shield to look up.
    if (Meets(self, other, kShield)) ShakeShield(self, other);
    const int32_t burst =
        effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), Get(self, var::depth), kHitWall);
    SetOf(burst, var::delta_image_speed, 0.3);
    settings::PlayNewSound(
        self, other,
        {.sound = script::BuiltinReal(
             self, other, game::builtin::choose, game::sound::snd_rift_boss_projectile_hit_wall_1,
             game::sound::snd_rift_boss_projectile_hit_wall_2, game::sound::snd_rift_boss_projectile_hit_wall_3),
         .priority = 12,
         .pitch = -1});
    // Destroy comes last, so the burst has taken its place and depth from the shot while it still
    // exists.
    effect_common::Destroy(self, other);
}

}  // namespace rift_boss_projectile

ScriptValue* tsl_Script_RiftBossProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.25);
    Set(self, var::dir, 0);
    Set(self, var::spd, 1.1);
    // Trail distances start from the spot where the shot is made, so the first bit waits until it
    // has left that spot.
    Set(self, var::last_part_x, Get(self, var::x));
    Set(self, var::last_part_y, Get(self, var::y));
    Set(self, var::last_part_dist, 10);
    return result;
}

ScriptValue* tsl_Script_RiftBossProjectile(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    // While the game is paused nothing below runs, so a held shot neither hurts, sheds bits nor
    // bursts.
    if (!rift_shots::Flown(self, other, frame, Dtr())) return result;
    frame.Line(3);
    // Lower depths draw in front, so a shot at y 120 gets -125 and covers things at the same
    // height that use plain -y.
    Set(self, var::depth, -Get(self, var::y) - 5);
    frame.Line(4);
    // The hit is tested before Burst, so a shot that reaches a player and a wall in the same step
    // still hurts the player.
    rift_shots::HitPlayer(self, other, game::sound::snd_rift_boss_projectile);
    frame.Line(5);
    rift_boss_projectile::Trail(self, other);
    frame.Line(6);
    rift_boss_projectile::Burst(self, other);
    return result;
}

ScriptValue* tsl_Script_RiftBossProjectilePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    rift_shots::StartBit(self, other, frame, {2311, 2312, 2313}, 0.4, 0.8);
    Set(self, var::dir, 0);
    Set(self, var::rot_spd, effect_common::RandomRange(self, other, 0.5, 3));
    Set(self, var::rot_dir, script::BuiltinReal(self, other, game::builtin::choose, 1, -1));
    // ShrinkOrGo removes the bit once the next cut would leave 0.1 or less. From scale 1 that
    // takes about 30 reference steps at 0.03 and about 90 at 0.01.
    Set(self, var::scale_spd, effect_common::RandomRange(self, other, 0.01, 0.03));
    return result;
}

ScriptValue* tsl_Script_RiftBossProjectilePart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    // One step factor scales flight, spin and shrinking alike, so the three stay in proportion at
    // any frame rate.
    const double d = Dtr();
    if (!rift_shots::Flown(self, other, frame, d)) return result;
    frame.Line(3);
    // rot_dir is 1 or -1 and gives only the sense of the spin: with rot_spd 2 and d 0.5, a rot_dir
    // of -1 turns the bit by -1 degree.
    Set(self, var::image_angle,
        Get(self, var::image_angle) + Get(self, var::rot_dir) * Get(self, var::rot_spd) * d);
    frame.Line(4);
    // This may destroy the bit, so it stays the last thing the step does.
    rift_shots::ShrinkOrGo(self, other, d * Get(self, var::scale_spd));
    return result;
}

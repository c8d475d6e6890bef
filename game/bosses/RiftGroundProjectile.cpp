// The ground the rift boss throws: fast clods that pass through walls and
// players alike, hurting every player they touch, burst only on a shield and
// are gone once off the arena. The burst's bits fly out and shrink away.
#include "game/SettingsCalls.h"
#include "game/bosses/RiftBossShots.h"

namespace rift_ground_projectile {

namespace var = game::var;
using effect_common::IrandomRange;

// Steps a thrown clod through a fixed order of tests: the shared Flown helper, then the shield,
// then players if no shield was met, and last the arena's edges. Burst both answers the shield
// test and carries it out, leaving bits and smoke behind before the clod is destroyed. The bits
// have scripts of their own, which roll a heading and shrink rate on creation and then leave the
// stepping to ShrinkAway.
constexpr int32_t kHitPart = game::object::o_rift_ground_projectile_hit_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kHitParts = 7;
constexpr int32_t kPuffs = 3;
// The arena the clods may fly over.
constexpr double kRight = 544, kBottom = 334;

// Bursts on the shield it is in: the shield shakes, bits and slow puffs.
// Whether there was one.
inline bool Burst(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace rift_shots;
    // Nothing has been changed at this point, so a false result leaves the caller free to go on to
    // the player test.
    if (!Meets(self, other, kShield)) return false;
    ShakeShield(self, other);
    // Read once, so that bits and puffs all spread from the same point; the bits also take over
    // the clod's depth.
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    for (int32_t k = 0; k < kHitParts; ++k) {
        const double px = x + IrandomRange(self, other, -4, 4);
        effect_common::Create(self, other, px, y + IrandomRange(self, other, -4, 4), depth, kHitPart);
    }
    for (int32_t k = 0; k < kPuffs; ++k) {
        // A lower depth is drawn nearer the viewer, so -999 puts the smoke in front of the bits
        // unless their depth is lower still.
        const int32_t puff = effect_common::Create(self, other, x, y, -999, kSmoke);
        // Written after Create, so it replaces any speed the puff was given while being created.
        SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.5));
    }
    settings::PlayNewSound(
        self, other, {.sound = game::sound::snd_dungeon_boss_projectile_bounce_sound_2, .priority = 12, .pitch = -1});
    effect_common::Destroy(self, other);
    return true;
}

inline bool OffArena(CInstance* self) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The comparisons are strict and look at the clod's own point, not its sprite's edges: x = 544
    // is still inside, 544.5 is off.
    return Lt(x, 0) || Gt(x, kRight) || Lt(y, 0) || Gt(y, kBottom);
}

}  // namespace rift_ground_projectile

ScriptValue* tsl_Script_RiftGroundProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        script::BuiltinReal(self, other, game::builtin::choose, game::sprite::s_rift_ground_projectile_1,
                            game::sprite::s_rift_ground_projectile_2, game::sprite::s_rift_ground_projectile_3));
    Set(self, var::dir, 0);
    Set(self, var::spd, 2.5);
    return result;
}

ScriptValue* tsl_Script_RiftGroundProjectile(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // A false from Flown ends the step before the shield, player and edge tests.
    if (!rift_shots::Flown(self, other, frame, Dtr())) return result;
    frame.Line(3);
    // The shield goes first, so a clod that touches a shield and a player in the same step bursts
    // without reaching HitPlayer.
    if (!rift_ground_projectile::Burst(self, other)) {
        frame.Line(4);
        rift_shots::HitPlayer(self, other, game::sound::snd_rift_ground_projectile);
    }
    frame.Line(5);
    if (rift_ground_projectile::OffArena(self)) effect_common::Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_RiftGroundProjectileHitPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    rift_shots::StartBit(self, other, frame, {2376, 2377, 2378}, 1, 1.5);
    // Irandom includes its upper bound, so 359 covers the whole circle in whole degrees without
    // counting 0 again as 360.
    Set(self, var::dir, effect_common::Irandom(self, other, 359));
    Set(self, var::scale_down, effect_common::RandomRange(self, other, 0.02, 0.04));
    return result;
}

ScriptValue* tsl_Script_RiftGroundProjectileHitPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    rift_shots::ShrinkAway(self, other, frame, false);
    return result;
}

// The spawner egg: laid on the ground by an enemy or by a player's ability,
// it rests for two seconds, hatches with a sound and bursts like a bomb when
// the hatching ends. The burst's ring does the hurting, not the egg.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace spawner_egg {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_spawner_egg_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kEnemy = game::object::o_Enemy;

constexpr double kHatchSprite = game::sprite::s_spawner_egg_hatch;
constexpr double kAnimationSpeed = 0.2;  // resting and hatching alike
constexpr double kRestSeconds = 2;
constexpr double kDepthAbove = 5, kShadowBelow = 3;
constexpr double kHatchSound = game::sound::snd_spawner_egg_hatch, kHatchPriority = 14;
constexpr double kBurstSound = game::sound::snd_spawner_egg_burst, kBurstPriority = 15;
constexpr double kSmokeLeast = 5, kSmokeMost = 7, kSmokeDepth = -999, kSmokeSlowest = 0.3, kSmokeFastest = 0.6;
constexpr double kFireballAbove = 4, kMarkDepth = 3;
constexpr double kRingSize = 50;
// What a ring carries when no enemy's own values stand behind the egg.
constexpr double kOwnDamage = 2, kOwnKnockoff = 3.5, kOwnKnockoffFade = 0.1;
constexpr double kShakeAmp = 4, kShakeFade = 0.1;

// Whether the egg's layer is a walking enemy that is still there. A layer
// that has gone (or never was) counts as none: reading a gone instance would
// stop the game, so such an egg bursts with the ring's own values.
inline bool LaidByLiveEnemy(CInstance* self, CInstance* other, double owner) {
    using namespace script;
    if (Lt(owner, 0)) return false;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, owner))) return false;
    return Eq(GetOf(int32_t(owner), var::object_index), kEnemy);
}

}  // namespace spawner_egg

ScriptValue* tsl_Script_SpawnerEggCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace spawner_egg;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    // The egg never moves, so its depth is set once.
    Set(self, var::depth, -Get(self, var::y) - kDepthAbove);
    frame.Line(4);
    Set(self, var::delta_image_speed, kAnimationSpeed);
    frame.Line(5);
    Set(self, var::delta_alarm, Seconds(kRestSeconds), 0);
    frame.Line(6);
    Set(self, var::shadow,
        BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y) + kShadowBelow, 0,
                    kShadow));
    frame.Line(7);
    Set(self, var::owner, -1);
    return result;
}

ScriptValue* tsl_Script_SpawnerEggAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace spawner_egg;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Set(self, var::sprite_index, kHatchSprite);
    frame.Line(2);
    Set(self, var::image_index, 0);
    frame.Line(3);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kHatchSound, .priority = kHatchPriority, .pitch = -1});
    return result;
}

ScriptValue* tsl_Script_SpawnerEggEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace spawner_egg;
    Frame frame(__func__);
    result->SetReal(0);
    // The resting egg's loop ends too: only the hatching's end bursts it.
    if (!Eq(Get(self, var::sprite_index), kHatchSprite)) return result;
    Value r;
    frame.Line(1);
    With(self, other, int32_t(Get(self, var::shadow)), [&] { Builtin(self, other, r, builtin::instance_destroy); });
    frame.Line(2);
    Builtin(self, other, r, builtin::instance_destroy);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(3);
    const double puffs = BuiltinReal(self, other, builtin::irandom_range, kSmokeLeast, kSmokeMost);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double puff = BuiltinReal(self, other, builtin::instance_create_depth, x, y, kSmokeDepth, kSmoke);
        SetOf(int32_t(puff), var::smoke_spd,
              BuiltinReal(self, other, builtin::random_range, kSmokeSlowest, kSmokeFastest));
    }
    frame.Line(4);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, -y - kFireballAbove, kExplosionBig);
    frame.Line(5);
    const double owner = Get(self, var::owner);
    const bool byEnemy = LaidByLiveEnemy(self, other, owner);
    const int32_t ring = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kExplosionRing));
    SetOf(ring, var::circle_size_start, kRingSize);
    // The owner goes on as stored; the ring treats a gone one as none.
    SetOf(ring, var::attacker_id, owner);
    SetOf(ring, var::no_attacker, 0);
    if (!byEnemy) {
        // A player's egg or an ownerless one: the ring's values are the egg's.
        SetOf(ring, var::bomb_damage, kOwnDamage);
        SetOf(ring, var::bomb_damage_p, kOwnDamage);
        SetOf(ring, var::bomb_knockoff, kOwnKnockoff);
        SetOf(ring, var::bomb_knockoff_fade, kOwnKnockoffFade);
    }
    frame.Line(6);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, kMarkDepth, kExplosionMark);
    frame.Line(7);
    SetGlobal(var::ss_amp, kShakeAmp);
    SetGlobal(var::ss_f, kShakeFade);
    frame.Line(8);
    settings::PlaySound(self, other, r, {.sound = kBurstSound, .priority = kBurstPriority, .loop = 0, .pitch = -1});
    return result;
}

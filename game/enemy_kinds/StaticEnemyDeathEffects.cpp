// What a pop-up enemy's death throws about, by type: the burster hatches its
// walkers (their number and kinds from the enemy's seeded generator, so a
// seed hatches the same brood), every type leaves its debris and smoke and
// shakes the screen; the worm's next emergence and the caster's lightning
// stop with it.
#include "game/RunCalls.h"
#include "game/common/EffectCommon.h"
#include "game/enemy_kinds/StaticEnemyDieParts.h"

namespace static_enemy_death_effects {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kZitEggPart = game::object::o_zit_egg_part;
constexpr int32_t kWormExplosionPart = game::object::o_worm_explosion_part;
constexpr int32_t kJutExplosionPart = game::object::o_jut_explosion_part;
constexpr int32_t kJutExplosion = game::object::o_jut_explosion;
constexpr int32_t kPinPart = game::object::o_pin_part;
constexpr int32_t kLumpLiquid = game::object::o_lump_liquid;
constexpr double kBroodKinds[2] = {0, 7};    // the walking kinds a burster hatches

using effect_common::IrandomRange;

void Debris(CInstance* self, CInstance* other, int32_t object, double count) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (double i = 0; Lt(i, count); ++i) Builtin(self, other, r, builtin::instance_create_depth, x, y, 0, object);
}

// `count` puffs drifting off at lo..hi each; the worm's rise from up to
// `lift` pixels above its feet, drawn per puff.
void Smoke(CInstance* self, CInstance* other, double count, double lo, double hi, double lift = 0) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (double i = 0; Lt(i, count); ++i) {
        const double sy = lift > 0 ? y - IrandomRange(self, other, 0, lift) : y;
        const int32_t s = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, sy, -999, kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, lo, hi));
    }
}

// The burster's brood: two of the first kind in the tutorial, else two to
// four, each of either kind as the seeded generator says.
void Hatch(CInstance* self, CInstance* other) {
    using namespace script;
    // A walker's creation reads its kind from the level's generator: with no
    // level standing there is nowhere to hatch into.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, static_enemy_die::kLevelGenerator))) return;
    const bool tutorial = Ne(GetGlobal(var::tutorial), 0);
    const double count = tutorial ? 2 : run::irand_range(self, other, {.low = 2, .high = 4});
    for (double i = 0; Lt(i, count); ++i) {
        const double kind = tutorial || Eq(run::irand(self, other, {.n = 1}), 0) ? kBroodKinds[0] : kBroodKinds[1];
        SetOf(static_enemy_die::kLevelGenerator, var::enemy_type, kind);
        const double x = Get(self, var::x) + IrandomRange(self, other, -3, 3);
        const double y = Get(self, var::y) + IrandomRange(self, other, -3, 3);
        Value r;
        Builtin(self, other, r, builtin::instance_create_depth, x, y, 0, kEnemy);
        SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    }
}

}  // namespace static_enemy_death_effects

namespace static_enemy_die {

void DeathEffects(CInstance* self, CInstance* other, double type) {
    using namespace script;
    using namespace static_enemy_death_effects;
    double shake = 0;
    if (Eq(type, 0)) {
        Hatch(self, other);
        Set(self, var::depth, -1);
        Debris(self, other, kZitEggPart, 5);
        Smoke(self, other, IrandomRange(self, other, 5, 7), 0.3, 0.6);
        shake = 4;
    } else if (Eq(type, 1)) {
        Set(self, var::delta_alarm, -1, 0);
        Debris(self, other, kWormExplosionPart, IrandomRange(self, other, 5, 8));
        Smoke(self, other, IrandomRange(self, other, 5, 7), 0.3, 0.6, 10);
        shake = 3;
    } else if (Eq(type, 2)) {
        SetOf(int32_t(Get(self, var::lightning)), var::on, 0);
        Debris(self, other, kJutExplosionPart, IrandomRange(self, other, 3, 5));
        const double blast = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                         Get(self, var::y) - 10, Get(self, var::depth) - 1, kJutExplosion);
        SetOf(int32_t(blast), var::delta_image_speed, 0.3);
        Smoke(self, other, IrandomRange(self, other, 3, 5), 0.3, 0.6);
        shake = 3;
    } else if (Eq(type, 3)) {
        Debris(self, other, kPinPart, IrandomRange(self, other, 5, 7));
        Smoke(self, other, IrandomRange(self, other, 3, 5), 0.45, 0.6);
        shake = 3;
    } else if (Eq(type, 4)) {
        Debris(self, other, kLumpLiquid, 7);
        Smoke(self, other, 3, 0.3, 0.6);
        shake = 2;
    } else {
        return;
    }
    SetGlobal(var::ss_amp, shake);
    SetGlobal(var::ss_f, 0.2);
    if (Eq(type, 4)) Set(self, var::depth, -1);
}

}  // namespace static_enemy_die

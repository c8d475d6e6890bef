// The lightning caster at rest: when alarm 0 allows, it takes the first
// living player in range, in instance order, and opens its strike on that
// player if no wall is between them; otherwise it looks again next step.
#include "game/SettingsCalls.h"
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_caster_idle {

constexpr double kReach = 170;
constexpr double kScatter = 4;  // the strike point starts this close to the player
constexpr double kSoundPriority = 15;

}  // namespace static_enemy_caster_idle

namespace static_enemy_states {

void IdleCaster(const Step& s) {
    using namespace script;
    using namespace static_enemy_caster_idle;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    if (!Eq(Get(self, var::can_attack), 1)) return;
    // The first in range with lives; failing that, the last one looked at,
    // which then fails the test below.
    double candidate = kNoOne;
    for (double i = 0; Lt(i, Call(s, builtin::instance_number, kPlayer)); ++i) {
        candidate = Call(s, builtin::instance_find, kPlayer, i);
        if (!Exists(s, candidate)) continue;
        if (Lt(DistanceTo(s, candidate), kReach) && Gt(GetOf(int32_t(candidate), var::player_lives), 0)) break;
    }
    // No player at all: nobody to strike.
    if (!Exists(s, candidate)) return;
    if (!Lt(DistanceTo(s, candidate), kReach) || !Gt(GetOf(int32_t(candidate), var::player_lives), 0) ||
        !InSight(s, candidate))
        return;
    Set(self, var::enemy_dest, candidate);
    Set(self, var::state, game::row::EnemyStaticAttackState);
    Animate(self, Get(self, var::attack), Get(self, var::enemy_img_attack_spd));
    Set(self, var::attack_x, XOf(candidate) + Call(s, builtin::irandom_range, -kScatter, kScatter));
    Set(self, var::attack_y, YOf(candidate) + Call(s, builtin::irandom_range, -kScatter, kScatter));
    Set(self, var::can_attack, 0);
    const double sound = Call(s, builtin::choose, kCasterStartSounds[0], kCasterStartSounds[1], kCasterStartSounds[2]);
    Value r;
    settings::PlaySound(self, s.other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

}  // namespace static_enemy_states

// A player's kill pays the killer: the daily run's score, the surprise
// artefact's bullets thrown along the blow, and one more kill of the kind in
// the collection log.
#include <cmath>

#include "game/enemies/EnemyDieParts.h"

namespace enemies_kill_rewards {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPinkyBullet = 696;  // o_pinky_bullet
constexpr double kDailyRun = 2;
constexpr double kSurpriseIcon = 2998;

// The collection-log entry of each kind 0..28 (the static enemies hold the rest).
constexpr int32_t kLogEntry[29] = {0,  6,  7,  3,  13, 8,  12, 1,  4,  5,  10, 11, 16, 15, 20,
                                   18, 17, 21, 22, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33};

void SurpriseBullets(CInstance* self, CInstance* other, double count) {
    using namespace script;
    Value r;
    const double killer = Get(self, var::killed_by);
    for (double i = 0; Lt(i, count); ++i) {
        const double d = std::fmod(Get(self, var::knockoff_dir), 360.0);
        const double bx = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, 3, d);
        const double by = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, 3, d);
        const int32_t b = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, kPinkyBullet));
        SetOf(b, var::dir, d + BuiltinReal(self, other, builtin::irandom_range, -20, 20));
        SetOf(b, var::bullet_damage, BuiltinReal(self, other, builtin::round, 2 * GetGlobal(var::mp_enemies_damage)));
        SetOf(b, var::bullet_hit_knockoff, 3);
        SetOf(b, var::bullet_hit_knockoff_fade, 0.1);
        SetOf(b, var::owner, killer);
    }
    Script(self, other, r, game::row::SendToItemsEffect, GetOf(int32_t(killer), var::story_id), kSurpriseIcon, 0,
           4 * GetGlobal(var::qf_speed), 0);
}

void CountKill(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    for (int32_t k = 0; k < 29; ++k) {
        if (!Eq(kind, k)) continue;
        Value log, v, r;
        ReadOf(enemies_die::kMainController, var::col_enm.slot, *log);
        Builtin(self, other, v, builtin::array_get_2D, log, 1, kLogEntry[k]);
        Builtin(self, other, r, builtin::array_set_2D, log, 1, kLogEntry[k], v.Real() + 1);
        return;
    }
}

}  // namespace enemies_kill_rewards

namespace enemies_die {

void KillRewards(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace enemies_kill_rewards;
    const double killer = Get(self, var::killed_by);
    const double pn = GetOf(int32_t(killer), var::player_number);
    const int32_t slot = int32_t(pn);
    if (Eq(GetGlobal(var::run), kDailyRun)) {
        const double score = GetOf(kMainController, var::daily_score);
        SetOf(kMainController, var::daily_score,
              score + Get(self, var::enemy_points) * GetOf(kMainController, var::daily_mp, slot));
    }
    const double surprise = GetGlobal(var::artefact_surprise, slot);
    if (Gt(surprise, 0)) SurpriseBullets(self, other, surprise);
    CountKill(self, other, Get(self, var::enemy_type));
}

}  // namespace enemies_die

// A player's kill pays the killer: the daily run's score, the surprise
// artefact's bullets thrown along the blow, and one more kill of the kind in
// the collection log.
#include <cmath>

#include "game/common/EnemyRewards.h"
#include "game/enemies/EnemyDieParts.h"

namespace enemies_kill_rewards {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kDailyRun = 2;

// The collection-log entry of each kind 0..28 (the static enemies hold the rest).
constexpr int32_t kLogEntry[29] = {0,  6,  7,  3,  13, 8,  12, 1,  4,  5,  10, 11, 16, 15, 20,
                                   18, 17, 21, 22, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33};

void CountKill(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    for (int32_t k = 0; k < 29; ++k) {
        if (!Eq(kind, k)) continue;
        enemy_rewards::CountInLog(self, other, 1, kLogEntry[k]);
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
    if (Gt(surprise, 0)) enemy_rewards::SurpriseBullets(self, other, killer, surprise);
    CountKill(self, other, Get(self, var::enemy_type));
}

}  // namespace enemies_die

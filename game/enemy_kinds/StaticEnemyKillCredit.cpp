// A player's kill of a pop-up enemy pays the killer: the daily run's score,
// the surprise artefact's bullets thrown along the blow, and one more kill of
// the type in the collection log. A killer gone by now counts as none.
#include <cmath>

#include "game/common/EnemyRewards.h"
#include "game/enemy_kinds/StaticEnemyDieParts.h"

namespace static_enemy_kill_credit {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kDailyRun = 2;


}  // namespace static_enemy_kill_credit

namespace static_enemy_die {

void KillCredit(CInstance* self, CInstance* other, int32_t row) {
    using namespace script;
    using namespace static_enemy_kill_credit;
    // Only a live o_Player earns the credit; a vanished killer is read as none.
    const double killer = Get(self, var::killed_by);
    if (Lt(killer, 0) || !Exists(self, other, killer)) return;
    if (!Eq(GetOf(int32_t(killer), var::object_index), kPlayerObject)) return;
    const int32_t slot = int32_t(GetOf(int32_t(killer), var::player_number));
    if (Eq(GetGlobal(var::run), kDailyRun)) {
        const double score = GetOf(kMainController, var::daily_score);
        SetOf(kMainController, var::daily_score,
              score + Get(self, var::enemy_points) * GetOf(kMainController, var::daily_mp, slot));
    }
    const double surprise = GetGlobal(var::artefact_surprise, slot);
    if (Gt(surprise, 0)) enemy_rewards::SurpriseBullets(self, other, killer, surprise);
    if (row >= 0) enemy_rewards::CountInLog(self, other, 1, kTypeRecords[row].logColumn);
}

}  // namespace static_enemy_die

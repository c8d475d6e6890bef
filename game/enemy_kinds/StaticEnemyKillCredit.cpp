// A player's kill of a pop-up enemy pays the killer: the daily run's score,
// the surprise artefact's bullets thrown along the blow, and one more kill of
// the type in the collection log. A killer gone by now counts as none.
#include <cmath>

#include "game/enemy_kinds/StaticEnemyDieParts.h"

namespace static_enemy_kill_credit {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPinkyBullet = 696;  // o_pinky_bullet
constexpr double kDailyRun = 2;
constexpr double kSurpriseIcon = 2998;

void SurpriseBullets(CInstance* self, CInstance* other, double killer, double count) {
    using namespace script;
    const double damage = BuiltinReal(self, other, builtin::round, 2 * GetGlobal(var::mp_enemies_damage));
    for (double i = 0; Lt(i, count); ++i) {
        const double d = std::fmod(Get(self, var::knockoff_dir), 360.0);
        const double bx = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, 3, d);
        const double by = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, 3, d);
        const int32_t b = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, kPinkyBullet));
        SetOf(b, var::dir, d + BuiltinReal(self, other, builtin::irandom_range, -20, 20));
        SetOf(b, var::bullet_damage, damage);
        SetOf(b, var::bullet_hit_knockoff, 3);
        SetOf(b, var::bullet_hit_knockoff_fade, 0.1);
        SetOf(b, var::owner, killer);
    }
    Value r;
    Script(self, other, r, game::row::SendToItemsEffect, GetOf(int32_t(killer), var::story_id), kSurpriseIcon, 0,
           4 * QfSpeed(), 0);
}

// Until the collection log has made its table there is nothing to count into.
void CountKill(CInstance* self, CInstance* other, int32_t column) {
    using namespace script;
    Value log, v, r;
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, static_enemy_die::kMainController, [&] { Read(in, var::col_enm.slot, *log); });
    if (log->Kind() != kKindArray) return;
    Builtin(self, other, v, builtin::array_get_2D, log, 1, column);
    Builtin(self, other, r, builtin::array_set_2D, log, 1, column, v.Real() + 1);
}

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
    if (Gt(surprise, 0)) SurpriseBullets(self, other, killer, surprise);
    if (row >= 0) CountKill(self, other, kTypeRecords[row].logColumn);
}

}  // namespace static_enemy_die

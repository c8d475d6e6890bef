// The rewards every boss's defeat gives out the same way.
#include "game/bosses/BossRewards.h"

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/RunCalls.h"
#include "game/common/EffectCommon.h"

namespace boss_rewards {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Gives out a defeat's rewards from a `Boss` copy, not from the boss's instance. `Take` fills the
// copy, which has to happen while the instance can still be read; `RewardPlayers` and `RecordKill`
// then work from it. `RewardPlayers` goes through the players first, because whether any of them
// was hurt decides the item chances of the single loot drop that follows. `RecordKill` writes to
// the main controller's log and daily score, and does nothing when there is no controller.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kLivesCap = 99;
constexpr double kBerserkLives = 15;
constexpr double kRubyIcon = game::sprite::s_ruby_picture, kBucketIcon = game::sprite::s_bucket_picture;
constexpr double kIconSeconds = 4;
constexpr double kDailyRun = 2;

// Adds the player's rubies to its maximum lives, when it is alive and holds some.
void RubyBonus(CInstance* self, CInstance* other, CInstance* p) {
    using namespace script;
    const double rubies = GetGlobal(var::inv_ruby, int32_t(Get(p, var::player_number)));
    if (!Gt(Get(p, var::player_lives), 0) || !Gt(rubies, 0)) return;
    const double max = Get(p, var::player_lives_max) + rubies;
    // A maximum of 97 with 5 rubies would be 102 and is held at 99.
    Set(p, var::player_lives_max, Lt(max, kLivesCap) ? max : kLivesCap);
    Value r;
    // Tests the maximum after the bonus and the cap, so it is reached only by a player who holds
    // rubies.
    if (Ge(Get(p, var::player_lives_max), kBerserkLives)) online::AchievementSetBerserk(self, other, r);
    effects::SendToItemsEffect(self, other, r,
                               {.side = Get(p, var::story_id), .sprite = kRubyIcon, .number = 0,
                                .duration = Seconds(kIconSeconds), .merge = 0});
}

}  // namespace

// The loot fields keep their defaults, scattered and not aimed; a caller that wants otherwise sets
// them on the copy before `RewardPlayers`.
Boss Take(CInstance* boss) {
    using script::Get;
    Boss b;
    b.x = Get(boss, var::x);
    b.y = Get(boss, var::y);
    b.level = Get(boss, var::boss_level);
    b.killedBy = Get(boss, var::killed_by);
    b.points = Get(boss, var::enemy_points);
    return b;
}

void RewardPlayers(CInstance* self, CInstance* other, const Boss& boss, double spreadX, double spreadY) {
    using namespace script;
    // One hurt player clears this for everybody, yet the unhurt ones still get their own ruby
    // bonus. It stays true when no live player is found.
    bool unhurt = true;
    // The players are counted again on every round, as they stand then.
    for (int32_t i = 0; i < int32_t(effect_common::Count(self, other, kPlayer)); ++i) {
        const double id = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        CInstance* p = effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
        if (!p) continue;
        if (Eq(Get(p, var::no_damage_with_boss), 0))
            unhurt = false;
        else
            RubyBonus(self, other, p);
    }
    double buckets = 1;
    Value r;
    if (unhurt) {
        const double held = GetGlobal(var::inv_bucket);
        // Two buckets give 2, so the item and artefact values below become 200; with none held, or
        // somebody hurt, they are 100.
        buckets = 1 + held * 0.5;
        online::AchievementSetAce(self, other, r);
        if (Gt(held, 0))
            for (int32_t j = 0; Lt(j, GetGlobal(var::players)); ++j)
                effects::SendToItemsEffect(
                    self, other, r,
                    {.side = j, .sprite = kBucketIcon, .number = 0, .duration = Seconds(kIconSeconds), .merge = 0});
    }
    // A level 2 boss gives 1.5: coins from 30 to 750, hearts from 75 to 300 and a key value of 45.
    const double level = 1 + boss.level * 0.25;
    const double coins = run::irand_range(self, other, {.low = 20, .high = 500}) * level;
    const double hearts = run::irand_range(self, other, {.low = 50, .high = 200}) * level;
    // Even a range of 0 would take words from the generator.
    const double x =
        boss.lootScattered ? boss.x + effect_common::IrandomRange(self, other, -spreadX, spreadX) : boss.x;
    const double y =
        boss.lootScattered ? boss.y + effect_common::IrandomRange(self, other, -spreadY, spreadY) : boss.y;
    const Value anyDirection;
    // Generic because the direction is a number for aimed loot and an unset Value otherwise.
    const auto drop = [&](const auto& direction) {
        combat::DropLoot(self, other, r,
                         {.coin = coins, .key = 30 * level, .heart = hearts, .item = 100 * buckets,
                          .artefact = 100 * buckets, .ability = 100.0, .direction = direction, .speed = 3.5, .x = x,
                          .y = y, .player = -1});
    };
    if (boss.lootAimed)
        drop(boss.lootDirection);
    else
        drop(anyDirection);
}

void RecordKill(CInstance* self, CInstance* other, const Boss& boss, int32_t column) {
    using namespace script;
    if (!effect_common::Exists(self, other, kMainController)) return;
    Value log, v;
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, kMainController, [&] { Read(in, var::col_boss.slot, *log); });
    // Until the collection log has made its table there is nothing to count
    // into; a table that lacks the kills' entry yet (only the encounters' row
    // laid out) gets it from this write.
    if (log->Kind() == kKindArray) {
        double kills = 0;
        // The height is tested first, so row 1 is asked for its length only when it exists. A
        // missing row or column leaves `kills` at 0, and 1 is written.
        if (Gt(BuiltinReal(self, other, builtin::array_height_2d, log), 1) &&
            Gt(BuiltinReal(self, other, builtin::array_length_2d, log, 1), column))
            kills = BuiltinReal(self, other, builtin::array_get_2D, log, 1, column);
        SetOf(kMainController, var::col_boss, kills + 1, Element(1, column));
    }
    if (!Eq(GetGlobal(var::run), kDailyRun)) return;
    // A killer that is gone, or was never an instance, counts as no killer.
    if (!effect_common::Live(self, other, boss.killedBy)) return;
    CInstance* killer = InstanceHash::Find(int32_t(boss.killedBy));
    if (!killer || killer->objectIndex != kPlayer) return;
    // The multiplier is the killer's own: 300 points at a `daily_mp` of 2 add 600 to the one
    // shared score.
    const double mp = GetOf(kMainController, var::daily_mp, int32_t(Get(killer, var::player_number)));
    SetOf(kMainController, var::daily_score, GetOf(kMainController, var::daily_score) + boss.points * mp);
}


}  // namespace boss_rewards

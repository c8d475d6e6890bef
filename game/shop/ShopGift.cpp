// The crow's gift for a finished trade: it hops from the crow to a spot by the
// counter with its shadow sliding along the floor beneath, bursts on landing,
// and its destruction drops loot weighed by the deal from its own seeded stream.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/common/ThrownToken.h"

namespace shop_gift {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_shop_gift_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kGameState = game::row::GameState;
constexpr double kSmokeDepth = -999;
constexpr double kSoundPriority = 10;
constexpr double kThrowSpeed = 2;
constexpr double kTolerance = 0.00001;

// A live player instance: a gift for anyone else has nobody to be hurt.
inline bool IsLivePlayer(CInstance* self, CInstance* other, double id) {
    return effect_common::Live(self, other, id) &&
           script::Eq(script::GetOf(int32_t(id), var::object_index), effect_common::kPlayer);
}

// What a deal of weight w pays before DropLoot's own factors.
struct Reward {
    double keys = 0, hearts = 0, items = 0;
};

inline Reward RewardOf(CInstance* self, CInstance* other) {
    using namespace script;
    const double weight = Get(self, var::deal_weight);
    const double pl = Get(self, var::gift_pl);
    // Weights come in tenths: one a hair off a whole number after taking the
    // tenth away counts as that number, so 1.1 pays two items without a roll.
    double whole = weight - 0.1;
    if (std::fabs(whole - std::nearbyint(whole)) <= kTolerance) whole = std::nearbyint(whole);
    Reward reward;
    // With no penguin in the run its id is no instance: a gift naming none is not the penguin's.
    if (pl >= 100000 && Eq(pl, GetGlobal(var::penguin_id)) && Ge(weight, 1.1))
        reward.hearts = 100 * double(int64_t(std::trunc(whole + 1)) / 2);
    const double part = whole - std::trunc(whole);
    double count = std::floor(whole + 1);
    if (Gt(part, 0)) {
        if (Lt(run::irand(self, other, {.n = 99}), part * 100)) {
            count += 1;
        } else {
            reward.keys = 10;
            if (IsLivePlayer(self, other, pl) &&
                Lt(GetOf(int32_t(pl), var::player_lives), GetOf(int32_t(pl), var::player_lives_max)))
                reward.hearts += 100;
        }
    }
    reward.items = 100 * count;
    return reward;
}

inline void Land(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;
    frame.Line(10);
    // The reward drops at once; the rest of the step runs on.
    effect_common::Destroy(self, other);
    frame.Line(11);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) Builtin(self, other, r, builtin::instance_destroy, shadow);
    frame.Line(12);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double puffs = effect_common::IrandomRange(self, other, 5, 7);
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        const int32_t smoke = effect_common::Create(self, other, x, y, kSmokeDepth, kSmoke);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 0.6));
    }
    frame.Line(13);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(14);
    settings::PlaySound(self, other, r,
                        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_shop_gift_land_1,
                                              game::sound::snd_shop_gift_land_2),
                         .priority = kSoundPriority,
                         .loop = 0,
                         .pitch = -1});
}

}  // namespace shop_gift

ScriptValue* tsl_Script_ShopGiftCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_gift;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Each gift of a level its own stream: a replayed seed pays the same deals alike.
    Value r;
    const double number = GetGlobal(var::gift_number);
    run::InitiateGenerator(self, other, r,
                           {.seed = 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number) +
                                    GetGlobal(var::level_number) + number});
    SetGlobal(var::gift_number, number + 1);
    frame.Line(4);
    Set(self, var::dest_x, 264 + effect_common::IrandomRange(self, other, -10, 5));
    Set(self, var::dest_y, 202 + effect_common::IrandomRange(self, other, -10, 5));
    frame.Line(5);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::first_time, 1);
    Set(self, var::spd_x, 1);
    Set(self, var::spd_y, 5);
    Set(self, var::real_y, y);
    Set(self, var::real_spd_y, 1);
    Set(self, var::half_dist_point_x, 0);
    Set(self, var::get_up, 1);
    frame.Line(6);
    Set(self, var::shadow, effect_common::Create(self, other, x, y, 0, kShadow));
    frame.Line(7);
    Set(self, var::mp, 1);
    Set(self, var::gift_pl, -1);
    Set(self, var::deal_weight, 0);
    return result;
}

ScriptValue* tsl_Script_ShopGift(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_gift;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        const double destX = Get(self, var::dest_x), startX = Get(self, var::start_x);
        Set(self, var::half_dist_point_x, destX - Round(self, other, (destX - startX) * 0.5));
        Set(self, var::spd_x, (destX - startX) * 0.02);
        Set(self, var::real_spd_y, (Get(self, var::dest_y) - Get(self, var::start_y)) * 0.02);
        return result;
    }
    frame.Line(4);
    double x = Get(self, var::x);
    if (Lt(x, Get(self, var::dest_x))) {
        Set(self, var::x, x + Get(self, var::spd_x) * d);
        x = Get(self, var::x);
        Set(self, var::real_y, Get(self, var::real_y) + Get(self, var::real_spd_y) * d);
    }
    thrown_token::Hop(self, frame, d, Ge(x, Get(self, var::half_dist_point_x)), 1.15,
                      [&] { Land(self, other, frame); });
    frame.Line(9);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::x, x);
        SetOf(int32_t(shadow), var::y, Get(self, var::real_y));
    }
    return result;
}

ScriptValue* tsl_Script_ShopGiftDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_gift;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(effect_common::ControllerState(self, other), kGameState) && Eq(GetGlobal(var::t_on), 0)) {
        frame.Line(2);
        const Reward reward = RewardOf(self, other);
        frame.Line(5);
        Value anyDirection;
        anyDirection->SetUndefined();
        const double lx = Get(self, var::x) + effect_common::IrandomRange(self, other, -1, 1);
        const double ly = Get(self, var::y) + effect_common::IrandomRange(self, other, -1, 1);
        Value r;
        combat::DropLoot(self, other, r,
                         {.coin = 0, .key = reward.keys, .heart = reward.hearts, .item = reward.items, .artefact = 0,
                          .ability = 0, .direction = anyDirection, .speed = kThrowSpeed, .x = lx, .y = ly,
                          .player = Get(self, var::gift_pl)});
    }
    frame.Line(6);
    if (Eq(GetGlobal(var::tutorial), 1)) SetGlobal(var::all_doors_open, 1);
    return result;
}

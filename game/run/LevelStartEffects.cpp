// The items and artefacts the players hold act once at the start of every
// story level: the lock pick set's open doors, the empty box in the shop,
// the piggy bank, the hourglass, the infected bandages, the torn bag, the
// leech and the guts, each with its notice; the duct tape and the slime
// follow in the same loop over the player numbers.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/run/LevelStartEffectsShared.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using levelstart::Notice;

constexpr int32_t kDoorObject = game::object::o_door;
constexpr double kShopLocation = 2;

constexpr double kLockPickSprite = game::sprite::s_lock_pick_set_picture;
constexpr double kEmptyBoxSprite = game::sprite::s_empty_box_picture;
constexpr double kPiggyBankSprite = game::sprite::s_piggy_bank_picture;
constexpr double kHourglassSprite = game::sprite::s_hourglass_picture;
constexpr double kBandagesSprite = game::sprite::s_infected_bandages_picture;
constexpr double kTornBagSprite = game::sprite::s_torn_bag_picture;
constexpr double kLeechSprite = game::sprite::s_leech_picture;
constexpr double kGutsSprite = game::sprite::s_guts_picture;

// Highest roll of 0..99 that heals (12 in 100), that loses a key (8 in 100)
// and that loses a coin (10 in 100).
constexpr double kHourglassRoll = 11;
constexpr double kKeyLossRoll = 7;
constexpr double kCoinLossRoll = 9;

double Roll(CInstance* self, CInstance* other) { return script::BuiltinReal(self, other, builtin::irandom, 99); }

// One notice for each door the lock pick set left open.
void LockPickSet(CInstance* self, CInstance* other, int32_t p) {
    using namespace script;
    const double doors = BuiltinReal(self, other, builtin::instance_number, kDoorObject);
    for (int32_t k = 0; Lt(k, doors); ++k) {
        const double door = BuiltinReal(self, other, builtin::instance_find, kDoorObject, k);
        const int32_t d = levelstart::LiveInstance(self, other, door);
        if (d == -1) continue;
        if (Eq(GetOf(d, var::locked_old), 1) && Eq(GetOf(d, var::locked), 0)) Notice(self, other, p, kLockPickSprite);
    }
}

void Hourglass(CInstance* self, CInstance* other, int32_t i, int32_t p, int32_t player) {
    using namespace script;
    const double h = GetGlobal(var::inv_hourglass, i);
    if (Gt(Roll(self, other), kHourglassRoll)) return;
    const double lives = GetOf(player, var::player_lives);
    const double most = GetOf(player, var::player_lives_max);
    if (!Gt(lives, 0) || Eq(most, lives)) return;
    SetOf(player, var::player_lives, Lt(lives + h, most) ? lives + h : most);
    Notice(self, other, p, kHourglassSprite);
}

void TornBag(CInstance* self, CInstance* other, int32_t i, int32_t p) {
    using namespace script;
    bool lost = false;
    const double keys = GetGlobal(var::inv_keys, i);
    if (Gt(keys, 0) && Le(Roll(self, other), kKeyLossRoll)) {
        SetGlobal(var::inv_keys, keys - 1, i);
        lost = true;
    }
    const double coins = GetGlobal(var::inv_coins, i);
    if (Gt(coins, 0) && Le(Roll(self, other), kCoinLossRoll)) {
        SetGlobal(var::inv_coins, coins - 1, i);
        lost = true;
    }
    if (lost) Notice(self, other, p, kTornBagSprite);
}

void Leech(CInstance* self, CInstance* other, int32_t p, int32_t player) {
    using namespace script;
    const double lives = GetOf(player, var::player_lives);
    if (Gt(lives, 1)) {
        const double half = BuiltinReal(self, other, builtin::round, lives * 0.5);
        SetOf(player, var::player_lives, Lt(half, 1) ? 1 : half);
    }
    Notice(self, other, p, kLeechSprite);
}

// Lives and their maximum both lose g, neither below 1.
void Guts(CInstance* self, CInstance* other, int32_t i, int32_t p, int32_t player) {
    using namespace script;
    const double g = GetGlobal(var::artefact_guts, i);
    const double lives = GetOf(player, var::player_lives);
    if (!Gt(lives, 0)) return;
    SetOf(player, var::player_lives, Gt(lives - g, 1) ? lives - g : 1);
    const double most = GetOf(player, var::player_lives_max);
    SetOf(player, var::player_lives_max, Gt(most - g, 1) ? most - g : 1);
    Notice(self, other, p, kGutsSprite);
}

void EffectsOfPlayer(CInstance* self, CInstance* other, int32_t i, int32_t p) {
    using namespace script;
    if (Eq(GetGlobal(var::inv_lock_pick_set, i), 1)) LockPickSet(self, other, p);
    if (Eq(GetGlobal(var::artefact_empty_box, i), 1) && Eq(GetGlobal(var::level_location), kShopLocation))
        Notice(self, other, p, kEmptyBoxSprite);
    const double bank = GetGlobal(var::inv_piggy_bank, i);
    if (Gt(bank, 0)) {
        SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, i) + bank, i);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, i) + bank, i);
        Notice(self, other, p, kPiggyBankSprite);
    }
    // The rows that act on the player's instance pass over a number whose
    // slot is empty or whose instance is gone.
    const int32_t player = levelstart::PlayerOfNumber(self, other, i);
    if (player != -1 && Gt(GetGlobal(var::inv_hourglass, i), 0)) Hourglass(self, other, i, p, player);
    if (player != -1 && Eq(GetGlobal(var::artefact_infected_bandages, i), 1)) {
        const double lives = GetOf(player, var::player_lives);
        if (Gt(lives, 1)) {
            SetOf(player, var::player_lives, lives - 1);
            Notice(self, other, p, kBandagesSprite);
        }
    }
    if (Eq(GetGlobal(var::artefact_torn_bag, i), 1)) TornBag(self, other, i, p);
    if (player != -1 && Eq(GetGlobal(var::artefact_leech, i), 1)) Leech(self, other, p, player);
    if (player != -1 && Gt(GetGlobal(var::artefact_guts, i), 0) && Eq(GetGlobal(var::artefacts_left_on_level), 1))
        Guts(self, other, i, p, player);
}

}  // namespace

void LevelStartEffects(CInstance* self, CInstance* other, LoadingLocals&) {
    using namespace script;
    // Story play only: a tournament round starts with nothing held acting.
    if (Ne(GetGlobal(var::t_on), 0)) return;
    for (int32_t i = 0; i < levelstart::kPlayerNumbers; ++i) {
        const int32_t p = levelstart::HudSlotOf(self, other, i);
        EffectsOfPlayer(self, other, i, p);
        levelstart::FurtherEffectsOfPlayer(self, other, i, p);
    }
}

}  // namespace runstate

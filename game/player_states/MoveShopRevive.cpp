// The move state's revive offer at the shop's ice block, and the crack that
// brings the frozen partner back.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace move_shop_revive {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kIce = game::object::o_shop_ice;
constexpr int32_t kOutline = game::object::o_shop_ice_outline;
constexpr int32_t kIcePart = game::object::o_ice_part;
constexpr int32_t kPenguin = game::object::o_shop_penguin;
constexpr int32_t kTag = game::object::o_shop_ice_price;
constexpr int32_t kTagShadow = game::object::o_shop_ice_price_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kCracking = 4;          // the penguin's animation that cracks the ice
// The reach is tested with a strict less-than on the distance to this point, so a player exactly
// 55 units away is already out of it.
constexpr double kIceX = 354, kIceY = 197, kReach = 55;
constexpr double kHumSound = game::sound::snd_move_shop_revive_hum,
                 kChimeSound = game::sound::snd_move_shop_revive_chime,
                 kCrackSound = game::sound::snd_move_shop_revive_crack, kSoundPriority = 14;
constexpr double kEmptyBlock = game::sprite::s_move_shop_revive_empty_block;
constexpr double kNutPicture = game::sprite::s_nut_picture;
constexpr double kSmokeSprites[3] = {game::sprite::s_move_shop_revive_smoke_1, game::sprite::s_move_shop_revive_smoke_2,
                                     game::sprite::s_move_shop_revive_smoke_3};
constexpr double kOsPs4 = 14, kOsXboxOne = 15;
constexpr double kDailyRun = 2, kDailyPoints = 30;
// Bounds the slot in Offer before it indexes p_lives: 0 to 3 pass, and the -1 of an empty block
// does not.
constexpr int32_t kSlots = 4;

// Script numbers are doubles, while array columns take an int32_t, so player numbers and slots
// pass through here first.
inline int32_t Slot(double v) { return Real_ToInt32(v); }

bool Exists(CInstance* self, CInstance* other, double id) { return effect_common::Exists(self, other, id); }

// The ice cube artefact stops the counter; without a generator nothing does
// (no instance answers the read, which gives 0).
bool IceCubeWorking() { return !script::Eq(script::GetOf(kLevelGenerator, var::ice_cube_working), 0); }

// One revive at a time: while a payer waits for the crack nobody else may
// pay, or the second payment would buy nothing.
bool PaymentWaits(CInstance* self, CInstance* other) {
    using namespace script;
    bool waits = false;
    // With rebinds the two pointers it is given to each instance it visits. Copies go in, so that
    // self and other still name the caller afterwards.
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        if (Eq(Get(s, var::permission_ice_crack), 1)) waits = true;
    });
    return waits;
}

// True only when every condition for an offer holds: close enough, a slot waiting (-1 means none),
// no item in reach, and no revive paid by this player yet. PaymentWaits stands last because it
// walks all the players, and the short circuit spares that walk when a simpler test has already
// failed.
bool AtTheIce(CInstance* self, CInstance* other) {
    using namespace script;
    return Lt(BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y), kIceX, kIceY),
              kReach) &&
           !Eq(GetGlobal(var::player_to_revive), -1) && !IceCubeWorking() &&
           Eq(Get(self, var::item_dist), 0) && Eq(Get(self, var::player_has_revived), 0) &&
           !PaymentWaits(self, other);
}

// The price is half the lives, rounded down. With 2 lives the payer gives 1 and keeps 1; with 1
// life the half rounds to 0 and there is nothing to give. A blood bag waives the price, so its
// owner may pay with a single life.
bool MayPay(CInstance* self, int32_t pn) {
    using namespace script;
    return Gt(Get(self, var::player_lives), 1) || Eq(GetGlobal(var::inv_blood_bag, pn), 1);
}

// The second action key counts only for the player whose number is in with_keyboard; the first
// counts for whoever holds it.
bool Pressed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(Get(self, var::key_action2), 1) && Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)));
}

// Runs on each step away from the block, for each player. The outline is shared, so it is switched
// off only along with a button that was showing; otherwise a distant player would darken it while
// another stands at the block.
void HidePrompt(int32_t takeButton) {
    using namespace script;
    if (!Eq(GetOf(takeButton, var::visible), 1)) return;
    SetOf(takeButton, var::visible, 0);
    SetOf(kOutline, var::visible, 0);
}

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

// Starts the animation from its first frame and sets alarm 0 to a random wait of 3 to 5 times
// QfSpeed(), rounded to a whole number. If QfSpeed() were 60, a draw of 3.5 would give 210. The
// wait is drawn only when the penguin exists.
void StartCracking(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Exists(self, other, kPenguin)) return;
    MoveLine(937);
    SetOf(kPenguin, var::sprite_index, GetOf(kPenguin, var::anim, kCracking));
    MoveLine(938);
    SetOf(kPenguin, var::delta_image_speed, GetOf(kPenguin, var::anim_speed, kCracking));
    MoveLine(939);
    SetOf(kPenguin, var::image_index, 0);
    MoveLine(940);
    const double wait = effect_common::RandomRange(self, other, 3, 5) * QfSpeed();
    SetOf(kPenguin, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
}

void CountTheDeal(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    MoveLine(954);
    SetGlobal(var::deals_made_counter, GetGlobal(var::deals_made_counter, pn) + 1, pn);
    MoveLine(957);
    SetGlobal(var::revive_coop_count, GetGlobal(var::revive_coop_count, pn) + 1, pn);
    MoveLine(958);
    // The test is "at least 2", so the third and later revives get past it too. The search below
    // is what keeps a waiting key from being queued twice.
    if (!Ge(GetGlobal(var::revive_coop_count, pn), 2)) return;
    Value list;
    ReadGlobal(var::unlock_now.slot, *list);
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, "basket"), -1)) return;
    MoveLine(960);
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, "basket");
}

void BestFriendAchievement(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(965);
    const double os = Get(self, var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    MoveLine(974);
    // The drm_free test comes first, so Steam is not asked anything in a build where that flag is
    // set.
    if (!Eq(GetGlobal(var::drm_free), 0) || !Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    MoveLine(975);
    Value r;
    Builtin(self, other, r, builtin::steam_set_achievement, "ach_best_friend");
}

// Expects the caller to have checked the slot and MayPay. It takes the lives and records what
// Revive and Crack need later, but the partner does not return here: that waits until the penguin
// reports the crack.
void Pay(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    MoveLine(923);
    Set(self, var::player_has_revived, 1);
    MoveLine(926);
    // Kept on the payer because Revive reads it steps later, when player_lives may have changed.
    // With 5 lives the cost is 2: the payer is left with 3, and the partner gets 2 if the maximum
    // allows.
    double cost = BuiltinReal(self, other, builtin::floor, Get(self, var::player_lives) / 2);
    Set(self, var::lives_cost, cost);
    MoveLine(928);
    if (Eq(GetGlobal(var::inv_blood_bag, pn), 0) && Eq(GetGlobal(var::tutorial), 0)) {
        MoveLine(929);
        Set(self, var::player_lives, Get(self, var::player_lives) - cost);
    } else {
        // Free, yet the partner still comes back with a life.
        MoveLine(931);
        // A blood bag owner with 1 life arrives with a cost of floor(0.5) = 0, which would bring
        // the partner back with no lives, so it is raised to 1.
        if (Lt(cost, 1)) {
            MoveLine(932);
            Set(self, var::lives_cost, 1);
        }
    }
    MoveLine(936);
    // This flag does two jobs: PaymentWaits sees it and closes the offer to all players, and Crack
    // acts only for the player who carries it.
    Set(self, var::permission_ice_crack, 1);
    // The slot waiting in the ice is kept now: the crack revives that hero,
    // whoever the payer is paired with.
    Set(self, var::revive_slot, GetGlobal(var::player_to_revive));
    StartCracking(self, other);
    MoveLine(942);
    if (Exists(self, other, kTag)) {
        MoveLine(943);
        SetOf(kTag, var::stop_updating, 1);
    }
    MoveLine(946);
    if (Truth(BuiltinReal(self, other, builtin::audio_is_playing, kHumSound))) {
        MoveLine(947);
        Value r;
        Builtin(self, other, r, builtin::audio_stop_sound, kHumSound);
    }
    MoveLine(951);
    Sound(self, other, kChimeSound);
    CountTheDeal(self, other, pn);
    BestFriendAchievement(self, other);
    MoveLine(981);
    // In the daily run a revive scores 30 points times the payer's daily_mp, so a multiplier of 2
    // adds 60.
    if (Eq(GetGlobal(var::run), kDailyRun)) {
        MoveLine(982);
        // Read by the controller's object: an element past the array's end
        // is 0, and no controller reads 0 and writes nowhere, neither an error.
        SetOf(kMainController, var::daily_score,
              GetOf(kMainController, var::daily_score) + kDailyPoints * GetOf(kMainController, var::daily_mp, pn));
    }
    MoveLine(986);
    SetGlobal(var::shop_do_nothing, 0);
}

// The offer at the block: the prompt while the player may pay, the payment
// on the take key.
void Offer(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    const int32_t takeButton = static_cast<int32_t>(Get(self, var::take_button));
    MoveLine(906);
    if (!AtTheIce(self, other)) {
        MoveLine(990);
        HidePrompt(takeButton);
        return;
    }
    const int32_t pn = Slot(Get(self, var::player_number));
    MoveLine(909);
    if (MayPay(self, pn) && Eq(Get(self, var::permission_ice_crack), 0)) {
        MoveLine(910);
        SetOf(takeButton, var::visible, 1);
        MoveLine(911);
        m.prompt_shown = 1;
        MoveLine(912);
        SetOf(kOutline, var::visible, 1);
    } else {
        MoveLine(914);
        HidePrompt(takeButton);
    }
    MoveLine(920);
    if (!Pressed(self)) return;
    MoveLine(921);
    const int32_t frozen = Slot(GetGlobal(var::player_to_revive));
    // The key is read even when the prompt is hidden, so MayPay is asked again here. The range
    // check must come before the p_lives read, and the waiting slot must really be at 0 lives;
    // otherwise the press costs nothing.
    if (frozen < 0 || frozen >= kSlots || !Eq(GetGlobal(var::p_lives, frozen), 0) || !MayPay(self, pn)) return;
    Pay(self, other, pn);
}

// The slot the payment kept; a crack wanted without a payment here keeps
// none, and revives the slot still waiting.
double KeptSlot(CInstance* self) {
    using namespace script;
    Value slot;
    if (Read(self, var::revive_slot.slot, *slot) && IsNumber(*slot)) return slot.Real();
    return GetGlobal(var::player_to_revive);
}

// The hero of the kept slot, or null when none plays.
CInstance* HeroOf(CInstance* self, CInstance* other, double slot) {
    using namespace script;
    CInstance* hero = nullptr;
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        // The walk goes on after a match, so the null test keeps the first hero found.
        if (!hero && Eq(Get(s, var::player_number), slot)) hero = s;
    });
    return hero;
}

// The payer's nut fills the partner to the maximum. Without it the partner gets the lives paid,
// capped at that maximum: a cost of 4 against a maximum of 3 gives 3. The payer's pn picks the
// nut, not the partner's number.
void Revive(CInstance* self, CInstance* other, CInstance* partner, int32_t pn) {
    using namespace script;
    MoveLine(1002);
    if (Eq(GetGlobal(var::inv_nut, pn), 1)) {
        MoveLine(1004);
        Set(partner, var::player_lives, Get(partner, var::player_lives_max));
        MoveLine(1005);
        Value r;
        effects::SendToItemsEffect(self, other, r,
                                   {.side = Get(self, var::story_id), .sprite = kNutPicture, .number = 0,
                                    .duration = 4 * QfSpeed(), .merge = 0});
    } else {
        MoveLine(1007);
        const double cost = Get(self, var::lives_cost);
        const double most = Get(partner, var::player_lives_max);
        MoveLine(Ge(most, cost) ? 1008 : 1010);
        Set(partner, var::player_lives, Ge(most, cost) ? cost : most);
    }
    MoveLine(1014);
    Set(partner, var::state, game::row::PlayerMoveState);
    MoveLine(1015);
    Set(partner, var::die_first_frame, 1);
}

void DestroyAll(CInstance* self, CInstance* other, int32_t object) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, object, [&] { effect_common::Destroy(s, o); });
}

// The block bursts: smoke in front of the payer, eight shards.
void Burst(CInstance* self, CInstance* other) {
    using namespace script;
    using effect_common::IrandomRange;
    // Smoke and shards are placed from the block's position, so without a block there is nothing
    // to burst.
    if (!Exists(self, other, kIce)) return;
    MoveLine(1027);
    const double puffs = IrandomRange(self, other, 11, 15);
    for (int32_t k = 0; Lt(k, puffs); ++k) {
        MoveLine(1028);
        const double dx = IrandomRange(self, other, -10, 7);
        const double dy = IrandomRange(self, other, -24, 0);
        const int32_t smoke = effect_common::Create(self, other, GetOf(kIce, var::x) + dx, GetOf(kIce, var::y) + dy,
                                                    -999, kSmoke);
        MoveLine(1029);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 0.4, 0.8));
        MoveLine(1030);
        // Replaces the -999 given at creation. Lower depths are drawn in front, so a payer at y
        // 200 gets smoke at -240.
        SetOf(smoke, var::depth, -Get(self, var::y) - 40);
        MoveLine(1031);
        SetOf(smoke, var::sprite_index,
              BuiltinReal(self, other, builtin::choose, kSmokeSprites[0], kSmokeSprites[1], kSmokeSprites[2]));
    }
    for (int32_t k = 0; k < 8; ++k) {
        MoveLine(1036);
        effect_common::Create(self, other, GetOf(kIce, var::x) - 1, GetOf(kIce, var::y) - 2, 0, kIcePart);
    }
}

// The penguin says the ice has cracked: the payer's partner jumps back in.
void Crack(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(997);
    if (!Eq(Get(self, var::permission_ice_crack), 1) || !Exists(self, other, kPenguin) ||
        !Eq(GetOf(kPenguin, var::shop_ice_crack), 1))
        return;
    MoveLine(999);
    // Cleared before the rest so that the crack happens once; left at 1, the next step would
    // revive and burst again while the penguin's signal stands.
    Set(self, var::permission_ice_crack, 0);
    MoveLine(1001);
    // With no hero playing in that slot only the revival is skipped; the block still bursts and
    // the offer still closes.
    if (CInstance* partner = HeroOf(self, other, KeptSlot(self)))
        Revive(self, other, partner, Slot(Get(self, var::player_number)));
    MoveLine(1018);
    // Closes the offer, since AtTheIce refuses -1. It has to follow KeptSlot, which may fall back
    // on this global.
    SetGlobal(var::player_to_revive, -1);
    MoveLine(1019);
    SetOf(kOutline, var::visible, 0);
    MoveLine(1020);
    // The block changes its sprite but is not destroyed, because Burst below still reads its
    // position.
    SetOf(kIce, var::sprite_index, kEmptyBlock);
    MoveLine(1023);
    DestroyAll(self, other, kTag);
    MoveLine(1024);
    DestroyAll(self, other, kTagShadow);
    Burst(self, other);
    MoveLine(1040);
    SetGlobal(var::ss_amp, 3.5);
    MoveLine(1041);
    SetGlobal(var::ss_f, 0.2);
    MoveLine(1044);
    Sound(self, other, kCrackSound);
}

}  // namespace move_shop_revive

// Crack is called whatever Offer did: once a player has paid, AtTheIce fails for that player and
// Offer returns early, yet the payer must still watch for the penguin's signal.
void ShopRevive(CInstance* self, CInstance* other, MoveLocals& m) {
    move_shop_revive::Offer(self, other, m);
    move_shop_revive::Crack(self, other);
}

}  // namespace player_states

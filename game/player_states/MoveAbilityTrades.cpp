// The abilities that trade what the player carries: the fuser melts the
// artefacts into a life, the absorber pulls the room's coins and hearts in.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kFuserX = game::object::o_ability_fuser_x;          // the mark of a refused fuse
constexpr int32_t kFuserAddHp = game::object::o_ability_fuser_add_hp;      // the fuse's glow
constexpr int32_t kGunView = game::object::o_gun_view;         // the floating icon
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kMainController = game::object::o_MainController;

constexpr double kGlowDepth = -3;   // the fuse's glow stays in front of the player...
constexpr double kMarkDepth = 3;    // ...the refusal's mark behind it
constexpr int32_t kAbilityAlarm = 2, kEffectAlarm = 7;

constexpr double kIconRise = 15;    // the icon floats this far above what it marks...
constexpr double kIconDepth = 10;   // ...and this far in front of it
constexpr double kHeartIcon = game::sprite::s_additional_hp_pop_up;
constexpr double kCoinIcon = game::sprite::s_status_bar_coin_icon;
constexpr double kIdolNotice = game::sprite::s_idol_picture;                   // the idol made a heart a maximum life
constexpr double kMonsterHeartNotice = game::sprite::s_monster_heart_picture;  // the monster heart took coins
constexpr double kHookNotice = game::sprite::s_grappling_hook_picture;         // the grappling hook hurt the partner
constexpr double kNoticeSeconds = 4;

constexpr double kFuseSound = game::sound::snd_move_ability_trades_fuse,
                 kRefusedSound = game::sound::snd_move_ability_trades_refused,
                 kAbsorbSound = game::sound::snd_move_ability_trades_absorb;
constexpr double kAbilityPriority = -14, kOwnPitch = -1;

constexpr double kDailyRun = 2;
constexpr double kEggSkin = 7;           // the hero that takes no hearts this way
constexpr double kIdolDraw = 99;         // the idol wins on a draw of 0 to 10 of 0 to 99
constexpr double kIdolWins = 10;
constexpr double kMostLives = 99;        // the idol raises the maximum only below this
constexpr double kBerserkLives = 15;     // a raise to this maximum or more earns the achievement
constexpr double kHeartPrice = 3;        // coins a heart costs with the monster heart
constexpr double kHookDirections = 360;  // the partner's hit comes from a whole degree of 0 to 360
constexpr int32_t kGoesOn = 901;         // where the move state goes on after every case

int32_t Id(double v) { return Real_ToInt32(v); }

// What instance_create_depth gave names an instance: -1 (an object missing
// from the data) would select the caller itself.
bool Made(double id) { return id >= 100000; }

void Sound(CInstance* self, CInstance* other, int32_t line, double sound) {
    MoveLine(line);
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kAbilityPriority, .pitch = kOwnPitch});
}

// An icon over `self` (the player, a coin or a heart) showing `sprite`
// (lines `line` and +1).
void Icon(CInstance* self, CInstance* other, int32_t line, double sprite) {
    using namespace script;
    MoveLine(line);
    const double view = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                    Get(self, var::y) - kIconRise, Get(self, var::depth) - kIconDepth, kGunView);
    MoveLine(line + 1);
    if (Made(view)) SetOf(Id(view), var::sprite_index, sprite);
}

// A notice of `sprite` in the player's lane of the items feed, for four
// seconds; `self` is whoever makes the call.
void Notice(CInstance* self, CInstance* other, CInstance* player, int32_t line, double sprite) {
    using namespace script;
    MoveLine(line);
    Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = Get(player, var::story_id), .sprite = sprite, .number = 0,
                                .duration = kNoticeSeconds * QfSpeed(), .merge = 0});
}

// The player holds one ability object at a time: the one in the slot goes
// (a stale id destroys nothing) and `object` takes its place at the player,
// in front of it until the player's step moves it where the slot says.

// The controller's gauge entry at story slot `s`, as its first live instance
// holds it, read as another instance's variable: 0 without a controller or
// for a slot its arrays do not reach (a third or fourth player's, in a
// tournament), so neither stops the fuse.
double GaugeEntry(CInstance* self, CInstance* other, const VariableRefEntry& v, int32_t s) {
    using namespace script;
    const double found = BuiltinReal(self, other, builtin::instance_find, kMainController, 0);
    return Made(found) ? GetOf(Id(found), v, s) : 0;
}

// The gauge of story slot `s` shows weight 0 again; a fill under way stops
// where it is, with its fill-up sound, and stays marked for the controller,
// which then finds nothing to fill.
void EmptyGauge(CInstance* self, CInstance* other, int32_t s) {
    using namespace script;
    MoveLine(639);
    SetOf(kMainController, var::artefact_weight_old, 0, s);
    MoveLine(640);
    SetOf(kMainController, var::artefact_w_level, 0, s);
    MoveLine(641);
    SetOf(kMainController, var::artefact_w_left, 0.1, s);
    MoveLine(644);
    if (!Eq(GaugeEntry(self, other, var::artefacts_weight_change, s), 1)) return;
    MoveLine(646);
    SetOf(kMainController, var::artefact_w_wait, 0, s);
    MoveLine(649);
    SetOf(kMainController, var::aw_lerp_time, 0, s);
    MoveLine(651);
    SetOf(kMainController, var::aw_filler, 0, s);
    MoveLine(652);
    SetOf(kMainController, var::aw_fill_timer, 0, s);
    MoveLine(655);
    Value r;
    Builtin(self, other, r, builtin::audio_stop_sound, GaugeEntry(self, other, var::artefact_fillup_sound, s));
    MoveLine(656);
    SetOf(kMainController, var::artefact_fillup_sound, -1, s);
}

// Player p's single artefacts go back to the pool, each once, in the order
// they were taken; the player's list is emptied.
void ReturnSingles(CInstance* self, CInstance* other, int32_t p) {
    using namespace script;
    Value r, entry;
    MoveLine(671);
    for (double i = 0;
         Lt(i, BuiltinReal(self, other, builtin::ds_list_size, GetGlobal(var::artefacts_singles_collected, p)));
         i += 1) {
        MoveLine(672);
        Builtin(self, other, entry, builtin::ds_list_find_value, GetGlobal(var::artefacts_singles_collected, p), i);
        MoveLine(674);
        const double pool = GetGlobal(var::artefacts_available);
        if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, pool, entry), -1)) {
            MoveLine(675);
            Builtin(self, other, r, builtin::ds_list_add, pool, entry);
        }
        MoveLine(671);
    }
    MoveLine(680);
    Builtin(self, other, r, builtin::ds_list_clear, GetGlobal(var::artefacts_singles_collected, p));
}

void Fuse(CInstance* self, CInstance* other, int32_t p) {
    using namespace script;
    EmptyGauge(self, other, Id(Get(self, var::story_id)));
    MoveLine(659);
    SetGlobal(var::artefacts_found, 0, p);
    MoveLine(660);
    SetGlobal(var::artefacts_weight, 0, p);
    MoveLine(661);
    {
        Value r;
        const double number = Get(self, var::player_number);
        combat::ResetArtefacts(self, other, r, {.first_player = number, .last_player = number});
    }
    // The player's own speed stays; what the artefacts made of it goes.
    MoveLine(662);
    Set(self, var::player_speed, 2 * GetGlobal(var::mp_player_speed, p));
    MoveLine(663);
    Set(self, var::player_acc, 0.4 * GetGlobal(var::mp_player_speed, p));
    MoveLine(664);
    Set(self, var::player_deacc, 0.15 * GetGlobal(var::mp_player_speed, p));
    MoveLine(666);
    if (Eq(GetGlobal(var::run), kDailyRun)) {
        MoveLine(667);
        SetOf(kMainController, var::daily_mp, 1, p);
    }
    ReturnSingles(self, other, p);
    MoveLine(683);
    if (Lt(Get(self, var::player_lives), Get(self, var::player_lives_max))) {
        MoveLine(684);
        Set(self, var::player_lives, Get(self, var::player_lives) + 1);
    }
    // The glow ends the effect itself when its animation is over.
    const double glow = SwapHeldObject(self, other, 688, kFuserAddHp);
    MoveLine(693);
    if (Made(glow)) SetOf(Id(glow), var::owner, double(self->id));
    HoldHeldObject(self, 694, kGlowDepth);
    Icon(self, other, 698, kHeartIcon);
    Sound(self, other, 702, kFuseSound);
}

// Nothing to fuse, or no life to gain: the mark for a second, and the
// ability back in a second instead of its cooldown.
void RefuseFuse(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(704);
    Set(self, var::delta_alarm, QfSpeed(), kAbilityAlarm);
    MoveLine(707);
    Set(self, var::delta_alarm, QfSpeed(), kEffectAlarm);
    SwapHeldObject(self, other, 709, kFuserX);
    HoldHeldObject(self, 714, kMarkDepth);
    Sound(self, other, 718, kRefusedSound);
}

// Every coin of the room, however far, into the player's purse.
void AbsorbCoins(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* s = self;
    CInstance* o = other;
    Value r;
    MoveLine(725);
    With(s, o, kCoin, [&] {
        Icon(s, o, 726, kCoinIcon);
        const int32_t n = Id(Get(o, var::player_number));
        MoveLine(729);
        SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, n) + 1, n);
        MoveLine(730);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) + 1, n);
        MoveLine(732);
        With(s, o, Id(Get(s, var::shadow)), [&] { Builtin(s, o, r, builtin::instance_destroy); });
        MoveLine(733);
        Builtin(s, o, r, builtin::instance_destroy);
    });
}

// One heart, `heart` as self and the player as other: a life, or with the
// idol's luck a maximum life; the monster heart's toll; whether the
// grappling hook passes it on to a live partner. Then the heart goes.
void AbsorbHeart(CInstance* heart, CInstance* player, double& partnerDamage) {
    using namespace script;
    CInstance* s = heart;
    CInstance* o = player;
    Value r;
    Icon(s, o, 745, kHeartIcon);
    const int32_t n = Id(Get(o, var::player_number));
    MoveLine(748);
    if (Eq(GetGlobal(var::inv_idol, n), 1) && Le(BuiltinReal(s, o, builtin::irandom, kIdolDraw), kIdolWins)) {
        MoveLine(750);
        if (Lt(Get(o, var::player_lives_max), kMostLives)) {
            MoveLine(751);
            Set(o, var::player_lives_max, Get(o, var::player_lives_max) + 1);
            MoveLine(752);
            if (Ge(Get(o, var::player_lives_max), kBerserkLives)) online::AchievementSetBerserk(s, o, r);
            Notice(s, o, o, 753, kIdolNotice);
        } else {
            MoveLine(755);
            Set(o, var::player_lives, Get(o, var::player_lives) + 1);
        }
    } else {
        MoveLine(758);
        Set(o, var::player_lives, Get(o, var::player_lives) + 1);
    }
    MoveLine(762);
    if (Eq(GetGlobal(var::artefact_monster_heart, n), 1)) {
        MoveLine(763);
        if (Gt(GetGlobal(var::inv_coins, n), 0)) {
            MoveLine(766);
            const double coins = GetGlobal(var::inv_coins, n);
            if (Ge(coins - kHeartPrice, 0)) {
                MoveLine(767);
                SetGlobal(var::inv_coins, coins - kHeartPrice, n);
                MoveLine(768);
                SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) - kHeartPrice, n);
            } else {
                // Fewer than the price: all of them.
                MoveLine(770);
                SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) - coins, n);
                MoveLine(771);
                SetGlobal(var::inv_coins, 0, n);
            }
            Notice(s, o, o, 774, kMonsterHeartNotice);
        }
    }
    // A partner id that names no live player is no partner.
    MoveLine(780);
    const double partner = Get(o, var::player_coop);
    if (Ne(partner, -1) && Eq(GetGlobal(var::artefact_grappling_hook, n), 1)) {
        MoveLine(781);
        if (Truth(BuiltinReal(s, o, builtin::instance_exists, Id(partner))) &&
            Gt(GetOf(Id(partner), var::player_lives), 0)) {
            MoveLine(782);
            partnerDamage += 1;
        }
    }
    MoveLine(786);
    With(s, o, Id(Get(s, var::shadow)), [&] { Builtin(s, o, r, builtin::instance_destroy); });
    MoveLine(787);
    Builtin(s, o, r, builtin::instance_destroy);
}

// While a heart lies in the room and a life is missing, the first live heart
// is taken; each one taken is gone at once, so the next pass finds the next.
void AbsorbHearts(CInstance* self, CInstance* other) {
    using namespace script;
    double partnerDamage = 0;
    MoveLine(737);
    MoveLine(738);
    if (!Eq(GetGlobal(var::artefact_nettle, Id(Get(self, var::player_number))), 0) ||
        Eq(Get(self, var::skin), kEggSkin))
        return;
    for (;;) {
        MoveLine(739);
        if (!Gt(BuiltinReal(self, other, builtin::instance_number, kHearth), 0)) break;
        MoveLine(741);
        if (!Lt(Get(self, var::player_lives), Get(self, var::player_lives_max))) {
            MoveLine(792);
            break;
        }
        MoveLine(742);
        const double heart = BuiltinReal(self, other, builtin::instance_find, kHearth, 0);
        MoveLine(744);
        bool taken = false;
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, Id(heart), [&] {
            AbsorbHeart(s, o, partnerDamage);
            taken = true;
        });
        // A heart the room counts but no pass can take would hold the step for ever.
        if (!taken) break;
    }
    MoveLine(798);
    if (!Gt(partnerDamage, 0)) return;
    MoveLine(799);
    Value r;
    const double direction = BuiltinReal(self, other, builtin::irandom, kHookDirections);
    combat::HitPlayer(self, other, r,
                      {.target = Get(self, var::player_coop), .damage = partnerDamage, .knock = 0, .fade = 0.1,
                       .direction = direction, .cause = -1, .killed_by_name = -1, .killed_by_sprite = -1,
                       .attacker = -1});
    Notice(self, other, self, 800, kHookNotice);
}

}  // namespace

// Case 10: with an artefact found and a life missing, every artefact of the
// player melts into one life; otherwise the use is refused.
void AbilityFuser(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(636);
    const int32_t p = Id(Get(self, var::player_number));
    if (Gt(GetGlobal(var::artefacts_found, p), 0) && Lt(Get(self, var::player_lives), Get(self, var::player_lives_max)))
        Fuse(self, other, p);
    else
        RefuseFuse(self, other);
    MoveLine(720);
    MoveLine(kGoesOn);
}

// Case 11: a living player takes the room's coins, then hearts while a life
// is missing; the sound plays however much was taken.
void AbilityAbsorber(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    MoveLine(723);
    if (Gt(Get(self, var::player_lives), 0)) {
        MoveLine(724);
        if (Eq(GetGlobal(var::artefact_small_wallet, Id(Get(self, var::player_number))), 0)) AbsorbCoins(self, other);
        AbsorbHearts(self, other);
    }
    Sound(self, other, 806, kAbsorbSound);
    MoveLine(807);
    MoveLine(kGoesOn);
}

}  // namespace player_states

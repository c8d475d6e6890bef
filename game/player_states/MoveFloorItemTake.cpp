// The move state's taking of a floor item: its action, the gun view, the
// artefact records and rewards, the sound, and the item gone.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/OnlineCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/Achievement.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Carries out the taking of one floor item, from its effect to its removal. TakeFloorItem runs the
// item's action first, then shows its outline, files it as an artefact or a plain item, lowers the
// level's count, plays a sound and destroys the item with its shadow. ArtefactRecords updates the
// totals before it calls the daily score and the rewards, which read them or the player's
// inventory. The item instance is read until the sound is chosen, so it has to be destroyed after
// that.
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kArtefactParticles = game::object::o_artefact_particles;
constexpr int32_t kMainController = game::object::o_MainController;
// These bounds split item numbers into classes: below 600 plain items, 600 to 799 guns, 800 to 999
// abilities, 1000 and up artefacts.
constexpr double kFirstGun = 600, kFirstAbility = 800, kFirstArtefact = 1000;
constexpr double kViewAbove = 15;     // the gun view shows over the player's head
constexpr double kViewInFront = 10;   // and in front of the item it came from
constexpr double kParticlesDepth = -999;
constexpr double kGreedArtefacts = 10;
constexpr double kGreedWeight = 9.1;
constexpr double kDailyRun = 2;
constexpr double kDailyPointsPerWeight = 100;
constexpr double kGoldenAwardPicture = game::sprite::s_golden_award_picture,
                 kFortuneCookiePicture = game::sprite::s_fortune_cookie_picture;
constexpr double kCookieCoins = 8, kCookieKeys = 2, kCookieHearts = 4;  // chances per cookie held
constexpr double kCookieSpeed = 3;
constexpr double kSoundPriority = 10;
constexpr double kGunSound = game::sound::snd_move_floor_item_take_gun,
                 kAbilitySound = game::sound::snd_move_floor_item_take_ability;

bool Exists(CInstance* self, CInstance* other, double id) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

void Notice(CInstance* self, CInstance* other, double picture) {
    using namespace script;
    Value r;
    effects::SendToItemsEffect(
        self, other, r,
        {.side = Get(self, var::story_id), .sprite = picture, .number = 0, .duration = 4 * QfSpeed(), .merge = 0});
}

void GreedAchievement(CInstance* self, CInstance* other) { achievement::SetGuarded(self, other, "ach_greed_level_10"); }

// The daily run scores the artefact by the multiplier its earlier artefacts
// earned, then earns the next one from the new total weight.
void DailyScore(CInstance* self, CInstance* other, CInstance* item, int32_t pn) {
    using namespace script;
    MoveLine(1720);
    // The controller holds both score and multiplier, so without a live one nothing is scored.
    if (!Eq(GetGlobal(var::run), kDailyRun) || !Exists(self, other, kMainController)) return;
    MoveLine(1722);
    // The weight is turned into whole points before the multiplier is applied: a weight of 0.25
    // gives 25 points, and a multiplier of 2 then adds 50 to the score.
    const double points = BuiltinReal(self, other, builtin::round, Get(item, var::item_weight) * kDailyPointsPerWeight);
    SetOf(kMainController, var::daily_score,
          GetOf(kMainController, var::daily_score) + points * GetOf(kMainController, var::daily_mp, pn));
    MoveLine(1725);
    // artefacts_weight already includes this artefact, because ArtefactRecords adds it before
    // calling here.
    SetOf(kMainController, var::daily_mp,
          online::SetDailyMP(self, other, {.weight = GetGlobal(var::artefacts_weight, pn)}), pn);
}

// A single artefact leaves the dropped list for the player's own.
void Single(CInstance* self, CInstance* other, CInstance* item, int32_t pn) {
    using namespace script;
    MoveLine(1729);
    if (!Eq(Get(item, var::item_single), 1)) return;
    Value r;
    const double number = Get(item, var::item_number);
    MoveLine(1730);
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::artefacts_singles_collected, pn), number);
    MoveLine(1731);
    const double dropped = GetGlobal(var::artefacts_singles_droped);
    // The position is searched for at the moment of deletion, since list positions shift as
    // entries go. One entry is removed, so a second copy of the same number would stay.
    Builtin(self, other, r, builtin::ds_list_delete, dropped,
            BuiltinReal(self, other, builtin::ds_list_find_index, dropped, number));
}

// The particles fly to the first screen place's meter for the player shown
// there, to the second for anyone else.
void Particles(CInstance* self, CInstance* other, CInstance* item) {
    using namespace script;
    MoveLine(1734);
    const int32_t particles = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth,
                                                               Get(item, var::x), Get(item, var::y),
                                                               kParticlesDepth, kArtefactParticles));
    MoveLine(1735);
    // The controller's existence is tested first because its story_ui_text is read next. With no
    // controller the particles go to the second place.
    const bool first = Exists(self, other, kMainController) &&
                       Eq(self->id, GetOf(kMainController, var::story_ui_text, 0));
    MoveLine(first ? 1736 : 1738);
    SetOf(particles, var::player, first ? 0 : 1);
}

void GoldenAward(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    MoveLine(1742);
    if (!Gt(GetGlobal(var::inv_golden_award, pn), 0)) return;
    MoveLine(1743);
    // The number of awards held is also the number of coins paid: 3 awards add 3 to both
    // coins_collected and inv_coins. Both must rise together, as a later loss of held coins is
    // subtracted from the collected total too.
    const double coins = GetGlobal(var::inv_golden_award, pn);
    MoveLine(1744);
    SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) + coins, pn);
    MoveLine(1745);
    SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, pn) + coins, pn);
    MoveLine(1747);
    Notice(self, other, kGoldenAwardPicture);
}

// Each cookie held adds to the chances of coins, keys and hearts thrown from
// where the artefact lay.
void FortuneCookie(CInstance* self, CInstance* other, CInstance* item, int32_t pn) {
    using namespace script;
    MoveLine(1751);
    if (!Gt(GetGlobal(var::inv_fortune_cookie, pn), 0)) return;
    MoveLine(1752);
    const double cookies = GetGlobal(var::inv_fortune_cookie, pn);
    MoveLine(1753);
    // A whole degree from 0 to 359, so 360 does not double the chance of 0.
    const double dir = BuiltinReal(self, other, builtin::irandom, 359);
    // The chances grow in step with the cookies held: two cookies give 16 for coins, 4 for keys
    // and 8 for hearts. Item, artefact and ability stay at 0.
    const double loot = combat::DropLoot(self, other,
                                         {.coin = kCookieCoins * cookies, .key = kCookieKeys * cookies,
                                          .heart = kCookieHearts * cookies, .item = 0, .artefact = 0, .ability = 0,
                                          .direction = dir, .speed = kCookieSpeed, .x = Get(item, var::x),
                                          .y = Get(item, var::y), .player = static_cast<double>(self->id)});
    MoveLine(1754);
    // The notice is shown only when the call reports a result above 0, so a throw without luck
    // passes silently.
    if (!Gt(loot, 0)) return;
    MoveLine(1755);
    Notice(self, other, kFortuneCookiePicture);
}

// Files an artefact in the player's grid column and raises the totals, then hands over to the
// score and reward helpers. Keep the totals first: the thresholds below and DailyScore count this
// artefact as already taken.
void ArtefactRecords(CInstance* self, CInstance* other, CInstance* item, int32_t pn) {
    using namespace script;
    Value r;
    MoveLine(1691);
    // A row past the grid's end is refused by the grid; the counts grow all the same.
    Builtin(self, other, r, builtin::ds_grid_set, GetGlobal(var::artefacts_grid), pn,
            GetGlobal(var::artefacts_found, pn), Get(item, var::item_number));
    MoveLine(1692);
    // Raised after the grid write, because the old count is the zero-based row of the new entry:
    // the first artefact goes to row 0.
    SetGlobal(var::artefacts_found, GetGlobal(var::artefacts_found, pn) + 1, pn);
    MoveLine(1693);
    SetGlobal(var::artefacts_weight, GetGlobal(var::artefacts_weight, pn) + Get(item, var::item_weight), pn);
    MoveLine(1694);
    // Unlike the counts above, this one has no player index and is shared by all players.
    SetGlobal(var::artefacts_collected, GetGlobal(var::artefacts_collected) + 1);
    MoveLine(1697);
    const double unlocks = GetGlobal(var::unlock_now);
    // With the count already raised, the tenth artefact is the one that qualifies. A search result
    // of -1 means the name is not listed yet, which keeps later artefacts from adding it twice.
    if (Ge(GetGlobal(var::artefacts_found, pn), kGreedArtefacts) &&
        Eq(BuiltinReal(self, other, builtin::ds_list_find_index, unlocks, "greed"), -1)) {
        MoveLine(1698);
        Builtin(self, other, r, builtin::ds_list_add, unlocks, "greed");
    }
    MoveLine(1702);
    // Tested on the running total, so once the weight reaches 9.1 the call is repeated for each
    // further artefact.
    if (Ge(GetGlobal(var::artefacts_weight, pn), kGreedWeight)) GreedAchievement(self, other);
    DailyScore(self, other, item, pn);
    Single(self, other, item, pn);
    Particles(self, other, item);
    GoldenAward(self, other, pn);
    FortuneCookie(self, other, item, pn);
}

void ItemRecord(CInstance* self, CInstance* other, CInstance* item, int32_t pn) {
    using namespace script;
    MoveLine(1760);
    // Guns and abilities leave here, so they get neither a grid entry nor a place in the count.
    if (!Lt(Get(item, var::item_number), kFirstGun)) return;
    MoveLine(1761);
    Value r;
    // The column is the player and the row is the count before it rises, as with the artefact
    // grid.
    Builtin(self, other, r, builtin::ds_grid_set, GetGlobal(var::list_items_grid), pn,
            GetGlobal(var::list_items_found, pn), Get(item, var::item_number));
    MoveLine(1762);
    SetGlobal(var::list_items_found, GetGlobal(var::list_items_found, pn) + 1, pn);
}

void TakeSound(CInstance* self, CInstance* other, double number) {
    using namespace script;
    MoveLine(1771);
    // The ability sound is the default and remains for 800 to 999. The order of the tests matters:
    // plain items must be caught before the gun test, which would also accept a number below 600.
    // So 750 gets the gun sound and 850 keeps the default.
    double sound = kAbilitySound;
    if (Ge(number, kFirstArtefact))
        sound = BuiltinReal(self, other, builtin::choose, 383, 384, 385);
    else if (Lt(number, kFirstGun))
        sound = BuiltinReal(self, other, builtin::choose, 380, 381, 382);
    else if (Lt(number, kFirstAbility))
        sound = kGunSound;
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSoundPriority, .pitch = -1});
}

}  // namespace

void TakeFloorItem(CInstance* self, CInstance* other, MoveLocals& m, CInstance* item) {
    using namespace script;
    // A null pointer or an item that no longer exists ends the take before anything is changed.
    // The null test has to come first because the id is read through the pointer.
    if (!item || !Exists(self, other, item->id)) return;
    const int32_t pn = static_cast<int32_t>(Get(self, var::player_number));
    MoveLine(1683);
    // The class of the take is the one the action was given.
    const double number = Get(item, var::item_number);
    Value r;
    // Runs before the records, so whatever it adds to the player's inventory already counts when
    // the golden award and the cookies are read.
    items::SwitchItemActions(self, other, r, {.item = number, .player = static_cast<double>(self->id), .flag = 0});
    MoveLine(1686);
    // Placed 15 pixels above the player, since y grows downward, but its depth comes from the
    // item, 10 lower so that it is drawn in front of it.
    const int32_t view = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_create_depth,
                                                          Get(self, var::x), Get(self, var::y) - kViewAbove,
                                                          Get(item, var::depth) - kViewInFront, kGunView));
    MoveLine(1687);
    SetOf(view, var::sprite_index, Get(item, var::outline_sprite));
    MoveLine(1689);
    if (Ge(number, kFirstArtefact))
        ArtefactRecords(self, other, item, pn);
    else
        ItemRecord(self, other, item, pn);
    // Whatever was taken, the level counts one artefact fewer to come.
    MoveLine(1766);
    // The test keeps the count from going below 0.
    if (Gt(GetGlobal(var::artefacts_in_level), 0)) {
        MoveLine(1767);
        SetGlobal(var::artefacts_in_level, GetGlobal(var::artefacts_in_level) - 1);
    }
    // The number is read again here, while the records were chosen by the value saved before the
    // action.
    TakeSound(self, other, Get(item, var::item_number));
    MoveLine(1786);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, item->id, [&] {
        MoveLine(1787);
        // The nested With needs its own copies: s must still be the item afterwards, because the
        // destroy that follows acts on s.
        CInstance* is = s;
        CInstance* io = o;
        // The shadow goes first, as its id is stored in the item.
        With(is, io, static_cast<int32_t>(Get(s, var::shadow)), [&] {
            Value d;
            Builtin(is, io, d, builtin::instance_destroy);
        });
        MoveLine(1788);
        Value d;
        Builtin(s, o, d, builtin::instance_destroy);
    });
    MoveLine(1791);
    // Forgets the remembered item, so its id is not carried into a later step.
    Set(self, var::nearest_item_old, -1);
    MoveLine(1794);
    // The button stays visible when a door or another prompt has claimed it this step; LevelDoors
    // sets both flags to 1 when it offers a door. The text below is hidden in either case.
    if (Eq(m.door_enter, 0) && Eq(m.prompt_shown, 0)) {
        MoveLine(1795);
        SetOf(static_cast<int32_t>(Get(self, var::take_button)), var::visible, 0);
    }
    MoveLine(1799);
    SetOf(static_cast<int32_t>(Get(self, var::take_button_text)), var::visible, 0);
}

}  // namespace player_states

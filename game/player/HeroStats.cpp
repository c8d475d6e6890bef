// A player's hero at creation: lives, speeds, the run-start modifiers, the
// hero's effects on the level, its sprites and sounds.
#include <cmath>
#include <cstdint>
#include <string>

#include "game/AbilitiesCalls.h"
#include "game/AimingCalls.h"
#include "game/CombatCalls.h"
#include "game/ItemsCalls.h"
#include "game/player/PlayerParts.h"

namespace player {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kHeartOffer = game::object::o_additional_hp_obj;
constexpr int32_t kHeroCountEntry = 4;  // collectibles_count's entry for the built-in heroes
constexpr double kHeartOfferDepth = 50;
constexpr double kBossLevel = 1;  // level_location

enum Hero : int32_t { kDuck, kPlatypus, kBluebird, kChicken, kParrot, kPenguin, kSeagull, kEgg, kEnigma, kSlacker };

// Tournament lives by settings_hearts.
constexpr double kTournamentLives[] = {1, 3, 5, 10, 25, 50, 99};

constexpr double kNoGun = -1;     // the run reset's pistol stays
constexpr double kPickedGun = -2;  // the enigma's random pick

// A built-in hero's run-start values on the first level of a run: lives,
// the story gun, and one modifier set to a value (per-player global, or a
// single global when `single`).
struct HeroStart {
    double lives, livesMax, gun;
    const VariableRefEntry* modifier;
    double value;
    bool single;
};
const HeroStart kHeroStarts[] = {
    {5, 5, 27, &var::mp_weapon_range, 0.5, false},     // duck: the drizzler
    {2, 2, 12, &var::inv_keys, 1, false},              // platypus: pistol_spec2
    {3, 4, kNoGun, nullptr, 0, false},                 // bluebird: 3 hearts of 4
    {4, 4, 26, &var::mp_weapon_range, 1.8, false},     // chicken: the swift
    {3, 3, 23, &var::mp_coin_possibility, 0.3, false}, // parrot: teeny_tiny_laser
    {4, 4, 29, &var::penguin_heart, 1, true},          // penguin: snowball_cannon
    {3, 3, 28, nullptr, 0, false},                     // seagull: the harpoon
    {1, 1, 25, &var::mp_give_damage, 2, false},        // egg: the toaster
    {2, 2, kPickedGun, &var::steal_gun, 1, true},      // enigma
    {4, 4, kNoGun, nullptr, 0, false},                 // slacker
};

// The index k (0 .. count-1) the value equals, as a switch matches its
// cases; -1 for none.
int32_t CaseOf(double value, int32_t count) {
    for (int32_t k = 0; k < count; ++k)
        if (script::Eq(value, k)) return k;
    return -1;
}

int32_t PlayerNumber(CInstance* self) { return static_cast<int32_t>(script::Get(self, var::player_number)); }

// A custom hero's value under prefix + suffix in custom_characters, as a
// number (the map holds texts of numbers).
double CustomValue(CInstance* self, CInstance* other, const std::string& prefix, const char* suffix) {
    using namespace script;
    Value map, key((prefix + suffix).c_str()), text, number;
    ReadGlobal(var::custom_characters.slot, *map);
    Builtin(self, other, text, builtin::ds_map_find_value, map, key);
    Builtin(self, other, number, builtin::real, text);
    return IsNumber(*number) ? number.Real() : 0.0;
}

using script::Round;

void BuiltInHeroStart(CInstance* self, CInstance* other, int32_t pn, int32_t hero) {
    using namespace script;
    if (hero < 0) return;
    const HeroStart& h = kHeroStarts[hero];
    Set(self, var::player_lives, h.lives);
    Set(self, var::player_lives_max, h.livesMax);
    if (h.gun == kPickedGun)
        SetGlobal(var::story_player_gun, abilities::PickEnigmaWeapon(self, other, {.weapon = -1}), pn);
    else if (h.gun != kNoGun)
        SetGlobal(var::story_player_gun, h.gun, pn);
    if (!h.modifier) return;
    if (h.single)
        SetGlobal(*h.modifier, h.value);
    else
        SetGlobal(*h.modifier, h.value, pn);
}

// The modifiers a custom hero's configuration sets, in the order they are read.
struct CustomModifier {
    const char* suffix;
    const VariableRefEntry* global;
};
const CustomModifier kCustomModifiers[] = {
    {"_mp_coins", &var::mp_coin_possibility},
    {"_mp_keys", &var::mp_key_possibility},
    {"_mp_hearts", &var::mp_health_possibility},
    {"_mp_items", &var::mp_item_possibility},
    {"_mp_artefacts", &var::mp_artefact_possibility},
    {"_mp_abilities", &var::mp_abilities_possibility},
    {"_mp_ability_cooldown", &var::mp_ability_cooldown},
    {"_mp_shop_price", &var::mp_shop_price},
    {"_mp_reload", &var::mp_reload_time},
    {"_mp_range", &var::mp_weapon_range},
    {"_mp_damage", &var::mp_give_damage},
};

void CustomHeroStart(CInstance* self, CInstance* other, int32_t pn, double number) {
    using namespace script;
    Value text;
    Builtin(self, other, text, builtin::string, number);
    const std::string k = text->GetStringText() ? text->GetStringText() : "";
    Set(self, var::player_lives, Round(self, other, CustomValue(self, other, k, "_hp")));
    Set(self, var::player_lives_max, Round(self, other, CustomValue(self, other, k, "_hp_max")));
    SetGlobal(var::story_player_gun, Round(self, other, CustomValue(self, other, k, "_weapon")), pn);
    // With no item instance (-4) the ability goes into the global ability
    // arrays of the player being made; the ability fields copy it later.
    const double ability = Round(self, other, CustomValue(self, other, k, "_ability")) + 800;
    Value r;
    items::SwitchItemActions(self, other, r, {.item = ability, .player = -4, .flag = 1});
    for (const CustomModifier& m : kCustomModifiers) SetGlobal(*m.global, CustomValue(self, other, k, m.suffix), pn);
    // The speeds were made with the run reset's speed modifier of 1: the
    // custom speed scales them as the formula does on later levels.
    SetGlobal(var::mp_player_speed, CustomValue(self, other, k, "_mp_speed"), pn);
    for (const VariableRefEntry* speed : {&var::player_speed, &var::player_acc, &var::player_deacc})
        Set(self, *speed, Get(self, *speed) * CustomValue(self, other, k, "_mp_speed"));
    SetGlobal(var::add_invincibility_time, CustomValue(self, other, k, "_add_inv_time"), pn);
}

// The bluebird's heart offer on a boss level: a dispenser for the player,
// with as many missing hearts as its coins pay for at this loop's price.
void HeartOffer(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    const double offer = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y),
                                     kHeartOfferDepth, kHeartOffer);
    SetOf(static_cast<int32_t>(offer), var::owner, Get(self, var::id));
    const double price = 5 + 5 * (GetGlobal(var::loop_number) - 1);
    const double missing = Get(self, var::player_lives_max) - Get(self, var::player_lives);
    const double coins = GetGlobal(var::inv_coins, pn);
    if (!Gt(missing, 0) || !Gt(coins, 0)) return;
    const double total = missing * price;
    if (Le(coins, total)) {
        // Whole-number division of the truncated values; the price is not 0
        // here, since coins above 0 exceed a total of 0.
        const auto whole = static_cast<int64_t>(std::trunc(coins)) / static_cast<int64_t>(std::trunc(price));
        if (whole > 0) SetOf(static_cast<int32_t>(offer), var::add, static_cast<double>(whole));
    } else {
        SetOf(static_cast<int32_t>(offer), var::add, missing);
    }
}

}  // namespace

void CreateSpeeds(CInstance* self, CInstance*, CreateLocals&) {
    using namespace script;
    const int32_t pn = PlayerNumber(self);
    const double m = GetGlobal(var::mp_player_speed, pn) * GetGlobal(var::artefact_mp_player_speed, pn);
    Set(self, var::player_speed, 2 * m);
    Set(self, var::player_acc, 0.4 * m);
    Set(self, var::player_deacc, 0.15 * m);
}

void CreateLives(CInstance* self, CInstance* other, CreateLocals& c) {
    using namespace script;
    const int32_t pn = PlayerNumber(self);
    if (!c.story) {
        const int32_t hearts = CaseOf(GetGlobal(var::settings_hearts), 7);
        if (hearts < 0) return;
        Set(self, var::player_lives, kTournamentLives[hearts]);
        Set(self, var::player_lives_max, kTournamentLives[hearts]);
        return;
    }
    const double skin = GetGlobal(var::set_player_skin, pn);
    if (Ne(GetGlobal(var::p_lives, pn), -1)) {
        // A later level: the lives carried; the enigma's gun changes each level.
        Set(self, var::player_lives, GetGlobal(var::p_lives, pn));
        Set(self, var::player_lives_max, GetGlobal(var::p_lives_max, pn));
        if (Eq(skin, kEnigma)) {
            SetGlobal(var::story_player_gun,
                      abilities::PickEnigmaWeapon(self, other, {.weapon = GetGlobal(var::story_player_gun, pn)}), pn);
            SetGlobal(var::steal_gun, 1);
        }
        return;
    }
    const double builtIns = GetOf(kController, var::collectibles_count, kHeroCountEntry);
    if (Lt(skin, builtIns))
        BuiltInHeroStart(self, other, pn, CaseOf(skin, kSlacker + 1));
    else
        CustomHeroStart(self, other, pn, skin - builtIns);
}

void CreateSkin(CInstance* self, CInstance* other, CreateLocals&) {
    using namespace script;
    static const VariableRefEntry* const kSounds[] = {
        &var::sound_hit1, &var::sound_hit2, &var::sound_hit3, &var::sound_die, &var::sound_enter_through_door,
        &var::sound_jumps_out_hatch, &var::sound_landing_hatch};
    Set(self, var::skin, GetGlobal(var::set_player_skin, PlayerNumber(self)));
    Value r;
    aiming::SwitchSkins(self, other, r, {.ignore_lock = 1});
    const double skin = Get(self, var::skin);
    for (int32_t kind = 0; kind < 7; ++kind) {
        combat::ReturnCharSound(self, other, r, {.hero = skin, .kind = kind});
        if (r->Kind() == kKindUnset) r.SetReal(0);
        Write(self, kSounds[kind]->slot, r.Get());
    }
}

void CreateHeroLevelEffects(CInstance* self, CInstance* other, CreateLocals& c) {
    using namespace script;
    if (!c.story || !Gt(Get(self, var::player_lives), 0)) return;
    switch (CaseOf(Get(self, var::skin), kSlacker + 1)) {
        case kPlatypus:
            SetGlobal(var::level_with_platytpus, 1);
            break;
        case kBluebird:
            if (Eq(GetGlobal(var::level_location), kBossLevel)) HeartOffer(self, other, PlayerNumber(self));
            break;
        case kChicken:
            SetGlobal(var::level_with_chicken, 1);
            break;
        case kPenguin:
            SetGlobal(var::level_with_penguin, 1);
            SetGlobal(var::penguin_id, Get(self, var::id));
            break;
        case kSeagull:
            SetGlobal(var::level_with_seagull, 1);
            SetGlobal(var::seagull_id, Get(self, var::id));
            break;
        default:
            break;
    }
}

void CreateHeroPassives(CInstance* self, CInstance*, CreateLocals& c) {
    using namespace script;
    const double skin = Get(self, var::skin);
    Set(self, var::passive_cooldown_mp, c.story && Eq(skin, kParrot) ? 0.6 : 1);
    Set(self, var::spawn_black_fire, !c.story && Eq(skin, kEnigma) ? 1 : 0);
}

}  // namespace player

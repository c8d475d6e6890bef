// The loading pass's way into a level, around the level generator: a
// tournament round's area, then the generator made and the level's mode set
// up (the enemies' damage and a challenge's rules, the enemy count, the HUD's
// player order and weight display, a tournament's mode title).
#include <cstdint>
#include <cstring>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr double kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kItemsEffect = game::object::o_items_effect;
constexpr double kEnemy = game::object::o_Enemy;
constexpr double kEnemyStatic = game::object::o_EnemyStatic;
constexpr double kGeneratorX = 16;
constexpr double kGeneratorY = 16;

constexpr double kRandomArea = 6;     // settings_area: an area drawn from maps_list
constexpr double kChallengeRun = 3;   // run
constexpr double kStealGunChallenge = 0;
constexpr double kSplinterChallenge = 2;

// The maps_list letters of areas 0 to 5.
constexpr const char* kAreaLetters[6] = {"A", "B", "C", "D", "E", "F"};

// The tournament modes' title keys, by mode 0 to 4.
constexpr const char* kModeKeys[5] = {"deathmatch", "one_gun", "drop_hearts", "skull_keeper", "hunting"};

// The area a maps_list entry names, or -1 for anything else (an empty list
// reads as undefined).
int32_t AreaOfLetter(const ScriptValue& entry) {
    if (entry.Kind() != kKindString) return -1;
    const char* text = entry.GetStringText();
    if (!text) return -1;
    for (int32_t area = 0; area < 6; ++area)
        if (std::strcmp(text, kAreaLetters[area]) == 0) return area;
    return -1;
}

// The artefact weight of the player shown in HUD slot `slot`, into that
// slot's weight display.
void WeightDisplay(CInstance* self, CInstance* other, int32_t slot) {
    using namespace script;
    const double id = Get(self, var::story_ui_text, slot);
    const double number = GetOf(int32_t(id), var::player_number);
    Value r;
    combat::ArtefactWeightCalc(self, other, r,
                               {.display_index = slot, .weight = GetGlobal(var::artefacts_weight, int32_t(number))});
}

}  // namespace

void TournamentArea(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    const double setting = GetGlobal(var::settings_area);
    if (!Eq(setting, kRandomArea)) {
        SetGlobal(var::world_number, setting);
    } else {
        // The engine's generator: a round's area need not repeat for a seed.
        // The shuffled order stays for the next round to shuffle again.
        Value list, r, entry;
        ReadGlobal(var::maps_list.slot, *list);
        Builtin(self, other, r, builtin::ds_list_shuffle, list);
        Builtin(self, other, entry, builtin::ds_list_find_value, list, 0);
        const int32_t area = AreaOfLetter(entry.Get());
        if (area >= 0) SetGlobal(var::world_number, area);
    }
    if (Eq(GetGlobal(var::round_current), 1)) locals.musicRestart = 1;
}

void CreateLevel(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    Value r;
    // The story steps belong to the pass's story branch, so they follow the
    // same test as the branch.
    if (Eq(GetGlobal(var::t_on), 0)) {
        // Barbed wire only ever raises the enemies' damage.
        const double base = GetGlobal(var::mp_enemies_damage_main);
        SetGlobal(var::mp_enemies_damage, Gt(locals.barbedWireFactor, 1) ? base * locals.barbedWireFactor : base);
        if (Eq(GetGlobal(var::run), kChallengeRun)) {
            const double challenge = GetGlobal(var::challenge);
            if (Eq(challenge, kStealGunChallenge))
                SetGlobal(var::steal_gun, 1);
            else if (Eq(challenge, kSplinterChallenge))
                SetGlobal(var::artefact_splinter_found, GetGlobal(var::world_number));
        }
    }

    // The generator builds the whole level inside its Create and reports the
    // pass complete there; everything below sees the finished level.
    Builtin(self, other, r, builtin::instance_create_depth, kGeneratorX, kGeneratorY, 0, kLevelGenerator);

    const double enemies = BuiltinReal(self, other, builtin::instance_number, kEnemy) +
                           BuiltinReal(self, other, builtin::instance_number, kEnemyStatic);
    SetGlobal(var::enemies_count, enemies);
    SetGlobal(var::enemies_count_level_start, enemies);
    SetGlobal(var::level_with_platytpus_spawn, 0);

    if (Eq(GetGlobal(var::t_on), 0)) {
        // The HUD shows the present players in the order of their numbers,
        // absent numbers leaving no gap.
        const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
        int32_t slot = 0;
        for (const VariableRefEntry* v : ids) {
            const double id = Get(self, *v);
            if (Eq(id, -1)) continue;
            Set(self, var::story_ui_text, id, slot);
            SetOf(int32_t(id), var::story_id, slot);
            ++slot;
        }
        if (Gt(GetGlobal(var::items_effect), 0))
            Builtin(self, other, r, builtin::instance_create_depth, 0, 0, 0, kItemsEffect);
        WeightDisplay(self, other, 0);
        if (Gt(GetGlobal(var::players), 1)) WeightDisplay(self, other, 1);
    }

    if (Eq(GetGlobal(var::t_on), 1)) {
        const double mode = GetGlobal(var::tournament);
        for (int32_t m = 0; m < 5; ++m) {
            if (!Eq(mode, m)) continue;
            Value texts, title;
            ReadGlobal(var::lan_map.slot, *texts);
            Builtin(self, other, title, builtin::ds_map_find_value, texts, kModeKeys[m]);
            WriteGlobal(var::level_text_mode.slot, title.Get());
            break;
        }
    }
}

}  // namespace runstate

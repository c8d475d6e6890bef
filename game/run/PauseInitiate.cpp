// The start of a pause: the game is frozen, the pause sound plays, and the
// texts and tables the pause overlay shows are filled once - banner, item
// overflow counts and weapon stats in a normal run, mode, round, area and
// portraits in a tournament - before the pause menu is built. Runs on the
// controller; its callers have checked that a pause may start.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/CollectionLogCalls.h"
#include "game/GameMediaRefs.h"
#include "game/PlayerSelectCalls.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"
#include "game/run/PlayerSlots.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr int32_t kInventoryItemObject = game::object::o_menu_inventory_item;
constexpr double kInventoryItemDepth = 1000;
constexpr double kPauseSound = game::sound::snd_pause_initiate;
constexpr double kPauseSoundPriority = 10;
constexpr double kWeaponCategory = 3;  // the collection log's weapons
constexpr int32_t kWeaponStats = 5;    // bullets, damage, reload, distance, speed
// An index into collectibles_count, not a count itself: the element it picks holds how many skins
// are built in.
constexpr int32_t kBuiltinCharacterCount = 4;  // collectibles_count element
constexpr int32_t kAreas = 6;
constexpr double kLanguageTurkish = 3;
constexpr double kLanguageChinese = 6;
constexpr double kLanguageJapanese = 10;

// The position is world_number, so the order is fixed: 2 gives "red_forest_short". kAreaKeys below
// must keep the same order.
constexpr const char* kAreaShortKeys[kAreas] = {"swamp_short",     "graveyard_short", "red_forest_short",
                                                "dry_lakes_short", "dungeon_short",   "rift_short"};
constexpr const char* kAreaKeys[kAreas] = {"swamp", "graveyard", "red_forest", "dry_lakes", "dungeon", "rift"};
// The position is the global tournament setting. kSkullKeeperMode must stay the position of
// "skull_keeper" in this list.
constexpr const char* kModeKeys[] = {"deathmatch", "one_gun", "drop_hearts", "skull_keeper", "hunting"};
constexpr int32_t kSkullKeeperMode = 3;
// settings_rounds 0 to 4: the rounds in all, bare and with the leading blank
// of the default wording.
constexpr const char* kRoundTotals[] = {"1", "2", "3", "5", "10"};
// The default wording joins the total straight after the "of" text, so the blank has to come from
// here. The Chinese and Japanese wordings use the bare table.
constexpr const char* kRoundTotalsSpaced[] = {" 1", " 2", " 3", " 5", " 10"};
// The built-in characters' portrait sprites by skin.
constexpr game::SpriteIndex kPortraits[] = {game::sprite::s_duck_portrait,     game::sprite::s_platypus_portrait,
                                            game::sprite::s_bluebird_portrait, game::sprite::s_chicken_portrait,
                                            game::sprite::s_parrot_portrait,   game::sprite::s_penguin_portrait,
                                            game::sprite::s_seagull_portrait,  game::sprite::s_egg_portrait,
                                            game::sprite::s_enigma_portrait,   game::sprite::s_slacker_portrait};

// The index k (0 .. count-1) that the value equals, as a switch matches
// its cases; -1 for none.
int32_t CaseOf(double value, int32_t count) {
    // Nothing is rounded: 2.5 matches no case and gives -1, as does a value at or above count.
    // Callers take -1 as "leave the text or portrait as it was".
    for (int32_t k = 0; k < count; ++k)
        if (script::Eq(value, k)) return k;
    return -1;
}

// The live instance a value names, or none: the players the overlay reads
// may be gone or never made, and then their row is left as it was.
CInstance* LiveInstance(const ScriptValue& v) {
    // The kind is tested before the conversion, so text or undefined ends here as "none".
    if (!script::IsNumber(v)) return nullptr;
    const double id = ScriptValue_ToReal(v);
    // Written as a negated range so that NaN fails too. The upper bound keeps the cast to int32_t
    // below within its range.
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* instance = InstanceHash::Find(static_cast<int32_t>(id));
    // An instance that is marked or deactivated can still be found by its id, so being found is
    // not enough to count as live.
    return instance && !instance->IsMarked() && !instance->IsDeactivated() ? instance : nullptr;
}

// Element i of self's array variable as a live instance, or none (also when
// the variable holds no array).
CInstance* LiveElement(CInstance* self, const VariableRefEntry& v, int32_t i) {
    script::Value whole, element;
    script::Read(self, v.slot, *whole);
    // The whole variable is read first, so that an element is asked for only when there is an
    // array to index.
    if (whole->Kind() != kKindArray) return nullptr;
    if (!script::Read(self, v.slot, *element, i)) return nullptr;
    return LiveInstance(element.Get());
}

using script::Join;
using script::LanguageText;
using script::NumberText;

// Columns 1 and 2 of a pause_player row: what the player found beyond the
// icons shown, never below 0.
void OverflowRow(CInstance* self, CInstance* player, int32_t row, double shown) {
    using namespace script;
    // Column 0 holds the instance id, not the player number. PagePlayerNumber and OpenPlayerPage
    // go from this id to the player's player_number.
    Set(self, var::pause_player, player->id, Element(row, 0));
    const auto n = static_cast<int32_t>(Get(player, var::player_number));
    // With 6 shown, 8 found gives 2 and 4 found gives 0. PauseEntryDescription adds the strip
    // cursor to this column to pick the grid cell, so the 8 entries start at cell 2 and the window
    // ends on the newest cell, 7.
    Set(self, var::pause_player, std::max(0.0, GetGlobal(var::list_items_found, n) - shown), Element(row, 1));
    Set(self, var::pause_player, std::max(0.0, GetGlobal(var::artefacts_found, n) - shown), Element(row, 2));
}

// Element i of the five weapon stat arrays from the held weapon of joined
// player i; a missing player leaves them.
void WeaponStats(CInstance* self, CInstance* other, int32_t i) {
    using namespace script;
    // The position in this table is also sent as .stat to GetCollectibleInfo, so reordering it
    // would put one stat's value into another's array.
    static const VariableRefEntry* const stats[kWeaponStats] = {&var::pause_weapon_bullets, &var::pause_weapon_damage,
                                                                &var::pause_weapon_reload, &var::pause_weapon_distance,
                                                                &var::pause_weapon_speed};
    // The joined players are taken from the story_ui_text array, unlike the item pages, which
    // start from the first o_Player instance.
    CInstance* player = LiveElement(self, var::story_ui_text, i);
    if (!player) return;
    // The log's weapon entries stand by log number, which is not the weapon
    // id for every gun (the toaster, swift and drizzler), so the box asks by it.
    const double entry = collection_log::WeaponLogNumber(self, other, {.weapon = Get(player, var::gun)});
    Value info;
    for (int32_t k = 0; k < kWeaponStats; ++k) {
        collection_log::GetCollectibleInfo(self, other, info, {.category = kWeaponCategory, .entry = entry, .stat = k});
        Write(self, stats[k]->slot, info.Get(), i);
    }
}

// Fills the pause pages first, then the level, seed and time banners, then the weapon stats. The
// time banner reads game_time_ongoing, so the caller must have banked the running stretch before
// this runs.
void NormalContent(script::Frame& frame, CInstance* self, CInstance* other) {
    using namespace script;
    const bool several = Gt(GetGlobal(var::players), 1);
    frame.Line(9);
    // These are the window widths that PauseNavigation.cpp keeps as kPageWindow and
    // kOnePlayerWindow. They must change together, or the cursor limit on short strips no longer
    // fits what is shown.
    const double shown = several ? 6 : 13;
    Set(self, var::pause_max_items, shown);
    frame.Line(10);
    Value first;
    Builtin(self, other, first, builtin::instance_find, kPlayerObject, 0);
    // instance_find gives noone when there is no player. Then neither row is written, as the
    // partner is reached only through the first player.
    if (CInstance* player = LiveInstance(first.Get())) {
        OverflowRow(self, player, 0, shown);
        if (several) {
            Value coop;
            Read(player, var::player_coop.slot, *coop);
            if (CInstance* partner = LiveInstance(coop.Get())) OverflowRow(self, partner, 1, shown);
        }
    }
    // Depth 0 is the top menu. OpenPlayerPage acts only at this depth, and VerticalMove uses it to
    // choose between moving the menu cursor and switching strips.
    Set(self, var::pause_index_depth, 0);
    Set(self, var::pause_player_select, 0);

    frame.Line(11);
    const double world = GetGlobal(var::world_number);
    // The blank stays when world_number is outside 0 to 5.
    Value areaShort(" ");
    if (const int32_t area = CaseOf(world, kAreas); area >= 0) LanguageText(self, other, kAreaShortKeys[area], areaShort);

    frame.Line(12);
    const double location = GetGlobal(var::level_location);
    Value level(" ");
    if (Eq(location, 1)) {
        LanguageText(self, other, "boss", level);
    } else if (Eq(location, 2)) {
        LanguageText(self, other, "shop", level);
    } else if (Eq(location, 3)) {
        // The tutorial flag wins when level_hidden is set as well.
        const char* key = Ne(GetGlobal(var::tutorial), 0)       ? "tutorial"
                          : Ne(GetGlobal(var::level_hidden), 0) ? "secret_level"
                                                                : "locked_level";
        LanguageText(self, other, key, level);
    } else {
        Value chunk;
        // World and level count from 0 but are shown from 1: world_number 1 with level_number 2
        // gives "2-3". This branch takes location 0 and also any value other than 1, 2 or 3.
        NumberText(self, other, world + 1, level);
        Join(level, "-");
        NumberText(self, other, GetGlobal(var::level_number) + 1, chunk);
        Join(level, chunk.Get());
    }
    // Only location 0 gets the area name in front. Boss, shop and the special levels show their
    // own text alone.
    if (Eq(location, 0)) {
        Value banner;
        banner->CopyFrom(areaShort.Get());
        Join(banner, " ");
        Join(banner, level.Get());
        Write(self, var::menu_banner_level.slot, banner.Get());
    } else {
        Write(self, var::menu_banner_level.slot, level.Get());
    }

    frame.Line(13);
    // Daily and challenge runs show their name in place of the seed; any other run value shows the
    // seed as text.
    const double run = GetGlobal(var::run);
    Value kind;
    if (Eq(run, 2)) {
        LanguageText(self, other, "daily_run", kind);
    } else if (Eq(run, 3)) {
        LanguageText(self, other, "challenge", kind);
    } else {
        Value seed;
        ReadGlobal(var::seed.slot, *seed);
        run::ConvertSeedToText(self, other, kind, {.seed = seed});
    }
    Write(self, var::menu_banner_seed.slot, kind.Get());

    frame.Line(14);
    // The clock counts microseconds. 3725900000 becomes t = 3725, then s = 5, m = 2 (125 / 60,
    // cut) and h = 1, shown as "1:02:05".
    const double t = std::floor(GetGlobal(var::game_time_ongoing) / 1000000.0);
    const double s = std::fmod(t, 60);
    const double m = std::trunc(std::fmod(t, 3600) / 60);
    const double h = std::trunc(t / 3600);
    Value clock, chunk;
    NumberText(self, other, h, clock);
    Join(clock, ":");
    // Minutes and seconds are padded to two digits. Hours are not, and they do not wrap after a
    // day.
    if (Lt(m, 10)) Join(clock, "0");
    NumberText(self, other, m, chunk);
    Join(clock, chunk.Get());
    Join(clock, ":");
    if (Lt(s, 10)) Join(clock, "0");
    NumberText(self, other, s, chunk);
    Join(clock, chunk.Get());
    Write(self, var::menu_banner_time.slot, clock.Get());

    frame.Line(15);
    WeaponStats(self, other, 0);
    frame.Line(16);
    // With one player, element 1 of the stat arrays is not touched.
    if (several) WeaponStats(self, other, 1);
}

// Writes the mode, round and area texts and then one portrait per occupied slot. A setting that
// matches no case leaves its text as it was. The pause_player rows are not filled here, so menu
// code must not look up a page's player in a tournament.
void TournamentContent(script::Frame& frame, CInstance* self, CInstance* other) {
    using namespace script;
    frame.Line(17);
    const double language = GetGlobal(var::lan_number);
    const int32_t mode = CaseOf(GetGlobal(var::tournament), 5);
    if (mode >= 0) {
        Value name;
        // Turkish takes a shorter text for this one mode and the common key for the others.
        const bool shortKey = mode == kSkullKeeperMode && Eq(language, kLanguageTurkish);
        LanguageText(self, other, shortKey ? "skull_keeper_short" : kModeKeys[mode], name);
        Write(self, var::menu_banner_t_mode.slot, name.Get());
    }

    frame.Line(18);
    Value round, text, chunk;
    // The round goes in as it stands, without the 1 that world and level numbers get.
    NumberText(self, other, GetGlobal(var::round_current), round);
    const int32_t total = CaseOf(GetGlobal(var::settings_rounds), 5);
    // Turkish puts the number before the word and shows no total, so this text is written even
    // when settings_rounds matches no case.
    if (Eq(language, kLanguageTurkish)) {
        text->CopyFrom(round.Get());
        Join(text, " ");
        LanguageText(self, other, "round", chunk);
        Join(text, chunk.Get());
        Write(self, var::menu_banner_t_rounds.slot, text.Get());
    } else if (total >= 0) {
        // Three texts enclose the two numbers with no blanks added here: beginning, round, middle,
        // total, ending. A settings_rounds of 3 gives the total "5".
        if (Eq(language, kLanguageChinese)) {
            LanguageText(self, other, "tournament_rounds_beginning", text);
            Join(text, round.Get());
            LanguageText(self, other, "tournament_rounds", chunk);
            Join(text, chunk.Get());
            Join(text, kRoundTotals[total]);
            LanguageText(self, other, "tournament_rounds_ending", chunk);
            Join(text, chunk.Get());
        } else if (Eq(language, kLanguageJapanese)) {
            // Here only the word and the round number are parted by a blank; the "of" text and the
            // total follow directly.
            LanguageText(self, other, "round", text);
            Join(text, " ");
            Join(text, round.Get());
            LanguageText(self, other, "of", chunk);
            Join(text, chunk.Get());
            Join(text, kRoundTotals[total]);
        } else {
            // For round 2 with settings_rounds 3 the parts are the round word, " ", "2", " ", the
            // "of" text and " 5".
            LanguageText(self, other, "round", text);
            Join(text, " ");
            Join(text, round.Get());
            Join(text, " ");
            LanguageText(self, other, "of", chunk);
            Join(text, chunk.Get());
            Join(text, kRoundTotalsSpaced[total]);
        }
        Write(self, var::menu_banner_t_rounds.slot, text.Get());
    }

    frame.Line(19);
    // A tournament has no level number, so the full area name takes the banner variable that a
    // normal run fills with its level text.
    if (const int32_t area = CaseOf(GetGlobal(var::world_number), kAreas); area >= 0) {
        Value name;
        LanguageText(self, other, kAreaKeys[area], name);
        Write(self, var::menu_banner_level.slot, name.Get());
    }

    frame.Line(20);
    const double builtins = Get(self, var::collectibles_count, kBuiltinCharacterCount);
    for (int32_t i = 0; i < runstate::kPlayerSlots; ++i) {
        const double p = Get(self, runstate::SlotVariable(i));
        // -1 marks an empty slot; it must be skipped before the value is used as an instance id.
        if (Eq(p, -1)) continue;
        const double skin = GetOf(static_cast<int32_t>(p), var::skin);
        if (Lt(skin, builtins)) {
            // The limit comes from the table's own size, so a built-in skin without an entry there
            // keeps the slot's earlier portrait instead of reading past the end.
            const int32_t k = CaseOf(skin, static_cast<int32_t>(std::size(kPortraits)));
            if (k >= 0) Set(self, var::menu_pause_skin, kPortraits[k], i);
            continue;
        }
        Value key, characters, sprite;
        // Custom skins are numbered on from the built-in ones. If there were 10 built in, skin 12
        // would look up "2_tournament" in the custom_characters map.
        NumberText(self, other, skin - builtins, key);
        Join(key, "_tournament");
        ReadGlobal(var::custom_characters.slot, *characters);
        Builtin(self, other, sprite, builtin::ds_map_find_value, characters, key);
        Write(self, var::menu_pause_skin.slot, sprite.Get(), i);
    }
}

}  // namespace

// Freezes the game, sets the menu cursor, banks the run time, then fills the texts and builds the
// menu. It must run once per pause: game_time_start is not moved here, so a second run would add
// the same stretch of time again.
ScriptValue* tsl_Script_GamePauseInitiate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // This has to come before the pause sound, which would otherwise be paused with the rest.
    // Continue resumes the paused sounds when the menu closes.
    Builtin(self, other, r, builtin::audio_pause_all);
    frame.Line(2);
    SetGlobal(var::paused, 1);
    SetGlobal(var::popup_content, 0);
    frame.Line(3);
    const bool tournament = Ne(GetGlobal(var::t_on), 0);
    if (!tournament) {
        if (Lt(GetGlobal(var::players), 2)) {
            // The cursor starts on the continue entry, so an immediate confirm goes back to the
            // game: 2 with one player, where 0 and 1 are the item and artefact strips, 1 with
            // several, and 0 in a tournament. PauseConfirm works out the same numbers and must
            // agree.
            SetGlobal(var::popup_index, 2);
        } else {
            SetGlobal(var::popup_index, 1);
            // Both players' strip cursors go back to the first entry, and popup_v_index 1 selects
            // the artefact strip.
            SetGlobal(var::popup_h2_index, 0, 0);
            SetGlobal(var::popup_h2_index, 0, 1);
            SetGlobal(var::popup_v_index, 1);
        }
    } else {
        SetGlobal(var::popup_index, 0);
    }
    SetGlobal(var::popup_h_index, 0);
    frame.Line(4);
    settings::PlaySound(self, other, r,
                        {.sound = kPauseSound, .priority = kPauseSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(5);
    Set(self, var::play_unpause_sound, 0);
    frame.Line(6);
    const double now = BuiltinReal(self, other, builtin::get_timer);
    // With 60000000 banked, a start at 5000000 and the timer at 8000000, the total becomes
    // 63000000. NormalContent reads this total for the time banner.
    SetGlobal(var::game_time_ongoing, GetGlobal(var::game_time_ongoing) + (now - GetGlobal(var::game_time_start)));
    frame.Line(7);
    // PauseEntryDescription uses this object to turn an item number into its name and text, and
    // gives up when none exists. One left from an earlier pause is used again.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kInventoryItemObject)))
        Builtin(self, other, r, builtin::instance_create_depth, 0, 0, kInventoryItemDepth, kInventoryItemObject);
    frame.Line(8);
    if (!tournament)
        NormalContent(frame, self, other);
    else
        TournamentContent(frame, self, other);
    frame.Line(21);
    // Comes last, when the cursor, the pages and the texts are all set. RebuildPopup makes the
    // same call after a vertical move.
    player_select::PopupContent(self, other, r);
    return result;
}

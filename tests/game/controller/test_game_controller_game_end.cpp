// The controller's Game End through the real start-up: the last save comes
// first and sees every structure alive and filled; then the structures, the
// custom characters' added sprites and streams, the loading surface and the
// custom map lists are freed, the game's own fallbacks kept; a game closed
// before its first state, or holding handles that name nothing, ends cleanly.
// Each run has a save area of its own.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/object/VariableAccess.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace controller_game_end {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;
namespace builtin = game::builtin;
constexpr double kMap = 1, kList = 2, kGrid = 5;

struct Held {
    const char* name;
    const VariableRefEntry* v;
    double type;
    int32_t entries;  // 0: the global; n: its entries 0 .. n-1
    bool fromFirstState;  // made by the first state, not by the creation
};
const Held kHeld[] = {
    {"artefacts_grid", &var::artefacts_grid, kGrid, 0, false},
    {"list_items_grid", &var::list_items_grid, kGrid, 0, false},
    {"list_items", &var::list_items, kGrid, 4, false},
    {"items_available", &var::items_available, kList, 0, false},
    {"abilities_available", &var::abilities_available, kList, 0, false},
    {"artefacts_available", &var::artefacts_available, kList, 0, false},
    {"maps_list", &var::maps_list, kList, 0, false},
    {"lan_map", &var::lan_map, kMap, 0, false},
    {"prob_items", &var::prob_items, kList, 0, false},
    {"area_items", &var::area_items, kList, 0, false},
    {"loop_items", &var::loop_items, kList, 0, false},
    {"area_artefacts", &var::area_artefacts, kList, 0, false},
    {"loop_artefacts", &var::loop_artefacts, kList, 0, false},
    {"area_abilities", &var::area_abilities, kList, 0, false},
    {"loop_abilities", &var::loop_abilities, kList, 0, false},
    {"artefacts_singles_droped", &var::artefacts_singles_droped, kList, 0, false},
    {"artefacts_singles_collected", &var::artefacts_singles_collected, kList, 4, false},
    {"log_locked", &var::log_locked, kGrid, 0, false},
    {"log_unlocked_items", &var::log_unlocked_items, kList, 0, false},
    {"log_unlocked_artefacts", &var::log_unlocked_artefacts, kList, 0, false},
    {"log_unlocked_abilities", &var::log_unlocked_abilities, kList, 0, false},
    {"log_unlocked_weapons", &var::log_unlocked_weapons, kList, 0, false},
    {"log_unlocked_characters", &var::log_unlocked_characters, kList, 0, false},
    {"daily_played_list", &var::daily_played_list, kList, 0, false},
    {"end_unlocked", &var::end_unlocked, kList, 0, false},
    {"items_limit", &var::items_limit, kGrid, 0, false},
    {"ugc_items", &var::ugc_items, kList, 0, true},
    {"key_map", &var::key_map, kMap, 0, false},
    {"unlock_now", &var::unlock_now, kList, 0, false},
    {"challenges_completed", &var::challenges_completed, kMap, 0, false},
    {"custom_characters", &var::custom_characters, kMap, 0, true},
    {"custom_characters_list", &var::custom_characters_list, kList, 0, true},
    {"custom_maps", &var::custom_maps, kList, 10, false},
};

constexpr const char* kSpriteSuffixes[] = {"_idle",   "_walk",    "_dead",    "_hit",  "_slide", "_jump_ingame",
                                           "_idle_sk", "_walk_sk", "_slide_sk", "_jump", "_menu",  "_tournament"};
constexpr const char* kSoundSuffixes[] = {"_snd_hit1",          "_snd_hit2",           "_snd_hit3",
                                          "_snd_die",           "_snd_enter_through_door", "_snd_jumps_out_hatch",
                                          "_snd_landing_hatch", "_snd_menu_switch",    "_snd_menu_ready"};
// The game's own fallbacks, by the suffix's name.
const char* kOwnSprites[] = {"s_custom_idle", "s_custom_walk", "s_custom_dead"};
const char* kOwnSounds[] = {"snd_custom_hit1", "snd_custom_hit2", "snd_custom_hit3"};

std::string Text(const ScriptValue& v) {
    return v.Kind() == kKindString && v.str && v.str->text ? std::string(v.str->text, size_t(v.str->length)) : "";
}

// A built-in the game's code does not call, by its name: its result.
template <typename... A>
void CallNamed(CInstance* self, script::Value& result, const char* name, A&&... args) {
    int index = -1;
    if (!Function_FindIndex(name, &index)) {
        ADD_FAILURE() << "no built-in " << name;
        return;
    }
    result.Reset();
    script::detail::Args<sizeof...(A)> a(std::forward<A>(args)...);
    CallBuiltinByIndex(self, self, *result, int(sizeof...(A)), index, a.pointers);
}
template <typename... A>
double CallReal(CInstance* self, const char* name, A&&... args) {
    script::Value r;
    CallNamed(self, r, name, std::forward<A>(args)...);
    const int kind = r->Kind();
    // A built-in that gives nothing back leaves its result undefined.
    return kind == kKindReal || kind == kKindInt32 || kind == kKindInt64 || kind == kKindBool ? r.Real() : -99;
}

// Each handle the globals hold as a number (name[k] for an entry), with its kind.
struct Handle {
    std::string name;
    double handle, type;
    bool fromFirstState;
};
std::vector<Handle> Handles() {
    std::vector<Handle> handles;
    for (const Held& h : kHeld) {
        for (int32_t k = 0; k < (h.entries ? h.entries : 1); ++k) {
            script::Value v;
            if (!script::ReadGlobal(h.v->slot, *v, h.entries ? k : NoArrayIndex)) continue;
            if (v->Kind() != kKindReal && v->Kind() != kKindInt32 && v->Kind() != kKindInt64) continue;
            handles.push_back({h.entries ? std::string(h.name) + "[" + std::to_string(k) + "]" : h.name, v.Real(), h.type,
                               h.fromFirstState});
        }
    }
    return handles;
}
bool LiveStructure(CInstance* self, const Handle& h) {
    return script::Truth(script::BuiltinReal(self, self, builtin::ds_exists, h.handle, h.type));
}

// What a custom character holds: its sprites and sounds by suffix.
struct Character {
    std::vector<double> sprites, sounds;
};

// Reports through the harness of the running test (the child's own).
gameharness::GameHarness* g_harness = nullptr;
int32_t g_saves = 0;
std::vector<Character> g_characters;
bool g_inGameEnd = false;

std::string CharacterState(CInstance* self) {
    std::string text;
    for (size_t c = 0; c < g_characters.size(); ++c) {
        int32_t named = 0, streams = 0;
        for (double s : g_characters[c].sprites) {
            script::Value name;
            script::Builtin(self, self, name, builtin::sprite_get_name, s);
            named += Text(name.Get()) != "<undefined>" ? 1 : 0;
        }
        for (double s : g_characters[c].sounds)
            streams += script::Eq(script::BuiltinReal(self, self, builtin::audio_get_type, s), 1) ? 1 : 0;
        text += " character " + std::to_string(c) + ": sprites " + std::to_string(named) + " streams " +
                std::to_string(streams);
    }
    return text;
}

// The last save: which structures it found alive, and what the lists it writes held.
void SaveSeen(CInstance* self) {
    if (!g_harness) return;
    ++g_saves;
    int32_t live = 0, set = 0;
    std::string dead;
    for (const Handle& h : Handles()) {
        ++set;
        if (LiveStructure(self, h))
            ++live;
        else
            dead += " " + h.name;
    }
    const auto size = [self](const VariableRefEntry& v) {
        return Num(script::BuiltinReal(self, self, builtin::ds_list_size, script::GetGlobal(v)));
    };
    script::Value done;
    script::Builtin(self, self, done, builtin::ds_map_find_value, script::GetGlobal(var::challenges_completed), "run_a");
    g_harness->Report("save " + std::to_string(g_saves) + (g_inGameEnd ? " in the game end" : "") + ": live " +
                      std::to_string(live) + " of " + std::to_string(set) + (dead.empty() ? "" : ", dead" + dead) +
                      "; maps " + size(var::maps_list) + " log items " + size(var::log_unlocked_items) +
                      " challenge " + (done->Kind() == kKindReal ? Num(done.Real()) : std::string("none")) + ";" + CharacterState(self));
}

// The save row, watched: the real save runs after each look.
void ObserveSave(gameharness::GameHarness& harness) {
    harness.WatchScript(game::row::SaveNow, [](CInstance* self, CInstance*, int, ScriptValue**) { SaveSeen(self); });
}

// A save area of the test's own for the run.
class SaveArea {
public:
    SaveArea() {
        path_ = gameharness::NewScratchFolder("game_end_save");
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        if (!path_.empty()) setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~SaveArea() {
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    SaveArea(const SaveArea&) = delete;
    SaveArea& operator=(const SaveArea&) = delete;

private:
    std::string path_, old_;
    bool hadOld_ = false;
};

// The first state's structures (over the ones its first step made) and two
// custom characters as the mod loader leaves them: character 0 with sprites added at run time and streams made
// from its own sound file, character 1 on the game's own fallbacks; a map
// list entry, a log entry and a completed challenge for the save to write;
// a loading surface.
void MakeFirstStateAndCharacters(CInstance* self) {
    using script::Value;
    Value r;
    const double list = script::BuiltinReal(self, self, builtin::ds_list_create);
    script::SetGlobal(var::ugc_items, list);
    const double characters = script::BuiltinReal(self, self, builtin::ds_map_create);
    const double names = script::BuiltinReal(self, self, builtin::ds_list_create);
    script::SetGlobal(var::custom_characters, characters);
    script::SetGlobal(var::custom_characters_list, names);
    script::Builtin(self, self, r, builtin::ds_list_add, names, "crow", "owl");

    // A sound file for the streams, in the run's save area.
    const double file = CallReal(self, "file_text_open_write", "crow_voice.ogg");
    CallReal(self, "file_text_write_string", file, "not decoded until played");
    CallReal(self, "file_text_close", file);

    g_characters.assign(2, Character());
    for (int32_t c = 0; c < 2; ++c) {
        for (size_t s = 0; s < std::size(kSpriteSuffixes); ++s) {
            const double sprite = c == 0 ? CallReal(self, "sprite_duplicate", 1.0)
                                         : CallReal(self, "asset_get_index", kOwnSprites[s % std::size(kOwnSprites)]);
            g_characters[size_t(c)].sprites.push_back(sprite);
            CallReal(self, "ds_map_add", characters, (std::to_string(c) + kSpriteSuffixes[s]).c_str(), sprite);
        }
        for (size_t s = 0; s < std::size(kSoundSuffixes); ++s) {
            const double sound = c == 0 ? CallReal(self, "audio_create_stream", "crow_voice.ogg")
                                        : CallReal(self, "asset_get_index", kOwnSounds[s % std::size(kOwnSounds)]);
            g_characters[size_t(c)].sounds.push_back(sound);
            CallReal(self, "ds_map_add", characters, (std::to_string(c) + kSoundSuffixes[s]).c_str(), sound);
        }
    }
    script::Builtin(self, self, r, builtin::ds_list_add, script::GetGlobal(var::maps_list), 4);
    script::Builtin(self, self, r, builtin::ds_list_add, script::GetGlobal(var::log_unlocked_items), 12);
    CallReal(self, "ds_map_add", script::GetGlobal(var::challenges_completed), "run_a", 1.0);
    script::Set(self, var::loading_surf, CallReal(self, "surface_create", 64.0, 32.0));
}

struct EndRun : SettingsRun {
    SaveArea area;
    EndRun() {
        g_harness = &harness;
        g_saves = 0;
        g_inGameEnd = false;
        g_characters.clear();
        ObserveSave(harness);
        harness.WatchEvent(game::event::o_MainController_Other_3, [](CInstance*, CInstance*) { g_inGameEnd = true; });
    }
    ~EndRun() { g_harness = nullptr; }
};

CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(game::object::o_MainController);
    return ids.empty() ? nullptr : Instance_FindById(ids.front());
}

// Called after the last frame, before the engine ends the game: the save
// sees everything alive; afterwards every structure, added sprite, stream
// and the surface is gone and the fallbacks are kept. The map list holds the
// first area, which a start without a save opens, besides the test's entry.
TEST(GameControllerGameEnd, TheLastSaveComesFirstThenEverythingGoes) {
    EndRun run;
    double surface = -1;
    run.each = [&](int32_t frame, CInstance* self, CInstance*) {
        if (frame != 1) return;
        MakeFirstStateAndCharacters(self);
        surface = script::Get(self, var::loading_surf);
        // A custom map list already gone is passed over.
        script::Value r;
        script::Builtin(self, self, r, builtin::ds_list_destroy, script::GetGlobal(var::custom_maps, 3));
    };
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != run.harness.Frames()) return;
        CInstance* self = Controller();
        if (!self) {
            run.harness.Report("no controller");
            return;
        }
        const std::vector<Handle> before = Handles();
        run.harness.Report("before:" + CharacterState(self) + "; surface " +
                           Num(script::BuiltinReal(self, self, builtin::surface_exists, surface)));
        script::Value r;
        script::Script(self, self, r, game::row::MainControllerGameEnd);
        std::string live;
        for (const Handle& h : before)
            if (LiveStructure(self, h)) live += " " + h.name;
        run.harness.Report("after: live" + (live.empty() ? std::string(" none") : live) + ";" + CharacterState(self) +
                           "; surface " + Num(script::BuiltinReal(self, self, builtin::surface_exists, surface)) +
                           "; handles " + std::to_string(before.size()));
        // The game's own end would run it again: the controller goes first.
        CInstance* other = self;
        script::With(self, other, self->id, [&] { script::Builtin(self, other, r, builtin::instance_destroy); });
    };
    EXPECT_EQ(run.Run(3),
              "before: character 0: sprites 12 streams 9 character 1: sprites 12 streams 0; surface 1\n"
              "save 1: live 47 of 48, dead custom_maps[3]; maps 2 log items 1 challenge 1; character 0: sprites 12 streams 9 "
              "character 1: "
              "sprites 12 streams 0\n"
              "after: live none; character 0: sprites 0 streams 0 character 1: sprites 12 streams 0; surface 0; handles 48\n");
}

// The engine's own end of the game runs it from the Game End event, with
// the save first and nothing freed before it; the run ends without error.
TEST(GameControllerGameEnd, TheGameEndEventSavesBeforeFreeing) {
    EndRun run;
    run.each = [](int32_t frame, CInstance* self, CInstance*) {
        if (frame == 1) MakeFirstStateAndCharacters(self);
    };
    EXPECT_EQ(run.Run(3),
              "save 1 in the game end: live 48 of 48; maps 2 log items 1 challenge 1; character 0: sprites 12 streams 9 "
              "character 1: sprites 12 streams 0\n");
}

struct EarlyCase {
    const char* name;
    int32_t frames;
    std::function<void(CInstance* self)> setup;  // in frame 0's End Step
    const char* save;
};

// A game closed before its first state made the Workshop and character
// structures, or holding handles that name no structure, frees only what
// exists and ends as any other. After one frame the first state has made
// them; the map list holds the first area of a start without a save.
TEST(GameControllerGameEnd, AnEarlyCloseFreesOnlyWhatExists) {
    const EarlyCase cases[] = {
        {"closed before the first frame", 0, nullptr,
         "save 1 in the game end: live 45 of 45; maps 1 log items 0 challenge none;\n"},
        {"handles that name nothing", 1,
         [](CInstance*) {
             script::SetGlobal(var::ugc_items, 5000);
             script::SetGlobal(var::custom_characters, 5000);
             script::SetGlobal(var::custom_characters_list, 5000);
             script::SetGlobal(var::custom_maps, 5000, 2);
         },
         "save 1 in the game end: live 44 of 48, dead ugc_items custom_characters custom_characters_list custom_maps[2]; "
         "maps 1 log items 0 challenge none;\n"},
        {"structures already freed", 1,
         [](CInstance* self) {
             script::Value r;
             script::Builtin(self, self, r, builtin::ds_list_destroy, script::GetGlobal(var::unlock_now));
             script::Builtin(self, self, r, builtin::ds_map_destroy, script::GetGlobal(var::key_map));
             script::Builtin(self, self, r, builtin::ds_grid_destroy, script::GetGlobal(var::items_limit));
         },
         "save 1 in the game end: live 45 of 48, dead items_limit key_map unlock_now; maps 1 log items 0 challenge none;\n"},
    };
    for (const EarlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EndRun run;
        run.each = [&c](int32_t frame, CInstance* self, CInstance*) {
            if (frame == 0 && c.setup) c.setup(self);
        };
        EXPECT_EQ(run.Run(c.frames), c.save);
    }
}

// Closed before the first frame, the clean-up still frees all that the
// creation made.
TEST(GameControllerGameEnd, AnEarlyCloseStillFreesWhatTheCreationMade) {
    EndRun run;
    run.harness.beforeFrame = [&run](int32_t frame) {
        if (frame != run.harness.Frames()) return;
        CInstance* self = Controller();
        if (!self) {
            run.harness.Report("no controller");
            return;
        }
        const std::vector<Handle> before = Handles();
        script::Value r;
        script::Script(self, self, r, game::row::MainControllerGameEnd);
        std::string live, first;
        for (const Handle& h : before) {
            if (LiveStructure(self, h)) live += " " + h.name;
            if (h.fromFirstState) first += " " + h.name;
        }
        run.harness.Report("after: live" + (live.empty() ? std::string(" none") : live) + "; handles " +
                           std::to_string(before.size()) + "; of the first state" +
                           (first.empty() ? std::string(" none") : first));
        CInstance* other = self;
        script::With(self, other, self->id, [&] { script::Builtin(self, other, r, builtin::instance_destroy); });
    };
    EXPECT_EQ(run.Run(0),
              "save 1: live 45 of 45; maps 1 log items 0 challenge none;\n"
              "after: live none; handles 45; of the first state none\n");
}

}  // namespace controller_game_end

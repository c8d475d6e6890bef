// What the tests of the loading state share: a running level entered
// through the real start-up (RunStateSupport.h), then the controller sent to
// the loading state the way every caller does it; the real level generator
// builds the level and the real main menu object rebuilds the menu.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/run/LevelCloseSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace loadingtest {

namespace var = game::var;

// The slot of the player the level generator is making (its player_number),
// or -1 when there is no generator or no slot.
inline int32_t NumberToMake() {
    const std::vector<int32_t> generators = gameharness::LiveInstances(game::object::o_LevelGenerator);
    CInstance* generator = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
    if (!generator) return -1;
    script::Value number;
    script::Read(generator, var::player_number.slot, *number);
    if (!script::IsNumber(*number) || number.Real() < 0 || number.Real() > 3) return -1;
    return static_cast<int32_t>(number.Real());
}
using runstatetest::Controller;

constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

// The test every generator's Create makes once it has built its world.
inline void CompleteReset(CInstance* controller) {
    using namespace script;
    if (!controller) return;
    if (Eq(Get(controller, var::start_loading), 0) && Eq(Get(controller, var::loading_screen_complete), 1) &&
        Eq(Get(controller, var::reset_complete), 0))
        Set(controller, var::reset_complete, 1);
}

// The run's held things as the players' inventory reset at its start leaves
// them (the tests' levels are entered without one): nothing held, which the
// closing, the level-start effects and the level's creation read, and the
// closing's exit values of an ordinary level.
inline void NothingHeld(CInstance* controller) {
    using script::SetGlobal;
    if (!controller) return;
    levelclosetest::ReadyLevelExit();
    for (const VariableRefEntry* v :
         {&var::inv_lock_pick_set, &var::artefact_empty_box, &var::inv_piggy_bank, &var::inv_hourglass,
          &var::artefact_infected_bandages, &var::artefact_torn_bag, &var::artefact_leech, &var::artefact_guts,
          &var::inv_coins, &var::inv_keys, &var::coins_collected, &var::inv_duct_tape, &var::artefacts_found,
          &var::artefacts_weight, &var::artefact_slime, &var::artefact_scrap, &var::artefact_ice_cube,
          &var::artefact_reaper, &var::artefact_invisible_key})
        for (int32_t n = 0; n < 4; ++n) SetGlobal(*v, 0, n);
    for (int32_t n = 0; n < 4; ++n) {
        SetGlobal(var::artefact_barbed_wire, 1, n);
        SetGlobal(var::artefact_mp_player_speed, 1, n);
        script::Set(controller, var::daily_mp, 0, n);
    }
    for (const VariableRefEntry* v : {&var::inv_lunch_box, &var::artefact_red_wire}) SetGlobal(*v, 0);
}

// Sends the controller to the loading state: start_loading, load_type, state.
inline void StartLoading(CInstance* controller, double loadType) {
    script::Set(controller, var::start_loading, 1);
    script::Set(controller, var::load_type, loadType);
    script::Set(controller, var::state, runstatetest::kLoadingState);
}

// What the loading reads to build an ordinary first level: world 1, level 1
// in the first location, six levels a world, no tournament, the one map "A".
inline void OrdinaryFirstLevel(CInstance* c) {
    using namespace script;
    for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, 1);
    for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, 1);
    for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 0);
    for (int32_t e = 0; e < 10; ++e) Set(c, var::world_levels, 6, e);
    SetGlobal(var::tournament, 0);
    SetGlobal(var::round_current, 0);
    SetGlobal(var::rounds, 0);
    Set(c, var::tournament_random, 0);
    Value list, r;
    ReadGlobal(var::maps_list.slot, *list);
    Builtin(c, c, r, game::builtin::ds_list_clear, list);
    Builtin(c, c, r, game::builtin::ds_list_add, list, "A");
}

// A level run that starts loading before frame `loadFrame`. The level
// generator and the main menu object are the real ones: each reports the
// reset complete when it has built its world.
struct LoadingRun : runstatetest::LevelRun {
    int32_t loadFrame = 5;
    double loadType = 1;
    std::function<void(int32_t frame, CInstance* controller)> beforeLoad;  // the frame loading starts, before it

    LoadingRun() {
        auto inner = before;
        before = [this, inner](int32_t frame) {
            if (frame == enterFrame) NothingHeld(Controller());
            if (inner) inner(frame);
            CInstance* c = Controller();
            if (!c) return;
            if (frame == loadFrame) {
                // The closing carries every player's most lives, which the
                // creation of a real player sets; a bare one keeps its one life.
                for (double id : playerIds) {
                    CInstance* p = id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
                    script::Value most;
                    if (p) script::Read(p, var::player_lives_max.slot, *most);
                    if (p && (most->Kind() == kKindUnset || most->Kind() == kKindUndefined))
                        script::Set(p, var::player_lives_max, script::Get(p, var::player_lives));
                }
                ChooseHeroes();
                if (beforeLoad) beforeLoad(frame, c);
                StartLoading(c, loadType);
            }
        };
    }

    // The new level's players as its real spawning makes them: the hero
    // choice names the level's slots when loading starts (a test's
    // beforeLoad may choose otherwise), and the player object's own Create
    // runs; their ids by slot go to generatorIds.
    std::vector<double> generatorIds;
    void BuildLevelInGenerator() {
        if (buildsPlayers_) return;
        buildsPlayers_ = true;
        harness.WatchEvent(game::event::o_Player_Create_0, [this](CInstance* self, CInstance*) {
            const int32_t number = NumberToMake();
            // Players made before any level was built (the entered level's) are not the generator's.
            if (number >= 0 && size_t(number) < generatorIds.size()) generatorIds[size_t(number)] = double(self->id);
        });
        harness.WatchEvent(game::event::o_LevelGenerator_Create_0,
                           [this](CInstance*, CInstance*) { generatorIds.assign(4, -1); });
    }

private:
    bool buildsPlayers_ = false;
    // The hero choice the spawning reads: each of the level's slots its own
    // built-in hero, the others none.
    void ChooseHeroes() {
        if (!buildsPlayers_) return;
        for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, -1, k);
        std::vector<int32_t> slots = level.slots;
        if (slots.empty())
            for (int32_t k = 0; k < level.players; ++k) slots.push_back(k);
        for (int32_t k : slots) script::SetGlobal(var::set_player_skin, k, k);
    }
};

}  // namespace loadingtest

// What the tests of the running level share: the generated game through the
// real start-up, then the controller put into a running level the way the
// loading hands one over (the level values loading sets, bare o_Player
// instances in the slots, state 1210), and the players' key presses of a
// frame set on those instances before the controller's Step reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace runstatetest {

namespace var = game::var;
using controllerstep::Controller;
using controllerstep::Num;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kGameState = game::row::GameState;
constexpr int32_t kLoadingState = game::row::LoadingState;
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
// The main menu's object and the scene and figures it builds.
constexpr int32_t kMenuScene[] = {kMainMenuGenerator, 859, 846, 847, 848, 858, 850, 851, 855, 852, 856, 854, 433};

// The controller's weight display, one element a story slot, and the value
// its Create gives each.
inline const std::pair<const VariableRefEntry*, double> kWeightDisplayFirst[] = {
    {&var::artefacts_weight_change, 0}, {&var::artefact_weight_old, 0}, {&var::artefact_w_level, 0},
    {&var::artefact_w_left, 0.1},       {&var::artefact_w_wait, 0},     {&var::artefact_fillup_sound, -1},
    {&var::aw_diff, 0},                 {&var::aw_left_diff, 0},        {&var::aw_lerp_time, 0},
    {&var::aw_fill_timer, 0},           {&var::aw_filler, 0},           {&var::add_art_radioctive_donut_show, 0},
    {&var::add_art_radioctive_donut_frame, 0}};

// The controller's weight display has a slot for each of the two players a
// story admits, and steps outside a tournament; a level of more players (a
// tournament's, or a story's the join never makes) gets the display's first
// values in the slots past them, so that a step of the display outside the
// tournament reads inside its arrays.
inline void WeightDisplayFor(CInstance* controller, int32_t players) {
    for (int32_t k = 2; k < players; ++k)
        for (const auto& [v, first] : kWeightDisplayFirst) script::Set(controller, *v, first, k);
}

// The level a test enters: who plays and what kind of run it is.
struct Level {
    int32_t players = 1;
    double tOn = 0;           // tournament
    double run = 0;           // 0 normal, 1 seeded, 2 daily, 3 challenge
    double countdown = 4;     // countdown_time as loading sets it
    // Slots that get a player; empty: slots 0 .. players-1.
    std::vector<int32_t> slots;
};

// What a bare o_Player needs of its creation and its input reading before
// the running level's first step: its number, 1 life of at most 1, the
// slot's own built-in hero, its input at rest.
inline void ReadyPlayer(CInstance* p, int32_t number) {
    using namespace script;
    Set(p, var::player_number, number);
    Set(p, var::player_lives, 1);
    Set(p, var::player_lives_max, 1);
    Set(p, var::skin, number);
    for (const VariableRefEntry* v : {&var::got_spear, &var::player_freeze, &var::survival_points, &var::xaxis,
                                      &var::yaxis, &var::popup_xaxis, &var::popup_yaxis, &var::key_start,
                                      &var::key_back, &var::key_action, &var::key_action2, &var::key_dismis})
        Set(p, *v, 0);
}

// A player of the move state standing at rest at (x, y): not frozen, not
// moving, no stick or trigger held, ready to fight, with no pad, partner or
// door, at the usual speeds.
inline void AtRestInMoveState(CInstance* p, double x, double y) {
    using namespace script;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::state, game::row::PlayerMoveState);
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::player_speed_x,
                                      &var::player_speed_y, &var::xaxis, &var::yaxis, &var::fire_xaxis,
                                      &var::fire_yaxis, &var::key_fire, &var::holding_trigger, &var::can_not_fire_timer,
                                      &var::local_artefact_paranoia_timer, &var::spawn_black_fire,
                                      &var::permission_ice_crack, &var::invincible})
        Set(p, *v, 0);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_pad, -1);
    Set(p, var::player_coop, -1);
    Set(p, var::player_speed, 2);
    Set(p, var::player_acc, 0.5);
    Set(p, var::player_deacc, 0.25);
    Set(p, var::mud_mp, 1);
    Set(p, var::run_dust, 0);
    Set(p, var::door_number, -1);
}

// Puts the controller into a running level as the loading leaves it, with a
// bare o_Player (lives 1; no spear, not frozen, no round points) in each used
// slot; returns the players' ids by slot (-1 for an empty slot).
inline std::vector<double> EnterLevel(CInstance* controller, const Level& level) {
    using namespace script;
    std::vector<int32_t> slots = level.slots;
    if (slots.empty())
        for (int32_t k = 0; k < level.players; ++k) slots.push_back(k);
    SetGlobal(var::players, double(slots.size()));
    SetGlobal(var::t_on, level.tOn);
    WeightDisplayFor(controller, int32_t(slots.size()));
    SetGlobal(var::run, level.run);
    SetGlobal(var::paused, 0);
    SetGlobal(var::can_pause, 0);
    SetGlobal(var::level_start, 0);
    SetGlobal(var::countdown_time, level.countdown);
    Set(controller, var::countdown_change, 0);
    Set(controller, var::countdown_current, level.countdown);
    Set(controller, var::popup_stone_y_current, Get(controller, var::popup_stone_y_min));
    Set(controller, var::popup_end, 0);
    for (const VariableRefEntry* v : {&var::all_doors_open, &var::levelend, &var::levelend_start, &var::boxes})
        SetGlobal(*v, 0);
    SetGlobal(var::can_drop, 1);
    // The run's inventory counts as its reset leaves them: nothing found or
    // held yet (a level generator made for the level reads the holdings).
    for (int32_t n = 0; n < 4; ++n)
        for (const VariableRefEntry* v :
             {&var::list_items_found, &var::artefacts_found, &var::inv_keys, &var::inv_coins, &var::inv_lock_pick_set,
              &var::artefact_empty_box,
              &var::artefact_scrap, &var::artefact_ice_cube, &var::artefact_reaper, &var::artefact_invisible_key})
            SetGlobal(*v, 0, n);
    SetGlobal(var::max_boxes, 0);
    const double now = BuiltinReal(controller, controller, game::builtin::get_timer);
    SetGlobal(var::game_time_start, now);
    SetGlobal(var::game_time_ongoing, 0);
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    std::vector<double> byslot(4, -1);
    for (const VariableRefEntry* v : ids) Set(controller, *v, -1);
    playertest::SpawnAsGenerator spawn;
    for (int32_t slot : slots) {
        const double id = spawn.Make(controller, slot, 0, 0, 0);
        CInstance* p = InstanceHash::Find(int32_t(id));
        if (!p) continue;
        ReadyPlayer(p, slot);
        Set(controller, *ids[slot], id);
        byslot[size_t(slot)] = id;
    }
    // The loading sweeps the menu scene away before it hands a level over.
    for (int32_t object : kMenuScene) BuiltinReal(controller, controller, game::builtin::instance_destroy, object);
    Set(controller, var::state, kGameState);
    return byslot;
}

// A run that enters the level before frame `enterFrame` and sets the players'
// key flags scheduled for each frame (true in that frame only).
// The menu scene's objects, from the stone base to the fisher.
inline constexpr int32_t kMenuSceneFirst = game::object::o_main_menu_stone_bottom;
inline constexpr int32_t kMenuSceneLast = game::object::o_fisher_mm;

struct LevelRun : controllerstep::StepRun {
    Level level;
    int32_t enterFrame = 3;
    double entrySeed = -1;  // the engine generator's seed at the level's entry; below 0 none
    // The level is entered straight from the menu's first frames, whose scene
    // (pond, figures, logo, dust, bubbles) would go on stepping and drawing
    // from the engine generator in the level; a test whose draws must come
    // from the level alone has it leave at the entry, as the menu does.
    bool leaveMenuScene = false;
    std::vector<double> playerIds;  // by slot, after the level was entered
    bool scriptedInput = true;      // the test sets the players' input variables itself
    // frame -> (slot, key flag) pressed in that frame
    std::multimap<int32_t, std::pair<int32_t, const VariableRefEntry*>> presses;
    std::function<void(int32_t frame, CInstance* controller)> setUp;  // after entering, same frame
    std::function<void(int32_t frame, CInstance* controller)> beforeStep;

    LevelRun() {
        // Unless the test drives the devices themselves (scriptedInput off),
        // it stands for the players' devices: what it put on a player before
        // the player's step is what the player's own input read leaves (the
        // read comes first in the step, then the pause test).
        harness.WatchScript(game::row::Input, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!scriptedInput || !self || self->objectIndex != kPlayer) return;
            ScriptedInput& held = scripted_[self->id];
            for (size_t k = 0; k < std::size(kInputVariables); ++k) {
                held.values[k].Reset();
                script::Read(self, kInputVariables[k]->slot, *held.values[k]);
            }
            held.pending = true;
        });
        const auto restore = [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!self || self->objectIndex != kPlayer) return;
            auto it = scripted_.find(self->id);
            if (it == scripted_.end() || !it->second.pending) return;
            it->second.pending = false;
            for (size_t k = 0; k < std::size(kInputVariables); ++k)
                script::Write(self, kInputVariables[k]->slot, *it->second.values[k]);
        };
        harness.WatchScript(game::row::UnpauseGame, restore);
        harness.WatchScript(game::row::PauseGame, restore);
        before = [this](int32_t frame) {
            CInstance* c = Controller();
            if (!c) return;
            if (frame == enterFrame) {
                // A test may start the level's draws from a seed of its own, so
                // that what the menu's scene drew before (its figures' puffs)
                // does not decide what the level draws.
                if (leaveMenuScene)
                    for (int32_t object = kMenuSceneFirst; object <= kMenuSceneLast; ++object)
                        for (int32_t id : gameharness::LiveInstances(object)) {
                            script::Value r;
                            if (InstanceHash::Find(id)) script::Builtin(c, c, r, game::builtin::instance_destroy, double(id));
                        }
                if (entrySeed >= 0) {
                    script::Value seeded;
                    script::Builtin(c, c, seeded, game::builtin::random_set_seed, entrySeed);
                }
                playerIds = EnterLevel(c, level);
                if (setUp) setUp(frame, c);
            }
            if (frame < enterFrame) return;
            // Every player's presses, as the real input read clears them: a
            // player the level made (not in playerIds) would keep them unset.
            for (int32_t id : gameharness::LiveInstances(kPlayer)) {
                CInstance* p = InstanceHash::Find(id);
                if (!p) continue;
                for (const VariableRefEntry* k : {&var::key_start, &var::key_back, &var::key_action,
                                                  &var::key_action2, &var::key_dismis})
                    script::Set(p, *k, 0);
            }
            auto range = presses.equal_range(frame);
            for (auto it = range.first; it != range.second; ++it) {
                const double id = playerIds[size_t(it->second.first)];
                if (CInstance* p = id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr) script::Set(p, *it->second.second, 1);
            }
            if (beforeStep) beforeStep(frame, c);
        };
    }
    void Press(int32_t frame, int32_t slot, const VariableRefEntry& key) { presses.emplace(frame, std::make_pair(slot, &key)); }
    CInstance* PlayerIn(int32_t slot) const {
        const double id = slot >= 0 && size_t(slot) < playerIds.size() ? playerIds[size_t(slot)] : -1;
        return id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
    }

private:
    // What the input read writes on a player.
    static constexpr const VariableRefEntry* kInputVariables[] = {
        &var::xaxis, &var::yaxis, &var::fire_xaxis, &var::fire_yaxis, &var::popup_xaxis, &var::popup_yaxis,
        &var::xaxis_key, &var::yaxis_key, &var::xaxis_key2, &var::yaxis_key2, &var::key_ability, &var::key_action,
        &var::key_action0, &var::key_action1, &var::key_action2, &var::key_back, &var::key_back0, &var::key_back2,
        &var::key_change, &var::key_change0, &var::key_change2, &var::key_dismis, &var::key_dismis0,
        &var::key_dismis2, &var::key_down, &var::key_down2, &var::key_fire, &var::key_fire_down,
        &var::key_fire_down2, &var::key_fire_left, &var::key_fire_left2, &var::key_fire_right,
        &var::key_fire_right2, &var::key_fire_up, &var::key_fire_up2, &var::key_left, &var::key_left2,
        &var::key_page_left, &var::key_page_left0, &var::key_page_right, &var::key_page_right0, &var::key_right,
        &var::key_right2, &var::key_start, &var::key_start0, &var::key_up, &var::key_up2};
    struct ScriptedInput {
        script::Value values[std::size(kInputVariables)];
        bool pending = false;
    };
    std::map<int32_t, ScriptedInput> scripted_;
};

}  // namespace runstatetest

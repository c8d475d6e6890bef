// The reset every level change into a level makes, through the real start-up
// and the real loading state: the level left is cleared, the points kept, the
// run's level counts drawn once from its seed, the HUD panels laid out by
// slot, the next tournament round set up, the dropped singles put back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/run/NewRunSupport.h"

namespace per_level_reset {

using newruntest::Num;
using newruntest::PassRun;
namespace var = game::var;

// A further level of a story run, its level counts drawn: nothing of a
// run's beginning mixes in.
void FurtherLevel(PassRun& run) {
    run.beforeLoad = [inner = run.beforeLoad](int32_t frame, CInstance* c) {
        script::SetGlobal(var::world_number, 2);
        script::SetGlobal(var::world_number_new, 2);
        for (int32_t e = 0; e < 10; ++e) script::Set(c, var::world_levels, 6, e);
        if (inner) inner(frame, c);
    };
}

TEST(PerLevelReset, TheLevelLeftIsClearedAndItsPointsKept) {
    PassRun run;
    run.level.players = 3;
    FurtherLevel(run);
    run.beforeLoad = [inner = run.beforeLoad](int32_t frame, CInstance* c) {
        using namespace script;
        inner(frame, c);
        Value text("old");
        Write(c, var::menu_banner_time.slot, *text);
        for (int32_t i = 0; i < 4; ++i)
            for (const VariableRefEntry* v : {&var::pause_weapon_bullets, &var::pause_weapon_damage, &var::pause_weapon_reload,
                                              &var::pause_weapon_distance, &var::pause_weapon_speed})
                Write(c, v->slot, *text, i);
        Set(c, var::pause_index_depth, 3);
        for (int32_t i = 0; i < 4; ++i) {
            for (const VariableRefEntry* v :
                 {&var::artefacts_weight_change, &var::artefact_w_wait, &var::aw_diff, &var::aw_left_diff, &var::aw_lerp_time,
                  &var::aw_fill_timer, &var::aw_filler, &var::add_art_radioctive_donut_show,
                  &var::add_art_radioctive_donut_frame, &var::artefact_w_level})
                Set(c, *v, 9, i);
            SetGlobal(var::points_p, 100 * (i + 1), i);
            // A weight whose gauge stands at level 9 too: the level's creation
            // after the reset sets the gauge of slots 0 and 1 from it.
            SetGlobal(var::artefacts_weight, 8.5, i);
            for (const VariableRefEntry* v : {&var::current_points, &var::player_pos, &var::player_pos_show}) Set(c, *v, 4, i);
        }
        // Slot 0's fill sound is stopped, slot 1 has none, slot 2 is not a bar of the reset's.
        Set(c, var::artefact_fillup_sound, game::sound::snd_swamp_trap_up_3, 0);
        Set(c, var::artefact_fillup_sound, -1, 1);
        Set(c, var::artefact_fillup_sound, game::sound::snd_swamp_trap_down_1, 2);
        Set(c, var::search_for_pos, 0);
        SetGlobal(var::artefacts_in_level, 2);
        for (const VariableRefEntry* v :
             {&var::workshop_level, &var::all_doors_open, &var::load_next, &var::start_load_next, &var::door_no_entry,
              &var::free_enemies, &var::enemies_dead, &var::player_enter_next_level, &var::swamp_boss_splash_play,
              &var::boss_id, &var::level_with_platytpus, &var::level_with_chicken, &var::level_with_penguin,
              &var::level_with_seagull, &var::penguin_id, &var::seagull_id, &var::level_with_platytpus_spawn,
              &var::enemy_number, &var::gift_number, &var::final_hit_scene, &var::final_weapon_fired, &var::the_end,
              &var::dont_mumble})
            SetGlobal(*v, 7);
        for (int32_t k = 0; k < 4; ++k) SetGlobal(var::shop_gun_slot, 5, k);
        SetGlobal(var::rounds, 0);
        SetGlobal(var::round_current, 2);
        Set(c, var::game_room_height, 876);
        Set(c, var::game_room_yview, 437);
        // A dropped single already in the pool, one twice in the dropped list.
        newruntest::FillList(c, var::artefacts_available, {1000, 1010});
        newruntest::FillList(c, var::artefacts_singles_droped, {1003, 1010, 1003, 1074});
    };
    // The level flags and the player ids as the reset leaves them: the level's
    // creation that follows sets the platypus spawn flag and the ids again.
    std::string flagsAtGenerator, idsAtGenerator;
    run.atGenerator = [&flagsAtGenerator, &idsAtGenerator](CInstance* c) {
        using namespace script;
        flagsAtGenerator = "flags";
        for (const VariableRefEntry* v :
             {&var::workshop_level, &var::all_doors_open, &var::load_next, &var::start_load_next, &var::door_no_entry,
              &var::free_enemies, &var::enemies_dead, &var::player_enter_next_level, &var::swamp_boss_splash_play,
              &var::boss_id, &var::level_with_platytpus, &var::level_with_chicken, &var::level_with_penguin,
              &var::level_with_seagull, &var::penguin_id, &var::seagull_id, &var::level_with_platytpus_spawn,
              &var::enemy_number, &var::gift_number, &var::final_hit_scene, &var::final_weapon_fired, &var::the_end,
              &var::dont_mumble})
            flagsAtGenerator += " " + Num(GetGlobal(*v));
        idsAtGenerator = "ids " + Num(Get(c, var::player0_id)) + " " + Num(Get(c, var::player1_id)) + " " +
                         Num(Get(c, var::player2_id)) + " " + Num(Get(c, var::player3_id));
    };
    run.afterPass = [&run, &flagsAtGenerator, &idsAtGenerator](CInstance* c) {
        using namespace script;
        using newruntest::Text;
        auto& h = run.harness;
        h.Report("banner [" + Text(c, var::menu_banner_time) + "] depth " + Num(Get(c, var::pause_index_depth)));
        for (int32_t i = 0; i < 4; ++i) {
            std::string line = "pause " + std::to_string(i);
            for (const VariableRefEntry* v : {&var::pause_weapon_bullets, &var::pause_weapon_damage, &var::pause_weapon_reload,
                                              &var::pause_weapon_distance, &var::pause_weapon_speed})
                line += " [" + Text(c, *v, i) + "]";
            h.Report(line);
        }
        for (int32_t i = 0; i < 4; ++i) {
            std::string line = "bar " + std::to_string(i);
            for (const VariableRefEntry* v :
                 {&var::artefacts_weight_change, &var::artefact_w_wait, &var::artefact_fillup_sound, &var::aw_diff,
                  &var::aw_left_diff, &var::aw_lerp_time, &var::aw_fill_timer, &var::aw_filler,
                  &var::add_art_radioctive_donut_show, &var::add_art_radioctive_donut_frame, &var::artefact_w_level})
                line += " " + Num(gametest::ElementOr0(c, *v, i));
            h.Report(line);
        }
        for (const auto& change : h.soundChanges)
            if (change.function == "audio_stop_sound" && !change.numbers.empty() &&
                (change.numbers[0] == 12 || change.numbers[0] == 13))
                h.Report("stopped " + Num(change.numbers[0]));
        h.Report("in level " + Num(GetGlobal(var::artefacts_in_level)));
        for (int32_t i = 0; i < 4; ++i)
            h.Report("points " + Num(Get(c, var::all_old_points, i)) + " " + Num(Get(c, var::current_points, i)) + " " +
                     Num(Get(c, var::player_pos, i)) + " " + Num(Get(c, var::player_pos_show, i)));
        h.Report("search " + Num(Get(c, var::search_for_pos)));
        h.Report(flagsAtGenerator);
        Value threshold;
        ReadGlobal(var::rng_enm_threshold.slot, *threshold);
        const double t = ScriptValue_ToReal(*threshold);
        h.Report(std::string("threshold ") + (threshold->Kind() == kKindInt64 && t >= 0 && t <= 6 ? "a whole 0-6" : "wrong"));
        h.Report("shop slots " + Num(GetGlobal(var::shop_gun_slot, 0)) + " " + Num(GetGlobal(var::shop_gun_slot, 1)) + " " +
                 Num(GetGlobal(var::shop_gun_slot, 2)) + " " + Num(GetGlobal(var::shop_gun_slot, 3)));
        h.Report("rounds " + Num(GetGlobal(var::rounds)) + " " + Num(GetGlobal(var::round_current)));
        h.Report(idsAtGenerator);
        h.Report("room " + Num(Get(c, var::game_room_height)) + " " + Num(Get(c, var::game_room_yview)));
        h.Report("pool " + newruntest::List(c, var::artefacts_available) + " dropped [" +
                 newruntest::List(c, var::artefacts_singles_droped) + "]");
    };
    EXPECT_EQ(run.Run(60),
              "banner [ ] depth 0\n"
              "pause 0 [] [] [] [] []\n"
              "pause 1 [] [] [] [] []\n"
              "pause 2 [old] [old] [old] [old] [old]\n"
              "pause 3 [old] [old] [old] [old] [old]\n"
              "bar 0 0 0 -1 0 0 0 0 0 0 0 9\n"
              "bar 1 0 0 -1 0 0 0 0 0 0 0 9\n"
              "bar 2 9 9 13 9 9 9 9 9 9 9 9\n"
              "bar 3 9 9 0 9 9 9 9 9 9 9 9\n"
              "stopped 12\n"
              "in level 0\n"
              "points 100 0 0 0\n"
              "points 200 0 0 0\n"
              "points 300 0 0 0\n"
              "points 400 0 0 0\n"
              "search 1\n"
              "flags 0 0 0 0 0 0 0 0 0 -4 0 0 0 0 -4 -4 1 0 0 0 0 0 0\n"
              "threshold a whole 0-6\n"
              "shop slots 0 0 0 5\n"
              "rounds 0 2\n"
              "ids -1 -1 -1 -1\n"
              "room 336 167\n"
              "pool 1000,1010,1003,1074 dropped []\n");
}

// The run's ten level counts: drawn from the controller's stream 0 just
// seeded, only in story play and only while entry 0 says none are drawn.
struct CountCase {
    int64_t seed;
    double tOn;
    double drawn;  // every entry before the pass; 0: none drawn yet
    const char* counts;
};

TEST(PerLevelReset, TheLevelCountsAreDrawnOncePerRunFromItsSeed) {
    const CountCase cases[] = {
        {0, 0, 0, "5 6 5 6 10 5 5 9 9 10"},
        {42, 0, 0, "6 10 9 10 10 5 7 7 8 7"},
        // A retried run keeps the counts of the run it repeats.
        {42, 0, 7, "7 7 7 7 7 7 7 7 7 7"},
        // Tournaments draw none.
        {0, 1, 0, "0 0 0 0 0 0 0 0 0 0"},
    };
    for (const CountCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.seed) + " t_on " + Num(k.tOn) + " drawn " + Num(k.drawn));
        PassRun run;
        run.level.tOn = k.tOn;
        run.level.players = 2;
        run.beforeLoad = [&k](int32_t, CInstance* c) {
            script::SetGlobal(var::world_number, -1);
            for (int32_t e = 0; e < 10; ++e) script::Set(c, var::world_levels, k.drawn, e);
            newruntest::SeedRun(c, k.seed);
        };
        run.afterPass = [&run](CInstance* c) {
            std::string line;
            for (int32_t e = 0; e < 10; ++e) line += (e ? " " : "") + Num(script::Get(c, var::world_levels, e));
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(60), std::string(k.counts) + "\n");
    }
}

// The panels of the joined players take the positions left to right in
// slot order; an empty slot keeps its old position.
struct PanelCase {
    std::vector<int32_t> slots;
    double players;  // -1: as many as the slots
    const char* positions;  // ui_pos then ui_p
};

TEST(PerLevelReset, TheHudPanelsTakeThePositionsInSlotOrder) {
    const PanelCase cases[] = {
        {{0}, -1, "pos 240 0 0 0 p 240 2 3 4"},
        {{0, 1, 3}, -1, "pos 205 240 275 0 p 205 240 3 275"},
        {{2, 3}, -1, "pos 223 258 0 0 p 1 2 223 258"},
        {{0, 1, 2, 3}, -1, "pos 188 223 258 293 p 188 223 258 293"},
        // A count out of range keeps the positions the controller had.
        {{1}, 5, "pos 11 12 13 14 p 1 11 3 4"},
    };
    for (const PanelCase& k : cases) {
        SCOPED_TRACE(k.positions);
        PassRun run;
        run.level.slots = k.slots;
        run.level.players = int32_t(k.slots.size());
        FurtherLevel(run);
        run.beforeLoad = [&k, inner = run.beforeLoad](int32_t frame, CInstance* c) {
            using namespace script;
            inner(frame, c);
            if (k.players >= 0) SetGlobal(var::players, k.players);
            for (int32_t i = 0; i < 4; ++i) {
                SetGlobal(var::set_player_skin, -1, i);
                Set(c, var::ui_pos, 11 + i, i);
                Set(c, var::ui_p, 1 + i, i);
            }
            for (int32_t slot : k.slots) SetGlobal(var::set_player_skin, slot, slot);
        };
        // A count out of range stands for the layout only: the level is
        // built for the players it has.
        if (k.players >= 0)
            run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [&k](CInstance*, CInstance*) {
                script::SetGlobal(var::players, double(k.slots.size()));
            });
        run.afterPass = [&run](CInstance* c) {
            std::string line = "pos";
            for (int32_t i = 0; i < 4; ++i) line += " " + Num(script::Get(c, var::ui_pos, i));
            line += " p";
            for (int32_t i = 0; i < 4; ++i) line += " " + Num(script::Get(c, var::ui_p, i));
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(60), std::string(k.positions) + "\n");
    }
}

// The next tournament round: a round used up, the box object made, the
// mode's box limit and gun, a fresh run seed.
struct RoundCase {
    double mode;
    double random;
    int32_t players;
    double rounds;
    const char* expected;  // rounds, round_current, max_boxes, players_gun ("one of the 19" for a draw)
};

bool OneOfTheNineteen(double gun) {
    for (double g : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 16, 17, 19, 20, 21, 22, 24})
        if (gun == g) return true;
    return false;
}

TEST(PerLevelReset, ATournamentRoundIsSetUpForItsMode) {
    const RoundCase cases[] = {
        {1, 0, 3, 3, "rounds 2 2 boxes 0 gun drawn"},
        {4, 0, 2, 1, "rounds 0 2 boxes 0 gun 99"},
        {0, 0, 4, 0, "rounds 0 1 boxes 3 gun 99"},
        {2, 0, 2, 2, "rounds 1 2 boxes 1 gun 99"},
        {3, 0, 1, 2, "rounds 1 2 boxes 1 gun 99"},
        {3, 0, 3, 2, "rounds 1 2 boxes 2 gun 99"},
    };
    for (const RoundCase& k : cases) {
        SCOPED_TRACE(k.expected);
        PassRun run;
        // The golden-skull mode's room makes the skull, whose follower the moving players read.
        run.level.tOn = 1;
        run.level.players = k.players;
        run.beforeLoad = [&k](int32_t, CInstance* c) {
            using namespace script;
            SetGlobal(var::tournament, k.mode);
            Set(c, var::tournament_random, k.random);
            SetGlobal(var::rounds, k.rounds);
            SetGlobal(var::round_current, 1);
            SetGlobal(var::players_gun, 99);
            SetGlobal(var::max_boxes, 77);
            newruntest::SetGlobalInt64(var::seed, -5);
        };
        run.afterPass = [&run](CInstance* c) {
            using namespace script;
            const double gun = GetGlobal(var::players_gun);
            run.harness.Report("rounds " + Num(GetGlobal(var::rounds)) + " " + Num(GetGlobal(var::round_current)) + " boxes " +
                               Num(GetGlobal(var::max_boxes)) + " gun " +
                               (OneOfTheNineteen(gun) ? std::string("drawn") : Num(gun)));
            run.harness.Report("mode " + Num(GetGlobal(var::tournament)) + " box objects " +
                               Num(double(gameharness::LiveInstances(412).size())));
            Value seed;
            ReadGlobal(var::seed.slot, *seed);
            const int64_t s = ScriptValue_ToInt64(*seed);
            run.harness.Report(std::string("seed ") +
                               (seed->Kind() == kKindInt64 && s >= 0 && s <= 999999999 ? "fresh" : "wrong"));
            run.harness.Report("levels " + Num(Get(c, var::world_levels, 0)));
        };
        EXPECT_EQ(run.Run(60), std::string(k.expected) + "\nmode " + Num(k.mode) + " box objects 1\nseed fresh\nlevels 0\n");
    }
}

TEST(PerLevelReset, ARandomTournamentDrawsEachRoundsModeAfresh) {
    std::vector<std::string> modes;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        PassRun run;
        run.harness.SetSeed(seed);
        run.level.tOn = 1;
        run.level.players = 2;
        run.beforeLoad = [](int32_t, CInstance* c) {
            script::SetGlobal(var::tournament, 9);
            script::Set(c, var::tournament_random, 1);
        };
        run.afterPass = [&run](CInstance*) {
            const double mode = script::GetGlobal(var::tournament);
            run.harness.Report(mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 4 ? Num(mode) : "wrong");
        };
        modes.push_back(run.Run(60));
    }
    for (const std::string& m : modes) EXPECT_NE(m.find_first_of("01234"), std::string::npos) << m;
    for (const std::string& m : modes) EXPECT_EQ(m.find("wrong"), std::string::npos) << m;
    // Seeds that draw the same mode every time would mean no draw at all.
    bool differ = false;
    for (const std::string& m : modes) differ = differ || m != modes[0];
    EXPECT_TRUE(differ);
}

}  // namespace per_level_reset

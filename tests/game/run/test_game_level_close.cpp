// The closing of the level left, run by the loading pass through the real
// start-up: the players' lives carried over, the artefact left lying about,
// the unopened chests counted, the level-exit unlock rules, and the sweep
// that keeps only the controller and the persistent services, going round
// again for what Destroy events make.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/run/LevelExitRules.h"
#include "game/run/LoadingPass.h"
#include "tests/game/run/LevelCloseSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace level_close {

using loadingtest::LoadingRun;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::SetGlobal;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kAll = -3;

double Create(CInstance* c, int32_t object) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, object);
}
double Count(CInstance* c, int32_t object) { return script::BuiltinReal(c, c, builtin::instance_number, object); }

// The keys queued in unlock_now, in order, comma-separated.
std::string Queued(CInstance* c) {
    const double list = GetGlobal(var::unlock_now);
    std::string keys;
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (int32_t i = 0; i < n; ++i) {
        script::Value v;
        script::Builtin(c, c, v, builtin::ds_list_find_value, list, i);
        const char* text = v->GetStringText();
        keys += (keys.empty() ? "" : ",") + std::string(text ? text : "(not a text)");
    }
    return keys;
}

void SetCell(CInstance* c, int32_t x, int32_t y, double v) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_grid_set, GetGlobal(var::log_locked), x, y, v);
}

// The new level's builder: the real level generator completes the reset;
// the watch on its Create makes the new players its spawning would bring. On
// the way to the menu the real menu object completes it, and the pass runs once.
void BuildNextScene(LoadingRun& run) { run.BuildLevelInGenerator(); }

// The level generator's players still there: what the level left is counted without them.
double GeneratorPlayers(CInstance* c, const LoadingRun& run) {
    double n = 0;
    for (double id : run.generatorIds)
        if (id >= 0 && script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id))) ++n;
    return n;
}

// Reports `line()` once, after the step in which the pass ran.
template <typename Line>
void ReportAfterPass(LoadingRun& run, Line line) {
    auto done = std::make_shared<bool>(false);
    run.afterStep = [&run, done, line](int32_t frame, CInstance* ctl) {
        if (*done || frame < run.loadFrame || Get(ctl, var::loading_screen_complete) < 0.5) return;
        *done = true;
        run.harness.Report(line(ctl));
    };
}
constexpr int32_t kFrames = 70;

// ---------------------------------------------------------------------------
// Lives, the artefact left behind, the chests left unopened

struct CloseCase {
    const char* name;
    double loadType;
    double location;
    std::vector<double> items;   // item_number of each o_item left lying
    std::vector<double> chests;  // open of each o_gift_chest
    const char* artefactLeft;
    const char* unopened;        // chests counted
    const char* keys;            // unlock_now after the closing
};
inline void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

const CloseCase kCloseCases[] = {
    {"nothing_left", 1, 0, {}, {}, "0", "0", "absorber"},
    {"item_999_and_an_opened_chest_in_the_shop", 1, 2, {999}, {1}, "0", "0", "absorber"},
    // Three unopened chests in the shop queue the shop-chest key once, before
    // the key of the rules after the count.
    {"artefact_1000_and_shop_chests", 1, 2, {1000}, {0, 1, 0, 0}, "1", "3", "trigger,absorber"},
    {"to_the_main_menu", 0, 0, {5, 999, 1074}, {0, 0, 0}, "1", "3", "absorber"},
};

class LevelClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(LevelClose, CarriesLivesAndCountsWhatWasLeft) {
    const CloseCase& c = GetParam();
    LoadingRun run;
    run.loadType = c.loadType;
    run.level.slots = {0, 2};
    BuildNextScene(run);
    auto statBefore = std::make_shared<double>(0);
    // What the closing left as the sweep finds it: the next level's new run
    // or the menu's values come after the sweep.
    auto closed = std::make_shared<std::string>();
    run.harness.WatchEvent(game::event::o_Player_Destroy_0, [closed, statBefore](CInstance*, CInstance*) {
        CInstance* ctl = runstatetest::Controller();
        if (!closed->empty() || !ctl) return;
        std::string lives;
        for (int32_t k = 0; k < 4; ++k)
            lives += Num(GetGlobal(var::p_lives, k)) + "/" + Num(GetGlobal(var::p_lives_max, k)) + " ";
        *closed = "lives " + lives + "| artefact " + Num(GetGlobal(var::artefacts_left_on_level)) + " | chests " +
                  Num(GetGlobal(var::unopened_chests) - 2) + " " + Num(Get(ctl, var::other_stat, 1) - *statBefore) +
                  " | keys " + Queued(ctl);
    });
    run.setUp = [&run, &c, statBefore](int32_t, CInstance* ctl) {
        levelclosetest::ReadyLevelExit();
        SetGlobal(var::level_location, c.location);
        SetGlobal(var::unopened_chests, 2);  // earlier levels of the run
        *statBefore = Get(ctl, var::other_stat, 1);
        for (int32_t k = 0; k < 4; ++k) {
            SetGlobal(var::p_lives, 7, k);
            SetGlobal(var::p_lives_max, 9, k);
        }
        const double lives[4][2] = {{3, 4}, {0, 0}, {5, 6}, {0, 0}};
        for (int32_t slot : {0, 2}) {
            CInstance* p = run.PlayerIn(slot);
            script::Set(p, var::player_lives, lives[slot][0]);
            script::Set(p, var::player_lives_max, lives[slot][1]);
        }
        for (double n : c.items) script::SetOf(int32_t(Create(ctl, kItem)), var::item_number, n);
        for (double open : c.chests) script::SetOf(int32_t(Create(ctl, kGiftChest)), var::open, open);
        // Player number 1 holds what the absorber asks for.
        SetGlobal(var::artefact_hot_coin, 2, 1);
        SetGlobal(var::artefact_nettle, 1, 1);
        SetGlobal(var::inv_magnet, 1, 1);
    };
    // Player number 3's id names an instance that is gone (set as the level
    // is left: the running level reads the slots' players).
    run.beforeLoad = [](int32_t, CInstance* ctl) {
        const double gone = Create(ctl, kItem);
        script::Value r;
        script::Builtin(ctl, ctl, r, builtin::instance_destroy, gone);
        script::Set(ctl, var::player3_id, gone);
    };
    ReportAfterPass(run, [&run, closed](CInstance* ctl) {
        return *closed + " | left " +
               Num(Count(ctl, kItem) + Count(ctl, kGiftChest) + Count(ctl, kPlayer) - GeneratorPlayers(ctl, run));
    });
    EXPECT_EQ(run.Run(kFrames), std::string("lives 3/4 7/9 5/6 7/9 | artefact ") + c.artefactLeft + " | chests " +
                                    c.unopened + " " + c.unopened + " | keys " + c.keys + " | left 0\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelClose, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The sweep

// Destroy events that make instances of their own: a dominator bullet leaves
// a gun price behind, the gun price a lock text (each Destroy of its own is
// watched, and the watch makes the next).
constexpr int32_t kDominator = game::object::o_bullet_dominator;
constexpr int32_t kGunPrice = game::object::o_shop_gun_price;
constexpr int32_t kLockText = game::object::o_unlock_lock_text;
constexpr int32_t kDust = game::object::o_menu_world_dust;       // put to sleep
int32_t g_destroys[3] = {0, 0, 0};
void MakeAfter(CInstance* self, int32_t object) {
    script::BuiltinReal(self, self, builtin::instance_create_depth, 0, 0, 0, object);
}

TEST(LevelCloseSweep, KeepsOnlyTheServicesAndSweepsWhatDestroyEventsMake) {
    LoadingRun run;
    run.level.players = 2;
    BuildNextScene(run);
    // What the sweep left, seen as the new level's generator begins its build
    // (watched last, so this runs first: before the build and its players).
    auto left = std::make_shared<double>(-1);
    run.harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [left](CInstance*, CInstance*) {
        CInstance* ctl = runstatetest::Controller();
        if (ctl && *left < 0) *left = Count(ctl, kAll) - Count(ctl, game::object::o_LevelGenerator);
    });
    run.harness.WatchEvent(game::event::o_bullet_dominator_Destroy_0, [](CInstance* self, CInstance*) {
        ++g_destroys[0];
        MakeAfter(self, kGunPrice);
    });
    // The gun price has its own Destroy: watched, it runs after the lock text is made.
    run.harness.WatchEvent(game::event::o_shop_gun_price_Destroy_0, [](CInstance* self, CInstance*) {
        ++g_destroys[1];
        MakeAfter(self, kLockText);
    });
    run.harness.WatchEvent(game::event::o_unlock_lock_text_Destroy_0, [](CInstance*, CInstance*) { ++g_destroys[2]; });
    auto kept = std::make_shared<std::string>();
    const auto keptCounts = [](CInstance* ctl) {
        return Num(Count(ctl, game::object::o_MainController)) + " " + Num(Count(ctl, game::object::o_music)) + " " +
               Num(Count(ctl, game::object::o_vibration)) + " " + Num(Count(ctl, game::object::o_GamepadController));
    };
    run.setUp = [&run, kept, keptCounts](int32_t, CInstance* ctl) {
        levelclosetest::ReadyLevelExit();
        for (int32_t slot : {0, 1}) script::Set(run.PlayerIn(slot), var::player_lives_max, 1);
        for (int32_t i = 0; i < 3; ++i) Create(ctl, kDominator);
        script::SetOf(int32_t(Create(ctl, kItem)), var::item_number, 3);
        script::SetOf(int32_t(Create(ctl, kGiftChest)), var::open, 1);
        Create(ctl, kDust);
        controllerstep::Call(ctl, "instance_deactivate_object", {double(kDust)});
        *kept = keptCounts(ctl);
    };
    ReportAfterPass(run, [left, kept, keptCounts](CInstance* ctl) {
        const std::string after = keptCounts(ctl);
        const double all = *left;
        const double made = Count(ctl, kDominator) + Count(ctl, kGunPrice) + Count(ctl, kLockText);
        controllerstep::Call(ctl, "instance_activate_object", {double(kDust)});
        return "kept " + *kept + " -> " + after + " | all " + Num(all) + " | made left " + Num(made) +
               " | destroys " + Num(g_destroys[0]) + " " + Num(g_destroys[1]) + " " + Num(g_destroys[2]) +
               " | asleep " + Num(Count(ctl, kDust));
    });
    const std::string report = run.Run(kFrames);
    // The services that were there stay, and nothing else does; the instance
    // asleep is not visited.
    std::istringstream in(report);
    std::string word, arrow;
    double before[4], after[4];
    in >> word >> before[0] >> before[1] >> before[2] >> before[3] >> arrow >> after[0] >> after[1] >> after[2] >>
        after[3];
    ASSERT_TRUE(in) << report;
    EXPECT_EQ(before[0], 1);
    EXPECT_GE(before[1] + before[2] + before[3], 1) << "no service to keep: " << report;
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]) << report;
    const double services = after[0] + after[1] + after[2] + after[3];
    EXPECT_NE(report.find("| all " + Num(services) + " | made left 0 | destroys 3 3 3 | asleep 1\n"),
              std::string::npos)
        << report;
}

// A Destroy that always makes another of its kind cannot hold the loading up:
// the sweep stops going round, leaves the last one and the loading goes on.
int32_t g_endless = 0;
TEST(LevelCloseSweep, ADestroyThatAlwaysMakesAnotherDoesNotHoldTheLoadingUp) {
    LoadingRun run;
    BuildNextScene(run);
    run.harness.WatchEvent(game::event::o_bullet_dominator_Destroy_0, [](CInstance* self, CInstance*) {
        ++g_endless;
        MakeAfter(self, kDominator);
    });
    run.setUp = [&run](int32_t, CInstance* ctl) {
        levelclosetest::ReadyLevelExit();
        script::Set(run.PlayerIn(0), var::player_lives_max, 1);
        Create(ctl, kDominator);
    };
    auto reported = std::make_shared<bool>(false);
    run.afterStep = [&run, reported](int32_t frame, CInstance* ctl) {
        if (*reported || frame < run.loadFrame || Get(ctl, var::state) != runstatetest::kGameState) return;
        *reported = true;
        run.harness.Report("handed over, dominators " + Num(Count(ctl, kDominator)) + ", rounds above one " +
                           Num(g_endless > 1 ? 1 : 0));
    };
    EXPECT_EQ(run.Run(130), "handed over, dominators 1, rounds above one 1\n");
}

// ---------------------------------------------------------------------------
// The level-exit unlock rules, one case after another on the controller of
// one run; each case starts from nothing held, every entry locked and an
// empty queue.

// The level's doors: a shop door (kind 2) made as the level generator makes
// one, with a generator standing without its Create; or none.
constexpr int32_t kDoor = game::object::o_door, kGlowBottom = game::object::o_doors_glow_bottom,
                  kGlowTop = game::object::o_doors_glow_top;
void ShopDoor() {
    CInstance* gen = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
    if (!gen) return;
    script::Set(gen, var::d_type, 2);
    script::BuiltinReal(gen, gen, builtin::instance_create_depth, 64, 64, -10, kDoor);
    Command_DestroyInstance(gen, false);
}
void NoDoors() {
    for (int32_t object : {kDoor, kGlowBottom, kGlowTop})
        for (int32_t id : gameharness::LiveInstances(object))
            if (CInstance* i = InstanceHash::Find(id)) {
                script::Value r;
                script::Builtin(i, i, r, builtin::instance_destroy);
            }
}

struct RuleCase {
    const char* name;
    void (*set)(CInstance* ctl);  // what the level left and its players leave
    int32_t chests;               // unopened chests, each running the shop-chest rule
    const char* keys;             // unlock_now afterwards
    const char* newts;            // newts_guts_level_completed 0..3 afterwards
    double shopPassed;            // shop_do_not_enter afterwards
};

void Both(int32_t k) {
    SetGlobal(var::artefact_guts, 1, k);
    SetGlobal(var::artefact_newts_tongue, 1, k);
}
void Newts(double a, double b, double c, double d) {
    const double n[4] = {a, b, c, d};
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::newts_guts_level_completed, n[k], k);
}
void Queue(CInstance* ctl, const char* key) {
    script::Value r;
    script::Builtin(ctl, ctl, r, builtin::ds_list_add, GetGlobal(var::unlock_now), key);
}

const RuleCase kRuleCases[] = {
    {"shop_chests_queue_trigger_once", [](CInstance*) { SetGlobal(var::level_location, 2); }, 3, "trigger", "0 0 0 0", 0},
    {"chests_elsewhere_queue_nothing", [](CInstance*) { SetGlobal(var::level_location, 1); }, 3, "", "0 0 0 0", 0},
    {"shop_chest_entry_unlocked",
     [](CInstance* c) {
         SetGlobal(var::level_location, 2);
         SetCell(c, 2, 9, 0);
     },
     2, "", "0 0 0 0", 0},
    {"absorber",
     [](CInstance*) {
         SetGlobal(var::artefact_hot_coin, 1, 3);
         SetGlobal(var::artefact_nettle, 1, 3);
         SetGlobal(var::inv_magnet, 1, 3);
     },
     0, "absorber", "0 0 0 0", 0},
    {"absorber_needs_the_magnet",
     [](CInstance*) {
         SetGlobal(var::artefact_hot_coin, 1, 0);
         SetGlobal(var::artefact_nettle, 1, 0);
     },
     0, "", "0 0 0 0", 0},
    {"absorber_entry_unlocked",
     [](CInstance* c) {
         SetGlobal(var::artefact_hot_coin, 1, 0);
         SetGlobal(var::artefact_nettle, 1, 0);
         SetGlobal(var::inv_magnet, 1, 0);
         SetCell(c, 2, 11, 0);
     },
     0, "", "0 0 0 0", 0},
    {"slag_from_entry_1", [](CInstance*) { SetGlobal(var::dirty_bubble_gun_count, 3, 1); }, 0, "slag", "0 0 0 0", 0},
    {"slag_needs_more_than_2", [](CInstance*) { SetGlobal(var::dirty_bubble_gun_count, 2, 0); }, 0, "", "0 0 0 0", 0},
    {"slag_reads_two_entries_only", [](CInstance*) { SetGlobal(var::dirty_bubble_gun_count, 5, 2); }, 0, "", "0 0 0 0", 0},
    {"wane", [](CInstance*) { SetGlobal(var::artefact_magma_p, 3, 2); }, 0, "wane", "0 0 0 0", 0},
    {"wane_needs_more_than_2", [](CInstance*) { SetGlobal(var::artefact_magma_p, 2, 2); }, 0, "", "0 0 0 0", 0},
    {"newts_guts_counted",
     [](CInstance*) {
         Newts(3, 0, 0, 0);
         Both(0);
         Both(2);
     },
     0, "", "4 0 1 0", 0},
    {"newts_guts_need_both", [](CInstance*) { SetGlobal(var::artefact_guts, 1, 1); }, 0, "", "0 0 0 0", 0},
    // Reached at the exit after the fourth: the key is queued whatever is
    // held, and its queuing stops the loop before player 1 is counted.
    {"vengeance_gun_after_four_exits",
     [](CInstance*) {
         Newts(4, 0, 0, 0);
         Both(1);
     },
     0, "vengeance_gun", "4 0 0 0", 0},
    {"vengeance_gun_already_queued_keeps_counting",
     [](CInstance* c) {
         Queue(c, "vengeance_gun");
         Newts(4, 2, 0, 4);
         Both(1);
     },
     0, "vengeance_gun", "4 3 0 4", 0},
    {"vengeance_gun_entry_unlocked",
     [](CInstance* c) {
         SetCell(c, 3, 52, 0);
         Newts(4, 1, 0, 0);
         Both(1);
     },
     0, "", "4 1 0 0", 0},
    {"banana_at_the_third_shop_passed",
     [](CInstance*) {
         ShopDoor();
         SetGlobal(var::shop_do_not_enter, 2);
     },
     0, "banana", "0 0 0 0", 3},
    {"shop_passed_counted",
     [](CInstance*) {
         ShopDoor();
         SetGlobal(var::shop_do_not_enter, 1);
     },
     0, "", "0 0 0 0", 2},
    {"shop_entered_next",
     [](CInstance*) {
         ShopDoor();
         SetGlobal(var::shop_do_not_enter, 2);
         SetGlobal(var::level_location_new, 2);
     },
     0, "", "0 0 0 0", 2},
    {"no_shop_door", [](CInstance*) { SetGlobal(var::shop_do_not_enter, 2); }, 0, "", "0 0 0 0", 2},
    {"banana_entry_unlocked",
     [](CInstance* c) {
         ShopDoor();
         SetGlobal(var::shop_do_not_enter, 2);
         SetCell(c, 3, 54, 0);
     },
     0, "", "0 0 0 0", 2},
    {"ice_stick", [](CInstance*) { SetGlobal(var::do_not_fire_weapon, 1); }, 0, "ice_stick", "0 0 0 0", 0},
    {"ice_stick_not_from_a_boss_level",
     [](CInstance*) {
         SetGlobal(var::do_not_fire_weapon, 1);
         SetGlobal(var::level_location, 1);
     },
     0, "", "0 0 0 0", 0},
    {"ice_stick_not_from_location_3",
     [](CInstance*) {
         SetGlobal(var::do_not_fire_weapon, 1);
         SetGlobal(var::level_location, 3);
     },
     0, "", "0 0 0 0", 0},
    {"ice_stick_after_a_shot", [](CInstance*) {}, 0, "", "0 0 0 0", 0},
    {"ice_stick_queued_once",
     [](CInstance* c) {
         Queue(c, "ice_stick");
         SetGlobal(var::do_not_fire_weapon, 1);
     },
     0, "ice_stick", "0 0 0 0", 0},
    {"every_rule_in_order",
     [](CInstance*) {
         SetGlobal(var::artefact_hot_coin, 1, 1);
         SetGlobal(var::artefact_nettle, 1, 1);
         SetGlobal(var::inv_magnet, 1, 1);
         SetGlobal(var::dirty_bubble_gun_count, 4, 0);
         SetGlobal(var::artefact_magma_p, 5, 0);
         Newts(0, 0, 5, 0);
         ShopDoor();
         SetGlobal(var::shop_do_not_enter, 3);
         SetGlobal(var::do_not_fire_weapon, 1);
     },
     0, "absorber,slag,wane,vengeance_gun,banana,ice_stick", "0 0 5 0", 4},
};

// The cells of the seven entries, locked again before each case.
const int32_t kCells[7][2] = {{2, 9}, {2, 11}, {1, 74}, {3, 50}, {3, 52}, {3, 54}, {3, 55}};

TEST(LevelExitUnlocks, EachRuleQueuesItsKeyOnceWhileItsEntryIsLocked) {
    LoadingRun run;
    run.loadFrame = 1000;  // no loading: the rules are called case after case
    run.setUp = [&run](int32_t, CInstance* ctl) {
        for (const RuleCase& c : kRuleCases) {
            levelclosetest::ReadyLevelExit();
            NoDoors();
            for (const auto& cell : kCells) SetCell(ctl, cell[0], cell[1], 1);
            script::Value r;
            script::Builtin(ctl, ctl, r, builtin::ds_list_clear, GetGlobal(var::unlock_now));
            c.set(ctl);
            runstate::LoadingLocals locals;
            for (int32_t j = 0; j < c.chests; ++j) runstate::ShopChestUnlock(ctl, ctl);
            runstate::LevelExitUnlocks(ctl, ctl, locals);
            std::string newts;
            for (int32_t k = 0; k < 4; ++k) newts += (k ? " " : "") + Num(GetGlobal(var::newts_guts_level_completed, k));
            run.harness.Report(std::string(c.name) + ": " + Queued(ctl) + " | " + newts + " | " +
                               Num(GetGlobal(var::shop_do_not_enter)));
        }
    };
    std::string expected;
    for (const RuleCase& c : kRuleCases)
        expected += std::string(c.name) + ": " + c.keys + " | " + c.newts + " | " + Num(c.shopPassed) + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

}  // namespace level_close

// The coin, the heart (with its small hearts) and the key in a running level:
// their flight, bounce, push-out and return, the coin's draw-in, blinking and
// end, the heart's burst, the key's hops, the blasts and the rope loop, and
// the loot drop's pickups through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace pickups_coins_test {

using controllerstep::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kCoin = 780, kCoinShadow = 492, kHearth = 782, kHearthShadow = 783, kHearthPart = 784;
constexpr int32_t kKey = 649, kKeyShadow = 650;
constexpr int32_t kSmoke = 830, kExplosionBig = 602, kExplosionMark = 606, kExplosionRing = 607;
constexpr int32_t kWall = 0;  // o_swamp_solid_rock_00, a level object (16 x 16 from its corner)
constexpr int32_t kLevelGenerator = 862;

CInstance* Find(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && !i->IsMarked() ? i : nullptr;
}

std::string R(double d) { return Num(std::round(d * 100) / 100); }

template <typename... A>
double Call(CInstance* c, const BuiltinRefEntry& f, A... args) {
    return script::BuiltinReal(c, c, f, double(args)...);
}

double Make(CInstance* c, int32_t object, double x, double y) {
    return Call(c, builtin::instance_create_depth, x, y, 0, object);
}

int32_t Live(CInstance* c, int32_t object) { return int32_t(Call(c, builtin::instance_number, object)); }

// A level generator standing without its Create whose grid of 28 x 14 cells
// from (32, 32) is free but for the cells given.
void GridGenerator(CInstance* c, const std::vector<std::pair<int32_t, int32_t>>& blocked = {}) {
    CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
    if (!g) return;
    const double grid = Call(c, builtin::mp_grid_create, 32, 32, 28, 14, 16, 16);
    script::Set(g, var::enemy_grid, grid);
    for (const auto& [cx, cy] : blocked) Call(c, builtin::mp_grid_add_cell, grid, cx, cy);
}

void Push(double id, double spd, double dir) {
    script::SetOf(int32_t(id), var::kick_off, 1);
    script::SetOf(int32_t(id), var::spd, spd);
    script::SetOf(int32_t(id), var::dir, dir);
}

// A running level whose pickups step at the test's frame factor, with the
// overlay's entries noted, and no artefact held.
struct PickupsRun : runstatetest::LevelRun {
    PickupsRun() {
        standins::Use(harness, "tsl_Script_SendToItemsEffect");
        standins::g_itemsEffects.clear();
        for (int32_t event : {game::event::o_coin_Step_0, game::event::o_hearth_Step_0, game::event::o_key_Step_0,
                              game::event::o_hearth_part_Step_0})
            harness.WatchEvent(event, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
    int32_t Since(int32_t frame) const { return frame - enterFrame; }
    void Report(const std::string& line) { harness.Report(line); }
    // A step held by the pause, counted from the pickups' creation.
    void PauseSteps(int32_t from, int32_t to) {
        beforeStep = [this, from, to](int32_t frame, CInstance*) {
            const int32_t step = Since(frame) + 1;
            script::SetGlobal(var::paused, to > 0 && step >= from && step <= to ? 1 : 0);
        };
    }
};

void NoArtefacts() {
    using namespace script;
    SetGlobal(var::mp_coin_blink, 1);
    for (int32_t i = 0; i < 4; ++i) {
        for (const VariableRefEntry* v : {&var::artefact_explosive_gold, &var::artefact_explosive_heart,
                                          &var::artefact_small_wallet, &var::artefact_rope_loop})
            SetGlobal(*v, 0, i);
        SetGlobal(var::artefact_mp_coin_blink, 1, i);
    }
}

struct TimeCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedTo;  // steps (from creation) held by the pause; 0 0: none
};
constexpr TimeCase kTimes[] = {{"dtr 1", 1, 0, 0}, {"dtr 2", 2, 0, 0}, {"paused", 1, 5, 9}};

bool Held(const TimeCase& k, int32_t step) { return k.pausedTo > 0 && step >= k.pausedFrom && step <= k.pausedTo; }

// ---------------------------------------------------------------------------
// Flight

// Each pickup thrown with speed 2 into the open slides spd x dtr, then slows
// by 0.1 x dtr, is takeable once slower than 1 and rests; its shadow keeps
// under it; a pause holds it.
TEST(PickupFlight, EachPickupSlidesSlowsAndRestsAtEveryFrameFactor) {
    for (int32_t object : {kCoin, kHearth, kKey}) {
        for (const TimeCase& k : kTimes) {
            PickupsRun run;
            *run.dtr = k.dtr;
            auto id = std::make_shared<double>(-1);
            run.setUp = [id, object](int32_t, CInstance* c) {
                NoArtefacts();
                GridGenerator(c);
                *id = Make(c, object, 200, 150);
                Push(*id, 2, 0);
            };
            run.PauseSteps(k.pausedFrom, k.pausedTo);
            run.afterStep = [&run, id](int32_t frame, CInstance*) {
                CInstance* p = Find(*id);
                if (!p) return;
                CInstance* s = Find(script::Get(p, var::shadow));
                run.Report(Num(run.Since(frame) + 1) + ": " + R(p->x - 200) + " " + R(script::Get(p, var::spd)) +
                           " " + Num(script::Get(p, var::kick_off)) +
                           (s && s->x == p->x && s->y == p->y ? "" : " shadow elsewhere"));
            };
            std::string expected;
            double x = 0, spd = 2, kick = 1;
            const int32_t steps = 30;
            for (int32_t step = 1; step <= steps; ++step) {
                if (!Held(k, step) && spd > 1e-5) {
                    x += spd * k.dtr;
                    spd -= 0.1 * k.dtr;
                    if (spd < 1 - 1e-5) kick = 0;
                } else if (!Held(k, step)) {
                    spd = 0;
                }
                expected += Num(step) + ": " + R(x) + " " + R(std::max(spd, 0.0)) + " " + Num(kick) + "\n";
            }
            EXPECT_EQ(run.Run(run.enterFrame + steps), expected) << object << " " << k.name;
        }
    }
}

// Thrown at a wall, each loses 0.5 x dtr on top of its friction and turns away
// from the block's corner plus (8, 8), moving back at once.
TEST(PickupFlight, ABounceCostsHalfASpeedAndTurnsAwayFromTheBlock) {
    for (int32_t object : {kCoin, kHearth, kKey}) {
        PickupsRun run;
        auto id = std::make_shared<double>(-1);
        auto wall = std::make_shared<double>(-1);
        auto last = std::make_shared<std::vector<double>>();
        run.setUp = [id, wall, last, object](int32_t, CInstance* c) {
            NoArtefacts();
            GridGenerator(c);
            *wall = Make(c, kWall, 245, 150);  // covers 237-252 x 142-157; its x, y + 8 is (253, 158)
            *id = Make(c, object, 231, 150);
            Push(*id, 2, 0);
            *last = {2, -1, 231};
        };
        run.afterStep = [&run, id, wall, last](int32_t, CInstance*) {
            CInstance* p = Find(*id);
            if (!p || last->empty()) return;
            const double spd = script::Get(p, var::spd), coll = script::Get(p, var::coll_obj);
            if (coll == *wall && (*last)[1] != coll)
                run.Report("bump: lost " + R((*last)[0] - spd) + ", dir " + R(script::Get(p, var::dir)) +
                           (p->x < (*last)[2] ? " moving back" : " moving on"));
            *last = {spd, coll, p->x};
        };
        const std::string out = run.Run(run.enterFrame + 20);
        const double dir = 180 - std::atan2(8.0, 22.0) * 180 / 3.14159265358979323846;
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "bump: lost 0.6, dir " + R(dir) + " moving back\n")
            << object << " [" << out << "]";
    }
}

}  // namespace pickups_coins_test

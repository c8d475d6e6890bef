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

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/pickups/NoticeSupport.h"

namespace pickups_coins_test {

using controllerstep::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kCoin = game::object::o_coin, kCoinShadow = game::object::o_coin_shadow,
                  kHearth = game::object::o_hearth, kHearthShadow = game::object::o_hearth_shadow,
                  kHearthPart = game::object::o_hearth_part;
constexpr int32_t kKey = game::object::o_key, kKeyShadow = game::object::o_key_shadow;
constexpr int32_t kSmoke = game::object::o_smoke, kExplosionBig = game::object::o_explosion_big,
                  kExplosionMark = game::object::o_explosion_mark, kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;  // a level object (16 x 16 from its corner)

CInstance* Find(double id) { return gametest::FindLive(id); }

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
    CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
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
        noticetest::Watch(harness);
        noticetest::g_notices.clear();
        for (int32_t event : {game::event::o_coin_Step_0, game::event::o_hearth_Step_0, game::event::o_key_Step_0,
                              game::event::o_hearth_part_Step_0})
            harness.WatchEvent(event, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
    int32_t Since(int32_t frame) const { return frame - enterFrame; }
    // One line each (a line's own end is not doubled).
    void Report(const std::string& line) {
        harness.Report(!line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line);
    }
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
            *wall = Make(c, kWall, 237, 142);  // covers 237-252 x 142-157; its x, y + 8 is (245, 150)
            *id = Make(c, object, 231, 146);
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
        const double dir = 180 - std::atan2(4.0, 14.0) * 180 / 3.14159265358979323846;
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), "bump: lost 0.6, dir " + R(dir) + " moving back\n")
            << object << " [" << out << "]";
    }
}

// Made in a wall on a blocked cell, each resting pickup moves 1 pixel a step
// away from the block for its first 8 resting steps; then, on a blocked cell,
// it goes back where it was made, on every later step; a key has then
// finished settling.
TEST(PickupRest, ItWorksItsWayOutOfAWallThenGoesBackOnBlockedCells) {
    for (int32_t object : {kCoin, kHearth, kKey}) {
        for (bool blockedAfter : {true, false}) {
            PickupsRun run;
            auto id = std::make_shared<double>(-1);
            run.setUp = [id, blockedAfter, object](int32_t, CInstance* c) {
                NoArtefacts();
                // Made on blocked cell (4, 4); after its way out it lies in (3, 3).
                std::vector<std::pair<int32_t, int32_t>> blocked = {{4, 4}};
                if (blockedAfter) blocked.push_back({3, 3});
                GridGenerator(c, blocked);
                Make(c, kWall, 92, 92);  // covers 92-107, its middle (100, 100)
                *id = Make(c, object, 99, 99);
                script::SetOf(int32_t(*id), var::spd, 0);  // the heart's own throw taken away
            };
            run.afterStep = [&run, id](int32_t frame, CInstance*) {
                CInstance* p = Find(*id);
                if (!p || run.Since(frame) > 11) return;
                run.Report(Num(run.Since(frame) + 1) + ": " + R(p->x) + " " + R(p->y) + " b_count " +
                           Num(script::Get(p, var::b_count)) + " stop " + Num(script::Get(p, var::stop)));
            };
            // Away from (100, 100): 1 pixel along 135 degrees each step.
            std::string expected;
            const double step = std::sqrt(0.5);
            for (int32_t s = 1; s <= 12; ++s) {
                const double out = s <= 8 ? s * step : blockedAfter ? 0 : 8 * step;
                const bool stop = object == kKey && s > 8;
                expected += Num(s) + ": " + R(99 - out) + " " + R(99 - out) + " b_count " + Num(std::min(s, 8)) +
                            " stop " + (stop ? "1" : "0") + "\n";
            }
            EXPECT_EQ(run.Run(run.enterFrame + 12), expected) << object << (blockedAfter ? " blocked" : " free");
        }
    }
}

// Made overlapping a wall over a free cell, each moves to the cell's middle
// and keeps that as its start; over a blocked cell it stays where it was made.
TEST(PickupCreate, MadeInAWallItMovesToItsFreeCellOrStays) {
    for (int32_t object : {kCoin, kHearth, kKey}) {
        PickupsRun run;
        run.setUp = [&run, object](int32_t, CInstance* c) {
            NoArtefacts();
            GridGenerator(c, {{4, 4}});
            Make(c, kWall, 122, 92);  // covers 122-137 x 92-107
            for (double x : {125.0, 101.0}) {  // cells (5, 4) free and (4, 4) blocked
                CInstance* p = Find(Make(c, object, x, 101));
                if (!p) continue;
                run.Report(R(p->x) + " " + R(p->y) + " start " + R(script::Get(p, var::start_x)) + " " +
                           R(script::Get(p, var::start_y)));
            }
        };
        EXPECT_EQ(run.Run(run.enterFrame + 1), "120 104 start 120 104\n101 101 start 101 101\n") << object;
    }
}

// ---------------------------------------------------------------------------
// The coin's end

struct BlinkSeen {
    std::vector<std::string> lines;
    int32_t gone = -1;
};

// Left lying, the coin hides at its wait's end, then shows and hides every
// round(0.17 s) and vanishes with its shadow at the fourth hiding; counted in
// frame factor steps and stopped by the pause. The default draw follows.
TEST(CoinEnd, ItBlinksFourTimesAfterItsWaitAndVanishesWithItsShadow) {
    for (const TimeCase& k : kTimes) {
        PickupsRun run;
        *run.dtr = k.dtr;
        auto id = std::make_shared<double>(-1);
        auto shadow = std::make_shared<double>(-1);
        auto alpha = std::make_shared<double>(1);
        // A pause of its own during the wait: steps 5 to 9 held.
        run.setUp = [id, shadow](int32_t, CInstance* c) {
            NoArtefacts();
            GridGenerator(c);
            *id = Make(c, kCoin, 200, 150);
            *shadow = script::GetOf(int32_t(*id), var::shadow);
        };
        run.PauseSteps(k.pausedFrom, k.pausedTo);
        auto draws = std::make_shared<std::pair<int32_t, int32_t>>(0, 0);  // shown, hidden
        run.afterStep = [&run, id, shadow, alpha, draws](int32_t frame, CInstance* c) {
            CInstance* p = Find(*id);
            const int32_t step = run.Since(frame) + 1;
            if (step < 1) return;
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.instance == int32_t(*id) && d.function == "draw_self" && d.numbers.size() > 8)
                    ++(d.numbers[8] == 0 ? draws->second : draws->first);
            run.harness.draws.clear();
            if (!p) {
                if (*alpha >= 0)
                    run.Report(Num(step) + ": gone, shadow " + (Find(*shadow) ? "stays" : "gone") +
                               (Live(c, kSmoke) + Live(c, kExplosionRing) == 0 ? "" : ", a blast") +
                               (draws->first > 0 && draws->second > 0 ? ", drawn shown and hidden" : ", drawn otherwise"));
                *alpha = -1;
                return;
            }
            const double a = script::Get(p, var::image_alpha);
            if (a != *alpha) run.Report(Num(step) + ": alpha " + Num(a));
            *alpha = a;
        };
        const double wait = 15 * 60, blink = std::round(0.17 * 60);
        const int32_t held = k.pausedTo > 0 ? k.pausedTo - k.pausedFrom + 1 : 0;
        // Steps until a wait of w frames has run out at this factor.
        auto steps = [&k](double w) { return int32_t(std::ceil(w / k.dtr - 1e-9)); };
        std::string expected;
        int32_t at = steps(wait) + held;
        expected += Num(at) + ": alpha 0\n";
        for (int32_t b = 0; b < 4; ++b) {
            // The first blink is set inside the end step that counts it down
            // in the same pass: one step of it is gone at once.
            at += b == 0 ? steps(blink - k.dtr) : steps(blink);
            expected += Num(at) + ": alpha 1\n";
            at += steps(blink);
            expected += Num(at) + (b < 3 ? ": alpha 0\n" : ": gone, shadow gone, drawn shown and hidden\n");
        }
        EXPECT_EQ(run.Run(run.enterFrame + at + 3), expected) << k.name;
    }
}

// The wait before blinking: 15 s times the run's factor times the product of
// all four players' entries, rounded; one that rounds to 0 is 1 step.
TEST(CoinEnd, ItsWaitScalesWithEveryPlayersLifetimeFactor) {
    struct WaitCase {
        double run;
        double entries[4];
    };
    const WaitCase cases[] = {{1, {1, 1, 1, 1}}, {1, {1.75, 1, 1.75, 1}}, {2, {1, 1.75, 1, 1}}, {0, {1, 1, 1, 1}},
                              {1, {0.001, 0.001, 1, 1}}};
    PickupsRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        NoArtefacts();
        GridGenerator(c);
        for (const WaitCase& k : cases) {
            script::SetGlobal(var::mp_coin_blink, k.run);
            double product = 1;
            for (int32_t i = 0; i < 4; ++i) {
                script::SetGlobal(var::artefact_mp_coin_blink, k.entries[i], i);
                product *= k.entries[i];
            }
            const double want = std::max(1.0, std::round(60 * 15 * k.run * product));
            const double id = Make(c, kCoin, 200, 150);
            const double got = script::GetOf(int32_t(id), var::delta_alarm, 0);
            run.Report(got == want ? "ok" : "wait " + Num(got) + " not " + Num(want));
        }
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "ok\nok\nok\nok\nok\n");
}

// ---------------------------------------------------------------------------
// Drawing in

// A resting coin that a player's draw-in picked flies 2.2 x dtr a step to
// that player, through walls; when the player gets the small wallet, or is
// gone, it stops where it is. A coin nobody picked does not move by itself.
TEST(CoinDrawIn, ItFliesToItsPlayerUntilTheWalletStopsIt) {
    for (const TimeCase& k : kTimes) {
        for (bool gone : {false, true}) {
            PickupsRun run;
            *run.dtr = k.dtr;
            auto ids = std::make_shared<std::vector<double>>();
            run.setUp = [&run, ids](int32_t, CInstance* c) {
                NoArtefacts();
                GridGenerator(c);
                CInstance* p = run.PlayerIn(0);
                if (!p) return run.Report("no player");
                script::Set(p, var::x, 100);
                script::Set(p, var::y, 152);
                // Made in a wall over a free cell (so at the cell's middle): it
                // flies out through the wall's side without a bump.
                Make(c, kWall, 200, 152);
                const double drawn = Make(c, kCoin, 200, 152), lying = Make(c, kCoin, 200, 200);
                script::SetOf(int32_t(drawn), var::go_to_player, 1);
                script::SetOf(int32_t(drawn), var::go_to_player_id, double(p->id));
                const double gone = Make(c, game::object::o_swamp_roots_shadow, 0, 0);
                Call(c, builtin::instance_destroy, gone);
                *ids = {drawn, lying, gone};
            };
            run.PauseSteps(k.pausedFrom, k.pausedTo);
            run.afterStep = [&run, ids, gone](int32_t frame, CInstance*) {
                const int32_t step = run.Since(frame) + 1;
                if (step < 1 || ids->size() < 3) return;
                if (step == 6) {
                    if (gone)
                        script::SetOf(int32_t((*ids)[0]), var::go_to_player_id, (*ids)[2]);
                    else
                        script::SetGlobal(var::artefact_small_wallet, 1, 0);
                }
                CInstance* drawn = Find((*ids)[0]);
                CInstance* lying = Find((*ids)[1]);
                if (!drawn || !lying) return run.Report(Num(step) + ": a coin is gone");
                run.Report(Num(step) + ": " + R(200 - drawn->x) + " " + R(drawn->y - 2) + " " +
                           Num(script::Get(drawn, var::go_to_player)) +
                           (lying->x == 200 && lying->y == 200 ? "" : " the lying one moved"));
            };
            std::string expected;
            double moved = 0, flying = 1;
            for (int32_t step = 1; step <= 10; ++step) {
                // A gone player is seen before the move, the wallet after it.
                if (gone && !Held(k, step) && step >= 7) flying = 0;
                if (!Held(k, step) && flying > 0) moved += 2.2 * k.dtr;
                if (!Held(k, step) && step >= 7) flying = 0;
                expected += Num(step) + ": " + R(moved) + " 150 " + Num(step >= 7 && !Held(k, step) ? 0 : flying) +
                            "\n";
            }
            EXPECT_EQ(run.Run(run.enterFrame + 10), expected) << k.name << (gone ? " player gone" : " wallet");
        }
    }
}

// ---------------------------------------------------------------------------
// Blasts

struct BlastCase {
    const char* name;
    int32_t object;
    bool armed;  // the shop's arming (owner the player, radius 60); else an explosive artefact held
};

// A coin or heart that ends armed, or with its explosive artefact held, makes
// 5 to 7 smokes, the big blast, a scorch and a ring of its radius: credited to
// the arming player with the bomb values, else to itself with the simple
// values and the "explosion" text; the screen shakes and one bang plays.
TEST(PickupBlast, AnArmedOrExplosiveEndMakesTheRingAndItsCompany) {
    const BlastCase cases[] = {{"coin armed", kCoin, true},
                               {"coin, explosive gold", kCoin, false},
                               {"heart armed", kHearth, true},
                               {"heart, explosive heart", kHearth, false}};
    for (const BlastCase& k : cases) {
        PickupsRun run;
        auto id = std::make_shared<double>(-1);
        auto player = std::make_shared<double>(-1);
        run.setUp = [&run, &k, id, player](int32_t, CInstance* c) {
            using namespace script;
            NoArtefacts();
            GridGenerator(c);
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Report("no player");
            *player = double(p->id);
            *id = Make(c, k.object, 200, 150);
            const int32_t i = int32_t(*id);
            SetOf(i, var::spd, 0);
            if (k.armed) {
                // As the player's shop event arms them.
                SetOf(i, var::ability_explode, 1);
                SetOf(i, var::explosion_radius, 60);
                SetOf(i, var::owner, *player);
                SetOf(i, var::delta_alarm, 0, 0);
                if (k.object == kCoin) {
                    SetOf(i, var::blink_count, 0);
                    SetOf(i, var::delta_alarm, 1, 1);
                } else {
                    SetOf(i, var::sprite_index, game::sprite::s_hearth_burst);
                    SetOf(i, var::image_index, 7);
                    SetOf(i, var::delta_alarm, 0, 1);
                }
            } else {
                SetGlobal(k.object == kCoin ? var::artefact_explosive_gold : var::artefact_explosive_heart, 1, 2);
                SetOf(i, var::delta_alarm, 1, 0);
                if (k.object == kCoin) SetOf(i, var::blink_count, 1);
            }
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        };
        // The shake as the bang (the last thing the end does) finds it.
        auto shake = std::make_shared<std::string>("none");
        run.harness.WatchScript(game::row::PlaySound, [shake](CInstance*, CInstance*, int argc, ScriptValue** args) {
            const double sound = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -1;
            if (sound >= game::sound::snd_enemy_copy_and_bomb_1 && sound <= game::sound::snd_enemy_copy_and_bomb_3)
                *shake = Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f));
        });
        auto done = std::make_shared<bool>(false);
        run.afterStep = [&run, &k, id, player, done, shake](int32_t frame, CInstance* c) {
            using namespace script;
            if (*done || run.Since(frame) < 0 || Find(*id)) return;
            *done = true;
            const double ring = Call(c, builtin::instance_find, kExplosionRing, 0);
            CInstance* r = Find(ring);
            if (!r) return run.Report("no ring");
            const int32_t smokes = Live(c, kSmoke);
            std::string line = std::string(smokes >= 5 && smokes <= 7 ? "smokes 5-7" : "smokes " + Num(smokes)) +
                               " big " + Num(Live(c, kExplosionBig)) + " mark " + Num(Live(c, kExplosionMark)) +
                               " rings " + Num(Live(c, kExplosionRing)) + "; ring at " + R(r->x) + " " + R(r->y) +
                               " size " + Num(Get(r, var::circle_size_start)) + " by " +
                               (Get(r, var::attacker_id) == *player ? "player"
                                : Get(r, var::attacker_id) == *id ? "itself"
                                                                   : Num(Get(r, var::attacker_id))) +
                               " no_attacker " + Num(Get(r, var::no_attacker));
            if (Eq(Get(r, var::no_attacker), 0)) {
                line += " bomb " + Num(Get(r, var::bomb_damage)) + " " + Num(Get(r, var::bomb_damage_p)) + " " +
                        Num(Get(r, var::bomb_knockoff)) + " " + Num(Get(r, var::bomb_knockoff_fade));
            } else {
                Value texts, want, got;
                ReadGlobal(var::lan_map.slot, *texts);
                Builtin(c, c, want, builtin::ds_map_find_value, texts, "explosion");
                Read(r, var::info_name.slot, *got);
                const bool same = got->GetStringText() && want->GetStringText() &&
                                  std::string(got->GetStringText()) == want->GetStringText();
                line += " simple " + Num(Get(r, var::simple_damage)) + " " + Num(Get(r, var::simple_knockoff)) + " " +
                        Num(Get(r, var::simple_knockoff_fade)) + (same ? " named" : " unnamed") + " sprite " +
                        Num(Get(r, var::info_sprite));
            }
            line += "; shake " + *shake + "; bangs";
            for (const gameharness::SoundStart& snd : run.harness.sounds)
                if (snd.sound >= game::sound::snd_enemy_copy_and_bomb_1 &&
                    snd.sound <= game::sound::snd_enemy_copy_and_bomb_3) line += " " + Num(snd.priority);
            if (k.object == kHearth) line += "; parts " + std::string(Live(c, kHearthPart) >= 3 ? "3+" : "few");
            run.Report(line + "\n");
        };
        const std::string by = k.armed ? "size 60 by player no_attacker 0 bomb 2 2 3 0.1"
                                       : "size 40 by itself no_attacker 1 simple 2 3 0.1 named sprite 3378";
        const std::string out = run.Run(run.enterFrame + 90);
        EXPECT_EQ(out, "smokes 5-7 big 1 mark 1 rings 1; ring at 200 150 " + by + "; shake 3 0.1; bangs 12" +
                           (k.object == kHearth ? "; parts 3+" : "") + "\n")
            << k.name;
    }
}

// A vanishing coin takes every living rope-loop holder's coins (lowering
// what they collected by as many) and shows the lost-coins picture in that
// player's overlay for 4 s; a holder without coins, one without the rope
// loop or a dead one keeps what it has.
TEST(CoinEnd, TheRopeLoopEmptiesTheLivingHoldersPurses) {
    runstatetest::Level level;
    level.players = 4;
    PickupsRun run;
    run.level = level;
    auto id = std::make_shared<double>(-1);
    run.setUp = [&run, id](int32_t, CInstance* c) {
        using namespace script;
        NoArtefacts();
        GridGenerator(c);
        //            holder coins lives
        const double rope[4] = {1, 1, 0, 1}, coins[4] = {5, 0, 7, 3}, lives[4] = {1, 1, 1, 0};
        for (int32_t n = 0; n < 4; ++n) {
            CInstance* p = run.PlayerIn(n);
            if (!p) return run.Report("no player " + Num(n));
            SetGlobal(var::artefact_rope_loop, rope[n], n);
            SetGlobal(var::inv_coins, coins[n], n);
            SetGlobal(var::coins_collected, 10, n);
            Set(p, var::player_lives, lives[n]);
            Set(p, var::story_id, 3 - n);
        }
        *id = Make(c, kCoin, 200, 150);
        SetOf(int32_t(*id), var::blink_count, 1);
        SetOf(int32_t(*id), var::delta_alarm, 1, 0);
    };
    auto done = std::make_shared<bool>(false);
    run.afterStep = [&run, id, done](int32_t frame, CInstance*) {
        using namespace script;
        if (*done || run.Since(frame) < 0 || Find(*id)) return;
        *done = true;
        std::string line;
        for (int32_t n = 0; n < 4; ++n)
            line += Num(GetGlobal(var::inv_coins, n)) + "/" + Num(GetGlobal(var::coins_collected, n)) + " ";
        for (const std::vector<double>& call : noticetest::g_notices) {
            line += "; overlay";
            for (double a : call) line += " " + Num(a);
        }
        run.Report(line + "\n");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 60), "0/5 0/10 7/10 3/10 ; overlay 3 2882 0 240 0\n");
}

// ---------------------------------------------------------------------------
// The heart

struct HeartCase {
    const char* name;
    double dtr;
    double tournament, medal;
    int32_t pausedFrom, pausedTo;
    double waitSeconds;
};

// Left lying, a heart waits 15 s (1.5 s in the tournament; 2 s from its first
// step with the medal), then plays its burst once and bursts into 3 to 6 small
// hearts with one of its two sounds, its shadow gone with it.
TEST(HeartEnd, ItWaitsThenBurstsIntoSmallHearts) {
    const HeartCase cases[] = {{"dtr 1", 1, 0, 0, 0, 0, 15},         {"dtr 2", 2, 0, 0, 0, 0, 15},
                               {"paused", 1, 0, 0, 5, 9, 15},         {"tournament", 1, 1, 0, 0, 0, 1.5},
                               {"medal", 1, 0, 1, 0, 0, 2},           {"medal in the tournament", 1, 1, 1, 0, 0, 2}};
    for (const HeartCase& k : cases) {
        PickupsRun run;
        *run.dtr = k.dtr;
        auto id = std::make_shared<double>(-1);
        auto shadow = std::make_shared<double>(-1);
        run.setUp = [&k, id, shadow](int32_t, CInstance* c) {
            NoArtefacts();
            GridGenerator(c);
            script::SetGlobal(var::t_on, k.tournament);
            *id = Make(c, kHearth, 200, 150);
            const int32_t i = int32_t(*id);
            script::SetOf(i, var::spd, 0);
            script::SetOf(i, var::medal_of_honor, k.medal);
            *shadow = script::GetOf(i, var::shadow);
        };
        run.PauseSteps(k.pausedFrom, k.pausedTo);
        auto state = std::make_shared<int32_t>(0);
        run.afterStep = [&run, id, shadow, state](int32_t frame, CInstance* c) {
            const int32_t step = run.Since(frame) + 1;
            if (step < 1) return;
            CInstance* h = Find(*id);
            if (*state == 0 && h) {
                if (step == 1)
                    run.Report("kick_off " + Num(script::Get(h, var::kick_off)) + "\n");
                if (script::Get(h, var::sprite_index) == game::sprite::s_hearth_burst) {
                    run.Report(Num(step) + ": bursting\n");
                    *state = 1;
                }
            } else if (*state == 1 && !h) {
                const int32_t parts = Live(c, kHearthPart);
                int32_t sounds = 0;
                for (const gameharness::SoundStart& snd : run.harness.sounds)
                    if ((snd.sound == game::sound::snd_hearth_burst_1 ||
                         snd.sound == game::sound::snd_hearth_burst_2) &&
                        snd.priority == 10)
                        ++sounds;
                run.Report("burst after " + Num(step) + (parts >= 3 && parts <= 6 ? ": 3-6 parts" : ": parts ") +
                           (parts >= 3 && parts <= 6 ? "" : Num(parts)) + ", sounds " + Num(sounds) + ", shadow " +
                           (Find(*shadow) ? "stays" : "gone") + "\n");
                *state = 2;
            }
        };
        const int32_t held = k.pausedTo > 0 ? k.pausedTo - k.pausedFrom + 1 : 0;
        const int32_t wait = int32_t(std::ceil(k.waitSeconds * 60 / k.dtr - 1e-9)) + held;
        // The burst's 10 frames at 0.17 x dtr a step.
        const int32_t burst = int32_t(std::ceil(10 / (0.17 * k.dtr) - 1e-9));
        const std::string out = run.Run(run.enterFrame + wait + burst + 5);
        EXPECT_EQ(out, "kick_off " + Num(k.tournament) + "\n" + Num(wait) + ": bursting\nburst after " +
                           Num(wait + burst) + ": 3-6 parts, sounds 1, shadow gone\n")
            << k.name;
    }
}

// A drawn-in heart flies 2.2 a step to its player and stops once that player's
// lives are full.
TEST(HeartDrawIn, ItStopsWhenItsPlayersLivesAreFull) {
    PickupsRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        NoArtefacts();
        GridGenerator(c);
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Report("no player");
        script::Set(p, var::x, 100);
        script::Set(p, var::y, 150);
        script::Set(p, var::player_lives, 1);
        script::Set(p, var::player_lives_max, 3);
        const double h = Make(c, kHearth, 200, 150);
        script::SetOf(int32_t(h), var::spd, 0);
        script::SetOf(int32_t(h), var::go_to_player, 1);
        script::SetOf(int32_t(h), var::go_to_player_id, double(p->id));
        *ids = {h, double(p->id)};
    };
    run.afterStep = [&run, ids](int32_t frame, CInstance*) {
        const int32_t step = run.Since(frame) + 1;
        if (step < 1 || ids->size() < 2) return;
        if (step == 4) script::SetOf(int32_t((*ids)[1]), var::player_lives, 3);
        if (CInstance* h = Find((*ids)[0]))
            run.Report(Num(step) + ": " + R(200 - h->x) + " " + Num(script::Get(h, var::go_to_player)) + "\n");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 7), "1: 2.2 1\n2: 4.4 1\n3: 6.6 1\n4: 8.8 1\n5: 11 0\n6: 11 0\n7: 11 0\n");
}

// A small heart flies off, turns, lives 10 frames at full size, then shrinks
// by 0.05 x dtr a step and is gone once it is 0.1 or smaller.
TEST(HeartEnd, ASmallHeartShrinksAwayAfterTenFrames) {
    for (double dtr : {1.0, 2.0}) {
        PickupsRun run;
        *run.dtr = dtr;
        auto id = std::make_shared<double>(-1);
        run.setUp = [id](int32_t, CInstance* c) {
            *id = Make(c, kHearthPart, 200, 150);
            script::SetOf(int32_t(*id), var::rot, 5);
            script::SetOf(int32_t(*id), var::spd, 2);
            script::SetOf(int32_t(*id), var::dir, 0);
        };
        auto last = std::make_shared<int32_t>(0);
        run.afterStep = [&run, id, last](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame) + 1;
            if (step < 1) return;
            if (CInstance* h = Find(*id)) {
                *last = step;
                if (step == 1)
                    run.Report("step 1: " + R(h->x - 200) + " angle " + R(h->image_angle) + " spd " +
                               R(script::Get(h, var::spd)) + "\n");
            } else if (*last > 0) {
                run.Report("gone after " + Num(step) + "\n");
                *last = -1;
            }
        };
        // Full size while frame <= 10, then 0.05 x dtr less a step from 1 until 0.1 or less.
        double frame = 0, scale = 1;
        int32_t step = 0;
        while (true) {
            ++step;
            frame += dtr;
            if (frame > 10 + 1e-9) {
                if (scale <= 0.1 + 1e-9) break;
                scale -= 0.05 * dtr;
            }
        }
        EXPECT_EQ(run.Run(run.enterFrame + 80), "step 1: " + R(2 * dtr) + " angle " + R(5 * dtr) + " spd " +
                                                     R(2 - 0.2 * dtr) + "\ngone after " + Num(step) + "\n")
            << dtr;
    }
}

// ---------------------------------------------------------------------------
// The key

// A lying key hops once its eight settling steps and its 1-3 s wait are over:
// its hop plays once (6 frames at 0.23 x dtr) with the shadow's hop frame by
// frame, then it rests on its still picture with a new 1-3 s wait. A pause
// holds it.
TEST(KeyHop, ItHopsAfterEachWaitOnceSettled) {
    for (const TimeCase& k : kTimes) {
        PickupsRun run;
        *run.dtr = k.dtr;
        auto id = std::make_shared<double>(-1);
        auto wait = std::make_shared<double>(-1);
        run.setUp = [&run, id, wait](int32_t, CInstance* c) {
            NoArtefacts();
            GridGenerator(c);
            *id = Make(c, kKey, 200, 150);
            *wait = script::GetOf(int32_t(*id), var::delta_alarm, 0);
            run.Report("first wait " + std::string(*wait >= 60 && *wait <= 180 && *wait == std::round(*wait)
                                                       ? "1-3 s in whole frames"
                                                       : Num(*wait)));
            // The hop's end of another picture, or while not hopping, changes nothing.
            CInstance* key = Find(*id);
            script::Value r;
            const double own = script::Get(key, var::sprite_index);
            script::Script(key, key, r, game::row::KeyEnd);
            script::Set(key, var::sprite_index, game::sprite::s_key_hop);
            script::Script(key, key, r, game::row::KeyEnd);
            run.Report("after a stray end: " + Num(script::Get(key, var::sprite_index)) + "\n");
            script::Set(key, var::sprite_index, own);
        };
        run.PauseSteps(k.pausedFrom, k.pausedTo);
        auto seen = std::make_shared<double>(-1);
        auto hops = std::make_shared<int32_t>(0);
        run.afterStep = [&run, &k, id, wait, seen, hops](int32_t frame, CInstance*) {
            const int32_t step = run.Since(frame) + 1;
            CInstance* key = Find(*id);
            if (step < 1 || !key) return;
            const double sprite = script::Get(key, var::sprite_index);
            CInstance* shadow = Find(script::Get(key, var::shadow));
            const double shadowSprite = shadow ? shadow->sprite_index : -1;
            if (sprite == game::sprite::s_key_hop && shadow && shadow->image_index != key->image_index)
                run.Report(Num(step) + ": shadow off the hop's frame\n");
            if (sprite == *seen) return;
            *seen = sprite;
            if (sprite == game::sprite::s_key_hop) {
                run.Report(Num(step) + ": hop, shadow " + Num(shadowSprite) + "\n");
                // The first: the step after the wait ran out (the pause's steps added).
                const int32_t held = k.pausedTo > 0 ? k.pausedTo - k.pausedFrom + 1 : 0;
                if (++*hops == 1 && step != int32_t(std::ceil(*wait / k.dtr - 1e-9)) + 1 + held)
                    run.Report("first hop not right after its wait of " + Num(*wait));
            } else if (sprite == game::sprite::s_key_rest) {
                const double next = script::Get(key, var::delta_alarm, 0);
                run.Report(Num(step) + ": rest, shadow " + Num(shadowSprite) + ", speed " +
                           Num(script::Get(key, var::delta_image_speed)) +
                           (next >= 60 && next <= 180 ? ", next in 1-3 s" : ", next " + Num(next)) + "\n");
            }
        };
        const std::string out = run.Run(run.enterFrame + 420);
        ASSERT_EQ(out.substr(0, out.find('\n', out.find('\n') + 1) + 1),
                  "first wait 1-3 s in whole frames\nafter a stray end: 3071\n")
            << k.name;
        // The first hop: the step after the wait ran out (held steps added), at the
        // earliest after settling; the rest 6 frames later at 0.23 x dtr.
        EXPECT_NE(out.find(": hop, shadow 3073\n"), std::string::npos) << k.name << " [" << out << "]";
        EXPECT_NE(out.find(": rest, shadow 3074, speed 0, next in 1-3 s\n"), std::string::npos)
            << k.name << " [" << out << "]";
        EXPECT_EQ(out.find("shadow off"), std::string::npos) << k.name << " [" << out << "]";
        EXPECT_EQ(out.find("not right after"), std::string::npos) << k.name << " [" << out << "]";
        const int32_t hopAt = std::stoi(out.substr(out.find(": hop") == std::string::npos
                                                       ? 0
                                                       : out.rfind('\n', out.find(": hop")) + 1));
        const size_t restLine = out.find(": rest");
        const int32_t restAt = std::stoi(out.substr(out.rfind('\n', restLine) + 1));
        EXPECT_EQ(restAt - hopAt, int32_t(std::ceil(6 / (0.23 * k.dtr) - 1e-9))) << k.name << " [" << out << "]";
        EXPECT_GE(hopAt, 9) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Through the real start-up

// In a running level, the loot drop throws coins, a key and a heart from one
// point; each flies out untakeable, comes to rest takeable on the floor with
// its shadow under it and its depth from its place; the coins wait to blink.
TEST(PickupsInALevel, TheLootDropsPickupsFlyOutAndSettle) {
    PickupsRun run;
    run.setUp = [](int32_t, CInstance* c) {
        using namespace script;
        NoArtefacts();
        GridGenerator(c);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::difficulty, 0);
        SetGlobal(var::challenge, 0);
        CInstance* dropper = Find(Make(c, game::object::o_swamp_roots_shadow, 0, 0));
        if (!dropper) return;
        ScriptReal(dropper, dropper, game::row::InitiateGenerator, 5);
        Value r;
        Script(dropper, dropper, r, game::row::DropLoot, 300, 100, 100, 0, 0, 0, 90, 3, 240, 150, -4);
    };
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        using namespace script;
        const int32_t step = run.Since(frame) + 1;
        if (step != 1 && step != 90) return;
        std::string line = Num(step) + ":";
        for (int32_t object : {kCoin, kKey, kHearth}) {
            const int32_t n = Live(c, object);
            int32_t resting = 0, takeable = 0, shadowed = 0, placed = 0;
            for (int32_t i = 0; i < n; ++i) {
                CInstance* p = Find(Call(c, builtin::instance_find, object, i));
                if (!p) continue;
                resting += Eq(Get(p, var::spd), 0);
                takeable += Eq(Get(p, var::kick_off), 0);
                CInstance* s = Find(Get(p, var::shadow));
                shadowed += s && s->x == p->x && s->y == p->y;
                placed += Eq(p->depth, -p->y - (object == kKey ? 2 : 3));
            }
            // The depth comes from where the step found it, so only a resting one shows its place.
            line += " " + Num(n) + " resting " + Num(resting) + " takeable " + Num(takeable) + " shadowed " +
                    Num(shadowed) + (step == 90 ? " placed " + Num(placed) : "") + ";";
        }
        line += " shadows " + Num(Live(c, kCoinShadow)) + " " + Num(Live(c, kKeyShadow)) + " " +
                Num(Live(c, kHearthShadow));
        run.Report(line + "\n");
    };
    EXPECT_EQ(run.Run(run.enterFrame + 90),
              "1: 3 resting 0 takeable 0 shadowed 3; 1 resting 0 takeable 0 shadowed 1; "
              "1 resting 0 takeable 0 shadowed 1; shadows 3 1 1\n"
              "90: 3 resting 3 takeable 3 shadowed 3 placed 3; 1 resting 1 takeable 1 shadowed 1 placed 1; "
              "1 resting 1 takeable 1 shadowed 1 placed 1; shadows 3 1 1\n");
}

}  // namespace pickups_coins_test

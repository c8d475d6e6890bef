// The ability objects in a running level: the enemy markers, the bought
// hearts, the bubble shield, the icicle mark and the teleport leftover, on
// the generated game entered through the real start-up, stepped by their own
// events at the frame times and pauses the cases name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_objects {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCritical = game::object::o_ability_critical;
constexpr int32_t kPlusItem = game::object::o_ability_plus_item;
constexpr int32_t kBomb = game::object::o_ability_bomb;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kHeart = game::object::o_additional_hp;
constexpr int32_t kDispenser = game::object::o_additional_hp_obj;
constexpr int32_t kHeartPart = game::object::o_additional_hp_part;
constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kLeftover = game::object::o_teleport_leftover;

using abilitytest::Live;
inline double Make(CInstance* c, double x, double y, double depth, int32_t object) {
    return Call(c, "instance_create_depth", {x, y, depth, double(object)});
}
inline void DestroyAll(CInstance* c, int32_t object) { Call(c, "instance_destroy", {double(object)}); }
// Six significant digits: the engine keeps scales and positions in single precision.
inline std::string R(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", std::fabs(d) < 1e-9 ? 0 : d);
    return text;
}
// A step between two single-precision positions, to four digits.
inline std::string R4(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", std::fabs(d) < 1e-9 ? 0 : d);
    return text;
}

// A running level whose ability objects step at the test's frame time. `look`
// sees the level after each step since the set-up (step 0: right after it);
// the game is paused in the steps from `pauseFrom` to `pauseTo`.
struct ObjectRun : runstatetest::LevelRun {
    std::function<void(int32_t step, CInstance* controller)> look;
    int32_t pauseFrom = 0, pauseTo = -1;
    explicit ObjectRun(double stepDtr = 1) {
        *dtr = stepDtr;
        // Objects made before the controller's step would step at the frame's own time.
        for (int32_t row : {game::event::o_additional_hp_Step_0, game::event::o_additional_hp_part_Step_0,
                            game::event::o_additional_hp_obj_Step_0, game::event::o_ability_shield_Step_0,
                            game::event::o_icicle_mark_Step_0, game::event::o_teleport_leftover_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t step = frame - enterFrame;
            if (look) look(step, c);
            const int32_t next = step + 1;
            SetGlobal(var::paused, next >= pauseFrom && next <= pauseTo ? 1 : 0);
        };
    }
    int32_t Paused() const { return pauseTo >= pauseFrom ? pauseTo - pauseFrom + 1 : 0; }
    void Line(const std::string& text) { harness.Report(text); }
    void Done() { harness.FinishAfterThisFrame(); }
    std::string Go(int32_t steps) {
        std::string report = Run(enterFrame + steps + 2);
        if (!report.empty() && report.back() == '\n') report.pop_back();
        return report;
    }
};

// ---------------------------------------------------------------------------
// Enemy markers

// An enemy standing still with no marker, alarm or critical state of its own.
inline CInstance* QuietEnemy(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    enemytest::HoldStill(e);
    for (int32_t object : {kCritical, kPlusItem, kBomb}) DestroyAll(c, object);
    if (e) {
        Set(e, var::pl_ability_item, -1);
        Set(e, var::critical, 0);
    }
    return e;
}

// A marker over the enemy, made as the enemy makes one.
inline double MarkEnemy(CInstance* c, CInstance* e, int32_t object) {
    const double mark = Make(c, Get(e, var::x), Get(e, var::y) - Get(e, var::mumble_dist) - 1, Get(e, var::depth), object);
    Set(e, var::pl_ability_item, mark);
    if (CInstance* m = Live(mark)) Set(m, var::owner, double(e->id));
    Set(e, var::critical, 1);
    return mark;
}

enum class Owner { kEnemy, kGone, kNone, kByAlarm };
struct MarkerCase {
    const char* name;
    int32_t object;
    double seconds, dtr;
    int32_t pauseFrom, pauseTo;
    Owner owner;
};

// Each marker lives its seconds of play (longer by a pause), then its enemy
// carries nothing and is not critical; a marker whose enemy has gone, or that
// never had one, goes all the same and writes nothing.
TEST(AbilityMarkers, AMarkerLivesItsSecondsOfPlayThenEndsItsEnemysAbility) {
    const MarkerCase cases[] = {
        {"critical", kCritical, 6, 1, 0, -1, Owner::kEnemy},
        {"critical at dtr 2", kCritical, 6, 2, 0, -1, Owner::kEnemy},
        {"critical paused 50 steps", kCritical, 6, 1, 10, 59, Owner::kEnemy},
        {"critical from the enemy's alarm", kCritical, 6, 1, 0, -1, Owner::kByAlarm},
        {"extra item", kPlusItem, 15, 1, 0, -1, Owner::kEnemy},
        {"extra item at dtr 2 paused 30 steps", kPlusItem, 15, 2, 100, 129, Owner::kEnemy},
        {"critical whose enemy went", kCritical, 6, 1, 0, -1, Owner::kGone},
        {"critical with no owner", kCritical, 6, 1, 0, -1, Owner::kNone},
    };
    for (const MarkerCase& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto mark = std::make_shared<double>(-1);
        auto enemy = std::make_shared<double>(-1);
        const int32_t life = int32_t(std::lround(k.seconds * 60 / k.dtr)) + run.Paused();
        run.setUp = [&run, &k, mark, enemy](int32_t, CInstance* c) {
            CInstance* e = QuietEnemy(c, 300, 120);
            if (!e) return run.Line("no enemy");
            *enemy = e->id;
            if (k.owner == Owner::kByAlarm) {
                // The enemy's own alarm makes it critical one time in ten.
                for (int32_t tries = 0; tries < 400 && script::Eq(Get(e, var::critical), 0); ++tries) {
                    script::Value r;
                    script::Script(e, e, r, game::row::EnemyAlarm2);
                }
                Set(e, var::delta_alarm, 0, 2);
                *mark = Get(e, var::pl_ability_item);
            } else {
                *mark = MarkEnemy(c, e, k.object);
            }
            CInstance* m = Live(*mark);
            if (!m || m->objectIndex != k.object) return run.Line("no marker");
            run.Line("lifetime " + Num(Get(m, var::delta_alarm, 0)) + " steps of play, owner " +
                     (script::Eq(Get(m, var::owner), e->id) ? "the enemy" : Num(Get(m, var::owner))));
            if (k.owner == Owner::kNone) Set(m, var::owner, -1);
        };
        run.look = [&run, &k, mark, enemy, life](int32_t step, CInstance* c) {
            if (step == 5 && k.owner == Owner::kGone) Call(c, "instance_destroy", {*enemy});
            if (Live(*mark)) {
                if (step > life + 5) {
                    run.Line("still there");
                    run.Done();
                }
                return;
            }
            std::string line = "gone after " + std::to_string(step) + " steps";
            if (CInstance* e = Live(*enemy))
                line += ", enemy critical " + Num(Get(e, var::critical)) + " item " +
                        (script::Eq(Get(e, var::pl_ability_item), *mark) ? "the marker" : Num(Get(e, var::pl_ability_item)));
            else
                line += ", no enemy";
            run.Line(line);
            run.Done();
        };
        const std::string owner = k.owner == Owner::kGone   ? ", no enemy"
                                  : k.owner == Owner::kNone ? ", enemy critical 1 item the marker"
                                                            : ", enemy critical 0 item -1";
        EXPECT_EQ(run.Go(life + 10), "lifetime " + Num(k.seconds * 60) + " steps of play, owner the enemy\ngone after " +
                                         std::to_string(life) + " steps" + owner);
    }
}

// ---------------------------------------------------------------------------
// The bought hearts: the dispenser

struct DispenserCase {
    const char* name;
    double add, coins, loop, dtr;
    int32_t players;
    int32_t freeAt;           // the step whose start lets the enemies loose
    int32_t pauseFrom, pauseTo;
    int32_t spendAt = -1;     // the step before whose start the coins fall to `spendTo`
    double spendTo = 0;
    int32_t ownerSlot = 0;    // whose hearts; with two players slot 0 is the one the controller shows first
    const char* expected;
};

// A dispenser made for the player as the heart offer makes one. It waits
// for the enemies, releases a heart at each alarm (0.05, 0.1 or 0.3 s apart
// by how many are left), charging each while the coins last, from the top
// of the room over its player's side, and goes in the step after the last.
TEST(BoughtHearts, TheDispenserReleasesThePaidHeartsAtItsPaceAndGoes) {
    const DispenserCase cases[] = {
        {"12 hearts", 12, 60, 1, 1, 1, 1, 0, -1, -1, 0, 0,
         "released 1 7 13 19 37 55 73 91 109 127 145 163 at 297 52; coins 0; gone at 164"},
        {"12 hearts at dtr 2", 12, 60, 1, 2, 1, 1, 0, -1, -1, 0, 0,
         "released 1 4 7 10 19 28 37 46 55 64 73 82 at 297 52; coins 0; gone at 83"},
        {"40 hearts: 0.05 s while more than 30 are left", 40, 200, 1, 1, 1, 1, 0, -1, -1, 0, 0,
         "released 1 4 7 10 13 16 19 22 25 28 34 40 46 52 58 64 70 76 82 88 94 100 106 112 118 124 130 136 142 "
         "148 154 160 178 196 214 232 250 268 286 304 at 297 52; coins 0; gone at 305"},
        {"waits for the enemies, then paused", 3, 15, 1, 1, 1, 20, 22, 41, -1, 0, 0,
         "released 20 58 76 at 297 52; coins 0; gone at 77"},
        {"loop 2 charges 10", 2, 25, 2, 1, 1, 1, 0, -1, -1, 0, 0, "released 1 19 at 297 52; coins 5; gone at 20"},
        {"coins spent meanwhile: free hearts", 3, 15, 1, 1, 1, 1, 0, -1, 2, 3, 0,
         "released 1 19 37 at 297 52; coins 3; gone at 38"},
        {"nothing bought", 0, 15, 1, 1, 1, 5, 0, -1, -1, 0, 0, "released none; coins 15; gone at 5"},
        {"two players, the first shown", 1, 5, 1, 1, 2, 1, 0, -1, -1, 0, 0,
         "released 1 at 209 52; coins 0; gone at 2"},
        {"two players, the other", 1, 5, 1, 1, 2, 1, 0, -1, -1, 0, 1,
         "released 1 at 336 52; coins 0; gone at 2"},
    };
    for (const DispenserCase& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRun run(k.dtr);
        run.level.players = k.players;
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto dispenser = std::make_shared<double>(-1);
        auto releases = std::make_shared<std::string>();
        auto places = std::make_shared<std::string>();
        run.setUp = [&run, &k, dispenser](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(k.ownerSlot);
            if (!p) return run.Line("no player");
            Set(p, var::x, 240);
            Set(p, var::y, 250);
            SetGlobal(var::loop_number, k.loop);
            SetGlobal(var::inv_coins, k.coins, k.ownerSlot);
            SetGlobal(var::free_enemies, k.freeAt <= 1 ? 1 : 0);
            if (CInstance* first = run.PlayerIn(0)) Set(c, var::story_ui_text, double(first->id), 0);
            *dispenser = Make(c, Get(p, var::x), Get(p, var::y), 50, kDispenser);
            CInstance* d = Live(*dispenser);
            if (!d) return run.Line("no dispenser");
            Set(d, var::owner, double(p->id));
            Set(d, var::add, k.add);
            if (!script::Eq(Get(d, var::h_price), 5 + 5 * (k.loop - 1))) run.Line("price " + Num(Get(d, var::h_price)));
        };
        run.look = [&run, &k, dispenser, releases, places](int32_t step, CInstance*) {
            if (step + 1 == k.freeAt) SetGlobal(var::free_enemies, 1);
            if (step + 1 == k.spendAt) SetGlobal(var::inv_coins, k.spendTo, k.ownerSlot);
            for (const gameharness::InstanceRecord& made : run.harness.created) {
                if (made.object != kHeart || made.frame != run.enterFrame + step - 1) continue;
                *releases += " " + std::to_string(step);
                CInstance* h = Live(made.id);
                CInstance* d = Live(*dispenser);
                const std::string at = h && d && script::Eq(Get(d, var::spawn_x), Get(h, var::xstart)) && script::Eq(Get(h, var::ystart), 52)
                                           ? Num(Get(h, var::xstart)) + " " + Num(Get(h, var::ystart))
                                           : "elsewhere";
                if (places->empty()) *places = at;
                else if (*places != at) *places += " and " + at;
                if (h && !script::Eq(Get(h, var::owner), Get(d ? d : h, var::owner))) *places += " (not the player's)";
            }
            if (step > 0 && !Live(*dispenser)) {
                run.Line("released" + (releases->empty() ? std::string(" none") : *releases + " at " + *places) +
                         "; coins " + Num(GetGlobal(var::inv_coins, k.ownerSlot)) + "; gone at " + std::to_string(step));
                run.Done();
            } else if (step > 400) {
                run.Line("still there after" + *releases);
                run.Done();
            }
        };
        EXPECT_EQ(run.Go(420), k.expected);
    }
}

// A bluebird made on a boss level with coins is offered the hearts it can
// pay for; once the enemies are loose they fly to it and heal it up to its
// most, charged heart by heart.
TEST(BoughtHearts, ABluebirdOnABossLevelIsHealedWithTheHeartsItsCoinsBuy) {
    ObjectRun run;
    auto bird = std::make_shared<double>(-1);
    run.setUp = [&run, bird](int32_t, CInstance* c) {
        SetGlobal(var::level_location, 1);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::free_enemies, 0);
        SetGlobal(var::set_player_skin, 2, 1);
        SetGlobal(var::p_lives, 2, 1);
        SetGlobal(var::p_lives_max, 4, 1);
        SetGlobal(var::inv_coins, 12, 1);
        playertest::SpawnAsGenerator spawn(1);
        *bird = spawn.Make(c, 1, 280, 150, 0);
        CInstance* p = Live(*bird);
        if (!p) return run.Line("no bluebird");
        run.Line("lives " + Num(Get(p, var::player_lives)) + " of " + Num(Get(p, var::player_lives_max)) + ", " +
                 std::to_string(gameharness::LiveInstances(kDispenser).size()) + " dispenser");
    };
    auto seen = std::make_shared<std::string>();
    run.look = [&run, bird, seen](int32_t step, CInstance*) {
        CInstance* p = Live(*bird);
        if (!p) return;
        if (step == 10) SetGlobal(var::free_enemies, 1);
        const std::string now = "lives " + Num(Get(p, var::player_lives)) + " coins " + Num(GetGlobal(var::inv_coins, 1)) +
                                " hearts " + std::to_string(gameharness::LiveInstances(kHeart).size()) + " dispenser " +
                                std::to_string(gameharness::LiveInstances(kDispenser).size());
        if (now != *seen) run.Line(now);
        *seen = now;
        if (step > 200) run.Done();
    };
    // Two hearts of 5 coins each; the second is released 0.3 s after the first.
    EXPECT_EQ(run.Go(210),
              "lives 2 of 4, 1 dispenser\n"
              "lives 2 coins 12 hearts 0 dispenser 1\n"
              "lives 2 coins 7 hearts 1 dispenser 1\n"
              "lives 2 coins 2 hearts 2 dispenser 1\n"
              "lives 2 coins 2 hearts 2 dispenser 0\n"
              "lives 3 coins 2 hearts 1 dispenser 0\n"
              "lives 4 coins 2 hearts 0 dispenser 0");
}

// ---------------------------------------------------------------------------
// The bought hearts: a heart's flight and what it gives

// A heart gains 0.1 of speed a step at dtr 1 (scaled by the frame time) up
// to 7, moving at the speed of the step before, straight at its player;
// paused, it stands and keeps its speed.
TEST(BoughtHearts, AHeartFliesAtItsPlayerEverFasterUpToSeven) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
    };
    for (const Case& k : {Case{1, 0, -1}, Case{2, 0, -1}, Case{1, 10, 19}}) {
        const double d = k.dtr;
        SCOPED_TRACE(std::to_string(d) + " paused " + std::to_string(k.pauseFrom));
        ObjectRun run(d);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto heart = std::make_shared<double>(-1);
        auto last = std::make_shared<std::pair<double, double>>();
        auto log = std::make_shared<std::string>();
        run.setUp = [&run, heart, last](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Line("no player");
            Set(p, var::x, 470);
            Set(p, var::y, 260);
            *heart = Make(c, 10, 10, -999, kHeart);
            if (CInstance* h = Live(*heart)) {
                Set(h, var::owner, double(p->id));
                *last = {10, 10};
            }
        };
        const int32_t steps = int32_t(75 / d) + run.Paused();
        run.look = [&run, heart, last, log, steps](int32_t step, CInstance*) {
            CInstance* h = Live(*heart);
            if (step < 1) return;
            if (!h) {
                run.Line("gone at " + std::to_string(step));
                return run.Done();
            }
            const double x = Get(h, var::x), y = Get(h, var::y);
            const double moved = std::hypot(x - last->first, y - last->second);
            // Straight at the player: along (460, 250) from the start.
            const bool along = std::fabs((x - 10) * 250 - (y - 10) * 460) < 1e-2 * std::hypot(x - 10, y - 10) + 1e-3;
            *last = {x, y};
            *log += " " + R4(moved) + (along ? "" : "!");
            if (step == steps) {
                run.Line(*log);
                run.Line("dir " + R(Get(h, var::dir)) + " spd " + R(Get(h, var::spd)));
                run.Done();
            }
        };
        std::string expected;
        double spd = 0.1;
        for (int32_t step = 1; step <= steps; ++step) {
            if (step >= k.pauseFrom && step <= k.pauseTo) {
                expected += " 0";
                continue;
            }
            expected += " " + R4(spd * d);
            spd = spd + 0.1 * d < 7 - 1e-9 ? spd + 0.1 * d : 7;
        }
        const double dir = std::atan2(250.0, 460.0) * 180 / M_PI;
        EXPECT_EQ(run.Go(steps + 2), expected + "\ndir " + R(360 - dir) + " spd 7");
    }
}

struct ArrivalCase {
    const char* name;
    double lives, livesMax;
    bool partnerInTheWay;
    const char* expected;
};

// The first player a heart touches uses it up; its owner gains a life only
// while alive and below its most, with a pop-up over it and a heart sound.
TEST(BoughtHearts, AHeartGivesItsOwnerALifeOnlyWhileAliveAndBelowItsMost) {
    const ArrivalCase cases[] = {
        {"below its most", 2, 4, false, "used at step S; lives 3; pop-up 3062 at 120 87 depth -5000; sound 10 -1"},
        {"one below its most", 3, 4, false, "used at step S; lives 4; pop-up 3062 at 120 87 depth -5000; sound 10 -1"},
        {"at its most", 4, 4, false, "used at step S; lives 4; no pop-up; no sound"},
        {"dead", 0, 4, false, "used at step S; lives 0; no pop-up; no sound"},
        {"a partner in the way", 2, 4, true,
         "used at step P; lives 3; pop-up 3062 at 120 87 depth -5000; sound 10 -1"},
    };
    for (const ArrivalCase& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRun run;
        run.level.players = 2;
        auto heart = std::make_shared<double>(-1);
        auto popUp = std::make_shared<std::string>("no pop-up");
        auto sound = std::make_shared<std::string>("no sound");
        run.harness.WatchScript(game::row::PlayNewSound, [popUp, sound](CInstance* self, CInstance*, int argc,
                                                                         ScriptValue** args) {
            if (!self || self->objectIndex != kHeart || argc < 3) return;
            const double s = ScriptValue_ToReal(*args[0]);
            *sound = std::string(s == 367 || s == 368 ? "sound" : "sound " + Num(s)) + " " +
                     Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2]));
            // The pop-up is made just before the sound, in the same step.
            CInstance* v = nullptr;
            for (int32_t id : gameharness::LiveInstances(game::object::o_gun_view))
                if (CInstance* view = Live(id); view && script::Eq(Get(view, var::depth), -5000)) v = view;
            *popUp = "a pop-up elsewhere";
            if (v)
                *popUp = "pop-up " + Num(Get(v, var::sprite_index)) + " at " + R(Get(v, var::x)) + " " +
                         R(Get(v, var::y)) + " depth " + Num(Get(v, var::depth));
        });
        run.setUp = [&run, &k, heart](int32_t, CInstance* c) {
            CInstance* owner = run.PlayerIn(0);
            CInstance* partner = run.PlayerIn(1);
            if (!owner || !partner) return run.Line("no players");
            DestroyAll(c, game::object::o_gun_view);
            Set(owner, var::x, 120);
            Set(owner, var::y, 100);
            Set(owner, var::player_lives, k.lives);
            Set(owner, var::player_lives_max, k.livesMax);
            Set(partner, var::x, k.partnerInTheWay ? 120 : 400);
            Set(partner, var::y, k.partnerInTheWay ? 60 : 250);
            Set(partner, var::player_lives, 1);
            Set(partner, var::player_lives_max, 5);
            *heart = Make(c, 120, 20, -999, kHeart);
            if (CInstance* h = Live(*heart)) Set(h, var::owner, double(owner->id));
        };
        run.look = [&run, heart, popUp, sound](int32_t step, CInstance*) {
            if (step < 1 || Live(*heart)) {
                if (step > 200) run.Done();
                return;
            }
            CInstance* owner = run.PlayerIn(0);
            run.Line("used at step " + std::to_string(step) + "; lives " + Num(owner ? Get(owner, var::player_lives) : -1) +
                     "; " + *popUp + "; " + *sound);
            run.Done();
        };
        // The heart starts 80 (or, with the partner in the way, 40) above its player's middle.
        const std::string report = run.Go(210);
        const size_t at = report.find("used at step ");
        ASSERT_NE(at, std::string::npos) << report;
        const size_t end = report.find(';', at);
        const int32_t used = std::stoi(report.substr(at + 13, end - at - 13));
        // Reached within the distance the player's mask leaves, at 0.1 more a step.
        const double distance = k.partnerInTheWay ? 40 : 80;
        int32_t steps = 0;
        for (double covered = 0, spd = 0.1; covered < distance - 20; spd += 0.1, ++steps) covered += spd;
        EXPECT_GE(used, steps) << report;
        EXPECT_LE(used, steps + 12) << report;
        std::string expected = k.expected;
        expected.replace(expected.find(k.partnerInTheWay ? "P" : "S"), 1, std::to_string(used));
        EXPECT_EQ(report, expected);
    }
}

// A heart or a dispenser whose player has left the level goes (the
// dispenser with its hearts unreleased and nothing charged); a heart not yet
// given a player stays where it is.
TEST(BoughtHearts, AHeartOrDispenserWhosePlayerHasGoneGoes) {
    ObjectRun run;
    auto lost = std::make_shared<double>(-1);
    auto waiting = std::make_shared<double>(-1);
    auto dispenser = std::make_shared<double>(-1);
    run.setUp = [lost, waiting, dispenser](int32_t, CInstance* c) {
        const double gone = Make(c, 30, 30, 0, game::object::o_gun_view);
        *lost = Make(c, 100, 20, -999, kHeart);
        *waiting = Make(c, 200, 20, -999, kHeart);
        *dispenser = Make(c, 30, 30, 50, kDispenser);
        if (CInstance* h = Live(*lost)) Set(h, var::owner, gone);
        if (CInstance* d = Live(*dispenser)) {
            Set(d, var::owner, gone);
            Set(d, var::add, 3);
        }
        SetGlobal(var::free_enemies, 1);
        SetGlobal(var::inv_coins, 20, 0);
        Call(c, "instance_destroy", {gone});
    };
    run.look = [&run, lost, waiting, dispenser](int32_t step, CInstance*) {
        if (step != 3) return;
        CInstance* w = Live(*waiting);
        run.Line(std::string(Live(*lost) ? "the lost heart stays" : "the lost heart went") + "; the other " +
                 (w ? "waits at " + R(Get(w, var::x)) + " " + R(Get(w, var::y)) : std::string("went")) +
                 "; the dispenser " + (Live(*dispenser) ? "stays" : "went") + "; " +
                 std::to_string(gameharness::LiveInstances(kHeart).size()) + " hearts; coins " +
                 Num(GetGlobal(var::inv_coins, 0)));
        run.Done();
    };
    EXPECT_EQ(run.Go(5), "the lost heart went; the other waits at 200 20; the dispenser went; 1 hearts; coins 20");
}

// ---------------------------------------------------------------------------
// The bought hearts: the trail

// A heart sheds a bit 3 to 5 steps apart (its timer of 2 to 4 runs out, then
// the bit comes), within 2 pixels of it, heading its way, drawn just behind
// it; the same seed sheds the same trail.
TEST(BoughtHearts, AHeartShedsItsTrailOnItsTimerTheSameForTheSameSeed) {
    const auto trail = [](uint32_t seed) {
        ObjectRun run;
        run.harness.SetSeed(seed);
        auto heart = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        auto last = std::make_shared<int32_t>(0);
        run.setUp = [&run, heart](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Line("no player");
            Set(p, var::x, 470);
            Set(p, var::y, 260);
            DestroyAll(c, kHeartPart);
            *heart = Make(c, 10, 10, -999, kHeart);
            if (CInstance* h = Live(*heart)) Set(h, var::owner, double(p->id));
        };
        run.look = [&run, heart, log, last](int32_t step, CInstance*) {
            CInstance* h = Live(*heart);
            if (step < 1 || !h) return;
            for (int32_t id : gameharness::LiveInstances(kHeartPart)) {
                CInstance* b = Live(id);
                if (!b || !script::Eq(Get(b, var::first_time), 1)) continue;  // shed in this step, not turned yet
                const bool near = std::fabs(Get(b, var::x) - Get(h, var::x)) <= 2.001 &&
                                  std::fabs(Get(b, var::y) - Get(h, var::y)) <= 2.001;
                const bool heading = std::fabs(Get(b, var::dir) - Get(h, var::dir)) < 1e-9;
                *log += " " + std::to_string(step - *last) + (near ? "" : " far") + (heading ? "" : " astray") +
                        (script::Eq(Get(b, var::depth), -998) ? "" : " depth " + Num(Get(b, var::depth)));
                *last = step;
            }
            if (step == 60) {
                run.Line(*log);
                run.Done();
            }
        };
        return run.Go(62);
    };
    const std::string first = trail(11);
    EXPECT_EQ(trail(11), first);
    EXPECT_NE(trail(12), first);
    // Every gap is 3, 4 or 5 steps and each bit lies and heads as it should.
    size_t gaps = 0;
    std::vector<int32_t> seen;
    for (size_t at = 0; at < first.size();) {
        const size_t next = first.find(' ', at + 1);
        const std::string word = first.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next == std::string::npos ? first.size() : next;
        ASSERT_FALSE(word.empty()) << first;
        ASSERT_TRUE(word[0] >= '0' && word[0] <= '9') << first;
        const int32_t gap = std::stoi(word);
        EXPECT_TRUE(gap >= 3 && gap <= 5) << first;
        seen.push_back(gap);
        ++gaps;
    }
    EXPECT_GE(gaps, 12u) << first;
    EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end())) << first;
}

// A bit turns once by a whole number of degrees up to 20 in its first step
// and does nothing else; then each step it drifts at its speed by the frame
// time, spins by its spin (whatever the frame time) and shrinks by 0.05 by
// the frame time, gone once it would reach 0; paused, it stands.
TEST(BoughtHearts, AHeartsBitTurnsOnceThenDriftsSpinsAndShrinksAway) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
    };
    for (const Case& k : {Case{1, 0, -1}, Case{2, 0, -1}, Case{1, 4, 8}}) {
        SCOPED_TRACE(std::to_string(k.dtr) + " paused " + std::to_string(k.pauseFrom));
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto bit = std::make_shared<double>(-1);
        struct Was {
            double x, y, dir, angle, scale;
        };
        auto was = std::make_shared<Was>();
        auto log = std::make_shared<std::string>();
        run.setUp = [bit, was](int32_t, CInstance* c) {
            *bit = Make(c, 200, 100, -998, kHeartPart);
            if (CInstance* b = Live(*bit)) {
                Set(b, var::dir, 30);  // the heart's heading
                *was = {Get(b, var::x), Get(b, var::y), 30, Get(b, var::image_angle), Get(b, var::image_xscale)};
            }
        };
        run.look = [&run, &k, bit, was, log](int32_t step, CInstance*) {
            if (step < 1) return;
            CInstance* b = Live(*bit);
            if (!b) {
                run.Line(*log + " gone at " + std::to_string(step));
                return run.Done();
            }
            const Was now{Get(b, var::x), Get(b, var::y), Get(b, var::dir), Get(b, var::image_angle),
                          Get(b, var::image_xscale)};
            const bool paused = step >= k.pauseFrom && step <= k.pauseTo;
            char c = '?';
            if (now.x == was->x && now.y == was->y && now.angle == was->angle && now.scale == was->scale) {
                const double turn = now.dir - was->dir;
                if (paused && turn == 0) c = '=';
                else if (!paused && step == 1 && turn == std::round(turn) && std::fabs(turn) <= 20) c = 't';
            } else if (!paused && now.dir == was->dir) {
                const double spd = Get(b, var::spd), d = k.dtr;
                const double dx = std::cos(now.dir * M_PI / 180) * spd * d, dy = -std::sin(now.dir * M_PI / 180) * spd * d;
                const bool moved = std::fabs(now.x - was->x - dx) < 1e-3 && std::fabs(now.y - was->y - dy) < 1e-3;
                const bool spun = std::fabs(now.angle - was->angle - Get(b, var::rot_spd)) < 1e-3;
                const bool shrank = std::fabs(was->scale - now.scale - 0.05 * d) < 1e-5 &&
                                    Get(b, var::image_yscale) == now.scale;
                if (moved && spun && shrank) c = 'f';
            }
            *log += c;
            *was = now;
            if (step > 60) run.Done();
        };
        const std::string report = run.Go(62);
        // Shrinking from 1 by 0.05 a reference step: 20 reference steps.
        const int32_t flights = int32_t(std::lround(20 / k.dtr)) - 1;
        std::string expected = "t";
        for (int32_t s = 2; s <= 1 + flights + k.pauseTo - k.pauseFrom + 1; ++s)
            expected += s >= k.pauseFrom && s <= k.pauseTo ? '=' : 'f';
        EXPECT_EQ(report, expected + " gone at " + std::to_string(int32_t(expected.size()) + 1));
    }
}

// ---------------------------------------------------------------------------
// The bubble shield

// A shield over player 0 as the bubble ability makes one: its use time in
// seconds on its alarm.
inline double Bubble(CInstance* c, CInstance* p, double seconds) {
    const double shield = Make(c, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2, kShield);
    CInstance* s = Live(shield);
    if (!s) return -1;
    Set(p, var::ability_object, shield);
    Set(s, var::owner, double(p->id));
    Set(s, var::delta_alarm, GetGlobal(var::qf_speed) * seconds, 0);
    return shield;
}

// The 24 lines of the ring the shield drew in a frame: "" when they close,
// lie within `tremble` of the radius, are white and at `alpha` (to the draw
// alpha's 8 bits), else what is off.
inline std::string Ring(const gameharness::GameHarness& h, int32_t shield, int32_t frame, double x, double y,
                        double radius, double tremble, double alpha) {
    std::vector<const gameharness::DrawCall*> lines;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == shield && d.function == "draw_line") lines.push_back(&d);
    if (lines.size() != 24) return std::to_string(lines.size()) + " lines";
    std::string off;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<double>& a = lines[i]->numbers;
        const std::vector<double>& b = lines[(i + 1) % lines.size()]->numbers;
        if (a.size() != 4 || b.size() != 4 || a[2] != b[0] || a[3] != b[1]) off = " open";
        const double r = std::hypot(a[0] - x, a[1] - y);
        if (r > radius + tremble + 1e-3 || r < radius - tremble - 1e-3) off = " misshapen";
        if (std::fabs(lines[i]->alpha - alpha) > 1.0 / 255 + 1e-9) off = " alpha " + R(lines[i]->alpha);
        if (lines[i]->colour != 16777215) off = " not white";
    }
    return off;
}

struct GoingCase {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;
    bool door;  // the player caught by the exit door before the first step
};

// The shield stays whole for its use time (frozen while paused), or until
// the exit door catches its player; then it shrinks by 0.8 a reference step
// (its mask with it) and, once it would be a tenth or less, frees its
// player's ability slot and goes.
TEST(BubbleShield, TheShieldShrinksAwayAfterItsTimeOrAtTheDoorAndFreesTheSlot) {
    const GoingCase cases[] = {
        {"time up", 1, 0, -1, false},
        {"time up at dtr 2", 2, 0, -1, false},
        {"time up after a pause", 1, 5, 24, false},
        {"caught by the door", 1, 0, -1, true},
    };
    for (const GoingCase& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto shield = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        run.setUp = [&run, &k, shield](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Line("no player");
            Set(p, var::x, 200);
            Set(p, var::y, 120);
            if (k.door) {
                Set(p, var::door_number, playertest::MakeDoor(c, 260, 60));
                Set(p, var::jump_in_door, 1);
            }
            *shield = Bubble(c, p, 0.5);
        };
        run.look = [&run, shield, log](int32_t step, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            CInstance* s = Live(*shield);
            if (step < 1 || !p) return;
            if (!s) {
                run.Line(*log + "; gone at " + std::to_string(step) + ", slot " + Num(Get(p, var::ability_object)));
                return run.Done();
            }
            const double scale = Get(s, var::shield_scale);
            if (scale != 1 || !log->empty()) *log += (log->empty() ? "" : " ") + R(scale);
            if (Get(s, var::image_xscale) != float(scale) || Get(s, var::image_yscale) != float(scale))
                *log += "(mask " + R(Get(s, var::image_xscale)) + ")";
            // The mask: a disc of 25 at full size, shrinking with the ring.
            const double reach = 25 * scale;
            const double in = Call(c, "collision_point", {200 + reach - 1.5, 120, double(kShield), 1, 0});
            const double out = Call(c, "collision_point", {200, 120 - reach - 1.5, double(kShield), 1, 0});
            if (reach > 3 && (!script::Eq(in, s->id) || script::Eq(out, s->id))) *log += "(mask off)";
            if (step > 80) run.Done();
        };
        const std::string report = run.Go(82);
        // Whole until the alarm of 30 reference steps (or the door's first
        // step), then 0.8 to the frame time a step.
        const int32_t whole = k.door ? 1 : int32_t(std::lround(30 / k.dtr)) + run.Paused();
        std::string expected;
        double scale = 1;
        int32_t step = whole;
        for (;;) {
            ++step;
            const double next = scale * std::pow(0.8, k.dtr);
            if (next <= 0.1) break;
            scale = next;
            expected += (expected.empty() ? "" : " ") + R(scale);
        }
        EXPECT_EQ(report, expected + "; gone at " + std::to_string(step) + ", slot -1");
    }
}

// A hit makes the ring tremble by 3, calming by 0.95 a reference step until
// it is 0.2 or less; the ring is drawn white, 24 lines closed, at 0.4 of the
// tremble between 0.15 and 1, and after the last tremble keeps its shape. A
// second hit sets the tremble back to 3; paused, nothing changes but the ring
// is drawn.
TEST(BubbleShield, AHitMakesTheRingTrembleAndFlashThenCalm) {
    struct Case {
        double dtr;
        int32_t secondHit, pauseFrom, pauseTo;
    };
    for (const Case& k : {Case{1, -1, 0, -1}, Case{2, -1, 0, -1}, Case{1, 10, 0, -1}, Case{1, -1, 5, 9}}) {
        SCOPED_TRACE(std::to_string(k.dtr) + " second hit " + std::to_string(k.secondHit) + " paused " +
                     std::to_string(k.pauseFrom));
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto shield = std::make_shared<double>(-1);
        auto trembles = std::make_shared<std::string>();
        auto rings = std::make_shared<std::string>();
        auto shape = std::make_shared<std::vector<double>>();
        auto shaken = std::make_shared<double>(0);  // the last tremble the ring was built with
        run.setUp = [&run, shield](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Line("no player");
            Set(p, var::x, 200);
            Set(p, var::y, 120);
            *shield = Bubble(c, p, 60);
            if (CInstance* s = Live(*shield)) Set(s, var::vibrate_on, 1);
        };
        run.look = [&run, &k, shield, trembles, rings, shape, shaken](int32_t step, CInstance*) {
            CInstance* s = Live(*shield);
            if (!s || step < 1) return;
            if (step + 1 == k.secondHit) Set(s, var::vibrate_on, 1);
            const double v = Get(s, var::vibrate);
            *trembles += (trembles->empty() ? "" : " ") + R(v);
            // The ring drawn after this step, at the tremble the step left; a
            // calm ring keeps the shape of the last tremble.
            if (v > 0) *shaken = v;
            const double alpha = std::max(0.15, std::min(1.0, 0.4 * v));
            const std::string ring = Ring(run.harness, s->id, run.enterFrame + step - 1, Get(s, var::x), Get(s, var::y),
                                          25, *shaken, alpha);
            if (!ring.empty()) *rings += " step " + std::to_string(step) + ring;
            std::vector<double> corners;
            for (int32_t i = 0; i < 24; ++i)
                for (int32_t j = 0; j < 2; ++j) corners.push_back(Get(s, var::line, script::Element(i, j)));
            const bool paused = step >= k.pauseFrom && step <= k.pauseTo;
            if ((v == 0 || paused) && !shape->empty() && corners != *shape)
                *rings += " step " + std::to_string(step) + " reshaped";
            if (v > 0 && !paused && corners == *shape) *rings += " step " + std::to_string(step) + " kept its shape";
            *shape = corners;
            if (step == 70) {
                run.Line(*trembles);
                run.Line("rings" + (rings->empty() ? std::string(" as drawn") : *rings));
                run.Done();
            }
        };
        const std::string report = run.Go(72);
        std::string wantTrembles;
        double v = 0;
        for (int32_t step = 1; step <= 70; ++step) {
            const bool paused = step >= k.pauseFrom && step <= k.pauseTo;
            if (!paused) {
                if (step == 1 || step == k.secondHit) v = 3;
                if (v > 0) {
                    const double calmed = v * std::pow(0.95, k.dtr);
                    v = calmed <= 0.2 ? 0 : calmed;
                }
            }
            wantTrembles += (wantTrembles.empty() ? "" : " ") + R(v);
        }
        EXPECT_EQ(report, wantTrembles + "\nrings as drawn");
    }
}

// ---------------------------------------------------------------------------
// The icicle mark

// The mark plays its three frames at 0.8 a reference step, holds the third
// and only then fades by 0.01 a reference step until it is gone; paused, it
// neither plays nor fades.
TEST(IcicleMark, TheMarkPlaysOnceHoldsItsThirdFrameAndFades) {
    struct Case {
        double dtr;
        int32_t pauseFrom, pauseTo;
    };
    for (const Case& k : {Case{1, 0, -1}, Case{2, 0, -1}, Case{1, 2, 11}, Case{1, 30, 39}}) {
        SCOPED_TRACE(std::to_string(k.dtr) + " paused " + std::to_string(k.pauseFrom));
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto mark = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        auto frames = std::make_shared<std::string>();
        run.setUp = [mark](int32_t, CInstance* c) { *mark = Make(c, 150, 100, 1, game::object::o_icicle_mark); };
        run.look = [&run, mark, log, frames](int32_t step, CInstance*) {
            if (step < 1) return;
            CInstance* m = Live(*mark);
            if (!m) {
                run.Line("played " + *frames + "; fades" + *log + "; gone at " + std::to_string(step));
                return run.Done();
            }
            const double alpha = Get(m, var::alpha);
            if (script::Eq(Get(m, var::stop), 1)) {
                bool drawn = false;
                for (const gameharness::DrawCall& d : run.harness.draws)
                    if (d.frame == run.enterFrame + step - 1 && d.instance == m->id && d.byEngine &&
                        d.numbers.size() == 9 && d.numbers[1] == 2 && std::fabs(d.numbers[8] - alpha) < 1e-6)
                        drawn = true;
                *log += " " + R(alpha) + (Get(m, var::image_alpha) == float(alpha) ? "" : "(image)") +
                        (drawn ? "" : "(not drawn)");
            } else {
                *frames += (frames->empty() ? "" : " ") + R(std::floor(Get(m, var::image_index)));
                if (alpha != 1) *log += " early";
            }
            if (step > 200) run.Done();
        };
        const std::string report = run.Go(202);
        // A new instance moves on one frame in its first step, before its
        // first End Step sets the frame-time speed; each later step moves on by
        // the speed the step before left (none after a paused step). The end
        // comes before the step's own Step, which then fades already.
        std::string wantFrames, fades;
        double index = 0, speed = 1;
        int32_t step = 0;
        for (;;) {
            ++step;
            index += speed;
            if (index >= 3 - 1e-6) break;
            wantFrames += (wantFrames.empty() ? "" : " ") + R(std::floor(index));
            speed = step >= k.pauseFrom && step <= k.pauseTo ? 0 : 0.8 * k.dtr;
        }
        double alpha = 1;
        for (;; ++step) {
            const bool paused = step >= k.pauseFrom && step <= k.pauseTo;
            if (!paused) {
                if (alpha - 0.01 * k.dtr <= 1e-9) break;
                alpha -= 0.01 * k.dtr;
            }
            fades += " " + R(alpha);
        }
        EXPECT_EQ(report, "played " + wantFrames + "; fades" + fades + "; gone at " + std::to_string(step));
    }
}

// ---------------------------------------------------------------------------
// The wormhole and the teleport leftover

struct LeftoverCase {
    const char* name;
    double dtr, xscale;
    int32_t pauseFrom, pauseTo;
    bool given = true;  // the creator gave it the player's picture
};

// Given the player's picture, the leftover fades by 0.1 a reference step and
// squeezes its width towards 0 by 0.15 of it (keeping its facing) while its
// height grows by what the width lost, drawn through shader 1, until it is
// gone; without a picture it waits unseen and unchanged.
TEST(TeleportLeftover, TheLeftoverSqueezesStretchesAndFadesThroughItsShader) {
    const LeftoverCase cases[] = {
        {"facing right", 1, 1, 0, -1},
        {"facing left", 1, -1, 0, -1},
        {"at dtr 2", 2, 1, 0, -1},
        {"paused between", 1, -1, 3, 7},
        {"no picture", 1, 1, 0, -1, false},
    };
    for (const LeftoverCase& k : cases) {
        SCOPED_TRACE(k.name);
        ObjectRun run(k.dtr);
        run.pauseFrom = k.pauseFrom;
        run.pauseTo = k.pauseTo;
        auto left = std::make_shared<double>(-1);
        auto log = std::make_shared<std::string>();
        run.setUp = [&run, &k, left](int32_t, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.Line("no player");
            *left = Make(c, 150, 100, Get(p, var::depth), kLeftover);
            CInstance* l = Live(*left);
            if (!l) return run.Line("no leftover");
            if (!script::Eq(Get(l, var::sprite_index), -4)) run.Line("made with a picture");
            if (!k.given) return;
            Set(l, var::sprite_index, Get(p, var::sprite_index));
            Set(l, var::image_index, 1);
            Set(l, var::image_xscale, k.xscale);
        };
        run.look = [&run, left, log](int32_t step, CInstance*) {
            if (step < 1) return;
            CInstance* l = Live(*left);
            const int32_t frame = run.enterFrame + step - 1;
            std::string draws;
            for (const gameharness::BuiltinCall& b : run.harness.shaderCalls)
                if (b.frame == frame && l && b.instance == l->id)
                    draws += b.function == "shader_set" ? "[" + Num(b.numbers.empty() ? -1 : b.numbers[0]) : "]";
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.frame == frame && l && d.instance == l->id)
                    draws += d.function == "draw_self" && !d.byEngine && d.shader == 1 ? "d" : "?";
            // "[1]d": shader 1 set and reset, the picture drawn while it was in force.
            if (!l) {
                run.Line(*log + "; gone at " + std::to_string(step));
                return run.Done();
            }
            *log += (log->empty() ? "" : " ") + R(Get(l, var::alpha)) + "/" + R(Get(l, var::image_xscale)) + "/" +
                    R(Get(l, var::image_yscale)) + (draws == "[1]d" ? "" : " " + draws) +
                    (Get(l, var::image_alpha) == float(Get(l, var::alpha)) ? "" : "(image)");
            if (step == 15) {
                run.Line(*log + "; still there");
                run.Done();
            }
        };
        const std::string report = run.Go(17);
        std::string expected;
        double alpha = 1, xs = k.xscale, ys = 1;
        int32_t step = 0;
        for (;;) {
            ++step;
            if (step > 15) {
                expected += "; still there";
                break;
            }
            const bool paused = step >= k.pauseFrom && step <= k.pauseTo;
            if (k.given && !paused) {
                if (alpha - 0.1 * k.dtr <= 1e-9) {
                    expected += "; gone at " + std::to_string(step);
                    break;
                }
                alpha -= 0.1 * k.dtr;
                const double next = xs - 0.15 * k.dtr * xs;
                if (std::fabs(next) > 0.1) {
                    xs = next;
                    ys = 2 - std::fabs(xs);
                }
            }
            expected += (expected.empty() ? "" : " ") + R(alpha) + "/" + R(xs) + "/" + R(ys) + (k.given ? "" : " ");
        }
        EXPECT_EQ(report, expected);
    }
}

// The wormhole plays its animation once at the speed its maker gives it and
// goes at its end; paused, it waits.
TEST(TeleportLeftover, TheWormholePlaysOnceAndGoes) {
    struct Case {
        double speed;
        int32_t pause;
    };
    for (const Case& k : {Case{0.35, 0}, Case{0.35, 10}, Case{0.45, 0}}) {
        SCOPED_TRACE(std::to_string(k.speed) + " paused " + std::to_string(k.pause));
        ObjectRun run;
        run.pauseFrom = 3;
        run.pauseTo = 2 + k.pause;
        auto hole = std::make_shared<double>(-1);
        run.setUp = [hole, &k](int32_t, CInstance* c) {
            *hole = Make(c, 150, 104, -1, kWormhole);
            if (CInstance* h = Live(*hole)) Set(h, var::delta_image_speed, k.speed);
        };
        run.look = [&run, hole](int32_t step, CInstance*) {
            if (step < 1 || Live(*hole)) {
                if (step > 60) run.Done();
                return;
            }
            run.Line("gone at " + std::to_string(step));
            run.Done();
        };
        // Four frames: a new instance moves on one frame in its first step
        // (before its first End Step sets the frame-time speed), then at its speed.
        const int32_t plays = 1 + int32_t(std::ceil(3 / k.speed));
        EXPECT_EQ(run.Go(62), "gone at " + std::to_string(plays + k.pause));
    }
}


// A damaging hit on a player who holds the goblet of mire leaves its
// mirrored after-image where it stood and a wormhole by the hatch: the
// after-image fades out in ten steps, the wormhole goes at its animation's end.
TEST(TeleportLeftover, AGobletHitLeavesAnAfterImageAndAWormholeThatPlayOut) {
    constexpr double kHitState = game::row::PlayerHitState;    // the player's hit state
    ObjectRun run;
    auto left = std::make_shared<double>(-1);
    auto hole = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    run.setUp = [&run, left, hole](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.Line("no player");
        DestroyAll(c, kLeftover);
        DestroyAll(c, kWormhole);
        Make(c, 200, 120, 0, game::object::o_hatch);
        Set(p, var::x, 60);
        Set(p, var::y, 70);
        Set(p, var::image_xscale, -1);
        // The player as a hit leaves it for its hit state: one hit point lost.
        Set(p, var::state, kHitState);
        Set(p, var::hitpoints, 1);
        Set(p, var::hit_first_frame, 1);
        Set(p, var::invincible, 1);
        Set(p, var::knockoff, 0);
        Set(p, var::hit_by_player, -4);
        Set(p, var::player_pad, -1);
        SetGlobal(var::artefact_goblet_of_mire, 1, 0);
        script::Value r;
        script::Script(p, p, r, int32_t(kHitState));
        const std::vector<int32_t> lefts = gameharness::LiveInstances(kLeftover);
        const std::vector<int32_t> holes = gameharness::LiveInstances(kWormhole);
        if (lefts.size() != 1 || holes.size() != 1) return run.Line("after-images " + std::to_string(lefts.size()) +
                                                                    ", wormholes " + std::to_string(holes.size()));
        *left = lefts[0];
        *hole = holes[0];
        CInstance* l = Live(*left);
        run.Line("after-image at " + R(Get(l, var::x)) + " " + R(Get(l, var::y)) + " facing " +
                 R(Get(l, var::image_xscale)) + (script::Eq(Get(l, var::sprite_index), -4) ? ", no picture" : ""));
    };
    run.look = [&run, left, hole, log](int32_t step, CInstance*) {
        if (step < 1) return;
        CInstance* l = Live(*left);
        if (l) *log += " " + R(Get(l, var::image_alpha)) + "/" + R(Get(l, var::image_xscale));
        else if (log->find("gone") == std::string::npos) *log += " gone at " + std::to_string(step);
        if (!Live(*hole)) {
            run.Line("after-image" + *log);
            run.Line("wormhole gone at " + std::to_string(step));
            run.Done();
        } else if (step > 60) {
            run.Done();
        }
    };
    // The wormhole's four frames at 0.3 a step after the first: it goes in
    // the 11th or, as single-precision frames add up, the 12th step.
    const std::string report = run.Go(62);
    const std::string fade = "after-image 0.9/-0.85 0.8/-0.7225 0.7/-0.614125 0.6/-0.522006 0.5/-0.443705 "
                             "0.4/-0.37715 0.3/-0.320577 0.2/-0.272491 0.1/-0.231617 gone at 10";
    EXPECT_TRUE(report == "after-image at 60 70 facing -1\n" + fade + "\nwormhole gone at 11" ||
                report == "after-image at 60 70 facing -1\n" + fade + "\nwormhole gone at 12")
        << report;
}

}  // namespace abilities_objects

// The ability objects in a running level: the enemy markers, the bought
// hearts, the bubble shield, the icicle mark and the teleport leftover, on
// the generated game entered through the real start-up, stepped by their own
// events at the frame times and pauses the cases name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_objects {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCritical = 370;    // o_ability_critical
constexpr int32_t kPlusItem = 413;    // o_ability_plus_item
constexpr int32_t kBomb = 369;        // o_ability_bomb
constexpr int32_t kShield = 374;      // o_ability_shield
constexpr int32_t kHeart = 380;       // o_additional_hp
constexpr int32_t kDispenser = 381;   // o_additional_hp_obj
constexpr int32_t kHeartPart = 382;   // o_additional_hp_part
constexpr int32_t kWormhole = 421;    // o_teleporter_wormhole
constexpr int32_t kLeftover = 423;    // o_teleport_leftover
constexpr int32_t kGunView = 586;     // o_gun_view
constexpr int32_t kIcicleMark = 640;  // o_icicle_mark
constexpr int32_t kPlayer = 432;      // o_Player
constexpr int32_t kController = 861;  // o_MainController

inline CInstance* Live(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 ? i : nullptr;
}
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
// to 7, moving at the speed of the step before, straight at its player.
TEST(BoughtHearts, AHeartFliesAtItsPlayerEverFasterUpToSeven) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE(d);
        ObjectRun run(d);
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
        const int32_t steps = int32_t(75 / d);
        run.look = [&run, heart, last, log, d, steps](int32_t step, CInstance*) {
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
        for (int32_t k = 1; k <= steps; ++k) {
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
            for (int32_t id : gameharness::LiveInstances(kGunView))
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
            DestroyAll(c, kGunView);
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

// A heart whose player has left the level goes; one without a player
// stays where it is.
TEST(BoughtHearts, AHeartWithoutItsPlayerGoesOrWaits) {
    ObjectRun run;
    auto lost = std::make_shared<double>(-1);
    auto waiting = std::make_shared<double>(-1);
    run.setUp = [lost, waiting](int32_t, CInstance* c) {
        const double gone = Make(c, 30, 30, 0, kGunView);
        *lost = Make(c, 100, 20, -999, kHeart);
        *waiting = Make(c, 200, 20, -999, kHeart);
        if (CInstance* h = Live(*lost)) Set(h, var::owner, gone);
        Call(c, "instance_destroy", {gone});
    };
    run.look = [&run, lost, waiting](int32_t step, CInstance*) {
        if (step != 3) return;
        CInstance* w = Live(*waiting);
        run.Line(std::string(Live(*lost) ? "the lost heart stays" : "the lost heart went") + "; the other " +
                 (w ? "waits at " + R(Get(w, var::x)) + " " + R(Get(w, var::y)) : std::string("went")));
        run.Done();
    };
    EXPECT_EQ(run.Go(5), "the lost heart went; the other waits at 200 20");
}

}  // namespace abilities_objects

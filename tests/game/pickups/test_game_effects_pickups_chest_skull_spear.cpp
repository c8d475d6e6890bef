// The gift chest, the golden skull and the spear in a running level: the
// chest's wobble and opening and its seeded loot, the skull carried, counted
// down, dropped and brought home at two to four players, and the spear's
// flight, hits, sticking, push-out and retaking, at frame times 1 and 2 and
// held by the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace pickups_chest_skull_spear {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kChest = game::object::o_gift_chest, kChestShadow = game::object::o_gift_chest_shadow,
                  kCoin = game::object::o_coin, kKey = game::object::o_key, kHeart = game::object::o_hearth,
                  kSmoke = game::object::o_smoke;
constexpr int32_t kSkull = game::object::o_goldenskull, kSkullCentre = game::object::o_goldenskull_center,
                  kCircle = game::object::o_goldenskull_circle, kSkullShadow = game::object::o_goldenskull_shadow,
                  kFire = game::object::o_goldenskull_fire;
constexpr int32_t kSpear = game::object::o_spear, kSpearShadow = game::object::o_spear_shadow,
                  kSmokeSmall = game::object::o_smoke_small, kGunView = game::object::o_gun_view;
constexpr int32_t kWall = game::object::o_dungeon_wall_00;  // 16 x 16 from its top-left corner
constexpr double kMoveState = game::row::PlayerMoveState, kAbilityState = game::row::PlayerAbilityState,
                 kHitState = game::row::PlayerHitState, kDieState = game::row::PlayerDieState;

using gametest::Find;
inline double Made(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
using gametest::Count;

// The report's lines that start with `key `, without the key.
std::vector<std::string> Lines(const std::string& report, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + " ") == 0) out.push_back(line.substr(key.size() + 1));
    return out;
}
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (double d; in >> d;) out.push_back(d);
    return out;
}
std::vector<double> First(const std::string& report, const std::string& key) {
    const std::vector<std::string> lines = Lines(report, key);
    return lines.empty() ? std::vector<double>{} : Numbers(lines[0]);
}

// Every object's step at the run's frame time, whatever the controller took.
void StepAt(runstatetest::LevelRun& run, std::initializer_list<int32_t> steps) {
    for (int32_t row : steps)
        run.harness.WatchEvent(row, [held = run.dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
}

// Loot chances of 1 for every slot, loop 1: a chance of 100 is one piece.
void PlainChances(double loop) {
    SetGlobal(var::loop_number, loop);
    SetGlobal(var::world_number, 0);
    SetGlobal(var::level_number, 1);
    SetGlobal(var::difficulty, 0);
    for (int32_t n = 0; n < 4; ++n)
        for (const VariableRefEntry* v : {&var::mp_coin_possibility, &var::mp_key_possibility,
                                          &var::mp_health_possibility, &var::artefact_mp_health_possibility,
                                          &var::mp_item_possibility, &var::mp_artefact_possibility,
                                          &var::mp_abilities_possibility, &var::artefact_toy_scanner})
            SetGlobal(*v, v == &var::artefact_toy_scanner ? 0 : 1, n);
}

// As the player's step opens a chest.
void Open(CInstance* chest, double player) {
    Set(chest, var::open, 1);
    Set(chest, var::sprite_index, game::sprite::s_gift_chest_opening);
    Set(chest, var::delta_image_speed, 0.4);
    Set(chest, var::player, player);
}

// --- The gift chest ------------------------------------------------------------

struct ChestCase {
    const char* name;
    double dtr;
    bool pausedAtOpening;  // the game is paused for 30 frames from the opening
    bool openOnFrameZero;  // opened right as a wobble has reset the frame to 0, else halfway through one
};

class GiftChestTimeline : public ::testing::TestWithParam<ChestCase> {};

// Create, the wobbles, then the opening: the loot once on the first
// unpaused step whose frame is past 0, smoke and one sound, the open frame
// for good.
TEST_P(GiftChestTimeline, WobblesOpensAndThrowsItsLootOnce) {
    const ChestCase& k = GetParam();
    constexpr int32_t kOpenAt = 400, kEnd = 800, kPause = 30;
    runstatetest::LevelRun run;
    *run.dtr = k.dtr;
    StepAt(run, {game::event::o_gift_chest_Step_0});
    auto chest = std::make_shared<double>(-1);
    run.setUp = [&run, chest](int32_t, CInstance* c) {
        PlainChances(1);
        *chest = Made(c, kChest, 100, 100);
        CInstance* g = Find(*chest);
        if (!g) return run.harness.Report("no chest");
        Set(g, var::loot_coins, 100);
        Set(g, var::loot_keys, 100);
        CInstance* s = Find(Get(g, var::shadow));
        run.harness.Report("created " + Num(Get(g, var::depth)) + " " + Num(Get(g, var::image_index)) + " " +
                           Num(Get(g, var::delta_image_speed)) + " " + Num(Get(g, var::delta_alarm, 0)) + " " +
                           Num(Get(g, var::open)) + " " + Num(Get(g, var::loot_droped)) + " " +
                           Num(Get(g, var::player)) + " " + Num(Get(g, var::delta_alarms)));
        if (s)
            run.harness.Report("shadow " + Num(s->objectIndex) + " " + Num(Get(s, var::x)) + " " +
                               Num(Get(s, var::y)) + " " + Num(Get(s, var::sprite_index)));
    };
    // What the chest's step sees of its frame, and when it throws its loot.
    run.harness.WatchEvent(game::event::o_gift_chest_Step_0, [&run](CInstance* g, CInstance*) {
        const int32_t f = run.harness.FramesStarted() - 1;
        if (g && f >= kOpenAt)
            run.harness.Report("sees " + Num(f - kOpenAt) + " " + Num(Get(g, var::image_index)) + " " +
                               Num(GetGlobal(var::paused)));
    });
    run.harness.WatchScript(game::row::DropLoot, [&run](CInstance*, CInstance*, int argc, ScriptValue** a) {
        std::string line = "drop " + Num(run.harness.FramesStarted() - 1 - kOpenAt);
        for (int i = 0; i < argc; ++i)
            line += " " + (a[i]->Kind() == kKindUndefined                                 ? std::string("undefined")
                           : i == 10 && ScriptValue_ToReal(*a[i]) == run.playerIds[0] ? std::string("0")
                                                                                      : Num(ScriptValue_ToReal(*a[i])));
        run.harness.Report(line);
    });
    // Each puff as the chest left it, seen before its own first step moves it.
    auto puffed = std::make_shared<std::vector<int32_t>>();
    run.harness.WatchEvent(game::event::o_smoke_Step_0, [&run, puffed](CInstance* s, CInstance*) {
        if (!s || std::count(puffed->begin(), puffed->end(), s->id)) return;
        puffed->push_back(s->id);
        run.harness.Report("puff " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " " + Num(Get(s, var::depth)) +
                           " " + Num(Get(s, var::smoke_spd)) + " " + Num(Get(s, var::smoke_dir)));
    });
    auto lastAlarm = std::make_shared<double>(-99);
    run.beforeStep = [&run, chest, k, lastAlarm](int32_t f, CInstance*) {
        CInstance* g = Find(*chest);
        if (!g) return;
        SetGlobal(var::paused, k.pausedAtOpening && f >= kOpenAt && f < kOpenAt + kPause ? 1 : 0);
        const double speed = Get(g, var::delta_image_speed), image = Get(g, var::image_index);
        // A wobble's first frame: the alarm has just set it back to 0 and sped it up.
        if (f > 3 && f < kOpenAt && script::Eq(speed, 0.25) && script::Eq(image, 0) &&
            !script::Eq(Get(g, var::delta_alarm, 0), *lastAlarm))
            run.harness.Report("wobble " + Num(f) + " " + Num(Get(g, var::delta_alarm, 0)));
        *lastAlarm = Get(g, var::delta_alarm, 0) - k.dtr;
        if (f > 3 && f < kOpenAt && script::Eq(speed, 0) && !script::Eq(image, 7))
            run.harness.Report("rest-not-7 " + Num(f));
        if (f == kOpenAt) {
            Open(g, run.playerIds[0]);
            Set(g, var::image_index, k.openOnFrameZero ? 0 : 2);
        }
        if (f >= kOpenAt)
            run.harness.Report("step " + Num(f - kOpenAt) + " image " + Num(image) + " coins " + Num(Count(kCoin)) +
                               " keys " + Num(Count(kKey)) + " smoke " + Num(Count(kSmoke)) + " speed " +
                               Num(speed) + " alarm " + Num(Get(g, var::delta_alarm, 0)));
        if (f == kEnd - 1) {
            for (const gameharness::SoundStart& s : run.harness.sounds)
                if (s.sound == game::sound::snd_gift_chest_1 || s.sound == game::sound::snd_gift_chest_2)
                    run.harness.Report("sound " + Num(s.frame - kOpenAt) + " " + Num(s.priority));
        }
    };
    const std::string report = run.Run(kEnd);
    ASSERT_EQ(Lines(report, "no").size(), 0u) << report;
    const std::vector<double> created = First(report, "created");
    ASSERT_EQ(created.size(), 8u) << report;
    EXPECT_EQ(created[0], -101);  // -y - 1
    EXPECT_EQ(created[1], 7);
    EXPECT_EQ(created[2], 0);
    EXPECT_GE(created[3], 60);  // 1 to 2 seconds
    EXPECT_LE(created[3], 120);
    EXPECT_EQ(created[3], std::round(created[3]));
    EXPECT_EQ(created[4], 0);
    EXPECT_EQ(created[5], 0);
    EXPECT_EQ(created[6], -1);
    EXPECT_EQ(created[7], 1);
    EXPECT_EQ(First(report, "shadow"), (std::vector<double>{kChestShadow, 100, 104, 3082}));

    // The first wobble once its wait has run down; each next one 2 to 4 seconds on.
    const std::vector<std::string> wobbles = Lines(report, "wobble");
    ASSERT_GE(wobbles.size(), 2u) << report;
    double last = -1;
    for (size_t w = 0; w < wobbles.size(); ++w) {
        const std::vector<double> n = Numbers(wobbles[w]);
        EXPECT_GE(n[1], 120 - k.dtr) << wobbles[w];
        EXPECT_LE(n[1], 240) << wobbles[w];
        if (w == 0) {
            EXPECT_NEAR((n[0] - 4) * k.dtr, created[3], k.dtr + 1) << wobbles[w];
        }
        if (w > 0) {
            EXPECT_GE((n[0] - last) * k.dtr, 120 - 2 * k.dtr) << wobbles[w];
        }
        last = n[0];
    }
    EXPECT_EQ(Lines(report, "rest-not-7").size(), 0u) << report;

    // The drop, once: on the first unpaused step that sees a frame above 0,
    // with the chest's amounts, any direction, speed 3, within a pixel, for the opener.
    int32_t expectedDrop = -1;
    for (const std::string& line : Lines(report, "sees")) {
        const std::vector<double> n = Numbers(line);
        if (expectedDrop < 0 && n[2] == 0 && n[1] > 0) expectedDrop = int32_t(n[0]);
    }
    const std::vector<std::string> drops = Lines(report, "drop");
    ASSERT_EQ(drops.size(), 1u) << report;
    const std::vector<double> drop = Numbers(drops[0].substr(0, drops[0].find(" undefined")));
    ASSERT_EQ(drop.size(), 7u) << drops[0];
    EXPECT_EQ(drop[0], expectedDrop) << report;
    // Halfway through a wobble it drops at once; on frame 0 a step later, once the frame has moved on.
    EXPECT_EQ(expectedDrop, (k.pausedAtOpening ? kPause : 0) + (k.openOnFrameZero ? 1 : 0)) << report;
    EXPECT_EQ(std::vector<double>(drop.begin() + 1, drop.end()), (std::vector<double>{100, 100, 0, 0, 0, 0}));
    const std::vector<double> thrown = Numbers(drops[0].substr(drops[0].find("undefined") + 9));
    ASSERT_EQ(thrown.size(), 4u) << drops[0];
    EXPECT_EQ(thrown[0], 3);
    EXPECT_LE(std::fabs(thrown[1] - 100), 1);
    EXPECT_LE(std::fabs(thrown[2] - 100), 1);
    EXPECT_EQ(thrown[3], 0);  // the opener (slot 0's player) selects the chances
    const std::vector<std::string> steps = Lines(report, "step");
    // One coin and one key, once; 3 to 5 puffs; then the open frame, still, no wobble.
    const std::string tail = steps.back();
    EXPECT_NE(tail.find("image 3 coins 1 keys 1"), std::string::npos) << tail;
    EXPECT_NE(tail.find("speed 0 alarm -1"), std::string::npos) << tail;
    const std::vector<std::string> puffs = Lines(report, "puff");
    EXPECT_GE(puffs.size(), 3u);
    EXPECT_LE(puffs.size(), 5u);
    for (const std::string& p : puffs) {
        const std::vector<double> n = Numbers(p);
        EXPECT_EQ(n[0], 100);
        EXPECT_EQ(n[1], 100);
        EXPECT_EQ(n[2], -108);  // the puff's own depth from where it starts, -y - 8
        EXPECT_GE(n[3], 0.3);
        EXPECT_LE(n[3], 0.6);
        EXPECT_GE(n[4], 50);
        EXPECT_LE(n[4], 130);
    }
    const std::vector<std::string> sounds = Lines(report, "sound");
    ASSERT_EQ(sounds.size(), 1u) << report;
    EXPECT_EQ(Numbers(sounds[0])[0], drop[0]);
    EXPECT_EQ(Numbers(sounds[0])[1], 10);
}

INSTANTIATE_TEST_SUITE_P(Chest, GiftChestTimeline,
                         ::testing::Values(ChestCase{"dtr1", 1, false, false}, ChestCase{"dtr2", 2, false, false},
                                           ChestCase{"dtr1_frame0", 1, false, true},
                                           ChestCase{"dtr2_frame0", 2, false, true},
                                           ChestCase{"paused", 1, true, false},
                                           ChestCase{"paused_frame0", 1, true, true}),
                         [](const ::testing::TestParamInfo<ChestCase>& i) { return std::string(i.param.name); });

// Chests opened one after another: the pieces of each kind depend only on
// the level and x + y, not on when the chest is made or opened; at a later
// loop a chance of 100 is only a chance.
TEST(GiftChestLoot, TheSameLevelAndPlaceGiveTheSameLoot) {
    struct Place {
        double loop, x, y;
    };
    const std::vector<Place> places = {{1, 100, 100}, {1, 101, 99}, {1, 60, 150}, {1, 100, 100}, {1, 130, 90},
                                       {1, 200, 40},  {2, 100, 100}, {2, 90, 100}, {2, 150, 150}, {2, 100, 100}};
    runstatetest::LevelRun run;
    StepAt(run, {game::event::o_gift_chest_Step_0});
    run.beforeStep = [&run, &places](int32_t f, CInstance* c) {
        const int32_t i = (f - 4) / 5, phase = (f - 4) % 5;
        if (f < 4 || i >= int32_t(places.size())) return;
        const Place& p = places[size_t(i)];
        if (phase == 0) {
            PlainChances(p.loop);
            // Other draws of the engine's generator in between change nothing.
            for (int32_t n = 0; n < i * 3; ++n) script::BuiltinReal(c, c, builtin::random, 1);
            for (int32_t object : {kCoin, kKey, kHeart})
                for (int32_t id : gameharness::LiveInstances(object))
                    Command_DestroyInstance(InstanceHash::Find(id), false);
            CInstance* g = Find(Made(c, kChest, p.x, p.y));
            if (!g) return run.harness.Report("no chest");
            Set(g, var::loot_coins, p.loop == 1 ? 250 : 100);
            Set(g, var::loot_keys, 350);
            Set(g, var::loot_hearts, 150);
            Open(g, run.playerIds[0]);
        }
        if (phase == 3)
            run.harness.Report("loot " + Num(p.loop) + " " + Num(p.x + p.y) + " " + Num(Count(kCoin)) + " " +
                               Num(Count(kKey)) + " " + Num(Count(kHeart)));
    };
    const std::string report = run.Run(4 + 5 * int32_t(places.size()) + 2);
    const std::vector<std::string> loot = Lines(report, "loot");
    ASSERT_EQ(loot.size(), places.size()) << report;
    std::map<std::pair<double, double>, std::string> bySeed;
    for (const std::string& l : loot) {
        const std::vector<double> n = Numbers(l);
        const double loop = n[0];
        // 250: two and maybe a third; 350: three and maybe a fourth; 150: one and maybe two;
        // at loop 2 each chance is 0.7 of itself.
        const double scale = loop == 1 ? 1 : 0.7;
        const double chances[3] = {(loop == 1 ? 250 : 100) * scale, 350 * scale, 150 * scale};
        for (int32_t kind = 0; kind < 3; ++kind) {
            EXPECT_GE(n[size_t(2 + kind)], std::floor(chances[kind] / 100)) << l;
            EXPECT_LE(n[size_t(2 + kind)], std::floor(chances[kind] / 100) + 1) << l;
        }
        auto [it, fresh] = bySeed.emplace(std::make_pair(loop, n[1]), l);
        if (!fresh) {
            EXPECT_EQ(l, it->second) << "same loop and x + y";
        }
    }
    EXPECT_EQ(bySeed.size(), 7u) << report;  // (100, 100) and (101, 99) share one seed
}

// --- The golden skull ------------------------------------------------------------

constexpr double kCx = 240, kCy = 150;

struct SkullCase {
    const char* name;
    int32_t players;
    double dtr;
    int32_t dying = -1;          // the slot held in its die state
    bool carrierGoes = false;    // the carrier vanishes after the first countdown
};

class GoldenSkullCarried : public ::testing::TestWithParam<SkullCase> {};

// The skull made by the level's golden-skull centre, taken by slot 0: it
// trails above its carrier; each countdown (4, 3 or 2 seconds for 2, 3 or
// 4 players) ends with a hit on every other player not dying and a point
// for each; a carrier that vanishes drops it and it walks home.
TEST_P(GoldenSkullCarried, CountsDownHitsTheOthersAndScores) {
    const SkullCase& k = GetParam();
    const double life = 60 * (k.players >= 4 ? 2 : k.players == 3 ? 3 : 4);
    const int32_t perCountdown = int32_t(std::floor(life / k.dtr)) + 1;
    constexpr int32_t kTake = 6;
    const int32_t end = kTake + 2 * perCountdown + (k.carrierGoes ? int32_t(400 / k.dtr) : 3);
    runstatetest::LevelRun run;
    run.level.players = k.players;
    run.level.tOn = 1;
    *run.dtr = k.dtr;
    StepAt(run, {game::event::o_goldenskull_Step_0, game::event::o_goldenskull_fire_Step_0});
    auto skull = std::make_shared<double>(-1);
    const double spots[4][2] = {{100, 150}, {300, 80}, {300, 220}, {380, 150}};
    run.setUp = [&run, skull](int32_t, CInstance* c) {
        SetGlobal(var::gs_center_x, kCx);
        SetGlobal(var::gs_center_y, kCy);
        SetGlobal(var::tournament, 3);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::points_p, 0, n);
        CInstance* centre = Find(Made(c, kSkullCentre, kCx, kCy, 9));
        *skull = centre ? Get(centre, var::golden_skull) : -1;
        CInstance* s = Find(*skull);
        if (!s) return run.harness.Report("no skull");
        CInstance* circle = Find(Get(s, var::circle));
        CInstance* shadow = Find(Get(s, var::shadow));
        run.harness.Report("made " + Num(Get(s, var::depth)) + " " + Num(Get(s, var::free)) + " " +
                           Num(Get(s, var::waiting)) + " " + Num(Get(s, var::follow_id)) + " " +
                           Num(Get(s, var::life_time)) + " " + Num(circle ? circle->objectIndex : -1) + " " +
                           Num(circle ? Get(circle, var::visible) : -1) + " " +
                           Num(shadow ? shadow->objectIndex : -1));
    };
    // The players stand where the test puts them, in their move state.
    run.harness.WatchEvent(game::event::o_Player_Step_0, [](CInstance* p, CInstance*) {
        if (p) Set(p, var::state, kMoveState);
    });
    // Right before the skull's step, whatever the players' own steps did.
    run.harness.WatchEvent(game::event::o_goldenskull_Step_0, [&run, k, spots](CInstance*, CInstance*) {
        for (int32_t slot = 0; slot < k.players; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) {
                Set(p, var::x, spots[slot][0]);
                Set(p, var::y, spots[slot][1]);
                Set(p, var::player_lives, 10);
                Set(p, var::state, slot == k.dying ? kDieState : kMoveState);
            }
    });
    run.beforeStep = [&run, skull, k, perCountdown](int32_t f, CInstance* c) {
        SetGlobal(var::level_start, 1);
        CInstance* s = Find(*skull);
        if (!s) return;
        if (f == kTake) {
            // As the player's step takes it.
            Set(s, var::free, 0);
            Set(s, var::waiting, 0);
            script::SetOf(int32_t(Get(s, var::circle)), var::visible, 1);
            script::SetOf(int32_t(Get(s, var::shadow)), var::visible, 0);
            Set(s, var::follow_id, run.playerIds[0]);
            Set(s, var::on_the_path, 0);
        }
        CInstance* circle = Find(Get(s, var::circle));
        if (f > kTake && circle)
            run.harness.Report("at " + Num(f - kTake) + " " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " " +
                               Num(Get(s, var::depth)) + " circle " + Num(Get(circle, var::image_index)) + " " +
                               Num(Get(circle, var::x) - Get(s, var::x)) + " " +
                               Num(Get(circle, var::y) - Get(s, var::y)) + " " + Num(Get(circle, var::visible)) +
                               " free " + Num(Get(s, var::free)) + " waiting " + Num(Get(s, var::waiting)) +
                               " follow " + Num(Get(s, var::follow_id)));
        // Gone without its states letting go (its slot emptied, so the
        // controller no longer looks for it).
        if (k.carrierGoes && f == kTake + perCountdown + 1)
            if (CInstance* p = run.PlayerIn(0)) {
                Command_DestroyInstance(p, false);
                Set(c, var::player0_id, -1);
            }
    };
    run.harness.WatchScript(game::row::HitPlayer, [&run, skull](CInstance*, CInstance*, int argc, ScriptValue** a) {
        std::string line = "hit " + Num(run.harness.FramesStarted() - 1 - kTake);
        double target = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        int32_t slot = -1;
        for (int32_t n = 0; n < 4; ++n)
            if (run.PlayerIn(n) && run.PlayerIn(n)->id == int32_t(target)) slot = n;
        line += " " + Num(slot);
        // The source reads 0 when it is the skull.
        for (int i = 1; i < argc; ++i)
            line += " " + Num(i == 5 ? ScriptValue_ToReal(*a[i]) - *skull : ScriptValue_ToReal(*a[i]));
        run.harness.Report(line);
    });
    run.afterStep = [&run, end](int32_t f, CInstance*) {
        if (f != end - 1) return;
        std::string points = "points";
        for (int32_t n = 0; n < 4; ++n) points += " " + Num(GetGlobal(var::points_p, n));
        run.harness.Report(points);
        std::string ticks = "ticks";
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == game::sound::snd_golden_skull_countdown)
                ticks += " " + Num(s.frame - kTake) + "/" + Num(s.priority);
        run.harness.Report(ticks);
        run.harness.Report("flames " + Num(Count(kFire)));
    };
    const std::string report = run.Run(end);
    ASSERT_EQ(Lines(report, "no").size(), 0u) << report;
    EXPECT_EQ(First(report, "made"), (std::vector<double>{-990, 1, 1, -4, 240, kCircle, 0, kSkullShadow})) << report;

    // Two countdowns, each ending on its step with one hit per other living player.
    std::vector<int32_t> victims;
    for (int32_t slot = 1; slot < k.players; ++slot)
        if (slot != k.dying) victims.push_back(slot);
    const std::vector<std::string> hits = Lines(report, "hit");
    // A carrier gone after the first countdown starts no second one.
    const size_t countdowns = k.carrierGoes ? 1 : 2;
    ASSERT_EQ(hits.size(), countdowns * victims.size()) << report;
    std::vector<std::vector<int32_t>> hitSlots(countdowns);
    for (size_t h = 0; h < hits.size(); ++h) {
        const std::vector<double> n = Numbers(hits[h]);
        const size_t countdown = h / victims.size();
        EXPECT_EQ(n[0], double((countdown + 1) * size_t(perCountdown)) - 1) << hits[h];
        hitSlots[countdown].push_back(int32_t(n[1]));
        // damage 1, no knock-off, fade 0.1, direction 0, the skull as the source.
        EXPECT_EQ(std::vector<double>(n.begin() + 2, n.end()), (std::vector<double>{1, 0, 0.1, 0, 0, -1, -1, -1}));
    }
    for (std::vector<int32_t>& slots : hitSlots) {
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(slots, victims) << report;
    }
    const std::vector<double> points = First(report, "points");
    EXPECT_EQ(points, (std::vector<double>{double(countdowns * victims.size()), 0, 0, 0})) << report;
    const std::vector<std::string> ticks = Lines(report, "ticks");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], Num(perCountdown - 1) + "/12" + (k.carrierGoes ? "" : " " + Num(2 * perCountdown - 1) + "/12"))
        << report;

    // Carried: eased toward 12 above the carrier, drawn in front, the circle
    // filling from 0 to 30 over each countdown just above the skull.
    const std::vector<std::string> at = Lines(report, "at");
    ASSERT_GE(at.size(), size_t(2 * perCountdown)) << report;
    const std::vector<double> first = Numbers(at[0].substr(0, at[0].find(" circle")));
    EXPECT_NEAR(first[1], kCx + (100 - kCx) * 0.07 * k.dtr, 1e-4);  // positions are single precision
    EXPECT_EQ(first[3], -1001);
    double previous = -1;
    for (const std::string& line : at) {
        const std::vector<double> n = Numbers(line.substr(0, line.find(" circle")));
        const size_t from = line.find("circle ") + 7;
        const std::vector<double> c = Numbers(line.substr(from, line.find(" free") - from));
        if (n[0] > (k.carrierGoes ? perCountdown : 2 * perCountdown)) break;
        EXPECT_EQ(c[1], 0) << line;
        EXPECT_EQ(c[2], -6) << line;
        EXPECT_EQ(c[3], 1) << line;
        const int32_t into = int32_t(n[0]) % perCountdown;  // steps into the countdown
        if (into == 1) {
            EXPECT_EQ(c[0], 0) << line;
        }
        if (into == 0) {
            EXPECT_EQ(c[0], 0) << line;  // the hit starts the next one
        }
        if (into == perCountdown - 1) {
            EXPECT_EQ(c[0], 30) << line;  // full on its last step before the hit
        }
        if (into > 1) {
            EXPECT_GE(c[0], previous) << line;
        }
        previous = c[0];
    }
    if (!k.carrierGoes) {
        const std::vector<double> n = Numbers(at.back().substr(0, at.back().find(" circle")));
        EXPECT_NEAR(n[1], 100, 0.5);
        EXPECT_NEAR(n[2], 138, 0.5);
        return;
    }
    // The carrier gone: dropped where it is (circle hidden), then home and hovering.
    bool dropped = false, home = false;
    for (const std::string& line : at) {
        const std::vector<double> n = Numbers(line.substr(0, line.find(" circle")));
        if (n[0] == perCountdown + 2)
            dropped = line.find("free 1 waiting 0 follow -4") != std::string::npos &&
                      line.find(" 0 free") != std::string::npos;
        if (line.find("waiting 1") != std::string::npos) {
            home = true;
            EXPECT_TRUE(script::Eq(n[1], kCx) || script::Eq(n[2], kCy)) << line;
            EXPECT_NEAR(n[1], kCx, 1.5) << line;
            EXPECT_NEAR(n[2], kCy, 1.5) << line;
        }
    }
    EXPECT_TRUE(dropped) << report;
    EXPECT_TRUE(home) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Skull, GoldenSkullCarried,
    ::testing::Values(SkullCase{"two", 2, 1}, SkullCase{"three", 3, 1}, SkullCase{"four", 4, 1},
                      SkullCase{"four_dtr2", 4, 2}, SkullCase{"three_one_dying", 3, 1, 2},
                      SkullCase{"four_one_dying", 4, 2, 1}, SkullCase{"carrier_gone", 3, 1, -1, true},
                      SkullCase{"carrier_gone_dtr2", 4, 2, -1, true}),
    [](const ::testing::TestParamInfo<SkullCase>& i) { return std::string(i.param.name); });

struct HomeCase {
    const char* name;
    double dtr;
    bool wall;      // a wall across the straight way, with the level's grid knowing it
    bool paused;    // paused for the first 30 frames
    double force;   // knocked loose with this force (0: lying free)
};

class GoldenSkullHome : public ::testing::TestWithParam<HomeCase> {};

// The level's skull, made at the centre as its centre object makes it, then
// moved to (x, y) and no longer waiting there; nullptr (reported) if none.
CInstance* SkullOffHome(runstatetest::LevelRun& run, CInstance* c, std::shared_ptr<double> skull, double x, double y) {
    SetGlobal(var::gs_center_x, kCx);
    SetGlobal(var::gs_center_y, kCy);
    *skull = Made(c, kSkull, kCx, kCy, -990);
    CInstance* s = Find(*skull);
    if (!s) {
        run.harness.Report("no skull");
        return nullptr;
    }
    Set(s, var::x, x);
    Set(s, var::y, y);
    Set(s, var::waiting, 0);
    return s;
}

// A free skull comes home: slides off first when knocked loose, walks
// straight at its speed while it sees the centre, along the grid's path
// when a wall is in the way, eases in within 10 pixels, snaps under 0.5 and
// then hovers; its shadow follows until it is home.
TEST_P(GoldenSkullHome, WalksOrFollowsThePathAndSettles) {
    const HomeCase& k = GetParam();
    constexpr double kStartX = 120, kStartY = 110;
    constexpr int32_t kFrom = 3, kPause = 30;
    const int32_t end = kFrom + int32_t(700 / k.dtr) + (k.paused ? kPause : 0);
    runstatetest::LevelRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    *run.dtr = k.dtr;
    StepAt(run, {game::event::o_goldenskull_Step_0, game::event::o_goldenskull_fire_Step_0});
    auto skull = std::make_shared<double>(-1);
    run.setUp = [&run, skull, k](int32_t, CInstance* c) {
        CInstance* s = SkullOffHome(run, c, skull, kStartX, kStartY);
        if (!s) return;
        if (k.force > 0) {
            // As the die state knocks it loose: off toward the knock-back.
            Set(s, var::kick_off, 1);
            Set(s, var::force, k.force);
            Set(s, var::kick_off_dir, 90);
        }
        if (!k.wall) return;
        // A column of walls between the skull and the centre, known to the grid.
        CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, game::object::o_LevelGenerator);
        if (!g) return run.harness.Report("no generator");
        const double grid = script::BuiltinReal(c, c, builtin::mp_grid_create, 32, 32, 28, 16, 16, 16);
        Set(g, var::enemy_grid, grid);
        for (double y = 32; y <= 208; y += 16) {
            Made(c, kWall, 176, y);
            script::BuiltinReal(c, c, builtin::mp_grid_add_cell, grid, 9, (y - 32) / 16);
        }
    };
    run.beforeStep = [&run, skull, k](int32_t f, CInstance*) {
        SetGlobal(var::level_start, 1);
        SetGlobal(var::paused, k.paused && f >= kFrom && f < kFrom + kPause ? 1 : 0);
        CInstance* s = Find(*skull);
        if (!s || f < kFrom) return;
        CInstance* shadow = Find(Get(s, var::shadow));
        const bool inWall = script::BuiltinReal(s, s, builtin::collision_circle, Get(s, var::x), Get(s, var::y), 1,
                                                game::object::o_LevelObject, 0, 1) != -4;
        run.harness.Report("at " + Num(f - kFrom) + " " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " kick " +
                           Num(Get(s, var::kick_off)) + " path " + Num(Get(s, var::on_the_path)) + " waiting " +
                           Num(Get(s, var::waiting)) + " shadow " + Num(shadow ? Get(shadow, var::x) : -1) + " " +
                           Num(shadow ? Get(shadow, var::y) : -1) + " wall " + Num(inWall ? 1 : 0) + " face " +
                           Num(Get(s, var::image_xscale)));
    };
    const std::string report = run.Run(end);
    ASSERT_EQ(Lines(report, "no").size(), 0u) << report;
    const std::vector<std::string> at = Lines(report, "at");
    ASSERT_FALSE(at.empty());
    struct Seen {
        double step, x, y, kick, path, waiting, sx, sy, wall, face;
    };
    std::vector<Seen> seen;
    for (const std::string& line : at) {
        std::string digits;
        for (char ch : line) digits += (ch == '-' || ch == '.' || (ch >= '0' && ch <= '9') || ch == ' ') ? ch : ' ';
        const std::vector<double> n = Numbers(digits);
        ASSERT_EQ(n.size(), 10u) << line;
        seen.push_back({n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]});
    }
    const int32_t held = k.paused ? kPause : 0;
    // Held by the pause: not a pixel.
    for (int32_t i = 1; i <= held; ++i) {
        EXPECT_EQ(seen[size_t(i)].x, kStartX);
        EXPECT_EQ(seen[size_t(i)].y, kStartY);
    }
    size_t i = size_t(held) + 1;
    // The slide: away from kick_off_dir 90, so down the screen, by the force
    // x dtr, which falls by 0.15 x dtr a step until it is down to the speed.
    if (k.force > 0) {
        double force = k.force, y = kStartY;
        int32_t steps = 0;
        for (; i < seen.size(); ++i) {
            ++steps;
            y += force * k.dtr;
            force -= 0.15 * k.dtr;
            if (force * k.dtr <= k.dtr + 1e-5) break;  // the last slide step already walks home too
            EXPECT_NEAR(seen[i].y, y, 1e-3) << at[i];
            EXPECT_NEAR(seen[i].x, kStartX, 1e-3) << at[i];
            EXPECT_EQ(seen[i].kick, 1) << at[i];
        }
        ASSERT_LT(i, seen.size());
        EXPECT_EQ(seen[i].kick, 0) << at[i];
        // About (force - 1) / 0.15 steps at dtr 1, half as many at dtr 2.
        EXPECT_NEAR(steps * k.dtr, (k.force - 1) / 0.15, 1.5 * k.dtr) << report;
        ++i;
    }
    // Then home: never inside a wall, shadow along until it hovers; home in the end.
    bool usedPath = false;
    size_t homeAt = 0;
    for (size_t j = i; j < seen.size(); ++j) {
        EXPECT_EQ(seen[j].wall, 0) << at[j];
        usedPath = usedPath || seen[j].path == 1;
        // Its step puts the shadow under it; the path's motion comes after the step.
        if (seen[j].waiting == 0) {
            const bool under = seen[j].sx == seen[j].x && seen[j].sy == seen[j].y;
            const bool behind = seen[j].sx == seen[j - 1].x && seen[j].sy == seen[j - 1].y;
            EXPECT_TRUE(under || (behind && (seen[j].path == 1 || seen[j - 1].path == 1))) << at[j];
        }
        if (homeAt == 0 && seen[j].waiting == 1) homeAt = j;
        // Straight walking moves exactly its speed a step while far off.
        if (!k.wall && seen[j - 1].waiting == 0 && seen[j - 1].kick == 0 && j > i &&
            std::hypot(seen[j - 1].x - kCx, seen[j - 1].y - kCy) > 10 + k.dtr) {
            EXPECT_NEAR(std::hypot(seen[j].x - seen[j - 1].x, seen[j].y - seen[j - 1].y), k.dtr, 1e-3) << at[j];
        }
    }
    EXPECT_EQ(usedPath, k.wall) << report;
    ASSERT_GT(homeAt, 0u) << report;
    // Home on the centre itself (snapped), or on one of its lines; then bobbing by a pixel.
    EXPECT_TRUE(script::Eq(seen[homeAt].x, kCx) || script::Eq(seen[homeAt].y, kCy)) << at[homeAt];
    if (!k.wall) {
        // Snapped onto the centre from under 0.5 away, the step before it counts as home.
        EXPECT_EQ(seen[homeAt - 1].x, kCx) << at[homeAt - 1];
        EXPECT_EQ(seen[homeAt - 1].y, kCy) << at[homeAt - 1];
        const Seen& before = seen[homeAt - 2];
        EXPECT_LT(std::hypot(before.x - kCx, before.y - kCy), 0.5 + 1e-4) << at[homeAt - 2];
        // Eased in before that: 7 % x dtr of the way each step within 10 pixels.
        const Seen& far = seen[homeAt - 3];
        const double d2 = std::hypot(before.x - kCx, before.y - kCy), d3 = std::hypot(far.x - kCx, far.y - kCy);
        EXPECT_NEAR(d2, d3 * (1 - 0.07 * k.dtr), 1e-3) << at[homeAt - 3];
        EXPECT_EQ(seen[homeAt].x, kCx) << at[homeAt];
    }
    // From then on only the hover moves it, 0.03 x dtr a step up or down; the shadow stays.
    for (size_t j = homeAt + 1; j < seen.size(); ++j) {
        EXPECT_EQ(seen[j].sx, seen[homeAt].sx) << at[j];
        EXPECT_EQ(seen[j].x, seen[homeAt].x) << at[j];
        EXPECT_LE(std::fabs(seen[j].y - seen[j - 1].y), 0.03 * k.dtr + 1e-9) << at[j];
        if (!k.wall) {
            EXPECT_LE(std::fabs(seen[j].y - kCy), 1 + 0.03 * k.dtr + 1e-9) << at[j];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Skull, GoldenSkullHome,
    ::testing::Values(HomeCase{"straight", 1, false, false, 0}, HomeCase{"straight_dtr2", 2, false, false, 0},
                      HomeCase{"straight_paused", 1, false, true, 0}, HomeCase{"path", 1, true, false, 0},
                      HomeCase{"path_dtr2", 2, true, false, 0}, HomeCase{"slide_force3", 1, false, false, 3},
                      HomeCase{"slide_force4_dtr2", 2, false, false, 4}),
    [](const ::testing::TestParamInfo<HomeCase>& i) { return std::string(i.param.name); });

// A knocked-loose skull tries each axis of its slide on its own: a wall
// beside it stops the sideways part and it slides on along the wall, a wall
// above stops the upward part; in the open both parts move it. Before the
// level has started nothing else moves it, so the slide is all there is.
TEST(GoldenSkullSlide, EachAxisIsBlockedOnItsOwnSoItSlidesAlongAWall) {
    struct Case {
        const char* name;
        double dtr;
        bool wallRight, wallAbove;
    };
    const Case cases[] = {{"open", 1, false, false},
                          {"wall to the right", 1, true, false},
                          {"wall above", 1, false, true},
                          {"wall above at dtr 2", 2, false, true}};
    constexpr double kStartX = 120.5, kStartY = 109.5, kForce = 3;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        runstatetest::LevelRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        *run.dtr = k.dtr;
        StepAt(run, {game::event::o_goldenskull_Step_0});
        auto skull = std::make_shared<double>(-1);
        run.setUp = [&run, skull, k](int32_t, CInstance* c) {
            CInstance* s = SkullOffHome(run, c, skull, kStartX, kStartY);
            if (!s) return;
            Set(s, var::kick_off, 1);
            Set(s, var::force, kForce);
            // Away from 225: up and to the right at 45 degrees.
            Set(s, var::kick_off_dir, 225);
            // The skull's test circle has radius 3: a column whose left side is
            // half a pixel past it, or a row whose underside is, stops every
            // part of the slide on that axis, down to the last and smallest
            // (above 0.7), and leaves the other axis free.
            if (k.wallRight)
                for (double y = 22; y <= 182; y += 16) Made(c, kWall, kStartX + 3.5, y);
            if (k.wallAbove)
                for (double x = 32; x <= 224; x += 16) Made(c, kWall, x, kStartY - 3.5 - 16);
        };
        run.beforeStep = [&run, skull](int32_t f, CInstance*) {
            SetGlobal(var::level_start, 0);
            CInstance* s = Find(*skull);
            if (!s || f < 3) return;
            run.harness.Report("at " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " " +
                               Num(Get(s, var::kick_off)));
        };
        const std::string report = run.Run(40);
        ASSERT_EQ(Lines(report, "no").size(), 0u) << report;
        const std::vector<std::string> at = Lines(report, "at");
        ASSERT_GT(at.size(), 20u) << report;
        // The slide's own rule: each step kx = force x dtr x cos 45 to the
        // right and as much up, then the force falls by 0.15 x dtr until it
        // is down to the speed of 1.
        double x = kStartX, y = kStartY, force = kForce;
        bool sliding = true;
        std::vector<double> first = Numbers(at[0]);
        ASSERT_EQ(first.size(), 3u) << at[0];
        size_t from = 0;
        while (from + 1 < at.size() && Numbers(at[from + 1])[0] == kStartX && Numbers(at[from + 1])[1] == kStartY)
            ++from;  // the steps before the skull's first slide
        for (size_t i = from + 1; i < at.size(); ++i) {
            const std::vector<double> n = Numbers(at[i]);
            ASSERT_EQ(n.size(), 3u) << at[i];
            if (sliding) {
                const double part = force * k.dtr * std::sqrt(0.5);
                if (!k.wallRight) x += part;
                if (!k.wallAbove) y -= part;
                force -= 0.15 * k.dtr;
                sliding = force * k.dtr > k.dtr + 1e-9;
            }
            EXPECT_NEAR(n[0], x, 1e-3) << at[i];
            EXPECT_NEAR(n[1], y, 1e-3) << at[i];
            EXPECT_EQ(n[2], sliding ? 1 : 0) << at[i];
        }
        EXPECT_FALSE(sliding) << report;
        // The blocked axis never moved; the free one did.
        const std::vector<double> last = Numbers(at.back());
        EXPECT_EQ(last[0] == kStartX, k.wallRight) << report;
        EXPECT_EQ(last[1] == kStartY, k.wallAbove) << report;
    }
}

// The flame trail before the level has started: one flame every 0.15 s of
// frame time, rising, of the free skull's colours while it waits and of the
// carried ones once taken; each burns out at the end of its animation.
// While the level has ended nothing moves and nothing burns; the pause holds
// the skull too.
TEST(GoldenSkullFlames, RiseEveryFewStepsUntilTheLevelEndsOrThePauseHoldsThem) {
    for (double dtr : {1.0, 2.0}) {
        SCOPED_TRACE(dtr);
        constexpr int32_t kTake = 63, kEndFrom = 123, kEndTo = 152, kPauseTo = 182, kEnd = 260;
        runstatetest::LevelRun run;
        run.level.players = 2;
        *run.dtr = dtr;
        StepAt(run, {game::event::o_goldenskull_Step_0, game::event::o_goldenskull_fire_Step_0});
        auto skull = std::make_shared<double>(-1);
        run.setUp = [skull](int32_t, CInstance* c) {
            SetGlobal(var::gs_center_x, kCx);
            SetGlobal(var::gs_center_y, kCy);
            *skull = Made(c, kSkull, kCx, kCy, -990);
        };
        run.harness.WatchScript(game::row::HitPlayer,
                                [&run](CInstance*, CInstance*, int, ScriptValue**) { run.harness.Report("hit"); });
        run.beforeStep = [&run, skull](int32_t f, CInstance*) {
            SetGlobal(var::level_start, 0);
            SetGlobal(var::levelend, f >= kEndFrom && f <= kEndTo ? 1 : 0);
            SetGlobal(var::paused, f > kEndTo && f <= kPauseTo ? 1 : 0);
            CInstance* s = Find(*skull);
            if (!s) return;
            if (f == kTake) {
                Set(s, var::free, 0);
                Set(s, var::waiting, 0);
                Set(s, var::follow_id, run.playerIds[0]);
            }
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.object == kFire && r.frame == f - 1)
                    if (CInstance* fire = Find(r.id))
                        run.harness.Report("flame " + Num(r.frame) + " " + Num(Get(fire, var::sprite_index)) + " " +
                                           Num(Get(fire, var::spd)) + " " + Num(Get(fire, var::dir)) + " " +
                                           Num(Get(fire, var::depth) + Get(s, var::y)));
            run.harness.Report("skull " + Num(f) + " " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)));
            if (f != kEnd - 1) return;
            int32_t made = 0, gone = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.object == kFire && r.frame < kEnd - 60) {
                    ++made;
                    gone += Find(r.id) ? 0 : 1;
                }
            run.harness.Report("burnt " + Num(made) + " " + Num(gone));
        };
        const std::string report = run.Run(kEnd);
        const int32_t every = int32_t(std::ceil(9 / dtr));  // round(0.15 x 60) of frame time
        const std::vector<std::string> flames = Lines(report, "flame");
        ASSERT_GT(flames.size(), 10u) << report;
        double last = -1;
        for (const std::string& line : flames) {
            const std::vector<double> n = Numbers(line);
            const double f = n[0];
            EXPECT_FALSE(f >= kEndFrom && f <= kPauseTo) << line;
            const bool carried = f >= kTake;
            EXPECT_GE(n[1], carried ? 3050 : 3054) << line;
            EXPECT_LE(n[1], carried ? 3053 : 3057) << line;
            EXPECT_GE(n[2], 0.1) << line;
            EXPECT_LE(n[2], 0.35) << line;
            EXPECT_GE(n[3], 70) << line;
            EXPECT_LE(n[3], 110) << line;
            EXPECT_NEAR(n[4], 5, 1) << line;  // just in front of the skull (depths are whole)
            // One every `every` steps, the wait held over the end and the pause.
            if (last >= 0 && !(last < kEndFrom && f > kEndTo)) {
                EXPECT_EQ(f - last, every) << line;
            }
            last = f;
        }
        // Before the level has started a carried skull neither follows nor
        // counts down; nothing moves while the level has ended or the game is paused.
        EXPECT_EQ(report.find("\nhit"), std::string::npos);
        const std::vector<std::string> at = Lines(report, "skull");
        for (const std::string& line : at) {
            const std::vector<double> n = Numbers(line);
            EXPECT_EQ(n[1], kCx) << line;
            if (n[0] > kEndFrom && n[0] <= kPauseTo + 1) {
                const std::string& held = at[size_t(kEndFrom - 3)];
                EXPECT_EQ(line.substr(line.find(' ')), held.substr(held.find(' '))) << line;
            }
        }
        const std::vector<double> burnt = First(report, "burnt");
        ASSERT_EQ(burnt.size(), 2u);
        EXPECT_GT(burnt[0], 0);
        EXPECT_EQ(burnt[0], burnt[1]);
    }
}

// --- The spear --------------------------------------------------------------------

struct SpearCase {
    const char* name;
    double dtr;
    double targetState;    // the other player's state as the spear passes
    double invincible;
    bool throwerAlongside; // the thrower stands beside the other player on the way
    bool paused;           // paused for the first 20 frames after the throw
};

class SpearFlight : public ::testing::TestWithParam<SpearCase> {};

// Thrown from (100, 100) to the right at 4.5: still on its first step, then
// 4.5 x dtr a step; it hurts the other player only in the move state and
// not invincible, never its thrower nor anyone while the thrower touches it
// too; it sticks in the wall, is pushed out once, wobbles once and lies
// there until a player without a spear takes it.
TEST_P(SpearFlight, FliesHurtsSticksAndIsTakenBack) {
    const SpearCase& k = GetParam();
    constexpr int32_t kThrow = 5, kPause = 20;
    constexpr double kSpeed = 4.5, kTargetX = 130, kWallX = 200;
    const int32_t held = k.paused ? kPause : 0;
    const int32_t end = kThrow + held + 120;
    runstatetest::LevelRun run;
    run.level.players = 3;
    *run.dtr = k.dtr;
    StepAt(run, {game::event::o_spear_Step_0});
    auto spear = std::make_shared<double>(-1);
    auto takeAt = std::make_shared<int32_t>(-1);
    run.harness.WatchEvent(game::event::o_Player_Step_0, [](CInstance* p, CInstance*) {
        if (p) Set(p, var::state, kMoveState);
    });
    // Right before the spear's step, whatever the players' own steps did.
    run.harness.WatchEvent(game::event::o_spear_Step_0, [&run, k](CInstance*, CInstance*) {
        for (int32_t slot = 0; slot < 3; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) {
                Set(p, var::player_lives, 10);
                Set(p, var::invincible, slot == 1 ? k.invincible : 0);
                Set(p, var::state, slot == 1 ? k.targetState : kMoveState);
            }
    });
    run.beforeStep = [&run, spear, takeAt, k, held](int32_t f, CInstance* c) {
        SetGlobal(var::paused, k.paused && f > kThrow && f <= kThrow + kPause ? 1 : 0);
        SetGlobal(var::levelend, 0);
        CInstance* thrower = run.PlayerIn(0);
        CInstance* target = run.PlayerIn(1);
        CInstance* taker = run.PlayerIn(2);
        if (!thrower || !target || !taker) return;
        if (*spear > 0 && !Find(*spear)) {
            run.harness.Report("taken " + Num(f - *takeAt) + " got " + Num(Get(taker, var::got_spear)) + " views " +
                               Num(Count(kGunView)) + " shadows " + Num(Count(kSpearShadow)) + " smoke " +
                               Num(Count(kSmokeSmall)) + " shake " + Num(GetGlobal(var::ss_amp)) + " " +
                               Num(GetGlobal(var::ss_f)));
            for (int32_t id : gameharness::LiveInstances(kGunView)) {
                CInstance* v = InstanceHash::Find(id);
                run.harness.Report("view " + Num(Get(v, var::sprite_index)));
            }
            *spear = 0;
        }
        if (f == kThrow) {
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::world_number, 3);
            // The puffs the menu's figures jumped with at the start-up go: the count is the spear's.
            for (int32_t id : gameharness::LiveInstances(kSmokeSmall)) {
                script::Value r;
                script::Builtin(c, c, r, game::builtin::instance_destroy, double(id));
            }
            Made(c, kWall, kWallX - 8, 100 - 8);  // its left side at kWallX - 8, across the spear's line
            *spear = Made(c, kSpear, 100, 100);
            CInstance* s = Find(*spear);
            if (!s) return run.harness.Report("no spear");
            run.harness.Report("made visible " + Num(Get(s, var::visible)) + " first " + Num(Get(s, var::first_time)) +
                               " sound " + Num(Get(s, var::bullet_sound)));
            // As the firing code sets a bullet.
            Set(s, var::bullet_id, thrower->id);
            Set(s, var::bullet_speed, kSpeed);
            Set(s, var::bullet_dir, 0);
            Set(s, var::bullet_hitpoints, 2);
            Set(s, var::player_hit_knockoff, 3);
            Set(s, var::player_hit_knockoff_fade, 0.2);
            Set(s, var::bullet_sound, game::sound::snd_hearth_burst_1);
            Set(thrower, var::got_spear, 0);
        }
        // The thrower far off, or beside the target; the target on the way; the taker out of it.
        Set(thrower, var::x, k.throwerAlongside ? kTargetX : 60);
        Set(thrower, var::y, k.throwerAlongside ? 104 : 30);
        Set(target, var::x, kTargetX);
        Set(target, var::y, 100);
        Set(taker, var::got_spear, 1);
        CInstance* s = Find(*spear);
        // Once it rests: first the taker walks over it still holding a spear, then without one.
        if (s && *takeAt < 0 && f > kThrow && script::Eq(Get(s, var::bullet_speed), 0) &&
            script::Eq(Get(s, var::stop), 1) && script::Eq(Get(s, var::delta_image_speed), 0))
            *takeAt = f + 5;
        Set(taker, var::x, s && *takeAt > 0 && f >= *takeAt - 3 ? Get(s, var::x) : 400);
        Set(taker, var::y, s && *takeAt > 0 && f >= *takeAt - 3 ? Get(s, var::y) : 200);
        if (*takeAt > 0 && f >= *takeAt) Set(taker, var::got_spear, 0);
        if (s && f > kThrow) {
            CInstance* shadow = Find(Get(s, var::shadow));
            run.harness.Report(
                "at " + Num(f - kThrow - held) + " " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " speed " +
                Num(Get(s, var::bullet_speed)) + " visible " + Num(Get(s, var::visible)) + " angle " +
                Num(Get(s, var::image_angle)) + " stop " + Num(Get(s, var::stop)) + " wobble " +
                Num(Get(s, var::delta_image_speed)) + " depth " + Num(Get(s, var::depth) + Get(s, var::y)) +
                " shadow " + Num(shadow ? Get(shadow, var::x) - Get(s, var::x) : -99) + " " +
                Num(shadow ? Get(shadow, var::y) - Get(s, var::y) : -99) + " " +
                Num(shadow ? Get(shadow, var::visible) : -1));
        }
    };
    run.harness.WatchScript(game::row::HitPlayer, [&run](CInstance*, CInstance*, int argc, ScriptValue** a) {
        std::string line;
        for (int i = 0; i < argc; ++i) {
            double v = ScriptValue_ToReal(*a[i]);
            if (i == 0 || i == 5)
                for (int32_t n = 0; n < 3; ++n)
                    if (run.PlayerIn(n) && run.PlayerIn(n)->id == int32_t(v)) v = n;
            const bool named = i < int(std::size(gametest::kHitPlayerArgs));
            gametest::AddField(line, named ? gametest::kHitPlayerArgs[i] : "extra", Num(v));
        }
        run.harness.Report("hit " + line);
    });
    // The screen shakes as it sticks, right before its sound.
    run.harness.WatchScript(game::row::PlayNewSound, [&run](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (argc > 0 && ScriptValue_ToReal(*a[0]) == 365)
            run.harness.Report("shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)));
    });
    run.afterStep = [&run, end](int32_t f, CInstance*) {
        if (f != end - 1) return;
        std::string sounds = "sounds";
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == game::sound::snd_spear_bomb_hit || s.sound == game::sound::snd_spear_take ||
                s.sound == game::sound::snd_hearth_burst_1)
                sounds += " " + Num(s.sound) + "/" + Num(s.priority);
        run.harness.Report(sounds);
    };
    const std::string report = run.Run(end);
    ASSERT_EQ(Lines(report, "no").size(), 0u) << report;
    ASSERT_EQ(Lines(report, "made").size(), 1u);
    EXPECT_EQ(Lines(report, "made")[0], "visible 0 first 1 sound -1");
    const std::vector<std::string> at = Lines(report, "at");
    ASSERT_GT(at.size(), size_t(held) + 3) << report;
    // Its first step shows it turned back along its flight; paused, it waits
    // where it is; it moves from its second unpaused step.
    const std::string& shown = at[0];
    EXPECT_NE(shown.find(" 100 100 speed 4.5 visible 1 angle 180"), std::string::npos) << shown;
    for (int32_t i = 1; i <= held; ++i) {
        EXPECT_EQ(at[size_t(i)].substr(at[size_t(i)].find(' ') + 1, 7), "100 100") << at[size_t(i)];
    }
    const std::string& moved = at[size_t(held) + 1];
    EXPECT_NE(moved.find(" " + Num(100 + kSpeed * k.dtr) + " 100 speed 4.5"), std::string::npos) << moved;
    // Depth -y - 4, shadow 2 below it (shown once stuck).
    EXPECT_NE(moved.find("depth -4 shadow 0 2 0"), std::string::npos) << moved;

    // The hit: only a player in the move state, not invincible, with the thrower away.
    const bool hurt = k.targetState == kMoveState && k.invincible == 0 && !k.throwerAlongside;
    const std::vector<std::string> hits = Lines(report, "hit");
    if (hurt) {
        ASSERT_GE(hits.size(), 1u) << report;
        // From the throw point back, by the thrower; again on each part that
        // still finds the target in its move state.
        for (const std::string& h : hits) {
            EXPECT_EQ(h, "target=1 damage=2 knockoff=3 fade=0.2 dir=180 by=0 name=-1 sprite=-1 enemy=-1");
        }
    } else {
        EXPECT_EQ(hits.size(), 0u) << report;
    }
    // Stuck: speed 0, pushed out of the wall (never more than 8 back), wobbling once.
    double stuckX = -1;
    for (const std::string& line : at)
        if (line.find("speed 0 ") != std::string::npos && line.find("stop 1") != std::string::npos) {
            stuckX = Numbers(line)[1];
            break;
        }
    ASSERT_GT(stuckX, 0) << report;
    // The shadow shown once it sticks, under it again after the push-out.
    EXPECT_NE(at.back().find("shadow 0 2 1"), std::string::npos) << at.back();
    EXPECT_LE(stuckX, kWallX - 8 - 8 + 1);  // its nose (8 right of its origin) out of the wall's left side
    EXPECT_GE(stuckX, kWallX - 8 - 8 - 8 - kSpeed * k.dtr);
    const std::vector<std::string> taken = Lines(report, "taken");
    ASSERT_EQ(taken.size(), 1u) << report;
    // Taken on the first step the taker holds no spear, not before.
    const double smoke = Numbers(taken[0].substr(taken[0].find("smoke ") + 6))[0];
    EXPECT_TRUE(smoke == 2 || smoke == 3) << taken[0];
    EXPECT_EQ(taken[0].substr(0, taken[0].find(" smoke")), "1 got 1 views 1 shadows 0");
    EXPECT_EQ(Lines(report, "shake"), (std::vector<std::string>{"1.2 0.2"}));
    EXPECT_EQ(Lines(report, "view"), (std::vector<std::string>{"3065"}));
    const std::vector<std::string> sounds = Lines(report, "sounds");
    ASSERT_EQ(sounds.size(), 1u);
    std::string heard;
    for (size_t h = 0; h < hits.size(); ++h) heard += "363/10 ";
    EXPECT_EQ(sounds[0], heard + "365/11 364/11") << report;
}

INSTANTIATE_TEST_SUITE_P(
    Spear, SpearFlight,
    ::testing::Values(SpearCase{"hurts_dtr1", 1, kMoveState, 0, false, false},
                      SpearCase{"hurts_dtr2", 2, kMoveState, 0, false, false},
                      SpearCase{"hurts_paused", 1, kMoveState, 0, false, true},
                      SpearCase{"passes_ability_state", 1, kAbilityState, 0, false, false},
                      SpearCase{"passes_hit_state", 2, kHitState, 0, false, false},
                      SpearCase{"passes_invincible", 1, kMoveState, 1, false, false},
                      SpearCase{"thrower_alongside", 1, kMoveState, 0, true, false}),
    [](const ::testing::TestParamInfo<SpearCase>& i) { return std::string(i.param.name); });

// What the spear's wall is made of, and the level's end: a breakable goes
// when the spear sticks in it; a graveyard statue lets its ghost go toward
// the thrower only in area 1 and only while it holds it; a spear made inside
// a wall sticks on its first move; while the level has ended the spear hurts
// nobody and nobody can take it, though it still flies and sticks.
TEST(SpearWalls, BreakablesStatuesAndTheLevelsEnd) {
    struct Case {
        const char* name;
        int32_t wall;          // what stands at (160, 100)
        double world, withGhost, ghostAway;
        double startX;         // where the spear is made
        bool levelEnd;         // the level has ended until frame 60
        const char* expected;
    };
    constexpr int32_t kStatueObject = game::object::o_graveyard_statue_01, kBreakable = game::object::o_dungeon_wood;
    constexpr double kSquare = game::sprite::s_dungeon_wall_00;  // a mask for the maskless statue
    const Case cases[] = {
        {"statue with its ghost", kStatueObject, 1, 1, 0, 100, false, "stuck release 1 180 hurt taken 1"},
        {"statue whose ghost is away", kStatueObject, 1, 1, 1, 100, false, "stuck release 0 0 hurt taken 1"},
        {"statue without a ghost", kStatueObject, 1, 0, 0, 100, false, "stuck release 0 0 hurt taken 1"},
        {"statue outside area 1", kStatueObject, 3, 1, 0, 100, false, "stuck release 0 0 hurt taken 1"},
        {"breakable", kBreakable, 3, 0, 0, 100, false, "stuck breakable gone hurt taken 1"},
        {"made in a wall", kWall, 3, 0, 0, 158, false, "stuck at its first move unhurt taken 1"},
        {"level ended", kWall, 3, 0, 0, 100, true, "stuck unhurt taken after the end"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        constexpr int32_t kThrow = 5, kEnd = 90, kLevelOn = 60;
        runstatetest::LevelRun run;
        run.level.players = 2;
        StepAt(run, {game::event::o_spear_Step_0});
        auto ids = std::make_shared<std::pair<double, double>>(-1, -1);  // spear, wall
        auto seen = std::make_shared<std::string>();
        auto hits = std::make_shared<int32_t>(0);
        run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int, ScriptValue**) { ++*hits; });
        run.harness.WatchEvent(game::event::o_spear_Step_0, [&run](CInstance*, CInstance*) {
            for (int32_t slot = 0; slot < 2; ++slot)
                if (CInstance* p = run.PlayerIn(slot)) {
                    Set(p, var::state, kMoveState);
                    Set(p, var::invincible, 0);
                    Set(p, var::player_lives, 10);
                }
        });
        run.beforeStep = [&run, &k, ids, seen, hits](int32_t f, CInstance* c) {
            SetGlobal(var::levelend, k.levelEnd && f < kLevelOn ? 1 : 0);
            CInstance* thrower = run.PlayerIn(0);
            CInstance* other = run.PlayerIn(1);
            if (!thrower || !other) return;
            Set(thrower, var::x, 40);
            Set(thrower, var::y, 200);
            if (f == kThrow) {
                SetGlobal(var::world_number, k.world);
                ids->second = Made(c, k.wall, 160, 100);
                if (CInstance* w = Find(ids->second)) {
                    if (k.wall == kStatueObject) Set(w, var::mask_index, kSquare);
                    Set(w, var::with_ghost, k.withGhost);
                    Set(w, var::alarm_ended, 0);  // cooling: the request waits to be read
                    Set(w, var::ghost_away, k.ghostAway);
                    Set(w, var::release_ghost, 0);
                    Set(w, var::first_dir, 0);
                }
                ids->first = Made(c, kSpear, k.startX, 100);
                CInstance* s = Find(ids->first);
                if (!s) return run.harness.Report("no spear");
                Set(s, var::bullet_id, thrower->id);
                Set(s, var::bullet_speed, 4.5);
                Set(s, var::bullet_dir, 0);
                Set(s, var::bullet_hitpoints, 1);
            }
            CInstance* s = Find(ids->first);
            // The other player on the way, then on the stuck spear without a spear of its own.
            const bool stuck = s && script::Eq(Get(s, var::bullet_speed), 0);
            Set(other, var::x, stuck ? Get(s, var::x) : 130);
            Set(other, var::y, 100);
            Set(other, var::got_spear, 0);
            if (f == kThrow + 2 && s && k.startX == 100) *seen += Get(s, var::x) == k.startX + 4.5 ? "" : "not moved ";
            if (stuck && seen->find("stuck") == std::string::npos) {
                *seen += "stuck";
                if (f == kThrow + 2 && k.startX != 100) *seen += " at its first move";
                CInstance* w = Find(ids->second);
                if (k.wall == kStatueObject && w)
                    *seen += " release " + Num(Get(w, var::release_ghost)) + " " + Num(Get(w, var::first_dir));
                if (k.wall == kBreakable) *seen += w ? " breakable stands" : " breakable gone";
            }
            if (ids->first > 0 && !s && seen->find("taken") == std::string::npos) {
                *seen += *hits > 0 ? " hurt" : " unhurt";
                *seen += !k.levelEnd ? " taken 1" : f > kLevelOn ? " taken after the end" : " taken early";
            }
            if (f == kEnd - 1) run.harness.Report("seen " + *seen);
        };
        const std::string report = run.Run(kEnd);
        EXPECT_EQ(Lines(report, "seen"), (std::vector<std::string>{k.expected})) << report;
    }
}

}  // namespace pickups_chest_skull_spear

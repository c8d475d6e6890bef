// A played run of the generated game through the real start-up with no save
// file: the menus are driven by key presses only (the story page, the easy
// difficulty and the seed typed on the keypad into the play mode page's top
// row, the seeded run, a player joining on the keyboard and picking a hero),
// then a small bot plays the run with keys and the mouse. The bot reads only
// what a player sees on the screen: where the players, enemies, shots,
// doors, walls, hazards, logs and pickups are, and whether the doors stand
// open. It walks a grid path round the walls' boxes, aims the mouse at the
// nearest foe in the open and holds the fire button, takes what lies on the
// floor, trades with the shop's crow, walks through the nearest open door,
// and in the boss's level stands where the boss's tongue goes for a log,
// off the trap plates, and shoots the boss while the tongue is caught.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/PlayedRunSupport.h"

namespace played_run_test {

// The run to its first level: from the first start through the menus to the
// level's start, every state the controller passes reported in order.
TEST(GamePlayedRun, FirstStartJoinsAndStartsASeededStoryRun) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    MenuDriver player(h);
    h.beforeFrame = [&](int32_t frame) {
        player.Tick(frame);
        CInstance* c = Controller();
        if (c && script::Eq(script::Get(c, var::state), kGameState) && !script::Eq(script::GetGlobal(var::run), -99)) {
            h.Report("run = " + Num(script::GetGlobal(var::run)));
            h.Report("seed = " + Num(script::GetGlobal(var::seed)));
            h.Report("seed text = " + player.seedText);
            h.Report("hero = " + Num(player.hero));
            h.Report("players = " + Num(script::GetGlobal(var::players)));
            h.Report("difficulty = " + Num(script::GetGlobal(var::difficulty)));
            h.Report("tutorial = " + Num(script::GetGlobal(var::tutorial)) + " " +
                     Num(script::GetGlobal(var::tutorial_level)) + " " + Num(script::GetGlobal(var::tutorial_shop)));
            h.Report("level = " + Num(script::GetGlobal(var::world_number)) + " " +
                     Num(script::GetGlobal(var::level_number)) + " " + Num(script::GetGlobal(var::level_location)));
            h.Report("reached = " + std::to_string(frame));
            h.FinishAfterThisFrame();
        }
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 3000);
    EXPECT_EQ(code, 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    ASSERT_TRUE(lines.count("reached")) << h.report << h.output;
    EXPECT_EQ(lines.at("run"), "1");
    EXPECT_EQ(lines.at("seed text"), kSeedDigits);
    EXPECT_EQ(lines.at("seed"), "4242");
    EXPECT_EQ(lines.at("players"), "1");
    EXPECT_EQ(lines.at("difficulty"), Num(kDifficulty));
    EXPECT_EQ(lines.at("hero"), Num(kHero));
    // The first start's run begins with the tutorial.
    EXPECT_EQ(lines.at("tutorial"), "1 1 1");
    // First load, main menu, player select, loading, the level: each once, in order.
    EXPECT_EQ(StatesPassed(h.report), "1209 1212 1224 1211 1210");
}

}  // namespace played_run_test

namespace played_run_test {

// The whole run: the menus by key presses, then the bot; each level's start
// (area, level, location, frame), each enemy's death with what hit it last,
// each pickup taken, reported.
struct PlayedRun {
    gameharness::GameHarness h;
    MenuDriver menus{h};
    Bot bot{h};
    double lastState = -1;
    std::map<int32_t, std::string> lastHit;  // enemy id -> object that hit it last

    PlayedRun() {
        gametest::UseGameTable(h);
        // What hit a foe: the instance the hit runs from (a bullet calls it
        // from inside its own with-block on the foe, so that is `other`).
        const auto hit = [this](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            if (argc < 1 || !args[0]) return;
            const int32_t target = int32_t(ScriptValue_ToReal(*args[0]));
            CInstance* by = self && self->id != target ? self : other;
            if (!by) return;
            script::Value name;
            script::Builtin(by, by, name, game::builtin::object_get_name, double(by->objectIndex));
            lastHit[target] = name->Kind() == kKindString ? name->GetStringText() : "?";
        };
        h.WatchScript(game::row::HitEnemy, hit);
        h.WatchScript(game::row::HitBoss, [this, hit](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            hit(self, other, argc, args);
            if (argc > 0 && args[0]) h.Report("boss hit by " + lastHit[int32_t(ScriptValue_ToReal(*args[0]))]);
        });
        h.WatchScript(game::row::HitStaticEnemy, hit);
        // The swamp boss's defeat: its last alarm bursts it.
        h.WatchScript(game::row::SwampBossAlarm4, [this](CInstance*, CInstance*, int, ScriptValue**) {
            h.Report("boss defeat at " + std::to_string(h.FramesStarted() - 1));
        });
        h.WatchScript(game::row::HitPlayer, [this](CInstance* self, CInstance* other, int, ScriptValue**) {
            script::Value a, b;
            if (self) script::Builtin(self, self, a, game::builtin::object_get_name, double(self->objectIndex));
            if (other) script::Builtin(self, self, b, game::builtin::object_get_name, double(other->objectIndex));
            h.Report("player hit at " + std::to_string(h.FramesStarted() - 1) + " by " +
                     (a->Kind() == kKindString ? a->GetStringText() : "?") + " / " + (b->Kind() == kKindString ? b->GetStringText() : "?"));
        });
        h.WatchScript(game::row::SwitchItemActions, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            const double id = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -1;
            h.Report("pickup " + Num(id) + " at " + std::to_string(h.FramesStarted() - 1));
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }
    // Each foe that has died since the last look, with what hit it last.
    void Deaths(int32_t frame) {
        for (int32_t object : {kEnemy, kEnemyStatic, kBoss})
            for (int32_t id : gameharness::LiveInstances(object)) {
                CInstance* e = InstanceHash::Find(id);
                if (!e || counted.count(id)) continue;
                const bool dead = object == kBoss ? script::Le(script::Get(e, var::boss_lives), 0) &&
                                                        script::Eq(script::Get(e, var::state), game::row::SwampBossDieState)
                                                  : script::Le(script::Get(e, var::enemy_lives), 0);
                if (!dead || !lastHit.count(id)) continue;
                counted.insert(id);
                h.Report("kill " + std::to_string(object) + " by " + lastHit[id] + " at " + std::to_string(frame));
            }
    }
    std::set<int32_t> counted;
    int32_t outAt = -1;
    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        if (Eq(state, kGameState) && !Eq(lastState, kGameState)) {
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            // The graveyard's first level: the swamp's boss is beaten.
            if (Eq(GetGlobal(var::world_number), 1)) h.FinishAfterThisFrame();
        }
        lastState = state;
        if (Eq(state, kGameState)) {
            // Out of lives: the run is over for the bot (a second to show it).
            const Sight seen = Look();
            if (seen.me && !Gt(Get(seen.me, var::player_lives), 0) && outAt < 0) {
                outAt = frame;
                h.Report("out of lives at " + std::to_string(frame));
            }
            if (outAt >= 0 && frame - outAt > 60) h.FinishAfterThisFrame();
            Deaths(frame);
            bot.Tick(frame, c);
            if (verbose && (frame % 60 == 0 || (script::Eq(script::GetGlobal(var::level_location), 1) && frame % 10 == 0)))
                Status(frame);
        } else {
            menus.Tick(frame);
        }
    }
    void Status(int32_t frame) {
        if (script::Eq(script::GetGlobal(var::level_location), 1) && frame % 10 != 0) return;
        const Sight s = Look();
        std::string t = "f " + std::to_string(frame);
        if (s.me) {
            using script::Get;
            using script::GetGlobal;
            t += " me " + Num(std::round(At(s.me).x)) + "," + Num(std::round(At(s.me).y)) + " st " + Num(Get(s.me, var::state)) +
                 " kf " + Num(Get(s.me, var::key_fire)) + " gun " + Num(Get(s.me, var::player_gun)) + " ls " +
                 Num(GetGlobal(var::level_start)) + " le " + Num(GetGlobal(var::levelend)) + " cuw " +
                 Num(GetGlobal(var::can_use_weapon)) + " cnf " + Num(Get(s.me, var::can_not_fire_timer)) + " wk " +
                 Num(GetGlobal(var::with_keyboard)) + " wm " + Num(GetGlobal(var::with_mouse)) + " nm " +
                 Num(GetGlobal(var::no_mouse)) + " lives " + Num(Get(s.me, var::player_lives));
            if (CInstance* g = Find(Get(s.me, var::player_gun)))
                t += " gun obj " + std::to_string(g->objectIndex) + " cd " + Num(Get(g, var::cooldown_end)) + " ps " +
                     Num(Get(g, var::pause_started)) + " al " + Num(Get(g, var::delta_alarm, 0)) + " cool " + Num(Get(g, var::cooldown)) +
                     " mp " + Num(GetGlobal(var::mp_reload_time, 0)) + " amp " + Num(GetGlobal(var::artefact_mp_reload_time, 0)) +
                     " asf " + Num(Get(s.me, var::ability_shoot_fast)) + " sc " + Num(Get(s.me, var::special_cooldown)) + " made " + std::to_string(h.created.size());
        }
        t += " foes " + std::to_string(s.enemies.size()) + " doors";
        for (CInstance* d : s.doors) {
            d->RefreshBoundingBox();
            t += " " + Num(std::round(At(d).x)) + "," + Num(std::round(At(d).y)) + "/" + Num(script::Get(d, var::closed)) +
                 " box " + std::to_string(d->bbox.left) + "," + std::to_string(d->bbox.top) + "," + std::to_string(d->bbox.right) + "," + std::to_string(d->bbox.bottom);
            if (s.me) {
                s.me->RefreshBoundingBox();
                t += " mybox " + std::to_string(s.me->bbox.left) + "," + std::to_string(s.me->bbox.top) + "," + std::to_string(s.me->bbox.right) + "," + std::to_string(s.me->bbox.bottom) +
                     " pm " + Num(script::BuiltinReal(s.me, s.me, game::builtin::place_meeting, At(s.me).x, At(s.me).y, double(kDoor)));
            }
        }
        for (CInstance* e : s.enemies) t += " foe " + std::to_string(e->objectIndex) + "@" + Num(std::round(At(e).x)) + "," + Num(std::round(At(e).y)) + "/" + Num(script::Get(e, var::enemy_lives));
        for (int32_t id : gameharness::LiveInstances(45)) if (CInstance* z = InstanceHash::Find(id)) { z->RefreshBoundingBox(); t += " trap " + std::to_string(z->bbox.left) + "," + std::to_string(z->bbox.top) + "," + std::to_string(z->bbox.right) + "," + std::to_string(z->bbox.bottom); }
        t += " goal " + bot.Goal();
        for (CInstance* l : s.logs) t += " log " + Num(Middle(l).x) + "," + Num(Middle(l).y);
        if (s.crow) t += " crow " + Num(At(s.crow).x) + "," + Num(At(s.crow).y) + " art " + Num(script::GetGlobal(var::artefacts_found, 0));
        t += " items " + std::to_string(s.pickups.size()) + " clear " + Num(script::GetGlobal(var::all_doors_open)) + " " + bot.Where();
        t += " count " + Num(script::GetGlobal(var::enemies_count)) + " dead " + Num(script::GetGlobal(var::enemies_dead));
        for (int32_t object : {kEnemy, kBoss, kEnemyStatic})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* e = InstanceHash::Find(id))
                    t += " all " + std::to_string(e->objectIndex) + "@" + Num(std::round(At(e).x)) + "," + Num(std::round(At(e).y)) +
                         " v" + std::to_string(e->IsVisible()) + " s" + Num(script::Get(e, var::state)) + " l" + Num(script::Get(e, var::enemy_lives)) +
                         " t" + Num(script::Get(e, var::enemy_type)) + (object == kBoss ? " bl" + Num(script::Get(e, var::boss_lives)) + " ctd" + Num(script::Get(e, var::can_take_damage)) + " hook" + Num(script::Get(e, var::tongue_hit_log)) : "");
        t += " hits " + std::to_string(lastHit.size()) + " new";
        for (size_t k = seenMade; k < h.created.size(); ++k) t += " " + std::to_string(h.created[k].object);
        seenMade = h.created.size();
        h.Report(t);
    }
    size_t seenMade = 0;
    // PLAYED_RUN_TRACE set: a line of what the bot sees every second.
    bool verbose = std::getenv("PLAYED_RUN_TRACE") != nullptr;
};


// The frames a whole run may take: the menus take about a thousand, each
// swamp level well under a thousand, the boss's fight about two thousand.
constexpr int32_t kFrameBudget = 16000;

// The played run: the tutorial level, the tutorial shop, then the swamp's
// levels one after another, each entered in turn (area 0, levels counted
// from 0, location 3 the tutorial's, 2 a shop, 0 an ordinary level, 1 the
// boss's), the swamp boss beaten and the door its defeat opens taken into
// the graveyard's first level, foes killed by the player's bullets,
// pickups taken, no runtime error (the run ends with exit code 0: a runtime
// error ends it with 1).
TEST(GamePlayedRun, BotPlaysTheSwampBeatsItsBossAndEntersTheGraveyard) {
    PlayedRun run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), kFrameBudget);
    EXPECT_EQ(code, 0) << run.h.output;
    if (run.verbose) std::printf("%s\n", run.h.report.c_str());
    const std::vector<std::string> levels = Reported(run.h.report, "level ");
    ASSERT_GE(levels.size(), 5u) << run.h.report;
    const auto place = [](const std::string& line) { return line.substr(0, line.find(" at ")); };
    const auto frameOf = [](const std::string& line) { return std::stoi(line.substr(line.find(" at ") + 4)); };
    EXPECT_EQ(place(levels[0]), "0 0 3");  // the tutorial
    EXPECT_EQ(place(levels[1]), "0 0 2");  // its shop
    EXPECT_EQ(place(levels[2]), "0 0 0");  // the swamp's first level
    // The swamp's levels follow in order, a shop between them where the
    // generator puts one, each level entered after the one before, up to the
    // boss's level (location 1); then the graveyard's first level.
    double last = 0;
    int32_t ordinary = 0;
    const size_t swampEnd = levels.size() - 1;
    for (size_t i = 2; i < swampEnd; ++i) {
        std::istringstream in(place(levels[i]));
        double area = -1, number = -1, location = -1;
        in >> area >> number >> location;
        EXPECT_EQ(area, 0) << levels[i];
        EXPECT_GE(number, last) << levels[i];
        if (location == 0) {
            EXPECT_EQ(number, i == 2 ? 0 : last + 1) << levels[i];
            ++ordinary;
        }
        last = number;
        EXPECT_GT(frameOf(levels[i]), frameOf(levels[i - 1]));
    }
    EXPECT_GE(ordinary, 3) << run.h.report;
    // The swamp's last level is its boss's (location 1).
    const std::string bossLevel = place(levels[swampEnd - 1]);
    EXPECT_EQ(bossLevel.substr(0, 2), "0 ") << run.h.report;
    EXPECT_EQ(bossLevel.back(), '1') << "the boss's level was not reached\n" << run.h.report;
    // The boss was beaten (its last alarm ran and a bullet dealt its last
    // hit) in its level, and then the graveyard's first level started.
    const std::vector<std::string> defeats = Reported(run.h.report, "boss defeat at ");
    ASSERT_EQ(defeats.size(), 1u) << run.h.report;
    const int32_t defeatAt = std::stoi(defeats[0]);
    EXPECT_GT(defeatAt, frameOf(levels[swampEnd - 1]));
    bool bossKilled = false;
    for (const std::string& k : Reported(run.h.report, "kill " + std::to_string(kBoss) + " by "))
        bossKilled = bossKilled || k.rfind("o_bullet_", 0) == 0;
    EXPECT_TRUE(bossKilled) << run.h.report;
    EXPECT_EQ(place(levels.back()), "1 0 0") << "the graveyard's first level was not reached\n" << run.h.report;
    EXPECT_GT(frameOf(levels.back()), defeatAt);
    EXPECT_TRUE(Reported(run.h.report, "out of lives ").empty()) << run.h.report;
    std::printf("levels:\n");
    for (const std::string& l : levels) std::printf("  %s\n", l.c_str());
    // Foes died of the player's bullets, most of them; the others of what
    // the level does to foes and players alike (acid, traps, an exploding
    // foe's ring, the boss's tongue) or of running into the player.
    const std::vector<std::string> kills = Reported(run.h.report, "kill ");
    size_t byBullets = 0;
    for (const std::string& k : kills)
        if (k.find(" by o_bullet_") != std::string::npos) ++byBullets;
    EXPECT_GT(byBullets * 2, kills.size()) << run.h.report;
    // The boss was shot while its tongue was caught on a log.
    const std::vector<std::string> bossHits = Reported(run.h.report, "boss hit by ");
    EXPECT_FALSE(bossHits.empty()) << run.h.report;
    for (const std::string& b : bossHits) EXPECT_EQ(b.rfind("o_bullet_", 0), 0u) << b;
    EXPECT_GE(byBullets, 20u) << run.h.report;
    // What lay on the floor was taken: the tutorial's artefact and the
    // swamp's coins, keys and hearts.
    EXPECT_GE(Reported(run.h.report, "pickup ").size(), 3u) << run.h.report;
    std::printf("kills %zu (by bullets %zu) boss hits %zu pickups %zu, %s\n", kills.size(), byBullets, bossHits.size(),
                Reported(run.h.report, "pickup ").size(),
                Reported(run.h.report, "out of lives ").empty() ? "lives left" : ("out of lives " + Reported(run.h.report, "out of lives ")[0]).c_str());
}


}  // namespace played_run_test

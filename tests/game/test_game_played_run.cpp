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
//
// The whole run is recorded with the engine's input recording as it is
// played, and the recording played back twice with no input: each playback
// reaches the same digest of the run's state at every level start in the
// same frame. What the run sounded is checked on the recorded run: the
// menus' answers to every key, the shots, hits and pickups, and the music
// of the menu, the areas, the shop and the boss.
//
// Other runs are sent from their first level by the real loading state: to
// the dungeon's and the rift's first levels, and through the boss door to
// the red forest's, the dried-out lake's and the dungeon's bosses, each
// fought by the bot from a ring round it to its defeat; and to the rift's
// boss, its opening, a missed last shot and a kill through the credits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/CrMath.h"
#include "engine/sound/AudioMain.h"
#include "game/GameMediaRefs.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/RunDigest.h"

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
    gameharness::GameHarness& h;
    MenuDriver menus{h};
    Bot bot{h};
    double lastState = -1;
    std::map<int32_t, std::string> lastHit;  // enemy id -> object that hit it last

    // On a harness set up with the game's table.
    explicit PlayedRun(gameharness::GameHarness& harness) : h(harness) {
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
            Note("hit " + std::to_string(h.FramesStarted() - 1) + " by " + lastHit[target]);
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
            hitTaken = true;
            h.Report("player hit at " + std::to_string(h.FramesStarted() - 1) + " by " +
                     (a->Kind() == kKindString ? a->GetStringText() : "?") + " / " + (b->Kind() == kKindString ? b->GetStringText() : "?"));
        });
        h.WatchScript(game::row::SwitchItemActions, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            const double id = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -1;
            const double origin = argc > 2 && args[2] ? ScriptValue_ToReal(*args[2]) : 1;
            h.Report("pickup " + Num(id) + " at " + std::to_string(h.FramesStarted() - 1));
            Note("take " + std::to_string(h.FramesStarted() - 1) + " " + Num(id) + " " + Num(origin));
        });
        h.beforeFrame = [this](int32_t frame) {
            Tick(frame);
            Notes(frame);
        };
    }

    // What the sound checks need, noted as it happens and handed on in a few
    // reports (at each level's start and at the end), not one a line: every
    // sound the game started (by its name in the data file, with its frame
    // and whether it loops), every bullet of the bot's held gun, every key the menus
    // pressed, every hit on a foe, every take, each coin, key and life the
    // HUD's counters gained, and every stop and pause of a whole sound.
    void Note(const std::string& line) { notes += line + "\n"; }
    void Notes(int32_t frame) {
        for (; soundsSeen < h.sounds.size(); ++soundsSeen) {
            const gameharness::SoundStart& s = h.sounds[soundsSeen];
            Note("sound " + std::to_string(s.frame) + " " + SoundName(s.sound) + (s.loop ? " loop" : ""));
        }
        for (; madeSeen < h.created.size(); ++madeSeen)
            if (h.created[madeSeen].object == shotObject)
                Note("shot " + std::to_string(h.created[madeSeen].frame) + " " + shotSound);
        // The music player's stops and pauses of a whole sound (its every voice).
        for (; changesSeen < h.soundChanges.size(); ++changesSeen) {
            const gameharness::BuiltinCall& c = h.soundChanges[changesSeen];
            const bool stop = c.function == "audio_stop_sound", pause = c.function == "audio_pause_sound";
            if ((stop || pause) && !c.numbers.empty() && c.numbers[0] >= 0 && c.numbers[0] < kAudioBufferSoundBase)
                Note(std::string(stop ? "stop " : "pause ") + std::to_string(c.frame) + " " + SoundName(c.numbers[0]));
        }
        for (; pressesSeen < menus.presses.size(); ++pressesSeen) {
            const MenuDriver::KeyPress& p = menus.presses[pressesSeen];
            Note("press " + std::to_string(p.frame) + " " + std::to_string(p.key) + " " + p.where);
        }
        if (!notes.empty() && (frame >= h.Frames() || levelStarted)) {
            notes.pop_back();
            h.Report(notes);
            notes.clear();
        }
        levelStarted = false;
    }
    static std::string SoundName(double sound) {
        const char* name = Audio_GetName(int32_t(sound));
        return name && *name ? name : "#" + Num(sound);
    }
    // The bot's shots: instances of the bullet its held gun makes, and the
    // gun's shot sound, as the gun holds them.
    void HeldGun(CInstance* me) {
        CInstance* gun = Find(script::Get(me, var::player_gun));
        if (!gun) return;
        shotObject = int32_t(script::Get(gun, var::bullet));
        shotSound = SoundName(script::Get(gun, var::sound));
    }
    int32_t shotObject = -1;
    std::string shotSound;
    // The HUD's counters of the bot's player: coins collected, keys, lives.
    void Counters(int32_t frame, CInstance* me) {
        using script::Get;
        using script::GetGlobal;
        const int32_t n = int32_t(Get(me, var::player_number));
        const double now[] = {GetGlobal(var::coins_collected, n), GetGlobal(var::inv_keys, n), Get(me, var::player_lives)};
        static constexpr const char* kNames[] = {"coin", "key", "life"};
        for (size_t k = 0; k < 3; ++k) {
            if (counted_[k] && script::Gt(now[k], counters_[k])) Note(std::string(kNames[k]) + " " + std::to_string(frame - 1));
            counters_[k] = now[k];
            counted_[k] = true;
        }
    }
    double counters_[3] = {};
    bool counted_[3] = {};
    size_t soundsSeen = 0, madeSeen = 0, pressesSeen = 0, changesSeen = 0;
    std::string notes;
    bool levelStarted = false;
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
    int32_t graveyardFrom = -1;
    bool hitTaken = false;  // the bot's player has been hit in this run
    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        if (Eq(state, kGameState) && !Eq(lastState, kGameState)) {
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            levelStarted = true;
        }
        lastState = state;
        // The graveyard's first level: the swamp's boss is beaten. The run
        // ends a frame after that level has started, so that the start is
        // digested on its own before the run's end.
        if (Eq(state, kGameState) && Eq(GetGlobal(var::world_number), 1) && Eq(GetGlobal(var::level_start), 1)) {
            if (graveyardFrom < 0) graveyardFrom = frame;
            else h.FinishAfterThisFrame();
        }
        if (Eq(state, kGameState)) {
            // Out of lives: the run is over for the bot (a second to show it).
            const Sight seen = Look();
            if (seen.me && !Gt(Get(seen.me, var::player_lives), 0) && outAt < 0) {
                outAt = frame;
                h.Report("out of lives at " + std::to_string(frame));
            }
            if (outAt >= 0 && frame - outAt > 60) h.FinishAfterThisFrame();
            if (seen.me) {
                Counters(frame, seen.me);
                HeldGun(seen.me);
            }
            Deaths(frame);
            // The bot dodges well enough to come through unhurt: in the
            // swamp's first level it walks up to a foe unarmed until it has
            // taken a hit, so that the run holds one for the sound checks.
            bot.unarmed = !hitTaken && Eq(GetGlobal(var::world_number), 0) && Eq(GetGlobal(var::level_number), 0) &&
                          Eq(GetGlobal(var::level_location), 0);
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


// Under the address sanitizer the run is recorded and checked once: its
// playbacks run in the optimised build, where they take seconds, not minutes.
#if defined(__SANITIZE_ADDRESS__)
#define PLAYED_RUN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAYED_RUN_ASAN 1
#endif
#endif
#ifndef PLAYED_RUN_ASAN
#define PLAYED_RUN_ASAN 0
#endif
constexpr int kPlaybacks = PLAYED_RUN_ASAN ? 0 : 2;

// The frames a whole run may take: the menus take about a thousand, each
// swamp level well under a thousand, the boss's fight about two thousand.
constexpr int32_t kFrameBudget = 16000;

// The played run, recorded with the engine's input recording as it is
// played, then played back twice from the recording (in the optimised
// build) with no input of the test's: once for all the checks below (the run takes some seconds, and
// in the sanitizer build ten times as long).
class PlayedRunRecording : public testing::Test {
public:
    static void SetUpTestSuite() {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<PlayedRun> played;
        replay_ = std::make_unique<rundigest::Replay>(rundigest::RecordAndPlayBack(
            kFrameBudget, [&](gameharness::GameHarness& h) { played = std::make_unique<PlayedRun>(h); }, {}, kPlaybacks));
        std::printf("[ played run ] recorded and played back %d times, %d frames each, in %.1f s\n",
                    kPlaybacks, replay_->recorded.frames,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (std::getenv("PLAYED_RUN_TRACE")) std::printf("%s\n", replay_->recorded.report.c_str());
    }
    // The replay's scratch folders go with it.
    static void TearDownTestSuite() { replay_.reset(); }
    static const rundigest::Replay& Replay() { return *replay_; }
    static const rundigest::Run& Recorded() { return replay_->recorded; }

private:
    static inline std::unique_ptr<rundigest::Replay> replay_;
};

// The played run: the tutorial level, the tutorial shop, then the swamp's
// levels one after another, each entered in turn (area 0, levels counted
// from 0, location 3 the tutorial's, 2 a shop, 0 an ordinary level, 1 the
// boss's), the swamp boss beaten and the door its defeat opens taken into
// the graveyard's first level, foes killed by the player's bullets,
// pickups taken, no runtime error (the run ends with exit code 0: a runtime
// error ends it with 1).
TEST_F(PlayedRunRecording, BotPlaysTheSwampBeatsItsBossAndEntersTheGraveyard) {
    const rundigest::Run& run = Recorded();
    EXPECT_EQ(run.code, 0) << run.output;
    const std::vector<std::string> levels = Reported(run.report, "level ");
    ASSERT_GE(levels.size(), 5u) << run.report;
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
    EXPECT_GE(ordinary, 3) << run.report;
    // The swamp's last level is its boss's (location 1).
    const std::string bossLevel = place(levels[swampEnd - 1]);
    EXPECT_EQ(bossLevel.substr(0, 2), "0 ") << run.report;
    EXPECT_EQ(bossLevel.back(), '1') << "the boss's level was not reached\n" << run.report;
    // The boss was beaten (its last alarm ran and a bullet dealt its last
    // hit) in its level, and then the graveyard's first level started.
    const std::vector<std::string> defeats = Reported(run.report, "boss defeat at ");
    ASSERT_EQ(defeats.size(), 1u) << run.report;
    const int32_t defeatAt = std::stoi(defeats[0]);
    EXPECT_GT(defeatAt, frameOf(levels[swampEnd - 1]));
    bool bossKilled = false;
    for (const std::string& k : Reported(run.report, "kill " + std::to_string(kBoss) + " by "))
        bossKilled = bossKilled || k.rfind("o_bullet_", 0) == 0;
    EXPECT_TRUE(bossKilled) << run.report;
    EXPECT_EQ(place(levels.back()), "1 0 0") << "the graveyard's first level was not reached\n" << run.report;
    EXPECT_GT(frameOf(levels.back()), defeatAt);
    EXPECT_TRUE(Reported(run.report, "out of lives ").empty()) << run.report;
    std::printf("levels:\n");
    for (const std::string& l : levels) std::printf("  %s\n", l.c_str());
    // Foes died of the player's bullets, most of them; the others of what
    // the level does to foes and players alike (acid, traps, an exploding
    // foe's ring, the boss's tongue) or of running into the player.
    const std::vector<std::string> kills = Reported(run.report, "kill ");
    size_t byBullets = 0;
    for (const std::string& k : kills)
        if (k.find(" by o_bullet_") != std::string::npos) ++byBullets;
    EXPECT_GT(byBullets * 2, kills.size()) << run.report;
    // The boss was shot while its tongue was caught on a log.
    const std::vector<std::string> bossHits = Reported(run.report, "boss hit by ");
    EXPECT_FALSE(bossHits.empty()) << run.report;
    for (const std::string& b : bossHits) EXPECT_EQ(b.rfind("o_bullet_", 0), 0u) << b;
    EXPECT_GE(byBullets, 20u) << run.report;
    // What lay on the floor was taken: the tutorial's artefact and the
    // swamp's coins, keys and hearts.
    EXPECT_GE(Reported(run.report, "pickup ").size(), 3u) << run.report;
    std::printf("kills %zu (by bullets %zu) boss hits %zu pickups %zu, %s\n", kills.size(), byBullets, bossHits.size(),
                Reported(run.report, "pickup ").size(),
                Reported(run.report, "out of lives ").empty() ? "lives left" : ("out of lives " + Reported(run.report, "out of lives ")[0]).c_str());

}

// The recording played back twice with no input of the test's: the same
// digest (globals, players and enemies) at every level's start and at the
// end, in the same frames, the same save file, and no runtime error.
TEST_F(PlayedRunRecording, TheRunPlaysBackTwiceToTheSameDigestsInTheSameFrames) {
    const rundigest::Run& run = Recorded();
    ASSERT_EQ(run.code, 0) << run.output;
    std::printf("[ played run ] digests:\n");
    for (const rundigest::Digest& d : run.digests) std::printf("  %s\n", testing::PrintToString(d).c_str());
    // A digest at each level's start, the graveyard's first level's too, and at the end.
    const std::vector<std::string> levels = Reported(run.report, "level ");
    ASSERT_EQ(run.digests.size(), levels.size() + 1) << run.report;
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_FALSE(run.digests[k].end);
        EXPECT_EQ(run.digests[k].players, 1);
        std::ostringstream place;
        place << run.digests[k].world << " " << run.digests[k].level << " " << run.digests[k].location;
        EXPECT_EQ(levels[k].substr(0, levels[k].find(" at ")), place.str());
    }
    EXPECT_TRUE(run.digests.back().end);
    EXPECT_EQ(run.digests.back().frame, run.frames - 1);
    if (kPlaybacks == 0) GTEST_SKIP() << "the playbacks run in the optimised build";
    ASSERT_EQ(Replay().playbacks.size(), size_t(kPlaybacks));
    for (const rundigest::Run& back : Replay().playbacks) {
        EXPECT_EQ(back.code, 0) << back.output;
        EXPECT_EQ(back.frames, run.frames);
        // The playback's test saw no menus: it gave no input.
        EXPECT_EQ(back.report.find("press "), std::string::npos);
        EXPECT_EQ(back.digests, run.digests) << rundigest::Differences(run, back);
        // The save file the run wrote, byte for byte.
        EXPECT_EQ(rundigest::SavedFiles(back), rundigest::SavedFiles(run));
    }
    EXPECT_FALSE(rundigest::SavedFiles(run).empty());
}


// --- The sounds and the music --------------------------------------------

// Sounds by their names in the game's data (game/manifest/sounds.tsv).
namespace snd {
using Names = std::set<std::string>;
// The menus: a cursor move, toggle or back; a confirm; a changed value or a typed digit.
const std::string kMenuMove = "snd_menu_back", kMenuConfirm = "snd_menu_seed_editor_confirm_row",
                  kMenuValue = "snd_menu_confirm_forms_option";
// Player select: a player joins; the switch sound of heroes 0 to 2 (each
// hero's own, heard when the browse comes to it); the bluebird's ready.
const std::string kJoin = "snd_player_menu_join";
const std::string kHeroSwitch[] = {"snd_duck_menu_switch", "snd_platypus_menu_switch", "snd_bluebird_menu_switch"};
const std::string kBluebirdReady = "snd_bluebird_menu_ready";
// The pistol's shot, and its bullet's hit on a foe.
const std::string kPistolShot = "snd_pistol_shot", kPistolBulletHit = "snd_pistol_hit";
// The bluebird's hit sounds.
const Names kBluebirdHit = {"snd_bluebird_hit1", "snd_bluebird_hit2", "snd_bluebird_hit3"};
// Pickups: touched coins, keys and hearts; taken items, guns, abilities, artefacts.
const Names kCoin = {"snd_coin_touch_1", "snd_coin_touch_2", "snd_coin_touch_3"},
            kKey = {"snd_key_touch_1", "snd_key_touch_2"}, kHeart = {"snd_additional_hp_a", "snd_additional_hp_b"};
const Names kItem = {"snd_item_take_1", "snd_item_take_2", "snd_item_take_3"}, kGun = {"snd_move_floor_item_take_gun"},
            kAbility = {"snd_move_floor_item_take_ability"},
            kArtefact = {"snd_artefact_take_1", "snd_artefact_take_2", "snd_artefact_take_3"};
// The music player's tracks: the menu's, the boss's, the shop's, the six
// areas' (the swamp's first, the graveyard's second) and the last boss's.
const std::string kMenuMusic = "snd_music_menu", kBossMusic = "snd_music_boss", kShopMusic = "snd_music_shop",
                  kSwampMusic = "snd_music_swamp", kGraveyardMusic = "snd_music_graveyard";
const Names kMusic = {"snd_music_menu",      "snd_music_boss",      "snd_music_shop",         "snd_music_swamp",
                      "snd_music_graveyard", "snd_music_redforest", "snd_music_driedoutlake", "snd_music_dungeon",
                      "snd_music_rift",      "snd_music_last_boss"};
}  // namespace snd

// A note of the recorded run ("<kind> <frame> <rest>"): its frame and the rest.
struct Noted {
    int32_t frame = 0;
    std::string rest;
};
std::vector<Noted> NotesOf(const std::string& report, const std::string& kind) {
    std::vector<Noted> out;
    for (const std::string& line : Reported(report, kind + " ")) {
        const size_t space = line.find(' ');
        out.push_back({std::stoi(line.substr(0, space)), space == std::string::npos ? "" : line.substr(space + 1)});
    }
    return out;
}
// The sounds started, by frame: their names, and whether each loops.
struct Heard {
    std::map<int32_t, std::vector<std::string>> byFrame;
    std::vector<std::pair<Noted, bool>> all;  // (frame, name), looped
    explicit Heard(const std::string& report) {
        for (Noted n : NotesOf(report, "sound")) {
            const size_t loop = n.rest.find(" loop");
            const bool looped = loop != std::string::npos;
            if (looped) n.rest.erase(loop);
            byFrame[n.frame].push_back(n.rest);
            all.push_back({n, looped});
        }
    }
    // Whether one of the names was started in a frame from `from` to `to`.
    bool Any(const snd::Names& names, int32_t from, int32_t to) const {
        for (auto it = byFrame.lower_bound(from); it != byFrame.end() && it->first <= to; ++it)
            for (const std::string& name : it->second)
                if (names.count(name)) return true;
        return false;
    }
    std::string Around(int32_t frame) const {
        std::string out;
        for (auto it = byFrame.lower_bound(frame - 2); it != byFrame.end() && it->first <= frame + 2; ++it) {
            out += " " + std::to_string(it->first) + ":";
            for (const std::string& name : it->second) out += " " + name;
        }
        return out.empty() ? " none" : out;
    }
};
int32_t FrameAfter(const std::string& line) { return std::stoi(line.substr(line.rfind(' ') + 1)); }

// Every key the menus were driven with is answered in the frame it goes
// down by the sound the menu gives it: the main menu's cursor click for the
// arrows, its value sound for each digit typed, its confirm (or, on the
// difficulty, its value sound) for Enter; player select's join, the switch
// sound of each hero the browse comes to, and the bluebird's ready.
TEST_F(PlayedRunRecording, EveryMenuKeyIsAnsweredByTheMenusSound) {
    const rundigest::Run& run = Recorded();
    ASSERT_EQ(run.code, 0) << run.output;
    const Heard heard(run.report);
    constexpr int32_t kNumpad9 = kNumpad0 + 9;
    int32_t menuPresses = 0, selectPresses = 0;
    snd::Names answered;
    for (const Noted& press : NotesOf(run.report, "press")) {
        std::istringstream in(press.rest);
        int32_t key = 0;
        std::string where;
        double a = 0, b = 0;  // menu: page, seed editor open; select: joined, hero shown
        in >> key >> where >> a >> b;
        snd::Names expected;
        if (where == "menu") {
            ++menuPresses;
            if (key >= kLeft && key <= kDown) expected = {snd::kMenuMove};
            else if (key >= kNumpad0 && key <= kNumpad9) expected = {snd::kMenuValue};
            else if (key == kEnter) expected = {snd::kMenuConfirm, snd::kMenuValue};
        } else if (where == "select") {
            ++selectPresses;
            const int32_t hero = int32_t(b) + (key == kRight ? 1 : key == kLeft ? -1 : 0);
            if (key == kEnter) expected = {a == 0 ? snd::kJoin : snd::kBluebirdReady};
            else if (hero >= 0 && hero < int32_t(std::size(snd::kHeroSwitch))) expected = {snd::kHeroSwitch[hero]};
        }
        ASSERT_FALSE(expected.empty()) << "a press the table does not know: " << press.rest;
        EXPECT_TRUE(heard.Any(expected, press.frame, press.frame))
            << "press of " << press.rest << " at " << press.frame << ": heard" << heard.Around(press.frame);
        for (const std::string& name : heard.byFrame.count(press.frame) ? heard.byFrame.at(press.frame) : std::vector<std::string>{})
            if (expected.count(name)) answered.insert(name);
    }
    // The story entry, the difficulty, the seed's nine digits, the seeded
    // run; the join, two browses and the ready.
    EXPECT_GE(menuPresses, 20) << run.report;
    EXPECT_EQ(selectPresses, 4) << run.report;
    for (const std::string& name : {snd::kMenuMove, snd::kMenuConfirm, snd::kMenuValue, snd::kJoin,
                                    snd::kHeroSwitch[1], snd::kHeroSwitch[2], snd::kBluebirdReady})
        EXPECT_TRUE(answered.count(name)) << name << " never answered a press";
}

// In the levels: every shot of the bot's pistol sounds in the frame its
// bullet is made, and the pistol's shot sounds for no other reason; every
// hit of a pistol bullet on a foe sounds the bullet's hit in that frame;
// every hit on the player sounds one of the bluebird's hit sounds then or
// in the next frame; every take of an item, gun, ability or artefact from
// the floor, and every coin, key and heart the player touches, sounds the
// pickup sound of its kind in the next frame (its sound object plays on
// its first step).
TEST_F(PlayedRunRecording, ShotsHitsAndPickupsSound) {
    const rundigest::Run& run = Recorded();
    ASSERT_EQ(run.code, 0) << run.output;
    const Heard heard(run.report);

    const std::vector<Noted> shots = NotesOf(run.report, "shot");
    std::set<int32_t> shotFrames;
    for (const Noted& shot : shots) {
        shotFrames.insert(shot.frame);
        EXPECT_EQ(shot.rest, snd::kPistolShot) << "the held gun's shot sound at " << shot.frame;
        EXPECT_TRUE(heard.Any({snd::kPistolShot}, shot.frame, shot.frame))
            << "shot at " << shot.frame << ": heard" << heard.Around(shot.frame);
    }
    EXPECT_GE(shotFrames.size(), 50u) << run.report;
    int32_t shotSounds = 0;
    for (const auto& [sound, looped] : heard.all) {
        if (sound.rest != snd::kPistolShot) continue;
        ++shotSounds;
        EXPECT_TRUE(shotFrames.count(sound.frame)) << "a shot sound with no shot at " << sound.frame;
    }
    EXPECT_EQ(size_t(shotSounds), shotFrames.size());

    int32_t bulletHits = 0;
    for (const Noted& hit : NotesOf(run.report, "hit")) {
        if (hit.rest != "by o_bullet_pistol") continue;
        ++bulletHits;
        EXPECT_TRUE(heard.Any({snd::kPistolBulletHit}, hit.frame, hit.frame))
            << "a foe hit at " << hit.frame << ": heard" << heard.Around(hit.frame);
    }
    EXPECT_GE(bulletHits, 20) << run.report;

    const std::vector<std::string> playerHits = Reported(run.report, "player hit at ");
    EXPECT_FALSE(playerHits.empty()) << run.report;
    for (const std::string& hit : playerHits) {
        const int32_t frame = std::stoi(hit);
        EXPECT_TRUE(heard.Any(snd::kBluebirdHit, frame, frame + 1))
            << "the player hit at " << frame << ": heard" << heard.Around(frame);
    }

    // The taken thing's kind by its number: artefacts from 1000, abilities
    // from 800, guns from 600, items below.
    const auto takeSound = [](double id) {
        return id >= 1000 ? snd::kArtefact : id >= 800 ? snd::kAbility : id >= 600 ? snd::kGun : snd::kItem;
    };
    int32_t takes = 0;
    for (const Noted& take : NotesOf(run.report, "take")) {
        std::istringstream in(take.rest);
        double id = -1, origin = 1;
        in >> id >> origin;
        if (origin != 0) continue;  // only what lay in the world
        ++takes;
        EXPECT_TRUE(heard.Any(takeSound(id), take.frame + 1, take.frame + 1))
            << "take of " << id << " at " << take.frame << ": heard" << heard.Around(take.frame + 1);
    }
    EXPECT_GE(takes, 3) << run.report;
    const std::pair<const char*, snd::Names> touched[] = {{"coin", snd::kCoin}, {"key", snd::kKey}, {"life", snd::kHeart}};
    for (const auto& [kind, names] : touched) {
        const std::vector<Noted> gains = NotesOf(run.report, kind);
        EXPECT_FALSE(gains.empty()) << "no " << kind << " gained\n" << run.report;
        for (const Noted& gain : gains)
            EXPECT_TRUE(heard.Any(names, gain.frame + 1, gain.frame + 1))
                << kind << " at " << gain.frame << ": heard" << heard.Around(gain.frame + 1);
    }
}

// The music: the menu's track at the main menu; the swamp's track in the
// tutorial (the swamp's area), the shop's in its shop, the swamp's again
// from the swamp's first level on, going on unbroken through its levels;
// none at the start of the boss's level, the boss's own track when the
// boss comes out, faded and paused after its defeat; the graveyard's track
// for the graveyard's first level. Each loops, and each change stops the
// track before it in the same frame.
TEST_F(PlayedRunRecording, MusicChangesBetweenTheMenuTheAreasAndTheBoss) {
    const rundigest::Run& run = Recorded();
    ASSERT_EQ(run.code, 0) << run.output;
    const Heard heard(run.report);
    const auto stateAt = [&](const std::string& state) {
        const std::vector<std::string> seen = Reported(run.report, "state " + state + " at ");
        return seen.empty() ? -1 : std::stoi(seen[0]);
    };
    const std::vector<std::string> levels = Reported(run.report, "level ");
    const std::vector<std::string> defeats = Reported(run.report, "boss defeat at ");
    ASSERT_GE(levels.size(), 5u) << run.report;
    ASSERT_EQ(defeats.size(), 1u) << run.report;
    const int32_t bossLevel = FrameAfter(levels[levels.size() - 2]), defeat = std::stoi(defeats[0]);
    struct Expected {
        std::string track;
        int32_t from, to;  // the frames it starts within, from before to
        const char* where;
    };
    std::vector<Expected> expected = {
        {snd::kMenuMusic, stateAt("1212"), stateAt("1224"), "the main menu"},
        {snd::kSwampMusic, stateAt("1211"), FrameAfter(levels[0]), "the tutorial"},
        {snd::kShopMusic, FrameAfter(levels[0]), FrameAfter(levels[1]), "the tutorial shop"},
        {snd::kSwampMusic, FrameAfter(levels[1]), FrameAfter(levels[2]), "the swamp's first level"},
    };
    // A shop on the way (location 2) plays its own track from its loading
    // on, and the swamp's comes back with the level after it.
    std::vector<std::pair<int32_t, int32_t>> shops;
    for (size_t k = 3; k + 2 < levels.size(); ++k)
        if (levels[k].rfind("0 ", 0) == 0 && levels[k].find(" 2 at ") != std::string::npos) {
            expected.push_back({snd::kShopMusic, FrameAfter(levels[k - 1]), FrameAfter(levels[k]), "a swamp shop"});
            expected.push_back({snd::kSwampMusic, FrameAfter(levels[k]), FrameAfter(levels[k + 1]), "after the shop"});
            shops.emplace_back(FrameAfter(levels[k - 1]), FrameAfter(levels[k + 1]));
        }
    expected.push_back({snd::kBossMusic, bossLevel, defeat, "the swamp boss's fight"});
    expected.push_back({snd::kGraveyardMusic, defeat, FrameAfter(levels.back()), "the graveyard's first level"});
    std::vector<std::pair<Noted, bool>> music;
    for (const auto& sound : heard.all)
        if (snd::kMusic.count(sound.first.rest)) music.push_back(sound);
    std::string started;
    for (const auto& [sound, looped] : music) started += " " + sound.rest + "@" + std::to_string(sound.frame);
    ASSERT_EQ(music.size(), expected.size()) << "music started:" << started << "\n" << run.report;
    const std::vector<Noted> stops = NotesOf(run.report, "stop"), pauses = NotesOf(run.report, "pause");
    const auto any = [](const std::vector<Noted>& notes, const std::string& track, int32_t from, int32_t to) {
        for (const Noted& n : notes)
            if (n.rest == track && n.frame >= from && n.frame < to) return true;
        return false;
    };
    for (size_t k = 0; k < music.size(); ++k) {
        const auto& [sound, looped] = music[k];
        SCOPED_TRACE(std::string(expected[k].where) + "; music started:" + started);
        EXPECT_EQ(sound.rest, expected[k].track);
        EXPECT_TRUE(looped);
        EXPECT_GE(sound.frame, expected[k].from);
        EXPECT_LT(sound.frame, expected[k].to);
        if (k > 0) {
            EXPECT_TRUE(any(stops, music[k - 1].first.rest, sound.frame, sound.frame + 1));
        }
    }
    // Through the swamp's levels the area's track went on: neither stopped
    // nor paused from the first level to the boss's, but for the shops.
    int32_t from = FrameAfter(levels[2]);
    shops.emplace_back(bossLevel, bossLevel);
    for (const auto& [shopFrom, shopTo] : shops) {
        EXPECT_FALSE(any(stops, snd::kSwampMusic, from, shopFrom));
        EXPECT_FALSE(any(pauses, snd::kSwampMusic, from, shopFrom));
        from = shopTo;
    }
    // The boss's track fades out after the defeat, before the next level.
    EXPECT_TRUE(any(pauses, snd::kBossMusic, defeat, FrameAfter(levels.back())));
}

}  // namespace played_run_test

namespace played_run_test {

// A seeded story run started by the menus' key presses, sent from its first
// level by the real loading state to the dungeon's first level and then to
// the rift's, each played by the bot for a while, walking the wall boulders'
// tracks and shooting the decor it sees. In the dungeon its shots break
// crates and the darkness lights it; in the rift the rain, clouds and dark
// patches draw. The boulders made, broken and hitting the bot are reported.
struct AreaVisit {
    gameharness::GameHarness& h;
    MenuDriver menus{h};
    Bot bot{h};
    static constexpr int32_t kPlay = 1500;  // frames the bot plays each level
    double bot_ = -1;
    int32_t area_ = -1, startedAt_ = -1;
    double lastState_ = -1;
    std::map<std::string, int32_t> counts;

    explicit AreaVisit(gameharness::GameHarness& harness) : h(harness) {
        // A boulder's hit names its own picture.
        h.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (gametest::Arg(argc, args, 0) == bot_ && gametest::Arg(argc, args, 7) == 3392) ++counts["boulder hit"];
        });
        // A crate broken by the bot's shot: its breaker is the bot.
        h.WatchScript(game::row::DungeonWoodDestroy, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!self || !script::Eq(script::Get(Controller(), var::state), kGameState)) return;
            const bool byBot = script::Eq(script::Get(self, var::destruct_player), bot_);
            ++counts[byBot ? "crate broken" : "crate broken by another"];
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    void Send(double area) {
        using namespace script;
        SendToAreaStart(area);
        area_ = int32_t(area);
    }

    // What the level drew since the last look, and the boulders made and broken.
    void Look(int32_t frame) {
        CInstance* me = InstanceHash::Find(int32_t(bot_));
        for (const gameharness::DrawCall& d : h.draws) {
            if (d.numbers.empty() || (d.function.rfind("draw_sprite", 0) != 0 && d.function != "draw_self")) continue;
            const double sprite = d.numbers[0];
            const auto in = [sprite](double from, double to) { return sprite >= from && sprite <= to; };
            if (area_ == 4 && in(467, 470) && me && d.numbers.size() >= 4 &&
                CrMath_Hypot(d.numbers[2] - script::Get(me, var::x), d.numbers[3] - script::Get(me, var::y)) < 24)
                ++counts["lit"];
            if (area_ == 5 && sprite == game::sprite::s_rift_rain_drop) ++counts["drop drawn"];
            if (area_ == 5 && in(494, 497)) ++counts["cloud drawn"];
            if (area_ == 5 && in(559, 563)) ++counts["patch drawn"];
        }
        h.draws.clear();
        for (; made_ < h.created.size(); ++made_)
            if (h.created[made_].object == game::object::o_dungeon_boulder) ++counts["boulder made"];
        for (; gone_ < h.destroyed.size(); ++gone_)
            if (h.destroyed[gone_].object == game::object::o_dungeon_boulder) ++counts["boulder broken"];
        (void)frame;
    }
    size_t made_ = 0, gone_ = 0;

    void Report(const std::string& level) {
        for (const char* k : {"boulder made", "boulder broken", "boulder hit", "crate broken",
                              "crate broken by another", "lit", "drop drawn", "cloud drawn", "patch drawn"})
            h.Report(level + " " + k + " = " + std::to_string(counts[k]));
        counts.clear();
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        const bool entered = Eq(state, kGameState) && !Eq(lastState_, kGameState);
        lastState_ = state;
        if (!Eq(state, kGameState)) {
            if (area_ < 0) menus.Tick(frame);
            return;
        }
        if (entered) {
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            if (area_ < 0) return Send(4);  // the run's first level: on to the dungeon
            // The area's first level, not one the bot walked on to.
            if (startedAt_ < 0 && Eq(GetGlobal(var::world_number), area_) && Eq(GetGlobal(var::level_number), 0)) {
                startedAt_ = frame;
                bot_ = -1;
                h.draws.clear();
                // Through the wall boulders' tracks, and the crates shot at.
                bot.shootDecor = true;
                bot.dodgeBoulders = false;  // the boulders are to hit the bot here
                bot.visits.clear();
                // On each track until its boulder comes (the hazards wait for the enemies' release).
                bot.visitFirst = true;
                bot.visitStay = 200;
                for (int32_t object : {game::object::o_dungeon_wall_b_left, game::object::o_dungeon_wall_b_right,
                                       game::object::o_dungeon_wall_b_bottom, game::object::o_dungeon_wall_b_top})
                    for (int32_t id : gameharness::LiveInstances(object))
                        if (CInstance* w = InstanceHash::Find(id))
                            bot.visits.push_back({(Get(w, var::active_start_x) + Get(w, var::active_end_x)) / 2,
                                                  (Get(w, var::active_start_y) + Get(w, var::active_end_y)) / 2});
                h.Report(std::string(area_ == 4 ? "dungeon" : "rift") + " tracks = " +
                         std::to_string(bot.visits.size()));
            }
        }
        if (area_ < 0 || startedAt_ < 0) return;
        for (int32_t id : gameharness::LiveInstances(kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id); p && Eq(Get(p, var::player_number), 0)) {
                if (bot_ != id) Set(p, var::player_lives, 30);  // lives enough to stay in the level
                bot_ = id;
            }
        Look(frame);
        if (frame - startedAt_ < kPlay) return bot.Tick(frame, c);
        bot.Release(frame);
        Report(area_ == 4 ? "dungeon" : "rift");
        startedAt_ = -1;
        if (area_ == 4) return Send(5);
        h.FinishAfterThisFrame();
    }
};

TEST(GamePlayedRun, TheBotPlaysTheFirstDungeonAndRiftLevels) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    AreaVisit visit(h);
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 1500 + 3 * AreaVisit::kPlay);
    EXPECT_EQ(code, 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    const std::vector<std::string> levels = Reported(h.report, "level ");
    // The run's first level, then the dungeon's first and later the rift's
    // (the bot may walk on through a level's door meanwhile).
    std::vector<std::string> places;
    for (const std::string& l : levels) places.push_back(l.substr(0, l.find(" at ")));
    ASSERT_GE(places.size(), 3u) << h.report;
    EXPECT_EQ(places[1], "4 0 0") << h.report;
    EXPECT_NE(std::find(places.begin() + 2, places.end(), "5 0 0"), places.end()) << h.report;
    const auto count = [&lines](const char* key) { return std::stoi(gametest::Text(lines, key)); };
    ASSERT_TRUE(lines.count("rift patch drawn")) << h.report;
    for (const auto& [key, value] : lines) std::printf("  %s = %s\n", key.c_str(), value.c_str());
    // The dungeon: the bot shot crates open and was lit by the darkness' holes.
    EXPECT_GT(count("dungeon crate broken"), 0) << h.report;
    EXPECT_GT(count("dungeon lit"), 0) << h.report;
    // The bot stood on the wall boulder's track: its boulders rolled, hit it and shattered.
    EXPECT_EQ(count("dungeon tracks"), 1) << h.report;
    EXPECT_GT(count("dungeon boulder made"), 0) << h.report;
    EXPECT_GT(count("dungeon boulder hit"), 0) << h.report;
    EXPECT_EQ(count("dungeon boulder broken"), count("dungeon boulder made")) << h.report;
    EXPECT_EQ(count("rift lit"), 0) << h.report;
    // The rift: rain, clouds and dark patches drawn.
    EXPECT_GT(count("rift drop drawn"), 0) << h.report;
    EXPECT_GT(count("rift cloud drawn"), 0) << h.report;
    EXPECT_GT(count("rift patch drawn"), 0) << h.report;
}

}  // namespace played_run_test

namespace played_run_test {

// A seeded story run started by the menus' key presses, sent from its first
// level through the boss door (the loading state's location 1) to each
// area's boss level in turn, built by the real loading state; in each the
// bot fights the boss with the pistol through the real controller to its
// defeat, a while longer for the music's fade, then on to the next. What
// the map held, each hit on the boss and its tails (with what dealt it),
// the loot, the boss log's kill counts, the music's starts and pauses and
// the players' hits are reported.
struct BossVisit {
    gameharness::GameHarness& h;
    MenuDriver menus{h};
    Bot bot{h};
    std::vector<int32_t> areas;  // world numbers
    static constexpr int32_t kAfterDefeat = 420;  // frames after the defeat: the music's fade
    static constexpr int32_t kFight = 12000;      // frames a fight may last
    size_t next_ = 0;
    double bot_ = -1, lastState_ = -1;
    int32_t fightFrom_ = -1, defeatAt_ = -1, area_ = -1;
    double kills_ = 0;
    size_t soundsSeen_ = 0, changesSeen_ = 0;

    BossVisit(gameharness::GameHarness& harness, std::vector<int32_t> visits) : h(harness), areas(std::move(visits)) {
        const auto name = [](CInstance* i) {
            if (!i) return std::string("none");
            script::Value n;
            script::Builtin(i, i, n, game::builtin::object_get_name, double(i->objectIndex));
            return std::string(n->Kind() == kKindString ? n->GetStringText() : "?");
        };
        // A hit on the boss or a tail: the bullet runs it from its own
        // with-block on the target, so the dealer is `other` (or `self`).
        h.WatchScript(game::row::HitBoss, [this, name](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            if (fightFrom_ < 0 || argc < 1 || !args[0]) return;
            const int32_t target = int32_t(ScriptValue_ToReal(*args[0]));
            CInstance* by = self && self->id != target ? self : other;
            h.Report("hit " + name(InstanceHash::Find(target)) + " by " + name(by));
        });
        h.WatchScript(game::row::DropLoot, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (fightFrom_ >= 0) h.Report("loot at " + std::to_string(h.FramesStarted() - 1));
        });
        h.WatchScript(game::row::AdditionalObjectsForMaps, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            h.Report("map " + Num(gametest::Arg(argc, args, 0)));
        });
        h.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (fightFrom_ >= 0 && gametest::Arg(argc, args, 0) == bot_) h.Report("player hit");
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    // The boss log's column of the area's boss.
    static int32_t Column(int32_t area) { return area; }
    static double Kills(int32_t area) {
        return script::GetOf(game::object::o_MainController, var::col_boss, script::Element(1, Column(area)));
    }

    // Through the boss door: the area's boss level after its last level.
    void Send(int32_t area) {
        using namespace script;
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::tutorial_level, 0);
        SetGlobal(var::tutorial_shop, 0);
        SetGlobal(var::world_number_new, area);
        SetGlobal(var::level_number_new, GetOf(game::object::o_MainController, var::world_levels, area) + 1);
        SetGlobal(var::level_location_new, 1);
        SetGlobal(var::current_boss_level, 0);
        SetGlobal(var::start_load_next, 1);
        area_ = area;
    }

    // The music player's tracks started, paused and stopped.
    void Music() {
        for (; soundsSeen_ < h.sounds.size(); ++soundsSeen_) {
            const gameharness::SoundStart& s = h.sounds[soundsSeen_];
            const char* n = Audio_GetName(s.sound);
            if (n && std::string(n) == "snd_music_boss") h.Report("boss music at " + std::to_string(s.frame));
        }
        for (; changesSeen_ < h.soundChanges.size(); ++changesSeen_) {
            const gameharness::BuiltinCall& c = h.soundChanges[changesSeen_];
            if ((c.function != "audio_pause_sound" && c.function != "audio_stop_sound") || c.numbers.empty()) continue;
            const char* n = c.numbers[0] >= 0 && c.numbers[0] < kAudioBufferSoundBase ? Audio_GetName(int32_t(c.numbers[0])) : nullptr;
            if (n && std::string(n) == "snd_music_boss") h.Report("boss music off at " + std::to_string(c.frame));
        }
    }

    // What the arena holds once built.
    void Arena() {
        std::string line = "arena " + std::to_string(area_);
        for (int32_t object :
             {game::object::o_redforest_boss, game::object::o_redforest_boss_ground, game::object::o_driedoutlake_boss,
              game::object::o_driedoutlake_boss_mud, game::object::o_driedoutlake_boss_mud_ground,
              game::object::o_dungeon_boss, game::object::o_dungeon_boss_hole, game::object::o_dungeon_boss_small_larva})
            if (const size_t n = gameharness::LiveInstances(object).size())
                line += " " + std::to_string(object) + "x" + std::to_string(n);
        h.Report(line);
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        Music();
        const double state = Get(c, var::state);
        const bool entered = Eq(state, kGameState) && !Eq(lastState_, kGameState);
        lastState_ = state;
        if (!Eq(state, kGameState)) {
            if (area_ < 0) menus.Tick(frame);
            return;
        }
        if (entered) {
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            if (area_ < 0) return Send(areas[next_++]);  // the run's first level: on to the first boss
            if (Eq(GetGlobal(var::world_number), area_) && Eq(GetGlobal(var::level_location), 1) && fightFrom_ < 0) {
                fightFrom_ = frame;
                defeatAt_ = -1;
                bot_ = -1;
                kills_ = Kills(area_);
                Arena();
            }
        }
        if (fightFrom_ < 0) return;
        for (int32_t id : gameharness::LiveInstances(kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id); p && Eq(Get(p, var::player_number), 0)) {
                // Lives enough for the whole fight: what it costs is reported.
                if (bot_ != id || Lt(Get(p, var::player_lives), 10)) Set(p, var::player_lives, 30);
                bot_ = id;
            }
        if (defeatAt_ < 0 && Gt(Kills(area_), kills_)) {
            defeatAt_ = frame;
            h.Report("defeat " + std::to_string(area_) + " at " + std::to_string(frame) + " kills " +
                     Num(Kills(area_) - kills_));
        }
        const bool over = (defeatAt_ >= 0 && frame - defeatAt_ > kAfterDefeat) || frame - fightFrom_ > kFight;
        if (!over) return bot.Tick(frame, c);
        bot.Release(frame);
        h.Report("fight " + std::to_string(area_) + " over at " + std::to_string(frame));
        fightFrom_ = -1;
        if (next_ < areas.size()) return Send(areas[next_++]);
        h.FinishAfterThisFrame();
    }
};

// One played boss run: the report, checked for each area's fight in turn.
struct BossRun {
    int code = -1;
    std::string report, output;
};
inline BossRun PlayBosses(const std::vector<int32_t>& areas) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    BossVisit visit(h, areas);
    BossRun run;
    run.code = h.RunInChild(gametest::GeneratedDataFile(),
                            1500 + int32_t(areas.size()) * (BossVisit::kFight + BossVisit::kAfterDefeat + 600));
    run.report = h.report;
    run.output = h.output;
    return run;
}

// In the report, the lines of the fight in `area` (from its level's start to its end).
inline std::string FightOf(const std::string& report, int32_t area, int32_t map) {
    const size_t from = report.find("map " + std::to_string(map) + "\n");
    if (from == std::string::npos) return "";
    const size_t to = report.find("fight " + std::to_string(area) + " over", from);
    return report.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// What each fight must show: its map built by the loading state with its
// boss (and the boss's ground, mud or hole), the boss hit by the pistol's
// bullets, its defeat counted once in the boss log, loot, the boss music
// started in the fight and faded after the defeat.
struct FightCheck {
    int32_t area, map;
    const char* boss;  // the boss's object name, as the hits name it
    std::vector<int32_t> arena;  // objects the arena holds
};
inline void CheckFight(const std::string& report, const FightCheck& f) {
    SCOPED_TRACE("area " + std::to_string(f.area) + " map " + std::to_string(f.map));
    const std::string fight = FightOf(report, f.area, f.map);
    ASSERT_FALSE(fight.empty()) << report;
    const std::vector<std::string> arena = Reported(fight, "arena " + std::to_string(f.area));
    ASSERT_EQ(arena.size(), 1u) << fight;
    for (int32_t object : f.arena) EXPECT_NE(arena[0].find(" " + std::to_string(object) + "x"), std::string::npos) << object;
    size_t bulletHits = 0, other = 0;
    for (const std::string& hit : Reported(fight, "hit " + std::string(f.boss) + " by "))
        (hit.rfind("o_bullet_", 0) == 0 ? bulletHits : other) += 1;
    EXPECT_GE(bulletHits, 10u) << fight;
    const std::vector<std::string> defeats = Reported(fight, "defeat " + std::to_string(f.area) + " at ");
    ASSERT_EQ(defeats.size(), 1u) << "the boss was not beaten\n" << fight;
    EXPECT_NE(defeats[0].find(" kills 1"), std::string::npos) << defeats[0];
    const int32_t defeat = std::stoi(defeats[0]);
    EXPECT_FALSE(Reported(fight, "loot at ").empty()) << fight;
    bool musicIn = false, musicOut = false;
    for (const std::string& m : Reported(fight, "boss music at ")) musicIn = musicIn || std::stoi(m) < defeat;
    for (const std::string& m : Reported(fight, "boss music off at ")) musicOut = musicOut || std::stoi(m) >= defeat;
    EXPECT_TRUE(musicIn) << fight;
    EXPECT_TRUE(musicOut) << fight;
    std::printf("area %d: %zu bullet hits, %zu other, %zu player hits, defeat at %d\n", f.area, bulletHits, other,
                Reported(fight, "player hit").size(), defeat);
}

// The red forest's boss (map 16) and the dried-out lake's (map 80), fought
// one after the other in one run: the crystals kept off by the ring, the
// rocks' shadows stepped away from, the mud kept off but as a puddle.
TEST(GamePlayedRun, TheBotBeatsTheRedForestAndDriedOutLakeBosses) {
    const BossRun run = PlayBosses({2, 3});
    EXPECT_EQ(run.code, 0) << run.output;
    CheckFight(run.report, {2, 16, "o_redforest_boss", {game::object::o_redforest_boss, game::object::o_redforest_boss_ground}});
    CheckFight(run.report, {3, 80, "o_driedoutlake_boss",
                            {game::object::o_driedoutlake_boss, game::object::o_driedoutlake_boss_mud,
                             game::object::o_driedoutlake_boss_mud_ground}});
}

// The dungeon's boss (map 104) in its darkness: the bot shoots it while it
// is up and its tails while it is down, and its walkers, out of the hole's pull.
TEST(GamePlayedRun, TheBotBeatsTheDungeonBoss) {
    const BossRun run = PlayBosses({4});
    EXPECT_EQ(run.code, 0) << run.output;
    CheckFight(run.report, {4, 104, "o_dungeon_boss",
                            {game::object::o_dungeon_boss, game::object::o_dungeon_boss_hole,
                             game::object::o_dungeon_boss_small_larva}});
    EXPECT_FALSE(Reported(run.report, "hit o_dungeon_boss_tail by o_bullet_").empty()) << run.report;
}

}  // namespace played_run_test

namespace played_run_test {

// --- The rift's boss ------------------------------------------------------

// A seeded story run started by the menus' key presses, sent from its first
// level by the real loading state to the rift's boss level (map 132). Its
// opening: the portal, the small teal in it, the crow, the hidden boss and
// the piles the artefacts call for, placed by the level's layout; the portal
// opens and sets the small teal going, which lands, walks, starts the crow,
// catches the crow's artefact, opens the hatch for the players and turns
// into the boss. Then the bot fights the boss through the real controller:
// it shoots the boss while it can be hurt, dodges its shots, keeps off its
// puddles and shoots the foes it raises; the boss falls at its last life,
// and once every foe is dead the final-hit scene gives the guns back for
// one shot. A miss: the boss gets up, runs into the opened portal and is
// gone, leaving its loot and the doors open. A kill: the black explosion,
// its vortex and the escape that shuts the portal; the small teal's return,
// the end credits over their track until the level ends at 104 seconds,
// the results, the action key back to the main menu, and its credits page
// by keys, scrolling its sections.
struct RiftBossRun {
    enum class Ending { Opening, Miss, Kill };
    gameharness::GameHarness& h;
    Ending ending;
    MenuDriver menus{h};
    Bot bot{h};
    static constexpr int32_t kOpening = 900;       // frames the portal's opening is watched for
    static constexpr int32_t kWholeOpening = 3000;  // frames the small teal's whole scene is watched for
    int32_t openingFrames = kOpening;
    static constexpr int32_t kFight = 30000;       // at most, from the level's start to the boss's end
    static constexpr int32_t kCredits = 104 * 60;  // the end credits' whole pass at full speed
    static constexpr double kBossMap = 132, kRiftArea = 5, kBossLocation = 1;

    int32_t startedAt_ = -1, doneAt_ = -1;
    double lastState_ = -1, bot_ = -1;
    bool sent_ = false, afterRun_ = false;
    // What is noted once, by name: the frame it was first seen.
    std::map<std::string, int32_t> seen;
    int32_t wait_ = 0;

    RiftBossRun(gameharness::GameHarness& harness, Ending e) : h(harness), ending(e) {
        bot.finishRiftBoss = e == Ending::Kill;
        h.WatchScript(game::row::HitBoss, [this](CInstance*, CInstance*, int, ScriptValue**) { ++counts_["boss hit"]; });
        h.WatchScript(game::row::DropLoot, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            // Where the loot drops and which way it flies (the drop's ninth,
            // tenth and seventh arguments).
            if (self && self->objectIndex == game::object::o_evil_teal) {
                h.Report("boss loot = " + Num(gametest::Arg(argc, args, 8)) + " " + Num(gametest::Arg(argc, args, 9)));
                h.Report("boss loot direction = " + Num(gametest::Arg(argc, args, 6)));
            }
        });
        h.WatchScript(game::row::CreditsText, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            const double section = gametest::Arg(argc, args, 0), measure = gametest::Arg(argc, args, 1);
            ++counts_[std::string(measure == 0 ? "credits drawn " : "credits measured ") + Num(section)];
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    void Once(const std::string& what, int32_t frame) {
        if (seen.emplace(what, frame).second) h.Report(what + " at " + std::to_string(frame));
    }

    void Send() {
        using namespace script;
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::tutorial_level, 0);
        SetGlobal(var::tutorial_shop, 0);
        SetGlobal(var::world_number_new, kRiftArea);
        SetGlobal(var::level_number_new, 0);
        SetGlobal(var::level_location_new, kBossLocation);
        SetGlobal(var::start_load_next, 1);
        sent_ = true;
    }

    // The arena as the layout left it: where each creature stands, whether it shows.
    void ReportArena() {
        using namespace script;
        h.Report("map = " + Num(GetOf(game::object::o_LevelGenerator, var::map_number)));
        const auto place = [this](const char* name, int32_t object) {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            std::string line = std::to_string(ids.size());
            for (int32_t id : ids)
                if (CInstance* i = InstanceHash::Find(id))
                    line += " (" + Num(Get(i, var::x)) + " " + Num(Get(i, var::y)) + (i->IsVisible() ? " shown" : " hidden") +
                            ")";
            h.Report(std::string(name) + " = " + line);
        };
        place("portal", game::object::o_rift_portal);
        place("small teal", game::object::o_small_teal);
        place("crow", game::object::o_rift_crow);
        place("boss", game::object::o_evil_teal);
        place("pile", game::object::o_rift_pile);
        std::string piles;
        for (int32_t id : gameharness::LiveInstances(game::object::o_rift_pile))
            if (CInstance* p = InstanceHash::Find(id)) piles += (piles.empty() ? "" : " ") + Num(Get(p, var::pile_num));
        h.Report("pile looks = " + piles);
        // The creatures' shadows, each made by its owner's Create.
        place("boss shadow", game::object::o_evil_teal_shadow);
        place("small teal shadow", game::object::o_small_teal_shadow);
        place("crow shadow", game::object::o_rift_crow_shadow);
        place("pile shadow", game::object::o_rift_pile_shadow);
        h.Report("artefacts = " + Num(GetGlobal(var::artefacts_collected)));
    }

    // What the scenes have come to, each noted the first frame it is seen.
    void Watch(int32_t frame) {
        using namespace script;
        const auto first = [](int32_t object) -> CInstance* {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            return ids.empty() ? nullptr : InstanceHash::Find(ids.front());
        };
        if (CInstance* t = first(game::object::o_small_teal)) {
            if (Eq(Get(t, var::delta_image_speed), 0.5)) Once("small teal going", frame);
            if (Ge(Get(t, var::stage), 2)) Once("small teal landed", frame);
        }
        if (CInstance* p = first(kPlayerObject); p && p->IsVisible()) Once("player out", frame);
        CInstance* boss = first(game::object::o_evil_teal);
        if (boss) {
            if (boss->IsVisible()) Once("boss shown", frame);
            if (Eq(Get(boss, var::state), game::row::EvilTealAttackState)) Once("fight", frame);
            if (Eq(Get(boss, var::boss_fall), 1)) Once("boss fallen", frame);
            if (Eq(Get(boss, var::dead_stage), 2)) Once("boss escaping", frame);
        } else if (seen.count("boss shown")) {
            Once("boss gone", frame);
        }
        if (Eq(GetGlobal(var::final_hit_scene), 1)) Once("final hit scene", frame);
        if (bot.finalShotAt >= 0) Once("final shot", bot.finalShotAt);
        if (first(game::object::o_black_explosion)) Once("black explosion", frame);
        if (first(game::object::o_black_explosion_vortex)) Once("vortex", frame);
        if (first(game::object::o_nix_escape)) Once("escape", frame);
        if (Eq(GetGlobal(var::the_end), 1)) Once("the end", frame);
        if (first(game::object::o_end_credits)) Once("end credits", frame);
        if (seen.count("end credits") && Eq(GetGlobal(var::levelend), 1)) Once("credits over", frame);
        if (Truth(GetGlobal(var::all_doors_open))) Once("doors open", frame);
        if (seen.count("credits over") && Eq(GetGlobal(var::show_scores), 1)) Once("results", frame);
    }

    void Press(int32_t frame, int32_t key, int32_t pause) {
        h.KeyDown(frame + 1, key);
        h.KeyUp(frame + 2, key);
        wait_ = pause;
    }

    // After the credits: the results left by the action key, then in the
    // main menu its options page and the credits page, by keys.
    void AfterTheRun(int32_t frame, CInstance* c) {
        using namespace script;
        if (wait_ > 0 && --wait_ > 0) return;
        const double state = Get(c, var::state);
        if (Eq(state, kGameState) && seen.count("results")) return Press(frame, kEnter, 30);
        if (!Eq(state, kMainMenuState) || !MenuTakesKeys(c)) return;
        Once("main menu", frame);
        const double page = GetGlobal(var::menu_content);
        if (Eq(page, 0)) return Press(frame, KeyToMainEntry(c, var::menu_main_options), 12);
        if (Eq(page, 1)) return Press(frame, KeyToMainEntry(c, var::menu_options_credits), 12);
        if (!Eq(page, 5)) return;
        Once("credits page", frame);
        if (frame - seen["credits page"] > 1200) {
            Report();
            h.FinishAfterThisFrame();
        }
    }

    void Report() {
        for (const auto& [k, n] : counts_) h.Report(k + " = " + std::to_string(n));
        h.Report("credits move = " + Num(script::GetGlobal(var::credits_move)));
        h.Report("credits section = " + Num(script::GetGlobal(var::credits_move_number)));
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        const bool entered = Eq(state, kGameState) && !Eq(lastState_, kGameState);
        // (The menus' driver reports the states until the run is sent.)
        if (sent_ && !Eq(state, lastState_)) h.Report("state " + Num(state) + " at " + std::to_string(frame));
        lastState_ = state;
        if (afterRun_) return AfterTheRun(frame, c);
        if (!Eq(state, kGameState)) {
            if (!sent_) menus.Tick(frame);
            return;
        }
        if (entered) {
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            if (!sent_) return Send();  // the run's first level: on to the rift's boss
            if (startedAt_ < 0 && Eq(GetGlobal(var::world_number), kRiftArea) &&
                Eq(GetGlobal(var::level_location), kBossLocation)) {
                startedAt_ = frame;
                ReportArena();
            }
        }
        if (startedAt_ < 0) return;
        Watch(frame);
        if (ending == Ending::Opening) {
            if (frame - startedAt_ >= openingFrames) h.FinishAfterThisFrame();
            return;
        }
        for (int32_t id : gameharness::LiveInstances(kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id); p && Eq(Get(p, var::player_number), 0)) {
                // Lives enough to see the fight through.
                if (Lt(Get(p, var::player_lives), 10)) Set(p, var::player_lives, 30);
                bot_ = id;
            }
        const bool over = ending == Ending::Miss ? seen.count("boss gone") : seen.count("black explosion");
        if (!over && frame - startedAt_ < kFight) return bot.Tick(frame, c);
        if (doneAt_ < 0) {
            doneAt_ = frame;
            bot.Release(frame);
        }
        if (ending == Ending::Miss) {
            // The loot and the opened doors, a little after the boss has gone.
            if (frame - doneAt_ > 300) {
                Report();
                h.FinishAfterThisFrame();
            }
            return;
        }
        // The kill: hands off through the finale and the credits; the results
        // and the menus after.
        if (seen.count("results")) afterRun_ = true;
    }

    std::map<std::string, int32_t> counts_;
};

// The frame a scene was first seen, from the run's report ("<what> at <frame>"), -1 when never.
int32_t SeenAt(const std::string& report, const std::string& what) {
    const std::vector<std::string> at = Reported(report, what + " at ");
    return at.empty() ? -1 : std::stoi(at.front());
}

std::string RunRiftBoss(RiftBossRun::Ending ending, int32_t frames, gameharness::GameHarness& h,
                        int32_t openingFrames = RiftBossRun::kOpening) {
    gametest::UseGameTable(h);
    RiftBossRun run(h, ending);
    run.openingFrames = openingFrames;
    const int code = h.RunInChild(gametest::GeneratedDataFile(), frames);
    EXPECT_EQ(code, 0) << h.output;
    return h.report;
}

// The level the loading state builds for the rift's boss: map 132 with the
// portal, the small teal in it, the crow, the hidden boss and the one pile
// a run without artefacts gets, each where the layout puts it; the portal
// opens and sets the small teal going, and the player stays in the hatch
// until then.
TEST(GamePlayedRun, ARunSentToTheRiftsBossLevelFindsItsArenaAndThePortalOpens) {
    gameharness::GameHarness h;
    const std::string report = RunRiftBoss(RiftBossRun::Ending::Opening, 1500 + RiftBossRun::kOpening + 600, h);
    const auto lines = controllerstep::Lines(report);
    for (const auto& [key, value] : lines) std::printf("  %s = %s\n", key.c_str(), value.c_str());
    const std::vector<std::string> levels = Reported(report, "level ");
    ASSERT_GE(levels.size(), 2u) << report;
    EXPECT_EQ(levels[1].substr(0, levels[1].find(" at ")), "5 0 1") << report;
    ASSERT_TRUE(lines.count("map")) << report;
    EXPECT_EQ(lines.at("map"), "132");
    EXPECT_EQ(lines.at("portal"), "1 (256 80 shown)");
    EXPECT_EQ(lines.at("small teal"), "1 (271 90 shown)");
    EXPECT_EQ(lines.at("crow"), "1 (212 134 shown)");
    EXPECT_EQ(lines.at("boss"), "1 (272 143 hidden)");
    EXPECT_EQ(lines.at("artefacts"), "0");
    EXPECT_EQ(lines.at("pile"), "1 (193 148 shown)");
    EXPECT_EQ(lines.at("pile looks"), "1");
    // The portal waits, appears and opens, then hands the small teal its speed.
    const int32_t start = std::stoi(levels[1].substr(levels[1].find(" at ") + 4));
    const int32_t going = SeenAt(report, "small teal going");
    ASSERT_GT(going, start) << report;
    EXPECT_LT(going - start, RiftBossRun::kOpening) << report;
    // The player waits unseen in the hatch, which only the small teal opens.
    const int32_t out = SeenAt(report, "player out");
    EXPECT_TRUE(out < 0 || out > going) << report;
}

// The whole opening: the creatures make their shadows (the boss's and the
// small teal's hidden, the crow's hidden until its intro, the pile's
// shown); the small teal set going by the portal lands, the hatch lets the
// player out, the boss shows in the small teal's place and the fight begins.
TEST(GamePlayedRun, TheSmallTealLetsThePlayerInAndBecomesTheRiftBoss) {
    gameharness::GameHarness h;
    const int32_t opening = RiftBossRun::kWholeOpening;
    const std::string report = RunRiftBoss(RiftBossRun::Ending::Opening, 1500 + opening + 600, h, opening);
    const auto lines = controllerstep::Lines(report);
    ASSERT_TRUE(lines.count("boss shadow")) << report;
    EXPECT_EQ(lines.at("boss shadow"), "1 (272 143 hidden)");
    EXPECT_EQ(lines.at("small teal shadow"), "1 (272 92 hidden)");
    EXPECT_EQ(lines.at("crow shadow"), "1 (212 134 hidden)");
    EXPECT_EQ(lines.at("pile shadow"), "1 (193 148 shown)");
    const int32_t going = SeenAt(report, "small teal going"), landed = SeenAt(report, "small teal landed");
    const int32_t out = SeenAt(report, "player out"), shown = SeenAt(report, "boss shown"), fight = SeenAt(report, "fight");
    ASSERT_GE(going, 0) << report;
    EXPECT_GT(landed, going) << report;
    EXPECT_GT(out, landed) << report;
    EXPECT_GT(shown, out) << report;
    EXPECT_GT(fight, shown) << report;
}

// A miss: the bot plays the opening and the fight through the real
// controller, fells the boss, shoots the foes it raised and fires its one
// final shot away; the boss gets up, runs to the portal, which opens,
// jumps in and is gone, leaving its loot at the portal and the doors open.
TEST(GamePlayedRun, TheBotFellsTheRiftBossMissesTheLastShotAndTheBossFlees) {
    gameharness::GameHarness h;
    const std::string report = RunRiftBoss(RiftBossRun::Ending::Miss, 1500 + RiftBossRun::kFight + 600, h);
    const auto lines = controllerstep::Lines(report);
    for (const char* scene : {"small teal going", "small teal landed", "player out", "boss shown", "fight",
                              "boss fallen", "final hit scene", "final shot", "boss escaping", "boss gone",
                              "doors open"})
        EXPECT_GE(SeenAt(report, scene), 0) << scene << "\n" << report;
    // In order: the opening before the fight, the fall before the scene.
    EXPECT_LT(SeenAt(report, "player out"), SeenAt(report, "fight")) << report;
    EXPECT_LT(SeenAt(report, "boss fallen"), SeenAt(report, "final hit scene")) << report;
    EXPECT_LT(SeenAt(report, "final shot"), SeenAt(report, "boss escaping")) << report;
    EXPECT_LE(SeenAt(report, "boss gone"), SeenAt(report, "doors open") + 1) << report;
    EXPECT_GT(std::stoi(gametest::Text(lines, "boss hit")), 0) << report;
    // The loot drops at the portal, flying down; no explosion, no end.
    EXPECT_EQ(gametest::Text(lines, "boss loot"), "270 98") << report;
    EXPECT_EQ(gametest::Text(lines, "boss loot direction"), "270") << report;
    EXPECT_EQ(SeenAt(report, "black explosion"), -1) << report;
    EXPECT_EQ(SeenAt(report, "the end"), -1) << report;
}

// A kill: the same fight, the final shot at the boss. The black explosion,
// its vortex and the escape; the end of the run; the end credits over their
// track until the level ends 104 seconds later; the results; the action key
// back to the main menu (state 1212); its options page and credits page by
// keys, where the sections are measured, drawn and scrolled.
TEST(GamePlayedRun, TheBotFinishesTheRiftBossAndTheCreditsLeadBackToTheMainMenu) {
    gameharness::GameHarness h;
    const std::string report =
        RunRiftBoss(RiftBossRun::Ending::Kill, 1500 + RiftBossRun::kFight + 3000 + RiftBossRun::kCredits + 3000, h);
    const auto lines = controllerstep::Lines(report);
    for (const char* scene : {"player out", "fight", "boss fallen", "final hit scene", "final shot", "black explosion",
                              "vortex", "escape", "the end", "end credits", "credits over", "results", "main menu",
                              "credits page"})
        EXPECT_GE(SeenAt(report, scene), 0) << scene << "\n" << report;
    EXPECT_EQ(SeenAt(report, "boss escaping"), -1) << report;
    EXPECT_LT(SeenAt(report, "final shot"), SeenAt(report, "black explosion")) << report;
    EXPECT_LT(SeenAt(report, "black explosion"), SeenAt(report, "vortex")) << report;
    EXPECT_LT(SeenAt(report, "vortex"), SeenAt(report, "escape")) << report;
    // The credits run their whole pass: the level ends 104 seconds (a few
    // frames' rounding either way) after they begin.
    const int32_t pass = SeenAt(report, "credits over") - SeenAt(report, "end credits");
    EXPECT_NEAR(pass, RiftBossRun::kCredits, 3) << report;
    EXPECT_NE(report.find("state " + Num(kMainMenuState) + " at"), std::string::npos) << report;
    // The menu's credits page: the first section measured and drawn, the page scrolling.
    EXPECT_GT(std::stoi(gametest::Text(lines, "credits measured 0")), 0) << report;
    EXPECT_GT(std::stoi(gametest::Text(lines, "credits drawn 0")), 0) << report;
    EXPECT_LT(std::stod(gametest::Text(lines, "credits move")), 90) << report;
}

}  // namespace played_run_test

namespace played_run_test {

// The bosses' fights on other seeds, run by hand: for each seed in
// PLAYED_BOSS_SEEDS (nine digits each, comma-separated) a seeded run is sent
// to the bosses of the areas in PLAYED_BOSS_AREAS (world numbers, the red
// forest's when unset), with the lives topped up; one line per fight tells
// the hits the bot took and when the boss fell. PLAYED_RUN_HITS adds a line
// per hit: where the bot stood from the boss and the boss's attack then.
// Without PLAYED_BOSS_SEEDS the test is skipped.
TEST(GamePlayedRun, BossesOnTheSeedsGiven) {
    const auto split = [](const char* text) {
        std::vector<std::string> out;
        std::stringstream in(text ? text : "");
        for (std::string item; std::getline(in, item, ',');)
            if (!item.empty()) out.push_back(item);
        return out;
    };
    const std::vector<std::string> seeds = split(std::getenv("PLAYED_BOSS_SEEDS"));
    if (seeds.empty()) GTEST_SKIP() << "set PLAYED_BOSS_SEEDS (nine digits each, comma-separated) to play them";
    std::vector<int32_t> areas;
    for (const std::string& a : split(std::getenv("PLAYED_BOSS_AREAS"))) areas.push_back(std::stoi(a));
    if (areas.empty()) areas = {2};
    for (const std::string& seed : seeds) {
        ASSERT_EQ(seed.size(), 9u) << seed;
        gameharness::GameHarness h;
        gametest::UseGameTable(h);
        BossVisit visit(h, areas);
        visit.menus.seedDigits = seed;
        // With PLAYED_RUN_HITS, the bot's and the boss's trail before each hit.
        std::vector<std::string> trail;
        if (std::getenv("PLAYED_RUN_HITS"))
            h.beforeFrame = [&, tick = h.beforeFrame](int32_t frame) {
                tick(frame);
                CInstance* me = Find(visit.bot_);
                CInstance* boss = Find(script::GetGlobal(var::boss_id));
                if (!me || !boss || frame % 4) return;
                trail.push_back(std::to_string(frame) + ":" + Num(std::round(At(me).x)) + "," + Num(std::round(At(me).y)) + ">" +
                                visit.bot.Goal() + "/b" + Num(std::round(At(boss).x)) + "," + Num(std::round(At(boss).y)) +
                                "/s" + Num(script::Get(boss, var::state)) + "/d" + Num(std::round(script::Get(boss, var::dir))) +
                                "/v" + Num(std::round(script::Get(boss, var::spd) * 10) / 10));
                if (trail.size() > 40) trail.erase(trail.begin(), trail.begin() + 20);
            };
        h.WatchScript(game::row::HitPlayer, [&](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            if (!std::getenv("PLAYED_RUN_HITS") || visit.fightFrom_ < 0 || gametest::Arg(argc, args, 0) != visit.bot_) return;
            CInstance* me = Find(visit.bot_);
            CInstance* boss = Find(script::GetGlobal(var::boss_id));
            std::string line = "by " + std::to_string(self ? self->objectIndex : -1) + "/" +
                               std::to_string(other ? other->objectIndex : -1) + " at " + std::to_string(h.FramesStarted() - 1);
            if (me && boss) {
                const Point p = At(me), o = At(boss);
                line += " bot " + Num(std::round(p.x)) + "," + Num(std::round(p.y)) + " r " + Num(std::round(Distance(p, o))) +
                        " a " + Num(std::round(CrMath_Atan2(-(p.y - o.y), p.x - o.x) * 180 / M_PI)) + " type " +
                        Num(script::Get(boss, var::attack_type)) + " cycle " + Num(script::Get(boss, var::attack_cycle)) +
                        " spin " + Num(script::Get(boss, var::crystal_angle_spd));
            }
            for (size_t k = trail.size() > 12 ? trail.size() - 12 : 0; k < trail.size(); ++k) line += " " + trail[k];
            h.Report("bot hit " + line);
        });
        const int code = h.RunInChild(gametest::GeneratedDataFile(),
                                      1500 + int32_t(areas.size()) * (BossVisit::kFight + BossVisit::kAfterDefeat + 600));
        const size_t hits = Reported(h.report, "player hit").size();
        const std::vector<std::string> defeats = Reported(h.report, "defeat ");
        std::printf("seed %s: %zu player hits, %s\n", seed.c_str(), hits,
                    defeats.empty() ? "not beaten" : ("defeat " + defeats[0]).c_str());
        for (const std::string& l : Reported(h.report, "bot hit ")) std::printf("  hit %s\n", l.c_str());
        std::fflush(stdout);
        EXPECT_EQ(code, 0) << h.output;
    }
}

}  // namespace played_run_test

// The CPU time of a frame of the real game, headless, against the 16.7 ms
// budget of a 60 Hz frame: the busiest level of every area and every area's
// boss fight, each with four players firing at its enemies let loose, and the
// main menu as the baseline of the same program (each one's ratio to it is
// printed at the end). Each timing runs the generated game through the real
// start-up in a child process (the runner keeps process-wide state) and
// times every frame's thread CPU time; the harness's recorders are taken
// out. The frame's draw goes through the recording device of the tests (its
// log off while frames are timed), so every draw is built and submitted as
// on a real device; one frame after the timed ones is logged to count what a
// frame sends the device. Each reports the median and the 99th percentile.
//
// The levels: a seeded story run of one of kSeeds, four players on four
// pads with the built-in heroes, the tutorial done. Its first level is the
// swamp's first; for another area the run goes through an area door's
// change to that area's first level (the area's counts and door tallies
// reset as the door resets them), and from there level by level through the
// area the way the next-level door asks for each. A first child per seed
// and area walks every level of the area and counts the enemies each
// level's build made; the level with the most (the first of a tie) is the
// one timed, reached the same way in a second child. A boss fight is
// reached from the area's first level the way the boss door asks for it:
// the level after the area's last, in the boss's place, with the strength a
// late boss door mostly draws (the rift's with the twelve artefacts' piles).
//
// The level's enemies are let loose by the level's own trigger (a second
// after a player lands); each player's stick then walks it toward the
// nearest enemy (or boss) still fighting, so that every walking enemy has a
// player within its reach and goes for it (the static ones there are
// bursters, which watch for a player and burst, ending themselves, when one
// comes close: they are left watching), while its right stick aims at that
// enemy and its trigger is held, so the players' shots fly all the time and
// the enemies that shoot shoot back. For the timed level the run's enemy
// multipliers (which the difficulty sets) are changed once, before its
// loading: damage 0, so that hits go through the real combat rules, knock
// back and freeze the players and take nothing, and lives 1000-fold, so
// that the players' shots, the enemies' blasts and stray shots do not thin
// the fight out (a boss's lives are scaled by the same multiplier, so it
// stays in the fight); and the players leave the level before it with 9
// lives each, which the level's close carries over, for what blasts and
// traps take on their own account (between frames, untimed, a player's
// lives are put back to 9 whenever they fall short of it: the rift's traps
// would otherwise end players and thin the frame out). The counters say how many enemies went
// for a player and attacked, how many shots of each side were in the air,
// and how many players are alive at the end.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace {

namespace var = game::var;
namespace row = game::row;
using gameharness::GameHarness;

constexpr int32_t kController = 861;  // o_MainController
constexpr int32_t kEnemy = 652;       // o_Enemy
constexpr int32_t kEnemyStatic = 656; // o_EnemyStatic
constexpr int32_t kPlayer = 432;      // o_Player

// An area by its world_number, and its boss.
struct Area {
    const char* name;
    int32_t world;
    int32_t boss;
};
constexpr Area kAreas[] = {
    {"swamp", 0, game::object::o_swamp_boss},
    {"graveyard", 1, game::object::o_graveyard_boss},
    {"red_forest", 2, game::object::o_redforest_boss},
    {"dried_out_lake", 3, game::object::o_driedoutlake_boss},
    {"dungeon", 4, game::object::o_dungeon_boss},
    {"rift", 5, game::object::o_evil_teal},
};
constexpr int32_t kRift = 5;
// The boss's strength a late boss door mostly draws.
constexpr double kLateBossLevel = 2;
// The artefacts whose piles grow in the rift boss's arena, all of them.
constexpr double kRiftArtefacts = 12;
constexpr double kBossLocation = 1;  // level_location of a boss level
// The seeded runs whose areas are walked for the busiest level.
constexpr const char* kSeeds[] = {"106", "1", "2", "3", "4", "5"};
constexpr int32_t kPlayers = 4;
constexpr int32_t kTimedFrames = 3000;
constexpr int32_t kMenuWarmFrames = 300;   // after the main menu first shows
constexpr int32_t kLevelWarmFrames = 600;  // countdown, landing, the enemies' first moves
constexpr int32_t kMostFrames = 30000;     // a run that gets stuck ends here
// The timed level's enemies take this many times their lives: what the
// others' attacks do to them (a blast, a shot gone astray) leaves them in
// the fight.
constexpr double kEnemyLivesFactor = 1000;
// The players' lives for the timed level: what blasts and traps take
// (their damage is their own, not the enemies') does not end a player.
constexpr double kLives = 9;
constexpr double kNear = 60;  // pixels from an enemy where a player stops walking
constexpr double kBudgetMs = 1000.0 / 60.0;

// Names that mark an object as what a shot leaves behind (its marks on the
// ground and walls, its sparks, parts and shadow), not as a shot.
constexpr const char* kShotEffectWords[] = {"_ground", "_wall", "_hit", "_particle", "_part", "_shadow",
                                            "_explode", "_explosion", "_spark", "_stuck", "_puddle", "_reduce"};

// The objects of the players' shots (o_bullet_*) and of the enemies' shots
// (*_bullet, *_projectile), by their names in the loaded game.
struct ShotObjects {
    std::vector<int32_t> players, enemies;
    void Find() {
        for (int32_t k = 0; k < Object_Count(); ++k) {
            const char* text = Object_GetName(k);
            if (!text) continue;
            const std::string name = text;
            bool effect = false;
            for (const char* word : kShotEffectWords) effect = effect || name.find(word) != std::string::npos;
            if (effect) continue;
            const auto endsWith = [&](const std::string& end) {
                return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
            };
            if (name.rfind("o_bullet_", 0) == 0) players.push_back(k);
            else if (endsWith("_bullet") || endsWith("_projectile")) enemies.push_back(k);
        }
    }
    // How many are in the air; each one's id goes into `seen`.
    static double Live(const std::vector<int32_t>& objects, std::set<int32_t>& seen) {
        size_t n = 0;
        for (int32_t object : objects) {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            n += ids.size();
            seen.insert(ids.begin(), ids.end());
        }
        return double(n);
    }
};

// What one frame sent the device, from its log.
std::string DeviceCalls(const RecordingGPUDevice& device) {
    const std::pair<const char*, GPURecordKind> kinds[] = {
        {"frame draws", GPURecordKind::Draw},
        {"frame clears", GPURecordKind::ClearTarget},
        {"frame target switches", GPURecordKind::SetRenderTargets},
        {"frame buffer maps", GPURecordKind::MapBuffer},
        {"frame buffer updates", GPURecordKind::UpdateBuffer},
        {"frame presents", GPURecordKind::Present},
    };
    std::string lines;
    for (const auto& [name, kind] : kinds) lines += std::string(name) + " = " + std::to_string(device.Count(kind)) + "\n";
    return lines;
}

double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kController);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

double Count(CInstance* c, int32_t object) { return script::BuiltinReal(c, c, game::builtin::instance_number, object); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[k];
}

enum class Mode { kMenu, kScan, kLevel, kBoss };

// One child run: the frames it timed and what it saw, as report lines.
struct FrameRun {
    FrameRun(Mode m, const char* s = kSeeds[0], const Area& a = kAreas[0], int32_t level = -1)
        : mode(m), seed(s), area(a), targetLevel(level) {}
    Mode mode;
    const char* seed;
    Area area;
    int32_t targetLevel;  // kLevel: the area's level to time

    std::string Run() {
        gametest::UseGameTable(harness);
        harness.beforeFirstRoom = [] {
            gameharness::StopRecording();
            // The device's log stays off but for the one frame counted after the timing.
            if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
                device->SetRecording(false);
                device->ClearRecords();
            }
        };
        harness.WatchScript(row::HitPlayer, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (phase_ == Phase::kTiming) ++hits_;
        });
        harness.beforeFrame = [this](int32_t frame) {
            // What the bench does between frames is kept out of the frames' times.
            if (started_ >= 0) times_.push_back(ThreadCpuMs() - started_);
            started_ = -1;
            const bool timing = Between(frame);
            if (timing) started_ = ThreadCpuMs();
        };
        // A pad for each player, as players join with pads.
        for (int32_t k = 0; k < kPlayers; ++k) harness.PlugPad(1, k, true);
        // The child draws on the recording device (the factory carries over the fork).
        const GPUDeviceFactory previous = GPUDevice_SetFactory(RecordingGPUDevice_Factory);
        const int code = harness.RunInChild(GAME_DATA_FILE, kMostFrames);
        GPUDevice_SetFactory(previous);
        if (code != 0) return "error = exit code " + std::to_string(code) + "\n" + harness.report + harness.output;
        return harness.report;
    }

private:
    enum class Phase { kToMenu, kMenuWarm, kMenuTiming, kLoading, kLevelWarm, kTiming, kCounting, kDone };
    GameHarness harness;
    Phase phase_ = Phase::kToMenu;
    int32_t phaseFrames_ = 0;
    double started_ = -1;
    std::vector<double> times_;
    int64_t hits_ = 0;
    double enemies_ = 0, walking_ = 0;
    std::vector<double> awake_, attacking_;
    std::set<int32_t> seenWalking_, everAwake_, everAttacked_;
    ShotObjects shots_;
    bool inArea_ = false;
    std::vector<int32_t> targets_;  // the run has reached the area's first level
    std::vector<double> playerShots_, enemyShots_;
    std::set<int32_t> playerShotsSeen_, enemyShotsSeen_;

    void Enter(Phase p) {
        phase_ = p;
        phaseFrames_ = 0;
    }

    // A new seeded story run, as the main menu's seeded entry and the
    // player select's start leave it: four players, each on its built-in
    // hero, the tutorial done.
    void StartRun(CInstance* c) {
        using namespace script;
        SetGlobal(var::t_on, 0);
        Value runSeed;
        Builtin(c, c, runSeed, game::builtin::int64, seed);
        WriteGlobal(var::seed.slot, *runSeed);
        SetGlobal(var::run, 1);
        SetGlobal(var::difficulty, 1);
        SetGlobal(var::tutorial_level, 0);
        SetGlobal(var::tutorial_shop, 0);
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::players, kPlayers);
        for (int32_t k = 0; k < 4; ++k) {
            SetGlobal(var::set_player_skin, k < kPlayers ? k : -1, k);
            SetGlobal(var::set_player_pad, k < kPlayers ? k : -1, k);
        }
        for (const VariableRefEntry* v : {&var::world_number_new, &var::level_number_new}) SetGlobal(*v, -1);
        SetGlobal(var::level_location_new, 0);
        Load(c);
    }
    // What the next-level door asks for, then the loading.
    static void NextLevel(CInstance* c) {
        using namespace script;
        SetGlobal(var::level_number_new, GetGlobal(var::level_number_new) + 1);
        SetGlobal(var::level_location_new, 0);
        SetGlobal(var::rng_artefacts, GetGlobal(var::rng_artefacts) + 1);
        Load(c);
    }
    // What an area door's change asks for: the area's first level, its door
    // tallies afresh.
    static void ChangeArea(CInstance* c, int32_t world) {
        using namespace script;
        SetGlobal(var::world_number_new, world);
        SetGlobal(var::level_location_new, 0);
        SetGlobal(var::level_number_new, 0);
        for (const VariableRefEntry* v : {&var::boss_doors, &var::workshop_doors, &var::secret_doors, &var::hidden_doors})
            SetGlobal(*v, 0);
        SetGlobal(var::artefact_drop_adjusted, 0);
        SetGlobal(var::artefact_splinter_found, 99);
        SetGlobal(var::rng_artefacts, GetGlobal(var::rng_artefacts) + 1);
        Load(c);
    }
    // What the boss door asks for: the level after the area's last, in the boss's place.
    static void BossDoor(CInstance* c, int32_t world) {
        using namespace script;
        SetGlobal(var::current_boss_level, kLateBossLevel);
        if (world == kRift) SetGlobal(var::artefacts_collected, kRiftArtefacts);
        SetGlobal(var::level_number_new, Get(c, var::world_levels, world) + 1);
        SetGlobal(var::level_location_new, kBossLocation);
        Load(c);
    }
    // Before the timed level's loading: its enemies hurt no one and stay in
    // the fight; the players carry their lives over into it.
    static void PrepareTimedLevel() {
        using namespace script;
        SetGlobal(var::mp_enemies_damage_main, 0);
        SetGlobal(var::mp_enemies_lives, kEnemyLivesFactor);
        // What the level's close carries over to the next level's players.
        for (int32_t id : gameharness::LiveInstances(kPlayer))
            if (CInstance* p = InstanceHash::Find(id))
                for (const VariableRefEntry* v : {&var::player_lives, &var::player_lives_max}) Set(p, *v, kLives);
    }
    static void Load(CInstance* c) {
        script::Set(c, var::start_loading, 1);
        script::Set(c, var::load_type, 1);
        script::Set(c, var::state, row::LoadingState);
    }
    static bool InLevel(CInstance* c) {
        return script::Eq(script::Get(c, var::state), row::GameState) && script::Eq(script::Get(c, var::loaded), 0) &&
               script::Eq(script::Get(c, var::start_loading), 0);
    }

    // The run's course before frame `frame`; true when the frame is timed.
    bool Between(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return false;
        ++phaseFrames_;
        switch (phase_) {
        case Phase::kToMenu:
            if (Eq(Get(c, var::state), row::MainMenuState)) Enter(Phase::kMenuWarm);
            return false;
        case Phase::kMenuWarm:
            if (phaseFrames_ < kMenuWarmFrames) return false;
            if (mode == Mode::kMenu) {
                Enter(Phase::kMenuTiming);
                return true;
            }
            StartRun(c);
            Enter(Phase::kLoading);
            return false;
        case Phase::kMenuTiming:
            if (!Eq(Get(c, var::state), row::MainMenuState)) {
                harness.Report("error = the main menu left for state " + std::to_string(Get(c, var::state)));
                Finish();
                return false;
            }
            if (int32_t(times_.size()) < kTimedFrames) return true;
            StartCounting();
            return false;
        case Phase::kLoading: {
            if (!InLevel(c) || phaseFrames_ < 2) return false;
            const double world = GetGlobal(var::world_number), level = GetGlobal(var::level_number);
            if (!inArea_ && !Eq(world, area.world)) {
                // The run's first level, in the swamp: an area door's change leads on.
                if (mode != Mode::kScan && targetLevel == 0) PrepareTimedLevel();
                ChangeArea(c, area.world);
                inArea_ = true;
                Enter(Phase::kLoading);
                return false;
            }
            inArea_ = true;
            if (!Eq(world, area.world)) {
                harness.Report("error = left the " + std::string(area.name) + " at world " + std::to_string(world));
                Finish();
                return false;
            }
            const double enemies = Count(c, kEnemy) + Count(c, kEnemyStatic);
            if (mode == Mode::kBoss) {
                if (Eq(GetGlobal(var::level_location), kBossLocation)) {
                    enemies_ = enemies;
                    walking_ = Count(c, kEnemy);
                    Enter(Phase::kLevelWarm);
                    return false;
                }
                PrepareTimedLevel();
                BossDoor(c, area.world);
                Enter(Phase::kLoading);
                return false;
            }
            if (mode == Mode::kScan) {
                harness.Report("level " + std::to_string(int32_t(level)) + " = " + std::to_string(int32_t(enemies)));
                if (!Lt(level, Get(c, var::world_levels, area.world))) {
                    Finish();
                    return false;
                }
            } else if (Eq(level, targetLevel)) {
                enemies_ = enemies;
                walking_ = Count(c, kEnemy);
                Enter(Phase::kLevelWarm);
                return false;
            }
            // The timed level's enemies hurt no one; a level on the way keeps the run's own damage.
            if (mode == Mode::kLevel && Eq(level + 1, targetLevel)) PrepareTimedLevel();
            NextLevel(c);
            Enter(Phase::kLoading);
            return false;
        }
        case Phase::kLevelWarm:
            Steer();
            Look(c, false);
            if (phaseFrames_ < kLevelWarmFrames) return false;
            Enter(Phase::kTiming);
            return true;
        case Phase::kTiming: {
            Steer();
            Look(c, true);
            if (int32_t(times_.size()) < kTimedFrames) return true;
            ReportLevel(c);
            StartCounting();
            return false;
        }
        case Phase::kCounting:
            if (mode == Mode::kLevel || mode == Mode::kBoss) Steer();
            if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
                harness.Report(DeviceCalls(*device));
                device->SetRecording(false);
                device->ClearRecords();
            }
            Finish();
            return false;
        case Phase::kDone:
            return false;
        }
        (void)frame;
        return false;
    }

    // One frame after the timing, untimed, with the device's log on.
    void StartCounting() {
        if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
            device->ClearRecords();
            device->SetRecording(true);
        }
        Enter(Phase::kCounting);
    }

    // Each player's left stick pushes it toward the nearest enemy (or boss)
    // still fighting, until it stands within kNear of it; its right stick
    // aims at that enemy and its trigger is held all the while.
    void Steer() {
        using namespace script;
        for (int32_t id : gameharness::LiveInstances(kPlayer)) {
            CInstance* p = InstanceHash::Find(id);
            if (!p) continue;
            // What blasts and traps took comes back between frames: no player leaves the fight.
            const double lives = Get(p, var::player_lives);
            if (Gt(lives, 0) && Lt(lives, kLives)) Set(p, var::player_lives, kLives);
            const int32_t pad = int32_t(Get(p, var::player_pad));
            if (pad < 0 || pad >= gameharness::VirtualPads::kPads) continue;
            const double px = Get(p, var::x), py = Get(p, var::y);
            double best = -1, dx = 0, dy = 0;
            targets_.clear();
            for (int32_t e : gameharness::LiveInstances(kEnemy)) targets_.push_back(e);
            if (mode == Mode::kBoss)
                for (int32_t e : gameharness::LiveInstances(area.boss)) targets_.push_back(e);
            for (int32_t e : targets_) {
                CInstance* enemy = InstanceHash::Find(e);
                if (!enemy || Eq(Get(enemy, var::state), row::EnemyDieState)) continue;
                const double ex = Get(enemy, var::x) - px, ey = Get(enemy, var::y) - py;
                if (best < 0 || ex * ex + ey * ey < best) {
                    best = ex * ex + ey * ey;
                    dx = ex;
                    dy = ey;
                }
            }
            XInputPadState& state = harness.pads.pads[pad];
            state = XInputPadState{};
            if (best < 0) continue;
            const double length = std::max(1.0, std::sqrt(best));
            // The stick's y is up.
            state.thumbRX = int16_t(30000 * dx / length);
            state.thumbRY = int16_t(-30000 * dy / length);
            state.rightTrigger = 255;
            if (best < kNear * kNear) continue;
            state.thumbLX = state.thumbRX;
            state.thumbLY = state.thumbRY;
        }
    }

    // The enemies' states this frame: awake is out of its roaming, attacking is in its attack.
    void Look(CInstance* c, bool timed) {
        (void)c;
        double awake = 0, attacking = 0;
        for (int32_t id : gameharness::LiveInstances(kEnemy)) {
            CInstance* e = InstanceHash::Find(id);
            if (!e) continue;
            const double state = script::Get(e, var::state);
            seenWalking_.insert(id);
            if (script::Eq(state, row::EnemyGoToPlayerState) || script::Eq(state, row::EnemyAttackState)) {
                ++awake;
                everAwake_.insert(id);
            }
            if (script::Eq(state, row::EnemyAttackState)) {
                ++attacking;
                everAttacked_.insert(id);
            }
        }
        for (int32_t id : gameharness::LiveInstances(kEnemyStatic)) {
            CInstance* e = InstanceHash::Find(id);
            if (e && script::Eq(script::Get(e, var::state), row::EnemyStaticAttackState)) {
                ++awake;
                ++attacking;
                everAwake_.insert(id);
                everAttacked_.insert(id);
            }
        }
        if (!timed) return;
        awake_.push_back(awake);
        attacking_.push_back(attacking);
        if (shots_.players.empty() && shots_.enemies.empty()) shots_.Find();
        playerShots_.push_back(ShotObjects::Live(shots_.players, playerShotsSeen_));
        enemyShots_.push_back(ShotObjects::Live(shots_.enemies, enemyShotsSeen_));
    }

    void ReportLevel(CInstance* c) {
        double alive = 0, lives = 0;
        for (int32_t id : gameharness::LiveInstances(kPlayer)) {
            CInstance* p = InstanceHash::Find(id);
            if (!p) continue;
            lives += script::Get(p, var::player_lives);
            if (script::Gt(script::Get(p, var::player_lives), 0)) ++alive;
        }
        const auto mean = [](const std::vector<double>& v) {
            double sum = 0;
            for (double x : v) sum += x;
            return v.empty() ? 0.0 : sum / double(v.size());
        };
        harness.Report("level = " + std::to_string(int32_t(script::GetGlobal(var::level_number))));
        if (mode == Mode::kBoss) {
            const std::vector<int32_t> bosses = gameharness::LiveInstances(area.boss);
            harness.Report("bosses = " + std::to_string(bosses.size()));
            if (CInstance* boss = bosses.empty() ? nullptr : InstanceHash::Find(bosses[0])) {
                harness.Report("boss lives = " + std::to_string(script::Get(boss, var::boss_lives)));
                harness.Report("boss lives full = " + std::to_string(script::Get(boss, var::boss_lives_full)));
            }
        }
        harness.Report("enemies = " + std::to_string(int32_t(enemies_)));
        harness.Report("walking enemies = " + std::to_string(int32_t(walking_)));
        harness.Report("walking enemies seen = " + std::to_string(seenWalking_.size()));
        harness.Report("static enemies = " + std::to_string(int32_t(enemies_ - walking_)));
        harness.Report("mean awake = " + std::to_string(mean(awake_)));
        harness.Report("mean attacking = " + std::to_string(mean(attacking_)));
        harness.Report("mean player shots = " + std::to_string(mean(playerShots_)));
        harness.Report("mean enemy shots = " + std::to_string(mean(enemyShots_)));
        harness.Report("most player shots = " + std::to_string(Percentile(playerShots_, 1.0)));
        harness.Report("most enemy shots = " + std::to_string(Percentile(enemyShots_, 1.0)));
        harness.Report("player shots fired = " + std::to_string(playerShotsSeen_.size()));
        harness.Report("enemy shots fired = " + std::to_string(enemyShotsSeen_.size()));
        harness.Report("ever awake = " + std::to_string(everAwake_.size()));
        harness.Report("ever attacked = " + std::to_string(everAttacked_.size()));
        harness.Report("hits on players = " + std::to_string(hits_));
        harness.Report("players alive = " + std::to_string(int32_t(alive)));
        harness.Report("player lives = " + std::to_string(int32_t(lives)));
    }

    void Finish() {
        std::string line = "times =";
        char text[32];
        for (double t : times_) {
            std::snprintf(text, sizeof text, " %.4f", t);
            line += text;
        }
        harness.Report(line);
        Enter(Phase::kDone);
        harness.FinishAfterThisFrame();
    }
};

std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
        else if (line.rfind("times =", 0) == 0) lines["times"] = line.substr(7);
    }
    return lines;
}

std::vector<double> Times(const std::map<std::string, std::string>& lines) {
    std::vector<double> times;
    auto it = lines.find("times");
    if (it == lines.end()) return times;
    std::istringstream in(it->second);
    for (double t; in >> t;) times.push_back(t);
    return times;
}

double Number(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? -1 : std::atof(it->second.c_str());
}

// The area's level with the most enemies of the seeds' runs (the first
// seed and the lowest level of a tie); level -1 when no walk got through.
struct Busiest {
    const char* seed = nullptr;
    int32_t level = -1;
    std::string error;
};
Busiest BusiestLevel(const Area& area) {
    Busiest best;
    double most = -1;
    for (const char* seed : kSeeds) {
        FrameRun scan(Mode::kScan, seed, area);
        const auto lines = Lines(scan.Run());
        if (lines.count("error")) best.error = lines.at("error");
        std::printf("seed %s, %s levels' enemies:", seed, area.name);
        for (int32_t level = 0; level < 64; ++level) {
            const double n = Number(lines, "level " + std::to_string(level));
            if (n < 0) continue;
            std::printf(" %d", int32_t(n));
            if (n > most) {
                most = n;
                best.seed = seed;
                best.level = level;
            }
        }
        std::printf("\n");
    }
    return best;
}

bool Report(benchmark::State& state, const std::string& what, const std::map<std::string, std::string>& lines) {
    const std::vector<double> times = Times(lines);
    if (lines.count("error") || int32_t(times.size()) < kTimedFrames) {
        state.SkipWithError((what + ": " + (lines.count("error") ? lines.at("error") : "too few frames timed")).c_str());
        return false;
    }
    const double median = Percentile(times, 0.5), p99 = Percentile(times, 0.99);
    state.SetIterationTime(median / 1e3);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = Percentile(times, 1.0);
    state.counters["budget_ms"] = kBudgetMs;
    state.counters["frames"] = double(times.size());
    std::printf("%s: frame CPU time median %.3f ms, p99 %.3f ms, of the %.1f ms budget (%.1f%% / %.1f%%) over %zu frames\n",
                what.c_str(), median, p99, kBudgetMs, 100 * median / kBudgetMs, 100 * p99 / kBudgetMs, times.size());
    if (Number(lines, "frame draws") < 0) {
        state.SkipWithError((what + ": no frame was counted on the recording device").c_str());
        return false;
    }
    std::printf("  a frame on the device: %d draws, %d clears, %d target switches, %d buffer maps, %d buffer updates, "
                "%d presents\n",
                int32_t(Number(lines, "frame draws")), int32_t(Number(lines, "frame clears")),
                int32_t(Number(lines, "frame target switches")), int32_t(Number(lines, "frame buffer maps")),
                int32_t(Number(lines, "frame buffer updates")), int32_t(Number(lines, "frame presents")));
    for (const char* key : {"frame draws", "frame clears", "frame target switches", "frame buffer maps"})
        state.counters[key] = Number(lines, key);
    return true;
}

void BM_MainMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        FrameRun run(Mode::kMenu);
        const auto lines = Lines(run.Run());
        if (!Report(state, "main menu", lines)) return;
    }
}
BENCHMARK(BM_MainMenuFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The counters and lines of a fight: who went for whom, the shots both ways.
void ReportFight(benchmark::State& state, const std::map<std::string, std::string>& lines) {
    for (const char* key : {"enemies", "walking enemies", "walking enemies seen", "static enemies", "mean awake",
                            "mean attacking", "ever awake", "ever attacked", "hits on players", "players alive",
                            "mean player shots", "mean enemy shots", "player shots fired", "enemy shots fired"})
        state.counters[key] = Number(lines, key);
    std::printf("  going for a player on average %.1f, attacking on average %.1f; of %d walking enemies %d went "
                "for a player and %d attacked at least once (%d walking and %d static at the start); %d hits on "
                "players, %d of 4 players alive\n",
                Number(lines, "mean awake"), Number(lines, "mean attacking"),
                int32_t(Number(lines, "walking enemies seen")), int32_t(Number(lines, "ever awake")),
                int32_t(Number(lines, "ever attacked")), int32_t(Number(lines, "walking enemies")),
                int32_t(Number(lines, "static enemies")), int32_t(Number(lines, "hits on players")),
                int32_t(Number(lines, "players alive")));
    std::printf("  shots in the air: the players' %.1f on average (at most %d, %d fired), the enemies' %.1f on average "
                "(at most %d, %d fired)\n",
                Number(lines, "mean player shots"), int32_t(Number(lines, "most player shots")),
                int32_t(Number(lines, "player shots fired")), Number(lines, "mean enemy shots"),
                int32_t(Number(lines, "most enemy shots")), int32_t(Number(lines, "enemy shots fired")));
}

void BM_BusiestLevelFrame(benchmark::State& state, const Area& area) {
    for (auto _ : state) {
        const Busiest busiest = BusiestLevel(area);
        if (busiest.level < 0) {
            state.SkipWithError(("no " + std::string(area.name) + " level walked: " + busiest.error).c_str());
            return;
        }
        FrameRun run(Mode::kLevel, busiest.seed, area, busiest.level);
        const auto lines = Lines(run.Run());
        const std::string what = std::string(area.name) + " level " + std::to_string(busiest.level) + " of seed " +
                                 busiest.seed + ", " + std::to_string(int32_t(Number(lines, "enemies"))) +
                                 " enemies, 4 players";
        if (!Report(state, what, lines)) return;
        ReportFight(state, lines);
        state.counters["level"] = busiest.level;
        state.counters["seed"] = std::atof(busiest.seed);
        // A level without shots both ways is not the frame this measures.
        if (Number(lines, "mean player shots") <= 0 || Number(lines, "most enemy shots") <= 0)
            state.SkipWithError("the timed level had no shots in the air from one side");
    }
}

void BM_BossFightFrame(benchmark::State& state, const Area& area) {
    for (auto _ : state) {
        FrameRun run(Mode::kBoss, kSeeds[0], area);
        const auto lines = Lines(run.Run());
        const std::string what = std::string(area.name) + " boss fight of seed " + kSeeds[0] + ", 4 players";
        if (!Report(state, what, lines)) return;
        ReportFight(state, lines);
        state.counters["bosses"] = Number(lines, "bosses");
        std::printf("  bosses in the fight at the end: %d, its lives %.0f of %.0f\n", int32_t(Number(lines, "bosses")),
                    Number(lines, "boss lives"), Number(lines, "boss lives full"));
        // A fight whose boss has gone, or that no player shot at, is not the frame this measures.
        if (Number(lines, "bosses") != 1) state.SkipWithError("the boss was not in its fight to the end");
        else if (Number(lines, "mean player shots") <= 0) state.SkipWithError("the players' shots did not fly");
    }
}

}  // namespace

// Prints each level's and fight's frame against the main menu's, all of this run.
int main(int argc, char** argv) {
    for (const Area& area : kAreas) {
        benchmark::RegisterBenchmark((std::string("BM_BusiestLevelFrame/") + area.name).c_str(),
                                     [&area](benchmark::State& s) { BM_BusiestLevelFrame(s, area); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_BossFightFrame/") + area.name).c_str(),
                                     [&area](benchmark::State& s) { BM_BossFightFrame(s, area); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        const double menu = r.FamilyTime("BM_MainMenuFrame");
        for (const char* family : {"BM_BusiestLevelFrame/", "BM_BossFightFrame/"})
            for (const Area& area : kAreas) {
                const std::string name = std::string(family) + area.name;
                const double t = r.FamilyTime(name);
                if (menu > 0 && t > 0) std::printf("ratio %s frame / main menu frame = %.3f\n", name.c_str(), t / menu);
            }
    });
}

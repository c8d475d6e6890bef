// The red forest boss in a running level, placed as its arena's layout
// places it: its creation by level, multipliers and language; the rumble,
// the rise with the music, the wait and Alarm 1's gate; the choice of its
// attacks; the crystals flying out, spinning, slowing and coming back; the
// rocks thrown one a loop; its touches, needle lock and the crystals' hits;
// and the killing hit through the death to the defeat and its rewards; at
// both frame times and paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace bosses_redforest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Make;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoss = game::object::o_redforest_boss;
constexpr int32_t kShadow = game::object::o_redforest_boss_shadow;
constexpr int32_t kCrystal = game::object::o_redforest_boss_crystal;
constexpr int32_t kCrystalShadow = game::object::o_redforest_boss_crystal_shadow;
constexpr int32_t kCrystalPart = game::object::o_redforest_boss_crystal_part;
constexpr int32_t kIndicator = game::object::o_redforest_boss_idicator;
constexpr int32_t kProjectile = game::object::o_redforest_boss_projectile;
constexpr int32_t kStuck = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kEndPart = game::object::o_redforest_boss_end_part;
constexpr int32_t kAshes = game::object::o_redforest_boss_ashes;
constexpr int32_t kAshesShadow = game::object::o_redforest_boss_ashes_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kController = game::object::o_MainController;
constexpr double kArenaMap = 16;
constexpr double kBossX = 272, kBossY = 182;
constexpr double kMove = game::row::PlayerMoveState;
constexpr double kAppear = game::row::RedForestBossAppearState, kIdle = game::row::RedForestBossIdleState,
                 kAttack = game::row::RedForestBossAttackState, kDie = game::row::RedForestBossDieState;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

inline CInstance* Live(double id) { return gametest::Live(id); }
inline CInstance* TheBoss() { return gametest::First(kBoss); }
inline int32_t Count(int32_t object) { return gametest::Count(object); }

// The arena as the level generator places it; the log's encounters row is
// there as the collection log's load leaves it.
inline void PlaceArena(CInstance* c) {
    for (int32_t k = 0; k < 6; ++k) Set(c, var::col_boss, 0, script::Element(0, k));
    script::Value r;
    script::Script(c, c, r, game::row::AdditionalObjectsForMaps, kArenaMap);
}

// A player kept out of the fight: far from the boss and its crystals, and
// invincible, so no rock or crystal counts on it.
inline void Aside(CInstance* p) {
    if (!p) return;
    Set(p, var::x, 40);
    Set(p, var::y, 40);
    Set(p, var::state, kMove);
    Set(p, var::invincible, 1);
}

// Instances of the object made in a frame, by the harness's record.
inline int32_t MadeIn(const gameharness::GameHarness& h, int32_t object, int32_t frame) {
    return int32_t(std::count_if(h.created.begin(), h.created.end(), [&](const gameharness::InstanceRecord& r) {
        return r.object == object && r.frame == frame;
    }));
}
// Puffs of smoke 6 to 12 px off (x, y) along both axes: the boss's own,
// not those of the stuck rocks it clears.
inline int32_t SmokeAbout(double x, double y) {
    int32_t n = 0;
    for (int32_t id : gameharness::LiveInstances(kSmoke))
        if (CInstance* s = InstanceHash::Find(id)) {
            const double dx = std::fabs(Get(s, var::x) - x), dy = std::fabs(Get(s, var::y) - y);
            n += dx >= 6 && dx <= 12 && dy >= 6 && dy <= 12;
        }
    return n;
}
inline int32_t Made(const gameharness::GameHarness& h, int32_t object) {
    return int32_t(std::count_if(h.created.begin(), h.created.end(),
                                 [&](const gameharness::InstanceRecord& r) { return r.object == object; }));
}

// A run at dtr 1 or 2: the controller's frame time and the test's agree.
inline void AtDtr(runstatetest::LevelRun& run, double dtr) {
    if (dtr == 2) run.harness.SetStepTime(kHalfSpeedStep);
    *run.dtr = dtr;
    // The boss steps before the controller has put the test's dtr in place.
    run.harness.WatchEvent(game::event::o_redforest_boss_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
}

// A sound asked for by the boss's scripts: which, its priority, the frame.
struct Sound {
    double sound, priority;
    int32_t frame;
};
// Those of the sounds asked for within a frame of `from`, with their frames.
inline std::string Sounds(const std::vector<Sound>& sounds, std::initializer_list<double> which, int32_t from) {
    std::string out;
    for (const Sound& s : sounds)
        for (double w : which)
            if (s.sound == w && std::abs(s.frame - from) <= 1)
                out += Num(s.sound) + "@" + Num(s.frame - from) + " prio " + Num(s.priority) + ";";
    return out;
}
inline void WatchSounds(runstatetest::LevelRun& run, std::vector<Sound>& sounds) {
    run.harness.WatchScript(game::row::PlayNewSound, [&run, &sounds](CInstance*, CInstance*, int argc,
                                                                     ScriptValue** args) {
        sounds.push_back({Arg(argc, args, 0), Arg(argc, args, 1), run.harness.FramesStarted() - 1});
    });
}

// A text variable of an instance, or "none".
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value out;
    script::Read(i, v.slot, *out);
    return out->Kind() == kKindString && out->GetStringText() ? out->GetStringText() : "none";
}

inline int32_t Steps(double n, double dtr) { return int32_t(std::ceil(n / dtr - 1e-9)); }

// ---------------------------------------------------------------------------
// The creation

// The boss's creation by level, life multipliers and language: lives (the
// base 140, 160 or 120 rounded after the multipliers), points, names, the
// killer's picture, boss_id, its seed, companions and first timers.
TEST(RedForestBoss, ItsCreationSetsLivesNamesCompanionsAndItsSeed) {
    runstatetest::LevelRun run;
    struct Case {
        double level, lives, artefact, lan;
        const char* want;  // lives full points
    };
    const Case cases[] = {
        {1, 1, 1, 0, "140 140 420"},   {2, 1, 1, 0, "160 160 480"}, {0, 1, 1, 0, "120 120 360"},
        {3, 1, 1, 1, "120 120 360"},   {1, 1.5, 1.1, 0, "231 231 693"}, {2, 0.003, 1, 0, "0 0 3"},
        {7, 0.01, 1, 0, "1 1 3"},
    };
    std::vector<double> seeds;
    run.harness.WatchScript(game::row::InitiateGenerator, [&seeds](CInstance* self, CInstance*, int argc,
                                                                    ScriptValue** args) {
        if (self && self->objectIndex == kBoss) seeds.push_back(Arg(argc, args, 0));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        script::Value plain, suffixed;
        {
            script::Value texts;
            script::ReadGlobal(var::lan_map.slot, *texts);
            // The language's two forms may read alike: the suffixed one is made
            // to differ, so the name shows which key it came from.
            script::Value r;
            script::Builtin(c, c, plain, builtin::ds_map_find_value, texts, "boss_name_2");
            script::Builtin(c, c, r, builtin::ds_map_replace, texts, "boss_name_2b", "warden of the b form");
            script::Builtin(c, c, suffixed, builtin::ds_map_find_value, texts, "boss_name_2b");
        }
        run.harness.Report("texts = " + std::string(plain->GetStringText() ? plain->GetStringText() : "none") + "|" +
                           (suffixed->GetStringText() ? suffixed->GetStringText() : "none"));
        int32_t k = 0;
        for (const Case& cs : cases) {
            const std::string n = "case " + Num(k++);
            SetGlobal(var::current_boss_level, cs.level);
            SetGlobal(var::mp_enemies_lives, cs.lives);
            SetGlobal(var::artefact_mp_enemies_lives, cs.artefact);
            SetGlobal(var::lan_number, cs.lan);
            SetGlobal(var::loop_number, k);
            SetGlobal(var::world_number, 3);
            seeds.clear();
            const double id = Make(c, kBoss, kBossX, kBossY);
            CInstance* b = Find(id);
            if (!b) return run.harness.Report(n + " = no boss");
            run.harness.Report(n + " = " + Num(Get(b, var::boss_lives)) + " " + Num(Get(b, var::boss_lives_full)) +
                               " " + Num(Get(b, var::enemy_points)));
            run.harness.Report(n + " seed = " + (seeds.size() == 1 ? Num(seeds[0]) : "calls " + Num(seeds.size())));
            run.harness.Report(n + " level = " + Num(Get(b, var::boss_level)) + " bar " +
                               Num(Get(b, var::boss_life_bar)) + " " + Num(Get(b, var::life_bar_y)));
            run.harness.Report(n + " name = " + TextOf(b, var::show_name) + "|" +
                               TextOf(b, var::show_name2));
            run.harness.Report(n + " boss id = " + Num(GetGlobal(var::boss_id) == id));
            // Companions: the shadow a pixel below, 40 crystals on the boss,
            // the indicator, the spinning sound looping.
            CInstance* shadow = Live(Get(b, var::shadow));
            std::set<double> crystals;
            int32_t onBoss = 0;
            for (int32_t i = 0; i < 5; ++i)
                for (int32_t j = 0; j < 8; ++j) {
                    const double cid = Get(b, var::crystal, script::Element(i, j));
                    CInstance* cr = Live(cid);
                    if (cr && cr->objectIndex == kCrystal) crystals.insert(cid);
                    onBoss += cr && Get(cr, var::x) == kBossX && Get(cr, var::y) == kBossY;
                }
            CInstance* ind = Live(Get(b, var::indicator));
            CInstance* sound = Live(Get(b, var::spinning_crystals_sound));
            run.harness.Report(n + " companions = shadow " +
                               (shadow && shadow->objectIndex == kShadow ? Num(Get(shadow, var::y) - kBossY) : "none") +
                               " crystals " + Num(double(crystals.size())) + " on boss " + Num(onBoss) + " indicator " +
                               Num(ind && ind->objectIndex == kIndicator) + " sound loop " +
                               (sound ? Num(Get(sound, var::loop)) : "none"));
            const double wait = Get(b, var::delta_alarm, 0);
            run.harness.Report(n + " start = state " + Num(Get(b, var::state) == kAppear) + " sprite " +
                               Num(Get(b, var::sprite_index)) + " speed " + Num(Get(b, var::delta_image_speed)) +
                               " depth " + Num(Get(b, var::depth) + kBossY) + " wait " +
                               Num(wait >= 60 && wait <= 120 && wait == std::round(wait)) + " alarms " +
                               Num(Get(b, var::delta_alarms)) + " hurtable " + Num(Get(b, var::can_take_damage)) +
                               " killer " + Num(Get(b, var::killed_by)) + " picture " + Num(Get(b, var::show_sprite)));
            for (int32_t object : {kBoss, kShadow, kCrystal, kCrystalShadow, kIndicator})
                gametest::DestroyAll(c, object);
        }
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    const std::string texts = Text(lines, "texts");
    const std::string plain = texts.substr(0, texts.find('|')), suffixed = texts.substr(texts.find('|') + 1);
    ASSERT_NE(plain, "none");
    ASSERT_EQ(suffixed, "warden of the b form");
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string n = "case " + Num(double(k));
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n), cases[k].want);
        EXPECT_EQ(Text(lines, n + " seed"), Num((double(k) + 1) * 10000 + 300));
        EXPECT_EQ(Text(lines, n + " name"), (cases[k].lan == 1 ? suffixed : plain) + "|" + plain);
        EXPECT_EQ(Text(lines, n + " boss id"), "1");
        EXPECT_EQ(Text(lines, n + " companions"), "shadow 1 crystals 40 on boss 40 indicator 1 sound loop 1");
        EXPECT_EQ(Text(lines, n + " start"),
                  "state 1 sprite 2174 speed 0 depth -15 wait 1 alarms 5 hurtable 0 killer -1 picture 3373");
    }
    EXPECT_EQ(Text(lines, "case 0 level"), "1 bar 1 20");
    EXPECT_EQ(Text(lines, "case 5 level"), "2 bar 0 20");  // no lives: nothing to measure the bar by
}

// ---------------------------------------------------------------------------
// The entrance

// From the arena's placement: Alarm 0 after its 1 to 2 s rumbles, Alarm 4
// 1.4 s later lets the rise play (held on frame 0 till then); at frame 1
// the music is asked for once with shards and smoke; the rise's end makes
// the boss idle, Alarm 1 18 steps later checks the gate every 0.5 s until
// enemies are free, then the attack state makes its first choice.
inline std::map<std::string, std::string> EntranceRun(double dtr, int32_t pauseFrom, int32_t pauseLen,
                                                      double level) {
    runstatetest::LevelRun run;
    AtDtr(run, dtr);
    struct Seen {
        CInstance* boss = nullptr;
        int32_t created = -1, shown = -1, idle = -1, attack = -1, chosen = -1;
        double wait0 = -1;
        std::vector<int32_t> alarm0, alarm4, alarm1;
        std::vector<Sound> sounds;
        bool heldOnZero = true, musicOnce = true;
        double shards = -1, smoke = -1, music = -1, speedAfter4 = -1, canAppear = -1;
        double idleSprite = -1, idleSpeed = -1, firstSprite = -1, firstType = -1, indicatorOn = -1;
        int32_t musicAsks = 0;
    };
    Seen seen;
    WatchSounds(run, seen.sounds);
    const auto alarmWatch = [&run, &seen](std::vector<int32_t>& into) {
        return [&run, &seen, &into](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self == seen.boss) into.push_back(run.harness.FramesStarted() - 1);
        };
    };
    run.harness.WatchScript(game::row::RedForestBossAlarm0, alarmWatch(seen.alarm0));
    run.harness.WatchScript(game::row::RedForestBossAlarm4, alarmWatch(seen.alarm4));
    run.harness.WatchScript(game::row::RedForestBossAlarm1, alarmWatch(seen.alarm1));
    run.harness.WatchEvent(game::event::o_smoke_Create_0, [&seen](CInstance*, CInstance*) {
        // The music is asked for before the smoke comes.
        if (seen.boss && seen.music < 0 && Get(seen.boss, var::boss_music_playing) == 1)
            seen.music = GetGlobal(var::change_music);
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        SetGlobal(var::free_enemies, 0);
        SetGlobal(var::current_boss_level, level);
        Aside(run.PlayerIn(0));
        PlaceArena(c);
        seen.boss = TheBoss();
        // The layouts place it inside a step, whose End Step stops its
        // animation before any frame can advance it; here it comes before one.
        if (seen.boss) Set(seen.boss, var::image_speed, 0);
        seen.created = frame;
        if (seen.boss) seen.wait0 = Get(seen.boss, var::delta_alarm, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= pauseFrom && frame < pauseFrom + pauseLen ? 1 : 0);
        Aside(run.PlayerIn(0));
        // Enemies are let free after the gate has been found shut twice.
        if (seen.alarm1.size() >= 2) SetGlobal(var::free_enemies, 1);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* b = seen.boss;
        if (!b || !Live(b->id)) return;
        if (seen.alarm4.empty() && Get(b, var::image_index) != 0) seen.heldOnZero = false;
        if (!seen.alarm4.empty() && seen.speedAfter4 < 0) {
            seen.speedAfter4 = Get(b, var::delta_image_speed);
            seen.canAppear = Get(b, var::can_appear);
        }
        if (seen.shown < 0 && Get(b, var::boss_music_playing) == 1) {
            seen.shown = frame;
            seen.shards = MadeIn(run.harness, kCrystalPart, frame);
            seen.smoke = MadeIn(run.harness, kSmoke, frame);
        } else if (seen.shown >= 0 && frame > seen.shown) {
            if (MadeIn(run.harness, kCrystalPart, frame) > 0) seen.musicOnce = false;
        }
        if (seen.idle < 0 && Get(b, var::state) == kIdle) {
            seen.idle = frame;
            seen.idleSprite = Get(b, var::sprite_index);
            seen.idleSpeed = Get(b, var::delta_image_speed);
        }
        if (seen.attack < 0 && Get(b, var::state) == kAttack) seen.attack = frame;
        if (seen.chosen < 0 && Get(b, var::attack_type_selected) == 1) {
            seen.chosen = frame;
            seen.firstSprite = Get(b, var::sprite_index);
            seen.firstType = Get(b, var::attack_type);
            seen.indicatorOn = GetOf(int32_t(Get(b, var::indicator)), var::on);
        }
    };
    const int32_t frames = int32_t(std::ceil(480 / dtr)) + pauseLen;
    std::map<std::string, std::string> lines;
    // What the run saw is read in its own process, at its last frame.
    const auto finish = [&] {
        const auto first = [](const std::vector<int32_t>& v) { return v.empty() ? -1 : v[0]; };
        lines["wait"] = Num(seen.wait0 >= 60 && seen.wait0 <= 120);
        // Alarm 0 counts from the step it was set in; the paused frames count nothing.
        lines["alarm 0"] = Num(first(seen.alarm0) - seen.created - Steps(seen.wait0, dtr)) + " times " +
                           Num(double(seen.alarm0.size()));
        lines["rumble"] = Sounds(seen.sounds, {265}, first(seen.alarm0));
        // Alarm 4 is set inside the alarm loop before its own entry is counted.
        lines["alarm 4"] = Num(first(seen.alarm4) - first(seen.alarm0)) + " held " + Num(seen.heldOnZero) + " speed " +
                           Num(seen.speedAfter4) + " appear " + Num(seen.canAppear);
        lines["shown"] = Num(seen.shown > first(seen.alarm4)) + " music " + Num(seen.music) + " shards " +
                         Num(seen.shards >= 13 && seen.shards <= 17) + " smoke " +
                         Num(seen.smoke >= 10 && seen.smoke <= 12) + " once " + Num(seen.musicOnce);
        lines["idle"] =
            Num(seen.idle > seen.shown) + " sprite " + Num(seen.idleSprite) + " speed " + Num(seen.idleSpeed);
        std::string gaps;
        int32_t last = seen.idle;
        for (int32_t f : seen.alarm1) {
            gaps += Num(f - last) + " ";
            last = f;
        }
        lines["alarm 1"] = gaps;
        lines["attack"] = Num(seen.attack - (seen.alarm1.empty() ? 0 : seen.alarm1.back())) + " chosen " +
                          Num(seen.chosen - seen.attack) + " sprite " + Num(seen.firstSprite) + " type " +
                          Num(seen.firstType) + " indicator " + Num(seen.indicatorOn);
    };
    const auto inner = run.afterStep;
    run.afterStep = [&, inner](int32_t frame, CInstance* c) {
        if (inner) inner(frame, c);
        if (frame != frames - 1) return;
        finish();
        for (const auto& [key, value] : lines) run.harness.Report(key + " = " + value);
    };
    return controllerstep::Lines(run.Run(frames));
}

inline void ExpectEntrance(const std::map<std::string, std::string>& lines, double dtr, int32_t paused) {
    EXPECT_EQ(Text(lines, "wait"), "1");
    EXPECT_EQ(Text(lines, "alarm 0"), Num(-1 + paused) + " times 1");
    EXPECT_EQ(Text(lines, "rumble"), "265@0 prio 15;");
    EXPECT_EQ(Text(lines, "alarm 4"), Num(Steps(84, dtr) - 1) + " held 1 speed 0.1 appear 1");
    EXPECT_EQ(Text(lines, "shown"), "1 music 1 shards 1 smoke 1 once 1");
    EXPECT_EQ(Text(lines, "idle"), "1 sprite 2173 speed 0.1");
    // 18 steps from the rise's end, then every 30 while the gate is shut.
    const std::string wait = Num(Steps(18, dtr) - 1), again = Num(Steps(30, dtr));
    EXPECT_EQ(Text(lines, "alarm 1"), wait + " " + again + " " + again + " ");
    // The gate opens in the alarm loop, after the step: the attack chooses in the next step.
    EXPECT_EQ(Text(lines, "attack"), "0 chosen 1 sprite 2175 type 0 indicator 1");
}

TEST(RedForestBoss, TheEntranceRunsFromTheRumbleToTheFirstAttack) { ExpectEntrance(EntranceRun(1, -1, 0, 0), 1, 0); }
TEST(RedForestBoss, TheEntranceRunsByTheFrameTime) { ExpectEntrance(EntranceRun(2, -1, 0, 0), 2, 0); }
TEST(RedForestBoss, APausedBossHoldsItsRumble) { ExpectEntrance(EntranceRun(1, 20, 25, 0), 1, 25); }


// ---------------------------------------------------------------------------
// The defeat

// The Steam library as a test sets it: initialised or not, and what was set.
inline double g_steam = 0;
inline std::vector<std::string> g_achievements;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// One defeat: both players (unhurt, lives, maximum, rubies), the buckets,
// the boss's level, who dealt the killing hit, the run, Steam, the seed.
struct RewardCase {
    const char* name;
    double unhurt[2], lives[2], max[2], rubies[2];
    double buckets, level;
    int32_t killer;  // a player's slot; -3 an instance that is gone
    double run, steam, seed;
    const char* want;  // lives max | icons | ace berserk | daily score | achievements
    double factor;     // the level's loot factor
    double items;      // item and artefact chance
};

// Alarm 3 on a boss made as the arena makes it, with rocks in flight and
// stuck: what it leaves, clears and hands out.
TEST(RedForestBoss, TheDefeatLeavesRemainsClearsTheFightAndRewardsTheUnhurt) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    const RewardCase cases[] = {
        // One hurt: the other gets its rubies (10 + 5 is berserk); no ace; the
        // killer's 420 points count twice in the daily run.
        {"hurt", {1, 0}, {1, 1}, {10, 3}, {5, 4}, 2, 1, 0, 2, 1, 7,
         "15 3 | 0 2626 0 240 0; | 0 1 | 940 | ach_berserk ach_scrag_in_the_pile ", 1.25, 100},
        // Nobody hurt: 97 + 3 stops at 99 (berserk), the dead player gets no
        // rubies; two buckets double the items; their icons go to both players.
        {"flawless", {1, 1}, {1, 0}, {97, 5}, {3, 3}, 2, 2, 1, 0, 1, 7,
         "99 5 | 0 2626 0 240 0; 0 2650 0 240 0; 1 2650 0 240 0; | 1 1 | 100 | "
         "ach_berserk ach_ace ach_scrag_in_the_pile ",
         1.5, 200},
        // A killer that is gone scores nothing; without Steam no achievement.
        {"gone", {1, 1}, {1, 1}, {2, 2}, {0, 0}, 0, 0, -3, 2, 0, 7, "2 2 |  | 1 0 | 100 | ", 1, 100},
        {"again", {1, 0}, {1, 1}, {10, 3}, {5, 4}, 2, 1, 0, 2, 1, 7,
         "15 3 | 0 2626 0 240 0; | 0 1 | 940 | ach_berserk ach_scrag_in_the_pile ", 1.25, 100},
        {"otherseed", {1, 0}, {1, 1}, {10, 3}, {5, 4}, 2, 1, 0, 2, 1, 12345,
         "15 3 | 0 2626 0 240 0; | 0 1 | 940 | ach_berserk ach_scrag_in_the_pile ", 1.25, 100},
    };
    struct Calls {
        bool on = false;
        std::vector<std::string> loot, icons, plays;
        int32_t ace = 0, berserk = 0;
        bool bossLiveAtLoot = true;
    } calls;
    run.harness.beforeFirstRoom = [] {
        controllerstep::Replace("steam_initialised", SteamUp);
        controllerstep::Replace("steam_set_achievement", Achieve);
    };
    const auto args = [](int argc, ScriptValue** a, std::initializer_list<int> which) {
        std::string s;
        for (int i : which) s += (s.empty() ? "" : " ") + Num(Arg(argc, a, i));
        return s;
    };
    run.harness.WatchScript(game::row::DropLoot, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (!calls.on) return;
        const int kind = argc > 6 && a[6] ? a[6]->Kind() : kKindReal;
        calls.loot.push_back(args(argc, a, {0, 1, 2, 3, 4, 5}) + " " +
                             (kind == kKindUndefined || kind == kKindUnset ? "any" : "set") + " " +
                             args(argc, a, {7}) + " " + Num(Arg(argc, a, 8) - kBossX) + " " +
                             Num(Arg(argc, a, 9) - kBossY) + " " + args(argc, a, {10}));
        calls.bossLiveAtLoot = Count(kBoss) > 0;
    });
    run.harness.WatchScript(game::row::SendToItemsEffect, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (calls.on) calls.icons.push_back(args(argc, a, {0, 1, 2, 3, 4}));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (calls.on) calls.plays.push_back(args(argc, a, {0, 1, 2, 3}));
    });
    run.harness.WatchScript(game::row::AchievementSetAce, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (calls.on) ++calls.ace;
    });
    run.harness.WatchScript(game::row::AchievementSetBerserk, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (calls.on) ++calls.berserk;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 3, script::Element(row, column));
        for (const RewardCase& rc : cases) {
            const std::string n = rc.name;
            for (int32_t object : {kBoss, kCrystal, kCrystalShadow, kCrystalPart, kEndPart, kAshes, kAshesShadow,
                                   kSmoke, kProjectile, kStuck, kShadow, kIndicator})
                gametest::DestroyAll(c, object);
            for (int32_t slot = 0; slot < 2; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) return run.harness.Report(n + " = no players");
                Aside(p);
                Set(p, var::no_damage_with_boss, rc.unhurt[slot]);
                Set(p, var::player_lives, rc.lives[slot]);
                Set(p, var::player_lives_max, rc.max[slot]);
                Set(p, var::story_id, slot);
                SetGlobal(var::inv_ruby, rc.rubies[slot], slot);
                script::SetOf(kController, var::daily_mp, slot + 2, slot);
            }
            SetGlobal(var::inv_bucket, rc.buckets);
            SetGlobal(var::run, rc.run);
            SetGlobal(var::drm_free, 0);
            gametest::SetSeed(int64_t(rc.seed));
            SetGlobal(var::loop_number, 1);
            SetGlobal(var::world_number, 3);
            SetGlobal(var::current_boss_level, rc.level);
            SetGlobal(var::mp_enemies_lives, 1);
            SetGlobal(var::artefact_mp_enemies_lives, 1);
            g_steam = rc.steam;
            g_achievements.clear();
            script::SetOf(kController, var::daily_score, 100);
            const double kills = GetOf(kController, var::col_boss, script::Element(1, 2));
            const double others = GetOf(kController, var::col_boss, script::Element(1, 0)) +
                                  GetOf(kController, var::col_boss, script::Element(1, 1));
            const double id = Make(c, kBoss, kBossX, kBossY);
            CInstance* b = Find(id);
            if (!b) return run.harness.Report(n + " = no boss");
            double killer = -1;
            if (rc.killer >= 0) killer = run.PlayerIn(rc.killer)->id;
            if (rc.killer == -3) {
                killer = Make(c, kAshes, 0, 0);
                gametest::Destroy(c, killer);
            }
            Set(b, var::killed_by, killer);
            const double shadow = Get(b, var::shadow);
            for (int32_t k = 0; k < 2; ++k) {
                Make(c, kProjectile, kBossX, kBossY - 20, -300);
                Make(c, kStuck, 100 + 40 * k, 200, -200);
            }
            const int32_t crystalShadows = Count(kCrystalShadow);
            const double depth = Get(b, var::depth);
            const int32_t parts0 = Made(run.harness, kCrystalPart), ends0 = Made(run.harness, kEndPart);
            calls = Calls{};
            calls.on = true;
            script::Value r;
            script::Script(b, b, r, game::row::RedForestBossAlarm3);
            calls.on = false;
            const int32_t parts = Made(run.harness, kCrystalPart) - parts0, ends = Made(run.harness, kEndPart) - ends0,
                          smoke = SmokeAbout(kBossX, kBossY - 18);
            run.harness.Report(n + " remains = shards " + Num(parts >= 20 && parts <= 30) + " ends " +
                               Num(ends >= 15 && ends <= 20) + " smoke " + Num(smoke >= 10 && smoke <= 12) +
                               " ashes " + Num(Count(kAshes)) + " " + Num(Count(kAshesShadow)));
            CInstance* ashes = gametest::First(kAshes);
            CInstance* ashesShadow = gametest::First(kAshesShadow);
            run.harness.Report(n + " ashes depth = " + (ashes ? Num(Get(ashes, var::depth) - depth) : "none") + " " +
                               (ashesShadow ? Num(Get(ashesShadow, var::depth)) : "none"));
            run.harness.Report(n + " cleared = boss " + Num(Count(kBoss)) + " shadow " + Num(Live(shadow) != nullptr) +
                               " crystals " + Num(Count(kCrystal)) + " rocks " + Num(Count(kProjectile)) +
                               " stuck " + Num(Count(kStuck)) + " crystal shadows kept " +
                               Num(Count(kCrystalShadow) == crystalShadows));
            std::string maxes, icons, plays, achievements;
            for (int32_t slot = 0; slot < 2; ++slot)
                maxes += (slot ? " " : "") + Num(Get(run.PlayerIn(slot), var::player_lives_max));
            for (const std::string& i : calls.icons) icons += (icons.empty() ? "" : " ") + i + ";";
            for (const std::string& a : g_achievements) achievements += a + " ";
            // The stuck rocks' own sounds as they go are theirs.
            for (const std::string& p : calls.plays)
                if (p.rfind("264 ", 0) == 0) plays += p + "; ";
            run.harness.Report(n + " rewards = " + maxes + " | " + icons + " | " + Num(calls.ace) + " " +
                               Num(calls.berserk) + " | " + Num(GetOf(kController, var::daily_score)) + " | " +
                               achievements);
            run.harness.Report(n + " loot = " +
                               (calls.loot.size() == 1 ? calls.loot[0] : "calls " + Num(double(calls.loot.size()))));
            run.harness.Report(n + " after = live " + Num(calls.bossLiveAtLoot) + " kills " +
                               Num(GetOf(kController, var::col_boss, script::Element(1, 2)) - kills) + " others " +
                               Num(GetOf(kController, var::col_boss, script::Element(1, 0)) +
                                   GetOf(kController, var::col_boss, script::Element(1, 1)) - others) +
                               " fade " + Num(GetGlobal(var::music_fade_out)) + " shake " +
                               Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)) + " sound " + plays);
            SetGlobal(var::music_fade_out, 0);
        }
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    std::map<std::string, std::pair<double, double>> drawn;
    for (const RewardCase& rc : cases) {
        const std::string n = rc.name;
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n + " remains"), "shards 1 ends 1 smoke 1 ashes 1 1");
        EXPECT_EQ(Text(lines, n + " ashes depth"), "12 0");
        EXPECT_EQ(Text(lines, n + " cleared"), "boss 0 shadow 0 crystals 0 rocks 0 stuck 0 crystal shadows kept 1");
        EXPECT_EQ(Text(lines, n + " rewards"), rc.want);
        EXPECT_EQ(Text(lines, n + " after"), "live 0 kills 1 others 0 fade 1 shake 7 0.2 sound 264 15 0 -1; ");
        double coins = 0, keys = 0, hearts = 0, items = 0, artefacts = 0, abilities = 0, spd = 0, dx = 99, dy = 99,
               by = 0;
        char dir[8] = {};
        const std::string loot = Text(lines, n + " loot");
        ASSERT_EQ(std::sscanf(loot.c_str(), "%lf %lf %lf %lf %lf %lf %7s %lf %lf %lf %lf", &coins, &keys, &hearts,
                              &items, &artefacts, &abilities, dir, &spd, &dx, &dy, &by),
                  11)
            << loot;
        const double c = coins / rc.factor, h = hearts / rc.factor;
        EXPECT_NEAR(c, std::round(c), 1e-9);
        EXPECT_TRUE(c >= 20 && c <= 500) << c;
        EXPECT_NEAR(h, std::round(h), 1e-9);
        EXPECT_TRUE(h >= 50 && h <= 200) << h;
        EXPECT_DOUBLE_EQ(keys, 30 * rc.factor);
        EXPECT_EQ(items, rc.items);
        EXPECT_EQ(artefacts, rc.items);
        EXPECT_EQ(abilities, 100);
        EXPECT_EQ(std::string(dir), "any");
        EXPECT_EQ(spd, 3.5);
        EXPECT_TRUE(dx >= -10 && dx <= 10 && dy >= -5 && dy <= 5) << loot;
        EXPECT_EQ(by, -1);
        drawn[n] = {c, h};
    }
    // The boss's seeded stream: the same seed draws the same loot, another another.
    EXPECT_EQ(drawn["hurt"], drawn["again"]);
    EXPECT_NE(drawn["hurt"], drawn["otherseed"]);
}

// ---------------------------------------------------------------------------
// The attacks in the arena

// What the boss and the outer crystal of line 0 show after a step.
struct Snap {
    double state = -1, sprite = -1, index = -1, cycle = -1, type = -1, spd = -1, angle = -1, back = -1, end = -1;
    double hurtable = -1, volume = -1, visible = -1, cx = 0, cy = 0, dist = 0, line0 = 0, alarm1 = -1, alarm2 = -1;
    double throws = -1, lives = -1, died = -1, barY = -1, barGone = -1, depth = 0;
    int32_t rocks = 0, puffs = 0;
};
inline Snap Take(const gameharness::GameHarness& h, CInstance* b, int32_t frame) {
    Snap s;
    s.state = Get(b, var::state);
    s.sprite = Get(b, var::sprite_index);
    s.index = Get(b, var::image_index);
    s.cycle = Get(b, var::attack_cycle);
    s.type = Get(b, var::attack_type);
    s.spd = Get(b, var::crystal_spd);
    s.angle = Get(b, var::crystal_angle_spd);
    s.back = Get(b, var::crystal_get_back);
    s.end = Get(b, var::attack_end);
    s.hurtable = Get(b, var::can_take_damage);
    s.volume = Get(b, var::spin_sound_volume);
    s.line0 = Get(b, var::line_angle, 0);
    s.alarm1 = Get(b, var::delta_alarm, 1);
    s.alarm2 = Get(b, var::delta_alarm, 2);
    s.throws = Get(b, var::throw_count);
    s.lives = Get(b, var::boss_lives);
    s.died = Get(b, var::boss_died);
    s.barY = Get(b, var::life_bar_y);
    s.barGone = Get(b, var::life_bar_invisible);
    s.depth = Get(b, var::depth);
    if (CInstance* c = Live(Get(b, var::crystal, script::Element(0, 7)))) {
        s.visible = Get(c, var::visible);
        s.cx = Get(c, var::x);
        s.cy = Get(c, var::y);
        s.dist = std::hypot(s.cx - kBossX, s.cy - kBossY);
    }
    s.rocks = MadeIn(h, kProjectile, frame);
    s.puffs = MadeIn(h, kSmokeSmall, frame);
    return s;
}

// The arena's boss put straight into its wait with the gate open: the
// rumble and the rise are the entrance's own test.
inline CInstance* SkipTheRise(CInstance* c, double level) {
    SetGlobal(var::free_enemies, 1);
    SetGlobal(var::current_boss_level, level);
    SetGlobal(var::world_number, 2);
    PlaceArena(c);
    CInstance* b = TheBoss();
    if (!b) return nullptr;
    Set(b, var::image_speed, 0);
    Set(b, var::state, kIdle);
    Set(b, var::sprite_index, game::sprite::s_redforest_boss_common_idle);
    Set(b, var::delta_image_speed, 0.1);
    Set(b, var::delta_alarm, 0, 0);
    Set(b, var::delta_alarm, 2, 1);
    return b;
}

inline bool Near(double a, double b, double tol = 1e-6) { return std::fabs(a - b) <= tol; }

// A crystal attack from the gate to its close, then a throw of three rocks,
// the wait it earns and the next crystal attack; the spin is cut to 40
// steps once its timer has been read, and paused for a while when asked.
inline std::map<std::string, std::string> AttackRun(double dtr, int32_t pauseLen) {
    runstatetest::LevelRun run;
    AtDtr(run, dtr);
    CInstance* boss = nullptr;
    std::map<int32_t, Snap> snaps;
    std::vector<Sound> sounds;
    WatchSounds(run, sounds);
    int32_t spinFrom = -1;
    double spinTimer = -1;
    std::string aim = "none", armed = "none";
    // The indicator as the lines are laid out, before its own step shrinks it.
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (self != boss || Arg(argc, a, 0) != 266 || armed != "none") return;
        CInstance* ind = Live(Get(boss, var::indicator));
        armed = ind ? Num(Get(ind, var::size) == Get(ind, var::size_max) && Get(ind, var::size_max) > 0) : "gone";
    });
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        boss = SkipTheRise(c, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        Aside(run.PlayerIn(0));
        const bool paused = spinFrom >= 0 && frame >= spinFrom + 5 && frame < spinFrom + 5 + pauseLen;
        SetGlobal(var::paused, paused ? 1 : 0);
        if (boss && spinFrom >= 0 && frame == spinFrom + 1) Set(boss, var::delta_alarm, 40, 2);
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (!boss || !Live(boss->id)) return;
        const Snap s = Take(run.harness, boss, frame);
        const Snap* before = snaps.count(frame - 1) ? &snaps[frame - 1] : nullptr;
        if (before && before->sprite != game::sprite::s_redforest_boss_common_crystals_open &&
            s.sprite == game::sprite::s_redforest_boss_common_crystals_open) {
            // The lines: one at the player (4 px below its origin), never line 0.
            CInstance* p = run.PlayerIn(0);
            const double to = script::BuiltinReal(c, c, builtin::point_direction, kBossX, kBossY, Get(p, var::x),
                                                  Get(p, var::y) + 4);
            std::string at;
            for (int32_t i = 0; i < 5; ++i) {
                const double a = Get(boss, var::line_angle, i);
                const double want = std::fmod(Get(boss, var::start_angle) + 72 * i, 360.0);
                if (!Near(a, want)) at += "wrong" + Num(i);
                if (Near(std::remainder(a - to, 360.0), 0)) at += Num(i);
            }
            CInstance* ind = Live(Get(boss, var::indicator));
            aim = "line " + (at == "1" || at == "2" || at == "3" || at == "4" ? std::string("one") : at) +
                  " indicator " +
                  (ind ? Num(Get(ind, var::dir) == Get(boss, var::start_angle)) + " " + Num(Get(ind, var::on)) + " " +
                             armed + " " + Num(Get(ind, var::visible))
                       : "none");
        }
        if (spinFrom < 0 && s.cycle == 2) {
            spinFrom = frame;
            spinTimer = s.alarm2;
        }
        snaps[frame] = s;
    };
    const int32_t frames = int32_t(std::ceil(800 / dtr)) + pauseLen;
    std::map<std::string, std::string> lines;
    // What the run saw is read in its own process, at its last frame.
    const auto finish = [&] {
        lines["aim"] = aim;
        // The phases in order, each by its first frame.
        const auto firstWhere = [&snaps](int32_t from, auto&& test) {
            for (auto it = snaps.lower_bound(from); it != snaps.end(); ++it)
                if (test(it->second)) return it->first;
            return -1;
        };
        const int32_t chosen = firstWhere(
            0, [](const Snap& s) { return s.sprite == game::sprite::s_redforest_boss_common_crystals_open; });
        const int32_t out = firstWhere(
            chosen, [](const Snap& s) { return s.sprite == game::sprite::s_redforest_boss_common_crystals_loop; });
        const int32_t spin = firstWhere(out, [](const Snap& s) { return s.cycle == 2; });
        const int32_t slow = firstWhere(spin, [](const Snap& s) { return s.cycle == 3; });
        const int32_t back = firstWhere(slow, [](const Snap& s) { return s.back == 1; });
        const int32_t ended = firstWhere(back, [](const Snap& s) { return s.end == 1; });
        const int32_t idle = firstWhere(ended, [](const Snap& s) { return s.state == kIdle; });
        const int32_t thrown = firstWhere(idle, [](const Snap& s) { return s.state == kAttack; });
        const int32_t loops =
            firstWhere(thrown, [](const Snap& s) { return s.sprite == game::sprite::s_redforest_boss_common_throw; });
        const int32_t closing = firstWhere(
            loops, [](const Snap& s) { return s.sprite == game::sprite::s_redforest_boss_common_throw_close; });
        const int32_t idle2 = firstWhere(closing, [](const Snap& s) { return s.state == kIdle; });
        const int32_t next = firstWhere(idle2, [](const Snap& s) { return s.state == kAttack; });
        lines["phases"] = Num(chosen > 0) + Num(out > chosen) + Num(spin > out) + Num(slow > spin) + Num(back > slow) +
                          Num(ended > back) + Num(idle > ended) + Num(thrown > idle) + Num(loops > thrown) +
                          Num(closing > loops) + Num(idle2 > closing) + Num(next > idle2);
        if (next < 0) return;
        lines["chosen"] = "type " + Num(snaps[chosen].type) + " hurtable " + Num(snaps[chosen].hurtable) + " visible " +
                          Num(snaps[chosen].visible) + " " + Sounds(sounds, {266}, chosen);
        lines["out"] = "cycle " + Num(snaps[out].cycle) + " hurtable " + Num(snaps[out].hurtable) + " visible " +
                       Num(snaps[out].visible) + " " + Sounds(sounds, {267}, out);
        // The spinning sound fades in by 0.05 a step to exactly 1.
        const int32_t loud = firstWhere(out, [](const Snap& s) { return s.volume == 1; });
        lines["fade in"] = Num(loud - out);
        // Drawn nearer the front while the crystals are out than in its other poses.
        lines["depth"] = Num(snaps[out + 1].depth + kBossY) + " " + Num(snaps[chosen].depth + kBossY);
        // Flying out: the outer crystal moves 4.8 x crystal_spd x dtr along its
        // line, and the speed falls by 0.95^dtr to its floor 0.1.
        std::string fly = "ok";
        for (int32_t f = out + 1; f < spin; ++f) {
            if (!snaps.count(f) || !snaps.count(f - 1)) continue;
            const Snap &a = snaps[f - 1], &b = snaps[f];
            if (b.cycle != 1) continue;
            const double step = 4.8 * a.spd * dtr, rad = a.line0 * M_PI / 180;
            if (!Near(b.cx - a.cx, step * std::cos(rad), 1e-4) || !Near(b.cy - a.cy, -step * std::sin(rad), 1e-4))
                fly = "moved wrong at " + Num(f - out);
            const double want = std::max(a.spd * std::pow(0.95, dtr), 0.1);
            if (a.spd > 0.1 && !Near(b.spd, want)) fly = "speed wrong at " + Num(f - out);
            if (b.dist > 110 + 1e-6) fly = "past 110 at " + Num(f - out);
        }
        lines["fly"] = fly;
        // The boss's alarms have counted this step down before the look.
        const double timer = spinTimer + dtr;
        lines["spin timer"] = Num(timer >= 180 && timer <= 300 && timer == std::round(timer));
        // Spinning: the outer crystal keeps its distance; the turn speeds up by
        // 1.05^dtr and jumps to its top speed once it would reach 1.
        std::string spun = "ok";
        for (int32_t f = spin + 2; f < slow; ++f) {
            if (!snaps.count(f) || !snaps.count(f - 1)) continue;
            const Snap &a = snaps[f - 1], &b = snaps[f];
            if (!Near(b.dist, snaps[spin + 1].dist, 1e-4)) spun = "drifted at " + Num(f - spin);
            const bool held = b.cx == a.cx && b.cy == a.cy && b.angle == a.angle;
            if (held) continue;  // paused
            const double up = a.angle * std::pow(1.05, dtr);
            if (!Near(b.angle, up < 1 ? up : 1)) spun = "turn wrong at " + Num(f - spin);
        }
        lines["spin"] = spun;
        int32_t heldFrames = 0;
        for (int32_t f = spin + 2; f < slow; ++f)
            if (snaps.count(f) && snaps.count(f - 1) && snaps[f].cx == snaps[f - 1].cx &&
                snaps[f].cy == snaps[f - 1].cy)
                ++heldFrames;
        lines["spin length"] = Num(slow - spin - Steps(40, dtr)) + " held " + Num(heldFrames);
        // Slowing: by 0.97^dtr until it would reach 0.1; then the way back.
        std::string slowed = "ok";
        for (int32_t f = slow + 1; f < back; ++f) {
            const Snap &a = snaps[f - 1], &b = snaps[f];
            if (!Near(b.angle, a.angle * std::pow(0.97, dtr))) slowed = "wrong at " + Num(f - slow);
        }
        lines["slow"] = slowed + " floor " + Num(snaps[back].angle) + " " + Sounds(sounds, {269}, back);
        const int32_t quiet = firstWhere(back, [](const Snap& s) { return s.volume == 0; });
        lines["fade out"] = Num(quiet - back);
        std::string home = "ok";
        for (int32_t f = back + 1; f < ended; ++f) {
            const Snap &a = snaps[f - 1], &b = snaps[f];
            if (!Near(b.spd, std::min(a.spd * std::pow(1.1, dtr), 1.0), 1e-5))
                home = "speed wrong at " + Num(f - back) + ": " + Num(a.spd) + " to " + Num(b.spd);
            if (!(b.dist < a.dist)) home = "not closer at " + Num(f - back);
        }
        lines["back"] = home;
        const Snap& e = snaps[ended];
        lines["end"] = "sprite " + Num(e.sprite) + " visible " + Num(e.visible) + " hurtable " + Num(e.hurtable) +
                       " near " + Num(e.dist < 20) + " smoke " +
                       Num(MadeIn(run.harness, kSmoke, ended) >= 8 && MadeIn(run.harness, kSmoke, ended) <= 12);
        // The closing's end: idle, the next choice 18 steps on (a throw).
        lines["idle"] = "sprite " + Num(snaps[idle].sprite) + " alarm " + Num(snaps[idle].alarm1) + " reset " +
                        Num(snaps[idle].cycle == 0 && snaps[idle].end == 0 && snaps[idle].spd == 1 &&
                            snaps[idle].angle == 0.1 && snaps[idle].back == 0 && snaps[idle].throws == 3);
        const Snap& throwing = snaps[thrown + 1];
        lines["throw"] =
            "type " + Num(throwing.type) + " sprite " + Num(throwing.sprite) + " count " + Num(throwing.throws);
        std::string rocks;
        int32_t made = 0, puffsOk = 1;
        for (int32_t f = thrown; f <= idle2; ++f) {
            if (!snaps.count(f) || snaps[f].rocks == 0) continue;
            made += snaps[f].rocks;
            // Frames counted as the runtime compares them, within 1e-5.
            rocks += Num(snaps[f].sprite) + "@" + Num(std::floor(snaps[f].index + 1e-5)) + " ";
            if (snaps[f].puffs < 3 || snaps[f].puffs > 4) puffsOk = 0;
        }
        lines["rocks"] = Num(made) + ": " + rocks + "puffs " + Num(puffsOk) + " sounds " +
                         Num(double(std::count_if(sounds.begin(), sounds.end(), [&](const Sound& s) {
                             return s.frame >= thrown && s.frame <= idle2 &&
                                 s.sound >= game::sound::snd_redforest_boss_attack_state &&
                                     s.sound <= game::sound::snd_redforest_boss_attack_state_3 &&
                                    s.priority == 14;
                         })));
        // After a throw at full lives the wait is 1.9 to 2.2 s; then crystals again.
        const double wait = snaps[idle2].alarm1 + dtr;
        lines["wait"] = Num(wait >= 114 && wait <= 132 && wait == std::round(wait));
        lines["next"] = "type " + Num(snaps[next + 1].type) + " sprite " + Num(snaps[next + 1].sprite);
    };
    const auto inner = run.afterStep;
    run.afterStep = [&, inner](int32_t frame, CInstance* c) {
        if (inner) inner(frame, c);
        if (frame != frames - 1) return;
        finish();
        for (const auto& [key, value] : lines) run.harness.Report(key + " = " + value);
    };
    return controllerstep::Lines(run.Run(frames));
}

inline void ExpectAttacks(const std::map<std::string, std::string>& lines, double dtr, int32_t paused) {
    EXPECT_EQ(Text(lines, "phases"), "111111111111");
    EXPECT_EQ(Text(lines, "aim"), "line one indicator 1 1 1 1");
    EXPECT_EQ(Text(lines, "chosen"), "type 0 hurtable 0 visible 0 266@0 prio 15;");
    EXPECT_EQ(Text(lines, "out"), "cycle 1 hurtable 1 visible 1 267@0 prio 15;");
    EXPECT_EQ(Text(lines, "fade in"), Num(Steps(20, dtr) - 1));
    EXPECT_EQ(Text(lines, "depth"), "-3 -15");
    EXPECT_EQ(Text(lines, "fly"), "ok");
    EXPECT_EQ(Text(lines, "spin timer"), "1");
    EXPECT_EQ(Text(lines, "spin"), "ok");
    EXPECT_EQ(Text(lines, "spin length"), Num(paused) + " held " + Num(paused));
    EXPECT_EQ(Text(lines, "slow"), "ok floor 0.1 269@0 prio 15;");
    EXPECT_EQ(Text(lines, "fade out"), Num(Steps(20, dtr) - 1));
    EXPECT_EQ(Text(lines, "back"), "ok");
    EXPECT_EQ(Text(lines, "end"), "sprite 2177 visible 0 hurtable 0 near 1 smoke 1");
    EXPECT_EQ(Text(lines, "idle"), "sprite 2173 alarm " + Num(18 - dtr) + " reset 1");
    EXPECT_EQ(Text(lines, "throw"), "type 1 sprite 2178 count 3");
    EXPECT_EQ(Text(lines, "rocks"), "3: 2179@2 2179@2 2179@2 puffs 1 sounds 3");
    EXPECT_EQ(Text(lines, "wait"), "1");
    EXPECT_EQ(Text(lines, "next"), "type 0 sprite 2175");
}

TEST(RedForestBossAttack, CrystalsFlySpinAndComeBackThenThreeRocksThenCrystals) {
    ExpectAttacks(AttackRun(1, 0), 1, 0);
}
TEST(RedForestBossAttack, TheAttacksRunByTheFrameTime) { ExpectAttacks(AttackRun(2, 0), 2, 0); }
TEST(RedForestBossAttack, APausedSpinHoldsItsCrystalsAndItsTimer) { ExpectAttacks(AttackRun(1, 12), 1, 12); }

// ---------------------------------------------------------------------------
// The killing hit

// Hits while the crystals spin: one the boss survives flashes it with a
// hurt sound, another during that flash starts none; the killing hit, also
// during it, is shown by a flash of its own as soon as the first ends,
// which sends the crystals back; then the close, the death (stuck rocks
// breaking one at a time at most), frame 3 held and the defeat half a
// second later; the bar slides out meanwhile. Paused for a while in the
// death when asked.
inline std::map<std::string, std::string> KillRun(double dtr, int32_t pauseLen) {
    runstatetest::LevelRun run;
    AtDtr(run, dtr);
    CInstance* boss = nullptr;
    double bossId = -1, shadowId = -1;
    std::map<int32_t, Snap> snaps;
    std::map<int32_t, int32_t> stuck;
    std::vector<Sound> sounds;
    WatchSounds(run, sounds);
    int32_t spinFrom = -1, hitAt = -1, dieFrom = -1, alarm3 = -1, loot = 0, firstHit = -1, secondHit = -1;
    run.harness.WatchScript(game::row::RedForestBossAlarm3, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) alarm3 = run.harness.FramesStarted() - 1;
    });
    run.harness.WatchScript(game::row::DropLoot, [&](CInstance*, CInstance*, int, ScriptValue**) { ++loot; });
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        boss = SkipTheRise(c, 1);
        // A crystal attack for sure: the first choice at level 1 is a draw.
        if (boss) {
            Set(boss, var::attack_first_time, 0);
            Set(boss, var::attack_spit_count, 2);
            bossId = boss->id;
            shadowId = Get(boss, var::shadow);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        Aside(run.PlayerIn(0));
        SetGlobal(var::paused, dieFrom >= 0 && frame >= dieFrom + 4 && frame < dieFrom + 4 + pauseLen ? 1 : 0);
        if (!boss || !Live(bossId) || spinFrom < 0 || hitAt >= 0) return;
        CInstance* p = run.PlayerIn(0);
        script::Value r;
        const auto hit = [&](double damage) {
            script::Script(p, p, r, game::row::HitBoss, bossId, damage, double(p->id));
        };
        if (frame == spinFrom + 3) {
            firstHit = frame;
            hit(5);
        } else if (frame == spinFrom + 5) {
            secondHit = frame;
            hit(5);
        } else if (frame == spinFrom + 7) {
            hitAt = frame;
            for (int32_t k = 0; k < 3; ++k) Make(c, kStuck, 100 + 50 * k, 230, -230);
            hit(Get(boss, var::boss_lives) + 5);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        stuck[frame] = Count(kStuck);
        if (!boss || !Live(bossId)) return;
        const Snap s = Take(run.harness, boss, frame);
        if (spinFrom < 0 && s.cycle == 2) spinFrom = frame;
        if (dieFrom < 0 && s.state == kDie) dieFrom = frame;
        snaps[frame] = s;
    };
    const int32_t frames = int32_t(std::ceil(700 / dtr)) + pauseLen;
    std::map<std::string, std::string> lines;
    // What the run saw is read in its own process, at its last frame.
    const auto finish = [&] {
        if (hitAt < 0 || dieFrom < 0) {
            lines["reached"] = "hit " + Num(hitAt) + " die " + Num(dieFrom);
            return;
        }
        lines["reached"] = "yes";
        // The hurt sounds, by the frame from the first hit.
        std::string hurts;
        for (const Sound& so : sounds)
            if (so.sound >= game::sound::snd_redforest_boss_hurt_1 &&
                so.sound <= game::sound::snd_redforest_boss_hurt_3)
                hurts += Num(so.frame - firstHit) + (so.priority == 15 ? "" : "prio") + " ";
        const Snap &one = snaps[firstHit], &two = snaps[secondHit], &kill = snaps[hitAt];
        lines["survived"] = "sprite " + Num(one.sprite) + " lives " + Num(one.lives) + " then " + Num(two.lives) +
                            " sprite " + Num(two.sprite) + " died " + Num(two.died);
        // The frame before the kill's flash, and that flash.
        int32_t shown = -1;
        for (const Sound& so : sounds)
            if (so.sound >= game::sound::snd_redforest_boss_hurt_1 &&
                so.sound <= game::sound::snd_redforest_boss_hurt_3 && so.frame > firstHit) shown = so.frame;
        const Snap& flash = snaps[shown];
        const Snap& before = snaps[shown - 1];
        lines["kill"] = "died " + Num(kill.died) + " lives " + Num(kill.lives) + " cycle " + Num(kill.cycle) +
                        " sprite " + Num(kill.sprite);
        lines["flash"] = "before " + Num(before.sprite) + " hurtable " + Num(before.hurtable) + " then sprite " +
                         Num(flash.sprite) + " cycle " + Num(flash.cycle) + " sounds " + hurts;
        const int32_t ended = [&] {
            for (const auto& [f, sn] : snaps)
                if (f > hitAt && sn.end == 1) return f;
            return -1;
        }();
        lines["closed"] = Num(ended > hitAt && ended < dieFrom) + " sprite " + Num(snaps[ended].sprite);
        lines["die"] = "sprite " + Num(snaps[dieFrom].sprite) + " " + Sounds(sounds, {263}, dieFrom);
        // The bar slides out by dtr a step, then counts as gone.
        std::string bar = "ok";
        for (int32_t f = hitAt + 1; f < dieFrom; ++f) {
            if (!snaps.count(f) || !snaps.count(f - 1)) continue;
            const Snap &a = snaps[f - 1], &b = snaps[f];
            if (a.barY < 20 && !Near(b.barY, a.barY + dtr))
                bar = "wrong at " + Num(f - hitAt) + ": " + Num(a.barY) + " to " + Num(b.barY);
        }
        lines["bar"] = bar + " gone " + Num(snaps[dieFrom].barGone);
        int32_t most = 0, heldBreaks = 0;
        for (const auto& [f, n] : stuck) {
            if (f <= dieFrom || !stuck.count(f - 1)) continue;
            const int32_t gone = stuck[f - 1] - n;
            most = std::max(most, gone);
            if (f >= dieFrom + 4 && f < dieFrom + 4 + pauseLen) heldBreaks += gone;
        }
        lines["breaks"] = "most " + Num(most) + " paused " + Num(heldBreaks);
        // The dying sprite ends on frame 3, held; Alarm 3 30 steps on.
        int32_t held = -1;
        for (const auto& [f, sn] : snaps)
            if (f > dieFrom && held < 0 && sn.index == 3 && snaps.count(f - 1) && snaps[f - 1].index != 3) held = f;
        lines["held"] = Num(held > dieFrom) + " defeat " + Num(alarm3 - held - (Steps(30, dtr) - 1)) + " gone " +
                        Num(Live(bossId) == nullptr) + " shadow " + Num(Live(shadowId) == nullptr) + " loot " +
                        Num(loot) + " ashes " + Num(Count(kAshes)) + " crystals " + Num(Count(kCrystal)) + " stuck " +
                        Num(Count(kStuck)) + " " + Sounds(sounds, {264}, alarm3);
        lines["before death"] = Num(stuck[dieFrom]);
    };
    const auto inner = run.afterStep;
    run.afterStep = [&, inner](int32_t frame, CInstance* c) {
        if (inner) inner(frame, c);
        if (frame != frames - 1) return;
        finish();
        for (const auto& [key, value] : lines) run.harness.Report(key + " = " + value);
    };
    return controllerstep::Lines(run.Run(frames));
}

inline void ExpectKill(const std::map<std::string, std::string>& lines, double dtr) {
    ASSERT_EQ(Text(lines, "reached"), "yes");
    EXPECT_EQ(Text(lines, "survived"), "sprite 2181 lives 135 then 130 sprite 2181 died 0");
    EXPECT_EQ(Text(lines, "kill"), "died 1 lives 0 cycle 2 sprite 2181");
    // The first flash (4 frames at 0.15 a step) ends before the step that
    // shows the killing hit with a flash of its own, in the same frame.
    const std::string second = Num(std::ceil(4 / (0.15 * dtr) - 1e-9));
    EXPECT_EQ(Text(lines, "flash"), "before 2181 hurtable 1 then sprite 2181 cycle 3 sounds 0 " + second + " ");
    EXPECT_EQ(Text(lines, "closed"), "1 sprite 2177");
    EXPECT_EQ(Text(lines, "die"), "sprite 2182 263@0 prio 15;");
    EXPECT_EQ(Text(lines, "bar"), "ok gone 1");
    EXPECT_EQ(Text(lines, "breaks"), "most 1 paused 0");
    EXPECT_EQ(Text(lines, "held"), "1 defeat 0 gone 1 shadow 1 loot 1 ashes 1 crystals 0 stuck 0 ");
    EXPECT_EQ(Text(lines, "before death"), "3");
}

TEST(RedForestBoss, AKillingHitClosesTheCrystalsDiesAndIsDefeatedHalfASecondLater) { ExpectKill(KillRun(1, 0), 1); }
TEST(RedForestBoss, TheDeathRunsByTheFrameTime) { ExpectKill(KillRun(2, 0), 2); }
TEST(RedForestBoss, APausedDeathBreaksNoRocks) { ExpectKill(KillRun(1, 30), 1); }

// ---------------------------------------------------------------------------
// The choice of attack

inline void RunAttackState(CInstance* b) {
    script::Value r;
    script::Script(b, b, r, game::row::RedForestBossAttackState);
}

// The first attack by the level's draw, every later one by the throws
// counted before (and the level's draw after a single throw); the spinning
// speed and the rocks by the lives left; without players the lines aim
// from the boss's own spot.
TEST(RedForestBossAttack, TheChoiceFollowsTheLevelTheThrowsBeforeAndTheLivesLeft) {
    runstatetest::LevelRun run;
    struct Row {
        double first, level, spit;
    };
    const Row rows[] = {{1, 1, 0}, {1, 2, 0}, {1, 0, 0}, {1, 3, 0}, {0, 1, 0}, {0, 1, 1},
                        {0, 2, 1}, {0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 1, 0.5}};
    // The attack choice, as a draw out of a hundred decides it.
    const auto want = [](const Row& r, double draw, double& type, double& spit) {
        spit = r.spit;
        if (r.first == 1) {
            const double above = r.level == 1 ? 24 : r.level == 2 ? 49 : -1;
            type = above >= 0 && draw <= above ? 1 : 0;
            if (type == 1) spit += 1;
            return;
        }
        if (r.spit >= 2) { type = 0; spit = 0; return; }
        if (r.spit < 1) { type = 1; spit += 1; return; }
        const double above = r.level == 1 ? 19 : r.level == 2 ? 39 : -1;
        if (above >= 0 && draw <= above) { type = 1; spit += 2; return; }
        type = 0;
        spit = 0;
    };
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        CInstance* b = SkipTheRise(c, 0);
        if (!b) return run.harness.Report("no boss");
        int32_t k = 0;
        for (const Row& row : rows) {
            int32_t wrong = 0, throws = 0;
            for (int32_t seed = 1; seed <= 40; ++seed) {
                gametest::Seed(c, seed);
                const double draw = script::BuiltinReal(c, c, builtin::irandom, 99);
                gametest::Seed(c, seed);
                Set(b, var::attack_type_selected, 0);
                Set(b, var::attack_first_time, row.first);
                Set(b, var::boss_level, row.level);
                Set(b, var::attack_spit_count, row.spit);
                Set(b, var::boss_lives, 100);
                Set(b, var::boss_lives_full, 100);
                RunAttackState(b);
                double type = -1, spit = -1;
                want(row, draw, type, spit);
                throws += Get(b, var::attack_type) == 1;
                wrong += Get(b, var::attack_type) != type || Get(b, var::attack_spit_count) != spit ||
                         Get(b, var::attack_first_time) != 0 || Get(b, var::attack_type_selected) != 1 ||
                         Get(b, var::sprite_index) != (type == 1 ? 2178 : 2175) ||
                         Get(b, var::delta_image_speed) != 0.15;
            }
            run.harness.Report("row " + Num(k++) + " = wrong " + Num(wrong) + " throws " +
                               (throws > 0 && throws < 40 ? "some" : Num(throws)));
        }
        // Lives left against the full 100: top spinning speed, rocks at levels 1 and 2.
        for (double lives : {61.0, 60.0, 46.0, 45.0, 31.0, 30.0}) {
            std::string line;
            for (double level : {1.0, 2.0}) {
                Set(b, var::attack_type_selected, 0);
                Set(b, var::attack_first_time, 0);
                Set(b, var::attack_spit_count, 2);
                Set(b, var::boss_level, level);
                Set(b, var::boss_lives, lives);
                RunAttackState(b);
                line += Num(Get(b, var::crystal_angle_spd_max)) + " " + Num(Get(b, var::throw_count)) + " ";
            }
            run.harness.Report("lives " + Num(lives) + " = " + line);
        }
        // No player to aim at: the boss's own spot, 4 px below, stands in. The
        // run ends before the controller steps again without its player.
        gametest::DestroyAll(c, runstatetest::kPlayer);
        Set(b, var::attack_type_selected, 0);
        Set(b, var::attack_spit_count, 2);
        RunAttackState(b);
        const double turns = (Get(b, var::start_angle) - 270) / 72;
        run.harness.Report("no players = " + Num(turns >= 1 && turns <= 4 && turns == std::round(turns)) + " type " +
                           Num(Get(b, var::attack_type)));
    };
    const auto lines = controllerstep::Lines(run.Run(3));
    for (size_t k = 0; k < std::size(rows); ++k) {
        const Row& r = rows[k];
        // A draw only where the level and the count leave it open.
        const bool drawn = (r.first == 1 && (r.level == 1 || r.level == 2)) ||
                           (r.first == 0 && r.spit >= 1 && r.spit < 2 && (r.level == 1 || r.level == 2));
        double type = 0, spit = 0;
        want(r, 99, type, spit);
        EXPECT_EQ(Text(lines, "row " + Num(double(k))),
                  "wrong 0 throws " + (drawn ? std::string("some") : Num(type * 40)))
            << k;
    }
    EXPECT_EQ(Text(lines, "lives 61"), "1 3 1 4 ");
    EXPECT_EQ(Text(lines, "lives 60"), "1.3 3 1.3 4 ");
    EXPECT_EQ(Text(lines, "lives 46"), "1.3 3 1.3 4 ");
    EXPECT_EQ(Text(lines, "lives 45"), "1.3 4 1.3 5 ");
    EXPECT_EQ(Text(lines, "lives 31"), "1.3 4 1.3 5 ");
    EXPECT_EQ(Text(lines, "lives 30"), "1.6 4 1.6 5 ");
    EXPECT_EQ(Text(lines, "no players"), "1 type 0");
}

// ---------------------------------------------------------------------------
// Touches and the crystals' hits

// A player on the boss: hurt once (1 x the damage factor, 999 with the death
// artefact or insta_death) while it walks free, otherwise pushed 2 away;
// an enemy on it pushed 1 away; a heart sent off; the needle hurts the
// boss once per 85 steps.
TEST(RedForestBoss, ItsTouchHurtsOrPushesAndItsNeedleLockHolds85Steps) {
    runstatetest::LevelRun run;
    struct Case {
        const char* name;
        double state, invincible, lives, death, insta;
        const char* want;  // the hit's damage, push, fade, direction; or the push
    };
    const Case cases[] = {
        {"free", kMove, 0, 2, 0, 0, "hit 1.5 2 0.1 180 boss"},
        {"invincible", kMove, 1, 2, 0, 0, "push 2 0.1 180"},
        {"busy", game::row::PlayerHitState, 0, 2, 0, 0, "push 2 0.1 180"},
        {"down", kMove, 0, 0, 0, 0, "push 2 0.1 180"},
        {"artefact", kMove, 0, 2, 1, 0, "hit 999 2 0.1 180 boss"},
        {"insta", kMove, 0, 2, 0, 1, "hit 999 2 0.1 180 boss"},
    };
    std::vector<std::string> hits;
    std::vector<int32_t> needles;
    bool on = false;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (!on) return;
        std::string line = "hit";
        for (int i : {1, 2, 3, 4}) line += " " + Num(std::round(Arg(argc, a, i) * 1000) / 1000);
        CInstance* source = Find(Arg(argc, a, 5));
        line += source && source->objectIndex == kBoss && Arg(argc, a, 8) == source->id ? " boss" : " other";
        hits.push_back(line);
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int, ScriptValue**) {
        needles.push_back(run.harness.FramesStarted() - 1);
    });
    CInstance* boss = nullptr;
    double enemy = -1, heart = -1;
    const int32_t first = 5, needleFrom = first + int32_t(std::size(cases)) + 2;
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        SetGlobal(var::mp_enemies_damage, 1.5);
        boss = SkipTheRise(c, 0);
        SetGlobal(var::free_enemies, 0);
        if (!boss) return;
        Set(boss, var::delta_alarm, 0, 1);
        enemy = enemytest::Make(c, 0, kBossX - 10, kBossY);
        heart = Make(c, game::object::o_hearth, kBossX + 5, kBossY - 5);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p || !boss) return;
        const int32_t k = frame - first;
        on = k >= 0 && k < int32_t(std::size(cases));
        if (on) {
            const Case& cs = cases[k];
            hits.clear();
            Set(p, var::x, kBossX + 10);
            Set(p, var::y, kBossY);
            Set(p, var::state, cs.state);
            Set(p, var::invincible, cs.invincible);
            Set(p, var::player_lives, cs.lives);
            Set(p, var::player_lives_max, 3);
            Set(p, var::insta_death, cs.insta);
            SetGlobal(var::artefact_death, cs.death, 0);
            for (const VariableRefEntry* v : {&var::knockoff, &var::knockoff_fade, &var::knockoff_dir}) Set(p, *v, 0);
        } else if (frame >= needleFrom) {
            // Pushed, never hurt: only the needle counts.
            Set(p, var::x, kBossX + 10);
            Set(p, var::y, kBossY);
            Set(p, var::state, kMove);
            Set(p, var::invincible, 1);
            Set(p, var::player_lives, 2);
            SetGlobal(var::artefact_death, 0, 0);
            Set(p, var::insta_death, 0);
            SetGlobal(var::inv_needle, 2, 0);
            Set(boss, var::can_take_damage, 1);
            Set(boss, var::boss_lives, 100);
            Set(boss, var::boss_lives_full, 100);
        } else {
            Aside(p);
        }
        if (CInstance* e = Live(enemy)) {
            Set(e, var::x, kBossX - 10);
            Set(e, var::y, kBossY);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        const int32_t k = frame - first;
        if (frame == needleFrom + 199) {
            std::string gaps;
            for (size_t n = 1; n < needles.size(); ++n) gaps += Num(needles[n] - needles[n - 1]) + " ";
            run.harness.Report("needle = " + gaps);
        }
        if (!p || k < 0 || k >= int32_t(std::size(cases))) return;
        const std::string n = cases[k].name;
        run.harness.Report(n + " = " + (hits.size() == 1 ? hits[0]
                                        : hits.empty() ? "push " + Num(Get(p, var::knockoff)) + " " +
                                                             Num(Get(p, var::knockoff_fade)) + " " +
                                                             Num(std::round(Get(p, var::knockoff_dir) * 1000) / 1000)
                                                       : "hits " + Num(double(hits.size()))));
        if (k == 0) {
            CInstance* e = Live(enemy);
            run.harness.Report("enemy = " + (e ? Num(Get(e, var::knockoff)) + " " + Num(Get(e, var::knockoff_fade)) +
                                                     " " + Num(std::round(Get(e, var::knockoff_dir) * 1000) / 1000)
                                               : "none"));
            CInstance* h = Live(heart);
            run.harness.Report("heart = " + (h ? Num(std::round(Get(h, var::dir) * 1000) / 1000) : "none"));
            // The screen's own step may have begun to let the shake fade.
            const double amp = GetGlobal(var::ss_amp);
            run.harness.Report("shake = " + Num(amp > 3 - 0.2 - 1e-9 && amp <= 3) + " " + Num(GetGlobal(var::ss_f)));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(needleFrom + 200));
    for (const Case& cs : cases) EXPECT_EQ(Text(lines, cs.name), cs.want) << cs.name;
    EXPECT_EQ(Text(lines, "enemy"), "1 0.1 0");
    EXPECT_EQ(Text(lines, "heart"), "45");
    EXPECT_EQ(Text(lines, "shake"), "1 0.2");
    EXPECT_EQ(Text(lines, "needle"), "85 85 ");
}

// The crystals hurt a free player whose box, less its top 8 px, meets one,
// while the outer crystal of line 0 is shown; 2 x the damage factor, away
// from the nearest crystal, with its sound.
TEST(RedForestBossAttack, ACrystalHurtsAFreePlayerItMeetsBelowTheTopEightPixels) {
    runstatetest::LevelRun run;
    struct Case {
        const char* name;
        double dy;  // the crystal's box bottom against the player's box top
        double shown, state, invincible, lives;
        const char* want;
    };
    const Case cases[] = {
        {"inside", 99, 1, kMove, 0, 2, "hit 3 3 0.1 dir boss sound"},
        {"top 8 px only", 7, 1, kMove, 0, 2, "none"},
        {"just below", 10, 1, kMove, 0, 2, "hit 3 3 0.1 dir boss sound"},
        {"hidden", 99, 0, kMove, 0, 2, "none"},
        {"invincible", 99, 1, kMove, 1, 2, "none"},
        {"busy", 99, 1, game::row::PlayerHitState, 0, 2, "none"},
        {"down", 99, 1, kMove, 0, 0, "none"},
    };
    bool on = false;
    std::vector<std::string> hits;
    std::vector<Sound> sounds;
    WatchSounds(run, sounds);
    double wantDir = -1;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (!on) return;
        std::string line = "hit";
        for (int i : {1, 2, 3}) line += " " + Num(Arg(argc, a, i));
        line += std::fabs(std::remainder(Arg(argc, a, 4) - wantDir, 360.0)) < 1e-6 ? " dir" : " wrongdir";
        CInstance* source = Find(Arg(argc, a, 5));
        line += source && source->objectIndex == kBoss && Arg(argc, a, 8) == source->id ? " boss" : " other";
        hits.push_back(line);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        SetGlobal(var::mp_enemies_damage, 1.5);
        CInstance* b = SkipTheRise(c, 0);
        CInstance* p = run.PlayerIn(0);
        if (!b || !p) return run.harness.Report("no boss");
        Set(b, var::delta_alarm, 0, 1);
        CInstance* outer = Live(Get(b, var::crystal, script::Element(0, 7)));
        for (const Case& cs : cases) {
            // The other crystals stay on the boss, far from the player.
            Set(p, var::x, 120);
            Set(p, var::y, 100);
            Set(p, var::state, cs.state);
            Set(p, var::invincible, cs.invincible);
            Set(p, var::player_lives, cs.lives);
            Set(p, var::player_lives_max, 3);
            const double top = Get(p, var::bbox_top);
            Set(outer, var::x, 120 - 2);
            Set(outer, var::y, 100 + 3);
            if (cs.dy != 99) Set(outer, var::y, Get(outer, var::y) + (top + cs.dy) - Get(outer, var::bbox_bottom));
            Set(outer, var::visible, cs.shown);
            wantDir = script::BuiltinReal(c, c, builtin::point_direction, 120, 100, Get(outer, var::x),
                                          Get(outer, var::y));
            Set(b, var::attack_type_selected, 1);
            Set(b, var::attack_type, 0);
            Set(b, var::attack_cycle, 0);
            hits.clear();
            sounds.clear();
            on = true;
            RunAttackState(b);
            on = false;
            const bool sound = sounds.size() == 1 &&
                               sounds[0].sound == game::sound::snd_redforest_boss_attack_state_crystal_hit &&
                               sounds[0].priority == 13;
            run.harness.Report(std::string(cs.name) + " = " +
                               (hits.size() == 1 ? hits[0] + (sound ? " sound" : " nosound")
                                : hits.empty()   ? (sounds.empty() ? "none" : "sound only")
                                                 : "hits " + Num(double(hits.size()))));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    for (const Case& cs : cases) EXPECT_EQ(Text(lines, cs.name), cs.want) << cs.name;
}

// ---------------------------------------------------------------------------
// The animation ends

inline void RunEnd(CInstance* b) {
    script::Value r;
    script::Script(b, b, r, game::row::RedForestBossEnd);
}

// What each sprite's end does in the attack: the throw's wind-up starts the
// throws, a throw loops while rocks are left, the last closes; the flash goes
// back to the loop or the close; a throw's close waits 1.9 to 2.2 s times
// 1, 0.75 or 0.5 by the lives left, whatever boss_died says; the crystals'
// close waits 18 steps, or after the killing hit starts the death.
TEST(RedForestBoss, EachAnimationsEndMovesTheFightOn) {
    runstatetest::LevelRun run;
    struct Case {
        const char* name;
        double state, sprite, throws, attackEnd, lives, died;
        // state, sprite, speed, attack_cycle, throw_rock (the case starts them at 0.5, 7 and 0) | the wait
        const char* want;
    };
    const Case cases[] = {
        {"throw wind-up", kAttack, game::sprite::s_redforest_boss_common_throw_open, 3, 0, 100, 0, "attack 2179 0.15 1 0"},
        {"a throw, rocks left", kAttack, game::sprite::s_redforest_boss_common_throw, 2, 0, 100, 0, "attack 2179 0.5 7 1"},
        {"the last throw", kAttack, game::sprite::s_redforest_boss_common_throw, 0, 0, 100, 0, "attack 2180 0.15 7 0"},
        {"flash, crystals out", kAttack, game::sprite::s_redforest_boss_common_hurt, 3, 0, 100, 0, "attack 2176 0.17 7 0"},
        {"flash, crystals back", kAttack, game::sprite::s_redforest_boss_common_hurt, 3, 1, 100, 0, "attack 2177 0.15 7 0"},
        {"throws closed, full", kAttack, game::sprite::s_redforest_boss_common_throw_close, 0, 0, 61, 0, "idle 2173 0.1 0 1 | 1"},
        {"throws closed, 60 %", kAttack, game::sprite::s_redforest_boss_common_throw_close, 0, 0, 60, 0, "idle 2173 0.1 0 1 | 0.75"},
        {"throws closed, 31 %", kAttack, game::sprite::s_redforest_boss_common_throw_close, 0, 0, 31, 0, "idle 2173 0.1 0 1 | 0.75"},
        {"throws closed, 30 %", kAttack, game::sprite::s_redforest_boss_common_throw_close, 0, 0, 30, 0, "idle 2173 0.1 0 1 | 0.5"},
        {"throws closed, dead", kAttack, game::sprite::s_redforest_boss_common_throw_close, 0, 0, 0, 1, "idle 2173 0.1 0 1 | 0.5"},
        {"crystals closed", kAttack, game::sprite::s_redforest_boss_common_close, 0, 1, 50, 0, "idle 2173 0.1 0 1 | 18"},
        {"crystals closed, dead", kAttack, game::sprite::s_redforest_boss_common_close, 0, 1, 0, 1, "die 2182 0.1 0 1 | none"},
        {"idle", kIdle, game::sprite::s_redforest_boss_common_idle, 3, 0, 100, 0, "idle 2173 0.5 7 0"},
        {"dying", kDie, game::sprite::s_redforest_boss_common_dying, 3, 0, 0, 1, "die 2182 0 7 0 | held 3 30"},
    };
    std::vector<Sound> sounds;
    WatchSounds(run, sounds);
    run.setUp = [&](int32_t, CInstance* c) {
        Aside(run.PlayerIn(0));
        CInstance* b = SkipTheRise(c, 0);
        if (!b) return run.harness.Report("no boss");
        for (const Case& cs : cases) {
            Set(b, var::state, cs.state);
            Set(b, var::sprite_index, cs.sprite);
            Set(b, var::delta_image_speed, 0.5);
            Set(b, var::image_index, 1.5);
            Set(b, var::attack_cycle, 7);
            Set(b, var::throw_rock, 0);
            Set(b, var::throw_count, cs.throws);
            Set(b, var::attack_end, cs.attackEnd);
            Set(b, var::boss_lives, cs.lives);
            Set(b, var::boss_lives_full, 100);
            Set(b, var::boss_died, cs.died);
            Set(b, var::start_hit, 1);
            Set(b, var::hit_on_attack, 1);
            Set(b, var::delta_alarm, -1, 1);
            Set(b, var::delta_alarm, -1, 3);
            sounds.clear();
            RunEnd(b);
            const double st = Get(b, var::state);
            std::string line = std::string(st == kAttack ? "attack" : st == kIdle ? "idle" : st == kDie ? "die" : "?") +
                               " " + Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::delta_image_speed)) +
                               " " + Num(Get(b, var::attack_cycle)) + " " + Num(Get(b, var::throw_rock));
            const double wait = Get(b, var::delta_alarm, 1);
            if (std::string(cs.name).rfind("throws closed", 0) == 0) {
                // round(60 x 1.9..2.2 x f): the share the wait makes of 60 x f, within its draw.
                double f = -1;
                for (double share : {1.0, 0.75, 0.5})
                    if (wait >= std::round(60 * 1.9 * share) && wait <= std::round(60 * 2.2 * share)) f = share;
                line += " | " + Num(f);
            } else if (cs.state == kAttack && (cs.sprite == game::sprite::s_redforest_boss_common_close)) {
                line += " | " + (wait == -1 ? std::string("none") : Num(wait));
            } else if (cs.state == kDie) {
                line += " | held " + Num(Get(b, var::image_index)) + " " + Num(Get(b, var::delta_alarm, 3));
            }
            if (st == kIdle && cs.state == kAttack)
                line += Num(Get(b, var::start_hit) + Get(b, var::hit_on_attack) + Get(b, var::attack_end) +
                            Get(b, var::attack_type_selected)) == "0" ? "" : " not reset";
            if (cs.sprite == game::sprite::s_redforest_boss_common_hurt)
                line += Get(b, var::start_hit) == 0 && Get(b, var::hit_on_attack) == 0 &&
                                Get(b, var::can_take_damage) == 1
                            ? ""
                            : " flash kept";
            if (st == kDie && cs.state == kAttack)
                line += " " + Sounds(sounds, {263}, sounds.empty() ? 0 : sounds[0].frame);
            run.harness.Report(std::string(cs.name) + " = " + line);
        }
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    for (const Case& cs : cases) {
        std::string want = cs.want;
        if (std::string(cs.name) == "crystals closed, dead") want += " 263@0 prio 15;";
        EXPECT_EQ(Text(lines, cs.name), want) << cs.name;
    }
}

}  // namespace bosses_redforest

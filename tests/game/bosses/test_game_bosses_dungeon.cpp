// The dungeon boss in a running level: its creation, its intro, its choice of
// attack, its spit and suck pattern per band of lives and level, its tail
// eruption with the HUD bar still its own, its facing, touches and hit flash,
// and its death to the defeat with the loot from its seeded generator, at
// frame factors 1 and 2 and across a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

namespace bosses_dungeon {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Number;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

constexpr int32_t kBoss = game::object::o_dungeon_boss;
constexpr int32_t kHole = game::object::o_dungeon_boss_hole;
constexpr int32_t kProjectile = game::object::o_dungeon_boss_projectile;
constexpr int32_t kStone = game::object::o_dungeon_boss_small_stone;
constexpr int32_t kTail = game::object::o_dungeon_boss_tail;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
// What the steps see of the frame time at half rate (33333 microseconds);
// the delta alarms and animations count down by the whole 2.
constexpr double kHalfRateDtr = 60.0 * 33333 / 1000000;
constexpr double kBx = 273, kBy = 192;
constexpr double kFirst = game::row::DungeonBossFirstState, kIdle = game::row::DungeonBossIdleState,
                 kAttack = game::row::DungeonBossAttackState;

inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
inline void Sweep(CInstance* by, int32_t object) { script::BuiltinReal(by, by, builtin::instance_destroy, object); }
inline double Frames(CInstance* by, double sprite) {
    return script::BuiltinReal(by, by, builtin::sprite_get_number, sprite);
}
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->GetStringText();
    return text ? std::string(text) : "not a text";
}
inline void Strength(double level, double lives, double artefactLives) {
    SetGlobal(var::current_boss_level, level);
    SetGlobal(var::mp_enemies_lives, lives);
    SetGlobal(var::artefact_mp_enemies_lives, artefactLives);
}

// A running level with the boss over its hole: every change of the boss's
// looks and phases, its sounds, alarms and animation ends, stamped with the
// step they came in (counted from the boss's creation), reported at the end.
struct BossRun : runstatetest::LevelRun {
    CInstance* boss = nullptr;
    int32_t made = -1, last = -1, frames = 0;
    double d = 1;
    int32_t pauseFrom = -1, pauseFor = 0;
    std::map<std::string, int32_t> first;
    std::map<std::string, int32_t> count;
    std::string sequence;
    std::function<void(CInstance* c)> makeBoss;       // after the boss and hole are made
    std::function<void(int32_t s, CInstance* c)> each;  // every step after the boss was made
    std::map<const VariableRefEntry*, double> shown;

    explicit BossRun(double dtr = 1, int32_t pauseAt = -1, int32_t pauseLength = 0) {
        d = dtr;
        pauseFrom = pauseAt;
        pauseFor = pauseLength;
        if (dtr == 2) {
            harness.SetStepTime(kHalfSpeedStep);
            *this->dtr = 2;
        }
        const auto mine = [this](CInstance* self) { return boss && self == boss; };
        harness.WatchScript(game::row::PlayNewSound, [this, mine](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (mine(self)) Note("sound " + Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)));
        });
        harness.WatchScript(game::row::PlaySound, [this, mine](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (mine(self)) Note("play " + Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)));
        });
        const int32_t alarms[7] = {game::row::DungeonBossAlarm0, game::row::DungeonBossAlarm1, game::row::DungeonBossAlarm2,
                                   game::row::DungeonBossAlarm3, game::row::DungeonBossAlarm4, game::row::DungeonBossAlarm5,
                                   game::row::DungeonBossAlarm6};
        for (int32_t k = 0; k < 7; ++k)
            harness.WatchScript(alarms[k], [this, mine, k](CInstance* self, CInstance*, int, ScriptValue**) {
                if (mine(self)) Note("alarm " + Num(k));
            });
        harness.WatchScript(game::row::DungeonBossEnd, [this, mine](CInstance* self, CInstance*, int, ScriptValue**) {
            if (mine(self)) Note("end " + Num(Get(self, var::sprite_index)));
        });
        // The shake and the music request as the boss's step left them: the
        // controller steps after it and has faded the shake by one step when
        // its game state runs.
        harness.WatchScript(game::row::GameState, [this](CInstance*, CInstance*, int, ScriptValue**) {
            CInstance* self = boss;
            if (!self || !gametest::Alive(double(self->id))) return;
            const double f = GetGlobal(var::ss_f);
            const double amp = GetGlobal(var::ss_amp) > 0 ? GetGlobal(var::ss_amp) + f * d : 0;
            const std::string shake = Num(std::round(amp * 1000) / 1000) + " " + Num(f);
            if (shake != "0 0") ++count["shake " + shake + (Get(self, var::state) == kFirst ? " first" : "")];
            if (GetGlobal(var::change_music) == 1) {
                Note("music " + shake);
                SetGlobal(var::change_music, 0);
            }
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        });
        setUp = [this](int32_t frame, CInstance* c) {
            SetGlobal(var::world_number, 4);
            SetGlobal(var::loop_number, 0);
            SetGlobal(var::mp_enemies_damage, 1);
            // The hole's push starts at a mark of the test's, so that every write of the boss's shows.
            SetOf(int32_t(script::BuiltinReal(c, c, builtin::instance_create_depth, 272, 192, 0, kHole)), var::push, -1);
            boss = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, kBy, 0, kBoss));
            made = frame;
            if (boss && makeBoss) makeBoss(c);
        };
        beforeStep = [this](int32_t frame, CInstance* c) {
            if (!boss || made < 0) return;
            last = frame;
            const int32_t s = frame - made;  // steps of the boss done
            SetGlobal(var::paused, pauseFor > 0 && s >= pauseFrom && s < pauseFrom + pauseFor ? 1 : 0);
            if (!gametest::Alive(double(boss->id))) {
                if (!first.count("gone")) Note("gone", s);
            } else {
                for (const VariableRefEntry* v : {&var::sprite_index, &var::state, &var::attack_cycle, &var::attack_type,
                                                  &var::can_take_damage, &var::mask_index, &var::can_spit, &var::can_suck,
                                                  &var::spit_times, &var::before_appear, &var::can_appear})
                    Track(s, *v);
            }
            if (each) each(s, c);
            if (frame != frames - 1) return;
            for (const auto& [what, at] : first) harness.Report("at " + what + " = " + Num(at));
            for (const auto& [what, n] : count) harness.Report("count " + what + " = " + Num(n));
            harness.Report("sequence = " + sequence);
        };
    }
    // The step under way, while a watched script runs in it.
    int32_t Now() const { return last - made + 1; }
    void Note(const std::string& what, int32_t s = -99999) {
        if (s == -99999) s = Now();
        if (!first.count(what)) first[what] = s;
        if (++count[what] > 1) first[what + " #" + Num(count[what])] = s;
        if (what.rfind("alarm 3", 0) != 0) sequence += Num(s) + " " + what + "; ";
    }
    void Track(int32_t s, const VariableRefEntry& v) {
        const double now = Get(boss, v);
        auto it = shown.find(&v);
        if (it != shown.end() && it->second == now) return;
        shown[&v] = now;
        std::string name = v.name ? v.name : "?";
        Note(name + " " + Num(now), s);
    }
    std::map<std::string, std::string> Go(int32_t n) {
        frames = enterFrame + 1 + n;
        const std::string report = Run(frames);
        if (std::getenv("DUNGEON_DUMP")) std::printf("%s\n", report.c_str());
        return controllerstep::Lines(report);
    }
};

// Steps until an animation started at `speed` reaches `target` (passes it
// when `strict`): the frame's advance comes before its steps and the first
// one still goes by the speed the last end step set (`before`), as the frame
// index (a float) adds up.
inline double Advances(double before, double speed, double target, bool strict) {
    float index = float(before);
    double k = 1;
    for (; strict ? !script::Gt(index, target) : !script::Ge(index, target); ++k) index += float(speed);
    return k;
}

inline double At(const std::map<std::string, std::string>& lines, const std::string& what) {
    return Number(lines, "at " + what);
}

// ---------------------------------------------------------------------------
// Creation: lives by level and factors, points, names by language, the seed,
// the mask, the depth, the intro timer and the silent suck loop.

TEST(DungeonBoss, ItsCreationScalesItsLivesAndNamesItself) {
    struct Case {
        double level, lives, artefact, language, loop, world;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0, 1, 1, 0, 0, 4, "lives 210 full 210 points 630 name 'Giant larva' bar 'Giant larva' seed 400"},
        {1, 1, 1, 0, 1, 4, "lives 260 full 260 points 780 name 'Giant larva' bar 'Giant larva' seed 10400"},
        {2, 1, 1, 0, 2, 5, "lives 310 full 310 points 930 name 'Giant larva' bar 'Giant larva' seed 20500"},
        {3, 1.5, 1, 0, 0, 4, "lives 315 full 315 points 945 name 'Giant larva' bar 'Giant larva' seed 400"},
        {1, 1.33, 0.5, 0, 0, 4, "lives 173 full 173 points 519 name 'Giant larva' bar 'Giant larva' seed 400"},
        // Nothing to measure by: three points, an empty bar.
        {0, 0.001, 1, 0, 0, 4, "lives 0 full 0 points 3 name 'Giant larva' bar 'Giant larva' seed 400"},
        {0, 1, 1, 1, 0, 4, "lives 210 full 210 points 630 name 'gig' bar 'Giant larva' seed 400"},
    };
    runstatetest::LevelRun run;
    std::vector<std::string> seeds;
    run.harness.WatchScript(game::row::InitiateGenerator, [&seeds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kBoss) seeds.push_back(Num(Arg(argc, args, 0)));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& t = cases[k];
            Strength(t.level, t.lives, t.artefact);
            SetGlobal(var::lan_number, t.language);
            SetGlobal(var::loop_number, t.loop);
            SetGlobal(var::world_number, t.world);
            // The English texts carry no suffixed name of their own to tell apart.
            if (t.language == 1) {
                script::Value map;
                script::ReadGlobal(var::lan_map.slot, *map);
                script::Value r;
                script::Builtin(c, c, r, builtin::ds_map_replace, map, "boss_name_4b", "gig");
            }
            seeds.clear();
            CInstance* b = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, 150, 0, kBoss));
            if (!b) return run.harness.Report("no boss");
            const std::string n = "case " + Num(double(k));
            run.harness.Report(n + " = lives " + Num(Get(b, var::boss_lives)) + " full " + Num(Get(b, var::boss_lives_full)) +
                               " points " + Num(Get(b, var::enemy_points)) + " name '" + TextOf(b, var::show_name) +
                               "' bar '" + TextOf(b, var::show_name2) + "' seed " + (seeds.empty() ? "none" : seeds[0]));
            CInstance* sound = Find(Get(b, var::suck_sound));
            run.harness.Report(n + " rest = " + Num(Get(b, var::state)) + " depth " + Num(Get(b, var::depth)) + " mask " +
                               Num(Get(b, var::mask_index)) + " alarm0 " + Num(Get(b, var::delta_alarm, 0)) + " alarms " +
                               Num(Get(b, var::delta_alarms)) + " boss_id " + Num(GetGlobal(var::boss_id) == b->id) +
                               " sprite " + Num(Get(b, var::show_sprite)) + " bar " + Num(Get(b, var::boss_life_bar)) +
                               " bar_y " + Num(Get(b, var::life_bar_y)) + " killed_by " + Num(Get(b, var::killed_by)) +
                               " hurtable " + Num(Get(b, var::can_take_damage)) + " list " +
                               Num(script::BuiltinReal(c, c, builtin::ds_exists, Get(b, var::tails_list), 2)) +
                               " loop " + (sound ? Num(Get(sound, var::loop)) + " " + Num(Get(sound, var::loop_volume)) + " " +
                                                       Num(Get(sound, var::sound))
                                                 : "none"));
            // Its destroy frees its list once.
            const double list = Get(b, var::tails_list);
            Sweep(c, kBoss);
            run.harness.Report(n + " list after = " + Num(script::BuiltinReal(c, c, builtin::ds_exists, list, 2)));
        }
        SetGlobal(var::lan_number, 0);
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 2));
    for (size_t k = 0; k < cases.size(); ++k) {
        const std::string n = "case " + Num(double(k));
        SCOPED_TRACE(n);
        EXPECT_EQ(Text(lines, n), cases[k].expected);
        const double full = std::round(cases[k].expected == "" ? 0 : std::stod(cases[k].expected.substr(6)));
        EXPECT_EQ(Text(lines, n + " rest"), "766 depth -165 mask 2268 alarm0 120 alarms 7 boss_id 1 sprite 3391 bar " +
                                                std::string(full > 0 ? "1" : "0") +
                                                " bar_y 20 killed_by -1 hurtable 0 list 1 loop 1 0 302");
        EXPECT_EQ(Text(lines, n + " list after"), "0");
    }
}

// ---------------------------------------------------------------------------
// The intro: 2 s to the rumble, 1.3 s to the shaking, 0.7 s of shaking, then
// the attack state with the boss music; a level end keeps it in its first state.

inline void ExpectIntro(double d, int32_t shift, bool levelEnd) {
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(shift) + (levelEnd ? " level end" : ""));
    BossRun run(d, shift ? 30 : -1, shift);
    run.makeBoss = [&](CInstance*) {
        Strength(0, 1, 1);
        if (levelEnd) SetGlobal(var::levelend, 1);
    };
    const auto lines = run.Go(int32_t(260 / d) + shift + 4);
    EXPECT_EQ(At(lines, "alarm 0"), 120 / d + shift);
    EXPECT_EQ(At(lines, "sound 316 11 -1"), 120 / d + shift);
    EXPECT_EQ(At(lines, "before_appear 1"), 198 / d + shift);
    EXPECT_EQ(Number(lines, "count alarm 0"), 3);
    if (levelEnd) {
        // The intro's end is taken, but the boss neither attacks nor calls its music.
        EXPECT_EQ(At(lines, "can_appear 1"), 240 / d + shift);
        EXPECT_EQ(Number(lines, "count can_appear 0"), 2);
        EXPECT_EQ(Text(lines, "at state 768"), "missing");
        EXPECT_EQ(Text(lines, "at music 3 0.1"), "missing");
        return;
    }
    EXPECT_EQ(Number(lines, "count shake 2 0.2 first"), 42 / d);
    EXPECT_EQ(At(lines, "can_appear 1"), 240 / d + shift);
    EXPECT_EQ(At(lines, "state 768"), 240 / d + shift + 1);
    EXPECT_EQ(At(lines, "music 3 0.1"), 240 / d + shift + 1);
    // The choice takes the first step of the attack state; the boss comes up in the next.
    EXPECT_EQ(At(lines, "sprite_index 2269"), 240 / d + shift + 3);
    EXPECT_EQ(At(lines, "sound 299 13 -1"), 240 / d + shift + 3);
}

TEST(DungeonBoss, TheIntroRumblesShakesAndStartsTheFight) { ExpectIntro(1, 0, false); }
TEST(DungeonBoss, TheIntroRunsByTheFrameTime) { ExpectIntro(2, 0, false); }
TEST(DungeonBoss, APausedIntroWaits) { ExpectIntro(1, 20, false); }
TEST(DungeonBoss, ALevelEndKeepsTheBossInItsFirstState) { ExpectIntro(1, 0, true); }

// ---------------------------------------------------------------------------
// The choice of pattern, straight from the attack state's first step: the
// first attack comes up, the tails follow it, after the tails levels 1 and 2
// may raise them again (25 %, 50 %), never three times.

TEST(DungeonBoss, ItChoosesItsPatternsByLevelAndHistory) {
    struct Case {
        double first, type, zits, level;
        std::string expected;  // "type zits" of every outcome seen, with the share of tails in 400 tries
    };
    const std::vector<Case> cases = {
        {1, 1, 1, 2, "0 1:400 tails 0"},       // the first attack keeps the count
        {0, 0, 0, 0, "1 1:400 tails 400"},     // after coming up, the tails
        {0, 0, 1, 1, "1 2:400 tails 400"},
        {0, 1, 1, 0, "0 0:400 tails 0"},       // level 0 alternates
        {0, 1, 1, 3, "0 0:400 tails 0"},
        {0, 1, 2, 1, "0 0:400 tails 0"},       // never three
        {0, 1, 2, 2, "0 0:400 tails 0"},
        {0, 1, 1, 1, "0 0 / 1 2 tails ~100"},  // a quarter
        {0, 1, 1, 2, "0 0 / 1 2 tails ~200"},  // a half
    };
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        Strength(0, 1, 1);
        CInstance* b = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, kBy, 0, kBoss));
        if (!b) return run.harness.Report("no boss");
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& t = cases[k];
            std::map<std::string, int32_t> seen;
            int32_t tails = 0, phases = 0;
            for (int32_t i = 0; i < 400; ++i) {
                Set(b, var::attack_type_selected, 0);
                Set(b, var::attack_first_time, t.first);
                Set(b, var::attack_type, t.type);
                Set(b, var::zit_attacks, t.zits);
                Set(b, var::boss_level, t.level);
                Set(b, var::attack_cycle, 0);
                Set(b, var::sprite_index, game::sprite::s_dungeon_boss_2);
                script::Value r;
                script::Script(b, b, r, game::row::DungeonBossAttackState);
                ++seen[Num(Get(b, var::attack_type)) + " " + Num(Get(b, var::zit_attacks))];
                if (Get(b, var::attack_type) == 1) ++tails;
                // The choosing step runs no phase.
                if (Get(b, var::sprite_index) != game::sprite::s_dungeon_boss_2 || Get(b, var::attack_cycle) != 0)
                    ++phases;
                if (Get(b, var::attack_type_selected) != 1) ++phases;
            }
            std::string text;
            for (const auto& [what, n] : seen) text += what + ":" + Num(n) + " ";
            run.harness.Report("case " + Num(double(k)) + " = " + text + "tails " + Num(tails) + " phases " + Num(phases));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 2));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + Num(double(k)));
        const std::string got = Text(lines, "case " + Num(double(k)));
        EXPECT_NE(got.find(" phases 0"), std::string::npos) << got;
        const std::string& want = cases[k].expected;
        if (want.find('~') == std::string::npos) {
            EXPECT_EQ(got, want.substr(0, want.find(" tails")) + " tails" + want.substr(want.find(" tails") + 6) +
                               " phases 0");
            continue;
        }
        // Both outcomes, and the share of tails near its chance.
        EXPECT_NE(got.find("0 0:"), std::string::npos) << got;
        EXPECT_NE(got.find("1 2:"), std::string::npos) << got;
        const double tails = std::stod(got.substr(got.find("tails ") + 6));
        const double expected = std::stod(want.substr(want.find('~') + 1));
        EXPECT_NEAR(tails, expected, 40) << got;
    }
}

// ---------------------------------------------------------------------------
// Pattern 0: up, spit, suck, spit, suck, down, rest; the rests by the lives
// left, the sucks by the level.

struct SpitCase {
    double level, lives;  // of the full 210, 260 or 310 at factor 1
    double d;
    int32_t pause;
    double rest, spitRest, suck;  // seconds
};

inline void ExpectSpitAndSuck(const SpitCase& t) {
    SCOPED_TRACE("level " + Num(t.level) + " lives " + Num(t.lives) + " dtr " + Num(t.d) + " pause " + Num(t.pause));
    BossRun run(t.d);
    const double d = t.d;
    std::map<std::string, std::string> volley;
    CInstance* player = nullptr;
    int32_t pausedFrom = -1;
    double holePush = -1;
    run.makeBoss = [&](CInstance*) {
        Strength(t.level, 1, 1);
        CInstance* b = run.boss;
        // The intro is over: the attack state from the next step.
        Set(b, var::delta_alarm, -1, 0);
        Set(b, var::state, kAttack);
        Set(b, var::attack_first_time, 1);
        Set(b, var::boss_level, t.level);
        Set(b, var::boss_lives, t.lives);
        player = run.PlayerIn(0);
        if (player) runstatetest::AtRestInMoveState(player, kBx - 100, kBy);
        if (player) Set(player, var::invincible, 1);
    };
    run.each = [&](int32_t s, CInstance*) {
        CInstance* b = run.boss;
        // A pause from the first step of the first suck loop.
        if (t.pause && pausedFrom < 0 && Get(b, var::sprite_index) == game::sprite::s_dungeon_boss_common_suck)
            pausedFrom = s;
        SetGlobal(var::paused, pausedFrom >= 0 && s >= pausedFrom && s < pausedFrom + t.pause ? 1 : 0);
        // The player stands still (right of the spit, out of the lumps' way).
        if (player && Get(player, var::player_lives) > 0) {
            if (Get(b, var::can_suck) == 1 && Get(b, var::sprite_index) == game::sprite::s_dungeon_boss_common_suck &&
                !volley.count("pull")) {
                volley["pull"] = Num(Get(player, var::knockoff)) + " " + Num(Get(player, var::knockoff_dir)) + " " +
                                 Num(Get(player, var::knockoff_fade));
            }
            Set(player, var::x, kBx - 100);
            Set(player, var::y, kBy);
            Set(player, var::invincible, 1);
            Set(player, var::knockoff, 0);
        }
        // What each volley left: three lumps at dir -30, 0, +30 from the mouth, five smokes, five stones.
        if (run.first.count("attack_cycle 3") && !volley.count("lumps")) {
            std::string lumps;
            for (CInstance* l : Live(kProjectile))
                lumps += Num(std::round(Get(l, var::dir))) + (Get(l, var::owner) == b->id ? " own " : " ? ");
            volley["lumps"] = lumps;
            volley["stones"] = Num(double(Live(kStone).size()));
            volley["smokes"] = Num(double(Live(kSmoke).size()));
            volley["dir"] = Num(Get(b, var::dir)) + " " + Num(Get(b, var::image_xscale));
        }
        if (Get(b, var::attack_cycle) == 4 && !volley.count("explode") &&
            Get(b, var::sprite_index) == game::sprite::s_dungeon_boss_2) {
            std::string e;
            for (CInstance* l : Live(kProjectile)) e += Num(Get(l, var::can_explode));
            volley["explode"] = e;
        }
        // The hole pushes only while the boss is down.
        if (!Live(kHole).empty()) {
            const double push = Get(Live(kHole)[0], var::push);
            if (push != holePush) volley["hole"] += Num(s) + " push " + Num(push) + "; ";
            holePush = push;
        }
        if (s == run.frames - run.made - 2)
            for (const auto& [k, v] : volley) run.harness.Report("volley " + k + " = " + v);
    };
    const int32_t n = int32_t((12 + 2 * t.suck + 3 * t.rest + 2 * t.spitRest) * 60 / d) + t.pause + 30;
    const auto lines = run.Go(n);
    ASSERT_EQ(Text(lines, "at sprite_index 2269"), "2") << Text(lines, "sequence");
    auto at = [&](const std::string& what) { return At(lines, what); };
    const std::string seq = Text(lines, "sequence");
    // The choice in step 1, up in step 2 with sound 299.
    EXPECT_EQ(at("sound 299 13 -1"), 2);
    EXPECT_EQ(at("attack_cycle 1"), 2);
    // Hurtable, with its own mask, once the coming-out passes frame 1.
    const double out = at("can_take_damage 1");
    EXPECT_EQ(out, 2 + Advances(0.15 * d, 0.15 * d, 1, true)) << seq;
    EXPECT_EQ(at("mask_index -1"), out);
    // The rest above ground before the first spit, then the spit's own.
    const double up = at("end 2269");
    EXPECT_EQ(at("attack_cycle 2"), up);
    EXPECT_EQ(at("alarm 1"), up + std::ceil(t.rest * 60 / d) - 1) << seq;
    EXPECT_EQ(at("can_spit 1"), at("alarm 1"));
    EXPECT_EQ(at("sprite_index 2271"), at("alarm 1"));
    // The volley once the spit reaches frame 1 (its first advance at the idle speed).
    EXPECT_EQ(at("attack_cycle 3"), at("alarm 1") + Advances(0.1 * d, 0.2 * d, 1, false)) << seq;
    EXPECT_EQ(at("sound 301 13 -1"), at("attack_cycle 3"));
    // The player is to the left: dir 180, the lumps at 150, 180 and 210.
    EXPECT_EQ(Text(lines, "volley lumps"), "150 own 180 own 210 own ");
    EXPECT_EQ(Text(lines, "volley dir"), "180 -1");
    EXPECT_EQ(Text(lines, "volley stones"), "5");
    EXPECT_EQ(Text(lines, "volley smokes"), "5");
    // The suck: its start, its loop for the level's time, its end.
    EXPECT_EQ(at("can_suck 1"), at("sprite_index 2273"));
    EXPECT_EQ(at("sprite_index 2273") - at("end 2271"), std::ceil(t.spitRest * 60 / d) - 1) << seq;
    EXPECT_EQ(at("spit_times 1"), at("sprite_index 2272"));
    EXPECT_EQ(at("sprite_index 2274") - at("sprite_index 2272"), std::ceil(t.suck * 60 / d) - 1 + t.pause) << seq;
    // Pulled: pushed back along the way from the boss to the player.
    EXPECT_EQ(Text(lines, "volley pull"), "1 180 0.1");
    // Two rounds, then down after a second; the lumps will burst at their next wall.
    EXPECT_EQ(Number(lines, "count sprite_index 2271"), 2);
    EXPECT_EQ(Number(lines, "count sprite_index 2273"), 2);
    EXPECT_EQ(Number(lines, "count sound 301 13 -1"), 2);
    EXPECT_GT(at("spit_times 2"), at("spit_times 1"));
    EXPECT_GT(at("attack_cycle 4"), at("spit_times 2"));
    // The last suck's end, then a second before going down.
    EXPECT_EQ(at("alarm 2"), at("end 2274 #2") + 60 / d - 1) << seq;
    EXPECT_EQ(at("sprite_index 2270"), at("alarm 2"));
    EXPECT_EQ(at("sound 300 13 -1"), at("alarm 2"));
    EXPECT_NE(Text(lines, "volley explode").find('1'), std::string::npos);
    EXPECT_EQ(Text(lines, "volley explode").find('0'), std::string::npos);
    // Unhurtable past frame 2 of going down, then it rests below.
    const double sunk = at("can_take_damage 0 #2");
    EXPECT_EQ(sunk, at("alarm 2") + Advances(0.1 * d, 0.15 * d, 2, true)) << seq;
    EXPECT_EQ(at("mask_index 2268 #2"), sunk);
    const double down = at("end 2270");
    EXPECT_EQ(at("state 767"), down);
    EXPECT_EQ(at("alarm 4"), down + std::ceil(t.rest * 60 / d) - 1) << seq;
    const std::string hole = Text(lines, "volley hole");
    EXPECT_EQ(hole, Num(out) + " push 0; " + Num(sunk) + " push 1; ")
        << hole;
}

TEST(DungeonBoss, ItSpitsAndSucksTwiceAtFullLives) { ExpectSpitAndSuck({0, 210, 1, 0, 1, 0.5, 3}); }
TEST(DungeonBoss, ItRestsLessBelowSixtyPercent) { ExpectSpitAndSuck({0, 126, 1, 0, 0.5, 0.3, 3}); }
TEST(DungeonBoss, ItHardlyRestsBelowThirtyPercent) { ExpectSpitAndSuck({0, 63, 1, 0, 0.1, 0.1, 3}); }
TEST(DungeonBoss, ItSucksShorterAtHigherLevels) {
    ExpectSpitAndSuck({1, 260, 1, 0, 1, 0.5, 2.2});
    ExpectSpitAndSuck({2, 310, 1, 0, 1, 0.5, 1.5});
}
TEST(DungeonBoss, ItsSpitAndSuckRunByTheFrameTime) { ExpectSpitAndSuck({0, 210, 2, 0, 1, 0.5, 3}); }
TEST(DungeonBoss, APausedSuckWaits) { ExpectSpitAndSuck({0, 210, 1, 25, 1, 0.5, 3}); }

// ---------------------------------------------------------------------------
// Pattern 1: three tails in distinct columns, the boss's own columns only
// above or below it; a steady shake while they rise; back to phase 2 after
// 0.4 s; once the tails are gone 0.5 s, then 1 s of rest. The HUD's bar stays
// the boss's while the tails (bosses of the same family) are up.

inline void ExpectTails(double d) {
    SCOPED_TRACE("dtr " + Num(d));
    BossRun run(d);
    std::map<std::string, std::string> seen;
    int32_t goneAt = -1;
    // While tails are up the HUD draws over a level: a bare generator stands
    // for the level's in the controller's GUI draw and goes before the next steps.
    std::vector<int32_t> generators;
    std::set<std::string> barLines, barNames;
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&](CInstance*, CInstance*) {
        if (Live(kTail).empty()) return;
        if (CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, game::object::o_LevelGenerator))
            generators.push_back(g->id);
        SetGlobal(var::hide_ingame_ui, 0);
    });
    run.makeBoss = [&](CInstance*) {
        Strength(0, 1, 1);
        CInstance* b = run.boss;
        Set(b, var::delta_alarm, -1, 0);
        Set(b, var::state, kAttack);
        Set(b, var::attack_first_time, 0);
        Set(b, var::attack_type, 0);
        Set(b, var::boss_lives, 105);
        if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 30, 40);
    };
    run.each = [&](int32_t s, CInstance* c) {
        CInstance* b = run.boss;
        if (!gametest::Alive(double(b->id))) return;
        if (CInstance* p = run.PlayerIn(0)) {
            Set(p, var::x, 30);
            Set(p, var::y, 40);
            Set(p, var::invincible, 1);
        }
        if (!generators.empty()) {
            for (const gameharness::DrawCall& call : run.harness.draws) {
                if (call.frame != s + run.made - 1 || call.instance != c->id) continue;
                if (call.function == "draw_sprite_ext" && call.numbers.size() > 4 && call.numbers[2] == 153)
                    barLines.insert(Num(call.numbers[4]));
                if (call.function == "draw_text" && !call.text.empty()) barNames.insert(call.text);
            }
            for (int32_t id : generators)
                if (CInstance* g = InstanceHash::Find(id)) Command_DestroyInstance(g, false);
            generators.clear();
        }
        const std::vector<CInstance*> tails = Live(kTail);
        if (!tails.empty()) {
            const double first = script::BuiltinReal(c, c, builtin::instance_find, game::object::o_Boss, 0);
            if (first != b->id) seen["hud boss"] = "a tail at " + Num(s);
        }
        if (Get(b, var::attack_cycle) == 1 && !seen.count("tails")) {
            std::string text;
            std::set<double> columns;
            for (CInstance* t : tails) {
                const double x = Get(t, var::x), y = Get(t, var::y);
                const double column = (x - 110) / 25;
                columns.insert(column);
                const bool middle = column >= 5 && column <= 8;
                const bool placed = gametest::Whole(column, 0, 13) &&
                                    (middle ? (gametest::Whole(y, 120, 150) || gametest::Whole(y, 232, 260))
                                            : gametest::Whole(y, 120, 258));
                text += std::string(placed ? "placed" : "astray " + Num(x) + "," + Num(y)) +
                        (Get(t, var::depth) == -y + 4 ? " depth; " : " depth " + Num(Get(t, var::depth)) + "; ");
            }
            seen["tails"] = Num(double(tails.size())) + " in " + Num(double(columns.size())) + " columns: " + text;
            seen["after"] = Num(Get(b, var::tail_current)) + " list " +
                            Num(script::BuiltinReal(c, c, builtin::ds_list_size, Get(b, var::tails_list)));
        }
        // The tails go ten steps into phase 2.
        if (Get(b, var::attack_cycle) == 2 && run.first.count("attack_cycle 2") &&
            s == run.first["attack_cycle 2"] + 10) {
            Sweep(c, kTail);
            goneAt = s;
        }
        if (s == run.frames - run.made - 2) {
            for (const auto& [k, v] : seen) run.harness.Report("tail " + k + " = " + v);
            run.harness.Report("tail gone = " + Num(goneAt));
            // The bar while tails were up: the boss's life line and name.
            std::string l, n;
            for (const std::string& x : barLines) l += x + " ";
            for (const std::string& x : barNames) n += ";" + x;
            n += ";";
            run.harness.Report("tail bar = " + l + "names " + n);
        }
    };
    const auto lines = run.Go(int32_t(200 / d) + 40);
    const std::string seq = Text(lines, "sequence");
    auto at = [&](const std::string& what) { return At(lines, what); };
    EXPECT_EQ(at("attack_type 1"), 1) << seq;
    EXPECT_EQ(Text(lines, "tail tails"), "3 in 3 columns: placed depth; placed depth; placed depth; ") << seq;
    EXPECT_EQ(Text(lines, "tail after"), "0 list 0");
    EXPECT_EQ(Number(lines, "count sound 310 11 -1"), 1);
    EXPECT_EQ(at("sound 310 11 -1"), 2);
    // One try a step from step 2, so at least three; then phase 1 the step after the third.
    EXPECT_GE(at("attack_cycle 1"), 5) << seq;
    // The shake every step of phase 1, the alarm's last one included.
    EXPECT_EQ(Number(lines, "count shake 3 0.2"), std::ceil(24 / d) - 1) << seq;
    EXPECT_EQ(at("alarm 5"), at("attack_cycle 1") + std::ceil(24 / d) - 1) << seq;
    EXPECT_EQ(at("attack_cycle 2"), at("alarm 5"));
    const double gone = Number(lines, "tail gone");
    EXPECT_EQ(at("attack_cycle 3"), gone + 1) << seq;
    EXPECT_EQ(at("state 767"), gone + 1 + std::ceil(30 / d) - 1) << seq;
    // Armed by an alarm, the rest counts from the next step.
    EXPECT_EQ(at("alarm 4"), at("state 767") + std::ceil(60 / d)) << seq;
    EXPECT_EQ(at("state 768 #2"), at("alarm 4"));
    // The boss stays below and unhurtable until it comes up in the next attack.
    EXPECT_EQ(at("attack_type 0 #2"), at("state 768 #2") + 1) << seq;
    EXPECT_GT(at("can_take_damage 1"), at("state 768 #2"));
    EXPECT_EQ(Text(lines, "tail hud boss"), "missing");
    // The life line is the boss's half (a tail's own would be whole); the name is the boss's.
    const std::string bar = Text(lines, "tail bar");
    EXPECT_EQ(bar.substr(0, bar.find(" names")), "0.5") << bar;
    EXPECT_NE(bar.find(";Giant larva;"), std::string::npos) << bar;
}

TEST(DungeonBoss, ItRaisesThreeTailsInTheirOwnColumns) { ExpectTails(1); }
TEST(DungeonBoss, ItsTailsRiseByTheFrameTime) { ExpectTails(2); }

// ---------------------------------------------------------------------------
// The step's facing and touches, one case a step: the boss turns to a living
// player (the nearest, else the furthest, else it keeps its way); a touch
// hurts a player in the move state once the boss can be hurt (999 with the
// touch of death), pushes any other; a needle hurts it once per cool-down.

struct TouchCase {
    const char* name;
    double p0x, p0y, p0lives, p0inv, p0state;  // offsets from the boss; state 0: the move state
    double p1x, p1y, p1lives;
    double hurtable, died, death, insta, needle, state;
    std::string expected;  // dir scale; hits; push of P0 (a hit pushes it too, away from the boss)
};

TEST(DungeonBoss, ItFacesTouchesAndNeedlesAsItsStepSays) {
    const double move = game::row::PlayerMoveState;
    const std::vector<TouchCase> cases = {
        {"right", 10, 0, 1, 0, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "0 1; hit 1.5 2 0.1 180 boss 'Giant larva' 3391 1; push 2 180 0.1"},
        {"left", -10, 0, 1, 0, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "180 -1; hit 1.5 2 0.1 0 boss 'Giant larva' 3391 1; push 2 0 0.1"},
        {"above", 0, -10, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "90 1; push 2 270 0.1"},
        {"below", 0, 10, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "270 -1; push 2 90 0.1"},
        {"death", 10, 0, 1, 0, 0, 200, 0, 1, 1, 0, 1, 0, 0, kIdle, "0 1; hit 999 2 0.1 180 boss 'Giant larva' 3391 1; push 2 180 0.1"},
        {"insta", 10, 0, 1, 0, 0, 200, 0, 1, 1, 0, 0, 1, 0, kIdle, "0 1; hit 999 2 0.1 180 boss 'Giant larva' 3391 1; push 2 180 0.1"},
        {"busy", 10, 0, 1, 0, 1, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "0 1; push 2 180 0.1"},
        {"dead", 10, 0, 0, 0, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "0 1; push 2 180 0.1"},
        {"closed", 10, 0, 1, 0, 0, 200, 0, 1, 0, 0, 0, 0, 0, kIdle, "0 1; push 0"},
        {"dying", 10, 0, 1, 0, 0, 200, 0, 1, 1, 1, 0, 0, 0, kIdle, "0 1; push 0"},
        // Nearest dead: the furthest; both dead: the way it looked.
        {"furthest", 10, 0, 0, 1, 0, -200, 0, 1, 1, 0, 0, 0, 0, kIdle, "180 -1; push 2 180 0.1"},
        {"nobody", 10, 0, 0, 1, 0, 200, 0, 0, 1, 0, 0, 0, 0, kIdle, "180 -1; push 2 180 0.1"},
        // In the attack only while spitting or sucking.
        {"rising", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, 1, "180 -1; push 2 180 0.1"},
        {"spitting", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, 2, "0 1; push 2 180 0.1"},
        {"sucking", 0, 10, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, 3, "270 -1; push 2 90 0.1"},
        {"sinking", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, 4, "270 -1; push 2 180 0.1"},
        // The needle: once, then not before 84 steps.
        {"needle", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 3, kIdle, "0 1; needle 3; push 2 180 0.1"},
        {"needle again", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 3, kIdle, "0 1; push 2 180 0.1"},
        // No player at all: the boss keeps its way, and nothing fails.
        {"no players", 10, 0, 1, 1, 0, 200, 0, 1, 1, 0, 0, 0, 0, kIdle, "45 1; players 0"},
    };
    runstatetest::LevelRun run;
    run.level.players = 2;
    CInstance* boss = nullptr;
    int32_t made = -1;
    std::string hits;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance* other, int argc, ScriptValue** args) {
        if (!boss || other != boss) return;
        const char* name = argc > 6 && args[6] ? args[6]->GetStringText() : nullptr;
        hits += "hit " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " " +
                Num(Arg(argc, args, 4)) + (Arg(argc, args, 5) == boss->id ? " boss '" : " ? '") + (name ? name : "?") +
                "' " + Num(Arg(argc, args, 7)) + " " + Num(Arg(argc, args, 8) == boss->id) + "; ";
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (boss && Arg(argc, args, 0) == boss->id) hits += "needle " + Num(Arg(argc, args, 1)) + "; ";
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        Strength(0, 1, 1);
        SetGlobal(var::mp_enemies_damage, 1.5);
        boss = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, kBy, 0, kBoss));
        made = frame;
        if (!boss) return;
        Set(boss, var::delta_alarm, -1, 0);
        Set(boss, var::mask_index, -1);
        Set(boss, var::sprite_index, game::sprite::s_dungeon_boss_2);
        Set(boss, var::delta_image_speed, 0);
    };
    auto setCase = [&](const TouchCase& t) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        hits.clear();
        if (std::string(t.name) == "no players") {
            // The players put out of the game for one step of the boss's own.
            script::Value r;
            controllerstep::Call(boss, "instance_deactivate_object", {double(game::object::o_Player)});
            Set(boss, var::dir, 45);
            script::Script(boss, boss, r, game::row::DungeonBoss);
            run.harness.Report("case no players = " + Num(Get(boss, var::dir)) + " " + Num(Get(boss, var::image_xscale)) +
                               "; " + hits + "players " +
                               Num(script::BuiltinReal(boss, boss, builtin::instance_number, double(game::object::o_Player))));
            controllerstep::Call(boss, "instance_activate_object", {double(game::object::o_Player)});
            return;
        }
        runstatetest::AtRestInMoveState(p0, kBx + t.p0x, kBy + t.p0y);
        runstatetest::AtRestInMoveState(p1, kBx + t.p1x, kBy + t.p1y);
        Set(p0, var::player_lives, t.p0lives);
        Set(p0, var::invincible, t.p0inv);
        Set(p0, var::state, t.p0state ? game::row::PlayerHitState : move);
        Set(p0, var::insta_death, t.insta);
        Set(p0, var::knockoff, 0);
        Set(p1, var::player_lives, t.p1lives);
        Set(p1, var::invincible, 1);
        SetGlobal(var::artefact_death, t.death, 0);
        SetGlobal(var::inv_needle, t.needle, 0);
        SetGlobal(var::inv_needle, 0, 1);
        const bool attack = t.state < 10;
        Set(boss, var::state, attack ? kAttack : t.state);
        Set(boss, var::attack_type_selected, 1);
        Set(boss, var::attack_type, 5);  // no pattern runs
        Set(boss, var::attack_cycle, attack ? t.state : 0);
        Set(boss, var::can_take_damage, t.hurtable);
        Set(boss, var::boss_died, t.died);
        Set(boss, var::boss_died_hit, t.died);
        Set(boss, var::boss_lives, 100);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || made < 0) return;
        const int32_t k = frame - made;  // case k-1 has just stepped
        if (k >= 1 && size_t(k) <= cases.size() && std::string(cases[size_t(k - 1)].name) != "no players") {
            CInstance* p0 = run.PlayerIn(0);
            const TouchCase& t = cases[size_t(k - 1)];
            const double knock = Get(p0, var::knockoff);
            run.harness.Report(std::string("case ") + t.name + " = " + Num(std::round(Get(boss, var::dir))) + " " +
                               Num(Get(boss, var::image_xscale)) + "; " + hits + "push " + Num(knock) +
                               (knock > 0 ? " " + Num(std::round(Get(p0, var::knockoff_dir))) + " " +
                                                Num(Get(p0, var::knockoff_fade))
                                          : ""));
        }
        if (size_t(k) < cases.size()) setCase(cases[size_t(k)]);
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + int32_t(cases.size()) + 2));
    for (const TouchCase& t : cases) EXPECT_EQ(Text(lines, std::string("case ") + t.name), t.expected) << t.name;
}

// ---------------------------------------------------------------------------
// The hit flash: a hit that leaves lives flashes the body white for 0.1 s,
// and hits during it do not make it longer.

inline void ExpectFlash(double d) {
    SCOPED_TRACE("dtr " + Num(d));
    BossRun run(d);
    run.makeBoss = [&](CInstance*) {
        Strength(0, 1, 1);
        Set(run.boss, var::delta_alarm, -1, 0);
        Set(run.boss, var::state, kIdle);
        Set(run.boss, var::can_take_damage, 1);
    };
    int32_t flashed = 0;
    run.each = [&](int32_t s, CInstance*) {
        CInstance* b = run.boss;
        CInstance* p = run.PlayerIn(0);
        if (p) runstatetest::AtRestInMoveState(p, 30, 40);
        script::Value r;
        if (p && (s == 3 || s == 5)) script::Script(b, b, r, game::row::HitBoss, double(b->id), 4, double(p->id));
        if (Get(b, var::start_hit) == 1) ++flashed;
        if (s == 20) {
            std::string shaded;
            for (const gameharness::DrawCall& call : run.harness.draws)
                if (call.instance == b->id && call.function == "draw_self")
                    shaded += call.shader == 1 ? "1" : "0";
            run.harness.Report("flash = " + Num(flashed) + " lives " + Num(Get(b, var::boss_lives)) + " draws " + shaded);
        }
    };
    const auto lines = run.Go(24);
    const std::string flash = Text(lines, "flash");
    // Armed in the step and counted down in the same frame's end step: the
    // 6 nominal frames show in the frames of the steps before the alarm's.
    const double steps = std::ceil(6 / d) - 1;
    EXPECT_EQ(flash.substr(0, flash.find(" draws")), Num(steps) + " lives 202");
    // The body drawn plainly, then under the flash shader for the flash's frames.
    const std::string draws = flash.substr(flash.find("draws ") + 6);
    EXPECT_EQ(std::count(draws.begin(), draws.end(), '1'), steps) << draws;
    EXPECT_NE(draws.find(std::string(size_t(steps), '1')), std::string::npos) << draws;
    EXPECT_EQ(Number(lines, "count alarm 3"), 1);
}

TEST(DungeonBoss, AHitFlashesTheBodyForATenthOfASecond) { ExpectFlash(1); }
TEST(DungeonBoss, TheHitFlashRunsByTheFrameTime) { ExpectFlash(2); }

// ---------------------------------------------------------------------------
// The death to the defeat: the killing blow (through the combat rules) starts
// the death once, the cycle timers stop, the hole lets go, the lumps go off
// within a second, the suck loop fades and the bar slides out; the death's
// last frame holds and 0.35 s later the boss bursts, rewards, drops its loot
// from its seeded generator, is counted and goes.

inline double g_steam = 1;
inline std::vector<std::string> g_achievements;
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

struct DeathRun : BossRun {
    std::map<std::string, std::string> seen;
    std::set<int32_t> before;
    double level = 0;
    explicit DeathRun(double d, int32_t pause = 0) : BossRun(d) {
        harness.beforeFirstRoom = [] {
            controllerstep::Replace("steam_initialised", SteamUp);
            controllerstep::Replace("steam_set_achievement", Achieve);
        };
        harness.WatchScript(game::row::AchievementSetAce, [this](CInstance*, CInstance*, int, ScriptValue**) { ++count["ace"]; });
        harness.WatchScript(game::row::DungeonBossAlarm6, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self != boss) return;
            before.clear();
            for (int32_t object : {kSmoke, game::object::o_dungeon_boss_dead, game::object::o_dungeon_boss_splash,
                                   game::object::o_dungeon_boss_explosion_part, game::object::o_dungeon_boss_drop,
                                   game::object::o_dungeon_boss_part})
                for (int32_t id : gameharness::LiveInstances(object)) before.insert(id);
        });
        harness.WatchScript(game::row::DropLoot, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (!boss) return;
            const int kind = argc > 6 && args[6] ? args[6]->Kind() : kKindReal;
            std::string made;
            for (int32_t object : {game::object::o_dungeon_boss_dead, game::object::o_dungeon_boss_splash,
                                   game::object::o_dungeon_boss_explosion_part, game::object::o_dungeon_boss_drop,
                                   game::object::o_dungeon_boss_part, kSmoke}) {
                int32_t n = 0;
                for (int32_t id : gameharness::LiveInstances(object)) n += before.count(id) ? 0 : 1;
                made += Num(n) + " ";
            }
            seen["made"] = made;
            if (CInstance* splash = gametest::First(game::object::o_dungeon_boss_splash))
                seen["splash"] = Num(Get(splash, var::delta_image_speed)) + " " + Num(Get(splash, var::depth));
            if (CInstance* dead = gametest::First(game::object::o_dungeon_boss_dead)) seen["dead"] = Num(Get(dead, var::depth));
            seen["loot"] = Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " +
                           Num(Arg(argc, args, 3)) + " " + Num(Arg(argc, args, 4)) + " " + Num(Arg(argc, args, 5)) +
                           (kind == kKindUndefined || kind == kKindUnset ? " any " : " set ") + Num(Arg(argc, args, 7)) +
                           " " + Num(Arg(argc, args, 10));
            seen["loot at"] = Num(Arg(argc, args, 8) - kBx) + " " + Num(Arg(argc, args, 9) - kBy);
            seen["fade"] = Num(GetGlobal(var::music_fade_out));
        });
        makeBoss = [this](CInstance* c) {
            Strength(level, 1, 1);
            CInstance* b = boss;
            Set(b, var::delta_alarm, -1, 0);
            Set(b, var::state, kIdle);
            Set(b, var::sprite_index, game::sprite::s_dungeon_boss_2);
            Set(b, var::mask_index, -1);
            Set(b, var::can_take_damage, 1);
            Set(b, var::boss_lives, 5);
            Set(b, var::suck_sound_volume, 1);
            Set(b, var::life_bar_appeared, 1);
            Set(b, var::life_bar_y, 0);
            SetOf(int32_t(Get(b, var::suck_sound)), var::loop_volume, 1);
            for (int32_t k : {1, 2, 4, 5}) Set(b, var::delta_alarm, 500, k);
            // A lump lying about, far from everyone.
            script::BuiltinReal(c, c, builtin::instance_create_depth, 120, 240, -999, kProjectile);
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 3, script::Element(row, column));
            SetGlobal(var::drm_free, 0);
            if (CInstance* p = PlayerIn(0)) {
                runstatetest::AtRestInMoveState(p, 30, 40);
                Set(p, var::no_damage_with_boss, 1);
            }
        };
        each = [this, pause](int32_t s, CInstance*) {
            CInstance* b = boss;
            CInstance* p = PlayerIn(0);
            if (p) {
                Set(p, var::x, 30);
                Set(p, var::y, 40);
                Set(p, var::invincible, 1);
            }
            // A pause through the first steps of the death's animation.
            if (pause) SetGlobal(var::paused, first.count("sprite_index 2275") && s >= first["sprite_index 2275"] + 5 &&
                                                      s < first["sprite_index 2275"] + 5 + pause
                                                  ? 1
                                                  : 0);
            const bool live = gametest::Alive(double(b->id));
            script::Value r;
            if (s == 3 && p) script::Script(b, b, r, game::row::HitBoss, double(b->id), 50, double(p->id));
            if (!live) {
                if (!seen.count("log"))
                    seen["log"] = Num(GetOf(kMainController, var::col_boss, script::Element(1, 4))) + " " +
                                  Num(GetOf(kMainController, var::col_boss, script::Element(1, 3)));
                std::string a;
                for (const std::string& x : g_achievements) a += x + " ";
                seen["achievements"] = a;
            } else if (Get(b, var::sprite_index) == game::sprite::s_dungeon_boss_common_death && !seen.count("death")) {
                std::string alarms;
                for (int32_t k = 0; k < 7; ++k) alarms += Num(Get(b, var::delta_alarm, k)) + " ";
                CInstance* hole = gametest::First(kHole);
                std::string lumps;
                for (CInstance* l : Live(kProjectile)) {
                    const double a0 = Get(l, var::delta_alarm, 0);
                    lumps += a0 > 0 && a0 <= 60 ? "soon " : "at " + Num(a0) + " ";
                }
                seen["death"] = "state " + Num(Get(b, var::state)) + " speed " + Num(Get(b, var::delta_image_speed)) +
                                " hurtable " + Num(Get(b, var::can_take_damage)) + " alarms " + alarms + "hole " +
                                (hole ? Num(Get(hole, var::push)) + " " + Num(Get(hole, var::boss_died)) : "none") +
                                " lumps " + lumps + "fade " + Num(Get(b, var::suck_sound_fade_out)) + " killed " +
                                Num(p && Get(b, var::killed_by) == p->id);
            }
            if (live) {
                if (Get(b, var::suck_sound_volume) == 0 && !seen.count("silent") && first.count("sprite_index 2275"))
                    seen["silent"] = Num(s - first["sprite_index 2275"]) + " " +
                                     Num(GetOf(int32_t(Get(b, var::suck_sound)), var::loop_volume));
                if (Get(b, var::life_bar_invisible) == 1 && !seen.count("bar out"))
                    seen["bar out"] = Num(s - first["sprite_index 2275"]);
                if (Get(b, var::delta_image_speed) == 0 &&
                    Get(b, var::sprite_index) == game::sprite::s_dungeon_boss_common_death &&
                    Get(b, var::pause_started) == 0 && !seen.count("held"))
                    seen["held"] = Num(Get(b, var::image_index)) + " alarm 6 " + Num(Get(b, var::delta_alarm, 6));
            }
            if (s == frames - made - 2)
                for (const auto& [k, v] : seen) harness.Report("death " + k + " = " + v);
        };
    }
};

inline void ExpectDeath(double d, int32_t pause) {
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(pause));
    DeathRun run(d, pause);
    const auto lines = run.Go(int32_t(140 / d) + pause + 20);
    const std::string seq = Text(lines, "sequence");
    auto at = [&](const std::string& what) { return At(lines, what); };
    // The blow in step 3; the death starts with the next step.
    EXPECT_EQ(at("sprite_index 2275"), 4) << seq;
    EXPECT_EQ(at("sound 297 15 -1"), 4);
    EXPECT_EQ(Number(lines, "count sound 297 15 -1"), 1);
    EXPECT_EQ(Text(lines, "death death"),
              "state 767 speed 0.07 hurtable 0 alarms -1 -1 -1 " + Num(6 - d) + " -1 -1 0 hole 1 1 lumps soon fade 1 killed 1");
    // The suck loop fades out by 0.05 a nominal frame from the death's step on,
    // and the bar slides out by 1; the step sees the frame time the runner
    // measured (a whole 2 only for the alarms and animations).
    const double dt = d == 2 ? kHalfRateDtr : 1;
    int32_t fade = 1, slide = 1;
    for (double v = 1; script::Gt(v - 0.05 * dt, 0); ++fade) v -= 0.05 * dt;
    for (double y = 0; script::Lt(y, 20); ++slide) y += dt;
    EXPECT_EQ(Text(lines, "death silent"), Num(fade - 1 + pause) + " 0");
    EXPECT_EQ(Text(lines, "death bar out"), Num(slide - 1 + pause));
    // The death's six frames at 0.07, the last burst frame held, then 0.35 s.
    const double end = at("end 2275");
    EXPECT_EQ(end, 4 + Advances(0.07 * d, 0.07 * d, 6, false) + pause) << seq;
    EXPECT_EQ(Text(lines, "death held"), "3 alarm 6 " + Num(21 - d));
    EXPECT_EQ(at("alarm 6"), end + std::ceil(21 / d) - 1) << seq;
    EXPECT_EQ(at("gone"), at("alarm 6"));
    EXPECT_EQ(Number(lines, "count alarm 6"), 1);
    EXPECT_EQ(at("play 298 15 0 -1"), at("alarm 6"));
    // The burst: body, splash, 12-18 chunks, 10-14 drops, 8-12 parts, 15-20 smokes.
    std::vector<double> made;
    {
        const std::string m = Text(lines, "death made");
        size_t from = 0;
        for (size_t sp; (sp = m.find(' ', from)) != std::string::npos; from = sp + 1) made.push_back(std::stod(m.substr(from, sp - from)));
    }
    ASSERT_EQ(made.size(), 6u) << Text(lines, "death made");
    EXPECT_EQ(made[0], 1);
    EXPECT_EQ(made[1], 1);
    EXPECT_TRUE(made[2] >= 12 && made[2] <= 18) << made[2];
    EXPECT_TRUE(made[3] >= 10 && made[3] <= 14) << made[3];
    EXPECT_TRUE(made[4] >= 8 && made[4] <= 12) << made[4];
    EXPECT_TRUE(made[5] >= 15 && made[5] <= 20) << made[5];
    EXPECT_EQ(Text(lines, "death dead"), "-2");
    EXPECT_EQ(Text(lines, "death splash"), "0.25 -207");
    EXPECT_EQ(Text(lines, "death fade"), "1");
    // The loot at level 0: coins 20-500, keys 30, hearts 50-200, an unhurt
    // player's full item and artefact chances, anywhere at 3.5 from near the boss.
    const std::string loot = Text(lines, "death loot");
    const double coins = std::stod(loot), hearts = std::stod(loot.substr(loot.find(' ', loot.find(' ') + 1) + 1));
    EXPECT_TRUE(gametest::Whole(coins, 20, 500)) << loot;
    EXPECT_TRUE(gametest::Whole(hearts, 50, 200)) << loot;
    EXPECT_EQ(loot.substr(loot.find(' ')), " 30 " + Num(hearts) + " 100 100 100 any 3.5 -1");
    const std::string where = Text(lines, "death loot at");
    EXPECT_TRUE(gametest::Whole(std::stod(where), -10, 10) &&
                gametest::Whole(std::stod(where.substr(where.find(' '))), -5, 5))
        << where;
    EXPECT_EQ(Text(lines, "death log"), "4 3");
    // Nobody was hurt: the flawless-fight call, and the boss's own achievement.
    EXPECT_EQ(Number(lines, "count ace"), 1);
    EXPECT_EQ(Text(lines, "death achievements"), "ach_ace ach_enormous_maggot ");
}

TEST(DungeonBoss, ItsDeathLeadsToTheDefeat) { ExpectDeath(1, 0); }
TEST(DungeonBoss, ItsDeathRunsByTheFrameTime) { ExpectDeath(2, 0); }
TEST(DungeonBoss, APausedDeathWaits) { ExpectDeath(1, 30); }

// The loot's chances come from the boss's seeded stream: the same run seed,
// loop and world drop the same, and a stronger boss drops more.
TEST(DungeonBoss, ItsLootRepeatsForTheSameSeed) {
    runstatetest::LevelRun run;
    std::vector<std::string> loot;
    run.harness.WatchScript(game::row::DropLoot, [&loot](CInstance*, CInstance*, int argc, ScriptValue** args) {
        loot.push_back(Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        struct Case { double seed, loop, level; };
        const Case cases[] = {{7, 0, 0}, {7, 0, 0}, {7, 0, 2}, {7, 1, 0}, {7, 1, 0}};
        for (const Case& k : cases) {
            SetGlobal(var::seed, k.seed);
            SetGlobal(var::loop_number, k.loop);
            SetGlobal(var::world_number, 4);
            Strength(k.level, 1, 1);
            CInstance* b = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, kBy, 0, kBoss));
            if (!b) return run.harness.Report("no boss");
            script::Value r;
            script::Script(b, b, r, game::row::DungeonBossAlarm6);
            Sweep(c, game::object::o_dungeon_boss_drop);
            Sweep(c, game::object::o_dungeon_boss_part);
        }
        for (size_t k = 0; k < loot.size(); ++k) run.harness.Report("loot " + Num(double(k)) + " = " + loot[k]);
        run.harness.Report("calls = " + Num(double(loot.size())));
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 2));
    ASSERT_EQ(Text(lines, "calls"), "5");
    EXPECT_EQ(Text(lines, "loot 0"), Text(lines, "loot 1"));
    EXPECT_EQ(Text(lines, "loot 3"), Text(lines, "loot 4"));
    EXPECT_NE(Text(lines, "loot 0"), Text(lines, "loot 3"));
    // Level 2: the same draws by 1.5.
    const std::string base = Text(lines, "loot 0"), strong = Text(lines, "loot 2");
    const double coins = std::stod(base), hearts = std::stod(base.substr(base.rfind(' ')));
    EXPECT_EQ(strong, Num(coins * 1.5) + " 45 " + Num(hearts * 1.5));
}

// The daily score: only in a daily run and only for a killing blow by a
// player; a killer that is gone counts as none.
TEST(DungeonBoss, ItsDefeatScoresTheDailyRunForItsKiller) {
    struct Case {
        const char* name;
        double run;
        int32_t killer;  // 0 the player, -1 none, -2 an instance that is gone
        double expected;
    };
    const std::vector<Case> cases = {{"daily by the player", 2, 0, 100 + 630 * 3},
                                     {"daily by nobody", 2, -1, 100},
                                     {"daily by one gone", 2, -2, 100},
                                     {"not daily", 0, 0, 100}};
    runstatetest::LevelRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        for (const Case& k : cases) {
            Strength(0, 1, 1);
            SetGlobal(var::run, k.run);
            SetOf(kMainController, var::daily_score, 100);
            SetOf(kMainController, var::daily_mp, 3, 0);
            CInstance* b = Find(script::BuiltinReal(c, c, builtin::instance_create_depth, kBx, kBy, 0, kBoss));
            CInstance* p = run.PlayerIn(0);
            if (!b || !p) return run.harness.Report("no boss");
            double killer = -1;
            if (k.killer == 0) killer = p->id;
            if (k.killer == -2) {
                killer = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kSmoke);
                Sweep(c, kSmoke);
            }
            Set(b, var::killed_by, killer);
            script::Value r;
            script::Script(b, b, r, game::row::DungeonBossAlarm6);
            run.harness.Report(std::string(k.name) + " = " + Num(GetOf(kMainController, var::daily_score)) + " boss " +
                               Num(double(Live(kBoss).size())));
        }
        SetGlobal(var::run, 0);
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 2));
    for (const Case& k : cases) EXPECT_EQ(Text(lines, k.name), Num(k.expected) + " boss 0") << k.name;
}

}  // namespace bosses_dungeon

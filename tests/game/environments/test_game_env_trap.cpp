// The swamp's spike trap, its butterflies and the graveyard's fog, in a running
// level and in levels the real generator built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_trap {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr int32_t kButterfly = game::object::o_swamp_butterfly;
constexpr int32_t kTrap = game::object::o_swamp_trap;
constexpr int32_t kSpikes = game::object::o_swamp_trap_spikes;
constexpr int32_t kFog = game::object::o_graveyard_fog;
constexpr int32_t kBand = game::object::o_graveyard_fog_part;
// The test passes this depth when it creates the butterflies and the fog, and later expects the
// fog's bands to have it too.
constexpr double kAmbienceDepth = -14990;

using gametest::Find;
// Creates an object with `by` as both self and other, then turns the returned value into an
// instance pointer through Find. Callers check the result for null before they use it.
inline CInstance* Make(CInstance* by, int32_t object, double x, double y, double depth) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object));
}
// Strings come back as they are and any other kind goes through its real value, so a mixed
// argument list can be written into one line and compared as text.
inline std::string Text(const ScriptValue& v) {
    return v.Kind() == kKindString ? std::string(v.GetStringText()) : Num(ScriptValue_ToReal(v));
}
// Looks the key up in the global language map at run time, so the expected text follows whatever
// language is loaded instead of being written into the test.
inline std::string LanText(CInstance* by, const char* key) {
    script::Value map, text;
    script::ReadGlobal(var::lan_map.slot, *map);
    script::Builtin(by, by, text, builtin::ds_map_find_value, map, key);
    return Text(*text);
}

// ---------------------------------------------------------------------------
// The spike trap

// Who stands on a case's plate.
enum class Who { kNobody, kFeet, kHeadOnly, kDeadPlayer, kInvinciblePlayer, kEnemy, kDeadEnemy, kHitState,
                 kHitStateFrozen, kEnemyDamageAlarm };

// What the plate is expected to do about one occupant. The two flags are separate because an
// invincible player, or an enemy with its damage alarm on, sets the plate off and still takes no
// hit.
struct Occupant {
    const char* name;
    Who who;
    bool triggers, hurt;
};

// The position in this table is the case number that traps, occupants, seen and TrapX share. The
// four player cases take the player slots in table order, so a fifth would need a higher players
// count in TrapRun.
constexpr Occupant kOccupants[] = {
    {"feet", Who::kFeet, true, true},
    {"head only", Who::kHeadOnly, false, false},
    {"dead player", Who::kDeadPlayer, false, false},
    {"invincible player", Who::kInvinciblePlayer, true, false},
    {"nobody", Who::kNobody, false, false},
    {"enemy", Who::kEnemy, true, true},
    {"dead enemy", Who::kDeadEnemy, false, false},
    {"hit state, not frozen", Who::kHitState, true, false},
    {"hit state, frozen", Who::kHitStateFrozen, true, true},
    {"damage alarm on", Who::kEnemyDamageAlarm, true, false},
};
constexpr int32_t kCases = int32_t(std::size(kOccupants));
constexpr double kTrapY = 96;
// Plates stand 48 pixels apart so that an occupant meets its own plate alone: case 0 is at x 32,
// case 1 at 80 and case 9 at 464. Occupants are put 8 to the right and 8 down, at the plate's
// middle.
inline double TrapX(int32_t i) { return 32 + 48 * i; }

inline bool IsPlayerCase(Who w) {
    return w == Who::kFeet || w == Who::kHeadOnly || w == Who::kDeadPlayer || w == Who::kInvinciblePlayer;
}

// One run's timing: its frame-time factor and the frames it holds paused.
struct Timeline {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;  // paused in frames [from, to); none when equal
    // Has to cover the wait for the trigger plus up and down. At dtr 1 those two take 41 + 59 =
    // 100 of the 112 frames, which leaves about ten for the trigger to happen.
    int32_t frames;
    int32_t up, down;            // frames from the trigger to the rise, from the rise to the fall
};

// What the test saw of one plate.
struct Seen {
    // Frame numbers of the first time each stage was seen; -1 means it has not been seen yet.
    int32_t trigger = -1, up = -1, down = -1;
    bool plateUpWithSpikes = true;  // the plate shows frame 1 exactly while the spikes are up
    std::vector<int32_t> hits;
    std::string args;               // the first hit's arguments
};

// Runs the whole table in one level, one plate per case. Place builds the plates and occupants,
// Hold keeps restoring the occupants, Look and Hit record what happens, and Report turns the
// record into lines that the test compares after the run.
struct TrapRun : enemytest::EnemyRun {
    CInstance* traps[kCases] = {};
    // Instance ids, not pointers: they are resolved through Find at every use, so an occupant that
    // has gone comes back as null. The entry stays 0 where nobody stands on the plate.
    double occupants[kCases] = {};
    // The y that puts the head-only player's box in place, measured once in Place and applied
    // again by Hold.
    double headY = 0;
    std::string nameText;
    std::map<int32_t, Seen> seen;
    std::vector<std::string> sounds;  // "frame:sound:priority"

    explicit TrapRun(const Timeline& t) : enemytest::EnemyRun(t.dtr) {
        level.players = 4;
        // At a factor of 2 the frame has to last twice as long as well, since the controller works
        // out its factor from the frame's time.
        if (t.dtr > 1.5) harness.SetStepTime(1000000 / 30);
        setUp = [this](int32_t, CInstance* c) { Place(c); };
        // The order matters. Look runs first, while the level is still as the previous frame left
        // it; then the pause flag is set for the coming step, and Hold puts the occupants back
        // before that step runs.
        beforeStep = [this, t](int32_t frame, CInstance*) {
            Look(frame - 1);
            SetGlobal(var::paused, frame >= t.pauseFrom && frame < t.pauseTo ? 1 : 0);
            Hold();
        };
        // The occupants' own steps may change what the case holds (an enemy
        // leaves its hit state, a hit makes a player invincible): the plate
        // meets them as the case wants them.
        harness.WatchEvent(game::event::o_swamp_trap_Step_0, [this](CInstance*, CInstance*) { Hold(); });
        // In both hit scripts the plate arrives as `other`, which is how Hit finds out whose hit
        // it is.
        harness.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance* other, int argc, ScriptValue** args) {
            Hit(other, argc, args);
        });
        harness.WatchScript(game::row::HitEnemy, [this](CInstance*, CInstance* other, int argc, ScriptValue** args) {
            Hit(other, argc, args);
        });
    }

    // Gives the case number of a plate, or -1 for a trap that this run did not place.
    int32_t Case(CInstance* trap) const {
        for (int32_t i = 0; i < kCases; ++i)
            if (traps[i] == trap) return i;
        return -1;
    }
    // Hits that come from anything but this run's plates are dropped. The frame is noted for every
    // remaining hit, the arguments for the first hit of each case.
    void Hit(CInstance* other, int argc, ScriptValue** args) {
        const int32_t i = other && other->objectIndex == kTrap ? Case(other) : -1;
        if (i < 0) return;
        Seen& s = seen[i];
        // FramesStarted already counts the running frame, so one less gives the same numbering
        // that Look uses for up and down.
        s.hits.push_back(harness.FramesStarted() - 1);
        if (!s.args.empty()) return;
        for (int k = 0; k < argc; ++k) {
            std::string a = Text(*args[k]);
            // Ids and the translated name differ between runs, so they are replaced by fixed words
            // when they match what is expected. A mismatch keeps its value behind "other", which
            // makes a failure readable.
            if (k == 0) a = Eq(ScriptValue_ToReal(*args[0]), occupants[i]) ? "target" : "other " + a;
            // The player's script is called with nine arguments and the enemy's with seven. Only
            // the longer call carries the trap's id at index 5 and its name at index 6; in the
            // enemy's call those positions hold plain numbers.
            if (k == 5 && argc == 9) a = Eq(ScriptValue_ToReal(*args[5]), double(other->id)) ? "trap" : "other " + a;
            if (k == 6 && argc == 9) a = a == nameText ? "name" : "other name " + a;
            s.args += (k ? " " : "") + a;
        }
    }
    static bool Eq(double a, double b) { return script::Eq(a, b); }

    void Place(CInstance* c) {
        nameText = LanText(c, "traps");
        // Advances for player cases alone, so slots 0 to 3 are used up in table order whatever
        // enemies stand between them.
        int32_t slot = 0;
        for (int32_t i = 0; i < kCases; ++i) {
            traps[i] = Make(c, kTrap, TrapX(i), kTrapY, 2);
            const Who w = kOccupants[i].who;
            const double cx = TrapX(i) + 8, cy = kTrapY + 8;
            if (IsPlayerCase(w)) {
                CInstance* p = PlayerIn(slot++);
                if (!p) continue;
                runstatetest::AtRestInMoveState(p, cx, cy);
                // Ten lives at the start keep these players clear of the dead case, which Hold
                // makes by setting the lives to 0.
                Set(p, var::player_lives, 10);
                Set(p, var::player_lives_max, 10);
                occupants[i] = double(p->id);
                // The shift is the gap between the wanted box top, 96 + 10 = 106, and the present
                // one. If the box began at 96 with y at 104, y would become 114 and the box would
                // begin at 106.
                if (w == Who::kHeadOnly) {
                    // Only the top rows of its box reach the plate.
                    Set(p, var::y, cy + (kTrapY + 10 - Get(p, var::bbox_top)));
                    headY = Get(p, var::y);
                }
            } else if (w != Who::kNobody) {
                CInstance* e = enemytest::Find(enemytest::Make(c, 0, cx, cy));
                if (!e) continue;
                enemytest::HoldStill(e);
                Set(e, var::enemy_lives, 10);
                // Clears whatever the enemy was created with that could keep hits away, so that a
                // plain enemy can be hurt and the special cases differ by what Hold sets and
                // nothing else.
                for (const VariableRefEntry* v : {&var::invincible, &var::damage_alarm_on, &var::freeze_time})
                    Set(e, *v, 0);
                occupants[i] = double(e->id);
            }
        }
    }
    // Every occupant stays as its case wants it, where it was put.
    void Hold() {
        // Runs before the frame's step and again whenever a plate's own step is watched, so it may
        // run many times per frame. It writes fixed values and counts nothing, which makes the
        // repetition harmless.
        for (int32_t i = 0; i < kCases; ++i) {
            CInstance* o = traps[i] ? Find(occupants[i]) : nullptr;
            if (!o) continue;
            const Who w = kOccupants[i].who;
            Set(o, var::x, TrapX(i) + 8);
            Set(o, var::y, w == Who::kHeadOnly ? headY : kTrapY + 8);
            if (w == Who::kDeadPlayer) Set(o, var::player_lives, 0);
            if (w == Who::kInvinciblePlayer) Set(o, var::invincible, 1);
            if (w == Who::kDeadEnemy) Set(o, var::enemy_lives, 0);
            if (w == Who::kEnemyDamageAlarm) Set(o, var::damage_alarm_on, 1);
            if (w == Who::kHitState || w == Who::kHitStateFrozen) {
                Set(o, var::state, game::row::EnemyHitState);
                // Written again each time, so a countdown in the enemy's own step cannot turn the
                // frozen case into the unfrozen one before a plate looks at it.
                Set(o, var::freeze_time, w == Who::kHitStateFrozen ? 5 : 0);
            }
        }
    }
    // The plates as frame `frame` left them.
    void Look(int32_t frame) {
        // Called once per frame with the number of the frame just finished. A stage is noted the
        // first time it is seen, and later frames leave it alone.
        for (int32_t i = 0; i < kCases; ++i) {
            if (!traps[i]) continue;
            Seen& s = seen[i];
            CInstance* sp = Find(Get(traps[i], var::spikes));
            // Without a spikes instance the value is -1, which matches none of the frames tested
            // below.
            const double spikes = sp ? Get(sp, var::image_index) : -1;
            // The spikes' image tells the stage: 1 is the warning, 2 is risen, 0 is sunk.
            if (s.trigger < 0 && script::Eq(spikes, 1)) s.trigger = frame;
            if (s.up < 0 && script::Eq(spikes, 2)) s.up = frame;
            // Image 0 is also how the spikes rest before the trigger, so it counts as the fall
            // only after a rise has been seen.
            if (s.up >= 0 && s.down < 0 && script::Eq(spikes, 0)) s.down = frame;
            const bool plateUp = script::Eq(Get(traps[i], var::image_index), 1);
            if (plateUp != script::Eq(spikes, 2)) s.plateUpWithSpikes = false;
        }
        // Only sounds started in the frame just finished are taken, so one that stays in the
        // harness's list is not collected again in later frames. The range test relies on the
        // trap's sound ids lying next to each other, up before down.
        for (const gameharness::SoundStart& st : harness.sounds)
            if (st.frame == frame && st.sound >= game::sound::snd_swamp_trap_up_1 &&
                st.sound <= game::sound::snd_swamp_trap_down_3)
                sounds.push_back(std::to_string(st.frame) + ":" + std::to_string(st.sound) + ":" + Num(st.priority));
    }
    void Report() {
        // The head-only player meets the plate with the top rows of its box alone.
        for (int32_t i = 0; i < kCases; ++i)
            if (CInstance* p = kOccupants[i].who == Who::kHeadOnly ? Find(occupants[i]) : nullptr) {
                // The plate's last row is 96 + 15 = 111. With the box top at 106 the test holds,
                // since 106 <= 111 and 106 + 8 = 114 > 111: the box starts on the plate but has
                // fewer than eight rows there.
                const double top = Get(p, var::bbox_top), bottom = kTrapY + 15;
                harness.Report(std::string("head only box = ") +
                               (top <= bottom && top + 8 > bottom ? "top rows on the plate" : "elsewhere"));
            }
        for (int32_t i = 0; i < kCases; ++i) {
            const Seen& s = seen[i];
            const std::string n = kOccupants[i].name;
            harness.Report(n + " triggered = " + (s.trigger >= 0 ? "yes" : "no"));
            // There is no rise or fall to measure in this case, so the hit count is the one thing
            // left to report.
            if (s.trigger < 0) {
                harness.Report(n + " hits = " + std::to_string(s.hits.size()));
                continue;
            }
            harness.Report(n + " up after = " + std::to_string(s.up - s.trigger));
            harness.Report(n + " down after = " + std::to_string(s.down - s.up));
            harness.Report(n + " plate = " + (s.plateUpWithSpikes ? "with the spikes" : "out of step"));
            bool inside = true;
            // A hit in the rise's own frame counts as outside, one in the fall's frame as inside.
            // With up at 50 and down at 109, frames 51 to 109 are accepted.
            for (int32_t f : s.hits) inside = inside && f > s.up && f <= s.down;
            harness.Report(n + " hits = " + (s.hits.empty() ? "none" : inside ? "while up" : "outside"));
            harness.Report(n + " first hit after = " + (s.hits.empty() ? "-" : std::to_string(s.hits[0] - s.up)));
            harness.Report(n + " args = " + s.args);
        }
        // One rise and one fall sound per triggered plate, in the frames they moved.
        int32_t ups = 0, downs = 0, wrong = 0;
        for (const std::string& line : sounds) {
            // stoi stops at the first colon, so the whole line yields the frame and the rest after
            // that colon yields the sound.
            const int32_t frame = std::stoi(line);
            const int32_t sound = std::stoi(line.substr(line.find(':') + 1));
            const bool high = line.substr(line.rfind(':') + 1) == "15";
            bool atUp = false, atDown = false;
            // A sound is matched to the plates by frame alone, because several plates can move in
            // the same frame. Missing or doubled sounds still show, since the test compares the
            // totals with the number of triggered plates.
            for (const auto& [i, s] : seen) {
                atUp = atUp || (frame == s.up && kOccupants[i].triggers);
                atDown = atDown || (frame == s.down && kOccupants[i].triggers);
            }
            if (sound <= game::sound::snd_swamp_trap_up_3 && atUp && high) ++ups;
            else if (sound >= game::sound::snd_swamp_trap_down_1 && atDown && high) ++downs;
            else ++wrong;
        }
        harness.Report("sounds = " + std::to_string(ups) + " up, " + std::to_string(downs) + " down, " +
                       std::to_string(wrong) + " other");
    }
};

class TrapTimeline : public ::testing::TestWithParam<Timeline> {};

TEST_P(TrapTimeline, FeetOrALivingEnemyWarnThenTheSpikesRiseHurtAndSink) {
    const Timeline t = GetParam();
    TrapRun run(t);
    // The report is written from inside the run, while the instances it reads still exist. The
    // last Look before it covered frame t.frames - 2, so a fall must have happened by then.
    run.afterStep = [&run, t](int32_t frame, CInstance*) {
        if (frame == t.frames - 1) run.Report();
    };
    const auto lines = Lines(run.Run(t.frames + 1));
    int32_t triggered = 0;
    for (const Occupant& o : kOccupants) {
        const std::string n = o.name;
        // Stops here if the report was never written, before at() is asked for lines that do not
        // exist.
        ASSERT_EQ(lines.count(n + " triggered"), 1u) << n;
        EXPECT_EQ(lines.at(n + " triggered"), o.triggers ? "yes" : "no") << n;
        if (!o.triggers) {
            EXPECT_EQ(lines.at(n + " hits"), "0") << n;
            continue;
        }
        // Comes to 6 with the present table, so the sounds line must read "6 up, 6 down, 0 other".
        ++triggered;
        EXPECT_EQ(lines.at(n + " up after"), std::to_string(t.up)) << n;
        EXPECT_EQ(lines.at(n + " down after"), std::to_string(t.down)) << n;
        EXPECT_EQ(lines.at(n + " plate"), "with the spikes") << n;
        if (!o.hurt) {
            EXPECT_EQ(lines.at(n + " hits"), "none") << n;
            continue;
        }
        EXPECT_EQ(lines.at(n + " hits"), "while up") << n;
        EXPECT_EQ(lines.at(n + " first hit after"), "1") << n;
        // Toward the plate's corner from its middle: 135 degrees.
        EXPECT_EQ(lines.at(n + " args"), IsPlayerCase(o.who) ? "target 1 2 0.1 135 trap name 3350 -1"
                                                               : "target 1 2 0.1 135 1 -1")
            << n;
    }
    // Shows that the head-only player really did overlap the plate. Without this, its missing
    // trigger could simply mean that it stood somewhere else.
    EXPECT_EQ(lines.at("head only box"), "top rows on the plate");
    EXPECT_EQ(lines.at("sounds"), std::to_string(triggered) + " up, " + std::to_string(triggered) + " down, 0 other");
}

// At dtr 1 the warning's 42 units end 41 frames after the trigger's own, the
// second's 60 units count down in the rise's frame too; at dtr 2 they take half
// the frames; frames held paused add to the warning.
INSTANTIATE_TEST_SUITE_P(Timelines, TrapTimeline,
                         ::testing::Values(Timeline{"dtr1", 1, 0, 0, 112, 41, 59},
                                           Timeline{"dtr2", 2, 0, 0, 60, 20, 29},
                                           Timeline{"paused", 1, 10, 22, 124, 53, 59}),
                         [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Butterflies and fog, made in a running level as the generator makes them

constexpr double kLeft = 20, kRight = 520, kTop = 20, kBottom = 310;

// A butterfly's state at one moment. The test keeps the snapshot taken before a step and compares
// it with the one read after it.
struct Flight {
    double x, y, dir, col, px, py;
};
inline Flight Read(CInstance* b) {
    return {Get(b, var::x), Get(b, var::y), Get(b, var::dir), Get(b, var::col), Get(b, var::point_x),
            Get(b, var::point_y)};
}
// The borders belong to the field: a butterfly at exactly (520, 310) is inside.
inline bool Inside(double x, double y) { return x >= kLeft && x <= kRight && y >= kTop && y <= kBottom; }

struct AmbientCase {
    const char* name;
    double dtr;
    bool paused;
};

class Ambience : public ::testing::TestWithParam<AmbientCase> {};

// Predicts every step from the snapshot taken before it. Mistakes are counted under a key instead
// of failing on the spot, and the counts are reported in the last observed frame and compared with
// 0 after the run.
TEST_P(Ambience, ButterfliesCurveAndTurnBackOnceFogBandsDriftAndWrap) {
    const AmbientCase a = GetParam();
    runstatetest::LevelRun run;
    *run.dtr = a.dtr;
    if (a.dtr > 1.5) run.harness.SetStepTime(1000000 / 30);
    constexpr int32_t kFrames = 14;
    std::vector<CInstance*> flies;
    CInstance* fog = nullptr;
    std::vector<Flight> last;
    std::vector<double> bandX, bandY, bandSpeed, bandSprite;
    std::map<std::string, int32_t> counts;
    bool pausedLast = false;
    // Also creates the key when nothing is wrong, so a check that ran and held is reported as 0.
    auto count = [&counts](const std::string& key, bool bad) { counts[key] += bad ? 1 : 0; };
    run.setUp = [&](int32_t, CInstance* c) {
        for (int32_t k = 0; k < 6; ++k)
            if (CInstance* b = Make(c, kButterfly, 0, 0, kAmbienceDepth)) flies.push_back(b);
        fog = Make(c, kFog, 0, 0, kAmbienceDepth);
        // Creation: inside the field, the frame and the turning in range.
        for (CInstance* b : flies) {
            const Flight f = Read(b);
            const double turn = std::fabs(Get(b, var::dir_spd));
            // The start must also be a whole x coordinate, which the comparison with floor tests.
            count("butterfly made outside", !Inside(f.x, f.y) || !Inside(f.px, f.py) || f.x != std::floor(f.x));
            // The turning may go either way, so its size is checked: 0.15 to 0.3 degrees for a
            // full-speed frame, while the flying speed is fixed at 0.3.
            count("butterfly turning", turn < 0.15 || turn > 0.3 || Get(b, var::spd) != 0.3 ||
                                           Get(b, var::image_index) < 0 || Get(b, var::image_index) > 3);
            // A new butterfly must already face its target point; the curve comes later, from the
            // turning.
            const double aim = script::BuiltinReal(b, b, builtin::point_direction, f.x, f.y, f.px, f.py);
            count("butterfly aim", !script::Eq(aim, f.dir));
        }
        if (!fog) return;
        std::vector<double> ys;
        for (int32_t i = 0; i < 4; ++i) {
            CInstance* band = Find(Get(fog, var::fog, i));
            count("band missing", !band);
            if (!band) continue;
            const double x = Get(band, var::x), y = Get(band, var::y), s = Get(band, var::sprite_index);
            count("band made out of place", x < -350 || x > 300 || y < 41 || y > 330 ||
                s < game::sprite::s_graveyard_fog_looks_1 || s > game::sprite::s_graveyard_fog_looks_3 ||
                                                band->depth != float(kAmbienceDepth) ||
                                                !script::Eq(Get(fog, var::fog_y_pos, i), y));
            const double spd = Get(fog, var::fog_spd, i);
            count("band speed", spd < 0.05 || spd > 0.3);
            // Each band is compared with those before it, which covers every pair. Bands at y 100
            // and 140 would be too close, 100 and 141 would not.
            for (double other : ys) count("bands close", std::fabs(other - y) <= 40);
            ys.push_back(y);
        }
        counts["bands"] = int32_t(gameharness::LiveInstances(kBand).size());
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // The first observed frame only takes a snapshot. Comparisons begin one frame later, when
        // there is a step to judge.
        const int32_t first = run.enterFrame + 1;
        if (frame < first || frame > first + kFrames || !fog) return;
        const bool moved = frame > first;
        // The last step's time: none while it was held paused; the factor the
        // controller takes from the frame's time is within a few millionths of
        // the run's.
        const double d = pausedLast ? 0 : a.dtr;
        // What the last step did to each butterfly.
        for (size_t k = 0; moved && k < flies.size(); ++k) {
            const Flight before = last[k], now = Read(flies[k]);
            const double turn = Get(flies[k], var::dir_spd);
            Flight aimed = before;
            bool reaimed = false;
            // The col flag remembers that an exit has been dealt with. A step that starts inside
            // clears it, and one that starts outside with it at 0 picks a new point and sets it to
            // 1, so a butterfly still outside keeps its aim.
            if (Inside(before.x, before.y)) {
                count("inside, col kept", !a.paused && now.col != 0);
            } else if (before.col == 0 && !a.paused) {
                reaimed = true;
                aimed.px = now.px;
                aimed.py = now.py;
                aimed.dir = script::BuiltinReal(flies[k], flies[k], builtin::point_direction, before.x, before.y,
                                                now.px, now.py);
                count("re-aimed", false);
                count("re-aim outside the field", !Inside(now.px, now.py) || now.col != 1);
            }
            if (!reaimed) count("aim changed without an exit", now.px != before.px || now.py != before.py);
            // The move uses the direction after any new aim but before this step's turn. At dtr 2
            // and direction 0 that is 0.6 to the right; the sine is subtracted below because y
            // grows downward.
            const double ex = before.x + 0.3 * d * std::cos(aimed.dir * M_PI / 180);
            const double ey = before.y - 0.3 * d * std::sin(aimed.dir * M_PI / 180);
            // Positions are kept in single precision.
            count("flight", std::fabs(now.x - ex) > 1e-3 || std::fabs(now.y - ey) > 1e-3);
            // The expected direction wraps at 360: 359.9 plus a turn of 0.2 gives 0.1. During a
            // pause d is 0, so the direction has to stay as it was.
            count("turn", std::fabs(now.dir - std::fmod(aimed.dir + turn * d, 360.0)) > 1e-4);
            // Only the two butterflies placed outside further down are counted, because the test
            // knows how often they must take a new aim.
            if (k == 0 || k == 2) counts["re-aims " + std::to_string(k)] += reaimed ? 1 : 0;
        }
        // What the last step did to each band.
        for (int32_t i = 0; moved && i < 4; ++i) {
            CInstance* band = Find(Get(fog, var::fog, i));
            if (!band) continue;
            const double x = Get(band, var::x), y = Get(band, var::y);
            // Above the bound, or while paused, a band may only slide left by its speed and must
            // keep its y. The speed comes from the snapshot, since a wrap draws a new one.
            if (bandX[size_t(i)] > -576 + 1e-5 || a.paused) {
                count("drift", std::fabs(x - (bandX[size_t(i)] - bandSpeed[size_t(i)] * d)) > 1e-3 ||
                                   y != bandY[size_t(i)]);
                continue;
            }
            // Bands are moved onto the bound at first + 2, so the wrap shows one frame later. The
            // third band, at -575.9, must still drift in that step; it may wrap soon after, which
            // is checked but not counted.
            if (frame == first + 3 && i < 2) counts["wrapped " + std::to_string(i)] += 1;
            const double spd = Get(fog, var::fog_spd, i);
            // The new height must lie more than 40 from the band's old one and from the other
            // three as they stand after the step, even if another band wrapped in the same step.
            bool close = std::fabs(y - bandY[size_t(i)]) <= 40;
            for (int32_t j = 0; j < 4; ++j)
                if (j != i) close = close || std::fabs(y - Get(fog, var::fog_y_pos, j)) <= 40;
            count("wrap", x < 544 || x > 600 || spd < 0.05 || spd > 0.3 || y < 1 || y > 330 || close ||
                              Get(band, var::sprite_index) != bandSprite[size_t(i)] ||
                              !script::Eq(Get(fog, var::fog_y_pos, i), y));
        }
        // Set up what this frame's step meets.
        if (frame == first + 2) {
            // Just outside on the left, on the right border, far outside heading on out.
            Set(flies[0], var::x, 19.5);
            Set(flies[0], var::y, 100);
            Set(flies[0], var::col, 0);
            Set(flies[1], var::x, 520);
            Set(flies[1], var::y, 310);
            // Starts with the flag set on the very corner of the field. Since the border counts as
            // inside, the next step must clear it.
            Set(flies[1], var::col, 1);
            Set(flies[2], var::x, 700);
            Set(flies[2], var::y, -200);
            // Far enough out that it is still outside in the following frames, so it shows that
            // the new aim is taken once and not on every step.
            Set(flies[2], var::col, 0);
            // Exactly on the bound, within the comparison's epsilon above it, just above it.
            const double at[3] = {-576, -576 + 1e-6, -575.9};
            for (int32_t i = 0; i < 3; ++i)
                if (CInstance* band = Find(Get(fog, var::fog, i))) Set(band, var::x, at[i]);
        }
        if (frame == first + 3) count("on the border, col", !a.paused && Get(flies[1], var::col) != 0);
        // Describes the step about to run and is read as the last step in the next frame. The
        // first observed step is not held even in the paused case; the pause starts one frame
        // later.
        pausedLast = a.paused && frame > first;
        SetGlobal(var::paused, pausedLast ? 1 : 0);
        // Taken after the positions were changed above, so the snapshot is exactly what the coming
        // step starts from.
        last.clear();
        for (CInstance* b : flies) last.push_back(Read(b));
        bandX.assign(4, 0);
        bandY.assign(4, 0);
        bandSpeed.assign(4, 0);
        bandSprite.assign(4, 0);
        for (int32_t i = 0; i < 4; ++i)
            if (CInstance* band = Find(Get(fog, var::fog, i))) {
                bandX[size_t(i)] = Get(band, var::x);
                bandY[size_t(i)] = Get(band, var::y);
                bandSpeed[size_t(i)] = Get(fog, var::fog_spd, i);
                bandSprite[size_t(i)] = Get(band, var::sprite_index);
            }
        if (frame == first + kFrames)
            for (const auto& [key, n] : counts) run.harness.Report(key + " = " + std::to_string(n));
    };
    const auto lines = Lines(run.Run(run.enterFrame + kFrames + 3));
    // A key that is absent counts as 0, because some checks, such as the wrap, are not reached in
    // every timeline.
    for (const char* bad : {"butterfly made outside", "butterfly turning", "butterfly aim", "band missing",
                            "band made out of place", "band speed", "bands close", "inside, col kept",
                            "re-aim outside the field", "aim changed without an exit", "flight", "turn", "drift",
                            "wrap", "on the border, col"})
        EXPECT_EQ(lines.count(bad) ? lines.at(bad) : "0", "0") << bad;
    // Guards the loop above: had the report never been written, the missing keys would all have
    // passed as 0. This line is there only if the fog was created.
    ASSERT_EQ(lines.count("bands"), 1u);
    EXPECT_EQ(lines.at("bands"), "4");
    // The one just outside and the one far outside re-aim once each; the
    // bands on the bound and within epsilon of it wrap in the next step.
    for (const char* key : {"re-aims 0", "re-aims 2", "wrapped 0", "wrapped 1"})
        EXPECT_EQ(lines.count(key) ? lines.at(key) : "0", a.paused ? "0" : "1") << key;
}

INSTANTIATE_TEST_SUITE_P(Timelines, Ambience,
                         ::testing::Values(AmbientCase{"dtr1", 1, false}, AmbientCase{"dtr2", 2, false},
                                           AmbientCase{"paused", 1, true}),
                         [](const ::testing::TestParamInfo<AmbientCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Levels the real generator built

TEST(SwampAndGraveyardLevels, SwampLevelsGetButterfliesAndSpikedPlatesTheGraveyardOneFog) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        for (int32_t seed : {3, 11}) {
            gentest::Build(c, gentest::Spec(seed, 1, 0, 3));
            const std::string s = "swamp " + std::to_string(seed);
            int32_t inside = 0, flies = 0;
            for (CInstance* b : gentest::Live(kButterfly)) {
                ++flies;
                inside += Inside(Get(b, var::x), Get(b, var::y)) ? 1 : 0;
            }
            // Total and inside count go into one text, so "6 inside 6" says both that the number
            // is allowed and that none lies outside.
            run.Report(s + " butterflies = " + std::to_string(flies) + " inside " + std::to_string(inside));
            int32_t traps = 0, good = 0;
            const std::string name = LanText(c, "traps");
            for (CInstance* t : gentest::Live(kTrap)) {
                ++traps;
                CInstance* sp = Find(Get(t, var::spikes));
                script::Value shown;
                script::Read(t, var::show_name.slot, *shown);
                const double plate = Get(t, var::sprite_index);
                // The spikes must share the plate's position and start sunk, at a depth that
                // follows y: a plate at y 96 has spikes at depth -88. The cast matches the
                // precision in which the depth is kept.
                good += sp && sp->objectIndex == kSpikes && sp->x == t->x && sp->y == t->y &&
                                sp->depth == float(8 - t->y) && Get(sp, var::image_index) == 0 &&
                                    plate >= game::sprite::s_swamp_trap_plates_1 &&
                                plate <= game::sprite::s_swamp_trap_plates_4 &&
                                    Get(t, var::show_sprite) == game::sprite::s_killedby_trap &&
                                Text(*shown) == name && Get(t, var::spikes_set) == 0 && Get(t, var::delta_alarms) == 2
                            ? 1
                            : 0;
            }
            // With no traps at all both counts are 0 and the text reads "none all ready", which
            // the test below rejects, so an empty level cannot pass.
            run.Report(s + " traps = " + std::string(traps > 0 ? "some" : "none") +
                       (good == traps ? " all ready" : " not ready"));
            // Compares the totals. Together with the check of each plate's own link above, it
            // catches spikes left in the level without a plate.
            run.Report(s + " spikes = " + std::string(int32_t(gentest::Live(kSpikes).size()) == traps ? "one each"
                                                                                                         : "astray"));
            run.Report(s + " fog = " + std::to_string(gentest::Live(kFog).size()));
            // The counts take in whatever instances are live, so the level has to be emptied
            // before the next one is built, or its butterflies and traps would be added to the
            // next count.
            gentest::Sweep(c);
        }
        gentest::Build(c, gentest::Spec(5, 1, 1, 2));
        // Counts the bands as well as the fog, since the fog object creates its four bands itself.
        run.Report("graveyard fog = " + std::to_string(gentest::Live(kFog).size()) + " bands " +
                   std::to_string(gentest::Live(kBand).size()));
        run.Report("graveyard butterflies = " + std::to_string(gentest::Live(kButterfly).size()));
        gentest::Sweep(c);
    };
    const auto lines = Lines(run.Go());
    for (const char* s : {"swamp 3", "swamp 11"}) {
        const std::string k = s;
        // Makes sure the generator run got as far as reporting this seed before its lines are read
        // with at().
        ASSERT_EQ(lines.count(k + " butterflies"), 1u) << k;
        const std::string flies = lines.at(k + " butterflies");
        // The number varies with the seed between five and seven, so the three allowed texts are
        // listed, and each one requires that no butterfly is outside the field.
        EXPECT_TRUE(flies == "5 inside 5" || flies == "6 inside 6" || flies == "7 inside 7") << k << ": " << flies;
        EXPECT_EQ(lines.at(k + " traps"), "some all ready") << k;
        EXPECT_EQ(lines.at(k + " spikes"), "one each") << k;
        EXPECT_EQ(lines.at(k + " fog"), "0") << k;
    }
    EXPECT_EQ(lines.at("graveyard fog"), "1 bands 4");
    EXPECT_EQ(lines.at("graveyard butterflies"), "0");
}

}  // namespace env_trap

// The enemy's alarms, its gun flash and speech bubble, and the attack start alarm.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"

namespace enemies_alarms {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kAbilityCritical = game::object::o_ability_critical;
constexpr int32_t kMumbleBubble = game::object::o_enemy_mumble_bubble;
constexpr int32_t kHoaxTongue = game::object::o_hoax_tongue;
constexpr int32_t kArmFrame = 3;           // the level's first frame: enemies are made and armed before it

// The enemy's alarm events, by alarm number.
constexpr int32_t kAlarmEvents[10] = {
    game::event::o_Enemy_Alarm_0, game::event::o_Enemy_Alarm_1, game::event::o_Enemy_Alarm_2,
    game::event::o_Enemy_Alarm_3, game::event::o_Enemy_Alarm_4, game::event::o_Enemy_Alarm_5,
    game::event::o_Enemy_Alarm_6, game::event::o_Enemy_Alarm_7, game::event::o_Enemy_Alarm_8,
    game::event::o_Enemy_Alarm_9};

inline double Frame(gameharness::GameHarness& harness) { return harness.FramesStarted() - 1; }

// An enemy of `kind` made by the creation protocol at place `slot` of a grid
// clear of the players at (0, 0) and of one another, standing, checking for
// no player and with no alarm running, so that nothing the creation draws or
// arms decides a case.
inline CInstance* MakeQuiet(CInstance* creator, double kind, int32_t slot) {
    const double x = 40 + (slot % 22) * 20, y = 40 + (slot / 22) * 16;
    CInstance* e = enemytest::Find(enemytest::Make(creator, kind, x, y));
    enemytest::HoldStill(e);
    return e;
}

inline void Destroy(CInstance* self, double id) {
    script::Value r;
    script::Builtin(self, self, r, game::builtin::instance_destroy, id);
}

// ---------------------------------------------------------------------------
// Every alarm through the delta-time End Step

// The flags the alarms write, each set on every enemy to the value its alarm
// does not leave, so that a write to the wrong flag shows.
struct Flag {
    const char* name;
    const VariableRefEntry* v;
    double start;
};
const Flag kFlags[] = {
    {"check_player", &var::check_player, 0},    {"dont_use_los", &var::dont_use_los, 1},
    {"choose_where_to_go", &var::choose_where_to_go, 0}, {"runaway", &var::runaway, 1},
    {"dont_go_to_player", &var::dont_go_to_player, 1},   {"shot_delay", &var::shot_delay, 1},
    {"shot_multi_delay", &var::shot_multi_delay, 1},     {"attack_now", &var::attack_now, 0},
    {"critical", &var::critical, 1},  // no mark can be placed: alarm 2 only arms its next try
};

struct Timed {
    int32_t alarm;
    double kind;  // 2 carries a gun, 0 does not; 1 has an attack sprite
    bool cancelled = false;  // -1 written into its entry before it runs out
};
const Timed kTimed[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},       {6, 0},
                        {7, 1}, {8, 2}, {8, 0}, {9, 0}, {7, 1, true}, {5, 0, true}};

// Each alarm armed for 3 steps at dtr 1 and 2, and with the game paused
// for the first 5 frames after arming: it runs once, at its time in game
// steps (never while paused: the entry is held at -1), and writes its own
// flag only; alarm 8 leaves an enemy without a gun as it was. One cancelled
// with -1 before its time never runs.
TEST(EnemyAlarms, EachRunsOnceAtItsTimeAndSetsItsFlagBack) {
    struct Mode {
        const char* name;
        double dtr;
        int32_t pauseUntil;  // paused from the arming frame up to this frame
        const char* expectedStep;
    };
    const Mode modes[] = {{"dtr 1", 1, 0, "3"}, {"dtr 2", 2, 0, "2"}, {"paused", 1, kArmFrame + 5, "8"}};
    const char* expectedChanges[] = {
        "nothing", "check_player 0 -> 1", "nothing, armed again", "dont_use_los 1 -> 0",
        "choose_where_to_go 0 -> 1", "runaway 1 -> 0", "dont_go_to_player 1 -> 0", "attack_now 0 -> 1",
        "shot_delay 1 -> 0", "nothing", "shot_multi_delay 1 -> 0", "", ""};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        enemytest::EnemyRun run;
        *run.dtr = mode.dtr;
        struct Watch {
            double id = -1;
            int32_t runs = 0;
            double ranIn = -1;
            double held = 0;  // the entry in the middle of the pause
            std::vector<double> before, after;
        };
        std::vector<Watch> watches(std::size(kTimed));
        const auto values = [](CInstance* e) {
            std::vector<double> v;
            for (const Flag& f : kFlags) v.push_back(Get(e, *f.v));
            return v;
        };
        for (int32_t n = 0; n < 10; ++n)
            run.harness.WatchEvent(kAlarmEvents[n], [&, n](CInstance* self, CInstance*) {
                for (size_t c = 0; c < watches.size(); ++c) {
                    if (kTimed[c].alarm != n || !self || self->id != int32_t(watches[c].id)) continue;
                    if (++watches[c].runs == 1) {
                        watches[c].ranIn = Frame(run.harness);
                        watches[c].before = values(self);
                    }
                }
            });
        run.setUp = [&](int32_t, CInstance* c) {
            for (size_t k = 0; k < watches.size(); ++k) {
                CInstance* e = MakeQuiet(c, kTimed[k].kind, int32_t(k));
                if (!e) continue;
                watches[k].id = e->id;
                for (const Flag& f : kFlags) Set(e, *f.v, f.start);
                Set(e, var::delta_alarm, 3, kTimed[k].alarm);
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (mode.pauseUntil > 0 && frame == kArmFrame) script::SetGlobal(var::paused, 1);
            if (frame == mode.pauseUntil) script::SetGlobal(var::paused, 0);
            // Cancelled one step after arming, counted in unpaused steps.
            const int32_t cancelIn = (mode.pauseUntil > 0 ? mode.pauseUntil : kArmFrame) + 1;
            for (size_t k = 0; k < watches.size(); ++k) {
                CInstance* e = enemytest::Find(watches[k].id);
                if (!e) continue;
                if (kTimed[k].cancelled && frame == cancelIn) Set(e, var::delta_alarm, -1, kTimed[k].alarm);
                if (frame == kArmFrame + 2) watches[k].held = Get(e, var::delta_alarm, kTimed[k].alarm);
                if (watches[k].runs > 0 && watches[k].after.empty()) {
                    watches[k].after = values(e);
                    if (Get(e, var::delta_alarm, kTimed[k].alarm) > 0) watches[k].after.push_back(1);
                }
            }
            if (frame != 16) return;
            for (size_t k = 0; k < watches.size(); ++k) {
                const Watch& w = watches[k];
                std::string line = "alarm " + std::to_string(kTimed[k].alarm) + " kind " + Num(kTimed[k].kind) +
                                   ": runs " + std::to_string(w.runs);
                if (w.runs == 0) {
                    run.harness.Report(line);
                    continue;
                }
                line += " in step " + Num(w.ranIn - kArmFrame + 1);
                if (mode.pauseUntil > 0) line += ", held at " + Num(w.held);
                std::string changes;
                for (size_t f = 0; f < std::size(kFlags); ++f)
                    if (w.before[f] != w.after[f])
                        changes += (changes.empty() ? "" : ", ") + std::string(kFlags[f].name) + " " +
                                   Num(w.before[f]) + " -> " + Num(w.after[f]);
                if (changes.empty()) changes = "nothing";
                if (w.after.size() > std::size(kFlags)) changes += ", armed again";
                run.harness.Report(line + ", changed " + changes);
            }
        };
        std::string expected;
        for (size_t k = 0; k < std::size(kTimed); ++k) {
            expected += "alarm " + std::to_string(kTimed[k].alarm) + " kind " + Num(kTimed[k].kind) + ": runs ";
            expected += kTimed[k].cancelled ? std::string("0\n")
                                            : "1 in step " + std::string(mode.expectedStep) +
                                                  (mode.pauseUntil > 0 ? ", held at -1" : "") + ", changed " +
                                                  expectedChanges[k] + "\n";
        }
        EXPECT_EQ(run.Run(17), expected);
    }
}

// ---------------------------------------------------------------------------
// Alarm 2, the critical mark

// What alarm 2 left on an enemy: its next try (in 3 to 5 seconds, whole
// steps) and whether it was marked.
inline std::string NextTry(CInstance* e) {
    const double next = Get(e, var::delta_alarm, 2);
    if (next <= 0) return "no next try";
    const bool whole = std::floor(next) == next;
    const double qf = script::QfSpeed();
    return whole && next >= 3 * qf && next <= 5 * qf ? "next try in 3-5 s" : "next try at " + Num(next);
}

// A dead enemy ends the chain; one already marked or carrying a seagull bomb
// is not marked but tries again 3 to 5 seconds later, and so does a living
// one, every time its alarm runs out.
TEST(EnemyAlarms, TheCriticalMarkTriesAgainUntilTheEnemyDies) {
    struct Case {
        const char* name;
        double lives, critical, seagullBomb;
    };
    const Case cases[] = {
        {"dead", 0, 0, 0}, {"marked", 3, 1, 0}, {"bomb", 3, 0, 1}, {"living", 3, 0, 0}};
    enemytest::EnemyRun run;
    *run.dtr = 3;  // 3 to 5 seconds in 60 to 100 frames
    std::vector<double> ids;
    std::map<int32_t, std::vector<std::string>> tries;  // enemy -> what each run of its alarm left
    std::map<int32_t, bool> pending;
    run.harness.WatchEvent(game::event::o_Enemy_Alarm_2, [&](CInstance* self, CInstance*) {
        if (self) pending[self->id] = true;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        int32_t slot = 0;
        for (const Case& k : cases) {
            CInstance* e = MakeQuiet(c, 0, slot++);
            ids.push_back(e ? e->id : -1);
            if (!e) continue;
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::critical, k.critical);
            Set(e, var::seagull_bomb, k.seagullBomb);
            Set(e, var::delta_alarm, 1, 2);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        for (auto& [id, due] : pending) {
            if (!due) continue;
            due = false;
            CInstance* e = enemytest::Find(id);
            if (!e) continue;
            // The mark, when one was placed, is taken down so that the next try may place one.
            const bool marked = Get(e, var::pl_ability_item) >= 0;
            if (marked) {
                Destroy(e, Get(e, var::pl_ability_item));
                Set(e, var::pl_ability_item, -1);
                Set(e, var::critical, 0);
            }
            tries[id].push_back(NextTry(e) + (marked ? " (marked)" : ""));
        }
        if (frame != 110) return;
        for (size_t k = 0; k < std::size(cases); ++k) {
            std::string line = std::string(cases[k].name) + ":";
            const std::vector<std::string>& seen = tries[int32_t(ids[k])];
            for (const std::string& t : seen) {
                // Whether a living enemy's try marked it is left to chance.
                line += " " + (std::string(cases[k].name) == "living" ? t.substr(0, t.find(" (")) : t) + ";";
            }
            run.harness.Report(line);
        }
    };
    // The second try of each enemy that lives comes 60 to 100 frames after its first.
    EXPECT_EQ(run.Run(111),
              "dead: no next try;\n"
              "marked: next try in 3-5 s; next try in 3-5 s;\n"
              "bomb: next try in 3-5 s; next try in 3-5 s;\n"
              "living: next try in 3-5 s; next try in 3-5 s;\n");
}

// Over many living enemies each try marks one in ten; every mark hangs one
// pixel above the speech-bubble height at the enemy's depth, names the enemy
// its owner and is the enemy's carried item.
TEST(EnemyAlarms, OneTryInTenMarksTheEnemy) {
    constexpr int32_t kCount = 300;
    const double seeds[] = {1234, 98765, 424242};
    enemytest::EnemyRun run;
    std::vector<double> ids;
    int32_t marks = 0, misplaced = 0;
    std::vector<int32_t> marked;  // by seed
    // A mark found over an enemy is checked and taken down, so that at most
    // one stands at a time and the room's limit never stops a try.
    const auto takeDown = [&](CInstance* self) {
        for (int32_t mark : gameharness::LiveInstances(kAbilityCritical)) {
            CInstance* m = InstanceHash::Find(mark);
            CInstance* owner = m ? enemytest::Find(Get(m, var::owner)) : nullptr;
            ++marks;
            if (!owner || Get(owner, var::pl_ability_item) != mark || Get(owner, var::critical) != 1 ||
                Get(m, var::x) != Get(owner, var::x) ||
                Get(m, var::y) != Get(owner, var::y) - Get(owner, var::mumble_dist) - 1 ||
                Get(m, var::depth) != Get(owner, var::depth))
                ++misplaced;
            if (owner) Set(owner, var::pl_ability_item, -1);
            Destroy(self, mark);
        }
    };
    run.harness.WatchEvent(game::event::o_Enemy_Alarm_2, [&](CInstance* self, CInstance*) { takeDown(self); });
    run.setUp = [&](int32_t, CInstance* c) {
        // Kinds 0 to 9 in turn: their bubble heights differ.
        for (int32_t k = 0; k < kCount; ++k) {
            CInstance* e = MakeQuiet(c, k % 10, k);
            ids.push_back(e ? e->id : -1);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t batch = (frame - 4) / 2;
        if (frame >= 5 && (frame - 5) % 2 == 0 && batch < int32_t(std::size(seeds))) {
            takeDown(c);
            marked.push_back(marks);
            marks = 0;
        }
        if (frame >= 4 && (frame - 4) % 2 == 0 && batch < int32_t(std::size(seeds))) {
            controllerstep::Call(c, "random_set_seed", {seeds[batch]});
            for (double id : ids) {
                CInstance* e = enemytest::Find(id);
                if (!e) continue;
                Set(e, var::enemy_lives, 3);
                Set(e, var::critical, 0);
                Set(e, var::seagull_bomb, 0);
                Set(e, var::pl_ability_item, -1);
                Set(e, var::delta_alarm, 1, 2);
            }
        }
        if (frame != 11) return;
        int32_t total = 0;
        for (size_t s = 0; s < marked.size(); ++s) {
            total += marked[s];
            // 5 to 15 in 100 for each seed, and within three deviations of 1 in 10 for all.
            run.harness.Report("seed " + Num(seeds[s]) + ": " +
                               (marked[s] >= kCount / 20 && marked[s] <= kCount * 3 / 20 ? "about one in ten"
                                                                                        : Num(marked[s])));
        }
        const double expected = 0.1 * kCount * double(marked.size());
        const double spread = 3 * std::sqrt(expected * 0.9);
        run.harness.Report(std::abs(total - expected) <= spread ? "all: about one in ten" : "all: " + Num(total));
        run.harness.Report("misplaced marks " + Num(misplaced));
    };
    EXPECT_EQ(run.Run(12),
              "seed 1234: about one in ten\nseed 98765: about one in ten\nseed 424242: about one in ten\n"
              "all: about one in ten\nmisplaced marks 0\n");
}

// A mark is placed only while at most one stands in the room: with none
// two enemies of a crowd are marked, with one only one, with two none.
TEST(EnemyAlarms, AtMostTwoCriticalMarksStandAtOnce) {
    constexpr int32_t kCount = 100;
    enemytest::EnemyRun run;
    std::vector<double> ids;
    run.setUp = [&](int32_t, CInstance* c) {
        for (int32_t k = 0; k < kCount; ++k) {
            CInstance* e = MakeQuiet(c, 0, k);
            ids.push_back(e ? e->id : -1);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // Frames 4, 6 and 8 arm every enemy with 0, 1 and 2 marks standing;
        // the frame after each counts what was placed.
        const int32_t standing = (frame - 4) / 2;
        if (frame >= 5 && frame <= 9 && frame % 2 == 1) {
            int32_t placed = 0;
            for (double id : ids)
                if (CInstance* e = enemytest::Find(id); e && Get(e, var::critical) == 1) ++placed;
            run.harness.Report("with " + Num(standing) + " standing: " + Num(placed) + " marked, " +
                               Num(double(gameharness::LiveInstances(kAbilityCritical).size())) + " in the room");
        }
        if (frame < 4 || frame > 8 || frame % 2 == 1) return;
        for (int32_t mark : gameharness::LiveInstances(kAbilityCritical)) Destroy(c, mark);
        for (int32_t k = 0; k < standing; ++k)
            script::BuiltinReal(c, c, game::builtin::instance_create_depth, 8 + 4 * k, 8, 0, kAbilityCritical);
        for (double id : ids) {
            CInstance* e = enemytest::Find(id);
            if (!e) continue;
            Set(e, var::enemy_lives, 3);
            Set(e, var::critical, 0);
            Set(e, var::seagull_bomb, 0);
            Set(e, var::pl_ability_item, -1);
            Set(e, var::delta_alarm, 1, 2);
        }
    };
    EXPECT_EQ(run.Run(10),
              "with 0 standing: 2 marked, 2 in the room\n"
              "with 1 standing: 1 marked, 2 in the room\n"
              "with 2 standing: 0 marked, 2 in the room\n");
}

// ---------------------------------------------------------------------------
// Alarm 7, the attack start

// What alarm 7 may change on an enemy.
struct AttackLook {
    double attackNow, sprite, frame, speed, stage, canDisappear, state, attackWait, next, tongue;
};
inline AttackLook LookAt(CInstance* e) {
    return {Get(e, var::attack_now),    Get(e, var::sprite_index),  Get(e, var::image_index),
            Get(e, var::delta_image_speed), Get(e, var::stage),     Get(e, var::can_disappear),
            Get(e, var::state),         Get(e, var::attack_wait),   Get(e, var::delta_alarm, 7),
            Get(e, var::tongue_id)};
}
// The changes from `a` to `b`, the sprite and speed named when they are the
// kind's attack ones; a running entry 7 afterwards is "armed again".
inline std::string Changes(CInstance* e, const AttackLook& a, const AttackLook& b) {
    std::string out;
    const auto add = [&out](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
    const auto change = [&add](const char* name, double from, double to) {
        if (from != to) add(std::string(name) + " " + Num(from) + " -> " + Num(to));
    };
    change("attack_now", a.attackNow, b.attackNow);
    if (a.sprite != b.sprite) add(b.sprite == Get(e, var::attack_go) ? "attack sprite" : "sprite " + Num(b.sprite));
    if (a.frame != b.frame) add("frame " + Num(b.frame));
    if (a.speed != b.speed)
        add(b.speed == Get(e, var::enemy_img_attack_spd) ? "attack speed" : "speed " + Num(b.speed));
    change("stage", a.stage, b.stage);
    change("can_disappear", a.canDisappear, b.canDisappear);
    change("state", a.state, b.state);
    change("attack_wait", a.attackWait, b.attackWait);
    if (b.next > 0) add("armed again");
    if (a.tongue != b.tongue) add("a tongue");
    return out.empty() ? "nothing" : out;
}

// Puts an enemy into its wind-up as the attack state leaves it: in that state
// with attack_wait 0, showing a sprite other than its attack one (a kind
// without one gets its walk sprite for it), with alarm 7 due at once.
inline void WindUp(CInstance* e, double target) {
    if (Get(e, var::attack_go) < 0) Set(e, var::attack_go, Get(e, var::walk));
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::attack_wait, 0);
    Set(e, var::attack_now, 0);
    Set(e, var::stage, 0);
    Set(e, var::can_disappear, 0);
    Set(e, var::sprite_index, Get(e, var::dead));
    Set(e, var::image_index, 2);
    Set(e, var::delta_image_speed, 0.77);
    Set(e, var::tongue_id, -4);
    Set(e, var::charge_time, 1.5);
    Set(e, var::enemy_dest, target);
    Set(e, var::delta_alarm, 1, 7);
    // The leaper's take-off would start its active phase before the alarm.
    Set(e, var::switch_attack_frame, 0);
}

// Enemies whose alarm 7 runs in the level's first frame, each looked at right
// before its alarm runs and again in the next frame.
struct AttackStartRun : enemytest::EnemyRun {
    struct Seen {
        double id = -1;
        int32_t runs = 0;
        bool pending = false;
        AttackLook before{}, after{};
    };
    std::vector<Seen> seen;
    std::function<void(size_t item, CInstance* enemy)> beforeAlarm;  // right before the item's alarm runs

    AttackStartRun() {
        harness.WatchEvent(game::event::o_Enemy_Alarm_7, [this](CInstance* self, CInstance*) {
            for (size_t k = 0; k < seen.size(); ++k) {
                if (!self || self->id != int32_t(seen[k].id)) continue;
                if (beforeAlarm) beforeAlarm(k, self);
                if (++seen[k].runs > 1) continue;
                seen[k].before = LookAt(self);
                seen[k].pending = true;
            }
        });
    }
    // In each frame's beforeStep: what the alarms of the frame before left.
    void LookAfter() {
        for (Seen& s : seen) {
            CInstance* e = enemytest::Find(s.id);
            if (!s.pending || !e) continue;
            s.after = LookAt(e);
            s.pending = false;
        }
    }
    std::string Line(size_t k) {
        const Seen& s = seen[k];
        CInstance* e = enemytest::Find(s.id);
        if (!e) return "gone";
        if (s.runs != 1) return "runs " + std::to_string(s.runs);
        return Changes(e, s.before, s.after);
    }
};

// In its wind-up every kind strikes: the attack sprite from frame 0 at its
// attack speed; kind 8 also counts its stage, kind 21 only times its next
// charge, and kind 23 launches a tongue without changing its speed.
TEST(EnemyAlarms, TheAttackStartOfEveryKind) {
    constexpr int32_t kKinds = 29;
    AttackStartRun run;
    // Some kinds draw their start: the level's draws are its own. Kind 27
    // flees in the step before its alarm and draws its walk frame from 0-3;
    // from this seed it draws 1, so the alarm's frame 0 shows.
    run.leaveMenuScene = true;
    run.entrySeed = 2;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        for (int32_t kind = 0; kind < kKinds; ++kind) {
            CInstance* e = MakeQuiet(c, kind, kind);
            if (!e) continue;
            WindUp(e, player ? player->id : -1);
            run.seen.push_back({double(e->id)});
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        run.LookAfter();
        if (frame != 5) return;
        for (size_t k = 0; k < run.seen.size(); ++k) run.harness.Report(std::to_string(k) + ": " + run.Line(k));
    };
    const std::map<int32_t, std::string> own = {
        {8, "attack_now 0 -> 1, attack sprite, frame 0, attack speed, stage 0 -> 1"},
        {21, "armed again"},
        {23, "attack_now 0 -> 1, attack sprite, frame 0, a tongue"},
        // Kind 27's flight runs in the step before the alarm and already shows its walk sprite, its attack one here.
        {27, "attack_now 0 -> 1, frame 0, attack speed"}};
    std::string expected;
    for (int32_t kind = 0; kind < kKinds; ++kind) {
        auto it = own.find(kind);
        expected += std::to_string(kind) + ": " +
                    (it != own.end() ? it->second : "attack_now 0 -> 1, attack sprite, frame 0, attack speed") + "\n";
    }
    EXPECT_EQ(run.Run(6), expected);
}

// A dead or frozen enemy ignores the alarm (kind 21 then times no next
// charge); kinds 23 and 26 strike only in their wind-up; kind 8's later
// alarms only let it vanish; the other kinds strike from any state.
TEST(EnemyAlarms, TheAttackStartHasItsGates) {
    struct Case {
        const char* name;
        double kind, lives, freeze, state, attackWait, stage;
    };
    constexpr double kAttack = game::row::EnemyAttackState, kRoam = game::row::EnemyRoamState;
    const Case cases[] = {
        {"dead", 1, 0, 0, kAttack, 0, 0},
        {"frozen", 1, 3, 100, kAttack, 0, 0},
        {"dead charger", 21, 0, 0, kRoam, 0, 0},
        {"frozen charger", 21, 3, 100, kRoam, 0, 0},
        {"tongue before its wind-up", 23, 3, 0, kAttack, 1, 0},
        {"tongue out of the attack", 23, 3, 0, kRoam, 0, 0},
        {"kind 26 before its wind-up", 26, 3, 0, kAttack, 1, 0},
        {"kind 26 out of the attack", 26, 3, 0, kRoam, 0, 0},
        {"kind 8 again", 8, 3, 0, kAttack, 0, 1},
        {"kind 8 first, out of the attack", 8, 3, 0, kRoam, 1, 0},
        {"roaming", 1, 3, 0, kRoam, 1, 0},
    };
    AttackStartRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& w = cases[k];
            CInstance* e = MakeQuiet(c, w.kind, int32_t(k));
            if (!e) continue;
            WindUp(e, player ? player->id : -1);
            Set(e, var::enemy_lives, w.lives);
            Set(e, var::freeze_time, w.freeze);
            Set(e, var::state, w.state);
            Set(e, var::attack_wait, w.attackWait);
            Set(e, var::stage, w.stage);
            // Kinds 23 and 26 would start a wind-up of their own in the attack
            // state and load the alarm again; only the alarm's gate is looked at.
            if (w.kind == 23 || w.kind == 26) Set(e, var::attack_type, -1);
            run.seen.push_back({double(e->id)});
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        run.LookAfter();
        if (frame != 5) return;
        for (size_t k = 0; k < run.seen.size(); ++k) run.harness.Report(std::string(cases[k].name) + ": " + run.Line(k));
    };
    EXPECT_EQ(run.Run(6),
              "dead: nothing\n"
              "frozen: nothing\n"
              "dead charger: nothing\n"
              "frozen charger: nothing\n"
              "tongue before its wind-up: nothing\n"
              "tongue out of the attack: nothing\n"
              "kind 26 before its wind-up: nothing\n"
              "kind 26 out of the attack: nothing\n"
              "kind 8 again: can_disappear 0 -> 1\n"
              "kind 8 first, out of the attack: attack_now 0 -> 1, attack sprite, frame 0, attack speed, stage 0 -> 1\n"
              "roaming: attack_now 0 -> 1, attack sprite, frame 0, attack speed\n");
}

// Kind 21's alarm is its charge timer: it enters the attack state to wind
// up only once the level's enemies are loose and the level goes on, and not
// again while attacking; its next charge comes one to two charge times later
// in every case, not rounded to whole steps.
TEST(EnemyAlarms, KindTwentyOneChargesAtRandomIntervals) {
    struct Case {
        const char* name;
        double freeEnemies, levelEnd, state;
    };
    constexpr double kAttack = game::row::EnemyAttackState, kRoam = game::row::EnemyRoamState;
    const Case cases[] = {
        {"loose", 1, 0, kRoam},
        {"held back", 0, 0, kRoam},
        {"level over", 1, 1, kRoam},
        {"attacking", 1, 0, kAttack},
    };
    AttackStartRun run;
    double freeEnemies = 0, levelEnd = 0;
    std::vector<double> next(std::size(cases), 0);
    run.beforeAlarm = [&](size_t k, CInstance*) {
        script::SetGlobal(var::free_enemies, cases[k].freeEnemies);
        script::SetGlobal(var::levelend, cases[k].levelEnd);
    };
    run.setUp = [&](int32_t, CInstance* c) {
        freeEnemies = script::GetGlobal(var::free_enemies);
        levelEnd = script::GetGlobal(var::levelend);
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* e = MakeQuiet(c, 21, int32_t(k));
            if (!e) continue;
            WindUp(e, -1);
            Set(e, var::state, cases[k].state);
            run.seen.push_back({double(e->id)});
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        run.LookAfter();
        if (frame != 4) return;
        // The level's own values come back before anything else reads them.
        script::SetGlobal(var::free_enemies, freeEnemies);
        script::SetGlobal(var::levelend, levelEnd);
        const double qf = script::QfSpeed();
        for (size_t k = 0; k < run.seen.size(); ++k) {
            const double entry = run.seen[k].after.next;
            const bool spread = entry >= 1.5 * qf && entry <= 3 * qf && std::floor(entry) != entry;
            run.harness.Report(std::string(cases[k].name) + ": " + run.Line(k) +
                               (spread ? " in 1-2 charge times" : " at " + Num(entry)));
        }
    };
    EXPECT_EQ(run.Run(5),
              "loose: state 616 -> 619, attack_wait 0 -> 1, armed again in 1-2 charge times\n"
              "held back: armed again in 1-2 charge times\n"
              "level over: armed again in 1-2 charge times\n"
              "attacking: armed again in 1-2 charge times\n");
}

// Kind 23 turns to its target from its mouth, 6 pixels above its origin,
// faces it, and launches a tongue 5 pixels out from the mouth along that
// direction, one depth in front, with a record of one point that the tongue
// copies, and one of its two launch sounds.
TEST(EnemyAlarms, KindTwentyThreeLaunchesItsTongueAtItsTarget) {
    struct Case {
        const char* name;
        double dx, dy;  // the target from the enemy
    };
    const Case cases[] = {{"above", 0, -50}, {"below", 0, 50}, {"right", 50, -6}, {"left", -50, -6}};
    AttackStartRun run;
    run.level.players = 4;
    std::map<int32_t, std::string> sounds;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || self->objectIndex != enemytest::kEnemy) return;
        std::string call;
        for (int i = 0; i < argc; ++i) {
            const double v = ScriptValue_ToReal(*args[i]);
            call += (i ? " " : "") + (i == 0 && (v == 835 || v == 836) ? std::string("835|836") : Num(v));
        }
        sounds[self->id] += call;
    });
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t k = 0; k < std::size(cases); ++k) {
            const double x = 60 + 110 * double(k), y = 150;
            CInstance* e = MakeQuiet(c, 23, int32_t(k));
            CInstance* target = run.PlayerIn(int32_t(k));
            if (!e || !target) continue;
            Set(e, var::x, x);
            Set(e, var::y, y);
            Set(target, var::x, x + cases[k].dx);
            Set(target, var::y, y + cases[k].dy);
            WindUp(e, target->id);
            run.seen.push_back({double(e->id)});
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        run.LookAfter();
        if (frame != 4) return;
        for (size_t k = 0; k < run.seen.size(); ++k) {
            CInstance* e = enemytest::Find(run.seen[k].id);
            CInstance* t = e ? InstanceHash::Find(int32_t(Get(e, var::tongue_id))) : nullptr;
            if (!t || t->objectIndex != kHoaxTongue) {
                run.harness.Report(std::string(cases[k].name) + ": no tongue");
                continue;
            }
            const double x = Get(e, var::x), y = Get(e, var::y), tx = Get(t, var::x), ty = Get(t, var::y);
            const bool record = Get(e, var::tongue_parts) == 0 && Get(e, var::tongue_part, script::Element(0, 0)) == tx &&
                                Get(e, var::tongue_part, script::Element(0, 1)) == ty && Get(t, var::parts) == 0 &&
                                Get(t, var::part, script::Element(0, 0)) == tx &&
                                Get(t, var::part, script::Element(0, 1)) == ty;
            run.harness.Report(std::string(cases[k].name) + ": dir " + Num(Get(e, var::dir)) + " faces " +
                               Num(Get(e, var::image_xscale)) + ", tongue at (" + Num(tx - x) + ", " + Num(ty - y) +
                               ") depth " + Num(Get(t, var::depth) - Get(e, var::depth)) + " angle " +
                               Num(Get(t, var::image_angle)) + " root (" + Num(Get(t, var::start_x) - x) + ", " +
                               Num(Get(t, var::start_y) - y) + "), tongue_dir " + Num(Get(e, var::tongue_dir)) +
                               (record ? ", one point recorded and copied" : ", record differs") + ", sound " +
                               sounds[e->id] + "; " + run.Line(k));
        }
    };
    EXPECT_EQ(run.Run(5),
              "above: dir 90 faces 1, tongue at (-4, -11) depth -1 angle 90 root (-4, -6), tongue_dir 90, one point "
              "recorded and copied, sound 835|836 11 0 -1; attack_now 0 -> 1, attack sprite, frame 0, a tongue\n"
              "below: dir 270 faces -1, tongue at (4, -1) depth -1 angle 270 root (4, -6), tongue_dir 270, one point "
              "recorded and copied, sound 835|836 11 0 -1; attack_now 0 -> 1, attack sprite, frame 0, a tongue\n"
              "right: dir 0 faces -1, tongue at (9, -6) depth -1 angle 0 root (4, -6), tongue_dir 0, one point "
              "recorded and copied, sound 835|836 11 0 -1; attack_now 0 -> 1, attack sprite, frame 0, a tongue\n"
              "left: dir 180 faces 1, tongue at (-9, -6) depth -1 angle 180 root (-4, -6), tongue_dir 180, one point "
              "recorded and copied, sound 835|836 11 0 -1; attack_now 0 -> 1, attack sprite, frame 0, a tongue\n");
}

// ---------------------------------------------------------------------------
// The gun flash and the speech bubble

// The steps a sprite of `frames` frames takes to come to its end at `speed`
// frames a step, counted as the engine advances it.
inline int32_t StepsToEnd(double frames, double speed) {
    float index = 0;
    int32_t steps = 0;
    while (index < float(frames) && steps < 1000) {
        index += float(speed);
        ++steps;
    }
    return steps;
}

// A shown flash plays its sprite at 0.3 frames a step and hides at its end;
// while hidden its animation goes on and every end keeps it hidden; a shot
// in the middle of it starts it over from frame 0. It stays, with its sprite.
TEST(EnemyAlarms, TheGunFlashHidesAtTheEndOfItsAnimation) {
    for (double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(dtr));
        enemytest::EnemyRun run;
        *run.dtr = dtr;
        double flash = -1, sprite = -1;
        int32_t length = 0, shown = -1, firstEnd = -1, reshown = -1, secondEnd = -1, endsHidden = 0;
        bool hiddenAtEnds = true, visibleBefore = true, hiddenAfterEnd = false;
        run.harness.WatchEvent(game::event::o_Enemy_gun_flash_Other_7, [&](CInstance* self, CInstance*) {
            if (!self || self->id != int32_t(flash) || shown < 0) return;
            const int32_t frame = int32_t(Frame(run.harness));
            if (firstEnd < 0) {
                firstEnd = frame;
            } else if (reshown < 0) {
                ++endsHidden;
            } else if (secondEnd < 0) {
                secondEnd = frame;
            }
        });
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* e = MakeQuiet(c, 2, 0);  // a gunner
            if (!e) return;
            flash = Get(e, var::enemy_gun_flash);
            if (CInstance* f = enemytest::Find(flash)) sprite = Get(f, var::sprite_index);
            length = StepsToEnd(controllerstep::Call(c, "sprite_get_number", {sprite}), 0.3 * dtr);
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            CInstance* f = enemytest::Find(flash);
            if (!f) return;
            const double visible = Get(f, var::visible);
            // Shown in frame 5 from its first frame, as a shot shows it.
            if (frame == 5) {
                Set(f, var::visible, 1);
                Set(f, var::image_index, 0);
                shown = frame;
                return;
            }
            if (shown < 0) return;
            if (firstEnd < 0) visibleBefore = visibleBefore && visible == 1;
            if (frame == firstEnd + 1) hiddenAfterEnd = visible == 0;
            if (firstEnd >= 0 && reshown < 0) {
                hiddenAtEnds = hiddenAtEnds && visible == 0;
                // Shown again mid-animation once it has ended twice more while hidden.
                if (endsHidden >= 2 && Get(f, var::image_index) >= 0.5) {
                    Set(f, var::visible, 1);
                    Set(f, var::image_index, 0);
                    reshown = frame;
                }
            }
            if (secondEnd < 0 || frame != secondEnd + 1) return;
            const auto steps = [&](int32_t from, int32_t to) {
                return to - from + 1 == length ? std::string("at its end") : "after " + Num(to - from + 1) + " steps";
            };
            run.harness.Report("first: shown until its end " + std::string(visibleBefore ? "yes" : "no") + ", " +
                               (hiddenAfterEnd ? "hidden " : "shown ") + steps(shown, firstEnd));
            run.harness.Report("while hidden: " + std::string(endsHidden >= 2 ? "ends again" : "no more ends") +
                               ", stays hidden " + (hiddenAtEnds ? "yes" : "no"));
            run.harness.Report("shot mid-way: hidden " + steps(reshown, secondEnd) + ", visible " + Num(visible) +
                               ", sprite kept " + (Get(f, var::sprite_index) == sprite ? "yes" : "no"));
        };
        EXPECT_EQ(run.Run(90),
                  "first: shown until its end yes, hidden at its end\n"
                  "while hidden: ends again, stays hidden yes\n"
                  "shot mid-way: hidden at its end, visible 0, sprite kept yes\n");
    }
}

// A speech bubble starts wanted, counts the lifetime its maker gives it in
// game steps (at dtr 2 in half the frames; not while paused, its timer held
// at -1) and then only asks to be removed: it is still there afterwards.
TEST(EnemyAlarms, TheSpeechBubbleLivesItsTimeThenAsksToGo) {
    struct Mode {
        const char* name;
        double dtr;
        int32_t pauseFrom, pauseUntil;
        const char* expected;
    };
    const Mode modes[] = {
        {"dtr 1", 1, 0, 0,
         "made: delta_alarms 1 pause_started 0 sound -1 destroy 0 timer 0 speed 0\n"
         "0.3 s: destroy 1 in step 18, still there\n"
         "0.25 s: destroy 1 in step 15, still there\n"},
        {"dtr 2", 2, 0, 0,
         "made: delta_alarms 1 pause_started 0 sound -1 destroy 0 timer 0 speed 0\n"
         "0.3 s: destroy 1 in step 9, still there\n"
         "0.25 s: destroy 1 in step 8, still there\n"},
        {"paused 6 frames", 1, 6, 12,
         "made: delta_alarms 1 pause_started 0 sound -1 destroy 0 timer 0 speed 0\n"
         "0.3 s: destroy 1 in step 24, held at -1, still there\n"
         "0.25 s: destroy 1 in step 21, held at -1, still there\n"},
    };
    const double lifetimes[] = {0.3, 0.25};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        enemytest::EnemyRun run;
        *run.dtr = mode.dtr;
        std::vector<double> bubbles;
        std::map<int32_t, int32_t> marked;
        std::map<int32_t, double> held;
        run.harness.WatchEvent(game::event::o_enemy_mumble_bubble_Alarm_0, [&](CInstance* self, CInstance*) {
            if (self && !marked.count(self->id)) marked[self->id] = int32_t(Frame(run.harness));
        });
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* e = MakeQuiet(c, 0, 0);
            if (!e) return;
            for (double seconds : lifetimes) {
                // Made over the enemy as its mumble makes one, but left to itself.
                const double id =
                    script::BuiltinReal(e, e, game::builtin::instance_create_depth, Get(e, var::x),
                                        Get(e, var::y) - Get(e, var::mumble_dist), Get(e, var::depth) - 1, kMumbleBubble);
                CInstance* b = enemytest::Find(id);
                if (!b) continue;
                if (bubbles.empty())
                    run.harness.Report("made: delta_alarms " + Num(Get(b, var::delta_alarms)) + " pause_started " +
                                       Num(Get(b, var::pause_started)) + " sound " + Num(Get(b, var::sound)) +
                                       " destroy " + Num(Get(b, var::destroy)) + " timer " +
                                       Num(Get(b, var::delta_alarm, 0)) + " speed " +
                                       Num(Get(b, var::delta_image_speed)));
                bubbles.push_back(id);
                Set(b, var::delta_alarm, std::round(script::QfSpeed() * seconds), 0);
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            if (frame == mode.pauseFrom) script::SetGlobal(var::paused, 1);
            if (frame == mode.pauseUntil && frame > 0) script::SetGlobal(var::paused, 0);
            if (mode.pauseFrom > 0 && frame == mode.pauseFrom + 2)
                for (double id : bubbles)
                    if (CInstance* b = enemytest::Find(id)) held[b->id] = Get(b, var::delta_alarm, 0);
            if (frame != 34) return;
            for (size_t k = 0; k < bubbles.size(); ++k) {
                CInstance* b = enemytest::Find(bubbles[k]);
                const int32_t id = int32_t(bubbles[k]);
                std::string line = Num(lifetimes[k]) + " s: destroy " + (b ? Num(Get(b, var::destroy)) : "-");
                if (marked.count(id)) line += " in step " + Num(marked[id] - kArmFrame + 1);
                if (held.count(id)) line += ", held at " + Num(held[id]);
                run.harness.Report(line + (b ? ", still there" : ", gone"));
            }
        };
        EXPECT_EQ(run.Run(35), mode.expected);
    }
}

}  // namespace enemies_alarms

// The rift boss's later moves and its end in a running level: the vomit's two
// bursts and the walk to a pile to eat, the throw's torn and lifted ground
// and its fan of three, at both frame times and paused; the fall with its
// slide, push and crushed pile, the wait for the arena to be cleared, the
// final-hit scene and its breaths; a missed final shot (the run to the
// portal, the jump in, the rewards and the seeded loot at the portal) and a
// killing one (the black explosion, the kill counted, the guns and the HUD
// put away).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace rift_boss_end_test {

namespace var = game::var;
namespace builtin = game::builtin;
namespace sprite = game::sprite;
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

constexpr int32_t kBoss = game::object::o_evil_teal;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kDrop = game::object::o_vomit_drop;
constexpr int32_t kSplash = game::object::o_vomit_part;
constexpr int32_t kPilePart = game::object::o_rift_pile_part;
constexpr int32_t kBigPart = game::object::o_rift_pile_big_part;
constexpr int32_t kSmallPart = game::object::o_rift_ground_small_part;
constexpr int32_t kLifted = game::object::o_rift_ground_part;
constexpr int32_t kGroundShot = game::object::o_rift_ground_projectile;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kCrow = game::object::o_rift_crow;
constexpr int32_t kPortal = game::object::o_rift_portal;
constexpr int32_t kAimRing = game::object::o_aim_ring;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kExplosion = game::object::o_black_explosion;
constexpr int32_t kTurnip = game::object::o_black_matter_turnip;
constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;
constexpr int32_t kController = game::object::o_MainController;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
constexpr double kBx = 272, kBy = 150;

inline double Dir(double x1, double y1, double x2, double y2) {
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}
inline double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }
// Steps a wait of `w` takes to run out at `dt`, the step that runs it out counted.
inline int32_t StepsOf(double w, double dt) { return int32_t(std::ceil(w / dt - 1e-9)); }
inline std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t n : v) s += (s.empty() ? "" : " ") + std::to_string(n);
    return s;
}
inline std::vector<int32_t> Gaps(const std::vector<int32_t>& v) {
    std::vector<int32_t> g;
    for (size_t i = 1; i < v.size(); ++i) g.push_back(v[i] - v[i - 1]);
    return g;
}
inline std::vector<CInstance*> Live(int32_t object) {
    std::vector<CInstance*> found;
    for (int32_t id : gameharness::LiveInstances(object))
        if (CInstance* i = InstanceHash::Find(id)) found.push_back(i);
    return found;
}
// The instances of the object not seen before, now marked seen.
inline std::vector<CInstance*> Fresh(int32_t object, std::set<int32_t>& seen) {
    std::vector<CInstance*> found;
    for (CInstance* i : Live(object))
        if (seen.insert(i->id).second) found.push_back(i);
    return found;
}
inline std::string Rounded(double v, double unit = 0.01) { return Num(std::round(v / unit) * unit); }

// A running level in the rift with the boss standing in its fight and the
// players where the case puts them. Its live steps are counted from the
// level's entry (a paused frame is none); after the steps named in
// `pauseAfter` the game is paused for `pauseFrames` frames.
struct BossRun {
    runstatetest::LevelRun run;
    double dt = 1;
    CInstance* boss = nullptr;
    int32_t bossId = -1;
    int32_t tick = -1;
    std::set<int32_t> pauseAfter;
    int32_t pauseFrames = 12;
    int32_t pauseLeft = 0;
    std::vector<std::pair<double, double>> playerAt;
    std::function<void(CInstance* c)> place;
    std::function<void(int32_t tick, CInstance* c)> before;  // before a live step
    std::function<bool(int32_t tick, CInstance* c)> after;   // after it; true: the case is over
    std::function<void()> summary;                           // what is reported at the end
    std::vector<std::string> sounds;                         // the boss's, "new 326" or "play 345", by step
    double stateDt = -1;                                     // the frame time the boss's states last read

    BossRun(double frameTime, std::vector<std::pair<double, double>> players) : dt(frameTime), playerAt(std::move(players)) {
        run.level.players = int32_t(playerAt.size());
        run.entrySeed = 11;
        run.leaveMenuScene = true;
        if (dt == 2) {
            run.harness.SetStepTime(kHalfSpeedStep);
            *run.dtr = 2;
        }
        run.harness.WatchScript(game::row::PlayNewSound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self && self->id == bossId) sounds.push_back(std::to_string(tick) + " new " + Num(Arg(argc, args, 0)));
        });
        run.harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self && self->id == bossId) sounds.push_back(std::to_string(tick) + " play " + Num(Arg(argc, args, 0)));
        });
        for (int32_t row : {game::row::EvilTealAttackState, game::row::EvilTealDieState})
            run.harness.WatchScript(row, [this](CInstance*, CInstance*, int, ScriptValue**) { stateDt = GetGlobal(var::dtr); });
        run.setUp = [this](int32_t, CInstance* c) {
            SetGlobal(var::world_number, 5);
            SetGlobal(var::enemies_count, 0);
            SetGlobal(var::enemies_dead, 0);
            SetGlobal(var::final_hit_scene, 0);
            SetGlobal(var::final_weapon_fired, 0);
            SetGlobal(var::can_use_weapon, 1);
            SetGlobal(var::hide_ingame_ui, 0);
            for (size_t k = 0; k < playerAt.size(); ++k)
                if (CInstance* p = run.PlayerIn(int32_t(k)))
                    runstatetest::AtRestInMoveState(p, playerAt[k].first, playerAt[k].second);
            boss = Find(Make(c, kBoss, kBx, kBy, -kBy));
            if (!boss) return run.harness.Report("boss = none");
            bossId = boss->id;
            // In the fight, between two attacks.
            Set(boss, var::state, game::row::EvilTealAttackState);
            Set(boss, var::attack_type_selected, 1);
            Set(boss, var::attack_type, -1);
            Set(boss, var::sprite_index, sprite::spr_2345);
            Set(boss, var::image_index, 9);
            Set(boss, var::delta_image_speed, 0);
            Set(boss, var::boss_lives, 200);
            Set(boss, var::boss_lives_full, 200);
            if (place) place(c);
        };
        run.beforeStep = [this](int32_t, CInstance* c) {
            if (bossId < 0) return;
            if (pauseLeft > 0) {
                SetGlobal(var::paused, 1);
                --pauseLeft;
                return;
            }
            SetGlobal(var::paused, 0);
            ++tick;
            if (before) before(tick, c);
        };
        run.afterStep = [this](int32_t, CInstance* c) {
            if (bossId < 0 || tick < 0 || script::Truth(GetGlobal(var::paused))) return;
            if (pauseAfter.count(tick)) pauseLeft = pauseFrames;
            if (after && after(tick, c)) {
                if (summary) summary();
                run.harness.Report("sounds = " + Sounds());
                run.harness.Report("state dt = " + Num(stateDt));
                run.harness.FinishAfterThisFrame();
                bossId = -1;
            }
        };
    }
    // The boss while it is there.
    CInstance* Boss() const { return bossId >= 0 ? gametest::FindLive(bossId) : nullptr; }
    CInstance* Player(int32_t slot) { return run.PlayerIn(slot); }
    void Report(const std::string& key, const std::string& value) { run.harness.Report(key + " = " + value); }
    void Report(const std::string& key, double value) { Report(key, Num(value)); }
    std::string Sounds() const {
        std::string s;
        for (const std::string& one : sounds) s += (s.empty() ? "" : "; ") + one;
        return s;
    }
    std::map<std::string, std::string> Run(int32_t frames) { return controllerstep::Lines(run.Run(frames)); }
};

// The sounds of a report without their steps, in order.
inline std::string SoundsOnly(const std::string& sounds) {
    std::string out;
    size_t at = 0;
    while (at < sounds.size()) {
        size_t end = sounds.find("; ", at);
        if (end == std::string::npos) end = sounds.size();
        const std::string one = sounds.substr(at, end - at);
        const size_t space = one.find(' ');
        out += (out.empty() ? "" : "; ") + (space == std::string::npos ? one : one.substr(space + 1));
        at = end + 2;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The vomit and the eating

constexpr double kPileX = 372, kPileY = 183;

std::map<std::string, std::string> VomitRun(double dt, bool paused, bool withPile) {
    BossRun br(dt, {{150, 220}});
    struct Seen {
        std::vector<int32_t> opens, drops, windUps, bites;
        int32_t handOver = -1, arrived = -1, doneEating = -1, backToFight = -1, burstsOver = -1;
        int32_t splashes = 0, pieces = 0, strayDrops = 0, pausedChanges = 0, pausedChecks = 0;
        double hurtableWalking = -1, hurtableEating = -1, hurtableAfter = -1;
        double startX = 0, startY = 0, pileDist = -1, eatTime = -1, arrivedX = 0, arrivedY = 0, alarm = -1;
        double dirToPile = -1, handOverSprite = -1, chosenPile = -1, vomitTimes = -1, nextType = -1;
        std::set<int32_t> drops_, splashes_, pieces_;
        double lastState = -1, lastWait = 0, lastSprite = -1, lastStage = -1;
        double frozenWait = -1, frozenIndex = -1;
    } s;
    double pileId = -1;
    br.place = [&br, &pileId, withPile](CInstance* c) {
        if (withPile) {
            pileId = Make(c, kPile, kPileX, kPileY, -kPileY);
            if (CInstance* p = Find(pileId)) Set(p, var::pile_num, 2);
        }
        // The next choice is a follow-up that forces the vomit.
        Set(br.boss, var::attack_type, 0);
        Set(br.boss, var::attack_first_time, 0);
        Set(br.boss, var::jump_times, 0);
        Set(br.boss, var::attack_times, Get(br.boss, var::attack_times_max) - 1);
        Set(br.boss, var::attack_type_selected, 0);
    };
    // Paused, nothing of the boss moves on: its waits, its frame, its drops.
    br.run.harness.WatchScript(game::row::PauseGame, [&br, &s](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || self->id != br.bossId) return;
        if (s.frozenWait < 0) {
            s.frozenWait = Get(self, var::vomit_spawn_wait);
            s.frozenIndex = Get(self, var::image_index);
            return;
        }
        ++s.pausedChecks;
        if (Get(self, var::vomit_spawn_wait) != s.frozenWait || Get(self, var::image_index) != s.frozenIndex ||
            int32_t(Live(kDrop).size()) != int32_t(s.drops.size()))
            ++s.pausedChanges;
    });
    br.after = [&br, &s, withPile](int32_t t, CInstance*) {
        CInstance* b = br.Boss();
        if (!b) return true;
        const double wait = Get(b, var::vomit_wait), state = Get(b, var::state), sp = Get(b, var::sprite_index);
        const double bx = Get(b, var::x), by = Get(b, var::y);
        if (s.lastWait == 0 && wait == 1) s.opens.push_back(t);
        if (sp == sprite::spr_2349 && s.lastSprite != sp) s.windUps.push_back(t);
        for (CInstance* d : Fresh(kDrop, s.drops_)) {
            s.drops.push_back(t);
            // Half to all of the way to the target (at most 150 px), give or
            // take the 20 px scatter.
            CInstance* p = br.Player(0);
            const double reach = std::fmin(150, Dist(bx, by, Get(p, var::x), Get(p, var::y)));
            const double far = Dist(bx, by, Get(d, var::dest_x), Get(d, var::dest_y));
            if (far < std::trunc(reach * 0.5) - 20.001 || far > reach + 20.001) ++s.strayDrops;
        }
        s.splashes += int32_t(Fresh(kSplash, s.splashes_).size());
        const size_t pieces = Fresh(kPilePart, s.pieces_).size();
        if (pieces > 0) s.bites.push_back(int32_t(pieces));
        s.pieces += int32_t(pieces);
        if (state == game::row::EvilTealEatState && s.lastState != state) {
            s.handOver = t;
            s.startX = Get(b, var::set_pile_start_x);
            s.startY = Get(b, var::set_pile_start_y);
            s.pileDist = Get(b, var::set_pile_dist);
            s.eatTime = Get(b, var::eating_time);
            s.dirToPile = Get(b, var::dir);
            s.chosenPile = Get(b, var::set_pile);
            s.handOverSprite = sp;
            s.vomitTimes = Get(b, var::vomit_times);
            s.hurtableWalking = Get(b, var::can_take_damage);
        }
        const double stage = Get(b, var::eating_stage);
        if (state == game::row::EvilTealEatState && stage == 1 && s.lastStage != 1) {
            s.arrived = t;
            s.arrivedX = bx;
            s.arrivedY = by;
            s.alarm = Get(b, var::delta_alarm, 4);
            s.hurtableEating = Get(b, var::can_take_damage);
        }
        if (state == game::row::EvilTealEatState && stage == 2 && s.lastStage != 2) {
            s.doneEating = t;
            s.hurtableAfter = Get(b, var::can_take_damage);
        }
        if (state == game::row::EvilTealAttackState && s.lastState == game::row::EvilTealEatState) {
            s.backToFight = t;
            s.nextType = Get(b, var::attack_type);
        }
        // Without a pile: the second burst's pause over, the next attack is chosen.
        if (!withPile && s.burstsOver < 0 && s.drops.size() == 8 && Get(b, var::attack_type_selected) == 0) {
            s.burstsOver = t;
            s.vomitTimes = Get(b, var::vomit_times);
            s.hurtableWalking = Get(b, var::can_take_damage);
        }
        const bool over = withPile ? s.backToFight >= 0 : s.burstsOver >= 0 && t > s.burstsOver;
        if (!withPile && s.burstsOver >= 0 && t == s.burstsOver + 1) {
            s.nextType = Get(b, var::attack_type);
            s.handOverSprite = state;
        }
        s.frozenWait = -1;
        s.lastWait = wait;
        s.lastSprite = sp;
        s.lastState = state;
        s.lastStage = stage;
        return over;
    };
    br.summary = [&br, &s, &pileId] {
        br.Report("opens", Join(s.opens));
        br.Report("drops", Join(s.drops));
        br.Report("wind ups", Join(s.windUps));
        br.Report("stray drops", s.strayDrops);
        br.Report("splashes", s.splashes);
        br.Report("paused", std::to_string(s.pausedChecks) + " checks " + std::to_string(s.pausedChanges) + " changes");
        br.Report("hand over", s.handOver);
        br.Report("bursts over", s.burstsOver);
        br.Report("next type", s.nextType);
        br.Report("after the bursts", s.handOverSprite);
        br.Report("vomit times", s.vomitTimes);
        br.Report("pile chosen", Num(s.chosenPile == pileId ? 1 : 0));
        br.Report("walk", Rounded(s.pileDist) + " " + Rounded(s.dirToPile) + " " + Rounded(s.eatTime, 0.0001));
        br.Report("walk expected", Rounded(Dist(s.startX, s.startY, kPileX, kPileY - 8)) + " " +
                                       Rounded(Dir(s.startX, s.startY, kPileX, kPileY - 8)) + " " +
                                       Rounded(5.7 - std::fmin(3, Dist(s.startX, s.startY, kPileX, kPileY - 8) / 100),
                                               0.0001));
        br.Report("arrived", s.arrived);
        br.Report("arrived at", Rounded(Dist(s.startX, s.startY, s.arrivedX, s.arrivedY)));
        br.Report("eat alarm", Rounded(s.alarm, 0.0001));
        br.Report("done eating", s.doneEating);
        br.Report("back to fight", s.backToFight);
        br.Report("hurtable", Num(s.hurtableWalking) + " " + Num(s.hurtableEating) + " " + Num(s.hurtableAfter));
        br.Report("bites", Join(s.bites));
    };
    if (paused) br.pauseAfter = {30, 300};
    return br.Run(2400);
}

// The two bursts of four drops, their timing by the frame time (the first
// burst from the wait the boss was made with, the second from the one its
// last drop left), the splashes, the pause between them and the wind-up,
// then the walk to the pile and the eating, hurtable until it is over.
TEST(RiftBossEnd, TheVomitSpitsTwoBurstsOfFourAndTheBossEatsFromAPile) {
    struct Case {
        double dt;
        bool paused;
    };
    for (const Case& k : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE("dtr " + Num(k.dt) + (k.paused ? " paused" : ""));
        const auto lines = VomitRun(k.dt, k.paused, true);
        // The states read the frame time the step's clock gives (a hair off 2
        // at the half rate); the alarms count the harness's own.
        const double dt = gametest::Number(lines, "state dt");
        EXPECT_NEAR(dt, k.dt, 0.001);
        // Open, then 0.1 s for the first drop, 0.05 s between drops, 0.8 s after
        // the last; the second burst starts from a wait of 0.05 s.
        std::vector<int32_t> opens, drops;
        {
            std::istringstream in(Text(lines, "opens"));
            for (int32_t n; in >> n;) opens.push_back(n);
        }
        ASSERT_EQ(opens.size(), 2u) << Text(lines, "opens");
        const int32_t first = opens[0] + StepsOf(6, dt) - 1, gap = StepsOf(3, dt);
        const int32_t second = opens[1] + StepsOf(3, dt) - 1;
        drops = {first, first + gap, first + 2 * gap, first + 3 * gap, second, second + gap, second + 2 * gap,
                 second + 3 * gap};
        EXPECT_EQ(Text(lines, "drops"), Join(drops));
        EXPECT_EQ(Text(lines, "wind ups"), std::to_string(drops[3] + StepsOf(48, dt)));
        EXPECT_EQ(Text(lines, "hand over"), std::to_string(drops[7] + StepsOf(48, dt)));
        EXPECT_EQ(Text(lines, "stray drops"), "0");
        const double splashes = gametest::Number(lines, "splashes");
        EXPECT_GE(splashes, 8);
        EXPECT_LE(splashes, 24);
        if (k.paused) {
            EXPECT_NE(Text(lines, "paused"), "0 checks 0 changes");
            EXPECT_EQ(Text(lines, "paused").substr(Text(lines, "paused").find(" checks")), " checks 0 changes");
        }
        // The eating.
        EXPECT_EQ(Text(lines, "after the bursts"), Num(sprite::spr_2351));
        EXPECT_EQ(Text(lines, "vomit times"), "0");
        EXPECT_EQ(Text(lines, "pile chosen"), "1");
        EXPECT_EQ(Text(lines, "walk"), Text(lines, "walk expected"));
        const double dist = std::stod(Text(lines, "walk"));
        const double walks = std::ceil(dist / (0.8 * dt) - 1e-9);
        EXPECT_EQ(Text(lines, "arrived"), std::to_string(int32_t(gametest::Number(lines, "hand over") + walks + 1)));
        EXPECT_NEAR(gametest::Number(lines, "arrived at"), walks * 0.8 * dt, 0.011);
        const double eat = 5.7 - std::fmin(3, dist / 100);
        EXPECT_NEAR(gametest::Number(lines, "eat alarm"), eat * 60 - k.dt, 0.01);
        EXPECT_EQ(Text(lines, "done eating"),
                  std::to_string(int32_t(gametest::Number(lines, "arrived") + StepsOf(eat * 60, k.dt) - 1)));
        EXPECT_EQ(Text(lines, "back to fight"),
                  std::to_string(int32_t(gametest::Number(lines, "done eating") + StepsOf(0.9 * 60, k.dt))));
        EXPECT_EQ(Text(lines, "hurtable"), "1 1 0");
        // Eight pieces off the pile at each end of the eating look.
        const std::string bites = Text(lines, "bites");
        EXPECT_FALSE(bites.empty() || bites == "missing");
        for (size_t at = 0; at < bites.size(); at += 2) EXPECT_EQ(bites.substr(at, 1), "8") << bites;
        EXPECT_EQ(SoundsOnly(Text(lines, "sounds")).rfind("new 326; new 326; play 327; new 328; new 328", 0), 0u)
            << Text(lines, "sounds");
    }
}

// With no pile left when the bursts are over the boss does not go to eat:
// it chooses its next attack at once.
TEST(RiftBossEnd, WithNoPileLeftTheVomitEndsInANewChoice) {
    const auto lines = VomitRun(1, false, false);
    EXPECT_EQ(Text(lines, "drops").size() > 0 && Text(lines, "drops") != "missing", true);
    EXPECT_NE(Text(lines, "bursts over"), "-1");
    EXPECT_EQ(Text(lines, "hand over"), "-1");
    EXPECT_EQ(Text(lines, "vomit times"), "0");
    EXPECT_EQ(Text(lines, "hurtable"), "0 -1 -1");
    // The state it stays in, and an attack other than the vomit.
    EXPECT_EQ(Text(lines, "after the bursts"), Num(game::row::EvilTealAttackState));
    const std::string next = Text(lines, "next type");
    EXPECT_TRUE(next == "0" || next == "1" || next == "3") << next;
}

// ---------------------------------------------------------------------------
// The throw

std::map<std::string, std::string> ThrowRun(double dt) {
    constexpr double kPx = 150, kPy = 204;
    BossRun br(dt, {{kPx, kPy}});
    struct Seen {
        int32_t started = -1, torn = -1, lifted = -1, thrown = -1, released = -1, chosen = -1;
        int32_t tornCount = 0, liftedCount = 0, shotCount = 0, tornBadDir = 0, tornOff = 0;
        double shake = -1, facing = 0, heldAt = -1;
        std::vector<double> shotDirs;
        std::string expected;
        std::set<int32_t> torn_, lifted_, shots_;
    } s;
    // The throw's end as the next choice finds it.
    br.run.harness.WatchScript(game::row::EvilTealAttackState, [&br, &s](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || self->id != br.bossId || s.released < 0 || s.chosen >= 0) return;
        if (Get(self, var::attack_type_selected) != 0) return;
        s.heldAt = Get(self, var::sprite_index) == sprite::spr_2357 && Get(self, var::delta_image_speed) == 0
                       ? Get(self, var::image_index)
                       : -2;
        s.chosen = br.tick;
    });
    // The boss chooses afresh until it throws (a third of the choices).
    br.before = [&br, &s](int32_t, CInstance*) {
        CInstance* b = br.Boss();
        if (!b || s.started >= 0) return;
        Set(b, var::x, kBx);
        Set(b, var::y, kBy);
        Set(b, var::attack_first_time, 1);
        Set(b, var::jump_times, 0);
        Set(b, var::attack_type_selected, 0);
        Set(b, var::mask_index, -1);
    };
    br.after = [&br, &s](int32_t t, CInstance*) {
        CInstance* b = br.Boss();
        if (!b) return true;
        const double sp = Get(b, var::sprite_index);
        if (s.started < 0) {
            if (Get(b, var::attack_type) == 3 && sp == sprite::spr_2356) s.started = t;
            return t > 200;
        }
        const double bx = Get(b, var::x), by = Get(b, var::y), xs = Get(b, var::image_xscale);
        const std::vector<CInstance*> torn = Fresh(kSmallPart, s.torn_);
        if (!torn.empty()) {
            s.torn = t;
            s.tornCount += int32_t(torn.size());
            for (CInstance* p : torn) {
                const double d = Get(p, var::dir);
                if (d < 30 || d > 120 || d != std::floor(d)) ++s.tornBadDir;
            }
        }
        const std::vector<CInstance*> lifted = Fresh(kLifted, s.lifted_);
        if (!lifted.empty()) {
            s.lifted = t;
            s.liftedCount += int32_t(lifted.size());
            // The controller's shake has already taken its first fade off.
            s.shake = GetGlobal(var::ss_f) + (GetGlobal(var::ss_amp) > 1.5 && GetGlobal(var::ss_amp) <= 2 ? 10 : 0);
            s.facing = Get(b, var::boss_last_xscale) == xs ? 1 : 0;
        }
        if (s.thrown < 0 && Get(b, var::throw_stage) == 1 && sp == sprite::spr_2357) s.thrown = t;
        const std::vector<CInstance*> shots = Fresh(kGroundShot, s.shots_);
        if (!shots.empty()) {
            s.released = t;
            s.shotCount += int32_t(shots.size());
            for (CInstance* p : shots) s.shotDirs.push_back(Get(p, var::dir));
            // Centred on the line from the hand to the target, 26 degrees apart.
            const double hx = bx - xs * 23, hy = by - 20;
            const double mid = Dir(hx, hy, kPx, kPy);
            s.expected = Rounded(mid - 26) + " " + Rounded(mid) + " " + Rounded(mid + 26);
        }
        return s.chosen >= 0 || t > 600;
    };
    br.summary = [&br, &s] {
        br.Report("started", s.started);
        br.Report("torn", std::to_string(s.torn - s.started) + " " + std::to_string(s.tornCount) + " bad " +
                              std::to_string(s.tornBadDir));
        br.Report("lifted", std::to_string(s.lifted - s.started) + " " + std::to_string(s.liftedCount));
        br.Report("shake", s.shake);
        br.Report("facing kept", s.facing);
        br.Report("thrown", s.thrown - s.started);
        br.Report("released", std::to_string(s.released - s.thrown) + " " + std::to_string(s.shotCount));
        std::string dirs;
        for (double d : s.shotDirs) dirs += (dirs.empty() ? "" : " ") + Rounded(d);
        br.Report("fan", dirs);
        br.Report("fan expected", s.expected);
        br.Report("held", s.heldAt);
    };
    return br.Run(900);
}

// Small pieces at frame 1 of the grab, lifted pieces with a shake at frame
// 4, the throw after the grab's end, the fan of three released once at its
// frame 3; then the pose held and a new choice.
TEST(RiftBossEnd, TheThrowTearsAndLiftsTheGroundAndThrowsAFanOfThree) {
    for (double dt : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(dt));
        const auto lines = ThrowRun(dt);
        ASSERT_NE(Text(lines, "started"), "-1") << "no throw chosen";
        const double speed = 0.15 * dt;
        EXPECT_EQ(Text(lines, "torn"), std::to_string(StepsOf(1, speed)) + " 8 bad 0");
        EXPECT_EQ(Text(lines, "lifted"), std::to_string(StepsOf(4, speed)) + " 5");
        EXPECT_EQ(Text(lines, "shake"), "10.2");
        EXPECT_EQ(Text(lines, "facing kept"), "1");
        EXPECT_EQ(Text(lines, "thrown"), std::to_string(StepsOf(6, speed)));
        EXPECT_EQ(Text(lines, "released"), std::to_string(StepsOf(3, speed)) + " 3");
        EXPECT_EQ(Text(lines, "fan"), Text(lines, "fan expected"));
        EXPECT_EQ(Text(lines, "held"), "9");
        EXPECT_NE(Text(lines, "sounds").find(Text(lines, "started") + " play 331"), std::string::npos)
            << Text(lines, "sounds");
    }
}

}  // namespace rift_boss_end_test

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
#include "tests/game/enemies/EnemySupport.h"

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
using script::SetOf;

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
                if (CInstance* p = run.PlayerIn(int32_t(k))) {
                    runstatetest::AtRestInMoveState(p, playerAt[k].first, playerAt[k].second);
                    // Lives enough to stand in the boss's puddles and shots.
                    Set(p, var::player_lives, 30);
                    Set(p, var::player_lives_max, 30);
                }
            SetGlobal(var::mp_enemies_lives, 1);
            SetGlobal(var::artefact_mp_enemies_lives, 1);
            SetGlobal(var::mp_enemies_damage, 1);
            // The boss level's generator, which the foes the puddles raise and
            // the hurt players read.
            if (!gametest::First(game::object::o_LevelGenerator))
                if (CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator))
                    Set(g, var::map_number, 132);
            boss = Find(Make(c, kBoss, kBx, kBy, -kBy));
            if (!boss) return run.harness.Report("boss = none");
            bossId = boss->id;
            // In the fight, between two attacks.
            Set(boss, var::state, game::row::EvilTealAttackState);
            Set(boss, var::attack_type_selected, 1);
            Set(boss, var::attack_type, -1);
            Set(boss, var::sprite_index, sprite::s_evil_teal_rise);
            Set(boss, var::image_index, 9);
            Set(boss, var::delta_image_speed, 0);
            // Held from the start: the engine's own speed would end the pose
            // before the first end step sets it.
            Set(boss, var::image_speed, 0);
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
        int32_t frozenDrops = 0;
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
            s.frozenDrops = int32_t(Live(kDrop).size());
            return;
        }
        ++s.pausedChecks;
        if (Get(self, var::vomit_spawn_wait) != s.frozenWait || Get(self, var::image_index) != s.frozenIndex ||
            int32_t(Live(kDrop).size()) != s.frozenDrops)
            ++s.pausedChanges;
    });
    br.after = [&br, &s, withPile](int32_t t, CInstance*) {
        CInstance* b = br.Boss();
        if (!b) return true;
        const double wait = Get(b, var::vomit_wait), state = Get(b, var::state), sp = Get(b, var::sprite_index);
        const double bx = Get(b, var::x), by = Get(b, var::y);
        if (s.lastWait == 0 && wait == 1) s.opens.push_back(t);
        if (sp == sprite::s_evil_teal_vomit_wind_up && s.lastSprite != sp) s.windUps.push_back(t);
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
        EXPECT_EQ(Text(lines, "after the bursts"), Num(sprite::s_evil_teal_hand_over));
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
        s.heldAt = Get(self, var::sprite_index) == sprite::s_evil_teal_throw && Get(self, var::delta_image_speed) == 0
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
            if (Get(b, var::attack_type) == 3 && sp == sprite::s_evil_teal_grab) s.started = t;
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
        if (s.thrown < 0 && Get(b, var::throw_stage) == 1 && sp == sprite::s_evil_teal_throw) s.thrown = t;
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

// ---------------------------------------------------------------------------
// The fall, the final-hit scene and the end

enum class Shot { Miss, Kill };
// How far the boss slides as it falls: 0.5 px a step while its frame is
// below 5 (0.12 a step).
inline double Slide(double dt) { return 0.5 * dt * (StepsOf(5, 0.12 * dt) - 1); }

// The boss falls its own way, `fallDir`.
std::map<std::string, std::string> FallRun(double dt, Shot shot, double fallDir = 30) {
    // Player 0 far from the lying boss, player 1 near it.
    BossRun br(dt, {{150, 230}, {300, 178}});
    if (shot == Shot::Kill) br.run.level.run = 2;  // a daily run
    const bool wall = shot == Shot::Kill;
    const double landX = kBx + (wall ? 0 : Slide(dt) * std::cos(gametest::Rad(fallDir)));
    const double landY = kBy - (wall ? 0 : Slide(dt) * std::sin(gametest::Rad(fallDir)));
    struct Seen {
        int32_t fell = -1, landed = -1, onGround = -1, cleared = -1, scene = -1, fired = -1, bulletGone = -1;
        int32_t death = -1, escape = -1, arrived = -1, gone = -1, killed = -1, lastTick = -1;
        double fellX = 0, fellY = 0, landedX = 0, landedY = 0, landedDepth = 0, pileA = -1, pileB = -1, pileC = -1;
        double shadowA = -1, enemyNear = -1, enemyOn = -1, enemyFar = -1, bullet = -1, portal = -1;
        std::string landing, push, sceneLine, aimLine, fireDirs, deathLine, escapeLine, arrivalLine, portalLine;
        std::string defeatLine, loot, lootExpected, killLine, waitLine;
        std::vector<std::string> breaths;
        std::vector<int32_t> breathTicks;
        int32_t bigParts = 0, smokes = 0, rings = 0, deathChecks = 0, pausedMoves = 0, shadowChecks = 0, shadowOff = 0;
        int32_t defeatSmokes = 0, lootCalls = 0, crushSounds = 0;
        std::vector<std::string> icons;
        int32_t ace = 0, berserk = 0;
        std::set<int32_t> big_, smoke_;
        double lastSprite = -1, pausedX = -1, pausedY = -1, lastIndex = -1, lastX = 0, lastY = 0, lastDir = 0;
        double runSpdOk = 1, lastSpd = 1;
    } s;
    br.place = [&](CInstance* c) {
        CInstance* b = br.boss;
        Set(b, var::dir, fallDir);
        Set(b, var::boss_level, 2);
        SetGlobal(var::with_keyboard, shot == Shot::Miss ? 1 : 0);
        SetGlobal(var::no_mouse, shot == Shot::Miss ? 1 : 0);
        for (int32_t k = 0; k < 2; ++k) {
            CInstance* p = br.Player(k);
            Set(p, var::autoaim, 10);
            Set(p, var::autoaim_10_active, 1);
            Set(p, var::player_lives, 5);
            Set(p, var::player_lives_max, 13);
            Set(p, var::story_id, k);
            Set(p, var::no_damage_with_boss, shot == Shot::Miss || k == 1 ? 1 : 0);
            SetGlobal(var::inv_ruby, k == 0 ? 3 : 0, k);
            SetOf(kController, var::daily_mp, k + 2, k);
        }
        SetGlobal(var::inv_bucket, 2);
        SetOf(kController, var::daily_score, 100);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 3, script::Element(row, column));
        // Two piles under the landing boss (one is crushed) and one away.
        s.pileA = Make(c, kPile, landX, landY, -landY);
        s.pileB = Make(c, kPile, landX + 10, landY + 4, -landY - 4);
        s.pileC = Make(c, kPile, 120, 240, -240);
        // Each of the biggest look; the first one's shadow, its own when it made one.
        for (double pile : {s.pileA, s.pileB, s.pileC})
            if (CInstance* p = Find(pile)) Set(p, var::pile_num, 1);
        if (CInstance* a = Find(s.pileA)) {
            s.shadowA = Get(a, var::shadow);
            if (!gametest::FindLive(s.shadowA)) {
                s.shadowA = Make(c, game::object::o_rift_pile_shadow, landX, landY, 0);
                Set(a, var::shadow, s.shadowA);
            }
        }
        // Foes: near the landing, on it, and far; the crows of the arena.
        s.enemyNear = enemytest::Make(c, 0, landX, landY + 30);
        s.enemyOn = enemytest::Make(c, 0, landX, landY - 4);
        s.enemyFar = enemytest::Make(c, 0, 100, 100);
        for (double e : {s.enemyNear, s.enemyOn, s.enemyFar}) enemytest::HoldStill(Find(e));
        SetGlobal(var::enemies_count, 3);
        SetGlobal(var::enemies_dead, 0);
        Make(c, kCrow, 400, 120, -120);
        s.portal = Make(c, kPortal, 272, 90, -90);
        if (wall) Make(c, kWall, kBx + 17, kBy - 8, 0);
    };
    br.run.harness.WatchScript(game::row::PauseGame, [&br, &s](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || self->id != br.bossId || s.escape < 0 || s.arrived >= 0) return;
        if (s.pausedX < 0) {
            s.pausedX = Get(self, var::x);
            s.pausedY = Get(self, var::y);
        } else if (Get(self, var::x) != s.pausedX || Get(self, var::y) != s.pausedY) {
            ++s.pausedMoves;
        }
    });
    // The shadow in the jump, against the frame the last step saw.
    br.run.harness.WatchScript(game::row::EvilTealDieState, [&br, &s](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || self->id != br.bossId) return;
        if (Get(self, var::dead_stage) != 3) return;
        CInstance* shadow = Find(Get(self, var::shadow));
        if (shadow && s.lastIndex >= 0) {
            const double at = s.lastIndex;
            const double len = at <= 5 ? (at >= 1 ? at * 4 : 0) : 20;
            const double scale = at >= 11 ? std::fmax(0, 1 - (std::fmax(10, at) - 10) * 0.5) : 1;
            const double ex = s.lastX + len * std::cos(gametest::Rad(s.lastDir));
            const double ey = s.lastY - len * std::sin(gametest::Rad(s.lastDir));
            ++s.shadowChecks;
            // Positions and scales are kept in single precision.
            if (std::fabs(Get(shadow, var::x) - ex) > 1e-3 || std::fabs(Get(shadow, var::y) - ey) > 1e-3 ||
                std::fabs(Get(shadow, var::image_xscale) - scale) > 1e-5 || Get(shadow, var::image_yscale) != Get(shadow, var::image_xscale))
                ++s.shadowOff;
        }
        s.lastIndex = Get(self, var::image_index);
        s.lastX = Get(self, var::x);
        s.lastY = Get(self, var::y);
        s.lastDir = Get(self, var::dir);
    });
    br.run.harness.WatchScript(game::row::DropLoot, [&br, &s](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
        if (!self || self->id != br.bossId) return;
        ++s.lootCalls;
        std::string line;
        for (int i = 0; i < 11; ++i) line += (i ? " " : "") + Num(Arg(argc, args, i));
        s.loot = line;
        // The same draws from a generator seeded as the boss's was.
        const double probe = Make(self, game::object::o_Delta, 0, 0);
        CInstance* p = Find(probe);
        script::Value r;
        script::Script(p, other, r, game::row::InitiateGenerator,
                       10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number));
        const double coins = script::ScriptReal(p, other, game::row::irand_range, 20, 500);
        const double hearts = script::ScriptReal(p, other, game::row::irand_range, 50, 200);
        gametest::Destroy(self, probe);
        // Level 2: a half more; flawless with two buckets: twice the items.
        s.lootExpected = Num(coins * 1.5) + " " + Num(30 * 1.5) + " " + Num(hearts * 1.5) + " 200 200 100 270 3.5 270 98 -1";
    });
    br.run.harness.WatchScript(game::row::SendToItemsEffect, [&br, &s](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (br.bossId < 0) return;
        s.icons.push_back(Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 3)));
    });
    // The crushed pile's own sound, one of two.
    br.run.harness.WatchScript(game::row::PlayNewSound, [&s](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        const double sound = Arg(argc, args, 0);
        if (self && self->objectIndex == kPile &&
            (sound == game::sound::snd_evil_teal_attack_state_burst_pile ||
             sound == game::sound::snd_evil_teal_attack_state_burst_pile_2) &&
            Arg(argc, args, 1) == 12)
            ++s.crushSounds;
    });
    br.run.harness.WatchScript(game::row::AchievementSetAce, [&s](CInstance*, CInstance*, int, ScriptValue**) { ++s.ace; });
    br.run.harness.WatchScript(game::row::AchievementSetBerserk, [&s](CInstance*, CInstance*, int, ScriptValue**) { ++s.berserk; });
    br.before = [&br, &s, shot](int32_t t, CInstance* c) {
        CInstance* b = br.Boss();
        if (t == 2 && b) {
            // The first lethal hit: the boss falls.
            script::Value r;
            script::Script(b, b, r, game::row::HitBoss, double(b->id), 9999, br.Player(0)->id);
        }
        if (s.onGround >= 0 && t == s.onGround + 1)
            if (CInstance* on = Find(s.enemyOn)) {
                Set(on, var::x, Get(b, var::x));
                // Over its head, clear of the pile still standing under it.
                Set(on, var::y, Get(b, var::y) - 24);
                Set(on, var::knockoff, 0);
            }
        // The arena cleared of its foes, the black matter last.
        if (s.onGround >= 0 && t == s.onGround + 10) {
            for (double e : {s.enemyNear, s.enemyOn, s.enemyFar}) gametest::Destroy(c, e);
            SetGlobal(var::enemies_dead, 3);
            Make(c, kTurnip, 60, 60, 0);
        }
        if (s.onGround >= 0 && t == s.onGround + 20) {
            s.waitLine = Num(GetGlobal(var::final_hit_scene)) + " " + Num(Get(b, var::set_breathe));
            gametest::DestroyAll(c, kTurnip);
            s.cleared = t;
        }
        // The shot, once the second long breath has begun.
        if (shot == Shot::Miss && s.fired < 0 && s.breaths.size() >= 7) {
            s.fired = t;
            SetGlobal(var::final_weapon_fired, 1);
            CInstance* gun = Find(Get(br.Player(0), var::player_gun));
            if (gun) s.bullet = Make(c, int32_t(Get(gun, var::bullet)), 500, 320, 0);
        }
        if (shot == Shot::Miss && s.fired >= 0 && t == s.fired + 5 && gametest::FindLive(s.bullet)) {
            gametest::DestroyAll(c, int32_t(GetOf(int32_t(s.bullet), var::object_index)));
        }
        if (shot == Shot::Miss && s.fired >= 0 && s.bulletGone < 0 && !gametest::FindLive(s.bullet)) s.bulletGone = t;
        if (shot == Shot::Kill && s.killed < 0 && b && s.breaths.size() >= 2) {
            s.killed = t;
            SetGlobal(var::final_weapon_fired, 1);
            script::Value r;
            script::Script(b, b, r, game::row::HitBoss, double(b->id), 5, br.Player(1)->id);
        }
    };
    br.after = [&, shot, dt](int32_t t, CInstance* c) {
        CInstance* b = br.Boss();
        if (!b) {
            if (s.gone < 0) {
                s.gone = t;
                s.defeatSmokes = int32_t(Fresh(kSmoke, s.smoke_).size());
                s.defeatLine = Num(gametest::Count(game::object::o_evil_teal_shadow)) + " " + std::to_string(s.defeatSmokes);
            }
            return t > s.gone + 2;
        }
        const double sp = Get(b, var::sprite_index), x = Get(b, var::x), y = Get(b, var::y);
        if (s.fell < 0 && Get(b, var::state) == game::row::EvilTealDieState) {
            s.fell = t;
            s.fellX = x;
            s.fellY = y;
            Fresh(kSmoke, s.smoke_);
        }
        if (s.fell >= 0 && s.landed < 0 && Get(b, var::fall_push) == 1) {
            s.landed = t;
            s.landedX = x;
            s.landedY = y;
            s.landedDepth = Get(b, var::depth);
            s.bigParts = int32_t(Fresh(kBigPart, s.big_).size());
            s.smokes = int32_t(Fresh(kSmoke, s.smoke_).size());
            s.landing = std::string(gametest::FindLive(s.pileA) ? "a" : "-") + (gametest::FindLive(s.pileB) ? "b" : "-") +
                        (gametest::FindLive(s.pileC) ? "c" : "-") + (gametest::FindLive(s.shadowA) ? " shadow" : " no shadow");
            CInstance* near = Find(s.enemyNear);
            CInstance* far = Find(s.enemyFar);
            s.push = near && far ? Rounded(Get(near, var::knockoff_dir)) + " " + Rounded(Dir(Get(near, var::x), Get(near, var::y), x, y)) +
                                       " " + Num(Get(near, var::knockoff) > 3 ? 1 : 0) + " " + Num(Get(near, var::knockoff_fade)) +
                                       " far " + Num(Get(far, var::knockoff))
                                 : "no foes";
        }
        if (s.onGround < 0 && Get(b, var::on_ground) == 1) {
            s.onGround = t;
            CInstance* crow = gametest::First(kCrow);
            s.waitLine = "";
            s.landing += std::string(" held ") + Num(Get(b, var::image_index)) + " " + Num(Get(b, var::delta_image_speed)) +
                         " crow " + (crow ? Num(Get(crow, var::stop_running)) : "none");
        }
        if (s.onGround >= 0 && s.onGround + 2 == t) {
            // Put on the lying boss a step before: pushed off it, and turned away.
            CInstance* on = Find(s.enemyOn);
            s.push += on ? " on " + Num(Get(on, var::knockoff) > 0.5 ? 1 : 0) + " " + Rounded(Get(on, var::knockoff_dir), 1) +
                               " " + Rounded(Get(on, var::dir), 1)
                         : " on gone";
        }
        if (s.scene < 0 && GetGlobal(var::final_hit_scene) == 1) {
            s.scene = t;
            std::string inv;
            for (int32_t k = 0; k < 2; ++k)
                inv += Num(Get(br.Player(k), var::invincible)) + Num(Get(br.Player(k), var::autoaim_10_active));
            s.rings = gametest::Count(kAimRing);
            s.sceneLine = Num(GetGlobal(var::can_use_weapon)) + " " + Num(GetGlobal(var::music_fade_out)) + " " +
                          Num(Get(b, var::can_crystal_hit)) + " " + inv + " rings " + std::to_string(s.rings);
        }
        if (s.scene >= 0 && t == s.scene + 5) {
            for (int32_t k = 0; k < 2; ++k) {
                CInstance* p = br.Player(k);
                const double px = Get(p, var::x), py = Get(p, var::y);
                const double far = Dist(x, y - 5, px, py) > 80;
                s.fireDirs += (k ? " " : "") + Rounded(Get(p, var::fire_dir)) + "/" +
                              Rounded(far ? Dir(x, y - 5, px, py) : Dir(px, py, x, y - 5));
            }
        }
        if ((sp == sprite::s_evil_teal_short_breath || sp == sprite::s_evil_teal_long_breath) && sp != s.lastSprite) {
            s.breaths.push_back(Num(sp) + (GetGlobal(var::can_use_weapon) == 1 ? "+" : "-") +
                                (Get(b, var::can_take_damage) == 1 ? "+" : "-"));
            s.breathTicks.push_back(t);
        }
        if (s.death < 0 && sp == sprite::s_evil_teal_death) {
            s.death = t;
            std::string active;
            for (int32_t k = 0; k < 2; ++k) active += Num(Get(br.Player(k), var::autoaim_10_active));
            s.deathLine = Num(Get(b, var::dead_stage)) + " " + Num(Get(b, var::can_take_damage)) + " rings " +
                          std::to_string(gametest::Count(kAimRing)) + " active " + active;
        }
        if (s.escape < 0 && Get(b, var::dead_stage) == 2) {
            s.escape = t;
            const double sx = Get(b, var::escape_start_x), sy = Get(b, var::escape_start_y);
            const double side = sx > 272 ? 24 : -24;
            s.escapeLine = Rounded(Get(b, var::escape_dir)) + " " + Rounded(Get(b, var::escape_dist)) + " " +
                           Rounded(Get(b, var::dir)) + " from " + Num(sx == s.landedX && sy == s.landedY ? 1 : 0) + " sprite " +
                           Num(sp) + " | " + Rounded(Dir(sx, sy, 272 + side, 109)) + " " +
                           Rounded(Dist(sx, sy, 272 + side, 109)) + " " + Rounded(Dir(sx, sy, 272 - side, 109));
            br.pauseAfter.insert(t + 3);
        }
        if (s.escape >= 0 && s.portalLine.empty()) {
            CInstance* portal = Find(s.portal);
            if (portal && Get(portal, var::sprite_index) == game::sprite::s_rift_portal_opening)
                s.portalLine = std::to_string(t - s.escape) + " " + Num(Get(portal, var::close_portal));
        }
        if (s.escape >= 0 && s.arrived < 0 && Get(b, var::dead_stage) == 2) {
            const double spd = Get(b, var::spd_portal_run);
            if (t > s.escape && spd != s.lastSpd) {
                const double want = std::fmax(0.1, 0.2 - (3 - spd) * 0.077);
                if (std::fabs(spd - s.lastSpd - 0.1 * dt) > 1e-3 || std::fabs(Get(b, var::delta_image_speed) - want) > 1e-9 || spd >= 3)
                    s.runSpdOk = 0;
            }
            s.lastSpd = spd;
        }
        if (s.arrived < 0 && Get(b, var::dead_stage) == 3) {
            s.arrived = t;
            const double side = Get(b, var::escape_start_x) > 272 ? 24 : -24;
            s.arrivalLine = Rounded(x, 1e-6) + " " + Rounded(y, 1e-6) + " | " + Num(272 + side) + " 109 sprite " + Num(sp) +
                            " dir " + Rounded(Get(b, var::dir)) + "/" + Rounded(Dir(x, y, 272, 90));
        }
        if (shot == Shot::Kill && s.killed >= 0 && s.killLine.empty() && t > s.killed) {
            CInstance* e = gametest::First(kExplosion);
            s.killLine = (e ? Rounded(Get(e, var::x) - (x - Get(b, var::image_xscale) * 3)) + " " + Rounded(Get(e, var::y) - y) : "none") +
                         " kills " + Num(GetOf(kController, var::col_boss, script::Element(1, 5))) + " daily " +
                         Num(GetOf(kController, var::daily_score)) + "/" + Num(100 + Get(b, var::enemy_points) * 3) + " weapon " +
                         Num(GetGlobal(var::can_use_weapon)) + " hud " + Num(GetGlobal(var::hide_ingame_ui)) + " died " +
                         Num(Get(b, var::boss_died_hit)) + " lives " + Num(Get(b, var::boss_lives));
        }
        s.lastSprite = sp;
        s.lastTick = t;
        (void)c;
        if (shot == Shot::Kill) return (s.killed >= 0 && t > s.killed + 40) || t > 3000;
        return t > 3800;
    };
    br.summary = [&] {
        br.Report("fell", s.fell);
        br.Report("slide", Rounded(Dist(s.fellX, s.fellY, s.landedX, s.landedY), 0.5) + " " +
                               (s.landedX == s.fellX && s.landedY == s.fellY ? "none" : Rounded(Dir(s.fellX, s.fellY, s.landedX, s.landedY))));
        br.Report("depth", Num(s.landedDepth - (-s.landedY - 4)));
        br.Report("landing", s.landing);
        br.Report("crushed", std::to_string(s.bigParts) + " " + std::to_string(s.smokes) + " sound " +
                                 std::to_string(s.crushSounds));
        br.Report("push", s.push);
        br.Report("wait", s.waitLine);
        br.Report("cleared", s.cleared);
        br.Report("scene", s.scene);
        br.Report("scene line", s.sceneLine);
        br.Report("fire dirs", s.fireDirs);
        std::string breaths;
        for (const std::string& one : s.breaths) breaths += (breaths.empty() ? "" : " ") + one;
        br.Report("breaths", breaths);
        br.Report("breath ticks", Join(s.breathTicks));
        br.Report("fired", std::to_string(s.fired) + " bullet " + (s.bullet >= 0 ? "made" : "none") + " gone " + std::to_string(s.bulletGone));
        br.Report("death", s.death);
        br.Report("death line", s.deathLine);
        br.Report("escape", s.escape);
        br.Report("escape line", s.escapeLine);
        br.Report("portal", s.portalLine);
        br.Report("run speed", s.runSpdOk);
        br.Report("paused moves", s.pausedMoves);
        br.Report("arrived", s.arrived);
        br.Report("arrival", s.arrivalLine);
        br.Report("shadow", std::to_string(s.shadowChecks > 20 ? 1 : 0) + " off " + std::to_string(s.shadowOff));
        br.Report("gone", s.gone);
        br.Report("defeat", s.defeatLine);
        br.Report("loot", s.loot);
        br.Report("loot expected", s.lootExpected);
        br.Report("loot calls", s.lootCalls);
        std::string icons;
        for (const std::string& one : s.icons) icons += (icons.empty() ? "" : "; ") + one;
        br.Report("icons", icons);
        br.Report("ace", s.ace);
        br.Report("berserk", s.berserk);
        br.Report("lives max", Get(br.Player(0), var::player_lives_max) * 100 + Get(br.Player(1), var::player_lives_max));
        br.Report("kill", s.killLine);
    };
    return br.Run(4000);
}

// The fall slides the boss its own way while it goes down, the landing
// pushes the foes about it off once and crushes one of the two piles under
// it; it waits while foes or black matter are left, then the final-hit
// scene: players unhurtable and unarmed, one aim ring, the breaths (five
// short between the long ones) and the guns given back after the first long
// one. The shot goes and misses: once it has landed the boss gets up, runs
// to beside the portal it opens (paused a while on the way), jumps in, and
// the flawless players' rewards and the seeded loot come out of the portal.
// At full speed it falls to the right of the portal, at half speed to the
// left.
TEST(RiftBossEnd, AMissedFinalShotLetsTheFallenBossFleeThroughThePortal) {
    for (const auto& [frameTime, fallDir] : {std::pair{1.0, 30.0}, std::pair{2.0, 150.0}}) {
        SCOPED_TRACE("dtr " + Num(frameTime));
        const double dt = frameTime;
        const auto lines = FallRun(dt, Shot::Miss, fallDir);
        // The states' frame time (a hair off 2 at the half rate); the frames
        // and alarms count the harness's own.
        const double stateDt = gametest::Number(lines, "state dt");
        EXPECT_EQ(Text(lines, "fell"), "2");
        EXPECT_EQ(Text(lines, "slide"), Rounded(Slide(stateDt), 0.5) + " " + Rounded(fallDir));
        EXPECT_EQ(Text(lines, "depth"), "0");
        EXPECT_EQ(Text(lines, "landing"), "-bc no shadow held 6 0 crow 1");
        EXPECT_EQ(Text(lines, "crushed"), "9 8 sound 1");
        const std::string push = Text(lines, "push");
        ASSERT_GT(push.size(), 12u) << push;
        {
            std::istringstream in(push);
            double set = 0, toward = 0;
            in >> set >> toward;
            EXPECT_NEAR(set, toward, 0.5) << push;
        }
        EXPECT_NE(push.find(" 1 0.1 far 0 on 1 270 90"), std::string::npos) << push;
        EXPECT_EQ(Text(lines, "wait"), "0 0");
        EXPECT_EQ(Text(lines, "scene"), Text(lines, "cleared"));
        // Both auto-aimers (no mouse) lose their own aim; one ring.
        EXPECT_EQ(Text(lines, "scene line"), "0 1 1 1010 rings 1");
        const std::string dirs = Text(lines, "fire dirs");
        const size_t sp = dirs.find(' ');
        ASSERT_NE(sp, std::string::npos) << dirs;
        for (const std::string& one : {dirs.substr(0, sp), dirs.substr(sp + 1)}) {
            const size_t slash = one.find('/');
            EXPECT_EQ(one.substr(0, slash), one.substr(slash + 1)) << dirs;
        }
        // Breaths: the long one, then short ones and long ones in turn; the guns
        // back from the end of the first long one.
        const std::string s2355 = Num(sprite::s_evil_teal_long_breath), s2354 = Num(sprite::s_evil_teal_short_breath);
        EXPECT_EQ(Text(lines, "breaths").substr(0, 27), s2355 + "-- " + s2354 + "++ " + s2355 + "++ " + s2354 + "++");
        std::vector<int32_t> ticks;
        {
            std::istringstream in(Text(lines, "breath ticks"));
            for (int32_t n; in >> n;) ticks.push_back(n);
        }
        ASSERT_GE(ticks.size(), 4u);
        EXPECT_EQ(ticks[0] - std::stoi(Text(lines, "scene")), StepsOf(90, dt) - 1);
        // Each breath's end breathes out: five short ones (6 frames at 0.05)
        // between two long ones (10 at 0.1).
        std::vector<int32_t> outs;
        {
            const std::string sounds = Text(lines, "sounds");
            for (size_t at = sounds.find(" new 333"); at != std::string::npos; at = sounds.find(" new 333", at + 1))
                outs.push_back(std::stoi(sounds.substr(sounds.rfind(' ', at - 1) + 1)));
        }
        ASSERT_GE(outs.size(), 13u);
        const int32_t shortOne = StepsOf(6, 0.05 * dt), longOne = StepsOf(10, 0.1 * dt);
        // (A step more where the frames' single-precision sum falls short of the last.)
        const std::vector<int32_t> gaps = Gaps(std::vector<int32_t>(outs.begin(), outs.begin() + 13));
        for (size_t i = 0; i < gaps.size(); ++i) {
            const int32_t want = i % 6 == 5 ? longOne : shortOne;
            EXPECT_TRUE(gaps[i] == want || gaps[i] == want + 1) << i << ": " << Join(gaps);
        }
        // The shot waits while it is in flight.
        const std::string fired = Text(lines, "fired");
        EXPECT_NE(fired.find("bullet made"), std::string::npos) << fired;
        const int32_t gone = std::stoi(fired.substr(fired.rfind(' ') + 1));
        EXPECT_EQ(std::stoi(fired.substr(0, fired.find(' '))) + 5, gone) << fired;
        EXPECT_EQ(Text(lines, "death"), std::to_string(gone));
        EXPECT_EQ(Text(lines, "death line"), "1 0 rings 0 active 11");
        // The run: from where it lay to beside the portal on its own side.
        const std::string escape = Text(lines, "escape line");
        const size_t bar = escape.find(" | ");
        ASSERT_NE(bar, std::string::npos) << escape;
        const std::string got = escape.substr(0, bar);
        EXPECT_EQ(got.substr(0, got.find(" from")), escape.substr(bar + 3)) << escape;
        EXPECT_NE(got.find("from 1 sprite " + Num(sprite::s_evil_teal_run)), std::string::npos) << escape;
        // The death look lasts its 8 frames at 0.2 (a step more where the
        // frames' sum falls short of the last).
        const int32_t getUp = std::stoi(Text(lines, "escape")) - std::stoi(Text(lines, "death"));
        EXPECT_TRUE(getUp == StepsOf(8, 0.2 * dt) || getUp == StepsOf(8, 0.2 * dt) + 1) << getUp;
        // The portal opens at once.
        EXPECT_EQ(Text(lines, "portal"), "0 0");
        EXPECT_EQ(Text(lines, "run speed"), "1");
        EXPECT_EQ(Text(lines, "paused moves"), "0");
        {
            // Steps of the run: the speed grows 0.1 a step below 3; the step
            // that would reach the end puts the boss on it.
            std::istringstream in(escape.substr(bar + 3));
            double dir = 0, dist = 0;
            in >> dir >> dist;
            double done = 0, spd = 1;
            int32_t steps = 1;
            while (done + spd * stateDt < dist - 0.006) {
                done += spd * stateDt;
                if (spd + 0.1 * stateDt < 3) spd += 0.1 * stateDt;
                ++steps;
            }
            // The first of them in the step the run was seen to begin.
            EXPECT_EQ(Text(lines, "arrived"), std::to_string(std::stoi(Text(lines, "escape")) + steps - 1)) << escape;
        }
        const std::string arrival = Text(lines, "arrival");
        const size_t abar = arrival.find(" | ");
        ASSERT_NE(abar, std::string::npos) << arrival;
        EXPECT_EQ(arrival.substr(0, abar), arrival.substr(abar + 3, arrival.find(" sprite") - abar - 3)) << arrival;
        const std::string dirPair = arrival.substr(arrival.find("dir ") + 4);
        EXPECT_EQ(dirPair.substr(0, dirPair.find('/')), dirPair.substr(dirPair.find('/') + 1)) << arrival;
        EXPECT_NE(arrival.find("sprite " + Num(sprite::s_evil_teal_portal_jump)), std::string::npos) << arrival;
        // Beside the portal on the side it lay.
        EXPECT_NE(arrival.find(dt == 1 ? "| 296 109" : "| 248 109"), std::string::npos) << arrival;
        EXPECT_EQ(Text(lines, "shadow"), "1 off 0");
        // The jump into the portal ends the boss and its shadow; smoke at the portal.
        const int32_t jump = std::stoi(Text(lines, "gone")) - std::stoi(Text(lines, "arrived"));
        EXPECT_TRUE(jump == StepsOf(14, 0.15 * dt) || jump == StepsOf(14, 0.15 * dt) + 1) << jump;
        const std::string defeat = Text(lines, "defeat");
        EXPECT_TRUE(defeat == "0 5" || defeat == "0 6") << defeat;
        EXPECT_EQ(Text(lines, "loot calls"), "1");
        EXPECT_EQ(Text(lines, "loot"), Text(lines, "loot expected"));
        // Player 0's three rubies (13 to 16 lives: berserk), both buckets for
        // both players, and the ace.
        EXPECT_EQ(Text(lines, "icons"), "0 2626 240; 0 2650 240; 1 2650 240");
        EXPECT_EQ(Text(lines, "berserk"), "1");
        EXPECT_EQ(Text(lines, "ace"), "1");
        EXPECT_EQ(Text(lines, "lives max"), "1613");
        EXPECT_EQ(SoundsOnly(Text(lines, "sounds")).find("play 332; new 33"), 0u) << Text(lines, "sounds");
        const std::string sounds = Text(lines, "sounds");
        EXPECT_NE(sounds.find(Text(lines, "death") + " play 345"), std::string::npos) << sounds;
        EXPECT_NE(sounds.find(Text(lines, "arrived") + " play 346"), std::string::npos) << sounds;
    }
}

// A wall stops the slide; the shot after the first long breath kills: the
// black explosion at the boss, the kill in the boss log, the daily score to
// the killer, no ace with a hurt player, the guns and the HUD put away, and
// no flight and no loot after.
TEST(RiftBossEnd, AKillingFinalShotEndsTheFightInTheBlackExplosion) {
    const auto lines = FallRun(2, Shot::Kill);
    EXPECT_EQ(Text(lines, "slide"), "0 none");
    EXPECT_EQ(Text(lines, "landing"), "-bc no shadow held 6 0 crow 1");
    // Only player 1 is aimed for: player 0 plays the keyboard with the mouse.
    EXPECT_EQ(Text(lines, "scene line"), "0 1 1 1110 rings 1");
    const std::string breaths = Text(lines, "breaths");
    EXPECT_EQ(breaths.substr(0, 13),
              Num(sprite::s_evil_teal_long_breath) + "-- " + Num(sprite::s_evil_teal_short_breath) + "++")
        << breaths;
    // The boss's points times player 1's daily factor 3, on the 100 there were.
    const std::string kill = Text(lines, "kill");
    const size_t daily = kill.find("daily ");
    ASSERT_NE(daily, std::string::npos) << kill;
    const std::string score = kill.substr(daily + 6, kill.find(' ', daily + 6) - daily - 6);
    EXPECT_EQ(score.substr(0, score.find('/')), score.substr(score.find('/') + 1)) << kill;
    EXPECT_NE(score.substr(0, 3), "100") << kill;
    EXPECT_EQ(kill.substr(0, daily), "0 0 kills 4 ") << kill;
    EXPECT_EQ(kill.substr(kill.find(" weapon")), " weapon 0 hud 1 died 1 lives 0") << kill;
    EXPECT_EQ(Text(lines, "ace"), "0");
    EXPECT_EQ(Text(lines, "death"), "-1");
    EXPECT_EQ(Text(lines, "loot calls"), "0");
}

}  // namespace rift_boss_end_test

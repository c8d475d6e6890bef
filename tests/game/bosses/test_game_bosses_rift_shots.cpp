// The rift boss's shots and what it leaves behind, in a running level at
// frame factors 1 and 2 with one paused frame: the ring shots' flight, trail
// and bursts on walls and shields, the thrown clods through walls, off the
// arena and on shields, their hits on players through the real hit rule, the
// floor's debris, the vomit's drops, spray and puddles with their toxic
// harm, the puddles' one roll for a black-matter creature, and the creatures
// turned into enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace rift_shots_test {

namespace var = game::var;
namespace object = game::object;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Make;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2
constexpr int32_t kRing = object::o_rift_boss_projectile;
constexpr int32_t kRingPart = object::o_rift_boss_projectile_part;
constexpr int32_t kRingBurst = object::o_rift_boss_projectile_hit_wall;
constexpr int32_t kClod = object::o_rift_ground_projectile;
constexpr int32_t kClodPart = object::o_rift_ground_projectile_hit_part;
constexpr int32_t kShard = object::o_rift_ground_small_part;
constexpr int32_t kChunk = object::o_rift_ground_part;
constexpr int32_t kDrop = object::o_vomit_drop;
constexpr int32_t kSplash = object::o_vomit_drop_part;
constexpr int32_t kSpray = object::o_vomit_part;
constexpr int32_t kPuddle = object::o_vomit_puddle;
constexpr int32_t kBubble = object::o_vomit_bubble;
constexpr int32_t kPenguin = object::o_black_matter_fake_penguin;
constexpr int32_t kTurnip = object::o_black_matter_turnip;
constexpr int32_t kDropShadow = object::o_rift_crow_artefact_shadow;
constexpr int32_t kShield = object::o_ability_shield;
constexpr int32_t kSmoke = object::o_smoke;
constexpr int32_t kWall = object::o_swamp_wall_00;  // a 16 x 16 level piece from its corner
constexpr int32_t kBoss = object::o_Boss;
constexpr int32_t kEnemy = object::o_Enemy;
constexpr double kGone = std::numeric_limits<double>::quiet_NaN();

// A running level at frame factor `d` whose step `pauseAt` (0 the level's
// first) is paused; `Step` is the step under way, counted the same way.
struct ShotRun : enemytest::EnemyRun {
    int32_t pauseAt = 5;
    int32_t step = -1;
    double d;
    explicit ShotRun(double factor, int32_t players = 1) : enemytest::EnemyRun(factor), d(factor) {
        if (factor == 2) harness.SetStepTime(kHalfSpeedStep);
        level.players = players;
        leaveMenuScene = true;
        entrySeed = 7;
        // Whenever they step in the frame, they step at the run's factor.
        namespace event = game::event;
        for (int32_t row :
             {event::o_rift_boss_projectile_Step_0, event::o_rift_boss_projectile_part_Step_0,
              event::o_rift_boss_projectile_hit_wall_Step_0, event::o_rift_ground_projectile_Step_0,
              event::o_rift_ground_projectile_hit_part_Step_0, event::o_rift_ground_small_part_Step_0,
              event::o_rift_ground_part_Step_0, event::o_vomit_drop_Step_0, event::o_vomit_drop_part_Step_0,
              event::o_vomit_part_Step_0, event::o_vomit_puddle_Step_0, event::o_vomit_bubble_Step_0,
              event::o_black_matter_fake_penguin_Step_0, event::o_black_matter_turnip_Step_0,
              event::o_ability_shield_Step_0, event::o_Player_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    }
    // The step's pause, before the step's own setting.
    void Begin(int32_t frame) {
        step = frame - enterFrame;
        SetGlobal(var::paused, step == pauseAt ? 1 : 0);
    }
};

// One hit on a player as the rule was called.
struct Hit {
    int32_t step;
    double player, damage, knock, fade, dir, by, sprite, source;
    std::string name;
};
inline void WatchHits(ShotRun& run, std::shared_ptr<std::vector<Hit>> into) {
    ShotRun* r = &run;
    run.harness.WatchScript(game::row::HitPlayer, [r, into](CInstance*, CInstance*, int argc, ScriptValue** args) {
        Hit h{r->step,           Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3),
              Arg(argc, args, 4), Arg(argc, args, 5), Arg(argc, args, 7), Arg(argc, args, 8), "?"};
        if (argc > 6 && args[6] && args[6]->GetStringText()) h.name = args[6]->GetStringText();
        into->push_back(h);
    });
}
// The sounds asked for, "step:sound" in order.
inline void WatchSounds(ShotRun& run, std::shared_ptr<std::string> into) {
    ShotRun* r = &run;
    for (int32_t row : {game::row::PlayNewSound, game::row::PlaySound})
        run.harness.WatchScript(row, [r, into](CInstance*, CInstance*, int argc, ScriptValue** args) {
            *into += Num(r->step) + ":" + Num(Arg(argc, args, 0)) + " ";
        });
}

// A player standing still at (x, y) with lives to spare.
inline void Stand(CInstance* p, double x, double y) {
    if (!p) return;
    runstatetest::AtRestInMoveState(p, x, y);
    Set(p, var::player_lives, 50);
    Set(p, var::player_lives_max, 50);
}

inline CInstance* Shot(CInstance* c, int32_t object, double x, double y, double dir) {
    CInstance* s = Find(Make(c, object, x, y, 1));
    if (s) Set(s, var::dir, dir);
    return s;
}

// The boss the shots name: a bare boss with its name and picture.
inline double NamedBoss(CInstance* c) {
    const double boss = Make(c, kBoss, 520, 320);
    if (CInstance* b = Find(boss)) {
        gametest::SetText(b, var::show_name, "Rift boss");
        Set(b, var::show_sprite, game::sprite::s_killedby_rift_boss);
        Set(b, var::boss_lives, 100);
    }
    SetGlobal(var::boss_id, boss);
    return boss;
}

// A series written as numbers and "gone" words.
inline std::vector<double> Series(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w == "gone" ? kGone : std::stod(w));
    return out;
}
// The steps of a series: how far it went from one step to the next.
inline std::vector<double> Steps(const std::vector<double>& s) {
    std::vector<double> out;
    for (size_t i = 1; i < s.size(); ++i) out.push_back(s[i] - s[i - 1]);
    return out;
}
// The index of the first gone entry, or the size.
inline size_t GoneAt(const std::vector<double>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::isnan(s[i])) return i;
    return s.size();
}

// An instance's place, scale and angle step by step ("gone" once it is).
struct Track {
    double id = -1;
    std::string x, y, scale, angle;
    void Note() {
        CInstance* i = gametest::Live(id);
        const auto put = [i](std::string& into, const VariableRefEntry& v) {
            into += i ? Num(Get(i, v)) + " " : std::string("gone ");
        };
        put(x, var::x);
        put(y, var::y);
        put(scale, var::image_xscale);
        put(angle, var::image_angle);
    }
    void Report(gameharness::GameHarness& harness, const std::string& name) const {
        harness.Report(name + " x = " + x);
        harness.Report(name + " y = " + y);
        harness.Report(name + " scale = " + scale);
        harness.Report(name + " angle = " + angle);
    }
};

// A bit that flies straight at `spd` along `dir` (degrees) a reference step
// and shrinks by `shrink` until the next shrink would leave 0.1 or less,
// seen over its unpaused steps from its first.
inline void ExpectShrinkingFlight(const std::map<std::string, std::string>& lines, const std::string& name,
                                  double spd, double dir, double shrink, double d) {
    const std::vector<double> x = Series(Text(lines, name + " x")), y = Series(Text(lines, name + " y"));
    const std::vector<double> scale = Series(Text(lines, name + " scale"));
    const size_t gone = GoneAt(scale);
    ASSERT_LT(gone, scale.size()) << name << ": " << Text(lines, name + " scale");
    ASSERT_GT(gone, 2u) << name;
    for (size_t i = 1; i < gone; ++i) {
        EXPECT_NEAR(scale[i - 1] - scale[i], shrink * d, 1e-6) << name << " " << i;
        EXPECT_NEAR(x[i] - x[i - 1], spd * d * std::cos(dir * M_PI / 180), 1e-3) << name << " " << i;
        EXPECT_NEAR(y[i] - y[i - 1], -spd * d * std::sin(dir * M_PI / 180), 1e-3) << name << " " << i;
    }
    EXPECT_LE(scale[gone - 1] - shrink * d, 0.1 + 1e-6) << name;
    EXPECT_GT(scale[gone - 2] - shrink * d, 0.1 - 1e-6) << name;
}

// ---------------------------------------------------------------------------
// The ring shots

inline std::map<std::string, std::string> RingRun(double d) {
    ShotRun run(d, 3);
    auto hits = std::make_shared<std::vector<Hit>>();
    auto sounds = std::make_shared<std::string>();
    WatchHits(run, hits);
    WatchSounds(run, sounds);
    struct Seen {
        double boss = -1, free = -1, slant = -1, wall = -1, shield = -1, p0 = -1, p1 = -1, p2 = -1, shieldId = -1;
        std::string freeX, freeSpeed, slantX, slantY, wallX, shieldX, p0X, p2X, partScale, partAngle, partX, partY;
        std::set<int32_t> parts, bursts;
        double firstPart = -1;
        std::string trail, burstLines, partValues;
        double shieldShook = 0;
    };
    auto seen = std::make_shared<Seen>();
    // The trail bits the free shot drops, as each is made: how far behind it
    // and at which side.
    run.harness.WatchScript(game::row::RiftBossProjectilePartCreate,
                            [&run, seen](CInstance* self, CInstance*, int, ScriptValue**) {
                                CInstance* shot = gametest::Live(seen->free);
                                if (!self || !shot) return;
                                const double dx = Get(shot, var::x) - Get(self, var::x);
                                const double dy = Get(self, var::y) - Get(shot, var::y);
                                if (std::hypot(dx, dy) > 6) return;
                                seen->trail += Num(run.step) + " " + Num(std::round(std::hypot(dx, dy) * 1000) / 1000) +
                                               " " + Num(std::round(std::atan2(dy, dx) * 180 / M_PI)) + ", ";
                            });
    run.setUp = [&run, seen](int32_t, CInstance* c) {
        SetGlobal(var::mp_enemies_damage, 1.5);
        seen->boss = NamedBoss(c);
        seen->free = Shot(c, kRing, 40, 30, 0)->id;
        seen->slant = Shot(c, kRing, 40, 70, 30)->id;
        // A wall from x 320 on, a shield round (345, 130).
        Make(c, kWall, 320, 22);
        seen->wall = Shot(c, kRing, 300, 30, 0)->id;
        Shot(c, kRing, 328, 30, 180);  // made inside it: gone after its first move
        seen->shieldId = Make(c, kShield, 345, 130);
        seen->shield = Shot(c, kRing, 300, 130, 0)->id;
        // Players in the way: the first hurtable, the second invincible, the
        // third hurtable once the boss is gone.
        seen->p0 = Shot(c, kRing, 40, 200, 0)->id;
        seen->p1 = Shot(c, kRing, 40, 250, 0)->id;
        seen->p2 = Shot(c, kRing, 40, 300, 0)->id;
        Stand(run.PlayerIn(0), 80, 200);
        Stand(run.PlayerIn(1), 80, 250);
        Stand(run.PlayerIn(2), 110, 300);
    };
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        run.Begin(frame);
        if (CInstance* p = run.PlayerIn(1)) Set(p, var::invincible, 1);
        // The boss goes between the first and the third player's hits.
        if (run.step == int32_t(40 / run.d)) script::BuiltinReal(c, c, game::builtin::instance_destroy, seen->boss);
    };
    run.afterStep = [&run, seen, hits, sounds](int32_t, CInstance*) {
        if (run.step < 0) return;
        const auto x = [](double id) {
            CInstance* i = gametest::Live(id);
            return i ? Num(Get(i, var::x)) + " " : std::string("gone ");
        };
        seen->freeX += x(seen->free);
        if (CInstance* f = gametest::Live(seen->free)) seen->freeSpeed += Num(Get(f, var::delta_image_speed)) + " ";
        seen->slantX += x(seen->slant);
        if (CInstance* s = gametest::Live(seen->slant)) seen->slantY += Num(Get(s, var::y)) + " ";
        seen->wallX += x(seen->wall);
        seen->shieldX += x(seen->shield);
        seen->p0X += x(seen->p0);
        seen->p2X += x(seen->p2);
        if (CInstance* s = gametest::Live(seen->shieldId))
            seen->shieldShook = std::max(seen->shieldShook, Get(s, var::vibrate_on));
        // The first bit of the free shot, step by step.
        for (int32_t id : gameharness::LiveInstances(kRingPart)) {
            CInstance* p = Find(id);
            CInstance* shot = gametest::Live(seen->free);
            if (!p || !shot || std::hypot(Get(p, var::x) - Get(shot, var::x), Get(p, var::y) - Get(shot, var::y)) > 7)
                continue;
            if (seen->parts.insert(id).second && seen->firstPart < 0) {
                seen->firstPart = id;
                seen->partValues = Num(Get(p, var::sprite_index)) + " dir " + Num(Get(p, var::dir)) + " depth " +
                                   Num(Get(p, var::depth) - (shot ? Get(shot, var::depth) : 0)) + " spd " +
                                   Num(Get(p, var::spd)) + " scale " + Num(Get(p, var::scale_spd)) + " rot " +
                                   Num(Get(p, var::rot_spd) * Get(p, var::rot_dir));
            }
        }
        // Its series leave out the paused step.
        if (seen->firstPart > 0 && run.step != run.pauseAt) {
            CInstance* p = gametest::Live(seen->firstPart);
            seen->partScale += p ? Num(Get(p, var::image_xscale)) + " " : "gone ";
            seen->partAngle += p ? Num(Get(p, var::image_angle)) + " " : "gone ";
            seen->partX += p ? Num(Get(p, var::x)) + " " : "gone ";
            seen->partY += p ? Num(Get(p, var::y)) + " " : "gone ";
        }
        for (int32_t id : gameharness::LiveInstances(kRingBurst))
            if (seen->bursts.insert(id).second)
                if (CInstance* b = Find(id))
                    seen->burstLines += Num(run.step) + " at " + Num(Get(b, var::x)) + " " + Num(Get(b, var::y)) +
                                        " depth " + Num(Get(b, var::depth)) + " speed " +
                                        Num(Get(b, var::delta_image_speed)) + ", ";
        if (run.step != 90) return;
        CInstance* free = gametest::Live(seen->free);
        run.harness.Report("free depth = " + (free ? Num(Get(free, var::depth) + Get(free, var::y)) : "gone"));
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"free x", seen->freeX}, {"free speed", seen->freeSpeed},
                                                              {"slant x", seen->slantX},
                                                              {"slant y", seen->slantY}, {"wall x", seen->wallX},
                                                              {"shield x", seen->shieldX}, {"p0 x", seen->p0X},
                                                              {"p2 x", seen->p2X}, {"part scale", seen->partScale},
                                                              {"part angle", seen->partAngle}, {"part x", seen->partX},
                                                              {"part y", seen->partY}, {"trail", seen->trail},
                                                              {"part", seen->partValues}, {"bursts", seen->burstLines},
                                                              {"sounds", *sounds}})
            run.harness.Report(key + " = " + value);
        run.harness.Report("shield shook = " + Num(seen->shieldShook));
        run.harness.Report("bursts left = " + Num(double(gameharness::LiveInstances(kRingBurst).size())));
        std::string hitLines;
        for (const Hit& h : *hits) {
            const double player = h.player == run.playerIds[0] ? 0 : h.player == run.playerIds[1] ? 1 : 2;
            hitLines += "p" + Num(player) + " " + Num(h.damage) + " " + Num(h.knock) + " " + Num(h.fade) + " " +
                        (h.dir >= 150 && h.dir <= 210 ? "back" : Num(h.dir)) + " by " +
                        (h.by == seen->boss ? "boss" : Num(h.by)) + " [" + h.name + "] " + Num(h.sprite) + " " +
                        (h.source == seen->boss ? "boss" : Num(h.source)) + ", ";
        }
        run.harness.Report("hits = " + hitLines);
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 95));
}

// Each unpaused step moves `per` (to 1e-4), the paused one nothing.
inline void ExpectPace(const std::string& name, const std::vector<double>& s, double per, int32_t pauseAt,
                       size_t upTo) {
    const std::vector<double> steps = Steps(s);
    ASSERT_GE(steps.size() + 1, upTo) << name;
    for (size_t i = 0; i + 1 < upTo; ++i) {
        // steps[i] is from step i to step i + 1.
        const double want = int32_t(i + 1) == pauseAt ? 0 : per;
        EXPECT_NEAR(steps[i], want, 1e-4) << name << " step " << i + 1;
    }
}

inline void ExpectRing(const std::map<std::string, std::string>& lines, double d) {
    // Straight on at 1.1 a reference step; along 30 degrees by its parts.
    const std::vector<double> free = Series(Text(lines, "free x"));
    EXPECT_NEAR(free.at(0), 40 + 1.1 * d, 1e-4);
    ExpectPace("free", free, 1.1 * d, 5, free.size());
    ExpectPace("slant x", Series(Text(lines, "slant x")), 1.1 * d * std::cos(M_PI / 6), 5, 40);
    ExpectPace("slant y", Series(Text(lines, "slant y")), -1.1 * d * 0.5, 5, 40);
    EXPECT_EQ(Text(lines, "free depth"), "-5");
    // It animates at 0.25, stopped while paused.
    const std::vector<double> speed = Series(Text(lines, "free speed"));
    ASSERT_GT(speed.size(), 10u);
    for (size_t i = 0; i < speed.size(); ++i) EXPECT_EQ(speed[i], i == 5 ? 0 : 0.25) << i;
    // The first bit once more than 10 pixels are flown, 5 behind, fanned at
    // most 30 degrees; the next ones 12 to 30 pixels on.
    const std::string trail = Text(lines, "trail");
    std::istringstream in(trail);
    std::vector<int32_t> at;
    for (std::string entry; std::getline(in, entry, ',');) {
        std::istringstream e(entry);
        double step = -1, dist = -1, fan = 999;
        if (!(e >> step >> dist >> fan)) continue;
        at.push_back(int32_t(step));
        EXPECT_NEAR(dist, 5, 0.01) << trail;
        EXPECT_LE(std::fabs(fan), 30) << trail;
    }
    ASSERT_GE(at.size(), 3u) << trail;
    // Moves made up to and with step k (the paused step makes none).
    const auto moves = [](int32_t k) { return k < 5 ? k + 1 : k; };
    const int32_t firstMove = int32_t(std::floor(10 / (1.1 * d))) + 1;
    EXPECT_EQ(at[0], firstMove - 1 < 5 ? firstMove - 1 : firstMove) << trail;
    for (size_t i = 1; i < at.size(); ++i) {
        const double flown = (moves(at[i]) - moves(at[i - 1])) * 1.1 * d;
        EXPECT_GT(flown, 12 - 1e-6) << trail;
        EXPECT_LE(flown, 30 + 1.1 * d + 1e-6) << trail;
    }
    // The bit: one of the three looks, drifting within 15 degrees of the
    // flight, spinning and shrinking by its own speeds until the next shrink
    // would leave 0.1 or less.
    std::istringstream part(Text(lines, "part"));
    std::string word;
    double sprite = 0, dir = 0, depth = 0, spd = 0, scale = 0, rot = 0;
    part >> sprite >> word >> dir >> word >> depth >> word >> spd >> word >> scale >> word >> rot;
    EXPECT_TRUE(sprite == game::sprite::s_rift_boss_bit_1 || sprite == game::sprite::s_rift_boss_bit_2 ||
                sprite == game::sprite::s_rift_boss_bit_3)
        << sprite;
    EXPECT_LE(std::fabs(dir), 15);
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(spd >= 0.4 && spd < 0.8) << spd;
    EXPECT_TRUE(scale >= 0.01 && scale < 0.03) << scale;
    EXPECT_TRUE(std::fabs(rot) >= 0.5 && std::fabs(rot) < 3) << rot;
    const std::vector<double> scales = Series(Text(lines, "part scale"));
    const size_t gone = GoneAt(scales);
    ASSERT_LT(gone, scales.size()) << Text(lines, "part scale");
    for (size_t i = 1; i < gone; ++i) EXPECT_NEAR(scales[i - 1] - scales[i], scale * d, 1e-6) << i;
    EXPECT_LE(scales[gone - 1] - scale * d, 0.1 + 1e-6);
    const std::vector<double> angles = Series(Text(lines, "part angle"));
    for (size_t i = 1; i < gone; ++i) EXPECT_NEAR(angles[i] - angles[i - 1], rot * d, 1e-4) << i;
    const std::vector<double> px = Series(Text(lines, "part x")), py = Series(Text(lines, "part y"));
    for (size_t i = 1; i < gone; ++i) {
        EXPECT_NEAR(px[i] - px[i - 1], spd * d * std::cos(dir * M_PI / 180), 1e-3) << i;
        EXPECT_NEAR(py[i] - py[i - 1], -spd * d * std::sin(dir * M_PI / 180), 1e-3) << i;
    }
    // The wall shot bursts where its box meets the wall (x 320), the shield
    // shot at the shield's rim, each with a burst of its own at 0.3 that
    // plays once; the shield shakes.
    const std::vector<double> wall = Series(Text(lines, "wall x")), shield = Series(Text(lines, "shield x"));
    const size_t wallEnd = GoneAt(wall), shieldEnd = GoneAt(shield);
    ASSERT_LT(wallEnd, wall.size());
    ASSERT_LT(shieldEnd, shield.size());
    EXPECT_GT(wall[wallEnd - 1] + 1.1 * d, 316);
    EXPECT_LT(wall[wallEnd - 1], 320);
    EXPECT_LT(shield[shieldEnd - 1], 330);
    EXPECT_GT(shield[shieldEnd - 1], 310);
    // "step at x y depth d speed s, " for each burst.
    std::istringstream burst(Text(lines, "bursts"));
    std::vector<std::vector<double>> made;
    for (std::string entry; std::getline(burst, entry, ',');) {
        std::istringstream e(entry);
        double step = 0, bx = 0, by = 0, depth = 0, speed = 0;
        if (e >> step >> word >> bx >> by >> word >> depth >> word >> speed) made.push_back({step, bx, by, depth, speed});
    }
    ASSERT_EQ(made.size(), 3u) << Text(lines, "bursts");
    EXPECT_EQ(made[0][0], 0);
    EXPECT_NEAR(made[0][1], 328 - 1.1 * d, 1e-3);
    made.erase(made.begin());
    EXPECT_EQ(made[0][0], double(wallEnd));
    EXPECT_NEAR(made[0][1], wall[wallEnd - 1] + 1.1 * d, 1e-3);
    EXPECT_EQ(made[0][2], 30);
    EXPECT_EQ(made[0][3], -35);
    EXPECT_EQ(made[0][4], 0.3);
    EXPECT_EQ(made[1][0], double(shieldEnd));
    EXPECT_NEAR(made[1][1], shield[shieldEnd - 1] + 1.1 * d, 1e-3);
    EXPECT_EQ(made[1][2], 130);
    EXPECT_EQ(made[1][3], -135);
    EXPECT_EQ(made[1][4], 0.3);
    EXPECT_EQ(Text(lines, "bursts left"), "0");
    EXPECT_EQ(Text(lines, "shield shook"), "1");
    // Two hits of 2 x 1.5, pushed back the way the shot came, each once; the
    // invincible player none; with the boss gone the hit names nobody.
    EXPECT_EQ(Text(lines, "hits"),
              "p0 3 3 0.1 back by boss [Rift boss] 3397 boss, p2 3 3 0.1 back by boss [ ] -1 boss, ");
    // Both shots fly on through their players.
    EXPECT_FALSE(std::isnan(Series(Text(lines, "p0 x")).back()));
    EXPECT_FALSE(std::isnan(Series(Text(lines, "p2 x")).back()));
    // Each hit's sound and each burst's one of three, after its step.
    std::istringstream heard(Text(lines, "sounds"));
    int32_t hitSounds = 0, burstSounds = 0;
    for (std::string w; heard >> w;) {
        const double sound = std::stod(w.substr(w.find(':') + 1));
        hitSounds += sound == game::sound::snd_rift_boss_projectile;
        burstSounds += sound >= game::sound::snd_rift_boss_projectile_hit_wall_1 &&
            sound <= game::sound::snd_rift_boss_projectile_hit_wall_3;
    }
    EXPECT_EQ(hitSounds, 2) << Text(lines, "sounds");
    EXPECT_EQ(burstSounds, 3) << Text(lines, "sounds");
}

TEST(RiftShots, TheRingShotsFlyTrailBurstAndHurtAtFrameFactorOne) { ExpectRing(RingRun(1), 1); }
TEST(RiftShots, TheRingShotsFlyTrailBurstAndHurtAtFrameFactorTwo) { ExpectRing(RingRun(2), 2); }

// ---------------------------------------------------------------------------
// The thrown clods

inline std::map<std::string, std::string> ClodRun(double d) {
    ShotRun run(d, 3);
    auto hits = std::make_shared<std::vector<Hit>>();
    auto sounds = std::make_shared<std::string>();
    WatchHits(run, hits);
    WatchSounds(run, sounds);
    struct Seen {
        double boss = -1, through = -1, right = -1, up = -1, down = -1, shielded = -1, hurt = -1, down0 = -1;
        double shield = -1, shook = 0;
        std::string throughX, rightX, upY, downY, shieldedX, hurtX, down0X, partLooks, puffs;
        std::set<int32_t> parts, smokes;
        int32_t partCount = 0, partStep = -1;
        Track part;
        std::string partValues;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [&run, seen](int32_t, CInstance* c) {
        SetGlobal(var::mp_enemies_damage, 1);
        seen->boss = NamedBoss(c);
        Make(c, kWall, 100, 32);
        seen->through = Shot(c, kClod, 60, 40, 0)->id;
        // To the arena's right, top and bottom borders exactly.
        seen->right = Shot(c, kClod, 519, 80, 0)->id;
        seen->up = Shot(c, kClod, 300, 10, 90)->id;
        seen->down = Shot(c, kClod, 300, 309, 270)->id;
        // A shield with a player inside it, a hurtable player, a player down.
        seen->shield = Make(c, kShield, 260, 150);
        Stand(run.PlayerIn(0), 260, 150);
        seen->shielded = Shot(c, kClod, 200, 150, 0)->id;
        Stand(run.PlayerIn(1), 120, 250);
        seen->hurt = Shot(c, kClod, 60, 250, 0)->id;
        Stand(run.PlayerIn(2), 120, 200);
        seen->down0 = Shot(c, kClod, 60, 200, 0)->id;
    };
    run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
        run.Begin(frame);
        if (CInstance* p = run.PlayerIn(2)) Set(p, var::player_lives, 0);
    };
    run.afterStep = [&run, seen, hits, sounds](int32_t, CInstance*) {
        if (run.step < 0) return;
        const auto at = [](double id, const VariableRefEntry& v) {
            CInstance* i = gametest::Live(id);
            return i ? Num(Get(i, v)) + " " : std::string("gone ");
        };
        seen->throughX += at(seen->through, var::x);
        seen->rightX += at(seen->right, var::x);
        seen->upY += at(seen->up, var::y);
        seen->downY += at(seen->down, var::y);
        seen->shieldedX += at(seen->shielded, var::x);
        seen->hurtX += at(seen->hurt, var::x);
        seen->down0X += at(seen->down0, var::x);
        if (CInstance* s = gametest::Live(seen->shield)) seen->shook = std::max(seen->shook, Get(s, var::vibrate_on));
        for (int32_t id : gameharness::LiveInstances(kClodPart))
            if (seen->parts.insert(id).second)
                if (CInstance* p = Find(id)) {
                    ++seen->partCount;
                    seen->partStep = run.step;
                    seen->partLooks += Num(Get(p, var::sprite_index)) + " ";
                    if (seen->part.id < 0) {
                        seen->part.id = id;
                        seen->partValues = Num(Get(p, var::spd)) + " " + Num(Get(p, var::dir)) + " " +
                                           Num(Get(p, var::scale_down)) + " " + Num(Get(p, var::depth));
                    }
                }
        for (int32_t id : gameharness::LiveInstances(kSmoke))
            if (seen->smokes.insert(id).second)
                if (CInstance* p = Find(id))
                    seen->puffs += Num(run.step) + " " + Num(Get(p, var::x)) + " " + Num(Get(p, var::y)) + " " +
                                   (Get(p, var::smoke_spd) >= 0.3 && Get(p, var::smoke_spd) < 0.5 ? "slow" : "fast") +
                                   ", ";
        if (run.step != run.pauseAt && seen->part.id >= 0) seen->part.Note();
        if (run.step != 40) return;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"through x", seen->throughX}, {"right x", seen->rightX}, {"up y", seen->upY},
                 {"down y", seen->downY}, {"shielded x", seen->shieldedX}, {"hurt x", seen->hurtX},
                 {"down0 x", seen->down0X}, {"part looks", seen->partLooks}, {"part", seen->partValues},
                 {"puffs", seen->puffs}, {"sounds", *sounds}})
            run.harness.Report(key + " = " + value);
        run.harness.Report("parts = " + Num(seen->partCount) + " at " + Num(seen->partStep));
        run.harness.Report("shield shook = " + Num(seen->shook));
        seen->part.Report(run.harness, "bit");
        std::string hitLines;
        for (const Hit& h : *hits)
            hitLines += (h.player == run.playerIds[1] ? "p1 " : "other ") + Num(h.damage) + " " + Num(h.knock) + " " +
                        Num(h.fade) + " " + (h.dir >= 150 && h.dir <= 210 ? "back" : Num(h.dir)) + " by " +
                        (h.by == seen->boss ? "boss" : Num(h.by)) + " [" + h.name + "] " + Num(h.sprite) + ", ";
        run.harness.Report("hits = " + hitLines);
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 45));
}

inline void ExpectClods(const std::map<std::string, std::string>& lines, double d) {
    const double per = 2.5 * d;
    // Through the wall at 100 and through both players without a stop.
    const std::vector<double> through = Series(Text(lines, "through x"));
    EXPECT_NEAR(through.at(0), 60 + per, 1e-4);
    ExpectPace("through", through, per, 5, through.size());
    EXPECT_GT(through.back(), 116);
    ExpectPace("hurt", Series(Text(lines, "hurt x")), per, 5, 41);
    ExpectPace("down0", Series(Text(lines, "down0 x")), per, 5, 41);
    // On a border it stays, beyond it it is gone: 25 pixels to each.
    const auto borders = [per](const std::vector<double>& s, double start, double sign, double border) {
        const size_t gone = GoneAt(s);
        if (gone == 0 || gone >= s.size()) return std::string("never gone");
        return Num(s[gone - 1]) + " then gone after " + Num((s[gone - 1] - start) * sign / per) + " moves";
    };
    EXPECT_EQ(borders(Series(Text(lines, "right x")), 519, 1, 544), "544 then gone after " + Num(25 / per) + " moves");
    EXPECT_EQ(borders(Series(Text(lines, "down y")), 309, 1, 334), "334 then gone after " + Num(25 / per) + " moves");
    EXPECT_EQ(borders(Series(Text(lines, "up y")), 10, -1, 0), "0 then gone after " + Num(10 / per) + " moves");
    // The shield: seven bits of the three looks about the burst, three slow
    // puffs, the burst's sound, the shield shaken; the
    // player inside it untouched.
    const std::vector<double> shielded = Series(Text(lines, "shielded x"));
    const size_t burst = GoneAt(shielded);
    ASSERT_LT(burst, shielded.size());
    EXPECT_EQ(Text(lines, "parts"), "7 at " + Num(double(burst)));
    for (double look : Series(Text(lines, "part looks"))) EXPECT_TRUE(look >= 2376 && look <= 2378) << look;
    const double bx = shielded[burst - 1] + per;
    std::istringstream puffs(Text(lines, "puffs"));
    int32_t slow = 0;
    for (std::string entry; std::getline(puffs, entry, ',');) {
        std::istringstream e(entry);
        double step = 0, px = 0, py = 0;
        std::string speed;
        if (!(e >> step >> px >> py >> speed)) continue;
        EXPECT_EQ(step, double(burst)) << entry;
        EXPECT_NEAR(px, bx, 1e-3) << entry;
        EXPECT_EQ(py, 150) << entry;
        slow += speed == "slow";
    }
    EXPECT_EQ(slow, 3) << Text(lines, "puffs");
    EXPECT_EQ(Text(lines, "shield shook"), "1");
    // A bit: 1 to 1.5 a step along its whole-number direction, shrinking by
    // its own 0.02 to 0.04, at the clod's depth (it never changes its own).
    std::istringstream part(Text(lines, "part"));
    double spd = 0, dir = 0, shrink = 0, depth = 0;
    part >> spd >> dir >> shrink >> depth;
    EXPECT_TRUE(spd >= 1 && spd < 1.5) << spd;
    EXPECT_TRUE(dir >= 0 && dir <= 359 && dir == std::floor(dir)) << dir;
    EXPECT_TRUE(shrink >= 0.02 && shrink < 0.04) << shrink;
    EXPECT_EQ(depth, 1);
    ExpectShrinkingFlight(lines, "bit", spd, dir, shrink, d);
    // One hit, on the hurtable player only, with the clod's own sound; the
    // burst's sound once.
    EXPECT_EQ(Text(lines, "hits"), "p1 2 3 0.1 back by boss [Rift boss] 3397, ");
    std::istringstream heard(Text(lines, "sounds"));
    int32_t hitSounds = 0, burstSounds = 0;
    for (std::string w; heard >> w;) {
        const double sound = std::stod(w.substr(w.find(':') + 1));
        hitSounds += sound == game::sound::snd_rift_ground_projectile;
        burstSounds += sound == game::sound::snd_dungeon_boss_projectile_bounce_sound_2;
    }
    EXPECT_EQ(hitSounds, 1) << Text(lines, "sounds");
    EXPECT_EQ(burstSounds, 1) << Text(lines, "sounds");
}

TEST(RiftShots, TheThrownClodsPassWallsBurstOnShieldsAndLeaveTheArenaAtFrameFactorOne) { ExpectClods(ClodRun(1), 1); }
TEST(RiftShots, TheThrownClodsPassWallsBurstOnShieldsAndLeaveTheArenaAtFrameFactorTwo) { ExpectClods(ClodRun(2), 2); }

// ---------------------------------------------------------------------------
// The floor's debris, the vomit's drops and its spray

// The unpaused step after `from` that is the j-th, with step `pauseAt` paused.
inline int32_t UnpausedStep(int32_t from, int32_t j, int32_t pauseAt) {
    int32_t step = from;
    for (int32_t k = 0; k < j;) {
        ++step;
        if (step != pauseAt) ++k;
    }
    return step;
}

inline std::map<std::string, std::string> LeftRun(double d) {
    ShotRun run(d, 1);
    auto bounces = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::BounceParticlesCreate, [bounces](CInstance* self, CInstance*, int argc,
                                                                          ScriptValue** args) {
        if (!self || self->objectIndex != kChunk) return;
        for (int i = 0; i < argc; ++i) *bounces += Num(Arg(argc, args, i)) + " ";
        *bounces += ", ";
    });
    struct Seen {
        std::vector<double> shards, chunks, drops, sprays;
        std::vector<Track> shardTracks, chunkTracks, dropTracks, sprayTracks;
        std::vector<std::string> sprayDirs, shadows;
        std::string shardValues, chunkValues, dropValues, landings;
        std::set<int32_t> puddles, splashes;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [seen](int32_t, CInstance* c) {
        for (int32_t k = 0; k < 8; ++k) {
            CInstance* s = Shot(c, kShard, 200, 200, 30 + 90.0 * k / 7);
            seen->shards.push_back(s->id);
        }
        for (int32_t k = 0; k < 5; ++k) seen->chunks.push_back(Make(c, kChunk, 300, 200, -210));
        // Drops 120 and 300 pixels from where they land.
        const double ends[2][4] = {{100, 100, 220, 100}, {100, 250, 400, 250}};
        for (const auto& e : ends) {
            CInstance* drop = Find(Make(c, kDrop, e[0], e[1], -100));
            Set(drop, var::dest_x, e[2]);
            Set(drop, var::dest_y, e[3]);
            seen->drops.push_back(drop->id);
        }
        // The spray, each losing 0.04 of its scale a step.
        for (double dir : {270.0, 300.0, 45.0, 200.0}) {
            CInstance* spray = Shot(c, kSpray, 450, 100, dir);
            Set(spray, var::scale_spd, 0.04);
            seen->sprays.push_back(spray->id);
        }
        for (const auto& [ids, tracks] : {std::make_pair(&seen->shards, &seen->shardTracks),
                                          std::make_pair(&seen->chunks, &seen->chunkTracks),
                                          std::make_pair(&seen->drops, &seen->dropTracks),
                                          std::make_pair(&seen->sprays, &seen->sprayTracks)})
            for (double id : *ids) {
                Track t;
                t.id = id;
                tracks->push_back(t);
            }
        seen->sprayDirs.resize(seen->sprays.size());
        seen->shadows.resize(seen->drops.size());
        for (double id : seen->shards) {
            CInstance* s = Find(id);
            seen->shardValues += Num(Get(s, var::sprite_index)) + " " + Num(Get(s, var::spd)) + " " +
                                 Num(Get(s, var::scale_down)) + ", ";
        }
        for (double id : seen->chunks) {
            CInstance* s = Find(id);
            seen->chunkValues += Num(Get(s, var::sprite_index)) + " " + Num(Get(s, var::rot_speed)) + ", ";
        }
    };
    run.beforeStep = [&run](int32_t frame, CInstance*) { run.Begin(frame); };
    run.afterStep = [&run, seen, bounces](int32_t, CInstance*) {
        if (run.step < 0) return;
        if (run.step != run.pauseAt)
            for (auto* tracks : {&seen->shardTracks, &seen->chunkTracks, &seen->dropTracks, &seen->sprayTracks})
                for (Track& t : *tracks) t.Note();
        for (size_t k = 0; k < seen->sprays.size() && run.step != run.pauseAt; ++k) {
            CInstance* s = gametest::Live(seen->sprays[k]);
            seen->sprayDirs[k] += s ? Num(Get(s, var::dir)) + " " : std::string("gone ");
        }
        for (size_t k = 0; k < seen->drops.size(); ++k) {
            CInstance* drop = gametest::Live(seen->drops[k]);
            if (run.step == 0 && drop)
                seen->dropValues += Num(Get(drop, var::spd)) + " " + Num(Get(drop, var::spd_min)) + " " +
                                    Num(Get(drop, var::max_height)) + ", ";
            if (run.step == run.pauseAt) continue;
            CInstance* shadow = drop ? gametest::Live(Get(drop, var::shadow)) : nullptr;
            seen->shadows[k] += shadow ? Num(Get(shadow, var::x) - Get(drop, var::x)) + "/" +
                                             Num(Get(shadow, var::y)) + "/" + Num(Get(shadow, var::image_xscale)) +
                                             "/" + Num(Get(drop, var::depth)) + " "
                                       : std::string("gone ");
        }
        for (auto [object, known] : {std::make_pair(kPuddle, &seen->puddles), std::make_pair(kSplash, &seen->splashes)})
            for (int32_t id : gameharness::LiveInstances(object))
                if (known->insert(id).second)
                    if (CInstance* i = Find(id))
                        seen->landings += Num(run.step) + " " + (object == kPuddle ? "puddle " : "splash ") +
                                          Num(Get(i, var::x)) + " " + Num(Get(i, var::y)) + " " +
                                          Num(Get(i, var::depth)) + ", ";
        if (run.step != 120) return;
        for (size_t k = 0; k < seen->shardTracks.size(); ++k) seen->shardTracks[k].Report(run.harness, "shard" + Num(double(k)));
        for (size_t k = 0; k < seen->chunkTracks.size(); ++k) seen->chunkTracks[k].Report(run.harness, "chunk" + Num(double(k)));
        for (size_t k = 0; k < seen->dropTracks.size(); ++k) {
            seen->dropTracks[k].Report(run.harness, "drop" + Num(double(k)));
            run.harness.Report("drop" + Num(double(k)) + " shadow = " + seen->shadows[k]);
        }
        for (size_t k = 0; k < seen->sprayTracks.size(); ++k) {
            seen->sprayTracks[k].Report(run.harness, "spray" + Num(double(k)));
            run.harness.Report("spray" + Num(double(k)) + " dir = " + seen->sprayDirs[k]);
        }
        run.harness.Report("shards = " + seen->shardValues);
        run.harness.Report("chunks = " + seen->chunkValues);
        run.harness.Report("chunk bounces = " + *bounces);
        run.harness.Report("drops = " + seen->dropValues);
        run.harness.Report("landings = " + seen->landings);
        run.harness.Report("drop shadows left = " + Num(double(gameharness::LiveInstances(kDropShadow).size())));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 125));
}

inline void ExpectLeft(const std::map<std::string, std::string>& lines, double d) {
    // Shards: one of four looks, 1 to 3 a step falling by 8 % a reference
    // step, shrinking by 0.03 to 0.04; up the screen only; gone when the
    // next shrink would leave 0.1 or less, or the speed is 0.05 or less.
    std::istringstream shards(Text(lines, "shards"));
    for (int32_t k = 0; k < 8; ++k) {
        std::string entry;
        std::getline(shards, entry, ',');
        std::istringstream e(entry);
        double look = 0, spd = 0, shrink = 0;
        ASSERT_TRUE(bool(e >> look >> spd >> shrink)) << Text(lines, "shards");
        EXPECT_TRUE(look >= 2372 && look <= 2375) << look;
        EXPECT_TRUE(spd >= 1 && spd < 3) << spd;
        EXPECT_TRUE(shrink >= 0.03 && shrink < 0.04) << shrink;
        const std::string name = "shard" + Num(double(k));
        const std::vector<double> x = Series(Text(lines, name + " x")), y = Series(Text(lines, name + " y"));
        const std::vector<double> scale = Series(Text(lines, name + " scale"));
        const double dir = 30 + 90 * k / 7.0;
        // Step by step from the creation at scale 1 and the start speed.
        double sx = 200, sy = 200, ss = 1, sp = spd;
        size_t i = 0;
        for (; i < scale.size() && ss - shrink * d > 0.1 + 1e-9 && sp > 0.05; ++i) {
            sx += sp * d * std::cos(dir * M_PI / 180);
            sy -= sp * d * std::sin(dir * M_PI / 180);
            ss -= shrink * d;
            sp *= std::pow(0.92, d);
            EXPECT_NEAR(x[i], sx, 2e-3) << name << " " << i;
            EXPECT_NEAR(y[i], sy, 2e-3) << name << " " << i;
            EXPECT_NEAR(scale[i], ss, 1e-5) << name << " " << i;
            if (i > 0) { EXPECT_LE(y[i], y[i - 1]) << name; }
        }
        EXPECT_EQ(GoneAt(scale), i) << name;
    }
    // Chunks: one of five looks, spinning a whole 4 to 10 degrees a step
    // either way, hopping twice (0.4 to 0.8 a step, from 28 up), shrinking
    // by 0.04 from the second hop, and gone in the end.
    std::istringstream chunks(Text(lines, "chunks"));
    std::istringstream bounces(Text(lines, "chunk bounces"));
    for (int32_t k = 0; k < 5; ++k) {
        std::string entry, bounce;
        std::getline(chunks, entry, ',');
        std::getline(bounces, bounce, ',');
        std::istringstream e(entry), b(bounce);
        double look = 0, spin = 0;
        ASSERT_TRUE(bool(e >> look >> spin)) << Text(lines, "chunks");
        EXPECT_TRUE(look >= 2376 && look <= 2380) << look;
        EXPECT_TRUE(std::fabs(spin) >= 4 && std::fabs(spin) <= 10 && spin == std::floor(spin)) << spin;
        double dir = 0, spd = 0, hops = 0, height = 0, up = 0, down = 0, removes = 0, shrink = 0;
        ASSERT_TRUE(bool(b >> dir >> spd >> hops >> height >> up >> down >> removes >> shrink)) << bounce;
        EXPECT_TRUE(dir >= 0 && dir <= 360 && dir == std::floor(dir)) << bounce;
        EXPECT_TRUE(spd >= 0.4 && spd < 0.8) << bounce;
        EXPECT_TRUE(up >= 0.87 && up < 0.9 && down >= 1.08 && down < 1.12) << bounce;
        EXPECT_EQ(Num(hops) + " " + Num(height) + " " + Num(removes) + " " + Num(shrink), "2 28 0 0.04") << bounce;
        const std::string name = "chunk" + Num(double(k));
        const std::vector<double> angle = Series(Text(lines, name + " angle"));
        const size_t gone = GoneAt(angle);
        EXPECT_LT(gone, angle.size()) << name;
        EXPECT_NEAR(angle.at(0), spin * d, 1e-4) << name;
        for (size_t i = 1; i < gone; ++i) EXPECT_NEAR(angle[i] - angle[i - 1], spin * d, 1e-4) << name << " " << i;
    }
    // Drops: the first step plans without moving, then the arc over its
    // shadow to the end, landing on the step after its time is up, with one
    // or two puddles within 10 pixels and three or four splashes within 1.
    std::istringstream drops(Text(lines, "drops"));
    const double starts[2][2] = {{100, 100}, {100, 250}};
    const double ends[2][2] = {{220, 100}, {400, 250}};
    for (int32_t k = 0; k < 2; ++k) {
        std::string entry;
        std::getline(drops, entry, ',');
        std::istringstream e(entry);
        double spd = 0, least = 0, high = 0;
        ASSERT_TRUE(bool(e >> spd >> least >> high)) << Text(lines, "drops");
        EXPECT_TRUE(least >= 50 && least <= 60 && least == std::floor(least)) << least;
        const double dist = ends[k][0] - starts[k][0];
        EXPECT_EQ(spd, std::max(least, dist / 4)) << k;
        EXPECT_EQ(high, std::max(100.0, dist * 0.8)) << k;
        const std::string name = "drop" + Num(double(k));
        const std::vector<double> x = Series(Text(lines, name + " x")), y = Series(Text(lines, name + " y"));
        EXPECT_EQ(x.at(0), starts[k][0]) << name;
        EXPECT_EQ(y.at(0), starts[k][1]) << name;
        const size_t flights = size_t(std::ceil(spd / d - 1e-9));
        const size_t gone = GoneAt(x);
        EXPECT_EQ(gone, flights + 1) << name;  // unpaused steps after the plan
        ASSERT_LT(gone, x.size()) << name;
        // On the arc: from the start through a point `high` above the middle
        // (both ends at one height), reached at its flight time.
        for (size_t i = 1; i < gone; ++i) {
            const double t = i * d / spd;
            EXPECT_NEAR(x[i], starts[k][0] + t * dist, 1e-3) << name << " " << i;
            EXPECT_NEAR(y[i], starts[k][1] - 2 * t * (1 - t) * high, 1e-3) << name << " " << i;
        }
        // The shadow under the drop: half size high up, full size near the
        // ground, its ground point going evenly to the end and the shadow
        // sliding 10 pixels further; the drop sorts by its ground point.
        std::istringstream shadow(Text(lines, name + " shadow"));
        double leastScale = 1, lastY = 0, lastScale = 0, lastDepth = 0;
        for (size_t i = 0; i < gone; ++i) {
            std::string w;
            shadow >> w;
            double dx = 0, sy = 0, ss = 0, depth = 0;
            char slash;
            std::istringstream v(w);
            ASSERT_TRUE(bool(v >> dx >> slash >> sy >> slash >> ss >> slash >> depth)) << w;
            EXPECT_EQ(dx, 0) << name << " " << i;
            if (i == 0) continue;
            EXPECT_TRUE(ss >= 0.5 && ss <= 1) << ss;
            // The ground point comes evenly from under the start to the end.
            const double ground = starts[k][1] + 25 + (ends[k][1] - starts[k][1] - 25) * i * d / spd;
            EXPECT_NEAR(sy, ground + i * d / spd * 10, 1e-3) << name << " " << i;
            EXPECT_NEAR(depth, -ground - 10, 1) << name << " " << i;
            leastScale = std::min(leastScale, ss);
            lastY = sy;
            lastScale = ss;
            lastDepth = depth;
        }
        EXPECT_EQ(leastScale, 0.5) << name;
        EXPECT_EQ(lastScale, 1) << name;
        EXPECT_NEAR(lastY, ends[k][1] + 10, 0.5 * d) << name;
        EXPECT_NEAR(lastDepth, -ends[k][1] - 10, 0.5 * d) << name;
        std::string w;
        shadow >> w;
        EXPECT_EQ(w, "gone") << name;
        // What it left where it was last seen.
        const int32_t landed = UnpausedStep(0, int32_t(gone), 5);
        std::istringstream land(Text(lines, "landings"));
        int32_t puddles = 0, splashes = 0;
        for (std::string l; std::getline(land, l, ',');) {
            std::istringstream v(l);
            double step = 0, lx = 0, ly = 0, depth = 0;
            std::string what;
            if (!(v >> step >> what >> lx >> ly >> depth) || step != landed) continue;
            if (std::fabs(lx - x[gone - 1]) > 12 || std::fabs(ly - y[gone - 1]) > 12) continue;
            const double reach = what == "puddle" ? 10 : 1;
            EXPECT_LE(std::fabs(lx - x[gone - 1]), reach + 1e-3) << l;
            EXPECT_LE(std::fabs(ly - y[gone - 1]), reach + 1e-3) << l;
            EXPECT_EQ(depth, what == "puddle" ? 1 : 0) << l;
            (what == "puddle" ? puddles : splashes) += 1;
        }
        EXPECT_TRUE(puddles >= 1 && puddles <= 2) << Text(lines, "landings");
        EXPECT_TRUE(splashes >= 3 && splashes <= 4) << Text(lines, "landings");
    }
    EXPECT_EQ(Text(lines, "drop shadows left"), "0");
    // Spray: down the screen it keeps its way; from 300 it turns to 280 and
    // stops there; from 45 it turns on clockwise; from 200 anticlockwise to
    // 260; 4 % slower a reference step; gone on the step whose shrink would
    // leave 0.1 or less (the 23rd at 0.04 a step).
    const double starts_dir[4] = {270, 300, 45, 200};
    for (int32_t k = 0; k < 4; ++k) {
        const std::string name = "spray" + Num(double(k));
        const std::vector<double> dirs = Series(Text(lines, name + " dir"));
        const size_t gone = GoneAt(dirs);
        EXPECT_EQ(gone, size_t(std::floor((0.9 - 1e-9) / (0.04 * d)))) << name;
        double dir = starts_dir[k];
        for (size_t i = 0; i < gone; ++i) {
            if (dir > 280 + 1e-5) dir -= d;
            else if (dir < 260 - 1e-5) dir += dir > 90 ? d : -d;
            EXPECT_NEAR(dirs[i], dir, 1e-4) << name << " " << i;
        }
        // Each step's way is 0.96^dtr of the one before.
        const std::vector<double> x = Series(Text(lines, name + " x")), y = Series(Text(lines, name + " y"));
        for (size_t i = 2; i < gone; ++i) {
            const double before = std::hypot(x[i - 1] - x[i - 2], y[i - 1] - y[i - 2]);
            EXPECT_NEAR(std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]) / before, std::pow(0.96, d), 2e-3) << name << i;
        }
    }
}

TEST(RiftShots, TheDebrisTheDropsAndTheSprayFlyAtFrameFactorOne) { ExpectLeft(LeftRun(1), 1); }
TEST(RiftShots, TheDebrisTheDropsAndTheSprayFlyAtFrameFactorTwo) { ExpectLeft(LeftRun(2), 2); }

// ---------------------------------------------------------------------------
// The puddles

// Puts the player's feet (its box without the top 8 pixels) over (x, y):
// the box's bottom `below` pixels under it.
inline void FeetAt(CInstance* p, double x, double y, double below) {
    if (!p) return;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::y, y + (y + below - Get(p, var::bbox_bottom)));
}

inline std::map<std::string, std::string> PuddleRun(double d) {
    ShotRun run(d, 4);
    auto hits = std::make_shared<std::vector<Hit>>();
    WatchHits(run, hits);
    struct Seen {
        double a = -1, b = -1, c = -1, e = -1;
        std::string scale, alarm, bubbles, timers[4], bubbleMade;
        std::set<int32_t> known;
        int32_t mostBubbles = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [&run, seen](int32_t, CInstance* c) {
        SetGlobal(var::boss_id, -4);  // no boss: no roll
        SetGlobal(var::world_number, 5);
        seen->a = Make(c, kPuddle, 150, 150, 1);
        seen->b = Make(c, kPuddle, 300, 150, 1);
        seen->c = Make(c, kPuddle, 420, 150, 1);
        Make(c, kPuddle, 300, 250, 1);
        seen->e = Make(c, kPuddle, 420, 250, 1);
        Make(c, kPuddle, 421, 251, 1);
        for (int32_t k = 0; k < 4; ++k) {
            Stand(run.PlayerIn(k), 0, 0);
            Set(run.PlayerIn(k), var::toxic_damage_timer, 0);
        }
        // The first player's feet in a puddle; the second's top only; the
        // third in one but invincible; the fourth in two at once.
        FeetAt(run.PlayerIn(0), 300, 150, 2);
        FeetAt(run.PlayerIn(1), 420, 150, 0);
        Set(run.PlayerIn(1), var::y, Get(run.PlayerIn(1), var::y) + (153 - Get(run.PlayerIn(1), var::bbox_top)));
        FeetAt(run.PlayerIn(2), 300, 250, 2);
        FeetAt(run.PlayerIn(3), 420, 250, 2);
        script::Value map, name;
        script::ReadGlobal(var::lan_map.slot, *map);
        script::Builtin(c, c, name, game::builtin::ds_map_find_value, map, "goo");
        run.harness.Report(std::string("goo = ") + (name->GetStringText() ? name->GetStringText() : "?"));
    };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        run.Begin(frame);
        if (CInstance* p = run.PlayerIn(2)) Set(p, var::invincible, 1);
    };
    run.afterStep = [&run, seen, hits](int32_t, CInstance*) {
        if (run.step < 0) return;
        CInstance* a = gametest::Live(seen->a);
        seen->scale += a ? Num(Get(a, var::image_xscale)) + "/" + Num(Get(a, var::image_yscale)) + " " : "gone ";
        seen->alarm += a ? Num(Get(a, var::delta_alarm, 0)) + " " : "gone ";
        int32_t live = 0;
        for (int32_t id : gameharness::LiveInstances(kBubble)) {
            CInstance* b = Find(id);
            if (!b || Get(b, var::puddle_id) != seen->a) continue;
            ++live;
            if (seen->known.insert(id).second)
                seen->bubbleMade += Num(run.step) + " " + Num(Get(b, var::x) - 150) + " " + Num(Get(b, var::y) - 150) +
                                    " " + Num(Get(b, var::depth) + Get(b, var::y)) + " " +
                                    (Get(b, var::delta_image_speed) >= 0.1 && Get(b, var::delta_image_speed) < 0.3
                                         ? "ok"
                                         : Num(Get(b, var::delta_image_speed))) +
                                    ", ";
        }
        seen->mostBubbles = std::max(seen->mostBubbles, live);
        seen->bubbles += a ? Num(Get(a, var::bubbles)) + " " : "gone ";
        for (int32_t k = 0; k < 4; ++k)
            if (CInstance* p = run.PlayerIn(k)) seen->timers[k] += Num(Get(p, var::toxic_damage_timer)) + " ";
        if (run.step != 260) return;
        run.harness.Report("scale = " + seen->scale);
        run.harness.Report("alarm = " + seen->alarm);
        run.harness.Report("bubbles = " + seen->bubbles);
        run.harness.Report("bubbles made = " + seen->bubbleMade);
        run.harness.Report("most bubbles = " + Num(seen->mostBubbles));
        run.harness.Report("bubbles left = " + Num(double(gameharness::LiveInstances(kBubble).size())));
        for (int32_t k = 0; k < 4; ++k) run.harness.Report("timer" + Num(k) + " = " + seen->timers[k]);
        std::string hitLines;
        for (const Hit& h : *hits) {
            int32_t who = -1;
            for (int32_t k = 0; k < 4; ++k)
                if (h.player == run.playerIds[size_t(k)]) who = k;
            hitLines += Num(h.step) + " p" + Num(who) + " " + Num(h.damage) + " " + Num(h.knock) + " " + Num(h.fade) +
                        " " + Num(h.dir) + " by " + Num(h.by) + " [" + h.name + "] " + Num(h.sprite) + " " +
                        Num(h.source) + ", ";
        }
        run.harness.Report("hits = " + hitLines);
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 265));
}

inline void ExpectPuddles(const std::map<std::string, std::string>& lines, double d) {
    constexpr int32_t kPause = 5;
    // Growth: from 0.1 by 0.15 a reference step, set to 1 on the step whose
    // growth would reach it; held on the paused step.
    std::istringstream scales(Text(lines, "scale"));
    std::vector<double> scale;
    for (std::string w; scales >> w;) {
        if (w == "gone") {
            scale.push_back(kGone);
            continue;
        }
        const size_t slash = w.find('/');
        EXPECT_EQ(w.substr(0, slash), w.substr(slash + 1)) << "the height follows the width";
        scale.push_back(std::stod(w.substr(0, slash)));
    }
    const std::vector<double> alarm = Series(Text(lines, "alarm"));
    double want = 0.1;
    int32_t step = 0;
    for (; want < 1; ++step) {
        if (step != kPause) want = want + 0.15 * d < 1 - 1e-5 ? want + 0.15 * d : 1;
        ASSERT_LT(size_t(step), scale.size());
        EXPECT_NEAR(scale[size_t(step)], want, 1e-5) << "growth " << step;
    }
    const int32_t grown = step - 1;
    EXPECT_EQ(grown, d == 1 ? 6 : 2);  // six reference steps, the paused one besides
    // Lying 2 to 3 seconds at full size (the paused step besides), then 0.02
    // a reference step less until the next shrink would leave nothing.
    const double set = alarm.at(size_t(grown)) + d;  // as the step set it, before its End Step
    EXPECT_TRUE(set >= 120 && set < 180) << set;
    const size_t shrinkFrom = GoneAt(scale) - size_t(std::floor((1 - 1e-9) / (0.02 * d)));
    for (size_t i = size_t(grown); i < shrinkFrom; ++i) EXPECT_EQ(scale[i], 1) << i;
    const double lying = double(shrinkFrom) - grown - 1 - (grown < kPause ? 1 : 0);
    EXPECT_NEAR(lying, std::ceil(set / d - 1e-9), 1) << "lying steps";
    for (size_t i = shrinkFrom; i < GoneAt(scale); ++i)
        EXPECT_NEAR(scale[i], 1 - 0.02 * d * double(i - shrinkFrom + 1), 1e-5) << i;
    EXPECT_LT(GoneAt(scale), scale.size());
    // Bubbles: the first as growth ends, within 3 pixels; at most one at a
    // time; each at its own depth, playing at 0.1 to 0.3; none in the last
    // half second before the shrink nor while shrinking; all gone at the end.
    const std::string made = Text(lines, "bubbles made");
    std::istringstream bubbles(made);
    int32_t count = 0;
    for (std::string entry; std::getline(bubbles, entry, ',');) {
        std::istringstream e(entry);
        double at = 0, dx = 0, dy = 0, depth = 0;
        std::string speed;
        if (!(e >> at >> dx >> dy >> depth >> speed)) continue;
        if (count++ == 0) {
            EXPECT_EQ(at, grown) << made;
            EXPECT_TRUE(std::fabs(dx) <= 3 && std::fabs(dy) <= 3) << made;
        } else {
            EXPECT_TRUE(std::fabs(dx) <= 5 && std::fabs(dy) <= 5) << made;
            // The wait left as the step began (a paused step holds it aside).
            const size_t before = size_t(at - 1) == size_t(kPause) ? size_t(at - 2) : size_t(at - 1);
            EXPECT_GT(alarm.at(before), 30) << made;
        }
        EXPECT_LT(at, double(shrinkFrom)) << made;
        EXPECT_EQ(depth, 0) << made;
        EXPECT_EQ(speed, "ok") << made;
    }
    EXPECT_GE(count, 2) << made;
    EXPECT_EQ(Text(lines, "most bubbles"), "1");
    // Its count of live bubbles: one at most, none while growing.
    const std::vector<double> counted = Series(Text(lines, "bubbles"));
    for (size_t i = 0; i < GoneAt(counted); ++i) EXPECT_TRUE(counted[i] == (i < size_t(grown) ? 0 : counted[i]) &&
                                                             counted[i] >= 0 && counted[i] <= 1)
        << i << ": " << Text(lines, "bubbles");
    EXPECT_EQ(Text(lines, "bubbles left"), "0");
    // The toxic time: the feet in it gain dtr a step (not on the paused step)
    // and are hit once it is past 10; the hit's state sets it to 0; two
    // puddles add up; top only, or invincible, nothing.
    // Each of its puddles in turn, in the order they were made: one past 10
    // hits, one not adds dtr; the step and the puddle of the first hit.
    const auto firstHit = [d](int32_t puddles, std::vector<double>& times) {
        double t = 0;
        for (int32_t step = 0;; ++step) {
            if (step == kPause) {
                times.push_back(t);
                continue;
            }
            for (int32_t k = 0; k < puddles; ++k) {
                if (t > 10 + 1e-5) return std::make_pair(step, k);
                t += d;
            }
            times.push_back(t);
        }
    };
    const std::string goo = Text(lines, "goo");
    std::map<std::string, std::vector<int32_t>> hitSteps;
    std::map<std::string, std::string> firstHits;
    std::istringstream hitList(Text(lines, "hits"));
    for (std::string entry; std::getline(hitList, entry, ',');) {
        std::istringstream e(entry);
        double at = 0;
        std::string who, rest;
        if (!(e >> at >> who)) continue;
        std::getline(e, rest);
        hitSteps[who].push_back(int32_t(at));
        if (!firstHits.count(who)) firstHits[who] = Num(at) + rest;
    }
    struct Stood {
        const char* who;
        int32_t puddles;
        double dir;  // away from the puddle that hits, up the screen
    };
    for (const Stood& s : {Stood{"p0", 1, 90}, Stood{"p3", 2, d == 1 ? 104.0362473 : 90}}) {
        std::vector<double> want;
        const auto [step, by] = firstHit(s.puddles, want);
        EXPECT_EQ(firstHits[s.who], Num(double(step)) + " 1 -1 0 " + Num(s.dir) + " by -1 [" + goo + "] 3398 -1")
            << s.who << " " << Text(lines, "hits") << " by puddle " << by;
        const std::vector<double> times = Series(Text(lines, std::string("timer") + s.who[1]));
        for (int32_t i = 0; i < step; ++i) EXPECT_NEAR(times.at(size_t(i)), want[size_t(i)], 1e-6) << s.who << " " << i;
        // The hit's state sets it to 0; timed again once it may be hurt again.
        EXPECT_TRUE(times.at(size_t(step + 1)) == 0 || times.at(size_t(step + 2)) == 0) << s.who;
        const std::vector<int32_t>& all = hitSteps[s.who];
        ASSERT_GE(all.size(), 2u) << s.who;
        for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i] - all[i - 1], step - 1) << s.who;
    }
    EXPECT_EQ(hitSteps.size(), 2u) << Text(lines, "hits");
    for (double t : Series(Text(lines, "timer1"))) EXPECT_EQ(t, 0);
    for (double t : Series(Text(lines, "timer2"))) EXPECT_EQ(t, 0);
}

TEST(RiftShots, APuddleGrowsLiesShrinksAndHurtsWhoStandsInItAtFrameFactorOne) { ExpectPuddles(PuddleRun(1), 1); }
TEST(RiftShots, APuddleGrowsLiesShrinksAndHurtsWhoStandsInItAtFrameFactorTwo) { ExpectPuddles(PuddleRun(2), 2); }

// ---------------------------------------------------------------------------
// The puddle's one roll for a black-matter creature

inline double g_roll = -1;  // what irandom(99) gives, below 0 the engine's draw
inline BuiltinRoutine g_irandom = nullptr;
inline void Roll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_roll >= 0 && argc == 1 && ScriptValue_ToReal(args[0]) == 99) {
        result.SetReal(g_roll);
        return;
    }
    g_irandom(result, self, other, argc, args);
}

struct RollCase {
    const char* name;
    double alive, roll, bossLives;  // boss lives below 0: no boss
    int32_t penguins, turnips;
    std::vector<std::pair<double, double>> risen;  // kind, lives
    double x, y;
    bool onWall;
    const char* want;  // "rises", "no", "waits" (armed, not rolled), "unarmed"
};

const std::vector<RollCase>& RollCases() {
    static const std::vector<RollCase> cases = {
        {"none alive, 49", 0, 49, 10, 0, 0, {}, 200, 200, false, "rises"},
        {"none alive, 50", 0, 50, 10, 0, 0, {}, 200, 200, false, "no"},
        {"five alive, 49", 5, 49, 10, 0, 0, {}, 200, 200, false, "rises"},
        {"six alive, 29", 6, 29, 10, 0, 0, {}, 200, 200, false, "rises"},
        {"six alive, 30", 6, 30, 10, 0, 0, {}, 200, 200, false, "no"},
        {"ten alive, 22", 10, 22, 10, 0, 0, {}, 200, 200, false, "rises"},  // 22.86
        {"ten alive, 23", 10, 23, 10, 0, 0, {}, 200, 200, false, "no"},
        {"nineteen alive, 6", 19, 6, 10, 0, 0, {}, 200, 200, false, "rises"},  // 6.795
        {"nineteen alive, 7", 19, 7, 10, 0, 0, {}, 200, 200, false, "no"},
        {"twenty alive, 4", 20, 4, 10, 0, 0, {}, 200, 200, false, "rises"},
        {"twenty alive, 5", 20, 5, 10, 0, 0, {}, 200, 200, false, "no"},
        {"forty alive, 4", 40, 4, 10, 0, 0, {}, 200, 200, false, "rises"},
        {"two creatures", 0, 0, 10, 1, 1, {}, 200, 200, false, "no"},
        {"a creature and a risen", 0, 0, 10, 1, 0, {{2, 5}}, 200, 200, false, "no"},
        {"two risen", 0, 0, 10, 0, 0, {{3, 5}, {20, 5}}, 200, 200, false, "no"},
        {"one risen of kind 20", 0, 0, 10, 0, 0, {{20, 5}}, 200, 200, false, "rises"},
        {"a dead risen, another kind", 0, 0, 10, 1, 0, {{3, 0}, {5, 5}}, 200, 200, false, "rises"},
        {"boss on its last life", 0, 0, 1, 0, 0, {}, 200, 200, false, "waits"},
        {"no boss", 0, 0, -1, 0, 0, {}, 200, 200, false, "waits"},
        {"left edge", 0, 0, 10, 0, 0, {}, 64, 200, false, "unarmed"},
        {"inside the left edge", 0, 0, 10, 0, 0, {}, 65, 200, false, "rises"},
        {"right edge", 0, 0, 10, 0, 0, {}, 480, 200, false, "unarmed"},
        {"top edge", 0, 0, 10, 0, 0, {}, 200, 96, false, "unarmed"},
        {"bottom edge", 0, 0, 10, 0, 0, {}, 200, 288, false, "unarmed"},
        {"on a wall", 0, 0, 10, 0, 0, {}, 200, 200, true, "unarmed"},
    };
    return cases;
}

// Each case in the level's first step, alone: its boss, crowd, creatures and
// risen enemies, a puddle about to be full grown stepped once (arming it),
// then once more with its wait run out.
inline std::string RollOf(CInstance* c, const RollCase& k, std::string& sounds) {
    using namespace script;
    for (int32_t object : {kPuddle, kPenguin, kTurnip, kEnemy, kBubble, kSplash, kBoss, kWall})
        BuiltinReal(c, c, game::builtin::instance_destroy, object);
    SetGlobal(var::enemies_count, 30 + k.alive);
    SetGlobal(var::enemies_dead, 30);
    SetGlobal(var::boss_id, -4);
    if (k.bossLives >= 0) {
        const double boss = NamedBoss(c);
        Set(Find(boss), var::boss_lives, k.bossLives);
    }
    for (int32_t n = 0; n < k.penguins; ++n) Make(c, kPenguin, 100, 100);
    for (int32_t n = 0; n < k.turnips; ++n) Make(c, kTurnip, 100, 100);
    for (const auto& [kind, lives] : k.risen)
        if (CInstance* e = Find(enemytest::Make(c, kind, 300, 300))) Set(e, var::enemy_lives, lives);
    if (k.onWall) Make(c, kWall, k.x - 8, k.y - 8);
    CInstance* puddle = Find(Make(c, kPuddle, k.x, k.y, 1));
    Set(puddle, var::image_xscale, 0.9);
    g_roll = k.roll;
    Value r;
    Script(puddle, puddle, r, game::row::VomitPuddle);
    const double armed = Get(puddle, var::can_spawn_enemy);
    Set(puddle, var::spawn_enemy_time, 0);
    const std::set<int32_t> splashes(gameharness::LiveInstances(kSplash).begin(),
                                     gameharness::LiveInstances(kSplash).end());
    sounds.clear();
    Script(puddle, puddle, r, game::row::VomitPuddle);
    g_roll = -1;
    std::string rose;
    for (int32_t object : {kPenguin, kTurnip})
        for (int32_t id : gameharness::LiveInstances(object)) {
            CInstance* m = Find(id);
            if (!m || (Get(m, var::x) == 100 && Get(m, var::y) == 100)) continue;
            rose += std::string(object == kPenguin ? "penguin" : "turnip") + " at " + Num(Get(m, var::x) - k.x) + " " +
                    Num(Get(m, var::y) - k.y) + " depth " + Num(Get(m, var::depth) + k.y) + " speed " +
                    Num(Get(m, var::delta_image_speed)) + " facing " + Num(std::fabs(Get(m, var::image_xscale)));
        }
    int32_t splashed = 0;
    for (int32_t id : gameharness::LiveInstances(kSplash)) {
        CInstance* m = Find(id);
        if (!splashes.count(id) && m && std::fabs(Get(m, var::x) - k.x) <= 1 && std::fabs(Get(m, var::y) - k.y) <= 1)
            ++splashed;
    }
    if (!Truth(armed)) return Eq(Get(puddle, var::can_spawn_enemy), 0) ? "unarmed" : "armed on its own";
    if (Eq(Get(puddle, var::can_spawn_enemy), 1))
        return Eq(Get(puddle, var::spawn_enemy_time), 0) && rose.empty() ? "waits" : "waits, but " + rose;
    if (rose.empty()) return splashed == 0 && sounds.empty() ? "no" : "no, but splashed or sounded";
    return "rises: " + rose + ", splashes " + Num(splashed) + ", sound " + sounds;
}

TEST(RiftShots, APuddlesOneRollRaisesACreatureByTheCrowdTheRisenTheBossAndThePlace) {
    ShotRun run(1, 1);
    auto sounds = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::PlaySound, [sounds](CInstance*, CInstance*, int argc, ScriptValue** args) {
        const double sound = Arg(argc, args, 0);
        *sounds += (sound >= game::sound::snd_vomit_puddle_splash_1 &&
            sound <= game::sound::snd_vomit_puddle_splash_3 ? "342-344" : Num(sound)) + " " + Num(Arg(argc, args, 1)) +
                " " +
                   Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3));
    });
    run.harness.beforeFirstRoom = [] { controllerstep::Replace("irandom", Roll, &g_irandom); };
    run.setUp = [&run, sounds](int32_t, CInstance* c) {
        playertest::SpawnAsGenerator generator;
        for (const RollCase& k : RollCases()) run.harness.Report(std::string(k.name) + " = " + RollOf(c, k, *sounds));
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 3));
    const std::string risen = "rises: penguin at 0 0 depth 0 speed 0.15 facing 1";
    const std::string risenTurnip = "rises: turnip at 0 0 depth 0 speed 0.15 facing 1";
    for (const RollCase& k : RollCases()) {
        const std::string got = Text(lines, k.name);
        if (std::string(k.want) == "rises") {
            EXPECT_TRUE(got.rfind(risen, 0) == 0 || got.rfind(risenTurnip, 0) == 0) << k.name << ": " << got;
            const size_t splashes = got.find("splashes ");
            ASSERT_NE(splashes, std::string::npos) << k.name << ": " << got;
            const std::string count = got.substr(splashes + 9, 1);
            EXPECT_TRUE(count == "3" || count == "4") << k.name << ": " << got;
            EXPECT_NE(got.find("sound 342-344 10 0 -1"), std::string::npos) << k.name << ": " << got;
        } else {
            EXPECT_EQ(got, k.want) << k.name;
        }
    }
}

// ---------------------------------------------------------------------------
// The creatures become enemies

inline BuiltinRoutine g_destroy = nullptr;
inline std::function<void(CInstance*)> g_creatureGone;
// A creature destroying itself has made its enemy.
inline void CreatureGoes(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (argc == 0 && self && (self->objectIndex == kPenguin || self->objectIndex == kTurnip) && g_creatureGone)
        g_creatureGone(self);
    g_destroy(result, self, other, argc, args);
}

inline std::map<std::string, std::string> CreatureRun(double d) {
    ShotRun run(d, 1);
    struct Seen {
        double penguin = -1, turnip = -1;
        std::map<int32_t, std::string> made;  // enemy id: its values once made
        std::map<int32_t, int32_t> madeAt, calmAt;
        std::map<int32_t, double> madeDepth;
        int32_t penguinEnd = -1, turnipEnd = -1;
    };
    auto seen = std::make_shared<Seen>();
    // The depth it is made with, before its own Create sorts it.
    run.harness.WatchScript(game::row::EnemyCreate, [seen](CInstance* e, CInstance*, int, ScriptValue**) {
        if (e) seen->madeDepth[e->id] = Get(e, var::depth);
    });
    // What it is given, seen as the creature goes, before anything of the
    // enemy's own changes it.
    g_creatureGone = [&run, seen](CInstance* creature) {
        int32_t newest = -1;
        for (int32_t id : gameharness::LiveInstances(kEnemy)) newest = std::max(newest, id);
        CInstance* e = Find(newest);
        if (!e || seen->made.count(newest)) return;
        seen->madeAt[newest] = run.step;
        seen->made[newest] = std::string(creature->objectIndex == kPenguin ? "penguin: " : "turnip: ") + "kind " +
                             Num(Get(e, var::enemy_type)) + " at " + Num(Get(e, var::x)) + " " + Num(Get(e, var::y)) +
                             " depth " + Num(seen->madeDepth[newest]) + " " + enemytest::StateName(Get(e, var::state)) +
                             " walk " + (Get(e, var::sprite_index) == Get(e, var::walk) ? "yes" : "no") + " frame " +
                             Num(Get(e, var::image_index)) + " speed " +
                             (Get(e, var::delta_image_speed) == Get(e, var::enemy_img_walk_spd) ? "walk" : "other") +
                             " runaway " + Num(Get(e, var::runaway)) + " for " + Num(Get(e, var::delta_alarm, 5)) +
                             " facing " + Num(Get(e, var::image_xscale));
    };
    run.harness.beforeFirstRoom = [] { controllerstep::Replace("instance_destroy", CreatureGoes, &g_destroy); };
    const auto make = [seen](CInstance* c, int32_t object, double x, double y) {
        const double id = Make(c, object, x, y, -y);
        Set(Find(id), var::delta_image_speed, 0.15);
        Set(Find(id), var::image_xscale, -1);
        return id;
    };
    run.setUp = [seen, make](int32_t, CInstance* c) {
        SetGlobal(var::enemies_count, 4);
        playertest::SpawnAsGenerator generator;
        Set(generator.generator, var::enemy_type, 7);
        generator.placed = false;  // it stands for the level's own
        seen->penguin = make(c, kPenguin, 150, 160);
    };
    // The turnip rises a little later.
    run.beforeStep = [&run, seen, make](int32_t frame, CInstance* c) {
        run.Begin(frame);
        if (run.step == 10) seen->turnip = make(c, kTurnip, 250, 180);
    };
    run.afterStep = [&run, seen](int32_t, CInstance*) {
        if (run.step < 0) return;
        if (seen->penguinEnd < 0 && seen->penguin > 0 && !gametest::Live(seen->penguin)) seen->penguinEnd = run.step;
        if (seen->turnipEnd < 0 && seen->turnip > 0 && !gametest::Live(seen->turnip)) seen->turnipEnd = run.step - 10;
        for (const auto& [id, at] : seen->madeAt)
            if (!seen->calmAt.count(id))
                if (CInstance* e = gametest::Live(id); e && Get(e, var::runaway) == 0) seen->calmAt[id] = run.step;
        if (run.step != 120) return;
        std::string lines;
        for (const auto& [id, values] : seen->made) lines += values + "; ";
        run.harness.Report("enemies = " + lines);
        run.harness.Report("ends = " + Num(seen->penguinEnd) + " " + Num(seen->turnipEnd));
        std::string calm;
        for (const auto& [id, at] : seen->madeAt) calm += Num(seen->calmAt.count(id) ? seen->calmAt[id] - at : -1) + " ";
        run.harness.Report("calm after = " + calm);
        run.harness.Report("enemies count = " + Num(GetGlobal(var::enemies_count)));
        playertest::SpawnAsGenerator generator;
        generator.placed = false;
        run.harness.Report("generator kind after = " + Num(Get(generator.generator, var::enemy_type)));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(run.enterFrame + 125));
}

inline void ExpectCreatures(const std::map<std::string, std::string>& lines, double d) {
    // Its eight frames at 0.15 a reference step (the paused step besides),
    // then an enemy of its kind where it stood, made at depth 0, running
    // away for 0.8 s, its facing its own; each counted at once.
    std::istringstream e(Text(lines, "ends"));
    double penguin = 0, turnip = 0;
    e >> penguin >> turnip;
    EXPECT_GE(penguin, 7 / (0.15 * d)) << Text(lines, "ends");
    EXPECT_LE(penguin, 8 / (0.15 * d) + 2) << Text(lines, "ends");
    EXPECT_NEAR(turnip, penguin - 1, 1.01) << Text(lines, "ends");  // it missed no paused step
    const std::string enemies = Text(lines, "enemies");
    const std::string tail = " walk yes frame 0 speed walk runaway 1 for ";
    const std::string a = "penguin: kind 2 at 150 160 depth 0 runaway" + tail;
    const std::string b = "turnip: kind 3 at 250 180 depth 0 runaway" + tail;
    const std::string full = Num(0.8 * 60);
    EXPECT_EQ(enemies, a + full + " facing 1; " + b + full + " facing 1; ");
    std::istringstream calm(Text(lines, "calm after"));
    int32_t counted = 0;
    for (double after; calm >> after; ++counted) EXPECT_NEAR(after, 48 / d, 1.01) << Text(lines, "calm after");
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(Text(lines, "enemies count"), "6");
    EXPECT_EQ(Text(lines, "generator kind after"), "3");
}

TEST(RiftShots, TheRisenCreaturesBecomeFleeingEnemiesOfTheirKindAtFrameFactorOne) { ExpectCreatures(CreatureRun(1), 1); }
TEST(RiftShots, TheRisenCreaturesBecomeFleeingEnemiesOfTheirKindAtFrameFactorTwo) { ExpectCreatures(CreatureRun(2), 2); }

// With no level generator to name its kind no enemy can be made: the
// creature only goes at its end.
TEST(RiftShots, ACreatureWithoutALevelGeneratorOnlyGoes) {
    ShotRun run(1, 1);
    run.setUp = [&run](int32_t, CInstance* c) {
        SetGlobal(var::enemies_count, 4);
        const double generators = double(gameharness::LiveInstances(object::o_LevelGenerator).size());
        const double creature = Make(c, kTurnip, 150, 160, -160);
        script::Value r;
        script::Builtin(Find(creature), Find(creature), r, game::builtin::event_perform, 7, 7);
        run.harness.Report("after = " + Num(generators) + " generators, creature " +
                           (gametest::Live(creature) ? "stays" : "gone") + ", " +
                           Num(double(gameharness::LiveInstances(kEnemy).size())) + " enemies, count " +
                           Num(GetGlobal(var::enemies_count)));
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 2));
    EXPECT_EQ(Text(lines, "after"), "0 generators, creature gone, 0 enemies, count 4");
}

}  // namespace rift_shots_test

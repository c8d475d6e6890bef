// The dungeon's boulders and crates in a running level: the rolling boulder's
// emerging frames, contacts, re-hits, pairs, breakables and own wall, the
// wall boulder's cycle, the wood crate and both kinds of debris, and the
// levels the real generator builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_boulders {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBoulder = game::object::o_dungeon_boulder;
constexpr int32_t kBoulderPart = game::object::o_dungeon_boulder_part;
constexpr int32_t kWall = game::object::o_dungeon_wall_b_left;
constexpr int32_t kStoneWall = game::object::o_dungeon_wall_00;
constexpr int32_t kWood = game::object::o_dungeon_wood;
constexpr int32_t kWoodShadow = game::object::o_dungeon_wood_shadow;
constexpr int32_t kWoodPart = game::object::o_dungeon_wood_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
// The two controller states are held as doubles, since they are written into `state` through Set
// like other script numbers. The crate tests switch to the loading state and back around a sweep.
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState;

using gametest::Find;
// The object comes early here but goes last in the builtin, after x, y and depth. The builtin's
// result is an id, which Find turns into a pointer; callers test it for null before they write to
// it.
inline CInstance* Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object));
}
inline double Id(const CInstance* i) { return i ? double(i->id) : -1; }
inline bool Exists(CInstance* by, double id) {
    return script::Truth(script::BuiltinReal(by, by, builtin::instance_exists, id));
}
// Numbers are compared as text, so each value needs one spelling. Three decimals hide single
// precision noise, and trailing zeros and a bare dot are cut: 12 goes from "12.000" to "12." to
// "12", and 0.2 in single precision gives "0.2".
inline std::string N(double d) {
    // Without this a value such as -0.0004 would print as "-0.000" and be trimmed to "-0", which
    // does not equal the expected "0".
    if (std::fabs(d) < 0.0005) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", d);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
inline std::string Text(const ScriptValue& v) {
    return v.Kind() == kKindString ? std::string(v.GetStringText()) : N(ScriptValue_ToReal(v));
}
// Reads the entry from the running game's own language map, so a test can check that a name was
// passed on without writing out the text of one language.
inline std::string LanText(CInstance* by, const char* key) {
    script::Value map, text;
    script::ReadGlobal(var::lan_map.slot, *map);
    script::Builtin(by, by, text, builtin::ds_map_find_value, map, key);
    return Text(*text);
}
// An empty list becomes "none", so a report line has a value even when nothing happened. The
// expected texts use the same word, and the parser in the wall cycle test turns it back into an
// empty list.
inline std::string Join(const std::vector<int32_t>& v) {
    std::string s;
    for (int32_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s.empty() ? "none" : s;
}

// A wall boulder that watches no zone, looking the way `sprite` fires.
inline CInstance* QuietWall(CInstance* c, double sprite, double x, double y) {
    // The sprite and `active` are written after the Create has run, so they replace whatever it
    // chose. With `active` at 0 the wall serves as an owner to measure from and does not release
    // boulders of its own into the test.
    CInstance* w = Make(c, kWall, x, y, 5);
    if (!w) return nullptr;
    Set(w, var::sprite_index, sprite);
    Set(w, var::active, 0);
    return w;
}
// A rolling boulder handed over as a wall boulder hands it over.
inline CInstance* Boulder(CInstance* c, CInstance* owner, double dir, double sprite, double x, double y,
                          double depth = 4) {
    // Owner, direction and sprite are set after the creation and before the boulder's first step,
    // so that step already sees them. The sprite has to match the direction, as the pairs in kWays
    // do.
    CInstance* b = Make(c, kBoulder, x, y, depth);
    if (!b) return nullptr;
    // -4 is GameMaker's `noone`. A null owner gives a boulder that belongs to no wall, which the
    // contact test uses for its inert one.
    Set(b, var::owner, owner ? double(owner->id) : -4);
    Set(b, var::dir, dir);
    Set(b, var::sprite_index, sprite);
    return b;
}

// ---------------------------------------------------------------------------
// Emerging

// Per direction: the wall's look, the boulder's emerging and rolling sprites.
struct WayCase {
    double dir, wall, emerging, rolling;
};
// The row number is the direction divided by 90, so `way` 2 in a frame case means 180, to the
// left. A row put in another place would silently change what each frame case tests.
constexpr WayCase kWays[4] = {
    {0, game::sprite::s_dungeon_wall_b_left_2, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, 397},
    {90, game::sprite::s_dungeon_wall_b_bottom_2, game::sprite::s_dungeon_walls_boulder_facings_emerging_2, 401},
    {180, game::sprite::s_dungeon_wall_b_right_2, game::sprite::s_dungeon_walls_boulder_facings_emerging_3, 395},
    {270, game::sprite::s_dungeon_wall_b_top_2, game::sprite::s_dungeon_walls_boulder_facings_emerging_4, 399}};

struct FrameCase {
    const char* name;
    int32_t way;
    double at;             // where the step leaves it: along the way for 0, 90, 270; x - owner x for 180
    const char* expected;  // sprite, frame, rolling flag, depth (own: the creation depth; rolled: -y - 6)
};
constexpr FrameCase kFrames[] = {
    {"right 12", 0, 12, "398 0 0 own"},        {"right 12.5", 0, 12.5, "398 1 0 own"},
    {"right 13.5", 0, 13.5, "398 2 0 own"},    {"right 22", 0, 22, "398 10 0 own"},
    {"right 23.4", 0, 23.4, "398 10 0 own"},   {"right 23.5", 0, 23.5, "397 0 1 rolled"},
    {"up 3", 1, 3, "402 0 0 rolled"},          {"up 3.5", 1, 3.5, "402 0 0 rolled"},
    {"up 4", 1, 4, "402 1 0 rolled"},          {"up 4.49", 1, 4.49, "402 1 0 rolled"},
    {"up 4.5", 1, 4.5, "401 0 1 rolled"},      {"left +3", 2, 3, "396 0 0 own"},
    {"left +2.5", 2, 2.5, "396 1 0 own"},      {"left +1", 2, 1, "396 2 0 own"},
    {"left +0.5", 2, 0.5, "396 3 0 own"},      {"left 0", 2, 0, "396 3 0 own"},
    {"left -2.5", 2, -2.5, "396 6 0 own"},     {"left -7", 2, -7, "396 10 0 own"},
    {"left -7.5", 2, -7.5, "395 0 1 rolled"},  {"down 12", 3, 12, "400 0 0 rolled"},
    {"down 12.5", 3, 12.5, "400 1 0 rolled"},  {"down 13", 3, 13, "400 1 0 rolled"},
    {"down 13.5", 3, 13.5, "399 0 1 rolled"},
};

// The frame follows the distance from the wall boulder along the way, half
// values nudged the way the direction's table says; at its threshold the
// boulder rolls, and from then (vertically: always) its depth is -y - 6.
TEST(EnvBoulders, TheEmergingFrameFollowsTheDistanceFromTheWallBoulder) {
    runstatetest::LevelRun run;
    struct Made {
        CInstance* boulder;
        double depth;
    };
    // The vector is shared because setUp fills it and afterStep reads it later, both as stored
    // callbacks. Entries are pushed in the order of kFrames, and the reading side depends on that
    // order.
    auto made = std::make_shared<std::vector<Made>>();
    run.setUp = [made](int32_t, CInstance* c) {
        int32_t i = 0;
        for (const FrameCase& k : kFrames) {
            const WayCase& w = kWays[k.way];
            // Five cases to a row, 80 apart across and 56 down, so that neighbours don't meet.
            // Case 7 gets its wall at 64 + 160 = 224, 48 + 56 = 104.
            const double ox = 64 + 80 * (i % 5), oy = 48 + 56 * (i / 5);
            ++i;
            CInstance* wall = QuietWall(c, w.wall, ox, oy);
            // Where it starts: a pixel back from where its step leaves it.
            double x = ox, y = oy;
            // At this run's speed a step moves the boulder one pixel. For "right 12.5" it starts
            // at 11.5 and its first step leaves it at 12.5, the distance the row names. To the
            // left x falls, so the start is a pixel larger instead.
            if (w.dir == 0) x = ox + k.at - 1;
            if (w.dir == 180) x = ox + k.at + 1;
            if (w.dir == 90) y = oy - k.at + 1;
            if (w.dir == 270) y = oy + k.at - 1;
            // `i` has been raised already, so the depths run from 2 down to -20, one for each
            // case. A rolled depth is -y - 6, which is -54 or lower at these heights, so "own" and
            // "rolled" can't be mistaken for each other.
            const double depth = 3 - i;
            made->push_back({Boulder(c, wall, w.dir, w.emerging, x, y, depth), depth});
        }
    };
    run.afterStep = [&run, made](int32_t frame, CInstance*) {
        // One step is all that counts: in the next the boulders would be a pixel further on, and a
        // case such as "right 23.4" would have passed its threshold.
        if (frame != run.enterFrame) return;
        size_t i = 0;
        for (const FrameCase& k : kFrames) {
            const Made m = (*made)[i++];
            if (!m.boulder) continue;
            CInstance* b = m.boulder;
            const double depth = b->depth;
            // Depths are kept as whole numbers.
            const std::string where = script::Eq(depth, m.depth)                        ? "own"
                                      : std::fabs(depth - (-Get(b, var::y) - 6)) < 1 ? "rolled"
                                                                                     : N(depth);
            // The frame is floored, since image_index can hold a fraction while the expected text
            // names whole frames.
            std::string line = N(Get(b, var::sprite_index)) + " " + N(std::floor(Get(b, var::image_index))) + " " +
                               N(Get(b, var::idle_active)) + " " + where;
            // A boulder that has begun to roll must also be animating at 0.2. If not, " still" is
            // added and the line no longer matches, so the table needs no column for the speed.
            if (script::Eq(Get(b, var::idle_active), 1) && !script::Eq(Get(b, var::delta_image_speed), 0.2))
                line += " still";
            run.harness.Report(std::string(k.name) + " = " + line);
        }
    };
    const auto lines = Lines(run.Run(run.enterFrame + 2));
    for (const FrameCase& k : kFrames) {
        // The assertion comes before `at`, which would throw on a missing key and hide which case
        // did not report.
        ASSERT_EQ(lines.count(k.name), 1u) << k.name;
        EXPECT_EQ(lines.at(k.name), k.expected) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Contacts

// Who meets a boulder held where it is, frame by frame.
enum class Who { kPlayer, kInvinciblePlayer, kDeadPlayer, kEnemy, kDeadEnemy, kInvincibleEnemy, kStatic };

// In contact in the frames of `touch` (relative to the first), away in the
// others; `shield` frames are ones in which the target is invincible.
struct ContactCase {
    const char* name;
    Who who;
    // Both sets hold frame numbers counted from the first contact frame. A frame in neither means
    // the target stands away from the boulder and can be hurt.
    std::set<int32_t> touch, shield;
    const char* hits;  // frames of the hits
};
constexpr int32_t kContactFrames = 14;
// Gives the frames from `from` up to but not including `to`, less those in `but`. Frames(0, 14,
// {4, 7}) holds 0 to 3, 5, 6 and 8 to 13.
inline std::set<int32_t> Frames(int32_t from, int32_t to, std::set<int32_t> but = {}) {
    std::set<int32_t> s;
    for (int32_t f = from; f < to; ++f)
        if (!but.count(f)) s.insert(f);
    return s;
}
// "enemy leaving invincible" shows when a contact ends. The enemy is hit in frame 0, is away but
// invincible in 4, and is not hit again on its return in 5. It is away and open to hits in 7, and
// the return in 8 counts as a new contact. Plain "enemy leaving" needs a single frame away: out in
// 4, hit in 5.
const ContactCase kContacts[] = {
    {"player", Who::kPlayer, Frames(0, kContactFrames), {}, "0 1 2 3 4 5 6 7 8 9 10 11 12 13"},
    {"invincible player", Who::kInvinciblePlayer, Frames(0, kContactFrames), {}, "none"},
    {"dead player", Who::kDeadPlayer, Frames(0, kContactFrames), {}, "none"},
    {"enemy staying", Who::kEnemy, Frames(0, kContactFrames), {}, "0"},
    {"enemy leaving", Who::kEnemy, Frames(0, kContactFrames, {4}), {}, "0 5"},
    {"enemy leaving invincible", Who::kEnemy, Frames(0, kContactFrames, {4, 7}), {4}, "0 8"},
    {"enemy leaving and back late", Who::kEnemy, Frames(2, kContactFrames, {6, 7, 8}), {}, "2 9"},
    {"dead enemy", Who::kDeadEnemy, Frames(0, kContactFrames), {}, "none"},
    {"invincible enemy", Who::kInvincibleEnemy, Frames(0, kContactFrames), {}, "none"},
    {"static staying", Who::kStatic, Frames(0, kContactFrames), {}, "0"},
    {"static leaving", Who::kStatic, Frames(0, kContactFrames, {3, 4}), {}, "0 5"},
};
constexpr int32_t kContactCases = int32_t(std::size(kContacts));
inline bool IsPlayer(Who w) { return w == Who::kPlayer || w == Who::kInvinciblePlayer || w == Who::kDeadPlayer; }

// Holds all contact cases in one level, one lane each, and collects the hits through watched
// scripts. Hold puts every boulder and target back in place for each step, and Hit sorts the calls
// by the boulder that made them. Boulders are kept as pointers, targets as ids looked up again
// with Find.
struct ContactRun : enemytest::EnemyRun {
    CInstance* boulders[kContactCases] = {};
    double targets[kContactCases] = {};
    CInstance* inert = nullptr;
    double inertPlayer = -1;
    int32_t first = 0;
    std::string nameText;
    // Keyed by the index into kContacts: the frames of a case's hits, and below it the arguments
    // of its first hit as text. A case that was not hit has no entry in `args`.
    std::map<int32_t, std::vector<int32_t>> hits;
    std::map<int32_t, std::string> args;
    int32_t inertHits = 0;
    std::vector<int32_t> hitSounds;
    // Starts true and is and-ed with each hit sound, so one call with other arguments leaves it
    // false for the rest of the run.
    bool hitSoundCalls = true;

    // Two columns of six lanes, far enough apart for the pop-up enemies' masks.
    static double LaneY(int32_t i) { return 40 + 48 * (i % 6); }
    // Twelve lanes exist: the eleven cases take 0 to 10, and the boulder without an owner takes
    // lane 11 at 380, 280. A further case would need a new column, since lane 12 would fall on
    // lane 6.
    static double LaneX(int32_t i) { return i < 6 ? 150 : 380; }
    // The place for frames without contact, 115 to the right of the meeting point: 265 for the
    // first column, which still leaves 115 before the second one at 380.
    static double AwayX(int32_t i) { return LaneX(i) + 115; }

    ContactRun() {
        // Three of the cases use a player and the inert boulder needs a fourth, so all four slots
        // are filled.
        level.players = 4;
        first = enterFrame;
        setUp = [this](int32_t, CInstance* c) {
            Place(c);
            Hold();
        };
        beforeStep = [this](int32_t, CInstance*) { Hold(); };
        // Holding before the frame is not enough, since things move while the frame runs: each
        // boulder takes its pixel and targets may be pushed or hurt. The watch runs as a boulder's
        // step is entered, so each one meets the same layout whatever stepped before it.
        harness.WatchScript(game::row::DungeonBoulder, [this](CInstance*, CInstance*, int, ScriptValue**) { Hold(); });
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** a) {
            // A call with another number of arguments is given -1, which lies outside the range of
            // the hit sounds and is dropped by the next check.
            const double sound = argc == 3 ? ScriptValue_ToReal(*a[0]) : -1;
            if (sound < game::sound::snd_dungeon_boulder_hit_1 ||
                sound > game::sound::snd_dungeon_boulder_hit_3) return;
            hitSounds.push_back(Relative());
            hitSoundCalls = hitSoundCalls && Text(*a[1]) == "12" && Text(*a[2]) == "-1";
        });
        // Players, enemies and static enemies are hurt through three different scripts with
        // different argument lists. In all three `other` is the boulder, which is what Hit looks
        // the lane up by.
        for (int32_t row : {game::row::HitPlayer, game::row::HitEnemy, game::row::HitStaticEnemy})
            harness.WatchScript(row, [this](CInstance*, CInstance* other, int argc, ScriptValue** args) {
                Hit(other, argc, args);
            });
    }
    // FramesStarted already counts the frame in progress, so 1 is taken off to get its number. The
    // result is 0 in the first contact frame and negative before it.
    int32_t Relative() const { return harness.FramesStarted() - 1 - first; }
    void Place(CInstance* c) {
        nameText = LanText(c, "boulder");
        // One wall far from the lanes owns all the boulders of the cases, so that none of them is
        // still in touch with its own wall.
        CInstance* far = QuietWall(c, game::sprite::s_dungeon_wall_b_left_2, 500, 300);
        int32_t slot = 0;
        for (int32_t i = 0; i < kContactCases; ++i) {
            boulders[i] = Boulder(c, far, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, LaneX(i) - 1, LaneY(i));
            const Who w = kContacts[i].who;
            if (IsPlayer(w)) {
                // The slot is raised only for player cases, so after the loop it names the next
                // free player, the one put on the inert boulder.
                CInstance* p = PlayerIn(slot++);
                if (!p) continue;
                runstatetest::AtRestInMoveState(p, LaneX(i), LaneY(i));
                Set(p, var::player_lives, 100);
                Set(p, var::player_lives_max, 100);
                targets[i] = double(p->id);
            } else {
                const double id = w == Who::kStatic ? staticenemytest::Make(c, 0, LaneX(i), LaneY(i))
                                                    : enemytest::Make(c, 0, LaneX(i), LaneY(i));
                CInstance* e = Find(id);
                if (!e) continue;
                if (w != Who::kStatic) enemytest::HoldStill(e);
                Set(e, var::enemy_lives, 100);
                targets[i] = id;
            }
        }
        // No owner: it neither moves nor hurts the player standing on it.
        CInstance* p = PlayerIn(slot);
        // This boulder is left out of `boulders`, so Hold does not move it back. If it did move,
        // the offset in the final report would show it.
        inert = Boulder(c, nullptr, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, LaneX(kContactCases), LaneY(kContactCases));
        if (p && inert) {
            runstatetest::AtRestInMoveState(p, LaneX(kContactCases), LaneY(kContactCases));
            Set(p, var::player_lives, 100);
            inertPlayer = double(p->id);
        }
    }
    // Each boulder stays a pixel back from its lane's meeting point, and each
    // target stands as its case wants it in this frame.
    void Hold() {
        const int32_t f = Relative();
        if (f < 0) return;
        for (int32_t i = 0; i < kContactCases; ++i) {
            if (boulders[i]) {
                Set(boulders[i], var::x, LaneX(i) - 1);
                Set(boulders[i], var::y, LaneY(i));
            }
            CInstance* t = Find(targets[i]);
            if (!t) continue;
            const ContactCase& k = kContacts[i];
            // The targets are set off from the meeting point to give each kind its own hit
            // direction: an enemy 4 to the left is hit at 0 degrees, a static enemy 4 above at
            // 270. The expected arguments rest on these offsets.
            const double dx = IsPlayer(k.who) ? 0 : k.who == Who::kStatic ? 0 : -4;
            const double dy = k.who == Who::kStatic ? -4 : 0;
            Set(t, var::x, (k.touch.count(f) ? LaneX(i) : AwayX(i)) + dx);
            Set(t, var::y, LaneY(i) + dy);
            // The two invincible kinds are shielded in every frame, others just in the frames
            // their case lists. Writing 0 in the remaining frames also ends any invincibility a
            // hit may have started, so a player can be hit again in the very next step.
            const bool shielded =
                k.shield.count(f) || k.who == Who::kInvinciblePlayer || k.who == Who::kInvincibleEnemy;
            Set(t, var::invincible, shielded ? 1 : 0);
            // Lives are rewritten each time, so living targets outlast fourteen frames of hits and
            // the dead ones stay at 0.
            if (IsPlayer(k.who)) Set(t, var::player_lives, k.who == Who::kDeadPlayer ? 0 : 100);
            else Set(t, var::enemy_lives, k.who == Who::kDeadEnemy ? 0 : 100);
        }
        // The player on the inert boulder is kept in place and open to hits, so that a count of 0
        // comes from the boulder and not from the player's state.
        if (CInstance* p = Find(inertPlayer)) {
            Set(p, var::x, LaneX(kContactCases));
            Set(p, var::y, LaneY(kContactCases));
            Set(p, var::invincible, 0);
        }
    }
    void Hit(CInstance* other, int argc, ScriptValue** a) {
        if (!other) return;
        // Counted before the lane search, since the inert boulder has no index there and the
        // function returns early for it.
        if (other == inert) ++inertHits;
        int32_t i = -1;
        for (int32_t k = 0; k < kContactCases; ++k)
            if (boulders[k] == other) i = k;
        if (i < 0) return;
        hits[i].push_back(Relative());
        // Only the first hit of a lane is turned into text. Later ones add their frame above and
        // stop here.
        if (args.count(i)) return;
        std::string s;
        for (int k = 0; k < argc; ++k) {
            std::string v = Text(*a[k]);
            // Ids differ from run to run, so the first argument is reduced to "target" when it is
            // the one belonging to this lane. The list of nine is the player's, with the name at
            // index 6; it too becomes a fixed word, or "other name" with the text if it is wrong.
            if (k == 0) v = script::Eq(ScriptValue_ToReal(*a[0]), targets[i]) ? "target" : "other " + v;
            if (k == 6 && argc == 9) v = v == nameText ? "name" : "other name " + v;
            s += (k ? " " : "") + v;
        }
        args[i] = s;
    }
};

// Players are hit in every step they can be, enemies and static enemies once
// per contact; one hit sound a limit window for all boulders together.
TEST(EnvBoulders, PlayersAreHitEachHittableStepEnemiesOncePerContact) {
    ContactRun run;
    auto sounds = std::make_shared<std::vector<std::string>>();
    run.afterStep = [&run](int32_t frame, CInstance*) {
        // Reports once, in the last of the fourteen contact frames, when all hits have been
        // collected.
        if (frame != run.first + kContactFrames - 1) return;
        for (int32_t i = 0; i < kContactCases; ++i) {
            run.harness.Report(std::string(kContacts[i].name) + " hits = " + Join(run.hits[i]));
            run.harness.Report(std::string(kContacts[i].name) + " args = " +
                               (run.args.count(i) ? run.args[i] : std::string("none")));
        }
        run.harness.Report("inert = hits " + std::to_string(run.inertHits) + " at " +
                           (run.inert ? N(Get(run.inert, var::x) - ContactRun::LaneX(kContactCases)) : std::string("gone")) + " first " +
                           (run.inert ? N(Get(run.inert, var::first_time)) : std::string("-")));
        // The hit sounds: in which frames, at which priority.
        run.harness.Report("hit sounds = " + Join(run.hitSounds) + (run.hitSoundCalls ? "" : " (priority or pitch)"));
    };
    const auto lines = Lines(run.Run(run.first + kContactFrames + 1));
    for (const ContactCase& k : kContacts) {
        const std::string n = k.name;
        ASSERT_EQ(lines.count(n + " hits"), 1u) << n;
        // The hits are compared as a list of frames, so a missing hit, an extra one and a late one
        // all show up in the same text.
        EXPECT_EQ(lines.at(n + " hits"), k.hits) << n;
    }
    // Toward the boulder: from a player's middle 4 below it, from an enemy 4
    // to its left, from a static enemy 4 above it.
    EXPECT_EQ(lines.at("player args"), "target 1 3 0.1 90 -1 name 3392 -1");
    EXPECT_EQ(lines.at("enemy staying args"), "target 1 3 0.1 0 0 -1");
    EXPECT_EQ(lines.at("static staying args"), "target 1 1 270 0 -1");
    EXPECT_EQ(lines.at("inert"), "hits 0 at 0 first 1");
    // The player is hit in every frame: the sound starts once in each window
    // of six steps the limits are cleared in, never twice in one.
    const std::string heard = lines.at("hit sounds");
    std::vector<int32_t> frames;
    // Reads the frames back from text: stoi stops at the space, and the search then moves on to
    // the next number. "0 6 12" becomes three entries.
    for (size_t at = 0; at < heard.size();) {
        frames.push_back(std::stoi(heard.substr(at)));
        at = heard.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
    }
    // (The level's first window may be partly over when the hits begin.)
    ASSERT_GE(frames.size(), 2u) << heard;
    EXPECT_EQ(frames[0], 0) << heard;
    // The hits can start in the middle of a window, so the first gap may be anything up to six,
    // while later ones must be exactly six. Sounds in 0, 4 and 10 pass; 0, 4 and 9 don't.
    EXPECT_LE(frames[1], 6) << heard;
    for (size_t i = 2; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 6) << heard;
    EXPECT_EQ(heard.find("priority"), std::string::npos) << heard;
}


// ---------------------------------------------------------------------------
// What a boulder runs into

struct MeetCase {
    const char* name;
    const char* expected;  // the boulders' ends, then what became of the crates
};
// "broken" is followed by the frame of each boulder's break, so the pair touches in frame 0 and
// both go in frame 1. A crate reads frame:direction: "0:90" was smashed in frame 0 by a boulder
// going up. Two crates on one spot go in frames 0 and 1, one a step.
const MeetCase kMeets[] = {
    {"pair", "broken 1 1"},
    {"stone wall", "broken 0"},
    {"own wall and a stone wall", "rolling"},
    {"crate", "rolling; crates 0:90"},
    {"two crates", "rolling; crates 0:0 1:0"},
    {"nothing", "rolling"},
};

// Clear of its own wall any level object breaks a boulder, unless it smashes
// a breakable there (one a step, told the boulder's way); two boulders that
// touch break on their next step. A break leaves debris, smoke, a shake and
// a sound, and takes the shadow and the hit list with it.
TEST(EnvBoulders, LevelObjectsBreakABoulderClearOfItsWallUnlessItSmashesABreakable) {
    runstatetest::LevelRun run;
    constexpr int32_t kFramesSeen = 4;
    // Ids are stored beside the pointers, since a broken boulder is gone by the time of the report
    // and only its id may still be asked about.
    struct Lane {
        std::vector<CInstance*> boulders;
        std::vector<double> ids;
        std::vector<double> crates;
    };
    auto lanes = std::make_shared<std::vector<Lane>>();
    auto broken = std::make_shared<std::map<double, int32_t>>();
    auto crates = std::make_shared<std::map<double, std::string>>();
    auto shake = std::make_shared<std::string>();
    const int32_t first = run.enterFrame;
    run.harness.WatchScript(game::row::DungeonBoulderDestroy, [&run, broken, first](CInstance* self, CInstance*, int,
                                                                                   ScriptValue**) {
        // Noted as the destroy script is entered, by id. A boulder that vanished without running
        // this script is missing from the map and is reported as "gone" instead.
        if (self) (*broken)[self->id] = run.harness.FramesStarted() - 1 - first;
    });
    run.harness.WatchScript(game::row::DungeonWoodDestroy, [&run, crates, first](CInstance* self, CInstance*, int,
                                                                                ScriptValue**) {
        if (self)
            (*crates)[self->id] = std::to_string(run.harness.FramesStarted() - 1 - first) + ":" +
                                  N(Get(self, var::destruct_dir));
    });
    run.harness.WatchScript(game::row::PlaySound, [shake](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double sound = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        // The shake values are read at the moment the sound starts, so the text also proves the
        // order: if the shake were set after the sound, the old numbers would appear here.
        if (sound >= game::sound::snd_dungeon_boulder_break_1 && sound <= game::sound::snd_dungeon_boulder_break_3)
            *shake += "sound " + Text(*a[1]) + " " + Text(*a[2]) + " " + Text(*a[3]) + " shake " +
                      N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)) + "; ";
    });
    // What has to be known about the boulder before it breaks. Its shadow and hit list can't be
    // read from it afterwards, and `mark` is the number of instances created so far, so that later
    // ones can be told apart.
    struct Break {
        double x, y, depth, shadow, list;
        size_t mark;
    };
    auto seen = std::make_shared<Break>();
    run.setUp = [&run, lanes, seen](int32_t, CInstance* c) {
        CInstance* far = QuietWall(c, game::sprite::s_dungeon_wall_b_left_2, 500, 300);
        int32_t i = 0;
        for (const MeetCase& k : kMeets) {
            // Each case gets its own row, 44 pixels apart, from 48 to 268, with the meeting point
            // at x 120.
            const double y = 48 + 44 * i++, x = 120;
            Lane lane;
            const std::string n = k.name;
            if (n == "pair") {
                // The two roll toward each other from 12 pixels apart. After a step each they are
                // 10 apart and touching, and the break follows in the next step.
                lane.boulders = {Boulder(c, far, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, x, y), Boulder(c, far, 180, game::sprite::s_dungeon_walls_boulder_facings_emerging_3, x + 12, y)};
            } else if (n == "stone wall") {
                Make(c, kStoneWall, x - 8, y - 8);
                lane.boulders = {Boulder(c, far, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, x - 1, y)};
            } else if (n == "own wall and a stone wall") {
                // The own wall and the stone wall share one spot, so the boulder touches both. It
                // keeps rolling, which shows that contact with its own wall holds off the break.
                CInstance* own = QuietWall(c, game::sprite::s_dungeon_wall_b_left_2, x - 8, y - 8);
                Make(c, kStoneWall, x - 8, y - 8);
                lane.boulders = {Boulder(c, own, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, x - 1, y)};
            } else if (n == "crate") {
                lane.crates = {Id(Make(c, kWood, x - 8, y - 8))};
                // This boulder goes up, so it starts a pixel below the meeting point. It is also
                // the case that proves the crate is told the boulder's direction: 90 here, where
                // the others would give 0.
                lane.boulders = {Boulder(c, far, 90, game::sprite::s_dungeon_walls_boulder_facings_emerging_2, x, y + 1)};
            } else if (n == "two crates") {
                // Both crates stand on the same spot, so the boulder meets them together and the
                // limit of one a step becomes visible.
                lane.crates = {Id(Make(c, kWood, x - 8, y - 8)), Id(Make(c, kWood, x - 8, y - 8))};
                lane.boulders = {Boulder(c, far, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, x - 1, y)};
            } else {
                lane.boulders = {Boulder(c, far, 0, game::sprite::s_dungeon_walls_boulder_facings_emerging_1, x - 1, y)};
            }
            for (CInstance* b : lane.boulders) lane.ids.push_back(b ? double(b->id) : -1);
            // The lanes are stored in the order of kMeets. The snapshot below takes lane 1 for the
            // stone wall, so that case has to stay second in the table.
            lanes->push_back(lane);
        }
        // What the stone wall's boulder leaves when it breaks.
        if (CInstance* b = (*lanes)[1].boulders[0]) {
            *seen = {120, Get(b, var::y), double(b->depth), Get(b, var::shadow), Get(b, var::hit_list),
                     run.harness.created.size()};
        }
    };
    run.afterStep = [&run, lanes, broken, crates, shake, seen, first](int32_t frame, CInstance* c) {
        if (frame == first) {
            // The break of the stone wall's boulder, in this frame.
            std::vector<int32_t> parts, puffs;
            for (size_t i = seen->mark; i < run.harness.created.size(); ++i) {
                // The pieces need no test of place, as the stone wall's boulder is the only one
                // that breaks in this frame; the pair follows a frame later. Smoke does, because
                // the smashed crates give it off too.
                if (run.harness.created[i].object == kBoulderPart) parts.push_back(run.harness.created[i].id);
                if (run.harness.created[i].object != kSmoke) continue;
                // The crates' breaks smoke too, elsewhere.
                CInstance* p = Find(run.harness.created[i].id);
                // The puffs must start exactly at 120, the meeting point, though the boulder was
                // made at 119: it takes its step first and breaks there.
                if (p && Get(p, var::xstart) == seen->x && Get(p, var::ystart) == seen->y)
                    puffs.push_back(run.harness.created[i].id);
            }
            std::string fault;
            for (int32_t id : parts) {
                CInstance* p = Find(id);
                if (!p) continue;
                const double s = Get(p, var::sprite_index), spin = Get(p, var::rot_speed);
                if (s < game::sprite::s_dungeon_boulder_part_dust_1 ||
                    s > game::sprite::s_dungeon_boulder_part_dust_5 || s != std::floor(s)) fault += "sprite " + N(s) +
                        " ";
                // The spin can go either way, so its size is tested: a whole number from 4 to 10.
                if (std::fabs(spin) < 4 || std::fabs(spin) > 10 || spin != std::floor(spin)) fault += "spin ";
                // Made a pixel off the boulder at most, at its depth.
                if (std::fabs(Get(p, var::xstart) - seen->x) > 1 || std::fabs(Get(p, var::ystart) - seen->y) > 1)
                    fault += "start ";
                // A hop of 22 turned by the piece's direction: 6.6 to 37.4.
                if (Get(p, var::max_y) < 6.6 - 1e-3 || Get(p, var::max_y) > 37.4 + 1e-3 ||
                    !script::Eq(Get(p, var::bounce_max), 2))
                    fault += "hop " + N(Get(p, var::max_y)) + " ";
            }
            for (int32_t id : puffs)
                if (CInstance* p = Find(id)) {
                    const double spd = Get(p, var::smoke_spd);
                    // (A puff that has stepped has slowed down.)
                    if (spd <= 0 || spd > 0.6) fault += "puff ";
                }
            // The second argument, 2, is GameMaker's type number for a list. Ids are counted
            // separately for each kind of data structure, so the kind has to be named.
            const bool listGone =
                !script::Truth(script::BuiltinReal(c, c, builtin::ds_exists, seen->list, 2));
            // The counts are random within a range, so a count inside it is reported as the range
            // itself and one outside as the actual number. Faults are put in brackets and appear
            // only when there are some, which keeps the good line constant.
            run.harness.Report("break = parts " + std::string(parts.size() >= 10 && parts.size() <= 12 ? "10-12" : std::to_string(parts.size())) +
                               " puffs " + std::string(puffs.size() >= 4 && puffs.size() <= 6 ? "4-6" : std::to_string(puffs.size())) +
                               (fault.empty() ? "" : " [" + fault + "]") + "; shadow " +
                               (Exists(c, seen->shadow) ? "kept" : "gone") + "; list " + (listGone ? "freed" : "kept"));
            // Each break sound adds one entry ending in "; ", so the expected text with a single
            // entry also shows that no second boulder broke in this frame.
            run.harness.Report("break sound = " + *shake);
        }
        if (frame != first + kFramesSeen - 1) return;
        size_t i = 0;
        for (const MeetCase& k : kMeets) {
            const Lane& lane = (*lanes)[i++];
            std::string line;
            bool rolling = true;
            for (double id : lane.ids) {
                // Builds the end of a lane from its boulders: for the pair "broken 1" and then "
                // 1". "rolling" replaces the line only if every boulder of the lane is neither
                // broken nor gone.
                if (broken->count(id)) {
                    line += (line.empty() ? "broken " : " ") + std::to_string(broken->at(id));
                    rolling = false;
                } else if (!Exists(c, id)) {
                    line += " gone";
                    rolling = false;
                }
            }
            if (rolling) line = "rolling";
            if (!lane.crates.empty()) {
                std::vector<std::string> ends;
                for (double id : lane.crates)
                    if (crates->count(id)) ends.push_back(crates->at(id));
                // Which of two crates on one spot goes first is not part of the rule. Sorting
                // makes "0:0 1:0" come out either way.
                std::sort(ends.begin(), ends.end());
                line += "; crates";
                for (const std::string& e : ends) line += " " + e;
            }
            run.harness.Report(std::string(k.name) + " = " + line);
        }
    };
    const auto lines = Lines(run.Run(first + kFramesSeen + 1));
    for (const MeetCase& k : kMeets) {
        ASSERT_EQ(lines.count(k.name), 1u) << k.name;
        EXPECT_EQ(lines.at(k.name), k.expected) << k.name;
    }
    EXPECT_EQ(lines.at("break"), "parts 10-12 puffs 4-6; shadow gone; list freed");
    // The break's sound, after its shake.
    EXPECT_EQ(lines.at("break sound"), "sound 11 0 0 shake 2 0.2; ");
}

// ---------------------------------------------------------------------------
// The wall boulder's cycle

struct Cycle {
    const char* name;
    double dtr;
    // Half-open ranges, so {4, 9} pauses the five frames 4 to 8.
    std::vector<std::pair<int32_t, int32_t>> paused;  // frames [from, to) after the level's entry
    int32_t release, reload, armed;  // frames from the rumble to the release, to the reload, to being armed
};

// A player standing in the zone all the time: the wall boulder rumbles on
// its second step, releases 0.2 s later, stays empty 3 s, reloads at 0.2
// frames a step (scaled) and, armed on its last frame, fires again at once.
class WallCycle : public ::testing::TestWithParam<Cycle> {};

TEST_P(WallCycle, ItRumblesReleasesStaysEmptyReloadsAndFiresAgain) {
    const Cycle t = GetParam();
    enemytest::EnemyRun run(t.dtr);
    // At dtr 2 the harness steps in thirtieths of a second, 33333 microseconds, so the clock
    // agrees with the doubled step.
    if (t.dtr > 1.5) run.harness.SetStepTime(1000000 / 30);
    constexpr double kWx = 96, kWy = 96, kPx = 230, kPy = 110;
    // The end lies after a release and before the next rumble for all three timelines. At dtr 1 a
    // cycle takes 12 + 180 + 26 = 218 frames: rumbles in 1, 219 and 437, releases in 13, 231 and
    // 449. An end at 440 would count one rumble more than releases and fail the check that they
    // are equal.
    constexpr int32_t kEnd = 480;
    auto wall = std::make_shared<CInstance*>(nullptr);
    auto player = std::make_shared<double>(-1);
    const int32_t e = run.enterFrame;
    const auto isPaused = [t, e](int32_t frame) {
        for (const auto& [from, to] : t.paused)
            if (frame >= e + from && frame < e + to) return true;
        return false;
    };
    // What the child run saw, reported at its end.
    struct Seen {
        std::vector<int32_t> rumbles, releases, reloads, armed, releasePuffs;
        std::vector<std::string> boulders;
        std::set<double> stepped;
        std::string firstStep, fault;
        int32_t pauses = 0;
        // True from the start, so that the wall being armed at creation is not noted as a reload.
        // Only a change from empty to armed adds a frame to `armed`.
        bool wasActive = true;
        double lastSpeed = 0, heldX = -1;
        std::vector<double> trail;  // the first boulder's puffs, along its way
    };
    auto seen = std::make_shared<Seen>();
    run.setUp = [wall, player, &run](int32_t, CInstance* c) {
        CInstance* w = Make(c, kWall, kWx, kWy, 10);
        if (!w) return;
        Set(w, var::sprite_index, game::sprite::s_dungeon_wall_b_left_2);
        // The generator hands the zone over after the Create.
        Set(w, var::active_start_x, 200);
        Set(w, var::active_start_y, 90);
        Set(w, var::active_end_x, 260);
        Set(w, var::active_end_y, 130);
        *wall = w;
        if (CInstance* p = run.PlayerIn(0)) {
            runstatetest::AtRestInMoveState(p, kPx, kPy);
            // The player stands in for a permanent trigger, so it gets far more lives than it
            // could need: a dead one would no longer set the wall off and the cycle would stop.
            Set(p, var::player_lives, 1000);
            *player = double(p->id);
        }
    };
    run.beforeStep = [isPaused, player](int32_t frame, CInstance*) {
        SetGlobal(var::free_enemies, 1);
        // Pause is written in every frame, on and off alike. The player is then put back, so that
        // being pushed can't take it out of the zone.
        SetGlobal(var::paused, isPaused(frame) ? 1 : 0);
        if (CInstance* p = Find(*player)) {
            Set(p, var::x, kPx);
            Set(p, var::y, kPy);
        }
    };
    run.harness.WatchScript(game::row::PauseGame, [wall, seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self == *wall) ++seen->pauses;
    });
    // The wall as its step meets it.
    run.harness.WatchScript(game::row::DungeonWallBoulder, [&run, wall, seen, e](CInstance* self, CInstance*, int,
                                                                                ScriptValue**) {
        // The script is entered in paused frames too, where nothing may advance, so those are not
        // read.
        if (!self || self != *wall || script::Paused()) return;
        const int32_t f = run.harness.FramesStarted() - 1 - e;
        if (f == 0)
            seen->firstStep = "dir " + N(Get(self, var::dir)) + " frame " + N(Get(self, var::image_index)) +
                              " speed " + N(Get(self, var::delta_image_speed)) + " alarms " +
                              N(Get(self, var::delta_alarms));
        // The watch sees the values before the step works on them, so a change the wall's own step
        // makes is noted one frame later. This is why a wall seen as armed is expected to rumble
        // in the same frame.
        const bool active = script::Eq(Get(self, var::active), 1);
        if (active && !seen->wasActive) seen->armed.push_back(f);
        if (active && !script::Eq(Get(self, var::image_index), 4)) seen->fault += "armed off frame 4 ";
        seen->wasActive = active;
        const double speed = Get(self, var::delta_image_speed);
        // The reload is recognised by the animation speed turning to 0.2, and only the frame of
        // the change is kept. At dtr 2 the speed is the same, as the scaling is applied elsewhere.
        if (script::Eq(speed, 0.2) && !script::Eq(seen->lastSpeed, 0.2)) seen->reloads.push_back(f);
        seen->lastSpeed = speed;
    });
    run.harness.WatchScript(game::row::DungeonBoulderCreate, [&run, seen, e](CInstance*, CInstance*, int,
                                                                            ScriptValue**) {
        // The release frame and its puff counter are pushed together, so the same index names the
        // same cycle in both lists.
        seen->releases.push_back(run.harness.FramesStarted() - 1 - e);
        seen->releasePuffs.push_back(0);
    });
    // Each released boulder as its first step meets it.
    run.harness.WatchScript(game::row::DungeonBoulder, [wall, seen](CInstance* self, CInstance*, int,
                                                                   ScriptValue**) {
        CInstance* w = *wall;
        // Each boulder is described once, before it has moved, so the text holds what the wall
        // handed over. The position and depth are taken relative to the wall: 12 right, 5 down and
        // one nearer to the viewer.
        if (!self || !w || seen->stepped.count(self->id) || script::Paused()) return;
        seen->stepped.insert(self->id);
        seen->boulders.push_back(
            "at " + N(Get(self, var::x) - w->x) + " " + N(Get(self, var::y) - w->y) + " depth " +
            N(self->depth - w->depth) + " owner " + (script::Eq(Get(self, var::owner), w->id) ? "wall" : "other") +
            " dir " + N(Get(self, var::dir)) + " sprite " + N(Get(self, var::sprite_index)) + " frame " +
            N(Get(self, var::image_index)));
    });
    run.harness.WatchScript(game::row::PlaySound, [&run, seen, e](CInstance*, CInstance*, int argc, ScriptValue** a) {
        const double sound = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (sound < game::sound::snd_dungeon_wall_boulder_rumble_1 ||
            sound > game::sound::snd_dungeon_wall_boulder_rumble_3) return;
        seen->rumbles.push_back(run.harness.FramesStarted() - 1 - e);
        if (Text(*a[1]) + " " + Text(*a[2]) + " " + Text(*a[3]) != "11 0 -1") seen->fault += "rumble call ";
    });
    run.afterStep = [&run, seen, e, isPaused](int32_t frame, CInstance*) {
        const int32_t f = frame - e;
        // The smoke this frame made: the release's at the opening, the trail's behind the boulder.
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.frame != frame || r.object != kSmokeSmall) continue;
            CInstance* s = Find(r.id);
            if (!s) continue;
            const double sx = Get(s, var::xstart) - kWx, sy = Get(s, var::ystart) - kWy;
            const double dir = Get(s, var::smoke_dir), spd = Get(s, var::smoke_spd);
            // Small smoke is told apart by where and when it starts. In the frame of a release, a
            // puff 16 right and 8 down of the wall belongs to the opening; any other at that
            // height is taken as the boulder's trail.
            if (!seen->releases.empty() && seen->releases.back() == f && sx == 16 && sy == 8) {
                ++seen->releasePuffs.back();
                if (dir < -40 || dir > 40 || spd <= 0 || spd > 0.6) seen->fault += "release puff ";
                continue;
            }
            // Others' puffs (the player's dust) are elsewhere.
            if (sy != 8) continue;
            if (dir < -20 || dir > 20 || spd <= 0 || spd > 0.4)
                seen->fault += "trail puff " + N(dir) + " " + N(spd) + " ";
            // Once a second boulder is out, the puffs of two trails would mix and the distances
            // would mean nothing, so only those before the second release are kept.
            if (seen->releases.size() == 1) seen->trail.push_back(sx);
        }
        // A paused frame holds the first boulder where it was.
        if (isPaused(frame) && !seen->releases.empty()) {
            // Compares x between neighbouring paused frames. In the paused timeline the boulder
            // comes out in frame 18, so the pause from 40 to 49 is the one tested; in the first
            // pause there is no boulder yet. Outside a pause heldX goes back to -1, so rolling
            // between pauses is not taken for a fault.
            CInstance* b = nullptr;
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (!b && r.object == kBoulder) b = Find(r.id);
            const double x = b ? Get(b, var::x) : -1;
            if (seen->heldX >= 0 && x != seen->heldX) seen->fault += "moved while paused ";
            seen->heldX = x;
        } else {
            seen->heldX = -1;
        }
        if (f != kEnd) return;
        std::vector<int32_t> gaps;
        for (size_t i = 1; i < seen->trail.size(); ++i) gaps.push_back(int32_t(seen->trail[i] - seen->trail[i - 1]));
        run.harness.Report("rumbles = " + Join(seen->rumbles));
        run.harness.Report("releases = " + Join(seen->releases));
        run.harness.Report("reloads = " + Join(seen->reloads));
        run.harness.Report("armed = " + Join(seen->armed));
        run.harness.Report("release puffs = " + Join(seen->releasePuffs));
        run.harness.Report("trail gaps = " + Join(gaps));
        run.harness.Report("first step = " + seen->firstStep);
        run.harness.Report("boulder = " + (seen->boulders.empty() ? std::string("none") : seen->boulders[0]));
        run.harness.Report("pauses = " + std::to_string(seen->pauses));
        // The dash gives the line a value when no fault was added, and anything in front of it
        // names what went wrong.
        run.harness.Report("fault = " + seen->fault + "-");
    };
    const auto lines = Lines(run.Run(e + kEnd + 1));
    // Turns a reported list back into numbers. "none" and a missing line both give an empty list,
    // so the size checks below fail with the cycle printed and nothing throws.
    const auto list = [&lines](const char* key) {
        std::vector<int32_t> v;
        const std::string s = lines.count(key) ? lines.at(key) : "none";
        for (size_t at = 0; s != "none" && at < s.size();) {
            v.push_back(std::stoi(s.substr(at)));
            at = s.find(' ', at);
            if (at == std::string::npos) break;
            ++at;
        }
        return v;
    };
    const auto rumbles = list("rumbles"), releases = list("releases"), reloads = list("reloads"),
               armed = list("armed"), puffs = list("release puffs"), gaps = list("trail gaps");
    const std::string cycle = "rumbles " + Join(rumbles) + "; releases " + Join(releases) + "; reloads " +
                              Join(reloads) + "; armed " + Join(armed);
    // These sizes are needed before the entries 0 and 1 are read below.
    ASSERT_GE(rumbles.size(), 2u) << cycle;
    ASSERT_GE(releases.size(), 2u) << cycle;
    ASSERT_GE(reloads.size(), 1u) << cycle;
    ASSERT_GE(armed.size(), 1u) << cycle;
    EXPECT_EQ(lines.at("first step"), "dir 0 frame 4 speed 0 alarms 2");
    // The first step only learns the way: the player is noticed on the second.
    EXPECT_EQ(rumbles[0], 1) << cycle;
    EXPECT_EQ(releases[0] - rumbles[0], t.release) << cycle;
    EXPECT_EQ(reloads[0] - releases[0], t.reload) << cycle;
    EXPECT_EQ(armed[0] - reloads[0], t.armed) << cycle;
    // Armed at the start of a frame, it rumbles in that frame's step.
    EXPECT_EQ(rumbles[1], armed[0]) << cycle;
    // The first pause falls into the first rumble only. The paused timeline therefore takes 17
    // frames to its first release and 17 - 5 = 12 to its second.
    EXPECT_EQ(releases[1] - rumbles[1], t.release - (t.paused.empty() ? 0 : 5)) << cycle;
    // One boulder a cycle, each with 3 to 5 puffs.
    EXPECT_EQ(releases.size(), rumbles.size()) << cycle;
    for (int32_t n : puffs) {
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 5);
    }
    EXPECT_EQ(lines.at("boulder"), "at 12 5 depth -1 owner wall dir 0 sprite 398 frame 0");
    // The pause script is called for the wall once in each paused frame: 5 in the first pause and
    // 10 in the second.
    EXPECT_EQ(lines.at("pauses"), t.paused.empty() ? "0" : "15");
    EXPECT_EQ(lines.at("fault"), "-");
    // A puff each 20 to 40 pixels, past the distance by less than a step.
    ASSERT_GE(gaps.size(), 3u) << lines.at("trail gaps");
    for (int32_t g : gaps) {
        EXPECT_GT(g, 20) << lines.at("trail gaps");
        // The distance is checked once a step, so a puff can come up to a step late. That step is
        // 1 pixel at dtr 1 and 2 at dtr 2, which allows 42 there.
        EXPECT_LE(g, 40 + t.dtr) << lines.at("trail gaps");
    }
}

// At dtr 1: 12 steps of rumble, 180 empty, 26 of reload (0.2 in single
// precision adds up to just under 5 after 25); at dtr 2 half of each (the
// reload's 0.4 passes 5 on the 13th). The paused run holds 5 frames in the
// rumble and 10 while empty.
INSTANTIATE_TEST_SUITE_P(Timelines, WallCycle,
                         ::testing::Values(Cycle{"dtr1", 1, {}, 12, 180, 26}, Cycle{"dtr2", 2, {}, 6, 90, 13},
                                           Cycle{"paused", 1, {{4, 9}, {40, 50}}, 17, 190, 26}),
                         [](const ::testing::TestParamInfo<Cycle>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What sets a wall boulder off

enum class In { kPlayer, kInvinciblePlayer, kDeadPlayer, kPlayerInBand, kEnemy, kDeadEnemy, kEnemyPastBand,
                kNobody };
struct Occupant {
    const char* name;
    In who;
    bool triggers;
};
// The first four occupants are players and fill the four slots in this order. The two band cases
// mark the edge: the player's counted top is 1 below the zone, inside the widening of 2, while the
// enemy's is 3 below and outside.
constexpr Occupant kOccupants[] = {
    {"player", In::kPlayer, true},          {"invincible player", In::kInvinciblePlayer, true},
    {"dead player", In::kDeadPlayer, false}, {"player in the band", In::kPlayerInBand, true},
    {"enemy", In::kEnemy, true},            {"dead enemy", In::kDeadEnemy, false},
    {"enemy past the band", In::kEnemyPastBand, false}, {"nobody", In::kNobody, false},
};
constexpr int32_t kOccupantCases = int32_t(std::size(kOccupants));

// The globals that decide whether a wall may be set off, and whether it is expected to be. The
// trigger itself is in Occupant, and a wall should rumble only when both say so.
struct Gate {
    const char* name;
    double tOn, freeEnemies, countdown;
    bool open;
};

class WallTrigger : public ::testing::TestWithParam<Gate> {};

// A living player's box without its top 8 rows, invincible or not, or a
// living enemy's mask, in the zone widened by 2 across the way the wall
// fires; only once the enemies are let go, or a tournament's countdown is over.
TEST_P(WallTrigger, ALivingPlayerOrEnemyInTheWidenedZoneSetsItOff) {
    const Gate g = GetParam();
    enemytest::EnemyRun run(1);
    run.level.players = 4;
    run.level.tOn = g.tOn;
    auto walls = std::make_shared<std::vector<CInstance*>>();
    auto occupants = std::make_shared<std::vector<double>>();
    auto rumbled = std::make_shared<std::set<CInstance*>>();
    constexpr double kZoneW = 50, kZoneH = 20;
    // Eight zones in two columns of four, 72 apart in height. At 20 high they stay well clear of
    // each other, so an occupant can reach only its own.
    const auto zoneX = [](int32_t i) { return i < 4 ? 150.0 : 380.0; };
    const auto zoneY = [](int32_t i) { return 40.0 + 72 * (i % 4); };
    // Where each occupant stands, as its case wants it.
    const auto hold = [occupants, zoneX, zoneY]() {
        for (int32_t i = 0; i < kOccupantCases; ++i) {
            CInstance* o = Find((*occupants)[size_t(i)]);
            if (!o) continue;
            const In w = kOccupants[i].who;
            const double x = zoneX(i) + kZoneW / 2, bottom = zoneY(i) + kZoneH;
            Set(o, var::x, x);
            // The occupant is put in the middle first, because the corrections below are worked
            // out from its box at that place.
            Set(o, var::y, zoneY(i) + kZoneH / 2);
            // In the band: the box's counted top 1 below the zone; past it: the mask's top 3 below.
            if (w == In::kPlayerInBand) Set(o, var::y, Get(o, var::y) + (bottom + 1 - (Get(o, var::bbox_top) + 8)));
            // Moves the enemy by the difference between where its top is and where it should be.
            // For zone 6 the bottom is 184 + 20 = 204, so the top goes to 207, past the widened
            // edge at 206.
            if (w == In::kEnemyPastBand) Set(o, var::y, Get(o, var::y) + (bottom + 3 - Get(o, var::bbox_top)));
            if (w == In::kInvinciblePlayer) Set(o, var::invincible, 1);
            if (w == In::kDeadPlayer) Set(o, var::player_lives, 0);
            if (w == In::kDeadEnemy) Set(o, var::enemy_lives, 0);
        }
    };
    run.setUp = [&run, walls, occupants, zoneX, zoneY, hold](int32_t, CInstance* c) {
        int32_t slot = 0;
        for (int32_t i = 0; i < kOccupantCases; ++i) {
            // Each wall stands 100 to the left of its zone and fires right, so the widening across
            // the way is vertical, which is the direction the band cases are shifted in.
            CInstance* w = Make(c, kWall, zoneX(i) - 100, zoneY(i), 10);
            if (w) {
                Set(w, var::sprite_index, game::sprite::s_dungeon_wall_b_left_2);
                Set(w, var::active_start_x, zoneX(i));
                Set(w, var::active_start_y, zoneY(i));
                Set(w, var::active_end_x, zoneX(i) + kZoneW);
                Set(w, var::active_end_y, zoneY(i) + kZoneH);
            }
            walls->push_back(w);
            const In who = kOccupants[i].who;
            double id = -1;
            if (who == In::kPlayer || who == In::kInvinciblePlayer || who == In::kDeadPlayer ||
                who == In::kPlayerInBand) {
                if (CInstance* p = run.PlayerIn(slot++)) {
                    runstatetest::AtRestInMoveState(p, zoneX(i), zoneY(i));
                    Set(p, var::player_lives, 10);
                    id = double(p->id);
                }
            } else if (who != In::kNobody) {
                id = enemytest::Make(c, 0, zoneX(i), zoneY(i));
                enemytest::HoldStill(Find(id));
                if (CInstance* e = Find(id)) Set(e, var::enemy_lives, 10);
            }
            // An id is pushed for each case, -1 for "nobody", so that the index stays in step with
            // kOccupants.
            occupants->push_back(id);
        }
        hold();
    };
    // The globals and the occupants are set again as each wall's step begins, so that every wall
    // judges the same situation whatever else has run in the frame.
    run.harness.WatchScript(game::row::DungeonWallBoulder, [g, hold](CInstance*, CInstance*, int, ScriptValue**) {
        SetGlobal(var::countdown_time, g.countdown);
        SetGlobal(var::t_on, g.tOn);
        hold();
    });
    run.harness.WatchScript(game::row::PlaySound, [rumbled](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        const double sound = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        if (sound >= game::sound::snd_dungeon_wall_boulder_rumble_1 &&
            sound <= game::sound::snd_dungeon_wall_boulder_rumble_3 && self) rumbled->insert(self);
    });
    // As the fourth step after the one that set it off left it.
    run.beforeStep = [g, hold, &run, walls, rumbled](int32_t frame, CInstance*) {
        SetGlobal(var::free_enemies, g.freeEnemies);
        hold();
        // Checked before the sixth step, so five steps are done. The wall was set off in the
        // second of them, and steps two to five each took one unit: 12 - 4 = 8.
        if (frame != run.enterFrame + 5) return;
        for (int32_t i = 0; i < kOccupantCases; ++i) {
            CInstance* w = (*walls)[size_t(i)];
            run.harness.Report(std::string(kOccupants[i].name) + " = " +
                               (w && rumbled->count(w) ? "rumbled" : "quiet") + " active " +
                               (w ? N(Get(w, var::active)) : std::string("-")) + " alarm " +
                               (w ? N(Get(w, var::delta_alarm, 1)) : std::string("-")));
        }
    };
    const auto lines = Lines(run.Run(run.enterFrame + 6));
    for (const Occupant& o : kOccupants) {
        ASSERT_EQ(lines.count(o.name), 1u) << o.name;
        // Set off in its second step: 12 units less that step's and the three since.
        EXPECT_EQ(lines.at(o.name), g.open && o.triggers ? "rumbled active 0 alarm 8" : "quiet active 1 alarm 0")
            << o.name;
    }
}

// Each gate separates two rules. Outside a tournament the countdown is ignored, so 4 left on it
// does not hold the walls back. In a tournament the countdown alone decides: 0.5 left keeps them
// quiet though the enemies are free, and 0 opens them though they are not.
INSTANTIATE_TEST_SUITE_P(Gates, WallTrigger,
                         ::testing::Values(Gate{"enemies_free", 0, 1, 4, true}, Gate{"enemies_held", 0, 0, 0, false},
                                           Gate{"tournament_counting", 1, 1, 0.5, false},
                                           Gate{"tournament_started", 1, 0, 0, true}),
                         [](const ::testing::TestParamInfo<Gate>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The wood crate and its debris

// Each crate picks one of three looks with its matching shadow at depth 1;
// a break sounds while the shared budget is below 4 and adds 1, and leaves
// six splinters that hop from 28 pixels; the loading's sweep takes the
// shadow alone.
TEST(EnvBoulders, TheWoodCrateBreaksAsTheOtherSmallDecorDoes) {
    runstatetest::LevelRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        // Everything happens inside one callback before a single step, so no step runs in between
        // that could clear the budget or move the debris.
        if (frame != 5) return;
        // Looks.
        std::set<std::string> looks;
        std::string fault;
        for (int32_t i = 0; i < 24; ++i) {
            // Twenty-four crates in two rows of twelve, enough random picks for all three looks to
            // turn up, as the expected text demands.
            CInstance* w = Make(c, kWood, 32 + 16 * (i % 12), 64 + 32 * (i / 12));
            if (!w) continue;
            CInstance* sh = Find(Get(w, var::shadow));
            const double sprite = Get(w, var::sprite_index);
            if (!sh || sh->objectIndex != kWoodShadow || !script::Eq(sh->depth, 1) || sh->x != w->x || sh->y != w->y)
                fault += "shadow ";
            else looks.insert(N(sprite) + ">" + N(Get(sh, var::sprite_index)));
            if (!script::Eq(Get(w, var::destruct_dir), 0) || !script::Eq(Get(w, var::destruct_player), -1))
                fault += "destroyer ";
        }
        std::string all;
        // The set has dropped repeats and sorted the pairs, so the line does not depend on the
        // order in which the looks were picked.
        for (const std::string& l : looks) all += l + " ";
        run.harness.Report("looks = " + all + (fault.empty() ? "" : "[" + fault + "]"));
        // The budget: five breaks from 0.
        SetGlobal(var::destruct_limit, 0);
        std::string heard;
        std::string debris;
        // Four breaks raise the budget from 0 to 4 and are heard. The fifth finds it at 4 and is
        // silent, reported as "-", but it must leave its six splinters all the same.
        for (int32_t i = 0; i < 5; ++i) {
            CInstance* w = Make(c, kWood, 300, 200);
            const double shadow = w ? Get(w, var::shadow) : -1;
            // The list sizes are taken after the crate is made, so that what lies beyond them
            // comes from the break alone. The shadow's id is read beforehand too, as the crate
            // can't be asked once it is destroyed.
            const size_t sounds = run.harness.sounds.size(), made = run.harness.created.size();
            if (w) script::BuiltinReal(c, c, builtin::instance_destroy, double(w->id));
            std::string one = "-";
            for (size_t k = sounds; k < run.harness.sounds.size(); ++k) {
                const gameharness::SoundStart& st = run.harness.sounds[k];
                one = (st.sound == game::sound::snd_wood_break_1 || st.sound == game::sound::snd_wood_break_2
                           ? "wood"
                           : "other " + std::to_string(st.sound)) +
                      (st.priority == 11 && !st.loop ? "" : "(priority)");
            }
            heard += one + " ";
            int32_t parts = 0;
            for (size_t k = made; k < run.harness.created.size(); ++k) {
                if (run.harness.created[k].object != kWoodPart) continue;
                ++parts;
                CInstance* p = Find(run.harness.created[k].id);
                if (!p) continue;
                const double sp = Get(p, var::sprite_index), y = Get(p, var::max_y);
                if (sp < game::sprite::s_dungeon_wood_part_dust_1 || sp > game::sprite::s_dungeon_wood_part_dust_5 ||
                    sp != std::floor(sp)) debris += "sprite " + N(sp) + " ";
                // A hop of 28 times 0.3 to 1.7 gives 8.4 to 47.6. The small margin allows for
                // single precision.
                if (y < 8.4 - 1e-3 || y > 47.6 + 1e-3 || !script::Eq(Get(p, var::bounce_max), 2)) debris += "hop ";
            }
            if (parts != 6) debris += "parts " + std::to_string(parts) + " ";
            if (Exists(c, shadow)) debris += "shadow kept ";
        }
        run.harness.Report("budget = " + heard + "limit " + N(GetGlobal(var::destruct_limit)));
        run.harness.Report("debris = " + debris + "-");
        // Loading: the shadow goes, nothing else happens.
        SetGlobal(var::destruct_limit, 0);
        Set(c, var::state, kLoadingState);
        CInstance* w = Make(c, kWood, 300, 200);
        const double shadow = w ? Get(w, var::shadow) : -1;
        // Counted after the crate and its shadow exist, so "made 0" speaks of the destruction
        // only.
        const size_t sounds = run.harness.sounds.size(), made = run.harness.created.size();
        if (w) script::BuiltinReal(c, c, builtin::instance_destroy, double(w->id));
        // The state goes back before the callback ends, so that the step which follows runs as a
        // normal game step.
        Set(c, var::state, kGameState);
        run.harness.Report("loading = made " + std::to_string(run.harness.created.size() - made) + " sounds " +
                           std::to_string(run.harness.sounds.size() - sounds) + " shadow " +
                           (Exists(c, shadow) ? "kept" : "gone"));
    };
    const auto lines = Lines(run.Run(7));
    EXPECT_EQ(lines.at("looks"), "443>446 444>447 445>448 ");
    EXPECT_EQ(lines.at("budget"), "wood wood wood wood - limit 4");
    EXPECT_EQ(lines.at("debris"), "-");
    EXPECT_EQ(lines.at("loading"), "made 0 sounds 0 shadow gone");
}

// ---------------------------------------------------------------------------
// Levels the real generator built

// Dungeon levels hold crates with their shadows and wall boulders facing the
// way their looks fire, each handed a zone; a reaper's sweep leaves no crate
// and nothing of one.
TEST(EnvBoulders, DungeonLevelsHoldCratesAndWallBouldersTheReaperSweepsTheCrates) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        // The controller's state is kept here and written back at the end, since the sweeps and
        // builds in between need it changed.
        const double own = Get(c, var::state);
        int32_t crates = 0, shadowed = 0, walls = 0, zoned = 0, looks = 0;
        for (double level = 1; level <= 4; ++level) {
            // Set anew for each level, before the sweep: a crate destroyed while loading leaves no
            // debris and makes no sound, so nothing of the last level is counted in the next.
            Set(c, var::state, kLoadingState);
            gentest::Sweep(c);
            gentest::Build(c, gentest::Spec(40 + level, 1, 4, level));
            for (CInstance* w : gentest::Live(kWood)) {
                ++crates;
                CInstance* sh = Find(Get(w, var::shadow));
                const double s = Get(w, var::sprite_index);
                // The looks are numbered in the same order for crates and shadows, three apart, as
                // in 443 and 446.
                if (sh && sh->objectIndex == kWoodShadow && sh->x == w->x && sh->y == w->y &&
                    script::Eq(Get(sh, var::sprite_index), s + 3))
                    ++shadowed;
            }
            for (int32_t object : {game::object::o_dungeon_wall_b_left, game::object::o_dungeon_wall_b_right,
                                   game::object::o_dungeon_wall_b_bottom, game::object::o_dungeon_wall_b_top})
                for (CInstance* w : gentest::Live(object)) {
                    ++walls;
                    const double s = Get(w, var::sprite_index);
                    // A generated wall has to show one of the four loaded looks and stand on frame
                    // 4, the frame on which a wall is armed.
                    looks += s >= game::sprite::s_dungeon_wall_b_left_2 && s <= game::sprite::s_dungeon_wall_b_top_2 &&
                        script::Eq(Get(w, var::image_index), 4) ? 1 : 0;
                    const double x1 = Get(w, var::active_start_x), x2 = Get(w, var::active_end_x);
                    const double y1 = Get(w, var::active_start_y), y2 = Get(w, var::active_end_y);
                    // The track from the cell in front of the wall, along the way its look fires.
                    const double dir = s == game::sprite::s_dungeon_wall_b_left_2     ? 0
                                       : s == game::sprite::s_dungeon_wall_b_right_2  ? 180
                                       : s == game::sprite::s_dungeon_wall_b_bottom_2 ? 90
                                                                                      : 270;
                    // The zone's corners are not sorted: the end lies in the direction of fire, so
                    // to the left x2 is at most x1 and upward y2 is at most y1. Equal values are
                    // accepted, for a track of a single cell. Across the way both corners must
                    // agree.
                    const bool along = dir == 0 ? x2 >= x1 && y1 == y2 : dir == 180 ? x2 <= x1 && y1 == y2
                                     : dir == 90 ? y2 <= y1 && x1 == x2 : y2 >= y1 && x1 == x2;
                    // A zone that starts at 0, 0 is counted as not handed over.
                    zoned += (x1 != 0 || y1 != 0) && along ? 1 : 0;
                }
        }
        // How many crates a level gets is up to the generator, so the report says "some" and
        // compares the two counts. Requiring more than none keeps the check from passing on empty
        // levels.
        run.Report("crates = " + std::string(crates > 0 ? "some" : "none") + (shadowed == crates ? " shadowed" : " unshadowed"));
        run.Report("walls = " + std::string(walls > 0 ? "some" : "none") + (looks == walls ? " loaded" : " wrong look") +
                   (zoned == walls ? " zoned" : " unzoned"));
        // The reaper: the sweep runs while the controller is loading.
        Set(c, var::state, kLoadingState);
        gentest::Sweep(c);
        // Taken after the sweep and before the build, so that pieces and sounds counted below can
        // only come from building the level with the reaper on.
        const size_t made = run.harness.created.size(), heard = run.harness.sounds.size();
        // The same four values as in the first round of the loop above, so the artefact set in
        // setUp is the difference between the two builds.
        gentest::LevelSpec spec = gentest::Spec(41, 1, 4, 1);
        spec.setUp = [] { SetGlobal(var::artefact_reaper, 1, 0); };
        gentest::Build(c, spec);
        int32_t parts = 0, woodSounds = 0;
        for (size_t i = made; i < run.harness.created.size(); ++i) parts += run.harness.created[i].object == kWoodPart;
        for (size_t i = heard; i < run.harness.sounds.size(); ++i)
            woodSounds += run.harness.sounds[i].sound == game::sound::snd_wood_break_1 ||
                          run.harness.sounds[i].sound == game::sound::snd_wood_break_2;
        run.Report("reaper = crates " + std::to_string(gentest::Live(kWood).size()) + " shadows " +
                   std::to_string(gentest::Live(kWoodShadow).size()) + " parts " + std::to_string(parts) +
                   " sounds " + std::to_string(woodSounds));
        // The artefact is taken away and the level swept before the state is restored, so the run
        // ends without leftovers of this test.
        SetGlobal(var::artefact_reaper, 0, 0);
        gentest::Sweep(c);
        Set(c, var::state, own);
    };
    const auto lines = Lines(run.Go());
    EXPECT_EQ(lines.at("crates"), "some shadowed");
    EXPECT_EQ(lines.at("walls"), "some loaded zoned");
    EXPECT_EQ(lines.at("reaper"), "crates 0 shadows 0 parts 0 sounds 0");
}
}  // namespace env_boulders

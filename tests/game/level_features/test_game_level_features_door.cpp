// The level's doors: kind, look, lock, cover, opening, glow, shadow and the hidden door's rock, through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace level_features_door {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kShadow = game::object::o_door_shadow;
constexpr int32_t kGlowBottom = game::object::o_doors_glow_bottom;
constexpr int32_t kGlowTop = game::object::o_doors_glow_top;
constexpr int32_t kRock = game::object::o_doors_hidden_rock;
constexpr int32_t kHint = game::object::o_hidden_door_hint;
constexpr int32_t kSpark = game::object::o_hidden_door_spark;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;

// The level's rules, table by table: a door's sprite by kind (kind 5 by its
// lock), in the shop and in each area from the swamp to the rift; a shop
// entry of -1 is "by area", the shop showing the area's own look. A kind
// whose look goes by area keeps the object's own outside the six areas.
struct DoorLook {
    int32_t kind;
    int32_t locked;  // kind 5: 1 the locked row, 0 the open one; -1 every other kind
    bool byArea;
    double shop[6];
    double area[6];
};
constexpr DoorLook kDoorLooks[] = {
    {0, -1, true, {567, 568, 569, 570, 571, 572}, {0, 90, 177, 273, 361, 471}},
    {1, -1, true, {574, 575, 576, 577, 578, 579}, {1, 91, 178, 274, 362, 472}},
    {2, -1, true, {-1, -1, -1, -1, -1, -1}, {2, 92, 179, 275, 363, 473}},
    {3, -1, true, {-1, -1, -1, -1, -1, -1}, {5, 95, 182, 278, 366, 471}},
    {4, -1, true, {96, 96, 96, 96, 96, 96}, {96, 96, 96, 96, 96, 96}},
    {5, 1, true, {-1, -1, -1, -1, -1, -1}, {3, 93, 180, 276, 364, 474}},
    {5, 0, true, {-1, -1, -1, -1, -1, -1}, {4, 94, 181, 277, 365, 475}},
    {6, -1, false, {728, 728, 728, 728, 728, 728}, {728, 728, 728, 728, 728, 728}},
};
// The glows' (top, bottom) sprites by the door's kinds, in each area.
struct GlowLook {
    std::vector<int32_t> kinds;
    std::pair<double, double> area[6];
};
const GlowLook kGlowLooks[] = {
    {{3}, {{102, 103}, {189, 188}, {372, 373}, {372, 373}, {486, 487}, {486, 487}}},
    {{4}, {{284, 285}, {284, 285}, {284, 285}, {284, 285}, {284, 285}, {284, 285}}},
    {{0, 1, 2, 5, 6}, {{11, 12}, {102, 103}, {189, 188}, {284, 285}, {372, 373}, {486, 487}}},
};
// The shadow's sprite by the door's kind, in the shop (-1: by area) and in
// each area; -4 is no sprite.
struct ShadowLook {
    int32_t kind;
    bool byArea;
    double shop;
    double area[6];
};
constexpr ShadowLook kShadowLooks[] = {
    {0, true, 573, {8, 99, 185, 281, 368, 477}},      {1, true, 580, {7, 98, 184, 280, 369, 479}},
    {2, true, -1, {9, 100, 186, 282, 370, 478}},      {3, true, -1, {10, 101, 187, 283, 371, 477}},
    {4, false, 101, {101, 101, 101, 101, 101, 101}},  {5, true, -1, {8, 99, 185, 281, 368, 480}},
    {6, false, -4, {-4, -4, -4, -4, -4, -4}},
};
bool InArea(int32_t area) { return area >= 0 && area <= 5; }

// The door's look by the table; -1 where the door keeps the object's own.
double ExpectedDoor(int32_t kind, int32_t area, bool shop, bool locked) {
    for (const DoorLook& row : kDoorLooks) {
        if (row.kind != kind || (row.locked >= 0 && row.locked != int32_t(locked))) continue;
        if (!row.byArea) return row.area[0];
        if (!InArea(area)) return -1;
        return shop && row.shop[area] >= 0 ? row.shop[area] : row.area[area];
    }
    return -1;
}
// The glows' pair by the table; {-1, -1} where they keep their own.
std::pair<double, double> ExpectedGlow(int32_t kind, int32_t area) {
    if (!InArea(area)) return {-1, -1};
    for (const GlowLook& row : kGlowLooks)
        if (std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end()) return row.area[area];
    return {-1, -1};
}
// The shadow's sprite by the table; -1 where it keeps its own.
double ExpectedShadow(int32_t kind, int32_t area, bool shop) {
    for (const ShadowLook& row : kShadowLooks) {
        if (row.kind != kind) continue;
        if (!row.byArea || (shop && row.shop != -1)) return row.shop;
        return InArea(area) ? row.area[area] : -1;
    }
    return -1;
}

// A level generator standing without its Create, so that nothing is built.
CInstance* BareGenerator() {
    return Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator);
}
// A door of a kind as the generator makes it (its d_type first), with its
// shadow when asked.
CInstance* MakeDoor(CInstance* maker, CInstance* generator, double kind, double x, double y, bool shadow = false) {
    Set(generator, var::d_type, kind);
    const double id = script::BuiltinReal(maker, maker, game::builtin::instance_create_depth, x, y, -10, kDoor);
    if (shadow) script::BuiltinReal(maker, maker, game::builtin::instance_create_depth, x, y, 9, kShadow);
    return InstanceHash::Find(int32_t(id));
}
std::vector<CInstance*> Live(int32_t object) { return gentest::Live(object); }
using gametest::Whole;
bool Within(double v, double lo, double hi) { return v >= lo - 1e-9 && v <= hi + 1e-9; }

// Every kind in every area, in a level, a boss level and the shop: the
// door's look, lock and cover, its glows (none on the rift's boss level),
// its first check and its shadow.
TEST(LevelDoor, KindAreaAndShopChooseLookGlowsAndShadow) {
    gentest::GeneratorRun run;
    std::ostringstream expected;
    const int32_t areas[] = {0, 1, 2, 3, 4, 5, 7};
    for (int32_t area : areas)
        for (int32_t location : {0, 1, 2})
            for (int32_t kind = 0; kind <= 6; ++kind) {
                const bool shop = location == 2;
                const bool finalBoss = area == 5 && location == 1;
                const bool crystal = area % 2 == 1;
                double door = ExpectedDoor(kind, area, shop, true);
                auto glow = ExpectedGlow(kind, area);
                double shadow = ExpectedShadow(kind, area, shop);
                if (door < 0) door = game::sprite::s_door;  // the object's own
                if (glow.first < 0) glow = {game::sprite::s_doors_glow_top, game::sprite::s_doors_glow_bottom};
                if (shadow < 0 && shadow != -4) shadow = game::sprite::s_door_shadow;
                expected << area << " " << location << " " << kind << ": sprite " << door << " type " << kind
                         << " locked " << (kind == 5) << " old " << (kind == 5) << " hidden " << (kind == 6)
                         << " closed 1 near -1 final " << finalBoss << " glows " << (finalBoss ? 0 : 2);
                if (!finalBoss)
                    expected << " top " << glow.first << " -5000 bottom " << glow.second << " -65 alpha 0 0";
                expected << " hint " << (kind == 6 && crystal) << " shadow " << shadow << " depth -64\n";
            }
    run.body = [&run, &areas](CInstance* c) {
        CInstance* gen = BareGenerator();
        SetGlobal(var::seed, 77);
        SetGlobal(var::loop_number, 1);
        SetGlobal(var::level_number, 2);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::inv_lock_pick_set, 0, n);
        std::set<double> alarms;
        bool alarmsOk = true;
        for (int32_t area : areas)
            for (int32_t location : {0, 1, 2})
                for (int32_t kind = 0; kind <= 6; ++kind) {
                    SetGlobal(var::world_number, area);
                    SetGlobal(var::level_location, location);
                    SetGlobal(var::inv_crystal_ball, area % 2 == 1 ? 1 : 0);
                    CInstance* d = MakeDoor(c, gen, kind, 64, 48, true);
                    std::ostringstream line;
                    line << area << " " << location << " " << kind << ": sprite " << Num(d->sprite_index) << " type "
                         << Num(Get(d, var::type)) << " locked " << Num(Get(d, var::locked)) << " old "
                         << Num(Get(d, var::locked_old)) << " hidden " << Num(Get(d, var::hidden)) << " closed "
                         << Num(Get(d, var::closed)) << " near " << Num(Get(d, var::player_near_door)) << " final "
                         << Num(Get(d, var::final_boss_level)) << " glows "
                         << Live(kGlowTop).size() + Live(kGlowBottom).size();
                    CInstance* top = InstanceHash::Find(int32_t(Get(d, var::glow_top)));
                    CInstance* bottom = InstanceHash::Find(int32_t(Get(d, var::glow_bottom)));
                    if (top && bottom && top->objectIndex == kGlowTop && bottom->objectIndex == kGlowBottom)
                        line << " top " << top->sprite_index << " " << Num(top->depth) << " bottom "
                             << bottom->sprite_index << " " << Num(bottom->depth) << " alpha "
                             << Num(Get(top, var::image_alpha)) << " " << Num(Get(bottom, var::image_alpha));
                    std::vector<CInstance*> shadows = Live(kShadow);
                    line << " hint " << Live(kHint).size() << " shadow "
                         << (shadows.size() == 1 ? Num(shadows[0]->sprite_index) : "none") << " depth "
                         << Num(d->depth);
                    run.Report(line.str());
                    const double a = Get(d, var::delta_alarm, 0);
                    alarms.insert(a);
                    alarmsOk = alarmsOk && Whole(a) && Within(a, 6, 18) && Get(d, var::delta_alarms) == 1 &&
                               Get(d, var::glow_alpha) == 0 && Get(d, var::glow_appeared) == 0 &&
                               Get(d, var::glow_alpha_down) == 1 && Get(d, var::delta_image_speed) == 0;
                    for (int32_t o : {kDoor, kShadow, kGlowTop, kGlowBottom, kHint}) gentest::DestroyAll(o);
                }
        run.Report(std::string("first checks whole, 6 to 18 steps, spread: ") +
                   (alarmsOk && alarms.size() >= 8 ? "yes" : "no"));
        (void)c;
    };
    EXPECT_EQ(run.Go(), expected.str() + "first checks whole, 6 to 18 steps, spread: yes\n");
}

// Levels the real generator builds: each door it places has the look of its
// kind in the level's area, its two glows (none on the rift's boss level)
// and a shadow of its kind where the generator gives it one.
TEST(LevelDoor, DoorsOfBuiltLevelsLookAsTheirKindsAndAreas) {
    gentest::GeneratorRun run;
    const std::vector<gentest::LevelSpec> specs = {gentest::Spec(3, 1, 0, 1),    gentest::Spec(3, 1, 2, 2),
                                                   gentest::Spec(8, 2, 4, 1),    gentest::Spec(3, 1, 1, 7, 1),
                                                   gentest::Spec(3, 1, 0, 7, 1), gentest::Spec(3, 1, 5, 7, 1),
                                                   gentest::Spec(3, 1, 3, 2, 2)};
    run.body = [&run, &specs](CInstance* c) {
        for (const gentest::LevelSpec& spec : specs) {
            gentest::Build(c, spec);
            const int32_t area = int32_t(spec.area);
            const bool shop = spec.location == 2, finalBoss = area == 5 && spec.location == 1;
            std::string line = "area " + Num(spec.area) + " location " + Num(spec.location) + ":";
            int32_t wrong = 0;
            const std::vector<CInstance*> doors = Live(kDoor);
            for (CInstance* d : doors) {
                const int32_t kind = int32_t(Get(d, var::type));
                line += " " + Num(kind);
                wrong += d->sprite_index != ExpectedDoor(kind, area, shop, Get(d, var::locked) == 1);
                CInstance* top = InstanceHash::Find(int32_t(Get(d, var::glow_top)));
                CInstance* bottom = InstanceHash::Find(int32_t(Get(d, var::glow_bottom)));
                if (finalBoss) {
                    wrong += top != nullptr || bottom != nullptr;
                } else {
                    const auto glow = ExpectedGlow(kind, area);
                    wrong += !top || !bottom || top->sprite_index != glow.first || bottom->sprite_index != glow.second;
                }
            }
            for (CInstance* shadow : Live(kShadow)) {
                bool under = false;
                for (CInstance* d : doors)
                    if (d->x == shadow->x && d->y == shadow->y) {
                        under = true;
                        wrong += shadow->sprite_index != ExpectedShadow(int32_t(Get(d, var::type)), area, shop);
                    }
                wrong += !under;
            }
            run.Report(line + " glows " + Num(double(Live(kGlowTop).size() + Live(kGlowBottom).size())) +
                       " wrong " + Num(wrong));
            gentest::Sweep(c);
        }
    };
    const std::string report = run.Go();
    std::istringstream lines(report);
    size_t n = 0;
    for (std::string l; std::getline(lines, l); ++n) {
        ASSERT_LT(n, specs.size()) << report;
        const gentest::LevelSpec& spec = specs[n];
        const std::string head = "area " + Num(spec.area) + " location " + Num(spec.location) + ":";
        EXPECT_EQ(l.substr(0, head.size()), head) << l;
        // At least one door, each with its two glows but on the rift's boss level.
        const size_t glowsAt = l.find(" glows ");
        ASSERT_NE(glowsAt, std::string::npos) << l;
        const int32_t doors = int32_t(std::count(l.begin() + long(head.size()), l.begin() + long(glowsAt), ' '));
        EXPECT_GE(doors, 1) << l;
        const bool finalBoss = spec.area == 5 && spec.location == 1;
        EXPECT_EQ(l.substr(glowsAt), " glows " + std::to_string(finalBoss ? 0 : 2 * doors) + " wrong 0") << l;
    }
    EXPECT_EQ(n, specs.size()) << report;
    // The boss levels of the graveyard and the swamp lead on through area doors.
    EXPECT_NE(report.find("area 1 location 1: 3 4 "), std::string::npos) << report;
    EXPECT_NE(report.find("area 0 location 1: 3 "), std::string::npos) << report;
}

// A secret door is locked unless a player holds the lock pick set; then its
// own seeded stream (seeded from the level and its place) opens 30 in 100,
// the same ones for the same seed. Without the set the stream is not drawn.
TEST(LevelDoor, SecretLockRollsOnTheDoorsSeededStreamOnlyWithTheLockPickSet) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        CInstance* gen = BareGenerator();
        SetGlobal(var::loop_number, 2);
        SetGlobal(var::world_number, 3);
        SetGlobal(var::level_number, 4);
        SetGlobal(var::level_location, 0);
        SetGlobal(var::inv_crystal_ball, 0);
        // The door's first draw predicted on another instance seeded alike.
        const auto predict = [&](double x, double y, int32_t draws) {
            script::ScriptReal(gen, gen, game::row::InitiateGenerator, 2 * 10000 + 3 * 100 + 4 + x + y);
            double v = 0;
            for (int32_t k = 0; k < draws; ++k) v = script::ScriptReal(gen, gen, game::row::irand, 99);
            return v;
        };
        for (double seed : {5.0, 5.0, 911.0}) {
            SetGlobal(var::seed, seed);
            for (int32_t holder : {-1, 2}) {
                for (int32_t n = 0; n < 4; ++n) SetGlobal(var::inv_lock_pick_set, n == holder ? 1 : 0, n);
                std::string pattern;
                int32_t unlocked = 0, mismatches = 0, wrongLook = 0, notOld = 0;
                for (int32_t i = 0; i < 80; ++i) {
                    const double x = 32 + 16 * (i % 20), y = 32 + 32 * (i / 20);
                    CInstance* d = MakeDoor(c, gen, 5, x, y);
                    const double locked = Get(d, var::locked);
                    pattern += locked == 0 ? 'o' : '#';
                    unlocked += locked == 0;
                    notOld += Get(d, var::locked_old) != 1;
                    wrongLook += d->sprite_index != ExpectedDoor(5, 3, false, locked == 1);
                    // With the set, the roll was the stream's first draw; without,
                    // the door's first draw is still to come.
                    const double next = script::ScriptReal(d, d, game::row::irand, 99);
                    if (holder >= 0)
                        mismatches += (predict(x, y, 1) < 30) != (locked == 0) || next != predict(x, y, 2);
                    else
                        mismatches += locked != 1 || next != predict(x, y, 1);
                    for (int32_t o : {kDoor, kGlowTop, kGlowBottom}) gentest::DestroyAll(o);
                }
                run.Report("seed " + Num(seed) + " holder " + Num(holder) + ": mismatches " + Num(mismatches) +
                           " wrong look " + Num(wrongLook) + " not old " + Num(notOld) + " unlocked in range " +
                           (holder < 0 ? (unlocked == 0 ? "none" : "some")
                                       : (unlocked >= 10 && unlocked <= 40 ? "yes" : "no")) +
                           " " + pattern);
            }
        }
    };
    const std::string report = run.Go();
    std::istringstream lines(report);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    ASSERT_EQ(got.size(), 6u) << report;
    for (size_t i = 0; i < got.size(); ++i) {
        const bool held = i % 2 == 1;
        const std::string head = got[i].substr(0, got[i].rfind(' '));
        EXPECT_EQ(head, "seed " + std::string(i < 4 ? "5" : "911") + " holder " + (held ? "2" : "-1") +
                            ": mismatches 0 wrong look 0 not old 0 unlocked in range " + (held ? "yes" : "none"))
            << got[i];
    }
    // The same seed repeats its locks; another seed gives others.
    EXPECT_EQ(got[1].substr(got[1].rfind(' ')), got[3].substr(got[3].rfind(' ')));
    EXPECT_NE(got[1].substr(got[1].rfind(' ')), got[5].substr(got[5].rfind(' ')));
}

// The shop-door question: none in a room without doors, yes as soon as one
// door of kind 2 stands, in whatever order.
TEST(LevelDoor, ShopDoorQueryFindsAKindTwoDoorAnywhere) {
    gentest::GeneratorRun run;
    const std::vector<std::vector<int32_t>> cases = {{}, {0, 3, 5}, {2}, {0, 2}, {2, 0, 6}, {1, 4, 6, 0, 2}};
    run.body = [&run, &cases](CInstance* c) {
        CInstance* gen = BareGenerator();
        SetGlobal(var::world_number, 0);
        SetGlobal(var::level_location, 0);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::inv_lock_pick_set, 0, n);
        for (const auto& kinds : cases) {
            std::string line = "doors";
            double x = 32;
            for (int32_t k : kinds) {
                MakeDoor(c, gen, k, x, 64);
                x += 48;
                line += " " + Num(k);
            }
            run.Report(line + ": " + Num(script::ScriptReal(gen, c, game::row::CheckForShopDoor)));
            for (int32_t o : {kDoor, kGlowTop, kGlowBottom}) gentest::DestroyAll(o);
        }
    };
    std::string expected;
    for (const auto& kinds : cases) {
        std::string line = "doors";
        bool shop = false;
        for (int32_t k : kinds) line += " " + std::to_string(k), shop = shop || k == 2;
        expected += line + ": " + (shop ? "1" : "0") + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// A running level with doors made in it and what each of them went through.
struct DoorRun : runstatetest::LevelRun {
    struct Seen {
        std::vector<std::pair<int32_t, double>> alarmValues;  // (frame, delta_alarm[0] before its End Step)
        std::vector<int32_t> alarms;                           // frames its Alarm 0 ran
        std::vector<std::vector<double>> sounds;               // PlaySound calls made for it
        std::vector<int32_t> ends;                             // frames its animation ended
        // After each of its steps: glow_alpha, image_index, the glows' alphas.
        std::vector<std::vector<double>> glow;
    };
    std::map<int32_t, Seen> seen;  // by door id
    std::vector<std::vector<double>> newSounds;  // PlayNewSound calls: self's object, frame, ss_amp, ss_f, arguments
    std::vector<std::vector<double>> bounces;    // BounceParticlesCreate calls: the piece, then the arguments
    // Each smoke puff where its maker put it, with the maker's overrides as
    // its first step finds them (a puff drifts off and goes soon after).
    struct Puff {
        int32_t object, frame;  // the frame it was made in
        double x, y;
        double spd = -1, dir = -1;
        bool stepped = false;
    };
    std::map<int32_t, Puff> puffs;  // by id

    DoorRun() {
        auto held = dtr;
        harness.WatchEvent(game::event::o_door_Step_0, [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        harness.WatchEvent(game::event::o_LevelObject_Anim_Step_2, [this, held](CInstance* self, CInstance*) {
            SetGlobal(var::dtr, *held);
            if (!self || self->objectIndex != kDoor) return;
            Seen& s = seen[self->id];
            s.alarmValues.push_back({harness.FramesStarted() - 1, Get(self, var::delta_alarm, 0)});
            CInstance* top = InstanceHash::Find(int32_t(Get(self, var::glow_top)));
            CInstance* bottom = InstanceHash::Find(int32_t(Get(self, var::glow_bottom)));
            s.glow.push_back({Get(self, var::glow_alpha), Get(self, var::image_index),
                              top ? Get(top, var::image_alpha) : -1, bottom ? Get(bottom, var::image_alpha) : -1,
                              double(harness.FramesStarted() - 1)});
        });
        harness.WatchScript(game::row::DoorAlarm0, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) seen[self->id].alarms.push_back(harness.FramesStarted() - 1);
        });
        harness.WatchScript(game::row::DoorEnd, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) seen[self->id].ends.push_back(harness.FramesStarted() - 1);
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || self->objectIndex != kDoor) return;
            std::vector<double> call;
            for (int i = 0; i < argc; ++i) call.push_back(ScriptValue_ToReal(*args[i]));
            seen[self->id].sounds.push_back(call);
        });
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            // With the screen shake as it stands when the sound starts.
            std::vector<double> call{self ? double(self->objectIndex) : -1, double(harness.FramesStarted() - 1),
                                     GetGlobal(var::ss_amp), GetGlobal(var::ss_f)};
            for (int i = 0; i < argc; ++i) call.push_back(ScriptValue_ToReal(*args[i]));
            newSounds.push_back(call);
        });
        harness.WatchScript(game::row::BounceParticlesCreate,
                            [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (!self) return;
                                // The piece as its Create left it, then the motion's arguments.
                                std::vector<double> call{double(self->id), Get(self, var::start_x),
                                                         Get(self, var::start_y), Get(self, var::x),
                                                         Get(self, var::y), Get(self, var::image_angle),
                                                         Get(self, var::rot_speed), Get(self, var::sprite_index),
                                                         double(harness.FramesStarted() - 1)};
                                for (int i = 0; i < argc; ++i) call.push_back(ScriptValue_ToReal(*args[i]));
                                bounces.push_back(call);
                            });
        for (int32_t row : {game::event::o_smoke_Create_0, game::event::o_smoke_small_Create_0})
            harness.WatchEvent(row, [this](CInstance* self, CInstance*) {
                if (self)
                    puffs[self->id] = {self->objectIndex, harness.FramesStarted() - 1, self->x, self->y};
            });
        for (int32_t row : {game::event::o_smoke_Step_0, game::event::o_smoke_small_Step_0})
            harness.WatchEvent(row, [this](CInstance* self, CInstance*) {
                auto it = self ? puffs.find(self->id) : puffs.end();
                if (it == puffs.end() || it->second.stepped) return;
                it->second.spd = Get(self, var::smoke_spd);
                it->second.dir = Get(self, var::smoke_dir);
                it->second.stepped = true;
            });
    }
};

// What went wrong, gathered in the run and reported as one line.
struct Problems {
    std::vector<std::string> list;
    void Check(bool ok, const std::string& what) {
        if (!ok) list.push_back(what);
    }
    std::string Line(const std::string& name) const {
        std::string line = name + ":";
        if (list.empty()) return line + " ok";
        for (size_t i = 0; i < list.size() && i < 6; ++i) line += " [" + list[i] + "]";
        return line;
    }
};

// The opening checks of one door, from what the run saw of it.
void CheckOpening(Problems& p, const DoorRun::Seen& s, double d, bool opens, int32_t allowed, int32_t openedAt) {
    p.Check(!s.alarmValues.empty(), "no end steps");
    if (s.alarmValues.empty()) return;
    // The first wait 6-18 steps, each later one 6-30, all whole; a check
    // comes in the End Step in which its wait runs out at the frame time.
    const double first = s.alarmValues.front().second;
    p.Check(Whole(first) && Within(first, 6, 18), "first wait " + Num(first));
    size_t checks = 0;
    for (size_t k = 0; k < s.alarmValues.size(); ++k) {
        const auto [frame, value] = s.alarmValues[k];
        if (k > 0 && value > 0 && value > s.alarmValues[k - 1].second - d + 1e-9)
            p.Check(Whole(value) && Within(value, 6, 30), "re-armed " + Num(value) + " at " + Num(frame));
        if (value > 0 && value - d <= 1e-9) {
            p.Check(checks < s.alarms.size() && s.alarms[checks] == frame, "no check at " + Num(frame));
            ++checks;
        }
    }
    p.Check(checks == s.alarms.size(), "checks " + Num(double(checks)) + " of " + Num(double(s.alarms.size())));
    int32_t firstAllowed = -1;
    for (int32_t f : s.alarms)
        if (f >= allowed && firstAllowed < 0) firstAllowed = f;
    if (!opens) {
        p.Check(openedAt < 0, "opened");
        p.Check(s.alarms.size() > 5, "stopped checking");
        return;
    }
    p.Check(openedAt == firstAllowed, "opened at " + Num(openedAt) + " not " + Num(firstAllowed));
    p.Check(!s.alarms.empty() && s.alarms.back() == firstAllowed, "checked after opening");
    p.Check(s.ends.size() == 1, "animation ends " + Num(double(s.ends.size())));
    if (s.ends.size() != 1) return;
    // 0.4 x dtr frames a step: frame 5 is passed after 5 / (0.4 d) steps.
    const int32_t steps = s.ends[0] - openedAt;
    p.Check(std::abs(steps - 5.0 / (0.4 * d)) <= 1.5, "animation of " + Num(steps) + " steps");
}

// The glow of an opening door: frame x 0.25 until frame 4, then 1, down to
// 0.4 and back by 0.01 x dtr, the two glows alike.
void CheckGlow(Problems& p, const DoorRun::Seen& s, double d, int32_t openedAt) {
    std::vector<double> pulse;
    bool appeared = false;
    for (const std::vector<double>& g : s.glow) {
        const double alpha = g[0], frame = g[1];
        // The engine keeps an instance's alpha as a float.
        p.Check(g[2] == double(float(alpha)) && g[3] == double(float(alpha)), "glows " + Num(g[2]) + " " + Num(g[3]) + " not " + Num(alpha));
        if (g[4] < openedAt + 1) {
            p.Check(alpha == 0, "glow before opening at " + Num(g[4]));
            continue;
        }
        if (!appeared && frame < 4 - 1e-9) {
            p.Check(std::fabs(alpha - frame * 0.25) < 1e-9, "opening glow " + Num(alpha) + " at frame " + Num(frame));
            continue;
        }
        if (!appeared) p.Check(alpha == 1, "first full glow " + Num(alpha));
        appeared = true;
        pulse.push_back(alpha);
    }
    p.Check(pulse.size() > size_t(150 / d), "pulse of " + Num(double(pulse.size())) + " steps");
    // Steps between the bounds, and each step's change.
    std::vector<size_t> bounds;
    for (size_t k = 0; k < pulse.size(); ++k) {
        if (k > 0 && pulse[k] != 1 && pulse[k] != 0.4)
            p.Check(std::fabs(std::fabs(pulse[k] - pulse[k - 1]) - 0.01 * d) < 1e-9, "step " + Num(pulse[k]));
        if (std::fabs(pulse[k] - 1) < 1e-12 || std::fabs(pulse[k] - 0.4) < 1e-12) bounds.push_back(k);
    }
    p.Check(bounds.size() >= 3, "bounds " + Num(double(bounds.size())));
    for (size_t k = 1; k < bounds.size(); ++k)
        p.Check(double(bounds[k] - bounds[k - 1]) == 60 / d,
                "half pulse of " + Num(double(bounds[k] - bounds[k - 1])) + " steps");
}

// Doors in a running level: each first checks after its armed 6-18 steps and
// then every 6-30 until cleared, unlocked and uncovered; it opens once with
// one of its three sounds, animates at 0.4, holds frame 4 and puffs 2-4 smokes
// downwards; the final boss's door opens silently and clean. The glow then
// follows the frames and pulses 1 <-> 0.4 by 0.01 x dtr, drawn additively.
TEST(LevelDoor, OpensOnceAllowedThenGlowsAndPulsesAtTheFrameTime) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        DoorRun run;
        *run.dtr = d;
        constexpr int32_t kClearFrame = 40, kUnlockFrame = 70, kFrames = kUnlockFrame + 220;
        struct Made {
            std::string name;
            int32_t id;
            double x, y;
        };
        std::vector<Made> made;
        std::map<int32_t, int32_t> openedAt;  // the frame in which closed went 0, by id
        run.setUp = [&](int32_t, CInstance* c) {
            SetGlobal(var::enemies_count, 1);  // the level is not cleared by itself
            SetGlobal(var::enemies_dead, 0);
            for (int32_t n = 0; n < 4; ++n) SetGlobal(var::inv_lock_pick_set, 0, n);
            SetGlobal(var::inv_crystal_ball, 0);
            playertest::SpawnAsGenerator gen;
            const auto make = [&](const char* name, double kind, double x, double y, double area, double location) {
                SetGlobal(var::world_number, area);
                SetGlobal(var::level_location, location);
                CInstance* door = MakeDoor(c, gen.generator, kind, x, y);
                made.push_back({name, door->id, x, y});
            };
            make("next", 0, 64, 64, 1, 0);
            make("secret", 5, 128, 64, 1, 0);
            make("hidden", 6, 192, 64, 1, 0);
            make("final", 3, 256, 64, 5, 1);
            SetGlobal(var::world_number, 1);
            SetGlobal(var::level_location, 0);
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            SetGlobal(var::all_doors_open, frame >= kClearFrame ? 1 : 0);
            SetGlobal(var::enemies_count, 1);
            if (frame == kUnlockFrame)
                if (CInstance* s = InstanceHash::Find(made[1].id)) Set(s, var::locked, 0);
            for (const Made& m : made) {
                CInstance* door = InstanceHash::Find(m.id);
                if (door && Get(door, var::closed) == 0 && !openedAt.count(m.id)) openedAt[m.id] = frame - 1;
            }
            if (frame != kFrames - 1) return;
            for (const Made& m : made) {
                Problems p;
                const DoorRun::Seen& s = run.seen[m.id];
                const bool opens = m.name != "hidden", final = m.name == "final";
                const int32_t opened = openedAt.count(m.id) ? openedAt[m.id] : -1;
                CheckOpening(p, s, d, opens, m.name == "secret" ? kUnlockFrame : kClearFrame, opened);
                CInstance* door = InstanceHash::Find(m.id);
                if (opens && door) {
                    p.Check(Get(door, var::image_index) == 4 && Get(door, var::delta_image_speed) == 0,
                            "stands at " + Num(Get(door, var::image_index)));
                    if (final) {
                        p.Check(s.sounds.empty(), "final door sounded");
                    } else {
                        const bool one = s.sounds.size() == 1 && s.sounds[0].size() == 4;
                        p.Check(one && (s.sounds[0][0] == 69 || s.sounds[0][0] == 70 || s.sounds[0][0] == 71) &&
                                    s.sounds[0][1] == 12 && s.sounds[0][2] == 0 && s.sounds[0][3] == -1,
                                "sound calls " + Num(double(s.sounds.size())));
                    }
                }
                if (!opens) p.Check(s.sounds.empty(), "shut door sounded");
                // Smoke made at (x + 15, y + 15), heading 230-310, at 0.3-0.6.
                int32_t smokes = 0;
                for (const auto& [puffId, puff] : run.puffs) {
                    if (puff.object != kSmokeSmall || puff.x != float(m.x + 15) || puff.y != float(m.y + 15))
                        continue;
                    ++smokes;
                    p.Check(puff.stepped && Whole(puff.dir) && Within(puff.dir, 230, 310) &&
                                Within(puff.spd, 0.3, 0.6),
                            "smoke " + Num(puff.dir) + " " + Num(puff.spd));
                }
                if (opens && !final)
                    p.Check(smokes >= 2 && smokes <= 4, "smokes " + Num(smokes));
                else
                    p.Check(smokes == 0, "smokes " + Num(smokes));
                if (m.name == "next") CheckGlow(p, s, d, opened);
                if (final) p.Check(Get(door, var::glow_top) == 0 && Live(kGlowTop).size() == 3, "final door glows");
                run.harness.Report(p.Line(m.name));
            }
            // Each glow draws additively and leaves the blend normal.
            Problems blend;
            std::set<int32_t> glows;
            for (CInstance* g : Live(kGlowTop)) glows.insert(g->id);
            for (CInstance* g : Live(kGlowBottom)) glows.insert(g->id);
            std::map<int32_t, std::vector<std::string>> order;  // by glow, this frame's calls
            for (const gameharness::BuiltinCall& call : run.harness.gpuCalls)
                if (glows.count(call.instance) && call.frame == frame - 1) {
                    std::string text = call.function;
                    for (double n : call.numbers) text += " " + Num(n);
                    order[call.instance].push_back(text);
                }
            int32_t glowDraws = 0;
            const auto& draws = run.harness.draws;
            for (size_t k = 0; k < draws.size(); ++k) {
                if (draws[k].frame != frame - 1 || !glows.count(draws[k].instance)) continue;
                blend.Check(draws[k].function == "draw_self" && !draws[k].byEngine, "glow drew " + draws[k].function);
                ++glowDraws;
                if (k + 1 < draws.size() && !glows.count(draws[k + 1].instance))
                    blend.Check(draws[k + 1].blendMode == 0, "next draw's blend " + Num(draws[k + 1].blendMode));
            }
            blend.Check(glowDraws == int32_t(glows.size()), "glow draws " + Num(glowDraws));
            for (int32_t g : glows)
                blend.Check(order[g] == std::vector<std::string>{"gpu_set_blendmode_ext 5 2", "gpu_set_blendmode 0"},
                            "gpu calls of " + Num(g) + ": " + Num(double(order[g].size())));
            run.harness.Report(blend.Line("blend"));
        };
        EXPECT_EQ(run.Run(kFrames), "next: ok\nsecret: ok\nhidden: ok\nfinal: ok\nblend: ok\n");
    }
}

// A hidden door's uncovering, in two areas, once its rock is shot away (its
// hidden cleared): the area's door, twelve rock pieces and 7-9 smokes about
// (x + 15, y + 12), the shake and sound 75, and every spark and hint gone;
// a door still hidden keeps its rock. The pieces fly downwards, spin 4-10
// either way at the frame time, wear their area's rubble (the swamp's
// outside the six areas) and stand still in a pause.
TEST(LevelDoor, UncoveringBurstsTheRockAndClearsSparksAndHints) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        DoorRun run;
        *run.dtr = d;
        struct Case {
            std::string name;
            double area;
            int32_t frame;  // the frame whose step finds it uncovered; -1: never
            double sprite;  // the area's door
            std::vector<double> rubble;
            int32_t id = -4;
        };
        std::vector<Case> cases = {{"swamp", 0, 10, game::sprite::s_swamp_door_hidden_uncovered, {17, 18, 19, 20, 21}},
                                   {"lake", 3, 20, game::sprite::s_driedoutlake_door_hidden_uncovered, {286, 287, 288, 289, 290}},
                                   {"rift", 5, 26, game::sprite::s_rift_door_hidden_uncovered, {481, 482, 483, 484, 485}},
                                   {"covered", 1, -1, game::sprite::s_door_create_covered, {}}};
        constexpr int32_t kPause = 40, kLoose = 60, kFrames = 70;
        std::vector<int32_t> looseRocks;
        std::map<int32_t, std::vector<double>> atPause;  // rock id -> x, y, image_angle, image_xscale
        run.setUp = [&](int32_t, CInstance* c) {
            SetGlobal(var::enemies_count, 1);
            SetGlobal(var::enemies_dead, 0);
            SetGlobal(var::all_doors_open, 0);
            for (int32_t n = 0; n < 4; ++n) SetGlobal(var::inv_lock_pick_set, 0, n);
            SetGlobal(var::inv_crystal_ball, 1);
            playertest::SpawnAsGenerator gen;
            double x = 64;
            for (Case& k : cases) {
                SetGlobal(var::world_number, k.area);
                SetGlobal(var::level_location, 0);
                k.id = MakeDoor(c, gen.generator, 6, x, 64)->id;
                x += 96;
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            SetGlobal(var::enemies_count, 1);
            SetGlobal(var::all_doors_open, 0);
            SetGlobal(var::paused, frame >= kPause && frame < kPause + 5 ? 1 : 0);
            for (const Case& k : cases) {
                if (frame != k.frame) continue;
                SetGlobal(var::world_number, k.area);
                for (int32_t n = 0; n < 2; ++n)
                    script::BuiltinReal(c, c, game::builtin::instance_create_depth, 10 + 20 * n, 200, 0, kSpark);
                if (CInstance* door = InstanceHash::Find(k.id)) Set(door, var::hidden, 0);
            }
            if (frame == kLoose) {
                // Pieces made outside the six areas, and in the dungeon.
                for (int32_t n = 0; n < 12; ++n) {
                    SetGlobal(var::world_number, n < 6 ? 7 : 4);
                    looseRocks.push_back(int32_t(
                        script::BuiltinReal(c, c, game::builtin::instance_create_depth, 300, 200, 0, kRock)));
                }
            }
            if (frame == kPause || frame == kPause + 5 || frame == kPause + 6) {
                Problems p;
                for (CInstance* rock : Live(kRock)) {
                    const std::vector<double> now{rock->x, rock->y, Get(rock, var::image_angle),
                                                  Get(rock, var::rot_speed)};
                    if (frame == kPause) atPause[rock->id] = now;
                    if (frame == kPause + 5) p.Check(atPause[rock->id] == now, "moved in the pause");
                    if (frame == kPause + 6)
                        p.Check(std::fabs(now[2] - atPause[rock->id][2] - now[3] * d) < 1e-6,
                                "spun " + Num(now[2] - atPause[rock->id][2]));
                }
                p.Check(atPause.size() == 36, "pieces at the pause " + Num(double(atPause.size())));
                run.harness.Report(p.Line("pause " + Num(frame - kPause)));
            }
            if (frame != kFrames - 1) return;
            std::set<double> spins;
            for (Case& k : cases) {
                Problems p;
                CInstance* door = InstanceHash::Find(k.id);
                if (!door) continue;
                const double px = door->x + 15, py = door->y + 12;
                p.Check(door->sprite_index == k.sprite, "sprite " + Num(door->sprite_index));
                p.Check(Get(door, var::closed) == 1 && Get(door, var::hidden) == (k.frame < 0 ? 1 : 0),
                        "closed/hidden changed");
                int32_t pieces = 0;
                for (const std::vector<double>& b : run.bounces) {
                    if (b[1] != px || b[2] != py - 10) continue;
                    ++pieces;
                    const double x = b[3], y = b[4], angle = b[5], rot = b[6], sprite = b[7];
                    p.Check(b[8] == k.frame, "piece made at " + Num(b[8]));
                    p.Check(Within(x - px, -12, 12) && Within(y - py, -8, 8), "piece at " + Num(x) + "," + Num(y));
                    p.Check(Whole(angle) && Within(angle, 0, 359), "angle " + Num(angle));
                    p.Check(Whole(rot) && Within(std::fabs(rot), 4, 10), "spin " + Num(rot));
                    spins.insert(rot > 0 ? 1 : -1);
                    p.Check(std::count(k.rubble.begin(), k.rubble.end(), sprite) == 1, "rubble " + Num(sprite));
                    p.Check(b.size() == 17, "motion arguments " + Num(double(b.size()) - 9));
                    if (b.size() != 17) continue;
                    const double dir = Call(door, "point_direction", {b[1], b[2], x, y});
                    p.Check(std::fabs(b[9] - dir) < 1e-9 && b[9] > 180 && b[9] < 360, "heading " + Num(b[9]));
                    p.Check(Within(b[10], 0.5, 1.1) && b[11] == 2 && b[12] == 35 && Within(b[13], 0.87, 0.9) &&
                                Within(b[14], 1.08, 1.12) && b[15] == 0 && b[16] == 0.03,
                            "motion " + Num(b[10]) + " " + Num(b[13]) + " " + Num(b[14]));
                }
                p.Check(pieces == (k.frame < 0 ? 0 : 12), "pieces " + Num(pieces));
                int32_t smokes = 0;
                for (const auto& [puffId, puff] : run.puffs) {
                    if (puff.object != game::object::o_smoke || puff.frame != k.frame) continue;
                    ++smokes;
                    p.Check(puff.stepped && Within(puff.x - px, -8, 8) && Within(puff.y - py, -4, 4) &&
                                Within(puff.spd, 0.3, 0.6),
                            "smoke at " + Num(puff.x) + "," + Num(puff.y));
                }
                if (k.frame >= 0) p.Check(smokes >= 7 && smokes <= 9, "smokes " + Num(smokes));
                int32_t sounds = 0;
                for (const std::vector<double>& s : run.newSounds)
                    if (s[0] == kDoor && s[1] == k.frame) {
                        ++sounds;
                        p.Check(s.size() == 7 && s[2] == 4 && s[3] == 0.2 && s[4] == 75 && s[5] == 16 && s[6] == -1,
                                "sound call");
                    }
                p.Check(sounds == (k.frame < 0 ? 0 : 1), "sounds " + Num(sounds));
                run.harness.Report(p.Line(k.name));
            }
            Problems loose;
            for (int32_t id : looseRocks) {
                CInstance* rock = InstanceHash::Find(id);
                if (!rock) continue;
                const bool outside = id == looseRocks[0] || id <= looseRocks[5];
                const double first = outside ? 17 : 374;
                loose.Check(Within(rock->sprite_index, first, first + 4), "rubble " + Num(rock->sprite_index));
                spins.insert(Get(rock, var::rot_speed) > 0 ? 1 : -1);
            }
            loose.Check(spins.size() == 2, "one way of spinning");
            run.harness.Report(loose.Line("loose"));
            run.harness.Report("sparks " + Num(double(Live(kSpark).size())) + " hints " +
                               Num(double(Live(kHint).size())));
        };
        EXPECT_EQ(run.Run(kFrames),
                  "pause 0: ok\npause 5: ok\npause 6: ok\nswamp: ok\nlake: ok\nrift: ok\ncovered: ok\nloose: ok\n"
                  "sparks 0 hints 0\n");
    }
}

}  // namespace level_features_door

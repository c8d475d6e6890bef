// The hatch that lets the heroes out, the area columns, the golden skull room and the free-enemies trigger, through the real start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace level_features_hatch {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kHatch = game::object::o_hatch, kHatchLight = game::object::o_hatch_light,
                  kSmoke = game::object::o_smoke, kFreeEnemies = game::object::o_free_enemies,
                  kMarker = game::object::o_player_marker;
constexpr int32_t kSkullCentre = game::object::o_goldenskull_center, kSkull = game::object::o_goldenskull,
                  kSkullGround = game::object::o_goldenskull_ground, kSkullWall = game::object::o_goldenskull_wall;
constexpr double kSecond = 60;  // qf_speed
constexpr double kDieState = game::row::PlayerDieState;
constexpr double kHatchX = 200, kHatchY = 120;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", std::round(d * 10000) / 10000 + 0.0);
    return text;
}

double Make(CInstance* c, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
using gametest::Find;
int32_t Frame(const gameharness::GameHarness& h) { return h.FramesStarted() - 1; }

// --- The hatch's timetable --------------------------------------------------

struct HatchCase {
    const char* name;
    std::vector<int32_t> slots;
    double world = 0, location = 0;
    int32_t dying = -1;         // a slot whose hero is in its die state
    int32_t openFromOutside = 0;  // the frame another object sets the hatch's first timer (rift boss level)
};

// One hero's way out, as seen frame by frame.
struct HeroSeen {
    int32_t released = -1, landed = -1, ready = -1;
    double marker = -1;
    std::vector<double> rise, fall;  // the drops of y per step while rising, falling
    double lastY = 0, lastFrame = -1;
    bool first = false;
};

// What the run reports, as the lines of the report.
std::string RunHatch(const HatchCase& c, int32_t frames) {
    runstatetest::LevelRun run;
    run.level.slots = c.slots;
    run.level.players = int32_t(c.slots.size());
    auto hatch = std::make_shared<double>(-1);
    auto events = std::make_shared<std::vector<std::pair<std::string, int32_t>>>();
    auto heroes = std::make_shared<std::map<int32_t, HeroSeen>>();
    auto freeAt = std::make_shared<int32_t>(-1);
    gameharness::GameHarness& h = run.harness;
    // The players step before the controller: they too get the run's dtr.
    h.WatchEvent(game::event::o_Player_Step_0, [held = run.dtr](CInstance*, CInstance*) {
        script::SetGlobal(var::dtr, *held);
    });
    const auto note = [&h, events](const char* what) {
        return [&h, events, what](CInstance*, CInstance*, int, ScriptValue**) { events->push_back({what, Frame(h)}); };
    };
    h.WatchScript(game::row::HatchAlarm0, note("open"));
    h.WatchScript(game::row::HatchAlarm1, note("close"));
    h.WatchScript(game::row::HatchAlarm2, note("release"));
    h.WatchScript(game::row::HatchEnd, [&h, events](CInstance* self, CInstance*, int, ScriptValue**) {
        const bool open = script::Eq(script::Get(self, var::sprite_index), script::Get(self, var::open_sprite));
        events->push_back({open ? "opened" : "closed", Frame(h)});
    });
    run.setUp = [&c, hatch, heroes](int32_t, CInstance* ctl) {
        using namespace script;
        SetGlobal(var::world_number, c.world);
        SetGlobal(var::level_location, c.location);
        SetGlobal(var::free_enemies, 0);
        // What the run's inventory reset leaves: no cloak, no paranoia artefact.
        SetGlobal(var::inv_cloak, 0);
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefact_paranoia, 0, n);
        *hatch = Make(ctl, kHatchX, kHatchY, 9, kHatch);
        for (int32_t slot : c.slots) {
            CInstance* p = playertest::PlayerInSlot(slot);
            if (!p) continue;
            // Where the level's spawning puts the heroes: by the hatch.
            Set(p, var::x, kHatchX + 8);
            Set(p, var::y, kHatchY + 4);
            // A hero with lives walks in the move state; the dying one is down.
            const bool dying = slot == c.dying;
            Set(p, var::state, dying ? kDieState : double(game::row::PlayerMoveState));
            Set(p, var::player_dead, dying ? 1 : 0);
            (*heroes)[slot].marker = Get(p, var::player_marker);
            (*heroes)[slot].lastY = kHatchY + 4;
        }
    };
    run.beforeStep = [&c, &h, hatch, heroes, freeAt, events, frames](int32_t frame, CInstance*) {
        using namespace script;
        if (c.openFromOutside && frame == c.openFromOutside)
            if (CInstance* t = Find(*hatch)) Set(t, var::delta_alarm, 1, 0);
        if (*freeAt < 0 && Eq(GetGlobal(var::free_enemies), 1)) *freeAt = frame - 1;
        for (auto& [slot, seen] : *heroes) {
            CInstance* p = playertest::PlayerInSlot(slot);
            if (!p) continue;
            const double y = Get(p, var::y);
            if (seen.released < 0 && Eq(Get(p, var::player_appear), 1)) seen.released = frame - 1;
            if (seen.first && seen.landed < 0) {
                const double image = Get(p, var::image_index);
                // This frame's drop, by the frame the step moved in.
                if (Eq(seen.lastFrame, 1)) seen.rise.push_back(seen.lastY - y);
                if (Eq(seen.lastFrame, 2) && !Eq(image, 3)) seen.fall.push_back(y - seen.lastY);
                seen.lastFrame = image;
            }
            if (!seen.first && Eq(Get(p, var::player_appear_first_time), 1)) {
                seen.first = true;
                seen.lastFrame = Get(p, var::image_index);
            }
            if (seen.landed < 0 && Eq(Get(p, var::jump_hatch_over), 1)) {
                seen.landed = frame - 1;
                seen.fall.push_back(y - seen.lastY);  // the last step lands exactly
                seen.lastFrame = -1;
            }
            if (seen.ready < 0 && Eq(Get(p, var::player_ready_to_fight), 1)) seen.ready = frame - 1;
            seen.lastY = y;
        }
        if (frame != frames - 1) return;
        // The report, from what the run saw.
        std::map<std::string, std::vector<int32_t>> at;
        for (auto& [what, f] : *events) at[what].push_back(f);
        auto first = [&at](const char* what) { return at[what].empty() ? -1000 : at[what].front(); };
        std::string line = "open after " + std::to_string(first("open") - 3 + 1);
        h.Report(line);
        const int32_t opened = first("opened");
        const std::vector<int32_t>& releases = at["release"];
        std::string r = "releases";
        for (size_t i = 0; i < releases.size(); ++i)
            r += " " + std::to_string(releases[i] - (i == 0 ? opened - 1 : releases[i - 1]));
        h.Report(r);
        h.Report("close after " + std::to_string(first("close") - (releases.empty() ? -1000 : releases.back())));
        h.Report("closed " + std::to_string(at["closed"].size()));
        std::string sounds = "sounds";
        for (const gameharness::SoundStart& s : h.sounds) {
            if (s.sound == game::sound::snd_hatch_open)
                sounds += s.frame == first("open") ? " open@open" : " open@" + std::to_string(s.frame);
            if (s.sound == game::sound::snd_hatch_close)
                sounds += s.frame == first("close") ? " close@close" : " close@" + std::to_string(s.frame);
        }
        h.Report(sounds);
        std::string smoke = "smoke";
        for (int32_t f : releases) {
            int32_t n = 0;
            for (const gameharness::InstanceRecord& rec : h.created)
                if (rec.object == kSmoke && rec.frame == f) ++n;
            smoke += n >= 4 && n <= 6 ? " 4-6" : " " + std::to_string(n);
        }
        h.Report(smoke);
        CInstance* t = Find(*hatch);
        if (!t) return;
        bool glowGone = false;
        for (const gameharness::InstanceRecord& rec : h.destroyed)
            if (rec.object == kHatchLight && rec.frame == first("closed")) glowGone = true;
        h.Report("hatch sprite " + Num(Get(t, var::sprite_index)) + " frame " + Num(Get(t, var::image_index)) +
                 " glow gone at closed " + (glowGone ? "yes" : "no"));
        h.Report("left place " + Num(Get(t, var::player_left_place_x) - kHatchX) + " " +
                 Num(Get(t, var::player_left_place_y) - kHatchY) + " right place " +
                 Num(Get(t, var::player_right_place_x) - kHatchX) + " " +
                 Num(Get(t, var::player_right_place_y) - kHatchY));
        for (auto& [slot, seen] : *heroes) {
            CInstance* p = playertest::PlayerInSlot(slot);
            if (!p) continue;
            std::string who = "slot " + std::to_string(slot) + " place ";
            const double px = Get(p, var::player_appear_place_x), py = Get(p, var::player_appear_place_y);
            if (slot == c.dying)
                who += Num(px) + " " + Num(py);
            else if (Eq(px, 0) && Eq(py, 0))
                who += "none";
            else
                who += Num(px - kHatchX) + " " + Num(py - kHatchY);
            int32_t order = -1;
            for (size_t i = 0; i < releases.size(); ++i)
                if (releases[i] == seen.released) order = int32_t(i);
            who += " out " + (seen.released < 0 ? std::string("never") : std::to_string(order));
            bool markerGone = false;
            for (const gameharness::InstanceRecord& rec : h.destroyed)
                if (rec.object == kMarker && rec.id == int32_t(seen.marker) && rec.frame == first("open"))
                    markerGone = true;
            who += markerGone ? " marker gone" : " marker kept";
            if (seen.released >= 0) {
                who += " rise";
                for (size_t i = 0; i < seen.rise.size() && i < 3; ++i) who += " " + F(seen.rise[i]);
                who += " fall";
                for (size_t i = 0; i < seen.fall.size() && i < 3; ++i) who += " " + F(seen.fall[i]);
                who += " landed on " + F(Get(p, var::y) - py) + " ready after " +
                       std::to_string(seen.ready - seen.landed + 1);
            }
            h.Report(who);
        }
        int32_t trigger = -1;
        for (const gameharness::InstanceRecord& rec : h.created)
            if (rec.object == kFreeEnemies && trigger < 0) trigger = rec.frame;
        int32_t firstReady = -1;
        for (auto& [slot, seen] : *heroes)
            if (seen.ready >= 0 && (firstReady < 0 || seen.ready < firstReady)) firstReady = seen.ready;
        if (firstReady >= 0)
            h.Report("trigger at first ready " + std::string(trigger == firstReady ? "yes" : "no") + " free after " +
                     std::to_string(*freeAt - firstReady));
    };
    return run.Run(frames);
}

// The report a case must give, from the timetable: one second shut, the
// opening animation, half a second open, a tenth of a second between two
// heroes, three tenths until it closes.
std::vector<std::string> Expected(const HatchCase& c) {
    std::vector<std::string> out;
    // An alarm armed before a frame's End Step runs out in its n-th End Step;
    // one an Alarm event re-arms counts from the next End Step on.
    out.push_back("open after " + std::to_string(int32_t(kSecond)));
    std::vector<int32_t> placed;
    for (int32_t slot : c.slots)
        if (placed.size() < 2) placed.push_back(slot);
    const int32_t half = int32_t(std::round(kSecond * 0.5)), tenth = int32_t(std::round(kSecond * 0.1));
    const int32_t closing = int32_t(std::round(kSecond * 0.3));
    // The animation end arms the first release within its frame, before the End Step.
    out.push_back(placed.size() > 1 ? "releases " + std::to_string(half) + " " + std::to_string(tenth)
                                    : "releases " + std::to_string(half));
    out.push_back("close after " + std::to_string(closing));
    out.push_back("closed 1");
    out.push_back("sounds open@open close@close");
    out.push_back(placed.size() > 1 ? "smoke 4-6 0" : "smoke 4-6");
    return out;
}

TEST(HatchTimetable, OpensReleasesAndClosesForNoneToThreeHeroesAndTheSpecialLevels) {
    const HatchCase cases[] = {
        {"no hero", {}},
        {"one hero", {0}},
        {"two heroes", {0, 1}},
        {"three heroes", {0, 1, 2}},
        {"slots 1 and 3 in a boss level of the dungeon", {1, 3}, 4, 1},
        {"shop, slot 1 dying", {0, 1}, 2, 2, 1},
        {"one dying hero", {2}, 0, 0, 2},
        {"rift boss level", {0}, 5, 1, -1, 150},
    };
    for (const HatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t frames = c.openFromOutside ? 330 : 240;
        const std::vector<std::string> seen = Lines(RunHatch(c, frames));
        ASSERT_GE(seen.size(), 8u) << ::testing::PrintToString(seen);
        std::vector<std::string> want = Expected(c);
        // The rift's boss level opens in the End Step of the frame its timer is set in.
        if (c.openFromOutside) want[0] = "open after " + std::to_string(c.openFromOutside - 3 + 1);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(seen[i], want[i]);
        // The hatch ends shut, on the last frame of its closing sprite.
        const double closeSprite = c.location == 2 ? 582 : std::vector<double>{23, 115, 199, 300, 384, 500}[size_t(c.world)];
        EXPECT_EQ(seen[6], "hatch sprite " + Num(closeSprite) + " frame 4 glow gone at closed yes");
        const bool sideA = seen[7] == "left place -8 2 right place 24 2";
        const bool sideB = seen[7] == "left place 24 2 right place -8 2";
        EXPECT_TRUE(sideA || sideB) << seen[7];
        const std::string left = sideA ? "-8 2" : "24 2", right = sideA ? "24 2" : "-8 2";
        // The lowest two occupied slots get the left, then the right place, and come out in that order.
        std::vector<std::string> heroes;
        int32_t given = 0;
        for (int32_t slot : c.slots) {
            std::string line = "slot " + std::to_string(slot) + " place ";
            const bool placed = given < 2;
            if (slot == c.dying)
                line += "292 198";
            else
                line += placed ? (given == 0 ? left : right) : "none";
            line += " out " + (placed ? std::to_string(given) : std::string("never"));
            const bool markerGone = c.slots.size() < 2 || (c.location == 2 && slot == c.dying);
            line += markerGone ? " marker gone" : " marker kept";
            if (placed) {
                // Rise from 6 (10 for a dead hero) slowing by 0.8 a step; fall from 0.1 growing by 1.3 a step.
                const double v = slot == c.dying ? 10 : 6;
                line += " rise " + F(v) + " " + F(v * 0.8) + " " + F(v * 0.8 * 0.8);
                line += " fall " + F(0.1) + " " + F(0.1 * 1.3) + " " + F(0.1 * 1.3 * 1.3);
                line += " landed on " + F(0) + " ready after " + std::to_string(int32_t(std::round(kSecond * 0.1)));
            }
            heroes.push_back(line);
            ++given;
        }
        for (size_t i = 0; i < heroes.size(); ++i) {
            ASSERT_LT(8 + i, seen.size());
            EXPECT_EQ(seen[8 + i], heroes[i]);
        }
        // The first hero ready makes the trigger that frees the enemies a second later
        // (at once in a boss level or the shop).
        if (!c.slots.empty()) {
            ASSERT_EQ(seen.size(), 9 + heroes.size());
            const bool atOnce = c.location == 1 || c.location == 2;
            const std::string trigger = c.location == 2 ? "no" : "yes";
            // The trigger is made in an End Step: its second counts from the next one.
            EXPECT_EQ(seen.back(), "trigger at first ready " + trigger + " free after " +
                                       (atOnce ? std::string("0") : std::to_string(int32_t(kSecond))));
        }
    }
}


// --- The hatch's looks by area and kind of level ------------------------------

// Every area in an ordinary level, a boss level and the shop: the four
// sprites, the glow on it (one frame the same as the hatch's, above it) and
// its first timer.
TEST(HatchLooks, EachAreaAndTheShopDressTheHatchAndOnlyTheRiftBossLevelWaits) {
    // open, close, open glow, close glow
    const double table[6][4] = {{22, 23, 24, 25},     {114, 115, 116, 117}, {198, 199, 200, 201},
                                {299, 300, 301, 302}, {383, 384, 385, 386}, {499, 500, 501, 502}};
    runstatetest::LevelRun run;
    run.level.players = 0;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        for (int32_t world = 0; world < 6; ++world) {
            for (double location : {0.0, 1.0, 2.0}) {
                SetGlobal(var::world_number, world);
                SetGlobal(var::level_location, location);
                const double y = 40 + 20 * world;
                CInstance* t = Find(Make(c, 100, y, 9, kHatch));
                if (!t) continue;
                CInstance* glow = Find(Get(t, var::hatch_light));
                std::string line = Num(world) + " " + Num(location) + ": " + Num(Get(t, var::open_sprite)) + " " +
                                   Num(Get(t, var::close_sprite)) + " " + Num(Get(t, var::open_light_sprite)) + " " +
                                   Num(Get(t, var::close_light_sprite)) + " shows " + Num(Get(t, var::sprite_index)) +
                                   " still " + Num(Get(t, var::delta_image_speed)) + " timer " +
                                   Num(Get(t, var::delta_alarm, 0)) + " alarms " + Num(Get(t, var::delta_alarms));
                if (glow)
                    line += " glow " + Num(Get(glow, var::sprite_index)) + " above " +
                            Num(-Get(glow, var::depth) - y) + " at " + Num(Get(glow, var::x) - 100) + " " +
                            Num(Get(glow, var::y) - y) + " still " + Num(Get(glow, var::delta_image_speed));
                run.harness.Report(line);
                BuiltinReal(c, c, builtin::instance_destroy, Get(t, var::hatch_light));
                BuiltinReal(c, c, builtin::instance_destroy, t->id);
            }
        }
    };
    std::string want;
    for (int32_t world = 0; world < 6; ++world) {
        for (int32_t location = 0; location < 3; ++location) {
            const double open = location == 2 ? 581 : table[world][0], close = location == 2 ? 582 : table[world][1];
            const bool waits = world == 5 && location == 1;
            want += std::to_string(world) + " " + std::to_string(location) + ": " + Num(open) + " " + Num(close) + " " +
                    Num(table[world][2]) + " " + Num(table[world][3]) + " shows " + Num(open) + " still 0 timer " +
                    (waits ? "0" : Num(kSecond)) + " alarms 3 glow " + Num(table[world][2]) + " above 16 at 0 0 still 0\n";
        }
    }
    EXPECT_EQ(run.Run(5), want);
}

// The glow copies the hatch's frame in every step that is not paused, and
// draws itself additively; the hatch's own timer stands still in a pause.
TEST(HatchLooks, TheGlowFollowsTheHatchsFrameAndAPauseHoldsBoth) {
    runstatetest::LevelRun run;
    run.level.players = 0;
    auto hatch = std::make_shared<double>(-1);
    run.setUp = [hatch](int32_t, CInstance* c) {
        script::SetGlobal(var::world_number, 0);
        script::SetGlobal(var::level_location, 0);
        *hatch = Make(c, 100, 100, 9, kHatch);
    };
    // Paused from frame 10 to 39: the opening comes 30 frames later than it would.
    constexpr int32_t kPauseFrom = 10, kPauseTo = 39;
    auto opened = std::make_shared<int32_t>(-1);
    run.harness.WatchScript(game::row::HatchAlarm0, [&run, opened](CInstance*, CInstance*, int, ScriptValue**) {
        *opened = Frame(run.harness);
    });
    run.beforeStep = [&run, hatch, opened](int32_t frame, CInstance*) {
        using namespace script;
        SetGlobal(var::paused, frame >= kPauseFrom && frame <= kPauseTo ? 1 : 0);
        CInstance* t = Find(*hatch);
        if (!t) return;
        CInstance* glow = Find(Get(t, var::hatch_light));
        // Frames of the opening, seen before the hatch's step copies them.
        if (*opened >= 0 && frame > *opened + 2 && frame < *opened + 8 && glow)
            run.harness.Report("frame " + F(Get(t, var::image_index)) + " glow " + F(Get(glow, var::image_index)));
        if (frame == 110) {
            run.harness.Report("opened after " + std::to_string(*opened - 3 + 1));
            int32_t additive = 0, normal = 0, drawn = 0;
            for (const gameharness::BuiltinCall& g : run.harness.gpuCalls) {
                if (!glow || g.instance != glow->id) continue;
                if (g.function == "gpu_set_blendmode_ext" && g.numbers == std::vector<double>{5, 2}) ++additive;
                if (g.function == "gpu_set_blendmode" && g.numbers == std::vector<double>{0}) ++normal;
            }
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (glow && d.instance == glow->id && d.function == "draw_self") ++drawn;
            run.harness.Report("blend pairs " +
                               std::string(drawn > 50 && additive == drawn && normal == drawn ? "every draw" : "no") +
                               " " + std::to_string(additive) + " " + std::to_string(normal) + " " + std::to_string(drawn));
        }
    };
    const std::vector<std::string> seen = Lines(run.Run(111));
    ASSERT_EQ(seen.size(), 7u) << ::testing::PrintToString(seen);
    // The glow took the hatch's frame in its step; both moved on by the same animation since.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(seen[i].substr(6, 6), seen[i].substr(18, 6)) << seen[i];
    EXPECT_NE(seen[0], seen[4]);
    EXPECT_EQ(seen[5], "opened after " + std::to_string(int32_t(kSecond) + kPauseTo - kPauseFrom + 1));
    EXPECT_EQ(seen[6].substr(0, 23), "blend pairs every draw ");
}

// --- The door exit jump ---------------------------------------------------------

// Three players caught by one door: left of it, on its centre line and right
// of it, at three heights. Each waits a tenth of a second unpulled, rises from
// 6.65 slowing by 0.8 a step, falls from 0.1 growing by 1.3 onto the door's
// floor and vanishes there once, which starts the next level's loading.
TEST(DoorExitJump, APlayerCaughtByTheDoorJumpsIntoItAndTheLoadingStarts) {
    constexpr double kDoorX = 300, kDoorY = 100;
    const struct {
        double x, y;
    } starts[] = {{250, 110}, {kDoorX + 16, 100}, {380, 90}};
    runstatetest::LevelRun run;
    run.level.players = 3;
    run.harness.WatchEvent(game::event::o_Player_Step_0, [held = run.dtr](CInstance*, CInstance*) {
        script::SetGlobal(var::dtr, *held);
    });
    struct Seen {
        double firstX = -1;
        bool pulledEarly = false;
        int32_t firstStep = -1, landed = -1;
        std::vector<double> rise, fall;
        double lastY = 0, lastFrame = -1, onFloor = 0;
    };
    auto seen = std::make_shared<std::vector<Seen>>(3);
    // The running level would load the next one at once: what the landing
    // asked for is noted and taken back before the game state sees it.
    auto asked = std::make_shared<int32_t>(0);
    // The jump's sound asked for, and the shake in force when the door's sound is.
    auto jumpSounds = std::make_shared<std::vector<int32_t>>();
    auto shakes = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::PlayNewSound, [&run, jumpSounds](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc > 0 && ScriptValue_ToReal(*args[0]) == 173) jumpSounds->push_back(Frame(run.harness));
    });
    run.harness.WatchScript(game::row::PlaySound, [shakes](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || self->objectIndex != playertest::kPlayer || argc < 1) return;
        if (ScriptValue_ToReal(*args[0]) != script::Get(self, var::sound_enter_through_door)) return;
        shakes->push_back(Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f)));
    });
    run.harness.WatchScript(game::row::GameState, [asked](CInstance*, CInstance*, int, ScriptValue**) {
        if (script::Eq(script::GetGlobal(var::start_load_next), 1)) ++*asked;
        script::SetGlobal(var::start_load_next, 0);
    });
    run.setUp = [&run, &starts](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::start_load_next, 0);
        const double door = playertest::MakeDoor(c, kDoorX, kDoorY);
        for (int32_t k = 0; k < 3; ++k) {
            CInstance* p = run.PlayerIn(k);
            if (!p) continue;
            Set(p, var::x, starts[k].x);
            Set(p, var::y, starts[k].y);
            Set(p, var::state, double(game::row::PlayerMoveState));
            Set(p, var::player_ready_to_fight, 1);
            Set(p, var::jump_in_door, 1);
            Set(p, var::door_number, door);
            Set(p, var::player_alpha, k == 1 ? 0.5 : 1);
        }
    };
    run.beforeStep = [&run, seen, asked, jumpSounds, shakes](int32_t frame, CInstance*) {
        using namespace script;
        for (int32_t k = 0; k < 3; ++k) {
            CInstance* p = run.PlayerIn(k);
            if (!p) continue;
            Seen& s = (*seen)[size_t(k)];
            const double y = Get(p, var::y), image = Get(p, var::image_index);
            if (s.firstStep < 0 && Eq(Get(p, var::first_on_jump_in_door), 1)) {
                s.firstStep = frame - 1;
                s.firstX = Get(p, var::x);
            } else if (s.firstStep >= 0 && s.landed < 0) {
                if (Eq(s.lastFrame, 0) && Eq(image, 0) && !Eq(Get(p, var::x), s.firstX)) s.pulledEarly = true;
                if (Eq(s.lastFrame, 1) && Eq(image, 1)) s.rise.push_back(s.lastY - y);
                if (Eq(s.lastFrame, 2)) s.fall.push_back(y - s.lastY);
            }
            if (s.landed < 0 && Eq(Get(p, var::jump_over), 1)) {
                s.landed = frame - 1;
                s.onFloor = y;
            }
            s.lastFrame = image;
            s.lastY = y;
        }
        if (frame != 150) return;
        for (int32_t k = 0; k < 3; ++k) {
            CInstance* p = run.PlayerIn(k);
            if (!p) continue;
            Seen& s = (*seen)[size_t(k)];
            // Players landing in one frame share its puffs.
            int32_t smoke = 0, landers = 0;
            for (const gameharness::InstanceRecord& rec : run.harness.created)
                if (rec.object == kSmoke && rec.frame == s.landed) ++smoke;
            for (const Seen& o : *seen) landers += o.landed == s.landed ? 1 : 0;
            std::string line = "face " + Num(Get(p, var::image_xscale)) + " waited " +
                               (s.pulledEarly ? "pulled" : "still") + " rise";
            for (size_t i = 0; i < 3 && i < s.rise.size(); ++i) line += " " + F(s.rise[i]);
            line += " fall";
            for (size_t i = 0; i < 3 && i < s.fall.size(); ++i) line += " " + F(s.fall[i]);
            line += " on floor " + F(s.onFloor - (kDoorY + 16)) + " visible " + Num(Get(p, var::visible)) +
                    " idle " + (Eq(Get(p, var::sprite_index), Get(p, var::idle)) ? "yes" : "no") + " anim " +
                    Num(Get(p, var::delta_image_speed)) + " alpha " + Num(Get(p, var::player_alpha)) + " smoke " +
                    (smoke >= 4 * landers && smoke <= 6 * landers ? "4-6" : std::to_string(smoke));
            run.harness.Report(line);
        }
        int32_t atFirst = 0;
        for (int32_t f : *jumpSounds) atFirst += f == (*seen)[0].firstStep ? 1 : 0;
        std::string shake;
        for (const std::string& one : *shakes) shake += " " + one;
        std::vector<int32_t> landings;
        for (const Seen& s : *seen) landings.push_back(s.landed);
        std::sort(landings.begin(), landings.end());
        const int32_t frames = int32_t(std::unique(landings.begin(), landings.end()) - landings.begin());
        run.harness.Report("loading asked in " + std::to_string(*asked) + " of " + std::to_string(frames) +
                           " landing frames jump sounds " + std::to_string(atFirst) + " shake" + shake);
    };
    std::string want;
    for (int32_t k = 0; k < 3; ++k) {
        // Facing 1 only when the door's centre lies left of the player.
        const double face = kDoorX + 16 < starts[k].x ? 1 : -1;
        want += "face " + Num(face) + " waited still rise " + F(6.65) + " " + F(6.65 * 0.8) + " " +
                F(6.65 * 0.8 * 0.8) + " fall " + F(0.1) + " " + F(0.1 * 1.3) + " " + F(0.1 * 1.3 * 1.3) +
                " on floor " + F(0) + " visible 0 idle yes anim 0.1 alpha 1 smoke 4-6\n";
    }
    // Each landing frame asks for the loading; the players landing in one frame ask once.
    const std::string seenText = run.Run(151);
    const size_t of = seenText.find(" of ");
    const std::string landed = of == std::string::npos ? "?" : seenText.substr(of + 4, 1);
    want += "loading asked in " + landed + " of " + landed + " landing frames jump sounds 3 shake 4 0.5 4 0.5 4 0.5\n";
    EXPECT_EQ(seenText, want);
}

// --- The free-enemies trigger -------------------------------------------------

// One trigger after another in one level: without the cloak a second, with it
// five (and the cloak's icon for every player index), and one made during a
// pause waits the pause out; every living holder of paranoia artefacts gets
// seven seconds a piece and its icon.
TEST(FreeEnemiesTrigger, TheEnemiesGoFreeAfterTheDelayAndParanoiaStarts) {
    struct Case {
        const char* name;
        int32_t at;
        double cloak;
        std::vector<double> paranoia;  // by slot
        int32_t pauseFrom = -1, pauseTo = -1;
        int32_t deadSlot = -1;
    };
    const std::vector<Case> cases = {
        {"no cloak", 5, 0, {2, 0, 1}, -1, -1, 2},
        {"cloak", 90, 1, {0, 0, 0}},
        {"paused", 420, 0, {0, 3, 0}, 430, 459},
    };
    runstatetest::LevelRun run;
    run.level.players = 3;
    auto made = std::make_shared<std::map<int32_t, int32_t>>();  // case -> frame freed
    auto items = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::SendToItemsEffect, [&run, items](CInstance*, CInstance*, int argc, ScriptValue** args) {
        std::string line = "icon@" + std::to_string(run.harness.FramesStarted());
        for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
        items->push_back(line);
    });
    run.setUp = [&run](int32_t, CInstance*) {
        std::string stories = "stories";
        for (int32_t k = 0; k < 3; ++k)
            if (CInstance* p = run.PlayerIn(k)) {
                script::Set(p, var::player_ready_to_fight, 1);
                script::Set(p, var::state, double(game::row::PlayerMoveState));
                stories += " " + Num(script::Get(p, var::story_id));
            }
        run.harness.Report(stories);
    };
    run.beforeStep = [&run, &cases, made, items](int32_t frame, CInstance* c) {
        using namespace script;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& k = cases[i];
            if (frame == k.at) {
                SetGlobal(var::free_enemies, 0);
                SetGlobal(var::inv_cloak, k.cloak);
                for (int32_t n = 0; n < 4; ++n)
                    SetGlobal(var::artefact_paranoia, n < int32_t(k.paranoia.size()) ? k.paranoia[size_t(n)] : 0, n);
                for (int32_t s = 0; s < 3; ++s) {
                    CInstance* p = run.PlayerIn(s);
                    if (!p) continue;
                    Set(p, var::player_lives, s == k.deadSlot ? 0 : 1);
                    Set(p, var::local_artefact_paranoia_timer, 0);
                }
                Make(c, 10, 10, 0, kFreeEnemies);
                std::string timers = "timers";
                for (int32_t s = 0; s < 3; ++s)
                    if (CInstance* p = run.PlayerIn(s)) timers += " " + Num(Get(p, var::local_artefact_paranoia_timer));
                run.harness.Report(std::string(k.name) + " " + timers);
            }
            if (frame > k.at && !made->count(int32_t(i)) && Eq(GetGlobal(var::free_enemies), 1))
                (*made)[int32_t(i)] = frame - 1;
            if (k.pauseFrom >= 0 && frame >= k.pauseFrom && frame <= k.pauseTo + 1)
                SetGlobal(var::paused, frame <= k.pauseTo ? 1 : 0);
        }
        if (frame != 600) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto it = made->find(int32_t(i));
            run.harness.Report(std::string(cases[i].name) + " free after " +
                               (it == made->end() ? "never" : std::to_string(it->second - cases[i].at + 1)) +
                               " triggers left " + std::to_string(gameharness::LiveInstances(kFreeEnemies).size()));
        }
        for (const std::string& line : *items) run.harness.Report(line);
    };
    std::vector<std::string> seen = Lines(run.Run(601));
    ASSERT_FALSE(seen.empty());
    // Each player's place in the items overlay, as its creation gave it.
    std::vector<std::string> story;
    {
        std::istringstream in(seen.front().substr(std::string("stories").size()));
        for (std::string w; in >> w;) story.push_back(w);
    }
    ASSERT_EQ(story.size(), 3u) << seen.front();
    seen.erase(seen.begin());
    std::vector<std::string> want;
    for (const Case& k : cases) {
        std::string timers = std::string(k.name) + " timers";
        for (int32_t s = 0; s < 3; ++s)
            timers += " " + Num(s != k.deadSlot && k.paranoia[size_t(s)] > 0 ? kSecond * 7 * k.paranoia[size_t(s)] : 0);
        want.push_back(timers);
    }
    for (const Case& k : cases) {
        const int32_t delay = int32_t(kSecond * (k.cloak ? 5 : 1)) + (k.pauseFrom >= 0 ? k.pauseTo - k.pauseFrom + 1 : 0);
        want.push_back(std::string(k.name) + " free after " + std::to_string(delay) + " triggers left 0");
    }
    for (const Case& k : cases) {
        if (k.cloak)
            for (int32_t i = 0; i < 3; ++i)
                want.push_back("icon@" + std::to_string(k.at) + " " + std::to_string(i) + " 2586 1 " + Num(kSecond * 5) + " 0");
        for (int32_t s = 0; s < 3; ++s) {
            if (s == k.deadSlot || k.paranoia[size_t(s)] <= 0) continue;
            want.push_back("icon@" + std::to_string(k.at) + " " + story[size_t(s)] + " 2969 1 " +
                           Num(kSecond * 7 * k.paranoia[size_t(s)]) + " 0");
        }
    }
    EXPECT_EQ(seen, want);
}

// --- The golden skull room ----------------------------------------------------

// The room in every area and outside them, then one wall that waits for the
// level's start, sinks with one sound, is held by a pause without a second
// sound and goes at the end of its animation.
TEST(GoldenSkullRoom, TheRoomIsDressedByAreaAndItsWallSinksOnceTheLevelStarts) {
    const double table[6][3] = {{83, 84, 85}, {174, 175, 176}, {270, 271, 272}, {358, 359, 360}, {463, 464, 465}, {564, 565, 566}};
    constexpr double kCx = 248, kCy = 152;
    constexpr int32_t kStart = 40, kPauseFrom = 45, kPauseTo = 59;
    runstatetest::LevelRun run;
    run.level.players = 0;
    run.level.countdown = 100;
    auto wall = std::make_shared<double>(-1);
    auto sank = std::make_shared<int32_t>(-1);
    auto images = std::make_shared<std::vector<double>>();
    // Made within the controller's step, as the level's build makes it: after
    // the frame's animation pass, so the wall's first frame holds.
    run.harness.WatchScript(game::row::GameState, [&run, wall](CInstance* c, CInstance*, int, ScriptValue**) {
        using namespace script;
        if (Frame(run.harness) != 4 || *wall >= 0) return;
        SetGlobal(var::gs_center_x, kCx);
        SetGlobal(var::gs_center_y, kCy);
        for (double world : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 7.0}) {
            SetGlobal(var::world_number, world);
            CInstance* centre = Find(Make(c, kCx, kCy, 9, kSkullCentre));
            if (!centre) continue;
            CInstance* skull = Find(Get(centre, var::golden_skull));
            CInstance* ground = Find(Get(centre, var::golden_skull_ground));
            CInstance* w = Find(Get(centre, var::golden_skull_wall));
            if (!skull || !ground || !w) {
                run.harness.Report("missing");
                continue;
            }
            // Sprites an object keeps as its own read "own".
            const auto sprite = [c](CInstance* i) {
                const double s = Get(i, var::sprite_index);
                return s == controllerstep::Call(c, "object_get_sprite", {double(i->objectIndex)}) ? std::string("own")
                                                                                                     : Num(s);
            };
            run.harness.Report(Num(world) + ": " + sprite(centre) + " " + sprite(ground) + " " + sprite(w) + " objects " +
                               Num(skull->objectIndex) + " " + Num(ground->objectIndex) + " " + Num(w->objectIndex) +
                               " depths " + Num(Get(skull, var::depth)) + " " + Num(Get(ground, var::depth)) + " " +
                               Num(Get(w, var::depth) + kCy) + " wall " + Num(Get(w, var::delta_image_speed)) + " " +
                               Num(Get(w, var::image_index)) + " " + Num(Get(w, var::play_gates_down)));
            if (world == 0) {
                *wall = w->id;
            } else {
                for (CInstance* i : {skull, ground, w, centre}) BuiltinReal(c, c, builtin::instance_destroy, i->id);
            }
        }
    });
    run.beforeStep = [&run, wall, sank, images](int32_t frame, CInstance*) {
        using namespace script;
        // The level starts when the test says, whatever the countdown.
        SetGlobal(var::level_start, frame >= kStart ? 1 : 0);
        SetGlobal(var::paused, frame >= kPauseFrom && frame <= kPauseTo ? 1 : 0);
        CInstance* w = Find(*wall);
        if (w && *sank < 0 && Eq(Get(w, var::delta_image_speed), 0.3)) *sank = frame - 1;
        if (w && frame >= kPauseFrom + 1 && frame <= kPauseTo) images->push_back(Get(w, var::image_index));
        if (frame != 120) return;
        int32_t sounds = 0, at = -1;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == game::sound::snd_golden_skull_room_gates_down) {
                ++sounds;
                at = s.frame;
            }
        bool held = !images->empty();
        for (double i : *images) held = held && i == images->front();
        int32_t gone = -1;
        for (const gameharness::InstanceRecord& rec : run.harness.destroyed)
            if (rec.id == int32_t(*wall)) gone = rec.frame;
        run.harness.Report("sinks at start " + std::string(*sank == kStart ? "yes" : "no") + " sounds " +
                           std::to_string(sounds) + (at == kStart ? " at start" : " elsewhere") + " held in pause " +
                           (held ? "yes" : "no") + " gone after " + std::to_string(gone - kStart));
    };
    std::string want;
    for (int32_t world : {0, 1, 2, 3, 4, 5, 7}) {
        // Outside the six areas the objects keep their own sprites.
        const bool area = world < 6;
        want += std::to_string(world) + ": " + (area ? Num(table[world][0]) : "own") + " " +
                (area ? Num(table[world][1]) : "own") + " " + (area ? Num(table[world][2]) : "own") + " objects " +
                std::to_string(kSkull) + " " + std::to_string(kSkullGround) + " " + std::to_string(kSkullWall) +
                " depths -990 9 6 wall 0 0 0\n";
    }
    // Six frames at 0.3 a step, the pause's frames added.
    const int32_t sinking = int32_t(std::ceil(6 / 0.3)) + (kPauseTo - kPauseFrom + 1);
    want += "sinks at start yes sounds 1 at start held in pause yes gone after " + std::to_string(sinking) + "\n";
    EXPECT_EQ(run.Run(121), want);
}

// --- The area columns -----------------------------------------------------------

// Every column object of the areas: its depth follows its y whatever its
// maker asked, it starts on a whole frame from 0 to 3 and animates at 0.2 a
// step, and a pause holds it.
TEST(AreaColumns, EachColumnSortsByItsYStartsOnAnyFrameAndAnimatesAtAFifth) {
    const int32_t objects[] = {
        game::object::o_swamp_doors_area_column_left,   game::object::o_swamp_doors_area_column_right,
        game::object::o_graveyard_doors_area1_column,   game::object::o_graveyard_doors_area2_column,
        game::object::o_redforest_area_column,          game::object::o_driedoutlake_area_column,
        game::object::o_dungeon_doors_area_column_left, game::object::o_dungeon_doors_area_column_right};
    constexpr int32_t kFrom = 10, kTo = 20, kPauseFrom = 30, kPauseTo = 40;
    runstatetest::LevelRun run;
    run.level.players = 0;
    auto ids = std::make_shared<std::vector<double>>();
    auto at = std::make_shared<std::map<int32_t, std::vector<double>>>();
    run.setUp = [&run, &objects, ids](int32_t, CInstance* c) {
        using namespace script;
        for (int32_t i = 0; i < 8; ++i) {
            const double y = 60 + 13 * i;
            CInstance* col = Find(Make(c, 40 + 30 * i, y, 123, objects[i]));
            if (!col) continue;
            ids->push_back(col->id);
            const double image = Get(col, var::image_index);
            run.harness.Report(Num(objects[i]) + " depth " + Num(Get(col, var::depth) + y) + " start " +
                               (image == std::floor(image) && image >= 0 && image <= 3 ? "whole 0-3" : Num(image)) +
                               " speed " + Num(Get(col, var::delta_image_speed)));
        }
    };
    run.beforeStep = [&run, ids, at](int32_t frame, CInstance*) {
        using namespace script;
        SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        for (double id : *ids)
            if (CInstance* col = Find(id)) (*at)[frame].push_back(Get(col, var::image_index));
        if (frame != kPauseTo + 12) return;
        // How far each column moved over a stretch, round its four frames.
        const auto moved = [&at](int32_t a, int32_t b) {
            std::string out;
            for (size_t i = 0; i < (*at)[a].size(); ++i) {
                const double d = std::fmod((*at)[b][i] - (*at)[a][i] + 8, 4);
                out += " " + F(d);
            }
            return out;
        };
        run.harness.Report("running" + moved(kFrom, kTo));
        run.harness.Report("paused" + moved(kPauseFrom + 1, kPauseTo - 1));
        run.harness.Report("again" + moved(kPauseTo + 2, kPauseTo + 12));
    };
    std::string want;
    for (int32_t o : objects) want += std::to_string(o) + " depth 0 start whole 0-3 speed 0.2\n";
    std::string running, still;
    for (size_t i = 0; i < 8; ++i) {
        running += " " + F(std::fmod(0.2 * (kTo - kFrom), 4));
        still += " " + F(0);
    }
    want += "running" + running + "\npaused" + still + "\nagain" + running + "\n";
    EXPECT_EQ(run.Run(kPauseTo + 13), want);
}


// --- A built level ------------------------------------------------------------

// The level generator builds a swamp level for slots 0 and 2: its one hatch
// lets both out onto its two places (slot 0 on the left one), both get ready
// to fight, and a second after the first is ready the enemies go free.
TEST(HatchInABuiltLevel, TheGeneratorsHatchLetsItsPlayersOutAndTheEnemiesFree) {
    constexpr int32_t kBuild = 3, kEnd = 320;
    gentest::GeneratorRun run;
    run.frame = kBuild;
    run.harness.WatchEvent(game::event::o_Player_Step_0, [held = run.dtr](CInstance*, CInstance*) {
        script::SetGlobal(var::dtr, *held);
    });
    auto readyAt = std::make_shared<std::map<int32_t, int32_t>>();
    auto freeAt = std::make_shared<int32_t>(-1);
    run.body = [](CInstance* c) {
        gentest::LevelSpec s = gentest::Spec(7, 1, 0, 1);
        s.players = 2;
        s.setUp = [] {
            for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, k == 0 || k == 2 ? 0 : -1, k);
            script::SetGlobal(var::inv_cloak, 0);
            script::SetGlobal(var::free_enemies, 0);
            for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefact_paranoia, 0, n);
        };
        gentest::Build(c, s);
    };
    run.before = [&run, readyAt, freeAt](int32_t frame) {
        using namespace script;
        if (frame <= kBuild + 1) return;
        if (*freeAt < 0 && Eq(GetGlobal(var::free_enemies), 1)) *freeAt = frame - 1;
        for (int32_t slot : {0, 2})
            if (CInstance* p = playertest::PlayerInSlot(slot))
                if (!readyAt->count(slot) && Eq(Get(p, var::player_ready_to_fight), 1)) (*readyAt)[slot] = frame - 1;
        if (frame != kEnd) return;
        const std::vector<int32_t> hatches = gameharness::LiveInstances(kHatch);
        run.Report("hatches " + std::to_string(hatches.size()));
        CInstance* t = hatches.empty() ? nullptr : Find(hatches[0]);
        if (!t) return;
        for (int32_t slot : {0, 2}) {
            CInstance* p = playertest::PlayerInSlot(slot);
            if (!p) {
                run.Report("slot " + std::to_string(slot) + " none");
                continue;
            }
            const double px = Get(p, var::player_appear_place_x), py = Get(p, var::player_appear_place_y);
            const bool left = Eq(px, Get(t, var::player_left_place_x)) && Eq(py, Get(t, var::player_left_place_y));
            const bool right = Eq(px, Get(t, var::player_right_place_x)) && Eq(py, Get(t, var::player_right_place_y));
            const bool near = std::fabs(Get(p, var::x) - px) < 2 && Eq(Get(p, var::y), py);
            run.Report("slot " + std::to_string(slot) + (left ? " left" : right ? " right" : " elsewhere") +
                       (near ? " there" : " away") + " ready " + Num(Get(p, var::player_ready_to_fight)) +
                       " visible " + Num(Get(p, var::visible)));
        }
        int32_t first = -1;
        for (auto& [slot, f] : *readyAt)
            if (first < 0 || f < first) first = f;
        run.Report("free after " + std::to_string(*freeAt - first));
    };
    // The trigger is made in the first ready player's End Step and counts a second from the next one.
    EXPECT_EQ(run.Run(kEnd + 1), "hatches 1\nslot 0 left there ready 1 visible 1\nslot 2 right there ready 1 visible 1\n"
                                 "free after " + std::to_string(int32_t(kSecond)) + "\n");
}

}  // namespace level_features_hatch

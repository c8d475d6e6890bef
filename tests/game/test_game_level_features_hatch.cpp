// The hatch that lets the heroes out, the area columns, the golden skull room and the free-enemies trigger, through the real start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace level_features_hatch {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kHatch = 408, kHatchLight = 409, kSmoke = 830, kFreeEnemies = 612, kMarker = 698;
constexpr int32_t kDoor = 397;
constexpr int32_t kSkullCentre = 405, kSkull = 773, kSkullGround = 616, kSkullWall = 619;
constexpr double kSecond = 60;  // qf_speed
constexpr double kDieState = 292;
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
CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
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
            if (s.sound == 73) sounds += s.frame == first("open") ? " open@open" : " open@" + std::to_string(s.frame);
            if (s.sound == 74) sounds += s.frame == first("close") ? " close@close" : " close@" + std::to_string(s.frame);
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

}  // namespace level_features_hatch

// The dungeon's darkness and its glowing plants in levels the real generator
// built: the darkness's light table and its draws frame by frame (its first
// frame, a lost surface, a frame without lights, its end), the plants' glows
// and bug colours, and a bug's life and replacement at frame factors 1 and 2
// and across a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace env_darkness {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = game::object;
using controllerstep::Call;
using controllerstep::Num;
using gametest::Find;
using gametest::Make;
using script::Eq;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kDark = object::o_dungeon_dark;
constexpr int32_t kBug = object::o_glowing_plant_bugs;
constexpr int32_t kGlow = object::o_dungeon_glowing_plant_light;
constexpr int32_t kWallPlants[] = {object::o_dungeon_wall_glowing_plant_00, object::o_dungeon_wall_glowing_plant_01,
                                   object::o_dungeon_wall_glowing_plant_02};
constexpr int32_t kBigPlants[] = {object::o_dungeon_big_2x2_01, object::o_dungeon_big_2x2_02,
                                  object::o_dungeon_big_2x2_03};

constexpr int32_t kBuild = 3;  // the level is built in this frame's controller step
constexpr double kDungeon = 4;

inline void Destroy(CInstance* by, double id) { script::BuiltinReal(by, by, builtin::instance_destroy, id); }

// --- The light table as the listing's rules give it, apart from the game's code.

struct Source {
    int32_t object;
    double sprite, dx, dy;
};
constexpr Source kSources[] = {
    {object::o_Player, game::sprite::s_dungeon_dark_player_hole, 0, 0},
    {object::o_dungeon_wall_glowing_plant_00, game::sprite::s_dungeon_dark_plant_hole, 5, 0},
    {object::o_dungeon_wall_glowing_plant_01, game::sprite::s_dungeon_dark_plant_hole, 8, 2},
    {object::o_dungeon_wall_glowing_plant_02, game::sprite::s_dungeon_dark_plant_hole, 8, 0},
    {object::o_dungeon_big_2x2_01, game::sprite::s_dungeon_dark_plant_hole, 12, -2},
    {object::o_dungeon_big_2x2_02, game::sprite::s_dungeon_dark_plant_hole, 13, 1},
    {object::o_dungeon_big_2x2_03, game::sprite::s_dungeon_dark_plant_hole, 19, 4},
    {object::o_door, game::sprite::s_dungeon_dark_door_hole, 16, 16},
    {object::o_explosion_ring, game::sprite::s_dungeon_dark_blast_hole, 0, 0},
    {object::o_duplicate_enemy_glow, game::sprite::s_dungeon_dark_blast_hole, 0, 0},
    {object::o_dungeon_boss_hole, game::sprite::s_dungeon_dark_blast_hole, 0, 0},
    {object::o_dungeon_boss_tail, game::sprite::s_dungeon_dark_plant_hole, 0, -12},
};

inline std::string Row(double x, double y, double sprite, double scale) {
    return Num(x) + "," + Num(y) + " s" + Num(sprite) + " x" + Num(scale);
}

inline bool Listed(CInstance* i, int32_t object, double tournament) {
    if (object == object::o_Player) {
        const bool shown = Eq(Get(i, var::visible), 1), lives = Get(i, var::player_lives) > 1e-5;
        return (Eq(tournament, 0) && (shown || lives)) || (Eq(tournament, 1) && shown);
    }
    if (object == object::o_door) return Get(i, var::image_index) > 1e-5;
    if (object == object::o_dungeon_boss_tail) return Eq(Get(i, var::visible), 1);
    return true;
}
inline double ScaleOf(CInstance* i, int32_t object) {
    if (object == object::o_explosion_ring) return Get(i, var::circle_size) * 0.03;
    if (object == object::o_duplicate_enemy_glow) return Get(i, var::image_xscale);
    if (object == object::o_dungeon_boss_hole) return 2.4;
    if (object == object::o_dungeon_boss_tail) return 1.5;
    return 1;
}

// The rows the darkness should hold now, a group per source in order (the
// instances of one source sorted, their order being the engine's).
inline std::vector<std::vector<std::string>> WantedRows(double tournament) {
    std::vector<std::vector<std::string>> groups;
    for (const Source& s : kSources) {
        std::vector<std::string> rows;
        for (int32_t id : gameharness::LiveInstances(s.object)) {
            CInstance* i = Find(id);
            if (!i || !Listed(i, s.object, tournament)) continue;
            rows.push_back(Row(Get(i, var::x) + s.dx, Get(i, var::y) + s.dy, s.sprite, ScaleOf(i, s.object)));
        }
        std::sort(rows.begin(), rows.end());
        groups.push_back(rows);
    }
    return groups;
}
inline std::vector<std::string> HeldRows(CInstance* dark) {
    std::vector<std::string> rows;
    const int32_t n = int32_t(Get(dark, var::light_num));
    for (int32_t r = 0; r < n; ++r)
        rows.push_back(Row(Get(dark, var::lights_list, script::Element(r, 0)),
                           Get(dark, var::lights_list, script::Element(r, 1)),
                           Get(dark, var::lights_list, script::Element(r, 2)),
                           Get(dark, var::lights_list, script::Element(r, 3))));
    return rows;
}
// "ok", or what differs: the held rows cut into the wanted groups' sizes.
inline std::string CompareTable(CInstance* dark) {
    const auto want = WantedRows(Get(dark, var::tournament));
    std::vector<std::string> held = HeldRows(dark);
    size_t at = 0, total = 0;
    for (const auto& g : want) total += g.size();
    if (held.size() != total) return "rows " + Num(double(held.size())) + " of " + Num(double(total));
    for (size_t g = 0; g < want.size(); ++g) {
        std::vector<std::string> part(held.begin() + long(at), held.begin() + long(at + want[g].size()));
        std::sort(part.begin(), part.end());
        if (part != want[g]) return "group " + Num(double(g)) + ": " + (part.empty() ? "" : part[0]);
        at += want[g].size();
    }
    return "ok";
}

// --- The darkness's draws and surface calls.

// surface_create and surface_free as the darkness called them.
struct SurfaceCall {
    std::string what;
    int32_t frame, instance;
};
inline std::vector<SurfaceCall> g_surfaceCalls;
inline gameharness::GameHarness* g_harness = nullptr;
inline BuiltinRoutine g_create = nullptr, g_free = nullptr;
inline void Logged(BuiltinRoutine original, const char* name, ScriptValue& result, CInstance* self,
                   CInstance* other, int argc, ScriptValue* args) {
    original(result, self, other, argc, args);
    std::string what = name;
    for (int i = 0; i < argc; ++i) what += " " + Num(ScriptValue_ToReal(args[i]));
    if (result.Kind() == kKindReal) what += " -> " + Num(result.real);
    g_surfaceCalls.push_back({what, g_harness->FramesStarted() - 1, self ? self->id : -4});
}
inline void LoggedCreate(ScriptValue& r, CInstance* s, CInstance* o, int argc, ScriptValue* a) {
    Logged(g_create, "surface_create", r, s, o, argc, a);
}
inline void LoggedFree(ScriptValue& r, CInstance* s, CInstance* o, int argc, ScriptValue* a) {
    Logged(g_free, "surface_free", r, s, o, argc, a);
}

// The darkness's calls of one frame: surface calls, then its draws (with the
// target they drew into, "S" for its own surface, and the blend mode), then
// its blend-mode changes.
inline std::string FrameCalls(const gameharness::GameHarness& h, int32_t frame, int32_t dark, double surface) {
    std::string text;
    const auto add = [&text](const std::string& s) { text += (text.empty() ? "" : "; ") + s; };
    for (const SurfaceCall& c : g_surfaceCalls)
        if (c.frame == frame && c.instance == dark) add(c.what);
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != dark) continue;
        std::string s = d.function;
        for (double n : d.numbers) s += " " + (Eq(n, surface) && d.function == "draw_surface" ? "S" : Num(n));
        s += Eq(d.target, surface) ? " into S" : "";
        s += " b" + Num(d.blendMode);
        add(s);
    }
    std::string blends;
    for (const gameharness::BuiltinCall& g : h.gpuCalls)
        if (g.frame == frame && g.instance == dark)
            blends += (blends.empty() ? "" : " ") + g.function + " " + (g.numbers.empty() ? "" : Num(g.numbers[0]));
    if (!blends.empty()) add(blends);
    return text;
}

// The draws a frame with the surface in place must make from the table.
inline std::string WantedDraws(CInstance* dark) {
    std::string text = "draw_clear_alpha 1181193 1 into S b0";
    const int32_t n = int32_t(Get(dark, var::light_num));
    for (int32_t r = 0; r < n; ++r) {
        const double sc = Get(dark, var::lights_list, script::Element(r, 3));
        text += "; draw_sprite_ext " + Num(Get(dark, var::lights_list, script::Element(r, 2))) + " 0 " +
                Num(Get(dark, var::lights_list, script::Element(r, 0))) + " " +
                Num(Get(dark, var::lights_list, script::Element(r, 1))) + " " + Num(sc) + " " + Num(sc) +
                " 0 1181193 1 into S b3";
    }
    text += "; draw_surface S 0 0 b0";
    if (n > 0) text += "; gpu_set_blendmode 3 gpu_set_blendmode 0";
    return text;
}

struct DarkSeen {
    std::map<std::string, std::string> lines;
    double dark = -4, surface = -1;
    void Once(const std::string& key, const std::string& what) {
        if (!lines.count(key)) lines[key] = what;
    }
};

// The player rule's cases: tournament, visible, lives, and whether it shines.
struct PlayerCase {
    double tournament, visible, lives;
    const char* lit;
};
constexpr PlayerCase kPlayerCases[] = {
    {0, 1, 0, "yes"}, {0, 0, 1, "yes"}, {0, 0, 0, "no"}, {1, 1, 0, "yes"},
    {1, 0, 1, "no"},  {1, 1, 1, "yes"}, {2, 1, 1, "no"},
};
constexpr int32_t kCasesFrom = kBuild + 4;  // a case is set before its frame, read before the next
constexpr int32_t kCasesEnd = kCasesFrom + int32_t(sizeof kPlayerCases / sizeof kPlayerCases[0]);
constexpr int32_t kLost = kCasesEnd + 1;     // the surface is freed before this frame
constexpr int32_t kUnlit = kLost + 2;        // every light is gone from this frame on
constexpr int32_t kEnd = kUnlit + 2;         // the darkness is destroyed before this frame

std::map<std::string, std::string> RunDarkness() {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    g_harness = &run.harness;
    auto seen = std::make_shared<DarkSeen>();
    auto player = std::make_shared<double>(-4);
    run.body = [seen, player](CInstance* c) {
        controllerstep::Replace("surface_create", &LoggedCreate, &g_create);
        controllerstep::Replace("surface_free", &LoggedFree, &g_free);
        gentest::Build(c, gentest::Spec(41, 1, kDungeon, 1));
        const std::vector<int32_t> darks = gameharness::LiveInstances(kDark);
        std::string made = Num(double(darks.size()));
        if (CInstance* d = darks.empty() ? nullptr : Find(darks[0])) {
            seen->dark = d->id;
            made += " at " + Num(Get(d, var::x)) + "," + Num(Get(d, var::y)) + " depth " + Num(d->depth) +
                    " surf " + Num(Get(d, var::dark_surf)) + " lights " + Num(Get(d, var::light_num));
        }
        seen->lines["made"] = made;
        int32_t plants = 0;
        for (int32_t o : kWallPlants) plants += gametest::Count(o);
        for (int32_t o : kBigPlants) plants += gametest::Count(o);
        seen->lines["plants"] = plants > 0 ? "some" : "none";
        // A player of the test's when the level has none, and the blasts of the listing's last two rows.
        const std::vector<int32_t> players = gameharness::LiveInstances(object::o_Player);
        *player = players.empty() ? Make(c, object::o_Player, 200, 150, 0) : players[0];
        Make(c, object::o_duplicate_enemy_glow, 120, 80, -10);
        // The dungeon boss's burrow, a tail up and one still hidden.
        Make(c, object::o_dungeon_boss_hole, 272, 192, -1);
        if (CInstance* up = Find(Make(c, object::o_dungeon_boss_tail, 160, 120, -116))) Set(up, var::visible, 1);
        Make(c, object::o_dungeon_boss_tail, 360, 120, -116);
    };
    run.before = [&run, seen, player](int32_t frame) {
        CInstance* c = gametest::Controller();
        CInstance* dark = Find(seen->dark);
        if (frame <= kBuild || !c) return;
        const int32_t last = frame - 1;
        DarkSeen& s = *seen;
        if (dark && last == kBuild) {
            s.surface = Get(dark, var::dark_surf);
            s.lines["first frame"] = FrameCalls(run.harness, last, dark->id, s.surface);
            s.lines["first surface"] = Num(s.surface);
        }
        if (dark && last > kBuild && last < kEnd) {
            if (last == kLost) {
                const double again = Get(dark, var::dark_surf);
                s.lines["lost"] = FrameCalls(run.harness, last, dark->id, again);
                s.surface = again;
            } else {
                const std::string calls = FrameCalls(run.harness, last, dark->id, s.surface);
                const std::string want = WantedDraws(dark);
                if (calls != want) s.Once("draws", Num(last) + ": " + calls + " | " + want);
                if (last == kUnlit) s.lines["unlit"] = calls;
            }
            const std::string table = CompareTable(dark);
            if (table != "ok") s.Once("table", Num(last) + ": " + table);
            if (last >= kCasesFrom && last < kCasesEnd) {
                bool lit = false;
                for (const std::string& r : HeldRows(dark)) lit = lit || r.find(" s470 ") != std::string::npos;
                s.lines["player " + Num(last - kCasesFrom)] = lit ? "yes" : "no";
            }
            if (last == kBuild + 2) {
                // Which source kinds gave rows.
                std::string kinds;
                for (const auto& g : WantedRows(Get(dark, var::tournament))) kinds += Num(double(g.size())) + " ";
                s.lines["kinds"] = kinds;
            }
        }
        if (!dark) return;
        // A blast ring of no size yet; the level's door shut to within the epsilon, then opened a little.
        const std::vector<int32_t> doors = gameharness::LiveInstances(object::o_door);
        if (frame == kBuild + 2) {
            const double ring = Make(c, object::o_explosion_ring, 300, 200, -10);
            if (CInstance* r = Find(ring)) Set(r, var::circle_size, 0);
            s.lines["doors"] = Num(double(doors.size()));
            if (!doors.empty()) Set(Find(doors[0]), var::image_index, 0.00001);
        }
        if (frame == kBuild + 3 && !doors.empty()) Set(Find(doors[0]), var::image_index, 0.5);
        if (frame == kBuild + 3 || frame == kBuild + 4) {
            int32_t holes = 0;
            for (const std::string& r : HeldRows(dark)) holes += r.find(" s468 ") != std::string::npos;
            s.lines["door holes"] += " " + Num(holes);
        }
        if (frame >= kCasesFrom && frame < kCasesEnd) {
            const PlayerCase& k = kPlayerCases[frame - kCasesFrom];
            Set(dark, var::tournament, k.tournament);
            if (CInstance* p = Find(*player)) {
                Set(p, var::visible, k.visible);
                Set(p, var::player_lives, k.lives);
            }
        }
        if (frame == kCasesEnd) {
            Set(dark, var::tournament, 0);
            if (CInstance* p = Find(*player)) {
                Set(p, var::visible, 1);
                Set(p, var::player_lives, 1);
            }
        }
        if (frame == kLost) Call(c, "surface_free", {s.surface});
        if (frame == kLost + 1) s.lines["after lost"] = Num(Get(dark, var::dark_surf));
        if (frame == kUnlit) {
            // Nothing shines: no player counts, every other light goes.
            Set(dark, var::tournament, 2);
            for (const Source& src : kSources)
                if (src.object != object::o_Player)
                    for (int32_t id : gameharness::LiveInstances(src.object)) Destroy(c, id);
        }
        if (frame == kEnd) {
            const double surface = Get(dark, var::dark_surf);
            Destroy(c, dark->id);
            std::string freed;
            for (const SurfaceCall& sc : g_surfaceCalls)
                if (sc.frame == frame - 1 && sc.instance == int32_t(seen->dark)) freed += sc.what;
            s.lines["end"] = freed + (Eq(Call(c, "surface_exists", {surface}), 0) ? " gone" : " kept") +
                             (Eq(surface, s.surface) ? " own" : " other");
            for (const auto& [key, value] : s.lines)
                if (!key.empty()) run.Report(key + " = " + value);
        }
    };
    run.Run(kEnd + 1);
    return controllerstep::Lines(run.harness.report);
}

TEST(DungeonDarkness, LightTableAndDrawsFrameByFrame) {
    auto lines = RunDarkness();
    const std::string s = lines["first surface"];
    EXPECT_EQ(lines["made"], "1 at 0,0 depth -14990 surf -1 lights 0");
    EXPECT_EQ(lines["plants"], "some");
    // Its first frame only makes the surface, cleared to nothing.
    EXPECT_EQ(lines["first frame"], "surface_create 544 334 -> " + s + "; draw_clear_alpha 16777215 0 into S b0");
    // Every later frame clears to the darkness, cuts the table's holes under the subtract mode, lays the surface.
    EXPECT_EQ(lines.count("draws"), 0u) << lines["draws"];
    EXPECT_EQ(lines.count("table"), 0u) << lines["table"];
    EXPECT_EQ(lines["doors"], "1");
    EXPECT_EQ(lines["door holes"], " 0 1");
    // The rows by source: the player, the level's plants (none of the third and fifth kinds in this
    // level), no shut door, the ring of no size and the glow, the boss's burrow and the tail that is up.
    EXPECT_EQ(lines["kinds"], "1 1 0 1 0 1 1 0 1 1 1 1 ");
    for (size_t n = 0; n < sizeof kPlayerCases / sizeof kPlayerCases[0]; ++n)
        EXPECT_EQ(lines["player " + Num(double(n))], kPlayerCases[n].lit) << n;
    // A lost surface is made again that frame and nothing is laid over the room.
    const std::string again = lines["after lost"];
    EXPECT_NE(again, s);
    EXPECT_EQ(lines["lost"], "surface_create 544 334 -> " + again + "; draw_clear_alpha 16777215 0 into S b0");
    // Without lights the blend mode is left alone.
    EXPECT_EQ(lines["unlit"], "draw_clear_alpha 1181193 1 into S b0; draw_surface S 0 0 b0");
    EXPECT_EQ(lines["end"], "surface_free " + again + " gone own");
}

// --- The glowing plants and their bugs.

inline std::vector<int32_t> BugsOf(double plant) {
    std::vector<int32_t> out;
    for (int32_t id : gameharness::LiveInstances(kBug))
        if (CInstance* b = Find(id); b && Eq(Get(b, var::owner), plant)) out.push_back(id);
    return out;
}

// A plant's glow (the newest one at its place and just above it), its colour
// and its swarm as its Create left them: "glow <sprite> colour <c> bugs
// <sprite>x<n> <stages ok|...> <placed ok|...>".
inline std::string Swarm(CInstance* p, bool wall, const std::vector<int32_t>& bugs) {
    std::string glow = "none";
    if (wall)
        for (int32_t id : gameharness::LiveInstances(kGlow))
            if (CInstance* g = Find(id); g && Eq(Get(g, var::x), Get(p, var::x)) && Eq(Get(g, var::y), Get(p, var::y)) &&
                                         Eq(g->depth, p->depth - 1))
                glow = Num(Get(g, var::sprite_index));
    const double cx = wall ? Get(p, var::x) + 8 : Get(p, var::start_x);
    const double cy = wall ? Get(p, var::y) : Get(p, var::start_y);
    std::map<double, int> sprites;
    bool stages = true, placed = true;
    for (int32_t id : bugs) {
        CInstance* b = Find(id);
        ++sprites[Get(b, var::sprite_index)];
        const double st = Get(b, var::stage), dx = Get(b, var::x) - cx, dy = Get(b, var::y) - cy;
        stages = stages && gametest::Whole(st, 0, 2);
        placed = placed && gametest::Whole(dx, -4, 4) && gametest::Whole(dy, -4, 4) && Eq(b->depth, p->depth - 2) &&
                 Eq(Get(b, var::image_index), 2) && Eq(Get(b, var::delta_alarm, 0), 12) &&
                 Eq(Get(b, var::delta_image_speed), 0) && Get(b, var::spd) >= 0.08 && Get(b, var::spd) <= 0.15 &&
                 gametest::Whole(Get(b, var::dir), 0, 359) && std::fabs(Get(b, var::spin)) == 1;
    }
    std::string bugText;
    for (const auto& [sprite, n] : sprites) bugText += " " + Num(sprite) + "x" + Num(n);
    return "glow " + glow + " colour " + Num(Get(p, var::plant_color)) + " bugs" + bugText +
           (stages ? " stages ok" : " stages off") + (placed ? " placed ok" : " placed off");
}

// The sprites a plant may carry, each run through the plant's own Create.
struct PlantCase {
    int32_t object;
    bool wall;
    double sprite;
    const char* swarm;
    double dx, dy;  // where a big plant's bugs gather from its origin
};
constexpr PlantCase kPlantCases[] = {
    {object::o_dungeon_wall_glowing_plant_00, true, game::sprite::s_dungeon_walls_glowing_plant_00, "glow 440 colour 0 bugs 394x6 stages ok placed ok", 8, 0},
    {object::o_dungeon_wall_glowing_plant_01, true, game::sprite::s_dungeon_walls_glowing_plant_01, "glow 441 colour 0 bugs 394x6 stages ok placed ok", 8, 0},
    {object::o_dungeon_wall_glowing_plant_02, true, game::sprite::s_dungeon_walls_glowing_plant_02, "glow 442 colour 1 bugs 393x6 stages ok placed ok", 8, 0},
    {object::o_dungeon_wall_glowing_plant_00, true, game::sprite::s_dungeon_big_2x2_01_2, "glow 442 colour 1 bugs 393x6 stages ok placed ok", 8, 0},
    {object::o_dungeon_big_2x2_01, false, game::sprite::s_dungeon_big_2x2_01_2, "glow none colour 0 bugs 394x6 stages ok placed ok", 12, -1},
    {object::o_dungeon_big_2x2_02, false, game::sprite::s_dungeon_big_2x2_02_2, "glow none colour 1 bugs 393x6 stages ok placed ok", 13, 1},
    {object::o_dungeon_big_2x2_03, false, game::sprite::s_dungeon_big_2x2_03_2, "glow none colour 0 bugs 394x6 stages ok placed ok", 18, 4},
    {object::o_dungeon_big_2x2_01, false, game::sprite::s_dungeon_walls_glowing_plant_00, "glow none colour 1 bugs 393x6 stages ok placed ok", 13, 1},
};

// A bug's life: its sub-image's changes as (steps after it was sent out,
// frame), the stage-2 wait it drew, the frame after its last fading step.
struct BugCase {
    double dtr;
    int32_t pause;  // frames paused inside its longest frame (0: none)
};

struct BugSeen {
    std::map<std::string, std::string> lines;
    std::vector<int32_t> plants;  // the test's plants, in kPlantCases' order
    double wall = -4, twin = -4;  // the plant whose bug is followed; one that loses two at once
    double made = -1, bug = -4, lastIndex = -1, wait = -1, pauseAt = -1, fadeFrom = -1;
    std::vector<int32_t> wallBugs, twinBugs;
    std::string changes, fade;
    double x = 0, y = 0, dir = 0, angle = 0, alpha = 1;
    bool motionOk = true, stillOk = true;
};

constexpr int32_t kKill = kBuild + 3;  // bugs are set to die in this frame's step

std::map<std::string, std::string> RunBugs(const BugCase& k) {
    gentest::GeneratorRun run;
    run.frame = kBuild;
    *run.dtr = k.dtr;
    run.harness.SetStepTime(uint64_t(1000000 / (60 / k.dtr)));
    run.harness.recordDraws = false;
    run.harness.WatchScript(game::row::UnpauseGame, [held = run.dtr](CInstance*, CInstance*, int, ScriptValue**) {
        SetGlobal(var::dtr, *held);
    });
    auto seen = std::make_shared<BugSeen>();
    run.body = [seen](CInstance* c) {
        gentest::Build(c, gentest::Spec(41, 1, kDungeon, 1));
        BugSeen& s = *seen;
        // The generator's plants: each has its six.
        std::string generated;
        for (int32_t o : kWallPlants)
            for (int32_t id : gameharness::LiveInstances(o))
                if (BugsOf(id).size() != 6) generated += " " + Num(id);
        for (int32_t o : kBigPlants)
            for (int32_t id : gameharness::LiveInstances(o))
                if (BugsOf(id).size() != 6) generated += " " + Num(id);
        s.lines["generated"] = generated.empty() ? "six each" : generated;
        // The test's plants beside the level, each made again through its Create with the case's sprite.
        double x = 600;
        for (const PlantCase& p : kPlantCases) {
            const double id = Make(c, p.object, x, 100, -40);
            x += 40;
            CInstance* plant = Find(id);
            s.plants.push_back(int32_t(id));
            if (!plant) continue;
            const std::string made = Swarm(plant, p.wall, BugsOf(id));
            for (int32_t b : BugsOf(id)) Destroy(c, b);
            Set(plant, var::sprite_index, p.sprite);
            script::Value r;
            script::Script(plant, plant, r, p.wall ? game::row::GlowingPlantCreate : game::row::GlowingPlantBigCreate);
            std::string key = (p.wall ? "wall " : "big ") + Num(double(p.object)) + " " + Num(p.sprite);
            s.lines[key] = Swarm(plant, p.wall, BugsOf(id));
            if (!p.wall)
                s.lines[key + " centre"] = Num(Get(plant, var::start_x) - Get(plant, var::x)) + "," +
                                           Num(Get(plant, var::start_y) - Get(plant, var::y));
            s.lines["made " + Num(double(p.object))] = made.substr(0, made.find(" stages"));
        }
        s.wall = s.plants[0];
        s.twin = s.plants[4];
        // A bug whose plant is gone, and one whose owner names an object, not a plant.
        const double gone = Make(c, object::o_dungeon_wall_glowing_plant_01, 900, 40, -40);
        std::vector<int32_t> orphans = BugsOf(gone);
        Destroy(c, gone);
        for (size_t n = 1; n < orphans.size(); ++n) Destroy(c, orphans[n]);
        orphans.resize(1);
        const double named = Make(c, kBug, 900, 60, -40);
        if (CInstance* b = Find(named)) Set(b, var::owner, object::o_dungeon_big_2x2_01);
        orphans.push_back(int32_t(named));
        for (int32_t id : orphans)
            if (CInstance* b = Find(id)) {
                Set(b, var::stage, 4);
                Set(b, var::image_alpha, 0.001);
            }
    };
    run.before = [&run, k, seen](int32_t frame) {
        BugSeen& s = *seen;
        CInstance* c = gametest::Controller();
        if (frame <= kBuild || !c) return;
        const bool paused = k.pause > 0 && s.pauseAt >= 0 && frame >= s.pauseAt && frame < s.pauseAt + k.pause;
        SetGlobal(var::paused, paused ? 1 : 0);
        if (frame > kBuild && frame <= kKill) {
            // Neither orphan wrote a thing: the big plants owe nothing, none sent an extra bug.
            for (int32_t o : kBigPlants)
                for (int32_t id : gameharness::LiveInstances(o))
                    if (!Eq(Get(Find(id), var::bugs), 0)) s.lines["owed"] += " " + Num(id);
            if (frame == kKill)
                s.lines["orphans"] = Num(double(gametest::Count(kBug) % 6)) +
                                     (s.lines["owed"].empty() ? " nothing owed" : s.lines["owed"]);
        }
        if (frame == kKill) {
            // One of the wall plant's bugs and two of a big plant's fade out in this step.
            s.wallBugs = BugsOf(s.wall);
            s.twinBugs = BugsOf(s.twin);
            const std::vector<int32_t> dying = {s.wallBugs[0], s.twinBugs[0], s.twinBugs[1]};
            for (int32_t id : dying) {
                Set(Find(id), var::stage, 4);
                Set(Find(id), var::image_alpha, 0.01 * k.dtr);  // comes to nothing within the epsilon
            }
        }
        if (frame > kKill && frame <= kKill + 3) {
            std::string made;
            for (int32_t id : BugsOf(s.twin))
                if (std::find(s.twinBugs.begin(), s.twinBugs.end(), id) == s.twinBugs.end()) {
                    made += "+";
                    s.twinBugs.push_back(id);
                }
            s.lines["twin sent"] += made.empty() ? "0" : made == "+" ? "1" : "many";
            s.lines["twin count"] = Num(double(BugsOf(s.twin).size()));
            if (s.bug < 0)
                for (int32_t id : BugsOf(s.wall))
                    if (std::find(s.wallBugs.begin(), s.wallBugs.end(), id) == s.wallBugs.end()) {
                        s.bug = id;
                        s.made = frame - 1;
                        CInstance* b = Find(id);
                        s.lines["sent after"] = Num(s.made - kKill);
                        s.lines["sent"] = "stage " + Num(Get(b, var::stage)) + " frame " +
                                          Num(Get(b, var::image_index)) + " owed " +
                                          Num(Get(Find(s.wall), var::bugs));
                        s.lastIndex = Get(b, var::image_index);
                    }
        }
        if (s.bug < 0) return;
        CInstance* b = Find(s.bug);
        const double at = frame - s.made;  // the End Steps that have counted its alarm down
        if (!b) {
            if (s.fade.find('x') == std::string::npos) {
                s.lines["gone"] = Num(frame - 1 - s.fadeFrom);
                s.fade += "x";
                // Its plant sends the next one in its next step.
                s.wallBugs = BugsOf(s.wall);
            } else if (!s.lines.count("replaced")) {
                s.lines["replaced"] = Num(double(BugsOf(s.wall).size()));
                for (const auto& [key, value] : s.lines) run.Report(key + " = " + value);
                run.harness.FinishAfterThisFrame();
            }
            return;
        }
        const double index = Get(b, var::image_index), stage = Get(b, var::stage);
        if (!Eq(index, s.lastIndex)) {
            s.changes += " " + Num(at) + ":" + Num(index);
            s.lastIndex = index;
            if (Eq(stage, 2)) {
                s.wait = Get(b, var::delta_alarm, 0);
                s.lines["wait"] = s.wait >= 54 - 1e-9 && s.wait <= 180 + 1e-9 ? "in range" : Num(s.wait);
                s.lines["wait steps"] = Num(std::ceil(s.wait / k.dtr - 1e-9));
                if (k.pause > 0) s.pauseAt = frame + 5;
            }
            if (Eq(stage, 4)) s.fadeFrom = frame - 1;
        }
        s.lines["changes"] = s.changes;
        // Each unpaused step moves it spd x dtr along its heading, turns the heading and its picture by dtr.
        const double spd = Get(b, var::spd), len = spd * k.dtr;
        const double x = Get(b, var::x), y = Get(b, var::y), dir = Get(b, var::dir), angle = Get(b, var::image_angle);
        const double alpha = Get(b, var::image_alpha);
        if (at > 1) {
            // The step just run was held by the pause.
            const bool held = k.pause > 0 && s.pauseAt >= 0 && frame - 1 >= s.pauseAt && frame - 1 < s.pauseAt + k.pause;
            if (held) {
                s.stillOk = s.stillOk && x == s.x && y == s.y && dir == s.dir && angle == s.angle && alpha == s.alpha;
            } else {
                const double r = s.dir * M_PI / 180;
                s.motionOk = s.motionOk && std::fabs(x - (s.x + len * std::cos(r))) < 1e-4 &&
                             std::fabs(y - (s.y - len * std::sin(r))) < 1e-4 &&
                             std::fabs(dir - (s.dir + k.dtr * Get(b, var::spin))) < 1e-4 &&
                             std::fabs(angle - (s.angle + k.dtr)) < 1e-4;
                if (s.fadeFrom >= 0 && frame - 1 > s.fadeFrom && std::fabs(s.alpha - alpha - 0.01 * k.dtr) > 1e-6)
                    s.lines["fade"] = "off at " + Num(at);
            }
        }
        if (k.pause > 0 && frame == s.pauseAt + 1) {
            // A plant owed a bug during the pause sends it only once the pause is over.
            Set(Find(s.twin), var::bugs, 1);
            s.lines["paused owed"] = Num(double(BugsOf(s.twin).size()));
        }
        if (k.pause > 0 && frame == s.pauseAt + k.pause)
            s.lines["paused owed"] += " " + Num(double(BugsOf(s.twin).size())) + " " +
                                      Num(Get(Find(s.twin), var::bugs));
        if (k.pause > 0 && frame == s.pauseAt + k.pause + 1)
            s.lines["paused owed"] += " " + Num(double(BugsOf(s.twin).size()));
        s.x = x, s.y = y, s.dir = dir, s.angle = angle, s.alpha = alpha;
        s.lines["motion"] = s.motionOk ? "ok" : "off";
        s.lines["still"] = s.stillOk ? "ok" : "off";
    };
    run.Run(1200);
    return controllerstep::Lines(run.harness.report);
}

TEST(GlowingPlants, GlowsColoursAndSwarmsBySprite) {
    auto lines = RunBugs({1, 0});
    EXPECT_EQ(lines["generated"], "six each");
    for (const PlantCase& p : kPlantCases) {
        const std::string key = (p.wall ? "wall " : "big ") + Num(double(p.object)) + " " + Num(p.sprite);
        EXPECT_EQ(lines[key], p.swarm) << key;
        if (!p.wall) { EXPECT_EQ(lines[key + " centre"], Num(p.dx) + "," + Num(p.dy)) << key; }
    }
    // The objects carry the sprites their colours and glows are told by.
    EXPECT_EQ(lines["made 239"], "glow 440 colour 0 bugs 394x6");
    EXPECT_EQ(lines["made 240"], "glow 441 colour 0 bugs 394x6");
    EXPECT_EQ(lines["made 241"], "glow 442 colour 1 bugs 393x6");
    EXPECT_EQ(lines["made 250"], "glow none colour 0 bugs 394x6");
    EXPECT_EQ(lines["made 251"], "glow none colour 1 bugs 393x6");
    EXPECT_EQ(lines["made 252"], "glow none colour 0 bugs 394x6");
    // A bug whose owner is gone, or names no plant, owes nothing to anyone.
    EXPECT_EQ(lines["orphans"], "0 nothing owed");
}

class GlowingPlantBugs : public ::testing::TestWithParam<BugCase> {};

TEST_P(GlowingPlantBugs, LifeFadeAndReplacement) {
    const BugCase& k = GetParam();
    auto lines = RunBugs(k);
    const double d = k.dtr;
    // The plant sends the dead bug's replacement in its next step, in stage 0.
    // (The plant's step may come before or after its bugs' in the frame they die.)
    EXPECT_EQ(lines["sent"], "stage 0 frame 2 owed 0");
    EXPECT_TRUE(lines["sent after"] == "0" || lines["sent after"] == "1") << lines["sent after"];
    // Two that die together come back one a step, in two steps running.
    EXPECT_TRUE(lines["twin sent"] == "110" || lines["twin sent"] == "011") << lines["twin sent"];
    EXPECT_EQ(lines["twin count"], "6");
    // 0.2 s at sub-image 2, 0.2 s at 1, its drawn wait at 0 (paused too), 0.8 s at 1, then 2 and the fade.
    const auto steps = [d](double units) { return std::ceil(units / d - 1e-9); };
    EXPECT_EQ(lines["wait"], "in range");
    const double wait = std::stod(lines["wait steps"].empty() ? "0" : lines["wait steps"]);
    const double first = steps(12), second = first + steps(12), third = second + wait + k.pause,
                 fourth = third + steps(48);
    EXPECT_EQ(lines["changes"], " " + Num(first) + ":1 " + Num(second) + ":0 " + Num(third) + ":1 " + Num(fourth) +
                                    ":2");
    EXPECT_EQ(lines["motion"], "ok");
    EXPECT_EQ(lines.count("fade"), 0u) << lines["fade"];
    // From full, 0.01 a unit of frame time: gone in the step that would take it to nothing.
    EXPECT_EQ(lines["gone"], Num(steps(100)));
    EXPECT_EQ(lines["replaced"], "6");
    if (k.pause > 0) {
        EXPECT_EQ(lines["still"], "ok");
        EXPECT_EQ(lines["paused owed"], "6 6 1 7");
    }
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, GlowingPlantBugs, ::testing::Values(BugCase{1, 20}, BugCase{2, 0}),
                         [](const ::testing::TestParamInfo<BugCase>& info) {
                             return info.param.pause > 0 ? "FactorOneAcrossAPause" : "FactorTwo";
                         });

}  // namespace env_darkness

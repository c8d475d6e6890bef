// The player panels of the level's HUD, read from the controller's GUI draw
// of a running game: which slots get a panel and where, the portrait's facing,
// the lives counter, the dead player's wobbling skull and the golden skull's
// mark; and the hero look-ups of a slot (its standing sprite and its name).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Timing.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/GameMediaRefs.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using runstatetest::Controller;
using runstatetest::Num;

constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};

// The draw state every panel draws in: the GUI draw's starting one.
const std::string kState = " | F9E4ED a1 f0 h1 v0";

// What the panels draw: the frames, the mark, the skull, the portrait and the
// lives counter (the only text with a "|"). The panels are the GUI draw's
// first block, so their draws are the frame's first run of these kinds.
bool PanelDraw(const gameharness::DrawCall& d) {
    if (d.function == "draw_sprite_part_ext") return true;
    if (d.function == "draw_text") return d.text.find('|') != std::string::npos;
    if (d.function != "draw_sprite" || d.numbers.empty()) return false;
    const double s = d.numbers[0];
    return (s >= 3403 && s <= 3406) || s == 3412 || s == 986;
}
std::string PanelDraws(const gameharness::GameHarness& h, int32_t frame, int32_t controller) {
    std::string lines;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != controller) continue;
        if (PanelDraw(d))
            lines += hudtest::Describe(d) + "\n";
        else if (!lines.empty())
            break;
    }
    return lines;
}

// A bare level generator standing for the level being played: the HUD
// only asks whether one exists.
void PlaceLevelGenerator() {
    if (gameharness::LiveInstances(kLevelGenerator).empty())
        Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
}

// The clock moved on so that current_time reads `ms` in this frame.
bool ClockAt(gameharness::GameHarness& h, double ms) {
    const uint64_t target = uint64_t(ms) * 1000 + 500, now = Timing_Time();
    if (now > target) return false;
    h.AdvanceClock(target - now);
    return true;
}

struct Shown {
    double sprite = 730, image = 0, xscale = 1, lives = 1, most = 1;
};
struct PanelCase {
    const char* name;
    bool present[4];
    double uiP[4];
    Shown players[4];
    double tournament = 0, tOn = 1, levelend = 0;
    int32_t goldenSkull = -1;  // -1 none; -2 one that follows nobody; else the slot it follows
    double clockMs = -1;       // the wobble from the clock at this time; -1: the offsets below
    double skullX = 0, skullY = 0;
    std::vector<std::string> expected;  // without the draw state
};

std::vector<PanelCase> PanelCases() {
    const Shown alive{game::sprite::s_duck_idle, 1, 1, 3, 4};
    std::vector<PanelCase> cases;
    cases.push_back({"slots 0 and 2, the second dead and facing left",
                     {true, false, true, false},
                     {223, 0, 258, 0},
                     {alive, {}, {752, 0, -1, 0, 4}, {}},
                     0, 1, 0, -1, -1, -5, 1.5,
                     {"draw_sprite 3403 0 223 19", "draw_sprite_part_ext 730 1 0 0 32 24 208 1 1 1 16777215 1",
                      "draw_text 227 24 \"3|4\"", "draw_sprite 3405 0 258 19",
                      "draw_sprite_part_ext 752 0 0 0 32 24 275 1 -1 1 16777215 1", "draw_sprite 986 0 253 14.5",
                      "draw_text 262 24 \"0|4\""}});
    cases.push_back({"four slots: a wide portrait, lives below 0, part of a life, two figures",
                     {true, true, true, true},
                     {188, 223, 258, 293},
                     {{741, 3, 2, 1, 1}, {763, 0, 1, -1, 4}, {774, 2, -1, 2.5, 4}, {840, 5, 1, 7, 10}},
                     0, 1, 0, -1, -1, 0, 0,
                     {"draw_sprite 3403 0 188 19", "draw_sprite_part_ext 741 3 0 0 32 24 157 1 2 1 16777215 1",
                      "draw_text 192 24 \"1|1\"", "draw_sprite 3404 0 223 19",
                      "draw_sprite_part_ext 763 0 0 0 32 24 208 1 1 1 16777215 1", "draw_text 227 24 \"-1|4\"",
                      "draw_sprite 3405 0 258 19", "draw_sprite_part_ext 774 2 0 0 32 24 275 1 -1 1 16777215 1",
                      "draw_text 262 24 \"2.50|4\"", "draw_sprite 3406 0 293 19",
                      "draw_sprite_part_ext 840 5 0 0 32 24 278 1 1 1 16777215 1", "draw_text 297 24 \"7|10\""}});
    // The golden skull's mark: only its carrier, only in a skull-keeper round that runs.
    const std::vector<std::string> unmarked = {
        "draw_sprite 3403 0 223 19", "draw_sprite_part_ext 730 1 0 0 32 24 208 1 1 1 16777215 1",
        "draw_text 227 24 \"3|4\"",   "draw_sprite 3404 0 258 19",
        "draw_sprite_part_ext 730 1 0 0 32 24 243 1 1 1 16777215 1", "draw_text 262 24 \"3|4\""};
    std::vector<std::string> marked = unmarked;
    marked.insert(marked.begin() + 5, "draw_sprite 3412 0 265 2");
    struct Mark {
        const char* name;
        double tournament, tOn, levelend;
        int32_t skull;
        bool shown;
    };
    for (const Mark& m : {Mark{"skull keeper: the carrier is marked", 3, 1, 0, 1, true},
                          Mark{"skull keeper after the level's end", 3, 1, 1, 1, false},
                          Mark{"another tournament mode", 2, 1, 0, 1, false},
                          Mark{"skull keeper outside a tournament", 3, 0, 0, 1, false},
                          Mark{"skull keeper without a golden skull", 3, 1, 0, -1, false},
                          Mark{"a golden skull that follows nobody", 3, 1, 0, -2, false}})
        cases.push_back({m.name, {true, true, false, false}, {223, 258, 0, 0}, {alive, alive, {}, {}}, m.tournament,
                         m.tOn, m.levelend, m.skull, -1, 0, 0, m.shown ? marked : unmarked});
    // The wobble the run state computes from the clock: 5 and 1.33 at a
    // quarter period across, -5 and -0.18 three quarters on.
    for (const auto& [ms, skull] : {std::pair{707.0, "draw_sprite 986 0 245 14.3283"},
                                    std::pair{2121.0, "draw_sprite 986 0 235 12.8182"}})
        cases.push_back({ms < 1000 ? "the skull at 707 ms" : "the skull at 2121 ms",
                         {true, false, false, false},
                         {240, 0, 0, 0},
                         {{730, 0, 1, 0, 3}, {}, {}, {}},
                         0, 1, 0, -1, ms, 0, 0,
                         {"draw_sprite 3403 0 240 19", "draw_sprite_part_ext 730 0 0 0 32 24 225 1 1 1 16777215 1",
                          skull, "draw_text 244 24 \"0|3\""}});
    return cases;
}

// The variables a case sets on the controller, the players and the globals,
// right before the GUI draw reads them.
void ApplyCase(const PanelCase& k, CInstance* c, const std::vector<double>& ids) {
    using namespace script;
    for (int32_t n = 0; n < 4; ++n) {
        Set(c, *kSlotIds[n], k.present[n] ? ids[size_t(n)] : -1);
        Set(c, var::ui_p, k.uiP[n], n);
        CInstance* p = InstanceHash::Find(int32_t(ids[size_t(n)]));
        if (!p || !k.present[n]) continue;
        const Shown& s = k.players[n];
        Set(p, var::sprite_index, s.sprite);
        Set(p, var::image_index, s.image);
        Set(p, var::image_xscale, s.xscale);
        Set(p, var::player_lives, s.lives);
        Set(p, var::player_lives_max, s.most);
    }
    SetGlobal(var::tournament, k.tournament);
    SetGlobal(var::t_on, k.tOn);
    SetGlobal(var::levelend, k.levelend);
    if (k.clockMs < 0) {
        Set(c, var::ui_skull_x, k.skullX);
        Set(c, var::ui_skull_y, k.skullY);
    }
    if (k.goldenSkull == -1) return;
    CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, game::object::o_goldenskull);
    if (g) Set(g, var::follow_id, k.goldenSkull >= 0 ? ids[size_t(k.goldenSkull)] : -4);
}

// What the level's own steps need back after a case's draw: every player in
// its slot, alive, in an ordinary level, and no golden skull.
void RestoreLevel(CInstance* c, const std::vector<double>& ids) {
    using namespace script;
    for (int32_t n = 0; n < 4; ++n) {
        Set(c, *kSlotIds[n], ids[size_t(n)]);
        if (CInstance* p = InstanceHash::Find(int32_t(ids[size_t(n)]))) {
            Set(p, var::player_lives, 1);
            Set(p, var::player_lives_max, 1);
            Set(p, var::image_xscale, 1);
        }
    }
    SetGlobal(var::tournament, 0);
    SetGlobal(var::t_on, 0);
    SetGlobal(var::levelend, 0);
    for (int32_t id : gameharness::LiveInstances(game::object::o_goldenskull))
        if (CInstance* g = InstanceHash::Find(id)) Command_DestroyInstance(g, false);
}

// Each case is one frame of a running level with four players: the slots it
// names show their panels at their positions with their players' portraits,
// counters, skulls and marks, and the other slots show nothing.
TEST(HudPanels, EachSlotWithAPlayerShowsItsPanel) {
    const std::vector<PanelCase> cases = PanelCases();
    runstatetest::LevelRun run;
    run.level.players = 4;
    const int32_t first = run.enterFrame + 1;
    run.setUp = [](int32_t, CInstance*) { PlaceLevelGenerator(); };
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, &cases, first](CInstance* c, CInstance*) {
        const int32_t i = run.harness.FramesStarted() - 1 - first;
        if (i >= 0 && size_t(i) < cases.size()) ApplyCase(cases[size_t(i)], c, run.playerIds);
    });
    run.beforeStep = [&run, &cases, first](int32_t frame, CInstance* c) {
        const int32_t drawn = frame - 1 - first;
        if (drawn >= 0 && size_t(drawn) < cases.size()) {
            run.harness.Report(std::string("case ") + cases[size_t(drawn)].name);
            run.harness.report += PanelDraws(run.harness, frame - 1, c->id);
            RestoreLevel(c, run.playerIds);
        }
        const int32_t now = frame - first;
        if (now >= 0 && size_t(now) < cases.size() && cases[size_t(now)].clockMs >= 0 &&
            !ClockAt(run.harness, cases[size_t(now)].clockMs))
            run.harness.Report("the clock is past " + Num(cases[size_t(now)].clockMs) + " ms");
        if (drawn >= int32_t(cases.size()) - 1) run.harness.FinishAfterThisFrame();
    };
    std::string expected;
    for (const PanelCase& k : cases) {
        expected += std::string("case ") + k.name + "\n";
        for (const std::string& line : k.expected) expected += line + kState + "\n";
    }
    EXPECT_EQ(run.Run(first + int32_t(cases.size()) + 4), expected);
}

// A level entered through the real loading with players in slots 0 and 2:
// the loading hands them the first two places of the two-player row, so
// the panels stand side by side at 223 and 258 in the slots' own frames,
// and the empty slots draw nothing.
TEST(HudPanels, TheLoadedLevelsPlayersGetTheRowsPlacesInSlotOrder) {
    loadingtest::LoadingRun run;
    run.level.players = 2;
    run.level.slots = {0, 2};
    run.BuildLevelInGenerator();
    auto shownAt = std::make_shared<int32_t>(-1);
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, shownAt](CInstance* c, CInstance*) {
        using namespace script;
        if (*shownAt >= 0 || run.generatorIds.size() != 4) return;
        if (!Eq(Get(c, var::reset_complete), 1) || gameharness::LiveInstances(kLevelGenerator).empty()) return;
        for (int32_t n : {0, 2})
            if (run.generatorIds[size_t(n)] < 0 || !Eq(Get(c, *kSlotIds[n]), run.generatorIds[size_t(n)])) return;
        // The players' look at this moment, so the lines can be foretold.
        const Shown looks[2] = {{game::sprite::s_duck_idle, 2, -1, 2, 3}, {game::sprite::s_bluebird_idle, 1, 1, 0, 3}};
        for (int32_t k = 0; k < 2; ++k) {
            CInstance* p = InstanceHash::Find(int32_t(run.generatorIds[size_t(2 * k)]));
            if (!p) return;
            Set(p, var::sprite_index, looks[k].sprite);
            Set(p, var::image_index, looks[k].image);
            Set(p, var::image_xscale, looks[k].xscale);
            Set(p, var::player_lives, looks[k].lives);
            Set(p, var::player_lives_max, looks[k].most);
        }
        Set(c, var::ui_skull_x, 2);
        Set(c, var::ui_skull_y, -1);
        *shownAt = run.harness.FramesStarted() - 1;
        run.harness.Report("ids of slots 1 and 3: " + Num(Get(c, var::player1_id)) + " " +
                           Num(Get(c, var::player3_id)));
    });
    run.beforeStep = [&run, shownAt](int32_t frame, CInstance* c) {
        if (*shownAt < 0 || frame != *shownAt + 1) return;
        run.harness.report += PanelDraws(run.harness, *shownAt, c->id);
        run.harness.FinishAfterThisFrame();
    };
    const std::string expected = "ids of slots 1 and 3: -1 -1\n"
                                 "draw_sprite 3403 0 223 19" + kState + "\n"
                                 "draw_sprite_part_ext 730 2 0 0 32 24 240 1 -1 1 16777215 1" + kState + "\n"
                                 "draw_text 227 24 \"2|3\"" + kState + "\n"
                                 "draw_sprite 3405 0 258 19" + kState + "\n"
                                 "draw_sprite_part_ext 752 1 0 0 32 24 243 1 1 1 16777215 1" + kState + "\n"
                                 "draw_sprite 986 0 260 12" + kState + "\n"
                                 "draw_text 262 24 \"0|3\"" + kState + "\n";
    EXPECT_EQ(run.Run(200), expected);
}

// A script's answer as a line: a text quoted, a number, or what else it is.
std::string Answer(const script::Value& v) {
    switch (v.Get().Kind()) {
        case kKindString: {
            script::Value copy;
            copy->CopyFrom(v.Get());
            return "\"" + std::string(copy->str && copy->str->text ? copy->str->text : "") + "\"";
        }
        case kKindUndefined:
        case kKindUnset:
            return "undefined";
        default:
            return script::IsNumber(v.Get()) ? Num(v.Real()) : "another kind";
    }
}

void MapSet(CInstance* c, double map, const char* key, const char* text) {
    script::Value m(map), k(key), t(text), r;
    script::Builtin(c, c, r, builtin::ds_map_set, m, k, t);
}
void MapSet(CInstance* c, double map, const char* key, double n) {
    script::Value m(map), k(key), t(n), r;
    script::Builtin(c, c, r, builtin::ds_map_set, m, k, t);
}

// The hero look-ups of a slot, asked in a running level with four players:
// the slots' heroes are 3 (chicken), 10 and 12 (the mods' first and third
// custom heroes) and 9 (slacker). The name follows the language of the
// moment for a built-in hero and keeps the mod's English name for a custom
// one; the sprite is the hero's standing one. A slot number that is none of
// 0 to 3, or no number at all, answers 0 and reads no player.
TEST(HudPanels, ASlotsHeroIsNamedAndDrawnByItsSkin) {
    runstatetest::LevelRun run;
    run.level.players = 4;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != run.enterFrame + 1) return;
        const double skins[4] = {3, 10, 12, 9};
        for (int32_t n = 0; n < 4; ++n)
            if (CInstance* p = run.PlayerIn(n)) Set(p, var::skin, skins[n]);
        const double mods = BuiltinReal(c, c, builtin::ds_map_create);
        MapSet(c, mods, "0_des_name_en", "Gull King");
        MapSet(c, mods, "0_des_name_ru", "Korol");
        MapSet(c, mods, "0_idle", 5000);
        MapSet(c, mods, "2_idle", 5002);  // custom hero 2 has no name
        SetGlobal(var::custom_characters, mods);
        const auto ask = [&run, c](const char* what, int32_t row, Value& arg) {
            Value r;
            Script(c, c, r, row, arg);
            run.harness.Report(std::string(what) + " " + Answer(arg) + " -> " + Answer(r));
        };
        for (double slot : {0.0, 1.0, 2.0, 3.0, 1.000004, 0.99998, 4.0, -1.0}) {
            Value arg(slot);
            ask("name", game::row::UIName, arg);
            ask("sprite", game::row::UISkin, arg);
        }
        Value text("1");
        ask("name", game::row::UIName, text);
        ask("sprite", game::row::UISkin, text);
        // Another language's texts: the built-in hero's name changes at once.
        const double texts = BuiltinReal(c, c, builtin::ds_map_create);
        MapSet(c, texts, "chicken", "Kuritsa");
        SetGlobal(var::lan_map, texts);
        for (double slot : {0.0, 1.0}) {
            Value arg(slot);
            ask("name in another language", game::row::UIName, arg);
        }
        // With twelve built-in heroes, 10 is a built-in hero of no name and
        // 12 the first custom one.
        gametest::SetBuiltInHeroes(c, 12);
        for (double slot : {1.0, 2.0}) {
            Value arg(slot);
            ask("name of 12 built-in", game::row::UIName, arg);
            ask("sprite of 12 built-in", game::row::UISkin, arg);
        }
        run.harness.FinishAfterThisFrame();
    };
    const std::string expected =
        "name 0 -> \"Chicken\"\n"
        "sprite 0 -> 763\n"
        "name 1 -> \"Gull King\"\n"
        "sprite 1 -> 5000\n"
        "name 2 -> undefined\n"
        "sprite 2 -> 5002\n"
        "name 3 -> \"Slacker\"\n"
        "sprite 3 -> 840\n"
        "name 1.000004 -> \"Gull King\"\n"
        "sprite 1.000004 -> 5000\n"
        "name 0.99998 -> 0\n"
        "sprite 0.99998 -> 0\n"
        "name 4 -> 0\n"
        "sprite 4 -> 0\n"
        "name -1 -> 0\n"
        "sprite -1 -> 0\n"
        "name \"1\" -> 0\n"
        "sprite \"1\" -> 0\n"
        "name in another language 0 -> \"Kuritsa\"\n"
        "name in another language 1 -> \"Gull King\"\n"
        "name of 12 built-in 1 -> 0\n"
        "sprite of 12 built-in 1 -> 0\n"
        "name of 12 built-in 2 -> \"Gull King\"\n"
        "sprite of 12 built-in 2 -> 5000\n";
    EXPECT_EQ(run.Run(run.enterFrame + 4), expected);
}

}  // namespace

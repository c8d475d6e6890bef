// The GUI draw's frame and its last blocks, through the real controller on
// the generated game: which blocks run in which situation and in what order,
// the draw state a frame starts and ends in, the version text, the black
// fade with the first load's line, the loading screen's phases and the
// debug overlay with its frame-rate sampling.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "game/common/GameText.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/LoadingStateSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace hud_frame {

using controllerstep::Controller;
using controllerstep::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kFirstLoadState = game::row::FirstLoadState;
constexpr double kSmallFont = 2;  // font_small in these runs, told apart from font 0
constexpr int32_t kFrame = 6;     // the frame a situation is set up in

void ReportLines(gameharness::GameHarness& harness, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) harness.Report(l);
}

// The situation a frame is drawn in: the flags the GUI draw reads, as the
// game leaves them when nothing is shown but the frame itself.
void Quiet(CInstance* c) {
    using namespace script;
    SetGlobal(var::font_small, kSmallFont);
    for (const VariableRefEntry* v : {&var::start_black, &var::loading, &var::daily_score_show, &var::mm_popup_mode})
        Set(c, *v, 0);
    for (const VariableRefEntry* v :
         {&var::hide_ingame_ui, &var::paused, &var::show_scores, &var::levelend, &var::show_unlocks, &var::dev_ui})
        SetGlobal(*v, 0);
}

// A level generator standing in the room without its Create (it builds nothing).
void PlaceLevelGenerator() { Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, game::object::o_LevelGenerator); }

// A loading surface that exists, as the loading screen's first frame leaves it.
double MakeLoadingSurface(CInstance* c) {
    const double surface = script::BuiltinReal(c, c, builtin::surface_create, 480, 270);
    script::Set(c, var::loading_surf, surface);
    return surface;
}

// A run of the real game: the main menu the start-up reaches, or a level
// entered from it (two players), with the test's situation set after the
// controller's step of frame kFrame; the GUI draw of that frame is recorded
// statement by statement, and `look` runs before the next frame, when the
// draw state is the one that frame's GUI draw left.
struct GuiRun {
    runstatetest::LevelRun run;
    std::vector<hudtest::Statement> statements;
    GuiRun(bool inLevel, std::function<void(CInstance*)> set, std::function<void(GuiRun&, CInstance*)> look) {
        run.level.players = 2;
        run.enterFrame = inLevel ? 3 : 1 << 20;
        run.harness.beforeFirstRoom = [this] { hudtest::TraceStatements(&statements); };
        run.afterStep = [set](int32_t frame, CInstance* c) {
            if (frame == kFrame && set) set(c);
        };
        run.harness.At(kFrame + 1, [this, look] {
            if (CInstance* c = Controller()) look(*this, c);
        });
    }
    std::string Run() { return run.Run(kFrame + 1); }
    std::string Blocks(CInstance* c) const { return hudtest::BlocksOfFrame(statements, kFrame, c->id); }
    std::vector<std::string> Draws(CInstance* c, const char* block) const {
        return hudtest::DrawsOfBlock(statements, kFrame, c->id, block);
    }
};

// Which blocks run in which situation, in their order, and the draw state the
// frame ends in. The frame always starts in font 0, the panels' colour, top
// and centre. The level's HUD runs only while a level is built and shown;
// hiding it drops nothing else. The first load's line shows only on the
// fade, the loading screen over the fade and the debug overlay over all.
TEST(GuiDrawFrame, BlocksRunBySituationInOrder) {
    struct Case {
        const char* name;
        bool inLevel;
        void (*set)(CInstance*);
        const char* blocks;
        const char* endState;
    };
    const Case cases[] = {
        {"the main menu", false, [](CInstance*) {}, "start, menu font, corner, version, left", "FFFFFF a1 f0 h0 v0"},
        {"the main menu with a popup open", false, [](CInstance* c) { script::Set(c, var::mm_popup_mode, 1); },
         "start, menu font, popup, corner, version, left", "FFFFFF a1 f0 h0 v0"},
        {"the main menu under the fade", false,
         [](CInstance* c) {
             script::Set(c, var::start_black, 1);
             script::Set(c, var::black_alpha, 0.5);
         },
         "start, menu font, corner, version, left, fade", "FFFFFF a1 f0 h0 v0"},
        {"a fade flag of 2", false, [](CInstance* c) { script::Set(c, var::start_black, 2); },
         "start, menu font, corner, version, left", "FFFFFF a1 f0 h0 v0"},
        {"the first load on the fade", false,
         [](CInstance* c) {
             script::Set(c, var::state, kFirstLoadState);
             script::Set(c, var::start_black, 1);
         },
         "start, menu font, corner, version, left, fade, first load", "FFFFFF a1 f2 h1 v1"},
        {"the first load without the fade", false, [](CInstance* c) { script::Set(c, var::state, kFirstLoadState); },
         "start, menu font, corner, version, left", "FFFFFF a1 f0 h0 v0"},
        {"the debug overlay in the menu", false, [](CInstance*) { script::SetGlobal(var::dev_ui, 1); },
         "start, menu font, corner, version, left, debug", "FFFFFF a1 f0 h0 v1"},
        {"a level", true, [](CInstance*) { PlaceLevelGenerator(); },
         "start, panels, bar, title, small font, top, bottom, menu font, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"a daily run's level", true,
         [](CInstance*) {
             PlaceLevelGenerator();
             script::SetGlobal(var::run, 2);
         },
         "start, panels, bar, strip, title, small font, top, bottom, menu font, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"a level's end with the daily board", true,
         [](CInstance* c) {
             PlaceLevelGenerator();
             script::Set(c, var::daily_score_show, 1);
             script::SetGlobal(var::levelend, 1);
             script::SetGlobal(var::show_unlocks, 1);
         },
         "start, panels, bar, title, small font, top, bottom, board, level end, menu font, corner, left",
         "FFFFFF a1 f0 h0 v0"},
        {"a level's end while paused", true,
         [](CInstance*) {
             PlaceLevelGenerator();
             script::SetGlobal(var::levelend, 1);
             script::SetGlobal(var::show_unlocks, 1);
             script::SetGlobal(var::paused, 1);
         },
         "start, panels, bar, title, small font, top, bottom, menu font, popup, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"a level with its HUD hidden", true,
         [](CInstance*) {
             PlaceLevelGenerator();
             script::SetGlobal(var::hide_ingame_ui, 1);
         },
         "start, menu font, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"a level paused", true,
         [](CInstance*) {
             PlaceLevelGenerator();
             script::SetGlobal(var::paused, 1);
         },
         "start, panels, bar, title, small font, top, bottom, menu font, popup, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"a level's values without a built level", true, [](CInstance*) {}, "start, menu font, corner, left",
         "FFFFFF a1 f0 h0 v0"},
        {"a level with the HUD flag not 0 or 1", true,
         [](CInstance*) {
             PlaceLevelGenerator();
             script::SetGlobal(var::hide_ingame_ui, 0.5);
         },
         "start, menu font, corner, left", "FFFFFF a1 f0 h0 v0"},
        {"everything over a level", true,
         [](CInstance* c) {
             PlaceLevelGenerator();
             script::Set(c, var::state, kFirstLoadState);
             script::Set(c, var::start_black, 1);
             script::Set(c, var::loading, 1);
             MakeLoadingSurface(c);
             script::SetGlobal(var::dev_ui, 1);
         },
         "start, panels, bar, title, small font, top, bottom, menu font, corner, left, fade, first load, loading, "
         "debug",
         "FFFFFF a1 f0 h0 v1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto set = k.set;
        GuiRun gui(k.inLevel, [set](CInstance* c) {
            Quiet(c);
            set(c);
        }, [](GuiRun& g, CInstance* c) {
            std::string start;
            int32_t n = 0;
            for (const hudtest::Statement& s : g.statements) {
                if (s.call.frame != kFrame || s.call.instance != c->id || s.line < 0 || n++ >= 4) continue;
                start += (start.empty() ? "" : ", ") + s.call.function + " " + hudtest::N(s.call.numbers.at(0));
            }
            g.run.harness.Report(start);
            g.run.harness.Report(g.Blocks(c));
            g.run.harness.Report(hudtest::DrawStateNow());
        });
        EXPECT_EQ(gui.Run(), std::string("draw_set_font 0, draw_set_colour ") + Num(237 + 228 * 256 + 249 * 65536) +
                                 ", draw_set_valign 0, draw_set_halign 1\n" + k.blocks + "\n" + k.endState + "\n");
    }
}

// The version text: a shadow one pixel below, then the text, right and top
// aligned in font 0, only while the main menu's scene is up.
TEST(GuiDrawVersion, ShownWithTheMenuSceneOnly) {
    struct Case {
        const char* name;
        bool inLevel;
        int32_t popup;
        std::string expected;
    };
    const std::string shown = "draw_text 475 259 \"v.1.2.0.0\" | 000000 a1 f0 h2 v0\n"
                              "draw_text 475 258 \"v.1.2.0.0\" | FFFFFF a1 f0 h2 v0\n";
    const Case cases[] = {
        {"the main menu", false, 0, shown},
        {"the main menu with a popup open", false, 1, shown},
        {"a level", true, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int32_t popup = k.popup;
        GuiRun gui(k.inLevel, [popup](CInstance* c) {
            Quiet(c);
            script::Set(c, var::mm_popup_mode, popup);
            script::Set(c, var::black_alpha, 0.25);  // the alpha of a fade not shown is not the text's
        }, [](GuiRun& g, CInstance* c) { ReportLines(g.run.harness, g.Draws(c, "version")); });
        EXPECT_EQ(gui.Run(), k.expected);
    }
}

// The black fade covers the GUI at the fade's alpha, then the alpha is 1
// again; on it, in the first load only, the loading line: the icon, then
// "Loading..." left and middle in the small font at the line's y.
TEST(GuiDrawFade, TheFadeAndTheFirstLoadsLine) {
    struct Case {
        const char* name;
        double startBlack, alpha, state;
        const char* expected;
    };
    const Case cases[] = {
        {"the fade in the menu", 1, 0.6, 1212, "draw_rectangle_colour 0 0 480 270 0 0 0 0 0 | FFFFFF a0.6 f0 h0 v0\n"},
        {"an invisible fade in the first load", 1, 0, kFirstLoadState,
         "draw_rectangle_colour 0 0 480 270 0 0 0 0 0 | FFFFFF a0 f0 h0 v0\n"
         "draw_sprite 3409 0 50 229 | FFFFFF a1 f0 h0 v0\n"
         "draw_text 62 237 \"Loading...\" | FFFFFF a1 f2 h0 v1\n"},
        {"the first load without the fade", 0, 1, kFirstLoadState, ""},
        {"a fade flag of 2 in the first load", 2, 1, kFirstLoadState, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Case c0 = k;
        GuiRun gui(false, [c0](CInstance* c) {
            Quiet(c);
            script::Set(c, var::start_black, c0.startBlack);
            script::Set(c, var::black_alpha, c0.alpha);
            script::Set(c, var::state, c0.state);
            script::Set(c, var::loading_text_y, 237);
        }, [](GuiRun& g, CInstance* c) {
            std::vector<std::string> lines = g.Draws(c, "fade");
            for (const std::string& l : g.Draws(c, "first load")) lines.push_back(l);
            ReportLines(g.run.harness, lines);
        });
        EXPECT_EQ(gui.Run(), k.expected);
    }
}

// The real start: the first frame, in the first load, shows the fade and
// the loading line on it; the main menu's first frame has the fade alone.
TEST(GuiDrawFade, TheRealStartShowsTheFirstLoadOnTheFade) {
    controllerstep::StepRun run;
    std::vector<hudtest::Statement> statements;
    run.harness.beforeFirstRoom = [&statements] { hudtest::TraceStatements(&statements); };
    run.harness.At(2, [&run, &statements] {
        CInstance* c = Controller();
        if (!c) return;
        for (int32_t frame : {0, 1}) {
            run.harness.Report(hudtest::BlocksOfFrame(statements, frame, c->id));
            for (const char* block : {"fade", "first load"})
                ReportLines(run.harness, hudtest::DrawsOfBlock(statements, frame, c->id, block));
        }
    });
    EXPECT_EQ(run.Run(2),
              "start, menu font, corner, version, left, fade, first load\n"
              "draw_rectangle_colour 0 0 480 270 0 0 0 0 0 | FFFFFF a1 f0 h0 v0\n"
              "draw_sprite 3409 0 50 229 | FFFFFF a1 f0 h0 v0\n"
              "draw_text 62 231 \"Loading...\" | FFFFFF a1 f0 h0 v1\n"
              "start, menu font, corner, version, left, fade\n"
              "draw_rectangle_colour 0 0 480 270 0 0 0 0 0 | FFFFFF a1 f0 h0 v0\n");
}

// One call of the loading screen as a line: a tile as its sprite, place and
// scale, the rest as the call; "on surface" when the loading surface is the
// target, "on gui" otherwise.
std::string LoadingLine(const gameharness::DrawCall& d, double surface) {
    const std::string where = d.target == surface ? " on surface" : " on gui";
    if (d.function == "draw_sprite_ext" && d.numbers.size() >= 9) {
        std::string look = d.numbers[1] == 0 && d.numbers[4] == d.numbers[5] && d.numbers[6] == 0 &&
                                   d.numbers[7] == 0xFFFFFF && d.numbers[8] == 1
                               ? ""
                               : " (frame, scales, angle, blend or alpha off)";
        return "tile " + hudtest::N(d.numbers[0]) + " at " + hudtest::N(d.numbers[2]) + "," +
               hudtest::N(d.numbers[3]) + " x" + hudtest::N(d.numbers[4]) + look + where;
    }
    std::string line = d.function;
    for (double n : d.numbers) line += " " + (n == surface && d.function != "draw_clear_alpha" ? "S" : hudtest::N(n));
    for (const std::string& t : d.texts) line += " \"" + t + "\"";
    if (d.function != "surface_create" && d.function != "surface_set_target" && d.function != "surface_reset_target")
        line += " | a" + hudtest::N(d.alpha) + " f" + hudtest::N(d.font) + " h" + hudtest::N(d.halign) + " v" +
                hudtest::N(d.valign);
    return line + where;
}

// The loading screen from the controller's arrays: no surface, the surface
// is made and nothing shows that frame; while the tiles come in, a tile
// shows at its tile_time when that is above 0; once they go out, every tile
// shows at its tile_dis_time, at most 1. Tiles alternate 3407 and 3408 (3408
// where row + column is even) at the arrays' places; the loading line goes
// on the surface after them and the surface on the GUI at (0, 0).
TEST(GuiDrawLoading, TheTilesByPhaseAndTheSurface) {
    struct Tile {
        int32_t i, j;
        double value;
    };
    struct Case {
        const char* name;
        bool surface;
        double complete;
        double others;  // every tile's value but the listed ones
        std::vector<Tile> tiles;
        const char* expected;
    };
    const std::string tail = "draw_sprite 3409 0 50 229 | a1 f0 h0 v0 on surface\n"
                             "draw_text 62 231 \"Loading...\" | a1 f2 h0 v1 on surface\n"
                             "surface_reset_target on surface\n"
                             "draw_surface S 0 0 | a1 f2 h1 v1 on gui\n";
    const Case cases[] = {
        {"no surface yet", false, 0, 1, {},
         "surface_create 480 270 on gui\nsurface_set_target S on gui\n"
         "draw_clear_alpha 16777215 0 | a1 f0 h0 v0 on surface\nsurface_reset_target on surface\n"},
        {"coming in", true, 0, -1,
         {{0, 1, 0.5}, {0, 2, 1}, {1, 1, 0.000005}, {1, 2, 0}, {8, 14, 2}, {8, 15, 0.25}},
         "surface_set_target S on gui\ndraw_clear_alpha 16777215 0 | a1 f0 h0 v0 on surface\n"
         "tile 3407 at 16,7 x0.5 on surface\ntile 3408 at 48,7 x1 on surface\n"
         "tile 3408 at 432,263 x2 on surface\ntile 3407 at 464,263 x0.25 on surface\n"},
        {"going out", true, 1, 1,
         {{0, 1, 1.5}, {0, 2, 0.999995}, {1, 1, 0.5}, {8, 14, -0.25}, {8, 15, 0}},
         "surface_set_target S on gui\ndraw_clear_alpha 16777215 0 | a1 f0 h0 v0 on surface\n"
         "135 tiles: 3407 x68, 3408 x67, 132 at full size\n"
         "tile 3407 at 16,7 x1 on surface\ntile 3408 at 48,7 x1 on surface\ntile 3408 at 16,39 x0.5 on surface\n"
         "tile 3408 at 432,263 x-0.25 on surface\ntile 3407 at 464,263 x0 on surface\n"},
        {"going out, the phase flag at 2", true, 2, 0.75, {{0, 1, 1}},
         "surface_set_target S on gui\ndraw_clear_alpha 16777215 0 | a1 f0 h0 v0 on surface\n"
         "135 tiles: 3407 x68, 3408 x67, 1 at full size\n"
         "tile 3407 at 16,7 x1 on surface\ntile 3408 at 48,7 x0.75 on surface\ntile 3408 at 16,39 x0.75 on surface\n"
         "tile 3408 at 432,263 x0.75 on surface\ntile 3407 at 464,263 x0.75 on surface\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto surface = std::make_shared<double>(-1);
        const Case* kc = &k;
        GuiRun gui(false, [kc, surface](CInstance* c) {
            using namespace script;
            Quiet(c);
            // The loading sequence's own build of the arrays: the tiles' places.
            Set(c, var::loading_first_time, 1);
            Value r;
            Script(c, c, r, game::row::LoadingScreenTiles);
            for (int32_t i = 0; i < 9; ++i)
                for (int32_t j = 1; j <= 15; ++j) {
                    Set(c, kc->complete == 0 ? var::tile_time : var::tile_dis_time, kc->others, Element(i, j));
                    Set(c, kc->complete == 0 ? var::tile_dis_time : var::tile_time, 0.5, Element(i, j));
                }
            for (const Tile& t : kc->tiles)
                Set(c, kc->complete == 0 ? var::tile_time : var::tile_dis_time, t.value, Element(t.i, t.j));
            Set(c, var::loading_screen_complete, kc->complete);
            Set(c, var::loading, 1);
            Set(c, var::loading_surf, -1);
            if (kc->surface) MakeLoadingSurface(c);
            *surface = Get(c, var::loading_surf);
        }, [kc, surface](GuiRun& g, CInstance* c) {
            // Going out, all 135 tiles show: they are counted, and only the
            // listed ones written out, in their place among the calls.
            std::vector<std::string> before, tiles, after;
            int32_t odd = 0, even = 0, full = 0, count = 0;
            const double made = script::Get(c, var::loading_surf);
            const double shown = kc->surface ? *surface : made;
            const std::string block = "loading";
            for (const hudtest::Statement& s : g.statements) {
                const gameharness::DrawCall& d = s.call;
                if (d.frame != kFrame || d.instance != c->id || s.line < 0 || hudtest::BlockOfLine(s.line) != block ||
                    d.function.rfind("draw_set_", 0) == 0)
                    continue;
                if (d.function != "draw_sprite_ext") {
                    (count ? after : before).push_back(LoadingLine(d, shown));
                    continue;
                }
                ++count;
                (d.numbers[0] == 3407 ? odd : even) += 1;
                full += d.numbers[4] == 1;
                const bool listed = (d.numbers[3] == 7 && (d.numbers[2] == 16 || d.numbers[2] == 48)) ||
                                    (d.numbers[3] == 39 && d.numbers[2] == 16) ||
                                    (d.numbers[3] == 263 && (d.numbers[2] == 432 || d.numbers[2] == 464));
                if (kc->complete == 0 || listed) tiles.push_back(LoadingLine(d, shown));
            }
            ReportLines(g.run.harness, before);
            if (kc->complete != 0)
                g.run.harness.Report(Num(count) + " tiles: 3407 x" + Num(odd) + ", 3408 x" + Num(even) + ", " +
                                     Num(full) + " at full size");
            ReportLines(g.run.harness, tiles);
            ReportLines(g.run.harness, after);
            // The surface made is kept for the next frames.
            if (!kc->surface)
                g.run.harness.Report(script::Truth(script::BuiltinReal(c, c, builtin::surface_exists, made))
                                         ? "kept"
                                         : "not kept");
        });
        std::string expected = k.expected;
        expected += k.surface ? tail : "kept\n";
        EXPECT_EQ(gui.Run(), expected);
    }
}

// The loading screen through the real start-up and the real loading of a
// level: its first frame makes the surface and shows nothing; then every
// frame paints the tiles the loading sequence's arrays hold at that moment
// (coming in, never fewer, until all 135 show; going out, all 135 each
// frame), the line over them, and the surface on the GUI; once the loading
// is over nothing of it is drawn.
TEST(GuiDrawLoading, ThroughTheRealLoadingOfALevel) {
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.BuildLevelInGenerator();
    std::vector<hudtest::Statement> statements;
    run.harness.beforeFirstRoom = [&statements] { hudtest::TraceStatements(&statements); };
    struct Expect {
        int32_t frame = -1;
        int32_t phase = 0;  // 0 none, 1 make the surface, 2 coming in, 3 going out
        std::vector<std::string> tiles;
    };
    auto expect = std::make_shared<Expect>();
    auto seen = std::make_shared<std::vector<std::string>>();
    auto held = std::make_shared<bool>(true);
    auto lastCount = std::make_shared<int32_t>(-1);
    run.afterStep = [&run, &statements, expect, seen, held, lastCount](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame < run.loadFrame - 1) return;
        // What the previous frame drew, against what its arrays held.
        if (expect->frame == frame - 1) {
            std::vector<std::string> tiles;
            int32_t made = 0, shown = 0, lines = 0;
            for (const hudtest::Statement& s : statements) {
                if (s.call.frame != expect->frame || s.call.instance != c->id || s.line < 0 ||
                    std::string(hudtest::BlockOfLine(s.line)) != "loading")
                    continue;
                const gameharness::DrawCall& d = s.call;
                if (d.function == "draw_sprite_ext")
                    tiles.push_back(Num(d.numbers[0]) + "@" + Num(d.numbers[2]) + "," + Num(d.numbers[3]) + "x" +
                                    Num(d.numbers[4]));
                made += d.function == "surface_create";
                shown += d.function == "draw_surface";
                lines += d.function == "draw_text" && d.text == "Loading...";
            }
            const char* names[] = {"nothing", "the surface made, nothing shown", "coming in", "going out"};
            std::string phase = names[expect->phase];
            if (expect->phase == 2) phase += (int32_t(tiles.size()) >= *lastCount ? ", never fewer" : ", FEWER");
            if (expect->phase >= 2 && int32_t(tiles.size()) == 135) phase += ", all 135";
            if (expect->phase == 3 && int32_t(tiles.size()) != 135) phase += ", NOT ALL";
            if (seen->empty() || seen->back() != phase) seen->push_back(phase);
            if (expect->phase == 2) *lastCount = int32_t(tiles.size());
            const bool drawsRight = expect->phase == 0   ? tiles.empty() && made == 0 && shown == 0
                                    : expect->phase == 1 ? tiles.empty() && made == 1 && shown == 0
                                                         : made == 0 && shown == 1 && lines == 1;
            if (!drawsRight || tiles != expect->tiles) *held = false;
        }
        // What this frame's drawing must show, from the arrays as the step left them.
        expect->frame = frame;
        expect->tiles.clear();
        expect->phase = 0;
        if (!Eq(Get(c, var::loading), 1)) return;
        if (!Truth(BuiltinReal(c, c, builtin::surface_exists, Get(c, var::loading_surf)))) {
            expect->phase = 1;
            return;
        }
        const bool coming = Eq(Get(c, var::loading_screen_complete), 0);
        expect->phase = coming ? 2 : 3;
        for (int32_t i = 0; i < 9; ++i)
            for (int32_t j = 1; j <= 15; ++j) {
                const double t = Get(c, coming ? var::tile_time : var::tile_dis_time, Element(i, j));
                if (coming && !Gt(t, 0)) continue;
                const double scale = !coming && !Lt(t, 1) ? 1 : t;
                expect->tiles.push_back(Num((i + j) % 2 ? 3407 : 3408) + "@" +
                                        Num(Get(c, var::loading_tile, Element(i, j))) + "," +
                                        Num(Get(c, var::loading_tile, Element(i, 0))) + "x" + Num(scale));
            }
    };
    run.harness.At(200, [seen, held, &run] {
        for (const std::string& l : *seen) run.harness.Report(l);
        run.harness.Report(*held ? "every frame as the arrays held" : "a frame unlike its arrays");
    });
    EXPECT_EQ(run.Run(200),
              "nothing\nthe surface made, nothing shown\ncoming in, never fewer\ncoming in, never fewer, all 135\n"
              "going out, all 135\nnothing\nevery frame as the arrays held\n");
}

// The debug overlay's lines: the status lines in white, the three menu
// lines in grey outside the main menu, the keys in yellow on a black band
// at half opacity. Every value as `string` writes it.
TEST(GuiDrawDebug, TheOverlaysLines) {
    for (bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "a level" : "the main menu");
        auto values = std::make_shared<std::vector<std::string>>();
        GuiRun gui(inLevel, [values](CInstance* c) {
            using namespace script;
            Quiet(c);
            SetGlobal(var::dev_ui, 1);
            Set(c, var::show_fps, 0);
            Set(c, var::text_fps, 47);
            SetGlobal(var::with_keyboard, 1);
            SetGlobal(var::menu_gamepad, 1);
            SetGlobal(var::menu_keyboard_free, 0);
            Set(c, var::player_use_gamepad, 0);
            SetGlobal(var::dev_gun, -1);
            SetGlobal(var::dev_no_enemies, 0);
            SetGlobal(var::dev_cooldown, 0.5);
            SetGlobal(var::loop_number, 2);
            Value seed("X7");
            WriteGlobal(var::seed.slot, *seed);
            SetGlobal(var::os_console, 0);
            for (const VariableRefEntry* v : {&var::fps, &var::instance_count}) {
                Value n, text;
                Read(c, v->slot, *n);
                Builtin(c, c, text, builtin::string, n);
                values->push_back(text->GetStringText() ? text->GetStringText() : "?");
            }
        }, [values](GuiRun& g, CInstance* c) {
            // The engine's values as the test read them, then the overlay's draws.
            g.run.harness.Report((*values)[0] + "|" + (*values)[1]);
            ReportLines(g.run.harness, g.Draws(c, "debug"));
        });
        const std::string state = " | FFFFFF a1 f0 h0 v1\n", grey = " | 808080 a1 f0 h0 v1\n",
                          yellow = " | 00FFFF a1 f0 h0 v1\n";
        auto line = [](int32_t y, const std::string& text, const std::string& look) {
            return "draw_text 10 " + std::to_string(y) + " \"" + text + "\"" + look;
        };
        std::string report = gui.Run();
        const size_t bar = report.find('|'), end = report.find('\n');
        ASSERT_TRUE(bar != std::string::npos && end != std::string::npos && bar < end) << report;
        const std::string fps = report.substr(0, bar), instances = report.substr(bar + 1, end - bar - 1);
        report.erase(0, end + 1);
        std::string expected = line(11, "Real FPS: 47", state) + line(17, "FPS: " + fps, state) +
                               line(23, "Instances: " + instances, state) + line(29, "Keyboard no: 1", state);
        if (inLevel)
            expected += line(39, "Main Menu only", grey) + line(45, "Main Menu only", grey) +
                        line(51, "Main Menu only", grey);
        else
            expected += line(39, "Menu gamepad (T/F): 1", state) + line(45, "Keyboard free (T/F): 0", state) +
                        line(51, "No gamepad (T/F): 0", state);
        expected += line(61, "Game Speed: 60", state) + line(75, "F1-30, F3-60, F4-20(min), F6-5, F5-restart", state) +
                    line(82, "GUN ('G'): -1", state) + line(89, "LEVEL WITHOUT ENEMIES ('H'): 0", state) +
                    line(96, "ABILITIES COOLDOWN 0.5 ('B'): 0.50", state) +
                    line(103, "+1 LOOP NUMBER ('C'): 2", state) +
                    line(120, "Seed: X7", state) + line(127, "Console: 0", state) +
                    "draw_rectangle_color 0 200 480 246 0 0 0 0 0 | FFFFFF a0.498 f0 h0 v1\n" +
                    line(205, "Debug keys:", yellow) +
                    line(211, "'R' - Loads next level in the area;   'T' - Reloads current level;", yellow) +
                    line(217, "'P' - Quick exit to Main Menu;        'L' - Switch to 3 FPS / 60 FPS (INGAME ONLY);",
                         yellow) +
                    line(223, "'N' - Open all doors in the level;    'Y' - Creates an artefact in the shop;", yellow) +
                    line(229, "'U' - Give every player +20 coins;    'O' - Add 1 key to each player;", yellow) +
                    line(235, "'I' - Take all players coins;          'M' - +10 HP, +10 max HP;", yellow) +
                    line(241, "'J' - Spawn objects (P1);", yellow);
        EXPECT_EQ(report, expected);
    }
}

// The real frame rate is sampled when the controller asks for it: the frame
// that finds show_fps 1 shows round(fps_real) at once, clears the flag and
// arms the controller's alarm 1 for 10 steps, whose running out asks again.
// With the overlay off nothing is sampled or armed.
TEST(GuiDrawDebug, TheFrameRateIsSampledWhenTheAlarmAsks) {
    constexpr int32_t kOn = 5, kLast = 40;
    for (double devUi : {1.0, 0.0}) {
        SCOPED_TRACE(devUi == 1 ? "on" : "off");
        controllerstep::StepRun run;
        std::vector<hudtest::Statement> statements;
        run.harness.beforeFirstRoom = [&statements] { hudtest::TraceStatements(&statements); };
        auto samples = std::make_shared<std::vector<int32_t>>();
        auto faults = std::make_shared<std::vector<std::string>>();
        auto rate = std::make_shared<double>(0);
        run.afterStep = [&statements, devUi, samples, faults, rate](int32_t frame, CInstance* c) {
            using namespace script;
            if (frame == kOn) {
                SetGlobal(var::dev_ui, devUi);
                Set(c, var::show_fps, 1);
                Set(c, var::text_fps, -7);
                Set(c, var::delta_alarm, -1, 1);
            }
            if (frame > kOn) {
                // Before this frame's End Step counts it down, the alarm is
                // what the last frame's drawing left.
                const double alarm = Get(c, var::delta_alarm, 1);
                if (Eq(alarm, 10)) {
                    samples->push_back(frame - 1 - kOn);
                    if (!Eq(Get(c, var::text_fps), *rate)) faults->push_back("the sample is not round(fps_real)");
                    if (!Eq(Get(c, var::show_fps), 0)) faults->push_back("show_fps not cleared");
                    std::string shown;
                    for (const hudtest::Statement& s : statements)
                        if (s.call.frame == frame - 1 && s.call.instance == c->id && s.line >= 0 &&
                            s.call.function == "draw_text" && s.call.numbers.size() == 2 && s.call.numbers[1] == 11)
                            shown = s.call.text;
                    Value text;
                    Builtin(c, c, text, builtin::string, Get(c, var::text_fps));
                    if (shown != std::string("Real FPS: ") + text->GetStringText())
                        faults->push_back("the frame shows " + shown);
                }
                if (Eq(devUi, 0) && !(Eq(Get(c, var::show_fps), 1) && Eq(Get(c, var::text_fps), -7) &&
                                      (Eq(alarm, -1) || Lt(alarm, -1))))
                    faults->push_back("a change with the overlay off");
            }
            *rate = BuiltinReal(c, c, builtin::round, Get(c, var::fps_real));
        };
        run.harness.At(kLast, [&run, samples, faults] {
            std::string text = "samples at";
            for (int32_t f : *samples) text += " +" + Num(f);
            run.harness.Report(text);
            for (const std::string& f : *faults) run.harness.Report(f);
        });
        EXPECT_EQ(run.Run(kLast), devUi == 1 ? "samples at +0 +10 +20 +30\n" : "samples at\n");
    }
}

}  // namespace hud_frame

// The main menu's drawing on the generated game through the real start-up:
// the tablets' surfaces and their first frame, the stone sign's contents by
// page and state, the credits window, the shadow, and the player stones by
// their players. Each case sets the variables the drawing reads on the menu
// object, the controller, bare menu figures and the globals, and reads the
// draw calls of the next frame, by the surface they went to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Surface.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace mainmenudrawtest {

using gameharness::DrawCall;
namespace var = game::var;
namespace builtin = game::builtin;

// Both ids come from the generated object table. The menu is looked up by object and not by a
// stored id, because one of the tests destroys it and makes a new one.
constexpr int32_t kMenu = game::object::o_MainMenuGenerator;
constexpr int32_t kDelta = game::object::o_Delta;       // the figures' parent

// Six significant digits are enough for positions and sizes, while a packed colour comes out in
// exponent form, such as 9.80624e+06. Adding 0.0 turns a negative zero into a plain one, so a mask
// drawn at minus a slide of 0 prints "0" and not "-0".
std::string N(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", d + 0.0);
    return text;
}

// Gives null unless exactly one menu is alive. With none or several there is no single owner for
// the draws, and the callers that test for null then skip the frame.
CInstance* Menu() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kMenu);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

// Writes a string into a variable of the instance, or into one element of an array variable when
// `element` is given. The local value is set up as unset before it takes the string and is freed
// once the write is done.
void SetText(CInstance* instance, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    ScriptValue value;
    value.InitUnset();
    value.SetString(text);
    script::Write(instance, v.slot, value, element);
    value.Free();
}
// The same steps as SetText for a global variable, without an array element.
void SetGlobalText(const VariableRefEntry& v, const char* text) {
    ScriptValue value;
    value.InitUnset();
    value.SetString(text);
    script::WriteGlobal(v.slot, value);
    value.Free();
}

// The menu object's own Draw event, once it has the game's code, runs the
// drawing; until then the controller's GUI draw runs it with the menu object
// as self, as the event would, on surfaces left at -1 as its Create leaves them.
bool MenuHasOwnDraw() {
    // Looks for the event's row by name. A null name is tested first, since building a std::string
    // from a null pointer is undefined. The first match decides by whether that row has code, and
    // a table without the row counts as having no draw of its own.
    for (int32_t i = 0; i < kGameCodeRows; ++i)
        if (g_GameCodeTable[i].name && std::string(g_GameCodeTable[i].name) == "tsl_Object_o_MainMenuGenerator_Draw_0")
            return gametest::RowHasCode(i);
    return false;
}
// Must be called before the run starts. If the menu's own event already draws, no watcher is
// added, because a second drawing in the same frame would double each line the cases compare.
void DrawMenuEachFrame(gameharness::GameHarness& harness) {
    if (MenuHasOwnDraw()) return;
    harness.WatchEvent(game::event::o_MainController_Draw_64, [](CInstance*, CInstance*) {
        for (int32_t id : gameharness::LiveInstances(kMenu)) {
            CInstance* m = InstanceHash::Find(id);
            if (!m) continue;
            // The sign's surface variable stands for all seven. If it can't be read or is unset,
            // this menu has not been prepared, so the three window surfaces and the four stones
            // get -1 once. On later frames the variable holds a value and the real surface ids are
            // left alone.
            script::Value made;
            if (!script::Read(m, var::menu_stone_surf.slot, *made) || made->Kind() == kKindUnset) {
                for (const VariableRefEntry* s : {&var::menu_stone_surf, &var::menu_credits_surf, &var::menu_stone_sdw_surf})
                    script::Set(m, *s, -1);
                for (int32_t i = 0; i < 4; ++i) script::Set(m, var::menu_p_stone, -1, i);
            }
            // The menu is passed as both self and other, so the variables the script reads and the
            // draws it makes belong to the menu. MenuDraws relies on that when it filters the
            // draws by instance id.
            script::Value r;
            script::Script(m, m, r, game::row::MainMenuGeneratorDraw);
        }
    });
}

// A surface of the menu by the variable that holds it; the room is drawn
// straight to the window or onto the application surface.
std::string TargetName(CInstance* m, double target) {
    // Negative targets are sorted out first, because a surface variable still at -1 would
    // otherwise match them and a room draw would be named after a tablet. The names come from the
    // variables as they are at the time of this call, so a frame's draws have to be read before a
    // later frame makes a surface again under another id.
    if (target < 0 || script::Eq(target, Surface_GetApplicationSurface())) return "room";
    if (m) {
        if (script::Eq(target, script::Get(m, var::menu_stone_surf))) return "sign";
        if (script::Eq(target, script::Get(m, var::menu_credits_surf))) return "credits";
        if (script::Eq(target, script::Get(m, var::menu_stone_sdw_surf))) return "shadow";
        // The stones are named by their slot in the array, not by the player number. "stone1" may
        // therefore be placed where player 2 belongs.
        for (int32_t i = 0; i < 4; ++i)
            if (script::Eq(target, script::Get(m, var::menu_p_stone, i))) return "stone" + std::to_string(i);
    }
    return "surface " + N(target);
}

// The colours of the stones' labels by name, light and dark of each pair.
std::string ColourName(double colour) {
    struct Named {
        int r, g, b;
        const char* name;
    };
    // Light and dark are the two draws of one engraved text, the light one a pixel lower. The
    // pairs are not fixed: the seed at rest, for example, is drawn with dim.light under
    // normal.dark.
    static constexpr Named kNames[] = {
        {126, 125, 114, "normal.light"},   {62, 59, 54, "normal.dark"},     {222, 142, 35, "selected.light"},
        {236, 203, 72, "selected.dark"},   {111, 110, 100, "unavailable.light"}, {92, 91, 82, "unavailable.dark"},
        {108, 106, 97, "dim.light"},       {96, 94, 85, "dimmer.light"},    {82, 79, 71, "dimmer.dark"},
        {104, 102, 93, "label.light"},     {61, 56, 50, "label.dark"},      {223, 220, 216, "description"},
    };
    // A colour is packed with red in the lowest byte, then green, then blue. For normal.light that
    // is 126 + 125 * 256 + 114 * 65536 = 7503230. A colour that is not in the table is printed as
    // its number, as the credits' texts are.
    for (const Named& n : kNames)
        if (script::Eq(colour, n.r + n.g * 256.0 + n.b * 65536.0)) return n.name;
    return "colour " + N(colour);
}

// One draw as a line: the surface it went to, the call and what matters of its state.
std::string Describe(CInstance* m, const DrawCall& d) {
    std::string line = "[" + TargetName(m, d.target) + "] ";
    // Joins up to `count` of the call's numbers from index `from`. It stops at the end of the
    // list, so a call recorded with fewer arguments gives a shorter line instead of a read past
    // the end.
    const auto numbers = [&d](size_t from, size_t count) {
        std::string s;
        for (size_t i = from; i < from + count && i < d.numbers.size(); ++i) s += (s.empty() ? "" : " ") + N(d.numbers[i]);
        return s;
    };
    if (d.function == "draw_clear_alpha") return line + "clear";
    // The four numbers are sprite, frame, x and y. The blend mode is added only when it is not 0,
    // which keeps the plain lines short. In the expected texts -1 appears for draws made under
    // gpu_set_blendmode_ext, and 3 for the mask of the credits.
    if (d.function == "draw_sprite") {
        line += "sprite " + numbers(0, 4);
        if (d.blendMode != 0) line += " blend " + N(d.blendMode);
        return line;
    }
    // The first number is the id of the surface being drawn, so it goes through TargetName as
    // well: the sign placed in the room reads "[room] surface sign 209 330".
    if (d.function == "draw_surface") return line + "surface " + TargetName(m, d.numbers.empty() ? -1 : d.numbers[0]) +
                                              " " + numbers(1, 2);
    // Colour, font and alignment are state and not arguments, yet they decide how the text looks,
    // so they are part of the line. For draw_text_ext the line separation and the wrap width
    // follow the text, as in "8 110".
    if (d.function == "draw_text" || d.function == "draw_text_ext") {
        line += (d.function == "draw_text" ? "text " : "text_ext ") + numbers(0, 2) + " \"" + d.text + "\"";
        if (d.function == "draw_text_ext") line += " " + numbers(2, 2);
        return line + " " + ColourName(d.colour) + " f" + N(d.font) + " h" + N(d.halign) + " v" + N(d.valign);
    }
    // Other calls are written with all their numbers. A draw the cases do not expect thus shows up
    // as a difference instead of vanishing.
    return line + d.function + " " + numbers(0, d.numbers.size());
}

// The menu's draws of a frame as lines, those to the surfaces named (all when empty).
std::vector<std::string> MenuDraws(const gameharness::GameHarness& h, int32_t frame, const std::string& only = "") {
    std::vector<std::string> lines;
    CInstance* m = Menu();
    if (!m) return lines;
    // The record holds the draws of many frames and instances, so both are checked. The recorded
    // order is kept, and the expectations depend on it.
    for (const DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != m->id) continue;
        const std::string line = Describe(m, d);
        // A line passes if it was drawn to the named surface, or if it places that surface
        // somewhere. Asking for "sign" therefore also returns "[room] surface sign 209 330", and a
        // name that no surface has, such as "-", returns nothing.
        if (only.empty() || line.rfind("[" + only + "]", 0) == 0 ||
            (d.function == "draw_surface" && line.find("surface " + only + " ") != std::string::npos))
            lines.push_back(line);
    }
    return lines;
}

// Puts a newline between the lines and none after the last, so an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    return text;
}

// Four bare menu figures in the menu's slots, each free, with its slot's player number.
void BareFigures(CInstance* m) {
    using namespace script;
    // The instance id goes into menu_player[i], and that array is how the cases later reach a
    // figure. Player number and slot start out equal, so a case that wants them to differ has to
    // set the number itself. The gamepad of each slot starts at -1, for none.
    for (int32_t i = 0; i < 4; ++i) {
        const double id = BuiltinReal(m, m, builtin::instance_create_depth, 0, 0, -2, game::object::o_PlayerMenu);
        Set(m, var::menu_player, id, i);
        CInstance* f = InstanceHash::Find(int32_t(id));
        if (!f) continue;
        Set(f, var::active, 0);
        Set(f, var::player_number, i);
        SetGlobal(var::player_gamepad, -1, i);
    }
}

// A run of the real start-up whose menu draws every frame: setUp acts before
// frame `frame`; the menu's draws of that frame are reported (filtered by
// `only`), after the widths the case's expectation needs.
struct MenuDrawRun : controllerstep::StepRun {
    // Frame 1 puts the figures in place, and the case is set up before frame 4. Its draws are read
    // before frame 5, when they are complete.
    int32_t frame = 4;
    // Passed on to MenuDraws. It also controls the blend mode calls, which are reported only while
    // this is empty.
    std::string only;
    // Runs after the shared values have been set, so a case only has to write what differs from
    // them.
    std::function<void(CInstance* menu, CInstance* controller)> setUp;
    // Optional. Its text is reported ahead of the draws, and it runs after the drawn frame, when
    // the fonts, surfaces and recorded draws can still be asked about.
    std::function<std::string(CInstance* menu)> measure;

    // The callback keeps `this`, so a run must stay where it was constructed and must not be
    // copied or moved. Each case therefore makes its own local run.
    MenuDrawRun() {
        DrawMenuEachFrame(harness);
        before = [this](int32_t f) {
            CInstance* m = Menu();
            CInstance* c = controllerstep::Controller();
            // Without a menu or a controller there is nothing to set or read in this frame.
            if (!m || !c) return;
            // The figures are made well before the frame under test, so by then they have been
            // through some frames like any other instance.
            if (f == 1) BareFigures(m);
            if (f == frame) {
                using namespace script;
                // The numbers are chosen to be told apart in the lines: f1 is the menu font, f2
                // the medium one and f0 the small one.
                SetGlobal(var::font_menu, 1);
                SetGlobal(var::font_medium, 2);
                SetGlobal(var::font_small, 0);
                SetGlobal(var::font_offset_menu, 2);
                SetGlobal(var::font_offset_options, 1);
                // This line height is the pitch of the option pages: their entries sit at 57, 69
                // and 81, while the main page spaces its entries by 16.
                SetGlobal(var::font_medium_lh, 12);
                // The sign and the shadow are at rest and the menu is unlocked by default. These
                // values are written here and not at the start of the run, so that whatever the
                // game did to them in the first frames cannot reach the drawing.
                SetGlobal(var::stone_down, 0);
                SetGlobal(var::stone_shadow_down, 0);
                SetGlobal(var::menu_lock, 0);
                Set(m, var::menu_tournament, 0);
                if (setUp) setUp(m, c);
            }
            // This runs before the next frame, so the record for `frame` is finished while the
            // menu's variables still name the surfaces it used.
            if (f == frame + 1) {
                // Reported first on purpose, since the sign test reads the measured widths from
                // the first line of the text.
                if (measure) harness.Report(measure(m));
                std::vector<std::string> lines = MenuDraws(harness, frame, only);
                // The blend mode calls are kept in a record of their own, so they are added after
                // the draws and their place among the draws is not visible. Only their order among
                // themselves is checked.
                for (const gameharness::BuiltinCall& g : harness.gpuCalls) {
                    if (!only.empty() || g.frame != frame || g.instance != m->id) continue;
                    std::string line = "[gpu] " + g.function;
                    for (double n : g.numbers) line += " " + N(n);
                    lines.push_back(line);
                }
                harness.Report(Joined(lines));
                harness.FinishAfterThisFrame();
            }
        };
    }
};

// The page's texts on the menu object.
void Page(CInstance* m, double content, const std::vector<const char*>& texts) {
    // Sets the page number and its entries. The count variable holds the last index, not the
    // number of entries, so four texts give 3. Elements beyond the new list keep their old texts,
    // and the lowered count is what keeps them from being drawn.
    script::SetGlobal(var::menu_content, content);
    for (size_t j = 0; j < texts.size(); ++j) SetText(m, var::menu, texts[j], int32_t(j));
    script::Set(m, var::menu_index_count, double(texts.size()) - 1);
}

// string_width measures in the current font, so the font has to be set first. It stays set
// afterwards, which is why the measuring is done after the frame under test has been drawn.
double Width(CInstance* m, double font, const char* text) {
    script::Value r;
    script::Builtin(m, m, r, builtin::draw_set_font, font);
    script::Value t(text);
    return script::BuiltinReal(m, m, builtin::string_width, t);
}

// Replaces each "{name}" of the text by its value.
std::string Fill(std::string text, const std::vector<std::pair<std::string, double>>& values) {
    // The search starts again from the front after each replacement until the key is gone. That
    // ends because the inserted text is a number and cannot contain a key in braces. A placeholder
    // with no value in the list stays in the text and makes the comparison fail.
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), N(value));
    }
    return text;
}

// --- The surfaces and the frame

// The menu's first frame only makes and clears the seven surfaces at their
// sizes; from the next on the tablets are drawn into the room at their places
// (a stone only once its figure has a player number of a slot). A surface the
// device lost is made again and its tablet is missing for that one frame.
TEST(MainMenuDrawSurfaces, FirstFrameMakesThemAndTheNextDrawsTheTablets) {
    // A plain StepRun is used because this test has to see the very first drawn frame, which
    // MenuDrawRun passes over before it reports.
    controllerstep::StepRun run;
    DrawMenuEachFrame(run.harness);
    // Holds the number of the first frame the menu drew in, or -1 until one is found. The callback
    // below changes it from one frame to the next.
    auto first = std::make_shared<int32_t>(-1);
    run.before = [&run, first](int32_t f) {
        using namespace script;
        CInstance* m = Menu();
        if (!m) return;
        if (*first < 0) {
            // The first recorded draw that belongs to the menu fixes the frame. The number is
            // taken from the draw and not from `f`, because this runs before frame `f` is drawn
            // and the draw lies in an earlier one.
            for (const DrawCall& d : run.harness.draws)
                if (d.instance == m->id) {
                    *first = d.frame;
                    break;
                }
            // The menu has not drawn yet, so the same search is made again before the next frame.
            if (*first < 0) return;
            run.harness.Report("first frame:\n" + Joined(MenuDraws(run.harness, *first)));
            // The sizes are asked from the live surfaces in a fixed order: sign, credits window,
            // shadow, then the four stones at 71x53.
            std::string sizes = "sizes";
            for (const VariableRefEntry* s : {&var::menu_stone_surf, &var::menu_credits_surf, &var::menu_stone_sdw_surf}) {
                const double id = Get(m, *s);
                sizes += " " + N(controllerstep::Call(m, "surface_get_width", {id})) + "x" +
                         N(controllerstep::Call(m, "surface_get_height", {id}));
            }
            for (int32_t i = 0; i < 4; ++i) {
                const double id = Get(m, var::menu_p_stone, i);
                sizes += " " + N(controllerstep::Call(m, "surface_get_width", {id})) + "x" +
                         N(controllerstep::Call(m, "surface_get_height", {id}));
            }
            run.harness.Report(sizes);
            // Figures with the player numbers 1, 0, 3 and 7 in slots 0 to 3.
            BareFigures(m);
            const double numbers[4] = {1, 0, 3, 7};
            // The numbers differ from the slots to show which of the two decides the place. Slot 0
            // with number 1 goes to 184 613 and slot 1 with number 0 to 91 672, while number 7
            // belongs to no slot, so stone3 is never placed.
            for (int32_t i = 0; i < 4; ++i) SetOf(int32_t(Get(m, var::menu_player, i)), var::player_number, numbers[i]);
            return;
        }
        // The previous frame is the second one drawn, and the first to see the player numbers set
        // above.
        if (f == *first + 2) {
            std::vector<std::string> placed;
            for (const std::string& l : MenuDraws(run.harness, f - 1, "room")) placed.push_back(l);
            run.harness.Report("second frame:\n" + Joined(placed));
            // The device loses the sign's surface.
            controllerstep::Call(m, "surface_free", {Get(m, var::menu_stone_surf)});
        }
        // In the frame after the loss the sign is only made again and cleared. The five surfaces
        // still placed are the credits window, the shadow and the three stones with a valid player
        // number.
        if (f == *first + 3) {
            run.harness.Report("after the loss:\n" + Joined(MenuDraws(run.harness, f - 1, "sign")) + "\nplaced " +
                               N(double(MenuDraws(run.harness, f - 1, "room").size())));
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(20),
              "first frame:\n"
              "[sign] clear\n[credits] clear\n[shadow] clear\n[stone0] clear\n[stone1] clear\n[stone2] clear\n"
              "[stone3] clear\n"
              "sizes 125x124 125x83 125x62 71x53 71x53 71x53 71x53\n"
              "second frame:\n"
              "[room] surface sign 209 330\n[room] surface credits 209 350\n[room] surface shadow 209 477\n"
              "[room] surface stone0 184 613\n[room] surface stone1 91 672\n[room] surface stone2 384 672\n"
              "after the loss:\n[sign] clear\nplaced 5\n");
}

// The credits window shows the credits block only on the credits page, with
// the sign at rest and no tournament layout, masked in the subtract mode; the
// shadow is drawn uncleared and cut by its mask at the sign's slide.
TEST(MainMenuDrawSurfaces, CreditsWindowAndShadowByPageAndState) {
    // `content` is the page, 5 being the credits. `lock` marks a moving sign, `tournament` the
    // tournament layout, and `shadowDown` is how far the shadow has slid.
    struct Case {
        const char* name;
        double content, lock, tournament, shadowDown;
        const char* expected;
    };
    // The shadow's mask is drawn at minus the slide, so 30 gives y -30 and 62 gives y -62. The
    // credits' own pair of blend calls, mode 3 and back to 0, appears in the first case only,
    // where the texts are drawn, while the shadow's pair appears in each of them.
    const Case kCases[] = {
        {"credits page", 5, 0, 0, 0,
         "[credits] clear\n[credits] text_ext 63 90 \"SFX and Music\" 8 110 colour 9.80624e+06 f0 h1 v0\n"
         "[credits] text_ext 63 98 \"Dee Example\" 8 110 colour 1.30951e+07 f3 h1 v0\n"
         "[credits] sprite 3715 0 0 0 blend 3\n[room] surface credits 209 350\n"
         "[shadow] sprite 3644 0 0 0\n[shadow] sprite 3645 0 0 0 blend -1\n[room] surface shadow 209 477\n"
         "[gpu] gpu_set_blendmode 3\n[gpu] gpu_set_blendmode 0\n[gpu] gpu_set_blendmode_ext 1 5\n"
         "[gpu] gpu_set_blendmode 0\n"},
        {"credits page, sign moving", 5, 1, 0, 30,
         "[credits] clear\n[room] surface credits 209 350\n"
         "[shadow] sprite 3644 0 0 0\n[shadow] sprite 3645 0 0 -30 blend -1\n[room] surface shadow 209 477\n"
         "[gpu] gpu_set_blendmode_ext 1 5\n[gpu] gpu_set_blendmode 0\n"},
        {"credits page, tournament layout", 5, 0, 1, 62,
         "[credits] clear\n[room] surface credits 209 350\n"
         "[shadow] sprite 3644 0 0 0\n[shadow] sprite 3645 0 0 -62 blend -1\n[room] surface shadow 209 477\n"
         "[gpu] gpu_set_blendmode_ext 1 5\n[gpu] gpu_set_blendmode 0\n"},
        {"main page", 0, 0, 0, 0,
         "[credits] clear\n[room] surface credits 209 350\n"
         "[shadow] sprite 3644 0 0 0\n[shadow] sprite 3645 0 0 0 blend -1\n[room] surface shadow 209 477\n"
         "[gpu] gpu_set_blendmode_ext 1 5\n[gpu] gpu_set_blendmode 0\n"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        MenuDrawRun run;
        run.setUp = [&k](CInstance* m, CInstance*) {
            using namespace script;
            Page(m, k.content, {"back", "-", "-", "back"});
            // These writes replace the resting values that MenuDrawRun set just before.
            SetGlobal(var::menu_lock, k.lock);
            Set(m, var::menu_tournament, k.tournament);
            SetGlobal(var::stone_shadow_down, k.shadowDown);
            SetGlobal(var::credits_move_number, 3);
            SetGlobal(var::menu_index, 0);
        };
        std::string text = run.Run(20);
        // Only the credits window and the shadow.
        std::string kept;
        // The run is left unfiltered because a filter would also drop the blend mode calls, so the
        // wanted lines are picked here. When the last line has no newline, `end` is npos: substr
        // then takes the rest and the loop stops at the end of the text.
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            // Besides what was drawn to the two surfaces, the lines that place them in the room
            // are kept. The sign and the stones fall out.
            if (line.rfind("[credits]", 0) == 0 || line.rfind("[shadow]", 0) == 0 || line.rfind("[gpu]", 0) == 0 ||
                line.find("surface credits") != std::string::npos || line.find("surface shadow") != std::string::npos)
                kept += line + "\n";
            at = end == std::string::npos ? text.size() : end + 1;
        }
        EXPECT_EQ(kept, k.expected);
    }
}

// --- The stone sign's contents

// What the sign carries by page and state: the list's top and pitch, the
// engraved pairs (selected only at rest, unavailable before selected), the
// pictures, the difficulty plaque, the seed field, the challenge description
// and icons, the crosshair preview and the tournament grid. {SX} is the seed's
// x (61 + its centring in 53 pixels), {EX} the edited symbol's, {AX} the
// arrows', {CX} the crosshair preview's.
TEST(MainMenuDrawSign, ContentsByPageAndState) {
    struct Case {
        const char* name;
        std::function<void(CInstance* m, CInstance* c)> setUp;
        const char* expected;
    };
    using namespace script;
    // Shared start of the play mode cases: the seed at rest, no tutorial and no daily seed
    // received. A case calls it first and then writes its own changes, since a later call would
    // overwrite them.
    const auto playMode = [](CInstance* m, CInstance* c, double index) {
        Page(m, 7, {"settings", "normal", "seeded", "daily", "challenges", "back"});
        SetGlobal(var::menu_index, index);
        SetGlobal(var::menu_story_setting, 0);
        SetGlobal(var::edit_seed, 0);
        SetGlobal(var::tutorial, 0);
        SetGlobalText(var::seed_text, "000012345");
        // The plaque shows this as its frame, drawn as "3646 2". With the cursor on the daily
        // entry another plaque, "3648 1", is expected instead.
        Set(c, var::difficulty_menu, 2);
        // These are the positions of "daily" and "challenges" in the list above, counted from 0.
        // They tell the drawing which entries may become unavailable, so they have to move if the
        // list changes.
        Set(c, var::menu_story_daily, 3);
        Set(c, var::menu_story_challenges, 4);
        Set(c, var::server_received, 0);
    };
    const Case kCases[] = {
        {"main page, entry 1 selected",
         [](CInstance* m, CInstance*) {
             // Four entries 16 apart lie at 50, 66, 82 and 98, centred on 74. The next case has
             // two, at 66 and 82 before its slide of 40, so the list stays centred whatever its
             // length.
             Page(m, 0, {"story", "options", "log", "quit"});
             SetGlobal(var::menu_index, 1);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n"
         "[sign] text 63 51 \"story\" normal.light f1 h1 v1\n[sign] text 63 50 \"story\" normal.dark f1 h1 v1\n"
         "[sign] draw_rectangle 39 60 86 72 0\n"
         "[sign] text 63 67 \"options\" selected.light f1 h1 v1\n[sign] text 63 66 \"options\" selected.dark f1 h1 v1\n"
         "[sign] text 63 83 \"log\" normal.light f1 h1 v1\n[sign] text 63 82 \"log\" normal.dark f1 h1 v1\n"
         "[sign] text 63 99 \"quit\" normal.light f1 h1 v1\n[sign] text 63 98 \"quit\" normal.dark f1 h1 v1"},
        {"main page while the sign slides: nothing selected, all 40 lower",
         [](CInstance* m, CInstance*) {
             Page(m, 0, {"story", "quit"});
             SetGlobal(var::menu_index, 1);
             // Entry 1 still has the cursor. The lock alone is what keeps it from being drawn as
             // selected.
             SetGlobal(var::menu_lock, 1);
             SetGlobal(var::stone_down, 40);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 40\n"
         "[sign] text 63 107 \"story\" normal.light f1 h1 v1\n[sign] text 63 106 \"story\" normal.dark f1 h1 v1\n"
         "[sign] text 63 123 \"quit\" normal.light f1 h1 v1\n[sign] text 63 122 \"quit\" normal.dark f1 h1 v1"},
        {"credits page: its picture, the top not centred",
         [](CInstance* m, CInstance*) {
             // A single centred entry would lie at 74, but here "back" is at 115, under the
             // picture.
             Page(m, 5, {"back"});
             SetGlobal(var::menu_index, 0);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3643 0 7 22\n[sign] draw_rectangle 47 109 79 121 0\n"
         "[sign] text 63 116 \"back\" selected.light f1 h1 v1\n[sign] text 63 115 \"back\" selected.dark f1 h1 v1"},
        {"play mode, no daily seed: the daily entry unavailable",
         [playMode](CInstance* m, CInstance* c) { playMode(m, c, 2); },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3642 0 7 22\n[sign] sprite 3646 2 13 25\n"
         "[sign] text 63 53 \"normal\" normal.light f1 h1 v1\n[sign] text 63 52 \"normal\" normal.dark f1 h1 v1\n"
         "[sign] draw_rectangle 40 62 86 74 0\n"
         "[sign] text 63 69 \"seeded\" selected.light f1 h1 v1\n[sign] text 63 68 \"seeded\" selected.dark f1 h1 v1\n"
         "[sign] text 63 85 \"daily\" unavailable.light f1 h1 v1\n"
         "[sign] text 63 84 \"daily\" unavailable.dark f1 h1 v1\n"
         "[sign] text 63 101 \"challenges\" normal.light f1 h1 v1\n"
         "[sign] text 63 100 \"challenges\" normal.dark f1 h1 v1\n"
         "[sign] text 63 117 \"back\" normal.light f1 h1 v1\n[sign] text 63 116 \"back\" normal.dark f1 h1 v1\n"
         "[sign] text {SX} 31 \"000012345\" dim.light f2 h0 v1\n[sign] text {SX} 30 \"000012345\" normal.dark f2 h0 v1"},
        {"play mode, cursor on the daily entry without a seed: never selected",
         [playMode](CInstance* m, CInstance* c) { playMode(m, c, 3); },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3642 0 7 22\n[sign] sprite 3648 1 13 25\n"
         "[sign] text 63 53 \"normal\" normal.light f1 h1 v1\n[sign] text 63 52 \"normal\" normal.dark f1 h1 v1\n"
         "[sign] text 63 69 \"seeded\" normal.light f1 h1 v1\n[sign] text 63 68 \"seeded\" normal.dark f1 h1 v1\n"
         "[sign] text 63 85 \"daily\" unavailable.light f1 h1 v1\n"
         "[sign] text 63 84 \"daily\" unavailable.dark f1 h1 v1\n"
         "[sign] text 63 101 \"challenges\" normal.light f1 h1 v1\n"
         "[sign] text 63 100 \"challenges\" normal.dark f1 h1 v1\n"
         "[sign] text 63 117 \"back\" normal.light f1 h1 v1\n[sign] text 63 116 \"back\" normal.dark f1 h1 v1\n"
         "[sign] text {SX} 31 \"000012345\" dimmer.light f2 h0 v1\n"
         "[sign] text {SX} 30 \"000012345\" dimmer.dark f2 h0 v1"},
        {"play mode in the tutorial: daily and challenges unavailable",
         [playMode](CInstance* m, CInstance* c) {
             playMode(m, c, 4);
             // With the daily seed received, the tutorial is the only reason left for the daily
             // entry to be unavailable.
             Set(c, var::server_received, 1);
             SetGlobal(var::tutorial, 1);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3642 0 7 22\n[sign] sprite 3646 2 13 25\n"
         "[sign] text 63 53 \"normal\" normal.light f1 h1 v1\n[sign] text 63 52 \"normal\" normal.dark f1 h1 v1\n"
         "[sign] text 63 69 \"seeded\" normal.light f1 h1 v1\n[sign] text 63 68 \"seeded\" normal.dark f1 h1 v1\n"
         "[sign] text 63 85 \"daily\" unavailable.light f1 h1 v1\n"
         "[sign] text 63 84 \"daily\" unavailable.dark f1 h1 v1\n"
         "[sign] text 63 101 \"challenges\" unavailable.light f1 h1 v1\n"
         "[sign] text 63 100 \"challenges\" unavailable.dark f1 h1 v1\n"
         "[sign] text 63 117 \"back\" normal.light f1 h1 v1\n[sign] text 63 116 \"back\" normal.dark f1 h1 v1\n"
         "[sign] text {SX} 31 \"000012345\" dimmer.light f2 h0 v1\n"
         "[sign] text {SX} 30 \"000012345\" dimmer.dark f2 h0 v1"},
        {"play mode, editing the seed: the symbol lit between two arrows",
         [playMode](CInstance* m, CInstance* c) {
             playMode(m, c, 0);
             // The counterpart of the case without a seed: once it is received, the daily entry is
             // drawn in the normal colours.
             Set(c, var::server_received, 1);
             SetGlobal(var::menu_story_setting, 1);
             SetGlobal(var::edit_seed, 1);
             // The text before the edited symbol. Its width moves the lit symbol to the right: in
             // "000012345" the "0000" comes first, so the fifth symbol, "1", is the one lit.
             SetGlobalText(var::edit_seed_part, "0000");
             SetGlobalText(var::edit_seed_symbol, "1");
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3642 0 7 22\n[sign] sprite 3646 2 13 25\n"
         "[sign] text 63 53 \"normal\" normal.light f1 h1 v1\n[sign] text 63 52 \"normal\" normal.dark f1 h1 v1\n"
         "[sign] text 63 69 \"seeded\" normal.light f1 h1 v1\n[sign] text 63 68 \"seeded\" normal.dark f1 h1 v1\n"
         "[sign] text 63 85 \"daily\" normal.light f1 h1 v1\n[sign] text 63 84 \"daily\" normal.dark f1 h1 v1\n"
         "[sign] text 63 101 \"challenges\" normal.light f1 h1 v1\n"
         "[sign] text 63 100 \"challenges\" normal.dark f1 h1 v1\n"
         "[sign] text 63 117 \"back\" normal.light f1 h1 v1\n[sign] text 63 116 \"back\" normal.dark f1 h1 v1\n"
         "[sign] text {SX} 31 \"000012345\" dim.light f2 h0 v1\n[sign] text {SX} 30 \"000012345\" normal.dark f2 h0 v1\n"
         "[sign] draw_rectangle {EX} 25 {ER} 37 0\n"
         "[sign] text {EX} 31 \"1\" selected.light f2 h0 v1\n[sign] text {EX} 30 \"1\" selected.dark f2 h0 v1\n"
         "[sign] sprite 3649 0 {AX} 25\n[sign] sprite 3650 0 {AX} 37"},
        {"play mode, the seed half chosen but not edited, sign lowered",
         [playMode](CInstance* m, CInstance* c) {
             playMode(m, c, 0);
             SetGlobal(var::menu_story_setting, 1);
             SetGlobal(var::stone_down, 10);
             // Cuts the list to two entries after playMode wrote six. Entry 0 is not drawn as text
             // on this page, so "back" is the only one seen. It lies at 84 for a list of two, plus
             // the slide of 10, which gives 94.
             Page(m, 7, {"settings", "back"});
         },
         "[sign] clear\n[sign] sprite 3640 0 0 10\n[sign] sprite 3642 0 7 32\n[sign] sprite 3646 2 13 35\n"
         "[sign] text 63 95 \"back\" normal.light f1 h1 v1\n[sign] text 63 94 \"back\" normal.dark f1 h1 v1\n"
         "[sign] draw_rectangle {PL} 35 {PR} 47 0\n"
         "[sign] text {SX} 41 \"000012345\" selected.light f2 h0 v1\n"
         "[sign] text {SX} 40 \"000012345\" selected.dark f2 h0 v1"},
        {"challenges page: description, icons (a missing frame shows 0), highlight",
         [](CInstance* m, CInstance*) {
             Page(m, 9, {"challenge", "start", "back"});
             SetGlobal(var::menu_index, 0);
             // The number is joined to the word "challenge" to find the description, so the text
             // stored below has to use the key "challenge3".
             SetGlobal(var::challenge, 3);
             SetGlobal(var::challenge_name_y, 10);
             SetGlobal(var::font_small_lh, 8);
             // Frames alternate 0, 1, 0, 1 over ten icons. They are laid out in two rows of five,
             // 22 pixels apart, with sprites counting up from 3688.
             for (int32_t k = 0; k < 10; ++k) Set(m, var::challenge_icon, k % 2, k);
             // Element 5 held frame 1 from the loop. A text is no frame number, so the icon falls
             // back to frame 0, which the expected line "3693 0 10 66" shows.
             SetText(m, var::challenge_icon, "ticked", 5);
             Value texts, r;
             // The language map is fetched from the running game and gets one more entry, so the
             // description does not depend on the generated texts.
             ReadGlobal(var::lan_map.slot, *texts);
             Builtin(m, m, r, builtin::ds_map_set, texts, "challenge3", "three lives only");
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3651 0 3 22\n"
         "[sign] text_ext 62 40 \"three lives only\" 8 106 description f0 h1 v1\n"
         "[sign] sprite 3688 0 10 44\n[sign] sprite 3689 1 32 44\n[sign] sprite 3690 0 54 44\n"
         "[sign] sprite 3691 1 76 44\n[sign] sprite 3692 0 98 44\n[sign] sprite 3693 0 10 66\n"
         "[sign] sprite 3694 0 32 66\n[sign] sprite 3695 1 54 66\n[sign] sprite 3696 0 76 66\n"
         "[sign] sprite 3697 1 98 66\n[sign] sprite 3652 0 2 20\n"
         "[sign] text 63 100 \"start\" normal.light f1 h1 v1\n[sign] text 63 99 \"start\" normal.dark f1 h1 v1\n"
         "[sign] text 63 116 \"back\" normal.light f1 h1 v1\n[sign] text 63 115 \"back\" normal.dark f1 h1 v1"},
        {"controls page: the crosshair entry 5 left, its preview right of it",
         [](CInstance* m, CInstance* c) {
             Page(m, 3, {"no mouse: on", "crosshair: 3", "back"});
             SetGlobal(var::menu_index, 0);
             // The position of the crosshair entry in this page's list. That entry is drawn at x
             // 58 instead of 63, which leaves room for the preview.
             Set(c, var::menu_controls_crosshair, 1);
             SetGlobal(var::crosshair_style, 2);
             SetGlobal(var::menu_crosshair_y, 50);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 935 0 {CX} 50\n"
         "[sign] draw_rectangle 22 52 104 64 0\n"
         "[sign] text 63 58 \"no mouse: on\" selected.light f2 h1 v1\n"
         "[sign] text 63 57 \"no mouse: on\" selected.dark f2 h1 v1\n"
         "[sign] text 58 70 \"crosshair: 3\" normal.light f2 h1 v1\n"
         "[sign] text 58 69 \"crosshair: 3\" normal.dark f2 h1 v1\n"
         "[sign] text 63 82 \"back\" normal.light f2 h1 v1\n[sign] text 63 81 \"back\" normal.dark f2 h1 v1"},
        {"video page: the option form without a preview",
         [](CInstance* m, CInstance* c) {
             Page(m, 2, {"display: windowed", "back"});
             SetGlobal(var::menu_index, 1);
             // This points at the first entry, which would be moved to the left on the controls
             // page. On page 2 it has to be ignored, so the entry stays at x 63.
             Set(c, var::menu_controls_crosshair, 0);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n"
         "[sign] text 63 64 \"display: windowed\" normal.light f2 h1 v1\n"
         "[sign] text 63 63 \"display: windowed\" normal.dark f2 h1 v1\n"
         "[sign] draw_rectangle 47 70 78 82 0\n"
         "[sign] text 63 76 \"back\" selected.light f2 h1 v1\n[sign] text 63 75 \"back\" selected.dark f2 h1 v1"},
        {"tournament setup: the current settings and the lit cell",
         [](CInstance* m, CInstance*) {
             Page(m, 4, {"-", "-", "-", "back"});
             Set(m, var::menu_tournament, 1);
             SetGlobal(var::menu_index, 0);
             // Row and column of the cursor: entry 0 is the top row and 2 its third cell. That
             // cell, at x 83, is the one drawn with frame 0, and the other eight use frame 1.
             SetGlobal(var::menu_row_index, 2);
             // The sprites are stored so that a setting picks one by its index. Hearts 1 gives
             // 3478, rounds 0 gives 3484 and area 2 gives 3489, the three pictures of the top row.
             for (int32_t k = 0; k < 7; ++k) Set(m, var::hearts, 3477 + k, k);
             for (int32_t k = 0; k < 3; ++k) Set(m, var::rounds, 3484 + k, k);
             for (int32_t k = 0; k < 3; ++k) Set(m, var::areas, 3487 + k, k);
             SetGlobal(var::settings_hearts, 1);
             SetGlobal(var::settings_rounds, 0);
             SetGlobal(var::settings_area, 2);
             // Added to the height of "back": it lies at 115 here, and at 112 plus the slide of 20
             // in the next case, where the offset is 0.
             SetGlobal(var::stone_back_offset, 3);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 0\n[sign] sprite 3641 0 7 22\n"
         "[sign] sprite 3478 1 7 23\n[sign] sprite 3484 1 45 23\n[sign] sprite 3489 0 83 23\n"
         "[sign] sprite 3491 1 7 50\n[sign] sprite 3492 1 45 50\n[sign] sprite 3476 1 83 50\n"
         "[sign] sprite 3499 1 7 77\n[sign] sprite 3500 1 45 77\n[sign] sprite 3493 1 83 77\n"
         "[sign] text 62 116 \"back\" normal.light f1 h1 v1\n[sign] text 62 115 \"back\" normal.dark f1 h1 v1"},
        {"tournament setup while the sign slides: no cell lit, back not selected",
         [](CInstance* m, CInstance*) {
             Page(m, 4, {"-", "-", "-", "back"});
             Set(m, var::menu_tournament, 1);
             SetGlobal(var::menu_index, 3);
             // The cursor is on "back" and the sign is locked, so neither that entry nor a cell
             // may be lit.
             SetGlobal(var::menu_lock, 1);
             for (int32_t k = 0; k < 7; ++k) Set(m, var::hearts, 3477 + k, k);
             for (int32_t k = 0; k < 3; ++k) Set(m, var::rounds, 3484 + k, k);
             for (int32_t k = 0; k < 3; ++k) Set(m, var::areas, 3487 + k, k);
             SetGlobal(var::settings_hearts, 0);
             SetGlobal(var::settings_rounds, 2);
             SetGlobal(var::settings_area, 0);
             SetGlobal(var::stone_back_offset, 0);
             SetGlobal(var::stone_down, 20);
         },
         "[sign] clear\n[sign] sprite 3640 0 0 20\n[sign] sprite 3641 0 7 42\n"
         "[sign] sprite 3477 1 7 43\n[sign] sprite 3486 1 45 43\n[sign] sprite 3487 1 83 43\n"
         "[sign] sprite 3491 1 7 70\n[sign] sprite 3492 1 45 70\n[sign] sprite 3476 1 83 70\n"
         "[sign] sprite 3499 1 7 97\n[sign] sprite 3500 1 45 97\n[sign] sprite 3493 1 83 97\n"
         "[sign] text 62 133 \"back\" normal.light f1 h1 v1\n[sign] text 62 132 \"back\" normal.dark f1 h1 v1"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        MenuDrawRun run;
        run.only = "sign";
        run.setUp = k.setUp;
        // The x positions depend on the widths of the texts in the loaded font. They are measured
        // in the same run and put into the expected text, instead of being written down as
        // numbers.
        run.measure = [](CInstance* m) {
            // The widths the drawing measured, in the fonts it measured them in.
            char text[128];
            std::snprintf(text, sizeof text, "%g %g %g %g", Width(m, 2, "000012345"), Width(m, 2, "0000"),
                          Width(m, 2, "crosshair: 3"), Width(m, 2, "1"));
            return std::string(text);
        };
        const std::string report = run.Run(20);
        // The first line holds the four widths, and the draws start after it.
        const size_t cut = report.find('\n');
        double seed = 0, part = 0, crosshair = 0, one = 0;
        // Without all four widths the expected positions would mean nothing, so the test stops
        // here and shows the whole report.
        ASSERT_EQ(std::sscanf(report.substr(0, cut).c_str(), "%lf %lf %lf %lf", &seed, &part, &crosshair, &one), 4)
            << report;
        // The seed is centred in 53 pixels from x 61. A seed 45 wide gives 61 + 4 = 65. One 44
        // wide gives 4.5, which nearbyint rounds to the even 4, so the result is 65 again.
        // Rounding halves upwards would be off by one here.
        const double sx = 61 + std::nearbyint((53 - seed) * 0.5);
        // A selected seed's plate spans it and 3 more each side; the lit
        // symbol's spans the symbol alone.
        const std::string expected = Fill(k.expected, {{"SX", sx}, {"EX", sx + part}, {"AX", sx + part + 2},
                                                       {"ER", sx + part + one - 1}, {"PL", sx - 3},
                                                       {"PR", sx + seed + 2},
                                                       {"CX", 66 + std::nearbyint(crosshair * 0.5)}});
        std::string drawn = report.substr(cut + 1);
        // Only the sign, not where its surface goes.
        const size_t placed = drawn.find("\n[room]");
        // The filter also let through the line that places the sign. Cutting from the newline
        // before it removes the end of the report too, so the expected texts need no newline at
        // their end.
        if (placed != std::string::npos) drawn = drawn.substr(0, placed);
        EXPECT_EQ(drawn, expected);
    }
}

// --- The player stones

// Each slot's stone by its figure: the join prompts of a free slot by the
// devices it may join with and the blink phase, the closed slot, an occupied
// slot's plate, hero, frame, arrows, state mark and device icon; the stone
// is placed by the figure's player number, not by the slot.
TEST(MainMenuDrawStones, StoneOfSlotZeroByItsFigure) {
    // The first row of numbers belongs to the figure, the second to the devices and the game's
    // state. `blink` is the phase of the join prompts and `withKeyboard` the player number that
    // holds the keyboard, or -1.
    struct Case {
        const char* name;
        double active, number, locked, ready, skin;
        double gamepad, keyboardFree, withKeyboard, console, tOn, alreadyTwo, blink;
        const char* expected;
    };
    // The places follow the player number: 0 at 91 672, 1 at 184 613, 2 at 294 613 and 3 at 384
    // 672. Two prompts stand at x 16 and 40, and a single one stands halfway, at 28. In the second
    // case two have already joined, but the tournament flag keeps the stone open. The same state
    // without that flag is the closed stone.
    const Case kCases[] = {
        {"free, a gamepad and the keyboard: both prompts and the slash", 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1,
         "[stone0] clear\n[stone0] text 36 27 \"/\" label.light f2 h1 v1\n"
         "[stone0] text 36 26 \"/\" label.dark f2 h1 v1\n"
         "[stone0] sprite 3452 0 16 19\n[stone0] sprite 3446 0 40 19\n[room] surface stone0 91 672"},
        {"free, the same in the other blink phase", 0, 0, 0, 0, 0, 0, 1, -1, 0, 1, 1, 0,
         "[stone0] clear\n[stone0] text 36 27 \"/\" label.light f2 h1 v1\n"
         "[stone0] text 36 26 \"/\" label.dark f2 h1 v1\n"
         "[stone0] sprite 3453 0 16 19\n[stone0] sprite 3447 0 40 19\n[room] surface stone0 91 672"},
        {"free, the keyboard taken: the gamepad button alone", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
         "[stone0] clear\n[stone0] sprite 3453 0 28 19\n[room] surface stone0 184 613"},
        {"free, no gamepad, the keyboard free: the key alone", 0, 0, 0, 0, 0, -1, 1, -1, 0, 0, 0, 1,
         "[stone0] clear\n[stone0] sprite 3446 0 28 19\n[room] surface stone0 91 672"},
        {"free, no gamepad, the keyboard taken: an empty stone", 0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 1,
         "[stone0] clear\n[room] surface stone0 91 672"},
        {"free outside a tournament once two joined: closed", 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 1, 1,
         "[stone0] clear\n[stone0] sprite 3655 0 21 11\n[room] surface stone0 91 672"},
        {"free on a console: the figure's own join prompt", 0, 3, 0, 0, 0, 2, 1, -1, 1, 0, 0, 1,
         "[stone0] clear\n[stone0] sprite 3448 0 28 19\n[room] surface stone0 384 672"},
        {"free on a console without a gamepad: empty", 0, 3, 0, 0, 0, -1, 1, -1, 1, 0, 0, 0,
         "[stone0] clear\n[room] surface stone0 384 672"},
        {"the keyboard player, not ready", 1, 2, 0, 0, 0, -1, 0, 2, 0, 0, 1, 1,
         "[stone0] clear\n[stone0] sprite 3657 0 16 1\n[stone0] sprite 3671 0 16 1\n"
         "[stone0] sprite 3653 0 15 0\n[stone0] sprite 3686 0 8 17\n[stone0] sprite 3687 0 62 17\n"
         "[stone0] sprite 3666 0 16 40\n[stone0] sprite 3661 0 43 32\n[room] surface stone0 294 613"},
        {"a gamepad player, ready", 1, 1, 0, 1, 1, 0, 1, 2, 0, 0, 1, 1,
         "[stone0] clear\n[stone0] sprite 3656 0 16 1\n[stone0] sprite 3673 0 16 1\n"
         "[stone0] sprite 3653 0 15 0\n[stone0] sprite 3686 0 8 17\n[stone0] sprite 3687 0 62 17\n"
         "[stone0] sprite 3668 0 16 40\n[stone0] sprite 3660 0 43 32\n[room] surface stone0 184 613"},
        {"a locked hero shows the lock even when ready", 1, 0, 1, 1, 5, 0, 1, 0, 0, 0, 1, 1,
         "[stone0] clear\n[stone0] sprite 3659 0 16 1\n[stone0] sprite 3679 0 16 1\n"
         "[stone0] sprite 3653 0 15 0\n[stone0] sprite 3686 0 8 17\n[stone0] sprite 3687 0 62 17\n"
         "[stone0] sprite 3667 0 16 40\n[stone0] sprite 3661 0 43 32\n[room] surface stone0 91 672"},
        {"on a console, not ready: the console frame, the figure's mark, no icon", 1, 3, 0, 0, 0, 3, 1, -1, 1, 0, 1,
         1,
         "[stone0] clear\n[stone0] sprite 3658 0 16 1\n[stone0] sprite 3671 0 16 1\n"
         "[stone0] sprite 3654 0 15 0\n[stone0] sprite 3686 0 8 17\n[stone0] sprite 3687 0 62 17\n"
         "[stone0] sprite 3449 0 16 40\n[room] surface stone0 384 672"},
        {"a player number of no slot: painted, not shown", 1, 4, 0, 0, 0, 0, 1, -1, 0, 0, 1, 1,
         "[stone0] clear\n[stone0] sprite 3671 0 16 1\n"
         "[stone0] sprite 3653 0 15 0\n[stone0] sprite 3686 0 8 17\n[stone0] sprite 3687 0 62 17\n"
         "[stone0] sprite 3449 0 16 40\n[stone0] sprite 3660 0 43 32"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        MenuDrawRun run;
        run.only = "stone0";
        run.setUp = [&k](CInstance* m, CInstance* c) {
            using namespace script;
            Page(m, 0, {"story"});
            // The figure is reached through the menu's slot, since its id is given out at run
            // time.
            const int32_t f = int32_t(Get(m, var::menu_player, 0));
            SetOf(f, var::active, k.active);
            SetOf(f, var::player_number, k.number);
            SetOf(f, var::locked, k.locked);
            SetOf(f, var::player_ready, k.ready);
            SetOf(f, var::skin, k.skin);
            // The figure's own gamepad, as the controller gives it: a joined
            // figure without one and not the keyboard's leaves its slot.
            SetOf(f, var::pad_num, k.gamepad);
            // Sprites the figure itself carries, fixed here so that the expected lines can name
            // them. On a console they replace the shared prompts and the state mark: 3448 for
            // joining and 3449 for not being ready.
            SetOf(f, var::btn_unready, 3449);
            SetOf(f, var::btn_join0, 3448);
            SetOf(f, var::btn_join1, 3450);
            SetGlobal(var::player_gamepad, k.gamepad, 0);
            SetGlobal(var::menu_keyboard_free, k.keyboardFree);
            // The device icon follows this number and not the gamepad. In the locked case player 0
            // has gamepad 0, but the keyboard is player 0's, so the keyboard icon 3661 is drawn.
            SetGlobal(var::with_keyboard, k.withKeyboard);
            SetGlobal(var::os_console, k.console);
            SetGlobal(var::t_on, k.tOn);
            // These two are variables of the controller, unlike the globals above, so they are
            // written to `c`.
            Set(c, var::already_two, k.alreadyTwo);
            Set(c, var::show_join_buttons, k.blink);
        };
        EXPECT_EQ(run.Run(20), std::string(k.expected) + "\n");
    }
}

// Two slots whose figures have the same player number are drawn at the same
// place; a slot whose figure is gone keeps a blank stone that is not shown.
TEST(MainMenuDrawStones, PlacedByPlayerNumberAndBlankWithoutFigure) {
    MenuDrawRun run;
    run.only = "room";
    run.setUp = [](CInstance* m, CInstance*) {
        using namespace script;
        Page(m, 0, {"story"});
        // Slots 1 and 2 now share player number 2, and both stones are expected at 294 613.
        // Nothing sorts out the duplicate: the later slot is simply drawn over the earlier one.
        SetOf(int32_t(Get(m, var::menu_player, 1)), var::player_number, 2);
        SetOf(int32_t(Get(m, var::menu_player, 2)), var::player_number, 2);
        Value r;
        // Only the instance goes away, and menu_player[3] keeps its old id. The drawing has to
        // cope with an id that no longer leads to an instance, and the room then gets no stone3.
        Builtin(m, m, r, builtin::instance_destroy, Get(m, var::menu_player, 3));
    };
    EXPECT_EQ(run.Run(20),
              "[room] surface sign 209 330\n[room] surface credits 209 350\n[room] surface shadow 209 477\n"
              "[room] surface stone0 91 672\n[room] surface stone1 294 613\n[room] surface stone2 294 613\n");
}

// A figure its creation has not set up yet (no `active` of its own) is no
// figure to draw: its stone stays blank, as a gone figure's, and the game
// goes on. A figure's creation sets it up at once, so an instance of the
// figures' parent, which holds none of their variables, stands in the slot.
TEST(MainMenuDrawStones, AFigureNotSetUpLeavesItsStoneBlank) {
    MenuDrawRun run;
    run.only = "room";
    run.setUp = [](CInstance* m, CInstance*) {
        using namespace script;
        Page(m, 0, {"story"});
        const double bare = BuiltinReal(m, m, builtin::instance_create_depth, 0, 0, 0, kDelta);
        Value r;
        // The old figure has to be destroyed before the slot is overwritten on the next line,
        // because its id is read from that same slot.
        Builtin(m, m, r, builtin::instance_destroy, Get(m, var::menu_player, 3));
        Set(m, var::menu_player, bare, 3);
    };
    // The other three figures still have their slot as player number, so each stands at its own
    // place and only stone3 is absent.
    EXPECT_EQ(run.Run(20),
              "[room] surface sign 209 330\n[room] surface credits 209 350\n[room] surface shadow 209 477\n"
              "[room] surface stone0 91 672\n[room] surface stone1 184 613\n[room] surface stone2 294 613\n");
}

// Through a level entered by the real start-up: a menu made again, as the
// return from a run makes it, shows nothing in its first frame and all its
// tablets from the next.
TEST(MainMenuDrawLevel, AMenuMadeAgainShowsItsTabletsFromItsSecondFrame) {
    runstatetest::LevelRun run;
    DrawMenuEachFrame(run.harness);
    // The frame in which the new menu was made, or -1 before that. The reports count their frames
    // from it.
    auto made = std::make_shared<int32_t>(-1);
    run.beforeStep = [&run, made](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame == run.enterFrame + 2) {
            // The old menus have to go first. With two alive, Menu() returns null and MenuDraws
            // would report nothing.
            for (int32_t id : gameharness::LiveInstances(kMenu)) {
                Value r;
                Builtin(c, c, r, builtin::instance_destroy, id);
            }
            Value r;
            // The menu is made before the step of this frame, so it already draws in the same
            // frame. That is the frame reported as 0.
            Builtin(c, c, r, builtin::instance_create_depth, 16, 16, 0, kMenu);
            *made = frame;
            return;
        }
        if (*made < 0) return;
        // Each of these frames reports the one before it, whose draws are complete by now.
        if (frame == *made + 1 || frame == *made + 2) {
            std::vector<std::string> placed;
            int32_t clears = 0;
            for (const std::string& l : MenuDraws(run.harness, frame - 1)) {
                // Clears are counted over all seven surfaces. Of the placements, only the sign,
                // the credits window and the shadow count, which makes three when all are shown.
                if (l.find("clear") != std::string::npos) ++clears;
                // The tablets (the new menu's figures are not this test's).
                if (l.rfind("[room]", 0) == 0 && l.find("stone") == std::string::npos) placed.push_back(l);
            }
            run.harness.Report("frame " + N(frame - 1 - *made) + ": " + N(clears) + " cleared, " + N(double(placed.size())) +
                               " placed");
        }
        if (frame == *made + 2) run.harness.FinishAfterThisFrame();
    };
    // From the second frame on the shadow is drawn over its last frame, uncleared.
    EXPECT_EQ(run.Run(40), "frame 0: 7 cleared, 0 placed\nframe 1: 6 cleared, 3 placed\n");
}

// --- The pictures in their places

// The box a sprite draw covers, from the loaded data file's sprite: its
// origin placed at the draw's point.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    // As right and bottom are exclusive, boxes that only share an edge do not overlap: 16-32 and
    // 32-48 are apart.
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};
// Draws are placed by the sprite's origin, so the origin is subtracted to get the top left corner.
// The gamepad prompt drawn at x 16 with its origin at the left edge and a width of 16 covers
// 16-32. No scaling is taken into account.
Box BoxOf(CInstance* m, double sprite, double x, double y) {
    const double ox = controllerstep::Call(m, "sprite_get_xoffset", {sprite});
    const double oy = controllerstep::Call(m, "sprite_get_yoffset", {sprite});
    const double w = controllerstep::Call(m, "sprite_get_width", {sprite});
    const double h = controllerstep::Call(m, "sprite_get_height", {sprite});
    return {x - ox, y - oy, x - ox + w, y - oy + h};
}

// Through the real start-up and the generated data file: each picture a
// player stone shows lies on the 71 x 53 stone, the two join prompts mirror
// each other about the "/" without touching it, the hero fills its number
// plate, and the state mark and arrows keep clear of the plate; the stone
// base under the sign starts at the sign's left edge, as wide as the sign,
// below every entry of the main page.
TEST(MainMenuDrawPictures, EachPictureLiesWhereItsTabletPlacesIt) {
    struct Case {
        const char* name;
        double active;
    };
    for (const Case k : {Case{"free, both prompts", 0}, Case{"the keyboard player", 1}}) {
        SCOPED_TRACE(k.name);
        MenuDrawRun run;
        run.only = "-";  // the boxes are the report
        run.setUp = [&k](CInstance* m, CInstance*) {
            using namespace script;
            // All five entries of the main page are given, because the stone base is compared with
            // the lowest one.
            Page(m, 0, {"story", "tournament", "log", "options", "quit"});
            const int32_t f = int32_t(Get(m, var::menu_player, 0));
            SetOf(f, var::active, k.active);
            SetOf(f, var::player_number, 0);
            SetOf(f, var::skin, 0);
            SetOf(f, var::locked, 0);
            SetOf(f, var::player_ready, 0);
            // The joined figure is the keyboard's player 0 without a gamepad. The free one has
            // gamepad 0 and the keyboard still free, which brings up both prompts.
            SetGlobal(var::player_gamepad, k.active ? -1 : 0, 0);
            SetGlobal(var::menu_keyboard_free, k.active ? 0 : 1);
            SetGlobal(var::with_keyboard, k.active ? 0 : -1);
            SetGlobal(var::os_console, 0);
            SetGlobal(var::t_on, 0);
        };
        run.measure = [&run](CInstance* m) {
            std::string report;
            std::vector<std::pair<double, Box>> stone;
            double lowestEntry = 0;
            for (const DrawCall& d : run.harness.draws) {
                if (d.frame != run.frame || d.instance != m->id) continue;
                const std::string target = TargetName(m, d.target);
                // The text's y is on the sign's surface, not in the room. Taking the largest also
                // picks the lighter text of the pair, which lies a pixel lower.
                if (d.function == "draw_text" && target == "sign") lowestEntry = std::max(lowestEntry, d.numbers[1]);
                if (d.function != "draw_sprite" || target != "stone0") continue;
                // Numbers 0, 2 and 3 are the sprite, x and y. The frame at index 1 does not change
                // the box.
                const Box b = BoxOf(m, d.numbers[0], d.numbers[2], d.numbers[3]);
                stone.emplace_back(d.numbers[0], b);
                // Written only when a picture crosses the edge of the stone. The expected texts
                // have no such line, so one picture outside is enough to fail the case.
                if (b.left < 0 || b.top < 0 || b.right > 71 || b.bottom > 53)
                    report += "sprite " + N(d.numbers[0]) + " leaves the stone\n";
            }
            // Gives the box of the first draw of that sprite. When it was not drawn, all sides are
            // -1, which the left side tells apart from a box lying on the stone.
            const auto find = [&stone](double sprite) {
                for (const auto& [s, b] : stone)
                    if (s == sprite) return b;
                return Box{-1, -1, -1, -1};
            };
            // The gamepad prompt is drawn only on the free stone, so finding it tells which of the
            // two reports to write.
            if (find(3452).left >= 0) {
                // The "/" is a text and has no sprite to ask for a box, so its box is given by
                // hand around x 36, where it is drawn centred. The prompts at 16-32 and 40-56
                // leave 34-38 free.
                const Box pad = find(3452), key = find(3446), slash{34, 19, 38, 35};
                // The middle between the outer edges, (16 + 56) / 2 = 36, is the x of the "/", so
                // the two prompts are mirrored about it.
                report += "pad " + N(pad.left) + "-" + N(pad.right) + " key " + N(key.left) + "-" + N(key.right) +
                          (pad.Overlaps(slash) || key.Overlaps(slash) || pad.Overlaps(key) ? " touching" : " apart") +
                          ", mirrored about " + N((pad.left + key.right) / 2) + "\n";
            } else {
                // The plate of player number 0, the hero of skin 0 and the mark of a player who is
                // not ready, as fixed in the set-up. Other values there would draw other sprites,
                // and these would not be found.
                const Box plate = find(3659), hero = find(3671), mark = find(3666);
                const Box left = find(3686), right = find(3687);
                // The hero has to match the plate on all four sides, while the mark and the arrows
                // only have to stay clear of it.
                report += std::string("hero ") + (hero.left == plate.left && hero.top == plate.top &&
                                                          hero.right == plate.right && hero.bottom == plate.bottom
                                                      ? "fills"
                                                      : "misses") +
                          " the plate; the mark " + (mark.Overlaps(plate) ? "on" : "under") + " it; the arrows " +
                          (left.Overlaps(plate) || right.Overlaps(plate) ? "on" : "beside") + " it\n";
            }
            // The stone base, in the room below the sign's surface at (209, 330).
            for (int32_t id : gameharness::LiveInstances(846)) {
                CInstance* base = InstanceHash::Find(id);
                if (!base) continue;
                // The base is an instance in the room, so its own sprite and position give a box
                // in room coordinates.
                const Box b = BoxOf(m, script::Get(base, var::sprite_index), script::Get(base, var::x),
                                    script::Get(base, var::y));
                // The sign's surface starts at y 330 in the room, so a lowest entry at 107 on it
                // puts the limit at 330 + 107 + 5 = 442. The 5 covers the part of the text below
                // its y, since the entries are centred on it. The expected 209-334 is the sign's
                // left edge plus its width of 125.
                report += "base " + N(b.left) + "-" + N(b.right) + ", " +
                          (b.top >= 330 + lowestEntry + 5 ? "below" : "over") + " the entries\n";
            }
            return report;
        };
        EXPECT_EQ(run.Run(20), k.active ? "hero fills the plate; the mark under it; the arrows beside it\n"
                                          "base 209-334, below the entries\n\n"
                                        : "pad 16-32 key 40-56 apart, mirrored about 36\n"
                                          "base 209-334, below the entries\n\n");
    }
}

}  // namespace mainmenudrawtest

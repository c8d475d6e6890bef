// The options in the generated game: the display arithmetic for any display,
// and SwitchOptionsVars run on the controller of the real start-up for each
// option id, with the language option's texts and per-language layout.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/runstate/GameSpeed.h"
#include "game/GameCodeRefs.h"
#include "game/common/DisplayLayout.h"
#include "game/common/GameScript.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace options {

using gameharness::GameHarness;
namespace var = game::var;

// Seventeen significant digits are enough to tell any two different finite doubles apart, so the
// tests below can compare printed numbers instead of values. Whole numbers come out bare, such as
// "60", while 7 * 0.05 prints as 0.35000000000000003. The longest result needs 24 characters and
// the end mark, which fits the 32 bytes.
std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// ---------------------------------------------------------------------------
// The display arithmetic

struct DisplayCase {
    // The display's size, the view's size and the display option's value, which together are the
    // whole input of ComputeDisplayLayout; the fields after them are what it must give.
    double dw, dh, vw, vh, value;
    bool fullscreen;
    double wscale, offsetX, offsetY;
    double windowX, windowY;  // window modes
};

// The mode, the picture's scale (the GUI layer's too) and where the picture sits.
void ExpectScaleAndPlace(const display_layout::DisplayLayout& d, bool fullscreen, double wscale, double offsetX,
                         double offsetY) {
    // These checks don't stop the test, so one wrong row shows all its wrong fields and the rows
    // after it still run. EXPECT_DOUBLE_EQ allows a few units in the last place, which lets a
    // scale such as 2560.0 / 480 be worked out in another order.
    EXPECT_EQ(d.fullscreen, fullscreen);
    EXPECT_DOUBLE_EQ(d.wscale, wscale);
    EXPECT_DOUBLE_EQ(d.offsetX, offsetX);
    EXPECT_DOUBLE_EQ(d.offsetY, offsetY);
    EXPECT_DOUBLE_EQ(d.guiScaleX, wscale);
    EXPECT_DOUBLE_EQ(d.guiScaleY, wscale);
}

TEST(GameOptions, TheDisplayModeFollowsTheDisplayTheViewAndTheValue) {
    // Value 0 takes the smaller of the two ratios, value 1 its whole part: 2560 / 480 is 5.33, so
    // value 1 gives 5, a picture of 2400 by 1350 and offsets of 80 and 45. Values 2 to 4 are fixed
    // scales of 1 to 3. Value 5 takes the largest whole scale whose window does not fill the
    // display either way: at 1920 by 1080 a scale of 4 would fill it, so it is 3, and the window
    // stands at (1920 - 1440) / 2 = 240.
    const DisplayCase cases[] = {
        {1920, 1080, 480, 270, 0, true, 4, 0, 0, 0, 0},
        {1920, 1080, 480, 270, 1, true, 4, 0, 0, 0, 0},
        {1920, 1080, 480, 270, 5, false, 3, 0, 0, 240, 135},
        {1920, 1200, 480, 270, 0, true, 4, 0, 60, 0, 0},
        {1920, 1200, 480, 270, 1, true, 4, 0, 60, 0, 0},
        {1920, 1200, 480, 270, 5, false, 3, 0, 0, 240, 195},
        {2560, 1440, 480, 270, 0, true, 2560.0 / 480, 0, 0, 0, 0},
        {2560, 1440, 480, 270, 1, true, 5, 80, 45, 0, 0},
        {2560, 1440, 480, 270, 5, false, 5, 0, 0, 80, 45},
        {1366, 768, 480, 270, 0, true, 768.0 / 270, 0, 0, 0, 0},
        {1366, 768, 480, 270, 1, true, 2, 203, 114, 0, 0},
        {1366, 768, 480, 270, 5, false, 2, 0, 0, 203, 114},
        {960, 540, 480, 270, 5, false, 1, 0, 0, 240, 135},
        {1920, 1080, 480, 270, 2, false, 1, 0, 0, 720, 405},
        {1920, 1080, 480, 270, 3, false, 2, 0, 0, 480, 270},
        {1920, 1080, 480, 270, 4, false, 3, 0, 0, 240, 135},
        // A view other than the picture sizes the window and the GUI layer.
        {1920, 1080, 400, 200, 4, false, 3, 0, 0, 360, 240},
        // Displays under the picture, or none: the scale is 1, not 0.
        {400, 200, 480, 270, 1, true, 1, -40, -35, 0, 0},
        {0, 0, 480, 270, 0, true, 1, -240, -135, 0, 0},
        {800, 200, 480, 270, 5, false, 1, 0, 0, 160, -35},
    };
    for (const DisplayCase& c : cases) {
        // A check that fails inside the helper reports the helper's own line, so the trace is what
        // names the row.
        SCOPED_TRACE(Num(c.dw) + " x " + Num(c.dh) + " view " + Num(c.vw) + " x " + Num(c.vh) + " value " +
                     Num(c.value));
        const display_layout::DisplayLayout d = display_layout::ComputeDisplayLayout(c.dw, c.dh, c.vw, c.vh, c.value);
        EXPECT_TRUE(d.known);
        ExpectScaleAndPlace(d, c.fullscreen, c.wscale, c.offsetX, c.offsetY);
        // The window fields are looked at in window modes alone; the zeros that fullscreen rows
        // hold for windowX and windowY are fillers.
        if (c.fullscreen) {
            EXPECT_DOUBLE_EQ(d.guiWidth, c.vw * c.wscale);
            EXPECT_DOUBLE_EQ(d.guiHeight, c.vh * c.wscale);
            // The GUI layer's place keeps its fraction where the picture's offset is a whole
            // number. At 1366 by 768 with value 0 the picture is 1365.33 wide, so guiX is about
            // 0.33 while offsetX is 0.
            EXPECT_DOUBLE_EQ(d.guiX, c.dw / 2 - c.vw * c.wscale / 2);
            EXPECT_DOUBLE_EQ(d.guiY, c.dh / 2 - c.vh * c.wscale / 2);
        } else {
            // In a window mode the GUI layer's size stays 480 by 270 at 0, 0 whatever the scale
            // and the view; only its scale factors follow wscale.
            EXPECT_DOUBLE_EQ(d.guiWidth, 480);
            EXPECT_DOUBLE_EQ(d.guiHeight, 270);
            EXPECT_DOUBLE_EQ(d.guiX, 0);
            EXPECT_DOUBLE_EQ(d.guiY, 0);
            EXPECT_DOUBLE_EQ(d.windowWidth, c.vw * c.wscale);
            EXPECT_DOUBLE_EQ(d.windowHeight, c.vh * c.wscale);
            EXPECT_DOUBLE_EQ(d.windowX, c.windowX);
            EXPECT_DOUBLE_EQ(d.windowY, c.windowY);
        }
    }
    // Values just outside 0 to 5, and one between two of them: 2.5 must be refused, not rounded to
    // a neighbour.
    for (double value : {-1.0, 6.0, 2.5})
        EXPECT_FALSE(display_layout::ComputeDisplayLayout(1920, 1080, 480, 270, value).known);
}

// The picture on a window the display option did not size (Alt+Enter, a
// resize from outside): fitted to the window as value 0 fits it to the
// display, at value 1's whole-number scale in fullscreen with value 1 chosen;
// the window just as the chosen value sets it keeps that value's layout.
struct WindowCase {
    // The display, the view and the chosen value as in DisplayCase, then w and h, the size the
    // window really has. The GUI place has its own expected fields because it can differ from the
    // offsets by a fraction.
    double dw, dh, vw, vh, value, w, h;
    bool fullscreen;
    double wscale, offsetX, offsetY, guiX, guiY;
};

TEST(GameOptions, APictureOnAWindowTheOptionDidNotSizeFitsTheWindow) {
    // A window of 1200 by 700 gives ratios of 2.5 and 2.59, so the scale is 2.5 and the picture
    // 675 high. The 25 rows left over put the GUI layer at 12.5 and the picture at 12. A fitted
    // scale may fall below 1, as 100 / 270 does, though the display arithmetic above stops at 1.
    const WindowCase cases[] = {
        // Alt+Enter out of the fullscreen modes: the window they left.
        {1280, 800, 480, 270, 0, 480, 270, false, 1, 0, 0, 0, 0},
        {1280, 800, 480, 270, 1, 480, 270, false, 1, 0, 0, 0, 0},
        // Alt+Enter into fullscreen from a window mode: fitted, fractions kept.
        {1280, 800, 480, 270, 3, 1280, 800, true, 1280.0 / 480, 0, 40, 0, 40},
        {2560, 1440, 480, 270, 2, 2560, 1440, true, 2560.0 / 480, 0, 0, 0, 0},
        // Fullscreen with value 1 chosen, at a size other than the display's: the whole-number scale.
        {1920, 1080, 480, 270, 1, 1366, 768, true, 2, 203, 114, 203, 114},
        // A resize from outside: fitted and centred, a half rounded to even.
        {1024, 768, 480, 270, 3, 1200, 700, false, 2.5, 0, 12, 0, 12.5},
        {1024, 768, 480, 270, 4, 1000, 300, false, 300.0 / 270, 233, 0, 1000 / 2 - 240 * 300.0 / 270, 0},
        {1024, 768, 480, 270, 2, 200, 100, false, 100.0 / 270, 11, 0, 100 - 240 * 100.0 / 270, 0},
        // A display value the list lacks fits as value 0 does.
        {1920, 1080, 480, 270, 9, 960, 600, false, 2, 0, 30, 0, 30},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(Num(c.w) + " x " + Num(c.h) + (c.fullscreen ? " fullscreen" : " window") + " value " +
                     Num(c.value) + " display " + Num(c.dw) + " x " + Num(c.dh));
        const display_layout::DisplayLayout d =
            display_layout::PictureForWindow(c.dw, c.dh, c.vw, c.vh, c.value, c.w, c.h, c.fullscreen);
        ExpectScaleAndPlace(d, c.fullscreen, c.wscale, c.offsetX, c.offsetY);
        // On the fitted path the GUI layer grows with the scale in a window too, unlike the fixed
        // 480 by 270 of the window modes.
        EXPECT_DOUBLE_EQ(d.guiWidth, c.vw * c.wscale);
        EXPECT_DOUBLE_EQ(d.guiHeight, c.vh * c.wscale);
        // The expected places come from subtracting two nearly equal numbers, such as 100 - 240 *
        // 100 / 270, which enlarges rounding errors. A fixed tolerance is used here because a few
        // units in the last place could be too strict.
        EXPECT_NEAR(d.guiX, c.guiX, 1e-9);
        EXPECT_NEAR(d.guiY, c.guiY, 1e-9);
    }
    // The window as the chosen value sets it, and the display in fullscreen:
    // that value's own layout, whatever the view's size makes of the fit.
    for (double value : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        SCOPED_TRACE("value " + Num(value));
        const display_layout::DisplayLayout chosen = display_layout::ComputeDisplayLayout(1920, 1200, 400, 200, value);
        // A fullscreen layout is met at the display's own size; a window mode at the size it asks
        // for, such as 400 * 3 by 200 * 3 for value 4.
        const double w = chosen.fullscreen ? 1920 : chosen.windowWidth;
        const double h = chosen.fullscreen ? 1200 : chosen.windowHeight;
        const display_layout::DisplayLayout d =
            display_layout::PictureForWindow(1920, 1200, 400, 200, value, w, h, chosen.fullscreen);
        EXPECT_DOUBLE_EQ(d.wscale, chosen.wscale);
        EXPECT_DOUBLE_EQ(d.offsetX, chosen.offsetX);
        EXPECT_DOUBLE_EQ(d.offsetY, chosen.offsetY);
        // This tells the two paths apart: for value 4 the chosen layout has a GUI width of 480,
        // while fitting the same window would scale it.
        EXPECT_DOUBLE_EQ(d.guiWidth, chosen.guiWidth);
        EXPECT_DOUBLE_EQ(d.guiX, chosen.guiX);
    }
}

// ---------------------------------------------------------------------------
// SwitchOptionsVars on the controller

CInstance* Controller() {
    // Gives null when no controller is live, so each caller reports that and leaves before using
    // it.
    const std::vector<int32_t> ids = gametest::LiveInstances("o_MainController");
    return ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
}

// The globals the options write, by name.
std::map<std::string, std::string> Globals() {
    // The names are the keys that OptionCase::changed uses, and both maps sort them, so the
    // expected and the seen lines list changes in the same order. This list must match the one the
    // test resets before each case; a variable missing there would carry its value into the next
    // case.
    std::map<std::string, std::string> values;
    for (const VariableRefEntry* v : {&var::screen_shake, &var::screen_shake_guns, &var::snd_volume, &var::music_volume,
                                      &var::music_volume_changed, &var::music_fade_in, &var::music_fade_out,
                                      &var::no_mouse, &var::vibration, &var::crosshair_style})
        values[v->name] = Num(script::GetGlobal(*v));
    return values;
}

// One call of SwitchOptionsVars: `value` is put into the one menu element named by `general` or
// `controls`, then `option` is the script's argument.
struct OptionCase {
    const char* name;
    double option;
    int32_t general;   // the menu_general_index element set (-1 none)
    int32_t controls;  // the menu_controls_index element set (-1 none)
    double value;
    std::map<std::string, double> changed;  // what differs from the starting globals afterwards
};

TEST(GameOptions, EachOptionIdWritesItsOwnVariables) {
    // A write that equals the starting value doesn't show, so "shake off" and "crosshair 8" expect
    // an empty list. The volumes repeat the product with 0.05 because the texts must match to the
    // last digit: a literal 0.35 would print differently from 7 * 0.05. The rows for options 8 and
    // 10 leave element 2 at 0, the value that turns both shakes on under option 2, so a fall into
    // that branch would show.
    const OptionCase cases[] = {
        {"shake full", 2, 2, -1, 0, {{"screen_shake", 1}, {"screen_shake_guns", 1}}},
        {"shake without the guns", 2, 2, -1, 1, {{"screen_shake", 1}}},
        {"shake off", 2, 2, -1, 2, {}},
        {"shake of a value the list lacks", 2, 2, -1, 3, {}},
        {"sound at step 7", 3, 3, -1, 7, {{"snd_volume", 7 * 0.05}}},
        {"sound at step 20", 3, 3, -1, 20, {{"snd_volume", 1}}},
        {"sound past full scales too", 3, 3, -1, 30, {{"snd_volume", 30 * 0.05}}},
        {"music at step 10", 4, 4, -1, 10, {{"music_volume", 10 * 0.05}, {"music_volume_changed", 1}, {"music_fade_in", 0},
                                             {"music_fade_out", 0}}},
        {"no mouse", 5, -1, 0, 1, {{"no_mouse", 1}}},
        {"mouse of a value the list lacks", 5, -1, 0, 2, {}},
        {"vibration on", 6, -1, 1, 1, {{"vibration", 1}}},
        {"crosshair 7", 7, -1, 2, 7, {{"crosshair_style", 7}}},
        {"crosshair 8 is none", 7, -1, 2, 8, {}},
        {"option 8 does nothing", 8, 2, -1, 0, {}},
        {"option 10 does nothing", 10, 2, -1, 0, {}},
    };
    std::string expected;
    // Built in the very form the callback reports, including the space after each entry and the
    // line end that Report adds.
    for (const OptionCase& c : cases) {
        expected += std::string(c.name) + ": ";
        for (const auto& [name, value] : c.changed) expected += name + "=" + Num(value) + " ";
        expected += "\n";
    }
    GameHarness harness;
    gametest::UseGameTable(harness);
    // The callback holds `cases` and the harness by reference, so both must outlive the RunInChild
    // call below.
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        CInstance* controller = Controller();
        if (!controller) return harness.Report("no controller");
        for (const OptionCase& c : cases) {
            // Every global starts from a value no option writes, so what changed shows.
            for (const VariableRefEntry* v :
                 {&var::screen_shake, &var::screen_shake_guns, &var::snd_volume, &var::music_volume,
                  &var::music_volume_changed, &var::music_fade_in, &var::music_fade_out, &var::no_mouse,
                  &var::vibration, &var::crosshair_style})
                script::SetGlobal(*v, v == &var::music_fade_in || v == &var::music_fade_out ? 5 : 0);
            // All elements are cleared, not just the one in use, so no earlier case's choice is
            // still set when the script runs.
            for (int32_t i = 0; i < 5; ++i) script::SetGlobal(var::menu_general_index, 0, i);
            for (int32_t i = 0; i < 3; ++i) script::SetGlobal(var::menu_controls_index, 0, i);
            if (c.general >= 0) script::SetGlobal(var::menu_general_index, c.value, c.general);
            if (c.controls >= 0) script::SetGlobal(var::menu_controls_index, c.value, c.controls);
            // Taken after the setup and before the call, so the difference is the script's work
            // alone.
            const std::map<std::string, std::string> before = Globals();
            script::ScriptReal(controller, controller, game::row::SwitchOptionsVars, c.option);
            std::string line = std::string(c.name) + ": ";
            for (const auto& [name, value] : Globals())
                if (before.at(name) != value) line += name + "=" + value + " ";
            harness.Report(line);
        }
    };
    // A run that failed stops the test here with its output, since its report would be incomplete.
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    EXPECT_EQ(harness.report, expected);
}

// The display option on the controller sets wscale and the offsets from the
// display the engine reports, and the frame-rate option the game's speed.
TEST(GameOptions, TheDisplayAndFrameRateOptionsApplyAtOnce) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        CInstance* controller = Controller();
        if (!controller) return harness.Report("no controller");
        // The expected layout is computed from the sizes the engine itself reports, so the test
        // holds on any display. The arithmetic's own numbers are checked by the first test.
        const double dw = script::BuiltinReal(controller, controller, game::builtin::display_get_width);
        const double dh = script::BuiltinReal(controller, controller, game::builtin::display_get_height);
        const double camera = script::Get(controller, var::view_camera, 0);
        const double vw = script::BuiltinReal(controller, controller, game::builtin::camera_get_view_width, camera);
        const double vh = script::BuiltinReal(controller, controller, game::builtin::camera_get_view_height, camera);
        for (double value : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
            script::SetGlobal(var::menu_general_index, value, 0);
            script::ScriptReal(controller, controller, game::row::SwitchOptionsVars, 0.0);
            const display_layout::DisplayLayout d = display_layout::ComputeDisplayLayout(dw, dh, vw, vh, value);
            const std::string got = Num(script::Get(controller, var::wscale)) + " " +
                                    Num(script::Get(controller, var::display_offset_x)) + " " +
                                    Num(script::Get(controller, var::display_offset_y));
            const std::string want = Num(d.wscale) + " " + Num(d.offsetX) + " " + Num(d.offsetY);
            // Only a mismatch is reported, so a good run leaves nothing but the two speed lines in
            // the report.
            if (got != want) harness.Report("display " + Num(value) + ": " + got + " not " + want);
        }
        // A value the list lacks leaves wscale as the last one left it.
        const double before = script::Get(controller, var::wscale);
        script::SetGlobal(var::menu_general_index, 9, 0);
        script::ScriptReal(controller, controller, game::row::SwitchOptionsVars, 0.0);
        if (script::Get(controller, var::wscale) != before) harness.Report("display 9 changed wscale");
        // Element 1 holds the frame-rate choice. The speed is read straight after the call, with
        // no frame in between, which is what shows that it applies at once.
        for (double value : {0.0, 1.0}) {
            script::SetGlobal(var::menu_general_index, value, 1);
            script::ScriptReal(controller, controller, game::row::SwitchOptionsVars, 1.0);
            harness.Report("speed " + Num(GameSpeed_Get().GetFPS()));
        }
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    EXPECT_EQ(harness.report, "speed 9999\nspeed 60\n");
}

// ---------------------------------------------------------------------------
// The language option: new texts, the per-language layout

// The layout variables as they stand, by name (the controller's and the globals).
std::map<std::string, std::string> Layout(CInstance* controller) {
    // Reads every entry of the layout table from wherever it lives, so a variable added to the
    // table is covered without a change here, apart from the counts the test expects.
    std::map<std::string, std::string> values;
    for (int32_t i = 0; i < settings::LanguageLayoutCount(); ++i) {
        bool global = false;
        const VariableRefEntry* v = settings::LanguageLayoutVariable(i, &global);
        ScriptValue value;
        // The value is made unset before the read fills it and is freed at the end of each pass,
        // as it may hold a string.
        value.InitUnset();
        if (global)
            script::ReadGlobal(v->slot, value);
        else
            script::Read(controller, v->slot, value);
        // Null means the value is not a string. The text is copied before Free, and its quotes
        // keep a string apart from a number and make a closing blank visible, as in ": " against
        // ":".
        const char* text = value.GetStringText();
        values[v->name] = text ? "\"" + std::string(text) + "\"" : Num(ScriptValue_ToReal(value));
        value.Free();
    }
    return values;
}

struct LayoutCase {
    double language;
    std::map<std::string, std::string> some;  // a few variables and their values
    // Counted over all the layout variables, not just those in `some`, so a wrong value that
    // `some` doesn't name can still be noticed.
    size_t differentFromEnglish;
};

TEST(GameOptions, TheLanguageOptionLoadsTheTextsAndSetsTheLayoutOfTheLanguage) {
    const std::map<std::string, std::string> english = {
        {"font_small", "0"},        {"font_medium_lh", "12"},          {"font_menu", "1"},
        {"inventory_name_y", "42"}, {"inventory_enm_killed_x", "36"},  {"inventory_enm_killed_colon", "\": \""},
        {"end_text_seed_y", "235"}, {"tournament_stats_player_y", "48"}, {"font_offset_bubble", "0"},
        {"tournament_area_offset", "0"}, {"popup_leaderboard_offset", "0"}, {"inventory_banner_sprite", "3524"}};
    // Language 0 must come first, because its layout is the one the others are counted against.
    // Languages 6, 9 and 10 each differ from it in 86 of the 88 variables; 11 and 3 must match it
    // fully. The final 0 shows that nothing of language 10 stays behind.
    const LayoutCase cases[] = {
        {0, english, 0},
        {6,
         {{"font_small", "5"}, {"font_medium_lh", "15"}, {"font_menu", "5"}, {"inventory_name_y", "44"},
          {"inventory_enm_killed_x", "69"}, {"inventory_enm_killed_colon", "\":\""}, {"end_text_seed_y", "244"},
          {"tournament_stats_player_y", "51"}, {"font_offset_bubble", "-10"}, {"tournament_area_offset", "0"},
          {"popup_leaderboard_offset", "7"}, {"inventory_banner_sprite", "3528"}},
         86},
        {9,
         {{"font_medium_lh", "14"}, {"inventory_name_y", "43"}, {"inventory_enm_killed_x", "52"},
          {"end_text_seed_y", "243"}, {"end_text_seed_shadow_y", "244"}, {"end_text_killed_by_y", "60"},
          {"tournament_stats_player_y", "51"}},
         86},
        {10,
         {{"font_medium_lh", "14"}, {"inventory_name_y", "43"}, {"end_text_seed_y", "244"},
          {"end_text_seed_shadow_y", "245"}, {"end_text_killed_by_y", "61"}, {"tournament_stats_player_y", "50"}},
         86},
        {11, english, 0},
        {3, english, 0},
        {0, english, 0},  // back from the others: every value of the common column again
    };
    GameHarness harness;
    gametest::UseGameTable(harness);
    harness.beforeFrame = [&](int32_t frame) {
        if (frame != 1) return;
        CInstance* controller = Controller();
        if (!controller) return harness.Report("no controller");
        // Run before the loop, whose first pass already reads lan_map as the old map.
        script::ScriptReal(controller, controller, game::row::LoadText, 0.0);
        std::map<std::string, std::string> first;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const LayoutCase& c = cases[k];
            // Read before the option runs, which replaces the global.
            const double oldMap = script::GetGlobal(var::lan_map);
            script::SetGlobal(var::lan_number, c.language);
            script::ScriptReal(controller, controller, game::row::SwitchOptionsVars, 9.0);
            std::string line = "language " + Num(c.language) + ":";
            // The old map is destroyed (its handle may come back as the new one).
            const double newMap = script::GetGlobal(var::lan_map);
            // With equal handles a live map is the new one, so the check for a leftover is made
            // only when they differ.
            if (newMap != oldMap && DsMap_Get(int32_t(oldMap))) line += " old map kept";
            // A missing map and a map without the key "back" are reported alike; the null test has
            // to come first.
            const CDS_HashMap* map = DsMap_Get(int32_t(newMap));
            if (!map || !map->Find(*script::Value("back")))
                line += " no texts";
            const std::map<std::string, std::string> now = Layout(controller);
            if (k == 0) first = now;
            // `at` throws for a name that is not in the layout table, so a misspelt expectation
            // can't pass unnoticed.
            for (const auto& [name, value] : c.some)
                if (now.at(name) != value) line += " " + name + "=" + now.at(name);
            size_t different = 0;
            // Each comparison adds 1 or 0 to the count.
            for (const auto& [name, value] : now) different += first.at(name) != value;
            if (different != c.differentFromEnglish) line += " " + std::to_string(different) + " differ";
            harness.Report(line);
        }
        harness.Report(std::to_string(first.size()) + " variables");
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    // A language with nothing wrong leaves its bare heading; any fault would follow the colon.
    EXPECT_EQ(harness.report,
              "language 0:\nlanguage 6:\nlanguage 9:\nlanguage 10:\nlanguage 11:\nlanguage 3:\nlanguage 0:\n"
              "88 variables\n");
}

}  // namespace options

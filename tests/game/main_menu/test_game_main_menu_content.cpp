// The texts of the main menu's pages on the menu object the real start-up
// makes: the settings a page reads set on the globals, the page written
// through a `with` block on the menu object from the controller (as the menu
// state and the stone sign run it), then `menu` and `menu_index_count` read.
// Elements the page must not touch hold marker texts ("#3") beforehand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace main_menu_content {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Controller;
using controllerstep::Num;

constexpr int32_t kMenuObject = game::object::o_MainMenuGenerator;
// Mark and Page both run over this many elements, and each full-page expectation spells out eight
// fields before the count, so a change here means rewriting those strings. The longest page
// expected, the game page, fills seven elements, which leaves at least one marker showing that
// nothing wrote past its end.
constexpr int32_t kShown = 8;         // elements of `menu` a report shows
// The callbacks compare the frame with this value and do their work once; the runs are given kAt +
// 2 so that they get past it.
constexpr int32_t kAt = 2;            // the frame the cases run before
// In a setting: a text that reads like the number 3 instead of a number.
constexpr double kText = std::numeric_limits<double>::quiet_NaN();

// Gives the instance only when exactly one is live. None and several both give null, so a caller
// never reads one of two menu objects by chance.
CInstance* MenuObject() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kMenuObject);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

// What a page reads. Defaults: the desktop main page in English.
struct Settings {
    // Pages 0 to 9 write entries. Any other value, such as 10, -1 or 2.5, leaves both the elements
    // and the count as they were.
    double page = 0;
    // 0 is the desktop. The cases with 1, 2 and a text all get the console's shorter pages.
    double console = 0;
    // An index from 0 to 10, with 0 for English. It goes through UseLanguage and not SetSetting,
    // so kText has no meaning here.
    double language = 0;
    // Only 1 puts "Other" in the fifth entry of the options page; 0, 2 and a text give "Reset
    // save". The console ignores it there.
    double drm = 0;
    // In order: display (0 to 5), FPS (0 to 1), shake (0 to 2), sound and music (0 to 20, in steps
    // of 5%).
    std::array<double, 5> general{0, 0, 0, 0, 0};  // menu_general_index
    // In order: no mouse (0 to 1), vibration (0 to 1), crosshair (0 to 7).
    std::array<double, 3> controls{0, 0, 0};       // menu_controls_index
    // One level for each of the four players, 0 to 10 in steps of 10%.
    std::array<double, 4> aim{0, 0, 0, 0};         // autoaim
    // 0 to 4, shown as Off, 30%, 50%, 70% and 100%.
    double items = 0;                              // items_effect
};

// Writes one setting as a number, or as the text "3" when given kText. For a plain global the
// element stays at NoArrayIndex; an array setting needs its index.
void SetSetting(const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    // The test has to be isnan: a NaN is unequal even to itself, so comparing with kText would
    // never match.
    if (std::isnan(d)) {
        script::Value text("3");
        script::WriteGlobal(v.slot, *text, element);
    } else {
        script::SetGlobal(v, d, element);
    }
}

// A language change as the game settings page makes it: the number, then the
// texts of that language in place of the old ones.
void UseLanguage(CInstance* controller, double language) {
    // Most cases stay in one language, so the texts are loaded again only on a change. The number
    // left in the global decides this: after the case with language 11, the next case's 0 differs
    // and brings the English texts back.
    if (script::Eq(script::GetGlobal(var::lan_number), language)) return;
    // The script call below is not given the language, so the number has to be in the global
    // before it runs.
    script::SetGlobal(var::lan_number, language);
    script::Value r;
    script::Script(controller, controller, r, game::row::SwitchOptionsVars, 9);
}

// Writes every setting, the defaults included, so a case inherits nothing from the case before it.
// It touches only globals and the language texts, never the menu elements, which is why the
// page-after-page test can call it between pages.
void Apply(CInstance* controller, const Settings& s) {
    UseLanguage(controller, s.language);
    SetSetting(var::menu_content, s.page);
    SetSetting(var::os_console, s.console);
    SetSetting(var::drm_free, s.drm);
    for (int32_t i = 0; i < 5; ++i) SetSetting(var::menu_general_index, s.general[size_t(i)], i);
    for (int32_t i = 0; i < 3; ++i) SetSetting(var::menu_controls_index, s.controls[size_t(i)], i);
    for (int32_t i = 0; i < 4; ++i) SetSetting(var::autoaim, s.aim[size_t(i)], i);
    SetSetting(var::items_effect, s.items);
}

// Marker texts in the elements a report shows, and no count.
void Mark(CInstance* menu) {
    // Each marker carries its own index, so an element that was left alone can be told from one
    // that received a neighbour's text.
    for (int32_t i = 0; i < kShown; ++i) {
        script::Value marker(("#" + std::to_string(i)).c_str());
        script::Write(menu, var::menu.slot, *marker, i);
    }
    // -1 and not 0, because 0 is a real result: the credits page has the single entry "Back" and
    // sets the count to 0.
    script::Set(menu, var::menu_index_count, -1);
}

// The page written as the menu state does it: from the controller, in a
// `with` block on the menu object.
void WritePage(CInstance* controller) {
    // Local copies captured by reference: inside the block the script must run with the menu
    // object as self, so the body has to see the values With sets for the current instance, not
    // the controller it started from. With no live menu object the body does not run and nothing
    // is written.
    CInstance* self = controller;
    CInstance* other = controller;
    script::With(self, other, kMenuObject, [&self, &other] {
        script::Value r;
        script::Script(self, other, r, game::row::MainMenuContent);
    });
}

// Turns one element into report text without hiding its kind: undefined and unset get words of
// their own, and a number is printed as a number, so a wrong kind shows up in the comparison.
std::string Element(CInstance* menu, int32_t i) {
    script::Value v;
    script::Read(menu, var::menu.slot, *v, i);
    // A string value may have a null text pointer, and building a std::string from null is
    // undefined behaviour, so it becomes an empty text.
    if (v->Kind() == kKindString) return v->GetStringText() ? v->GetStringText() : "";
    if (v->Kind() == kKindUndefined) return "undefined";
    if (v->Kind() == kKindUnset) return "unset";
    return Num(v.Real());
}

// Elements 0 .. kShown-1 and the count, "|" between.
std::string Page(CInstance* menu) {
    // Gives the report a readable line to fail on where MenuObject found no single instance.
    if (!menu) return "no menu object";
    std::string text;
    // Each element is followed by its own bar, so the count comes after the eighth one: the
    // credits page reads "Back|#1|#2|#3|#4|#5|#6|#7|0".
    for (int32_t i = 0; i < kShown; ++i) text += Element(menu, i) + "|";
    return text + Num(script::Get(menu, var::menu_index_count));
}

// The language's own text of a key.
std::string Text(CInstance* controller, const char* key) {
    // Looks the key up in the map that is loaded now, so Apply with the wanted language has to
    // come first. A key without a string gives "missing", which then appears in the expected text.
    script::Value map, text;
    script::ReadGlobal(var::lan_map.slot, *map);
    script::Builtin(controller, controller, text, builtin::ds_map_find_value, map, key);
    return text->Kind() == kKindString && text->GetStringText() ? text->GetStringText() : "missing";
}

// The report's lines as name -> rest ("name: rest").
std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first ": " only, since the entries hold colons themselves: "0 language:
        // Language: EN" gives the name "0 language" and the rest "Language: EN". A name must
        // therefore not contain ": ".
        const size_t colon = line.find(": ");
        // Lines without the separator are dropped, and a repeated name keeps its last line, so
        // names within one run have to be unique.
        if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
}

struct PageCase {
    // Also the key under which the result is found again in the report.
    const char* name;
    Settings settings;
    const char* expected;  // elements 0 to 7 and the count
};

// Runs each case on marked elements in the real start-up's menu object.
std::map<std::string, std::string> RunPages(const std::vector<PageCase>& cases) {
    controllerstep::StepRun run;
    // All cases run back to back inside one callback, with no game step between them, so nothing
    // but WritePage can change the elements between the marking and the reading.
    run.before = [&run, &cases](int32_t frame) {
        if (frame != kAt) return;
        CInstance* controller = Controller();
        CInstance* menu = MenuObject();
        for (const PageCase& c : cases) {
            // Checked for each case and not once up front, so every name still gets a line and the
            // failure says what was absent.
            if (!controller || !menu) {
                run.harness.Report(std::string(c.name) + ": no menu object");
                continue;
            }
            // The order matters: the settings must be in place before the page is written, and the
            // markers must go in before the write, or they would cover its result.
            Apply(controller, c.settings);
            Mark(menu);
            WritePage(controller);
            run.harness.Report(std::string(c.name) + ": " + Page(menu));
        }
    };
    // The callback does its work during Run, so the report is complete only when Run returns.
    return Lines(run.Run(kAt + 2));
}

// Compares outside the run, by name. A name without a line ends the check at once, because its
// iterator must not be read; a wrong page only records a failure and lets the remaining cases go
// on.
void ExpectPages(const std::vector<PageCase>& cases) {
    const std::map<std::string, std::string> lines = RunPages(cases);
    for (const PageCase& c : cases) {
        auto it = lines.find(c.name);
        ASSERT_NE(it, lines.end()) << c.name;
        EXPECT_EQ(it->second, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Every page by variant

TEST(GameMainMenuContent, EachPageWritesItsEntriesByPlatformAndBuild) {
    // The count is the index of the last entry, not the number of entries: five entries on the
    // desktop main page give 4. Entries the console lacks are closed up, so on the video page
    // "Shake" moves from element 2 to 0. A value out of range leaves its element alone but still
    // takes its place: crosshair 2.5 on the console keeps "#1", and the entries after it do not
    // move up. Values very close to a whole number count as that number: aim 2.000004 reads 20%
    // and page 7.000004 is page 7.
    const std::vector<PageCase> cases = {
        {"main, desktop", {.page = 0}, "Story|Tournament|Log|Options|Quit|#5|#6|#7|4"},
        {"main, console", {.page = 0, .console = 1}, "Story|Tournament|Log|Options|#4|#5|#6|#7|3"},
        {"main, console flag a text", {.page = 0, .console = kText}, "Story|Tournament|Log|Options|#4|#5|#6|#7|3"},
        {"options, desktop, store build",
         {.page = 1, .drm = 0},
         "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"options, desktop, free build", {.page = 1, .drm = 1}, "Video and audio|Controls|Game|Credits|Other|Back|#6|#7|5"},
        {"options, desktop, drm 2", {.page = 1, .drm = 2}, "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"options, desktop, drm a text",
         {.page = 1, .drm = kText},
         "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"options, console, free build",
         {.page = 1, .console = 1, .drm = 1},
         "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"video, desktop",
         {.page = 2, .general = {3, 1, 1, 7, 20}},
         "Display: Window X2|FPS: 60|Shake: Guns off|Sound: 35%|Music: 100%|Back|#6|#7|5"},
        {"video, console",
         {.page = 2, .console = 1, .general = {3, 1, 1, 7, 20}},
         "Shake: Guns off|Sound: 35%|Music: 100%|Back|#4|#5|#6|#7|3"},
        {"video, console, display and fps out of range",
         {.page = 2, .console = 2, .general = {9, 9, 2, 0, 1}},
         "Shake: Off|Sound: 0%|Music: 5%|Back|#4|#5|#6|#7|3"},
        {"video, desktop, every value out of range",
         {.page = 2, .general = {6, 2, 3, 21, -1}},
         "#0|#1|#2|#3|#4|Back|#6|#7|5"},
        {"video, desktop, positions texts",
         {.page = 2, .general = {kText, kText, kText, kText, kText}},
         "#0|#1|#2|#3|#4|Back|#6|#7|5"},
        {"controls, desktop",
         {.page = 3, .controls = {1, 0, 3}},
         "No mouse: On|Vibration: Off|Crosshair:|Keyboard layout|Controller layout|Back|#6|#7|5"},
        {"controls, console",
         {.page = 3, .console = 1, .controls = {1, 1, 0}},
         "Vibration: On|Crosshair:|Controller layout|Back|#4|#5|#6|#7|3"},
        {"controls, desktop, values out of range",
         {.page = 3, .controls = {2, -1, 8}},
         "#0|#1|#2|Keyboard layout|Controller layout|Back|#6|#7|5"},
        {"controls, console, crosshair 2.5",
         {.page = 3, .console = 1, .controls = {1, 0, 2.5}},
         "Vibration: Off|#1|Controller layout|Back|#4|#5|#6|#7|3"},
        {"tournament, desktop", {.page = 4}, "#0|#1|#2|Back|#4|#5|#6|#7|3"},
        {"tournament, console", {.page = 4, .console = 1}, "#0|#1|#2|Back|#4|#5|#6|#7|3"},
        {"credits, desktop", {.page = 5}, "Back|#1|#2|#3|#4|#5|#6|#7|0"},
        {"credits, console", {.page = 5, .console = 1}, "Back|#1|#2|#3|#4|#5|#6|#7|0"},
        {"game, desktop",
         {.page = 6, .aim = {0, 6, 2.000004, 10}, .items = 4},
         "Language: EN|P1 aim assist: 0%|P2 aim assist: 60%|P3 aim assist: 20%|P4 aim assist: 100%|"
         "Item effects: 100%|Back|#7|6"},
        {"game, console",
         {.page = 6, .console = 1, .aim = {0, 6, 2.000004, 10}, .items = 4},
         "Language: EN|P1 aim assist: 0%|P2 aim assist: 60%|P3 aim assist: 20%|P4 aim assist: 100%|"
         "Item effects: 100%|Back|#7|6"},
        {"game, values out of range",
         {.page = 6, .language = 11, .aim = {2.5, 11, -1, kText}, .items = 5},
         "#0|#1|#2|#3|#4|#5|Back|#7|6"},
        {"play mode, desktop", {.page = 7}, "#0|Normal run|Seeded run|Daily run|Challenges|Back|#6|#7|5"},
        {"play mode, console", {.page = 7, .console = 1}, "#0|Normal run|Seeded run|Daily run|Challenges|Back|#6|#7|5"},
        {"other, desktop", {.page = 8}, "Name|Reset save|Back|#3|#4|#5|#6|#7|2"},
        {"other, console", {.page = 8, .console = 1}, "Name|Reset save|Back|#3|#4|#5|#6|#7|2"},
        {"challenges, desktop", {.page = 9}, "#0|Play|Back|#3|#4|#5|#6|#7|2"},
        {"challenges, console", {.page = 9, .console = 1}, "#0|Play|Back|#3|#4|#5|#6|#7|2"},
        {"page 10", {.page = 10}, "#0|#1|#2|#3|#4|#5|#6|#7|-1"},
        {"page -1", {.page = -1}, "#0|#1|#2|#3|#4|#5|#6|#7|-1"},
        {"page 2.5", {.page = 2.5}, "#0|#1|#2|#3|#4|#5|#6|#7|-1"},
        {"page a text", {.page = kText}, "#0|#1|#2|#3|#4|#5|#6|#7|-1"},
        {"page 7.000004", {.page = 7.000004}, "#0|Normal run|Seeded run|Daily run|Challenges|Back|#6|#7|5"},
    };
    ExpectPages(cases);
}

// ---------------------------------------------------------------------------
// Every value of the option entries

struct ValueCase {
    // All settings not named by a case keep their defaults, so only the entry under test varies.
    Settings settings;
    // The index in the menu, which need not be the index of the setting.
    int32_t element;
    const char* expected;
};

TEST(GameMainMenuContent, OptionEntriesShowEachValueOfTheirSetting) {
    // On the desktop the video entries stand in the order of their settings, so option n is read
    // at element n.
    const auto video = [](int32_t option, double position) {
        Settings s{.page = 2};
        s.general[size_t(option)] = position;
        return s;
    };
    // The same holds here: no mouse, vibration and crosshair are elements 0 to 2 on the desktop.
    const auto controls = [](int32_t option, double position) {
        Settings s{.page = 3};
        s.controls[size_t(option)] = position;
        return s;
    };
    // The language comes first on the game page, so the level of player index 0 is read at element
    // 1, and that of index 3 at element 4.
    const auto aim = [](int32_t player, double level) {
        Settings s{.page = 6};
        s.aim[size_t(player)] = level;
        return s;
    };
    // Covers both ends of each range and values just outside. Sound 13 gives 13 * 5 = 65% and aim
    // 9 gives 90%, while the item effects follow no even step. Music 20.5 lies between no two
    // valid positions and leaves "#4". The crosshair text is the same at 0 and 7, so the marker
    // left at 7.5 is what shows its range.
    const std::vector<ValueCase> cases = {
        {video(0, 0), 0, "Display: Fullscreen"},
        {video(0, 1), 0, "Display: Pixel perfect"},
        {video(0, 2), 0, "Display: Window X1"},
        {video(0, 3), 0, "Display: Window X2"},
        {video(0, 4), 0, "Display: Window X3"},
        {video(0, 5), 0, "Display: Window"},
        {video(0, 5.000004), 0, "Display: Window"},
        {video(1, 0), 1, "FPS: Max"},
        {video(1, 1), 1, "FPS: 60"},
        {video(2, 0), 2, "Shake: On"},
        {video(2, 1), 2, "Shake: Guns off"},
        {video(2, 2), 2, "Shake: Off"},
        {video(3, 0), 3, "Sound: 0%"},
        {video(3, 1), 3, "Sound: 5%"},
        {video(3, 7), 3, "Sound: 35%"},
        {video(3, 13), 3, "Sound: 65%"},
        {video(3, 19), 3, "Sound: 95%"},
        {video(3, 20), 3, "Sound: 100%"},
        {video(4, 0), 4, "Music: 0%"},
        {video(4, 10), 4, "Music: 50%"},
        {video(4, 20), 4, "Music: 100%"},
        {video(4, 20.5), 4, "#4"},
        {controls(0, 0), 0, "No mouse: Off"},
        {controls(0, 1), 0, "No mouse: On"},
        {controls(1, 0), 1, "Vibration: Off"},
        {controls(1, 1), 1, "Vibration: On"},
        {controls(2, 0), 2, "Crosshair:"},
        {controls(2, 7), 2, "Crosshair:"},
        {controls(2, 7.5), 2, "#2"},
        {aim(0, 0), 1, "P1 aim assist: 0%"},
        {aim(0, 1), 1, "P1 aim assist: 10%"},
        {aim(1, 5), 2, "P2 aim assist: 50%"},
        {aim(2, 9), 3, "P3 aim assist: 90%"},
        {aim(3, 10), 4, "P4 aim assist: 100%"},
        {{.page = 6, .items = 0}, 5, "Item effects: Off"},
        {{.page = 6, .items = 1}, 5, "Item effects: 30%"},
        {{.page = 6, .items = 2}, 5, "Item effects: 50%"},
        {{.page = 6, .items = 3}, 5, "Item effects: 70%"},
        {{.page = 6, .items = 4}, 5, "Item effects: 100%"},
        {{.page = 6, .items = -1}, 5, "#5"},
    };
    controllerstep::StepRun run;
    run.before = [&run, &cases](int32_t frame) {
        if (frame != kAt) return;
        CInstance* controller = Controller();
        CInstance* menu = MenuObject();
        for (size_t n = 0; n < cases.size(); ++n) {
            // Leaves the report without case lines, which the size check after the run turns into
            // a failure.
            if (!controller || !menu) break;
            Apply(controller, cases[n].settings);
            Mark(menu);
            WritePage(controller);
            // Cases have no names here; their position in the list links the line to its
            // expectation.
            run.harness.Report("case " + std::to_string(n) + ": " + Element(menu, cases[n].element));
        }
    };
    const std::map<std::string, std::string> lines = Lines(run.Run(kAt + 2));
    // Has to stop the test before the loop, because lines.at throws on a name that is not there.
    ASSERT_EQ(lines.size(), cases.size()) << run.harness.output;
    for (size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(lines.at("case " + std::to_string(n)), cases[n].expected) << "case " << n;
}

// ---------------------------------------------------------------------------
// Languages: the separator and the texts

TEST(GameMainMenuContent, EachLanguageWritesItsTextsWithItsSeparator) {
    // The position is the language number: 0 is EN, 6 is ZH-HANS and 10 is JP. The order must
    // match the game's numbering, since the code at that position is what the language entry has
    // to show.
    constexpr const char* kCodes[] = {"EN", "RU", "DE", "TR", "PT-BR", "PL", "ZH-HANS", "ES", "FR", "KO", "JP"};
    controllerstep::StepRun run;
    run.before = [&run, &kCodes](int32_t frame) {
        if (frame != kAt) return;
        CInstance* controller = Controller();
        CInstance* menu = MenuObject();
        // With nothing reported, the first lookup after the run fails and prints the harness
        // output.
        if (!controller || !menu) return;
        for (int32_t language = 0; language < int32_t(std::size(kCodes)); ++language) {
            const std::string at = std::to_string(language) + " ";
            const std::string sep = language == 6 ? ":" : ": ";
            // What each entry must read, from the language's own texts.
            Apply(controller, {.page = 6, .language = double(language), .aim = {0, 6, 0, 0}});
            // Read only now, after the Apply above has loaded this language; before it, the map
            // would still hold the texts of the previous one.
            const std::string language6 = Text(controller, "language") + sep + kCodes[language];
            // Level 6 of the second player gives 60%. The items setting is left at its default 0,
            // hence the word for "off" in the next line.
            const std::string aim2 = Text(controller, "p2_aim_assist") + sep + "60%";
            const std::string items = Text(controller, "items_effect") + sep + Text(controller, "off");
            const std::string display = Text(controller, "display") + sep + Text(controller, "windowed") + " X2";
            const std::string vibrate = Text(controller, "vibrate") + sep + Text(controller, "on");
            // Nothing follows the colon in this entry, so no language adds a blank here.
            const std::string crosshair = Text(controller, "crosshair") + ":";
            // Marked once per language. On the two later pages an entry that was not written would
            // show the text of an earlier page, which does not match its expected text either.
            Mark(menu);
            WritePage(controller);
            run.harness.Report(at + "language: " + Element(menu, 0));
            run.harness.Report(at + "aim: " + Element(menu, 2));
            run.harness.Report(at + "items: " + Element(menu, 5));
            // Display position 3 is the window at X2. The language is the same as before, so the
            // texts are not loaded again.
            Apply(controller, {.page = 2, .language = double(language), .general = {3, 0, 0, 0, 0}});
            WritePage(controller);
            run.harness.Report(at + "display: " + Element(menu, 0));
            Apply(controller, {.page = 3, .language = double(language), .controls = {0, 1, 4}});
            WritePage(controller);
            run.harness.Report(at + "vibrate: " + Element(menu, 1));
            run.harness.Report(at + "crosshair: " + Element(menu, 2));
            // The expected texts depend on the loaded map and can only be built during the run, so
            // they travel through the report too, under the same entry name with "expected " in
            // front.
            run.harness.Report(at + "expected language: " + language6);
            run.harness.Report(at + "expected aim: " + aim2);
            run.harness.Report(at + "expected items: " + items);
            run.harness.Report(at + "expected display: " + display);
            run.harness.Report(at + "expected vibrate: " + vibrate);
            run.harness.Report(at + "expected crosshair: " + crosshair);
        }
    };
    const std::map<std::string, std::string> lines = Lines(run.Run(kAt + 2));
    for (int32_t language = 0; language < int32_t(std::size(kCodes)); ++language) {
        const std::string at = std::to_string(language) + " ";
        for (const char* entry : {"language", "aim", "items", "display", "vibrate", "crosshair"}) {
            // Stops with the whole output if a line is absent, before lines.at would throw on it.
            ASSERT_TRUE(lines.count(at + entry)) << at << entry << run.harness.output;
            EXPECT_EQ(lines.at(at + entry), lines.at(at + "expected " + entry)) << at << entry;
        }
        // A blank after the colon in every language but Simplified Chinese.
        const std::string& language6 = lines.at(at + "language");
        // Checks the separator by itself, without the game's word for "language". For "Language:
        // EN" the tail is ": EN".
        const std::string tail = std::string(language == 6 ? ":" : ": ") + kCodes[language];
        // One character must remain in front of the tail; in a shorter text the unsigned
        // subtractions below would wrap round.
        ASSERT_GE(language6.size(), tail.size() + 1) << at;
        EXPECT_EQ(language6.substr(language6.size() - tail.size()), tail) << at;
        // No blank may stand before the colon. In "Language: EN", 12 characters with a tail of 4,
        // this looks at index 7, the last "e". In UTF-8 no byte of a multi-byte character equals a
        // blank, so the check holds for the other scripts as well.
        EXPECT_NE(language6[language6.size() - tail.size() - 1], ' ') << at;
    }
    // The texts themselves, in English and in Simplified Chinese.
    EXPECT_EQ(lines.at("0 display"), "Display: Window X2");
    // Fixed texts are needed besides the loop above: there both sides come from the same map, so a
    // wrong map would agree with itself.
    EXPECT_EQ(lines.at("0 crosshair"), "Crosshair:");
    EXPECT_EQ(lines.at("6 language"), "语言:ZH-HANS");
    // Only the blank after the colon is dropped; the one before "X2" belongs to the size and
    // stays.
    EXPECT_EQ(lines.at("6 display"), "显示:窗口 X2");
    EXPECT_EQ(lines.at("6 aim"), "玩家2辅助瞄准:60%");
    EXPECT_EQ(lines.at("6 items"), "道具效果:关");
    EXPECT_EQ(lines.at("6 vibrate"), "震动:开");
    EXPECT_EQ(lines.at("6 crosshair"), "准星:");
}

// ---------------------------------------------------------------------------
// Page after page: what a page leaves of the one before

TEST(GameMainMenuContent, APageLeavesTheElementsItDoesNotWrite) {
    // In this order, nothing marked in between.
    const std::vector<PageCase> cases = {
        {"options", {.page = 1, .drm = 0}, "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"options to main", {.page = 0}, "Story|Tournament|Log|Options|Quit|Back|#6|#7|4"},
        {"main to play mode", {.page = 7}, "Story|Normal run|Seeded run|Daily run|Challenges|Back|#6|#7|5"},
        {"play mode to challenges", {.page = 9}, "Story|Play|Back|Daily run|Challenges|Back|#6|#7|2"},
        {"to page 10", {.page = 10}, "Story|Play|Back|Daily run|Challenges|Back|#6|#7|2"},
        {"to main", {.page = 0}, "Story|Tournament|Log|Options|Quit|Back|#6|#7|4"},
        {"main to tournament", {.page = 4}, "Story|Tournament|Log|Back|Quit|Back|#6|#7|3"},
        {"to credits", {.page = 5}, "Back|Tournament|Log|Back|Quit|Back|#6|#7|0"},
        {"to options", {.page = 1, .drm = 1}, "Video and audio|Controls|Game|Credits|Other|Back|#6|#7|5"},
        {"options to controls, crosshair 8",
         {.page = 3, .controls = {0, 0, 8}},
         "No mouse: Off|Vibration: Off|Game|Keyboard layout|Controller layout|Back|#6|#7|5"},
        {"to options again", {.page = 1, .drm = 0}, "Video and audio|Controls|Game|Credits|Reset save|Back|#6|#7|5"},
        {"options to game, items 5",
         {.page = 6, .items = 5},
         "Language: EN|P1 aim assist: 0%|P2 aim assist: 0%|P3 aim assist: 0%|P4 aim assist: 0%|Back|Back|#7|6"},
        {"to console main",
         {.page = 0, .console = 1},
         "Story|Tournament|Log|Options|P4 aim assist: 0%|Back|Back|#7|3"},
    };
    // The marks are set once, before the first case.
    controllerstep::StepRun run;
    // Shows that a page neither clears nor shifts anything. After the options page, the main page
    // writes elements 0 to 4, so "Back" stays at 5 while the count drops to 4. Page 10 keeps even
    // the count, 2. Crosshair 8 is out of range, so element 2 still reads "Game" from the options
    // page, and the console main page leaves "P4 aim assist: 0%" at element 4.
    run.before = [&run, &cases](int32_t frame) {
        if (frame != kAt) return;
        CInstance* controller = Controller();
        CInstance* menu = MenuObject();
        if (!controller || !menu) return;
        Mark(menu);
        for (const PageCase& c : cases) {
            Apply(controller, c.settings);
            // No Mark before this call, unlike in RunPages: the elements left by the previous case
            // are the starting state of this one, so the order of the cases is part of the test.
            WritePage(controller);
            run.harness.Report(std::string(c.name) + ": " + Page(menu));
        }
    };
    const std::map<std::string, std::string> after = Lines(run.Run(kAt + 2));
    for (const PageCase& c : cases) {
        auto it = after.find(c.name);
        ASSERT_NE(it, after.end()) << c.name << run.harness.output;
        EXPECT_EQ(it->second, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The daily entry's other writer

TEST(GameMainMenuContent, ARewriteOfThePlayModePageShowsDailyUntilTheControllersNextStep) {
    // The expected output names steps 3, 4 and 5 literally, so it has to change together with this
    // value.
    constexpr int32_t kFirst = 3;
    // 18429.5 seconds, shown as 5:07:09. The half second is slack: as long as less than that
    // passes until the later steps, the display still reads 09.
    constexpr double kSecondsLeft = 5 * 3600 + 7 * 60 + 9.5;
    controllerstep::StepRun run;
    run.before = [&run](int32_t frame) {
        CInstance* controller = Controller();
        CInstance* menu = MenuObject();
        if (!controller || !menu) return;
        if (frame == kFirst) {
            // Done on the first frame only; the later frames rely on the page number staying in
            // its global.
            Apply(controller, {.page = 7});
            script::Set(controller, var::menu_story_daily, 3);
            // The switch between the two texts: with 1 the controller's step replaces the entry
            // with the countdown, with 0 it leaves the page's text.
            script::Set(controller, var::daily_played, 1);
            const double now = script::BuiltinReal(controller, controller, builtin::get_timer);
            script::Set(controller, var::current_time_now, now);
            // get_timer counts in microseconds, so the time left is given in the same unit.
            script::Set(controller, var::server_new_daily_in, kSecondsLeft * 1e6);
            WritePage(controller);
            run.harness.Report("before step " + std::to_string(frame) + ": " + Element(menu, 3));
        }
        if (frame == kFirst + 1) {
            // The daily run still counts as played here, yet the page writes "Daily run" all the
            // same: the page script does not know the countdown, which returns only with the step
            // that follows.
            WritePage(controller);
            run.harness.Report("rewritten before step " + std::to_string(frame) + ": " + Element(menu, 3));
        }
        if (frame == kFirst + 2) {
            // Now the page's own text has to outlast the step, so only the line after step 5 is
            // needed.
            script::Set(controller, var::daily_played, 0);
            WritePage(controller);
        }
    };
    // Runs once the step is over and shows what the controller made of the text written before it.
    // The bounds keep frames before the setup and after the last change out of the report.
    run.afterStep = [&run](int32_t frame, CInstance*) {
        if (frame >= kFirst && frame <= kFirst + 2)
            run.harness.Report("after step " + std::to_string(frame) + ": " + Element(MenuObject(), 3));
    };
    // The raw output is compared here, so the order of the lines is checked as well: before and
    // after must alternate as listed.
    EXPECT_EQ(run.Run(kFirst + 4),
              "before step 3: Daily run\n"
              "after step 3: 5:07:09\n"
              "rewritten before step 4: Daily run\n"
              "after step 4: 5:07:09\n"
              "after step 5: Daily run\n");
}

// ---------------------------------------------------------------------------
// In a running level

// The level sweeps the menu object away: a page change then writes nowhere
// and fails nothing; the menu object made again, as the way back to the menu
// makes it, takes the page at once.
TEST(GameMainMenuContent, InALevelThePageWritesOnlyOnceTheMenuObjectIsMadeAgain) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    // Two frames past the run's own entry frame, so the level has been entered when the page is
    // written.
    const int32_t inLevel = run.enterFrame + 2;
    // The capture copies the callback that LevelRun has already set, before the assignment
    // replaces it. A reference to run.before would end up calling this new callback from within
    // itself.
    run.before = [&run, base = run.before, inLevel](int32_t frame) {
        // Called on every frame, ahead of the frame check, so the work LevelRun does in its own
        // callback goes on.
        base(frame);
        if (frame != inLevel) return;
        CInstance* controller = Controller();
        if (!controller) return;
        run.harness.Report("state: " + Num(script::Get(controller, var::state)));
        Apply(controller, {.page = 1, .drm = 1});
        // With no menu object alive the `with` block has nothing to visit, so the call returns
        // without writing.
        WritePage(controller);
        // Confirms that the write above really had no target.
        run.harness.Report("menu objects: " + std::to_string(gameharness::LiveInstances(kMenuObject).size()));
        script::Value r;
        script::Builtin(controller, controller, r, builtin::instance_create_depth, 16, 16, 0, kMenuObject);
        // The fresh instance is the only one, so MenuObject finds it. Marking it first shows that
        // the texts reported below come from the next write and not from its creation.
        Mark(MenuObject());
        // No second Apply is needed: the page and build settings are globals and outlive the menu
        // object.
        WritePage(controller);
        run.harness.Report("made again: " + Page(MenuObject()));
    };
    EXPECT_EQ(run.Run(inLevel + 2),
              "state: 1210\n"
              "menu objects: 0\n"
              "made again: Video and audio|Controls|Game|Credits|Other|Back|#6|#7|5\n");
}

}  // namespace main_menu_content

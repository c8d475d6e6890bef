// Confirm on each page of the main menu: the page tree with its cursors, the
// option steps, the tournament setup and starts, the run starts and the daily
// entry with its leaderboard request (to a local score server), run on the
// real controller and menu object of the generated game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/Calls.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace menuconfirm {

namespace var = game::var;
using controllerstep::Num;
using Handler = void (*)(CInstance*, CInstance*, main_menu_state::StateLocals&);

// Watch compares a caller's objectIndex with this to mark calls made as the menu, and the credits
// cases read and write credits_can_move on this object, not on the controller.
constexpr int32_t kMenuObject = game::object::o_MainMenuGenerator;

// What the handlers call, in order, one line each.
std::vector<std::string> g_log;
// Joins the entries with "; " and empties the log, so a second call right after the first gives
// "nothing". The log fills in the game's process, so it has to be read there and sent back through
// the report.
std::string LogLine() {
    std::string line;
    for (const std::string& l : g_log) line += (line.empty() ? "" : "; ") + l;
    g_log.clear();
    return line.empty() ? "nothing" : line;
}
// An argument that was not passed, or is null, prints as "-", so a call with too few arguments
// shows up in the expected line instead of being read out of range. Strings are quoted, which
// keeps a text "1" apart from the number 1.
std::string Arg(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i]) return "-";
    if (args[i]->Kind() == kKindString) return std::string("\"") + args[i]->GetStringText() + "\"";
    return Num(ScriptValue_ToReal(*args[i]));
}

// Built-ins whose effects would leave the test's process: noted instead.
BuiltinRoutine g_httpGet = nullptr, g_gameEnd = nullptr;
// No case run by RunCases expects an "http_get" entry, so a handler that asks for something it
// should not fails its case by the extra text in its line.
void RecordHttpGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_log.push_back(std::string("http_get ") + (argc > 0 && args[0].GetStringText() ? args[0].GetStringText() : "?"));
    result.SetReal(41);
}
// Ending the game is only noted, so the cases after "main quit" still run in the same game.
void RecordGameEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_log.push_back("game_end");
    result.SetReal(0);
}

// Logs a call of the script at `row` under `name` with its first `shown` arguments. The hook keeps
// the pointer `name`, not a copy, so the text must outlive the run; the callers pass literals. The
// suffix "(as the menu)" depends on the calling instance, which tells a refresh run as the menu
// object from one run as the controller.
void Watch(gameharness::GameHarness& h, int32_t row, const char* name, int shown) {
    h.WatchScript(row, [name, shown](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        std::string line = name;
        for (int i = 0; i < shown; ++i) line += " " + Arg(argc, args, i);
        if (self && self->objectIndex == kMenuObject) line += " (as the menu)";
        g_log.push_back(line);
    });
}

// One case: its globals and controller variables set, its handler called as
// the controller, and then what the handler called and what it left.
struct Case {
    // Used in the message of a failed comparison, not in the comparison itself.
    const char* name;
    Handler handler;
    const VariableRefEntry* entry;  // the cursor goes on this entry's position; null: `cursor`
    double cursor;
    // Runs after the popup, the lock and the cursor are reset, so it may overrule any of them; the
    // undefined cursor case relies on that.
    std::function<void(CInstance*)> setUp;
    std::function<std::string(CInstance*)> show;  // what the case looks at afterwards
    // The logged calls joined by "; ", then " | " and the text of `show` when the case has one.
    // The order of the calls is therefore part of what is checked: "switch 1 0; sound 179" and
    // "sound 179; switch 1 0" are different results.
    std::string expected;
};

// RunCases sets the popup's appear and mode to 0 before each case, so a 1 there comes from this
// case. The content and the two indices are not reset and may still hold what the case before
// left.
std::string Popup(CInstance* c) {
    using namespace script;
    return "popup " + Num(Get(c, var::mm_popup_appear)) + " " + Num(Get(c, var::mm_popup_mode)) + " content " +
           Num(GetGlobal(var::popup_content)) + " index " + Num(GetGlobal(var::popup_index)) + " h " +
           Num(GetGlobal(var::popup_h_index));
}
// The lock is 0 when a case starts, so "lock 1" means that this case's page change took it.
std::string Switch(CInstance* c) {
    using namespace script;
    return "to " + Num(Get(c, var::new_menu_content)) + " " + Num(Get(c, var::new_menu_index)) + " lock " +
           Num(GetGlobal(var::menu_lock));
}
// `state` prints as the row of the state's script: the expected texts show 1212 while the
// controller is still in MainMenuState and 1224 once a run or a tournament has started.
std::string Start(CInstance* c) {
    using namespace script;
    return "state " + Num(Get(c, var::state)) + " cam " + Num(Get(c, var::cam_stops)) + " " +
           Num(Get(c, var::cam_pos)) + " " + Num(Get(c, var::cam_dir)) + " t_on " + Num(GetGlobal(var::t_on)) +
           " run " + Num(GetGlobal(var::run)) + " difficulty " + Num(GetGlobal(var::difficulty));
}

// Runs the cases one after another in frame 2 of one game.
void RunCases(const std::vector<Case>& cases, const std::function<void(gameharness::GameHarness&)>& more = {}) {
    // All cases share this one game. Apart from the few values reset in the loop below, whatever a
    // case writes stays for the next, so a case's set-up must give a value to everything its
    // expectation depends on.
    controllerstep::StepRun run;
    // The last argument is how many of the call's arguments go into the log: 1 for the sound gives
    // "sound 179", 2 for the page switch gives its page and its cursor, as in "switch 7 1", and 0
    // logs the bare name.
    Watch(run.harness, game::row::PlaySound, "sound", 1);
    Watch(run.harness, game::row::PopupContent, "popup texts", 0);
    Watch(run.harness, game::row::MainMenuContent, "texts", 0);
    Watch(run.harness, game::row::SwitchOptionsVars, "apply", 1);
    Watch(run.harness, game::row::ReloadCustomDes, "custom texts", 0);
    Watch(run.harness, game::row::SaveNow, "save", 0);
    Watch(run.harness, game::row::CreditsText, "credits", 2);
    Watch(run.harness, game::row::PickCollectiblesGeneral, "pick", 1);
    Watch(run.harness, game::row::GetLogStats, "log stats", 0);
    Watch(run.harness, game::row::MenuStoneContentSwitch, "switch", 2);
    if (more) more(run.harness);
    // The game runs in a child process: each case's line comes back in the report.
    run.afterStep = [&cases, &run](int32_t frame, CInstance* c) {
        // The hook is called for each frame; without this test the cases would run again in other
        // frames and the report would hold more lines than there are cases.
        if (frame != 2) return;
        // The replacements are made here, inside the game's process and before the first handler
        // runs, so they do not touch the built-ins of the process that runs the tests.
        controllerstep::Replace("http_get", RecordHttpGet, &g_httpGet);
        controllerstep::Replace("game_end", RecordGameEnd, &g_gameEnd);
        for (const Case& k : cases) {
            // The case before may have left a page change under way or a popup open. Clearing the
            // lock and the popup gives each handler the same start, and lets a 1 seen afterwards
            // count as this handler's doing.
            script::SetGlobal(var::menu_lock, 0);
            script::Set(c, var::mm_popup_appear, 0);
            script::Set(c, var::mm_popup_mode, 0);
            // The entry's position is read from the controller before the set-up runs. A case
            // whose set-up itself places the entry must therefore name its cursor as a number, as
            // "reset save" does.
            script::SetGlobal(var::menu_index, k.entry ? script::Get(c, *k.entry) : k.cursor);
            if (k.setUp) k.setUp(c);
            // Emptied after the set-up, so a watched script that the set-up caused to run is not
            // counted as a call of the handler.
            g_log.clear();
            main_menu_state::StateLocals s;
            // The controller is passed as both instances, and the locals are new for each case, so
            // nothing is carried over through them.
            k.handler(c, c, s);
            std::string got = LogLine();
            if (k.show) got += " | " + k.show(c);
            run.harness.Report(got);
        }
        // The menu's drawing reads the cursor; a case that left it undefined does not break it.
        script::Value index;
        script::ReadGlobal(var::menu_index.slot, *index);
        // Kind is tested on the raw value, since the cursor may be undefined at this point; a
        // cursor that is a number stays where the last case put it.
        if (!script::IsNumber(*index)) script::SetGlobal(var::menu_index, 0);
    };
    const std::string report = run.Run(3);
    std::vector<std::string> got;
    // Cuts the report at its newlines, one piece a case. Text after the last newline is dropped:
    // "a\nb\n" gives "a" and "b", not a third, empty piece.
    for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
        got.push_back(report.substr(at, end - at));
    // Stops before the loop below could index past the shorter list. A handler that ended the
    // game's process early leaves fewer lines than cases, and the whole report is then printed to
    // show how far it came.
    ASSERT_EQ(got.size(), cases.size()) << report;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(got[i], cases[i].expected) << cases[i].name;
}

using namespace main_menu_state;

// ---------------------------------------------------------------------------
// The page tree: every entry that leads to another page, its cursor there,
// and the back entries to the entry that opened the page.

TEST(GameMainMenuConfirm, EachEntryLeadsToItsPageWithTheCursorOnTheEntryThatOpensOrOpenedIt) {
    // With the day not played the story entry sends no seed request, which would add to the log.
    // The story setting starts at 1 so that the expected 0 can only come from the entry.
    auto story = [](CInstance* c) { script::Set(c, var::daily_played, 0); script::SetGlobal(var::menu_story_setting, 1); };
    auto setting = [](CInstance*) { return "setting " + Num(script::GetGlobal(var::menu_story_setting)); };
    auto tOn = [](CInstance*) { return "t_on " + Num(script::GetGlobal(var::t_on)); };
    auto credits = [](CInstance*) {
        return "move " + Num(script::GetGlobal(var::credits_move)) + " block " +
               Num(script::GetGlobal(var::credits_move_number)) + " scrolls " +
               Num(script::GetOf(kMenuObject, var::credits_can_move));
    };
    // Values that neither opening nor leaving the credits would write: opening them gives 90 and
    // block 0, while the way back leaves 12 and 3 alone and only turns the scrolling off.
    auto scrolling = [](CInstance*) {
        script::SetGlobal(var::credits_move_number, 3);
        script::SetGlobal(var::credits_move, 12);
        script::SetOf(kMenuObject, var::credits_can_move, 1);
    };
    // In "switch A B", A is the page and B the cursor on it, as the options case shows by "to 1
    // 0". A way back lands on the entry that opened the page: controls is opened from the options'
    // second entry, so its back entry gives "switch 1 1". A cursor on no entry still sounds on the
    // main page but does nothing on the video page.
    const std::vector<Case> cases = {
        {"main story", ConfirmMainPage, &var::menu_main_story, 0, story, setting,
         "sound 179; switch 7 1 | setting 0"},
        {"main tournament", ConfirmMainPage, &var::menu_main_tournament, 0,
         [](CInstance*) { script::SetGlobal(var::t_on, 0); }, tOn, "sound 179; switch 4 0 | t_on 1"},
        {"main options", ConfirmMainPage, &var::menu_main_options, 0, nullptr, Switch,
         "sound 179; switch 1 0 | to 1 0 lock 1"},
        {"main quit", ConfirmMainPage, &var::menu_main_quit, 0, nullptr, nullptr, "sound 179; game_end"},
        {"main off every entry", ConfirmMainPage, nullptr, 17, nullptr, nullptr, "sound 179"},
        {"options video", ConfirmOptionsPage, &var::menu_options_video_audio, 0, nullptr, nullptr,
         "sound 179; switch 2 0"},
        {"options controls", ConfirmOptionsPage, &var::menu_options_controls, 0, nullptr, nullptr,
         "sound 179; switch 3 0"},
        {"options game", ConfirmOptionsPage, &var::menu_options_game, 0, nullptr, nullptr, "sound 179; switch 6 0"},
        {"options credits", ConfirmOptionsPage, &var::menu_options_credits, 0, scrolling, credits,
         "sound 179; switch 5 0; credits 0 1 | move 90 block 0 scrolls 1"},
        {"options back saves", ConfirmOptionsPage, &var::menu_options_back, 0, nullptr, nullptr,
         "sound 179; switch 0 3; save"},
        {"credits back", ConfirmCreditsPage, &var::menu_credits_back, 0, scrolling, credits,
         "sound 179; switch 1 3 | move 12 block 3 scrolls 0"},
        {"credits elsewhere", ConfirmCreditsPage, nullptr, 7, scrolling, credits,
         "sound 179 | move 12 block 3 scrolls 1"},
        {"video back", ConfirmVideoAudioPage, &var::menu_video_audio_back, 0, nullptr, nullptr,
         "switch 1 0; sound 179"},
        {"controls back", ConfirmControlsPage, &var::menu_controls_back, 0, nullptr, nullptr,
         "switch 1 1; sound 179"},
        {"game back", ConfirmGameSettingsPage, &var::menu_game_back, 0, nullptr, nullptr, "switch 1 2; sound 179"},
        {"video off every entry", ConfirmVideoAudioPage, nullptr, 17, nullptr, nullptr, "nothing"},
        {"tournament back", ConfirmTournamentPage, &var::menu_tournament_back, 0, nullptr, nullptr,
         "sound 179; switch 0 1"},
        {"play mode back", ConfirmPlayModePage, &var::menu_story_back, 0, nullptr, nullptr, "switch 0 0; sound 179"},
        {"other back", ConfirmOtherPage, &var::menu_other_back, 0, nullptr, nullptr, "switch 1 4; sound 179"},
        {"challenges back", ConfirmChallengesPage, &var::menu_challenges_back, 0, nullptr, nullptr,
         "switch 7 4; sound 179"},
        {"challenges row jumps to play", ConfirmChallengesPage, &var::menu_challenges_challenge, 0, nullptr,
         [](CInstance* c) {
             // Prints the cursor next to the play entry's position, so the line shows that the two
             // agree: here both are 1.
             return "cursor " + Num(script::GetGlobal(var::menu_index)) + " play " +
                    Num(script::Get(c, var::menu_challenges_play));
         },
         "sound 178 | cursor 1 play 1"},
    };
    RunCases(cases);
}

// A page that does not offer an entry holds undefined for it, which no
// cursor reaches: not even a cursor that is itself undefined.
TEST(GameMainMenuConfirm, AnEntryThePageDoesNotOfferCannotBeConfirmed) {
    // Makes the quit entry of the main page and the other entry of the options page undefined
    // together, so one set-up serves the cases of both pages.
    auto noQuit = [](CInstance* c) {
        script::Value u;
        u->SetUndefined();
        script::Write(c, var::menu_main_quit.slot, *u);
        script::Write(c, var::menu_options_other.slot, *u);
    };
    // Writes the raw slot, since the cursor has to hold undefined itself and not a number. It
    // works as a set-up because RunCases has already written the cursor by then.
    auto undefinedCursor = [noQuit](CInstance* c) {
        noQuit(c);
        script::Value u;
        u->SetUndefined();
        script::WriteGlobal(var::menu_index.slot, *u);
    };
    // In the last case the cursor and the quit entry are both undefined. A comparison that took
    // two undefined values as equal would confirm quit, and the line would then read "sound 179;
    // game_end".
    const std::vector<Case> cases = {
        {"quit missing, cursor 4", ConfirmMainPage, nullptr, 4, noQuit, nullptr, "sound 179"},
        {"other missing, cursor 4", ConfirmOptionsPage, nullptr, 4, noQuit, nullptr, "sound 179"},
        {"quit missing, cursor undefined", ConfirmMainPage, nullptr, 0, undefinedCursor, nullptr, "sound 179"},
    };
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// Option steps: the value, its application, the refresh as the menu, sound 180,
// also where the value stays at its bound.

struct OptionCase {
    // One confirmed step of one option; the test below turns each into a Case.
    Handler handler;
    const VariableRefEntry* entry;
    const VariableRefEntry* value;
    int32_t element;  // -1: not an array
    // Equal numbers mean the step stops at its bound, as a volume at 20 does.
    double before, after;
    // The calls expected before the page's refresh; null where the step needs no script to apply
    // it, as for the aim assists and the items effect.
    const char* calls;
};

TEST(GameMainMenuConfirm, AnOptionStepsItsValueAppliesItRefreshesThePageAndSounds) {
    // The handler runs as the controller, but the page's texts must be rebuilt with the menu
    // object as the caller, hence the suffix in this text.
    const char* refresh = "texts (as the menu); sound 180";
    // The rows cover both ways a value can end. Display (5 to 0), crosshair (7 to 0) and language
    // (10 to 0) start again at 0, while the volumes (20), the aim assists (10) and the items
    // effect (4) stay at their top. The screen shake knows no steps between: 0 goes to 2, and both
    // 1 and 2 go to 0.
    const std::vector<OptionCase> options = {
        {ConfirmVideoAudioPage, &var::menu_video_audio_display, &var::menu_general_index, 0, 4, 5, "apply 0"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_display, &var::menu_general_index, 0, 5, 0, "apply 0"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_fps, &var::menu_general_index, 1, 1, 0, "apply 1"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_screenshake, &var::menu_general_index, 2, 0, 2, "apply 2"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_screenshake, &var::menu_general_index, 2, 2, 0, "apply 2"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_screenshake, &var::menu_general_index, 2, 1, 0, "apply 2"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_sound_vol, &var::menu_general_index, 3, 19, 20, "apply 3"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_sound_vol, &var::menu_general_index, 3, 20, 20, "apply 3"},
        {ConfirmVideoAudioPage, &var::menu_video_audio_music_vol, &var::menu_general_index, 4, 20, 20, "apply 4"},
        {ConfirmControlsPage, &var::menu_controls_no_mouse_mode, &var::menu_controls_index, 0, 1, 0, "apply 5"},
        {ConfirmControlsPage, &var::menu_controls_vibrate, &var::menu_controls_index, 1, 0, 1, "apply 6"},
        {ConfirmControlsPage, &var::menu_controls_crosshair, &var::menu_controls_index, 2, 7, 0, "apply 7"},
        {ConfirmControlsPage, &var::menu_controls_crosshair, &var::menu_controls_index, 2, 3, 4, "apply 7"},
        {ConfirmGameSettingsPage, &var::menu_game_language, &var::lan_number, -1, 10, 0, "apply 9; custom texts"},
        {ConfirmGameSettingsPage, &var::menu_game_language, &var::lan_number, -1, 3, 4, "apply 9; custom texts"},
        {ConfirmGameSettingsPage, &var::menu_game_p1_aim_assist, &var::autoaim, 0, 9, 10, nullptr},
        {ConfirmGameSettingsPage, &var::menu_game_p3_aim_assist, &var::autoaim, 2, 10, 10, nullptr},
        {ConfirmGameSettingsPage, &var::menu_game_p4_aim_assist, &var::autoaim, 3, 0, 1, nullptr},
        {ConfirmGameSettingsPage, &var::menu_game_items_effect, &var::items_effect, -1, 4, 4, nullptr},
        {ConfirmGameSettingsPage, &var::menu_game_items_effect, &var::items_effect, -1, 2, 3, nullptr},
    };
    std::vector<Case> cases;
    for (const OptionCase& o : options) {
        // Plain variables are read and written with NoArrayIndex, so the -1 of the table must be
        // turned into it and never passed on as an index.
        const int32_t e = o.element < 0 ? NoArrayIndex : o.element;
        const VariableRefEntry* value = o.value;
        const double before = o.before;
        Case k{"option", o.handler, o.entry, 0,
               [value, e, before](CInstance*) {
                   // The other aim assists at a value of their own, so a step of the wrong player shows.
                   for (int32_t p = 0; p < 4; ++p) script::SetGlobal(var::autoaim, 5, p);
                   // Has to come after the loop, which would otherwise overwrite the tested
                   // player's starting value with 5.
                   script::SetGlobal(*value, before, e);
               },
               [value, e](CInstance*) {
                   // An aim assist shows its own value and then all four players': the fourth
                   // player's step from 0 to 1 gives "1 5 5 5 1".
                   std::string line = Num(script::GetGlobal(*value, e));
                   if (value == &var::autoaim)
                       for (int32_t p = 0; p < 4; ++p) line += " " + Num(script::GetGlobal(var::autoaim, p));
                   return line;
               },
               ""};
        k.name = value->name;
        // For the display's first row this gives "apply 0; texts (as the menu); sound 180 | 5"; a
        // row without `calls` starts at the refresh.
        k.expected = (o.calls ? std::string(o.calls) + "; " : std::string()) + refresh + " | " + Num(o.after);
        if (value == &var::autoaim) {
            // Adds the four players in the same order as the case prints them, the stepped one at
            // its new value and the others at the 5 they were set to.
            for (int32_t p = 0; p < 4; ++p) k.expected += " " + Num(p == o.element ? o.after : 5);
        }
        cases.push_back(k);
    }
    // The layout entries open their popups.
    cases.push_back({"keyboard layout", ConfirmControlsPage, &var::menu_controls_keyboard, 0, nullptr, Popup,
                     "popup texts; sound 179 | popup 1 1 content 1 index 7 h 0"});
    // The 9 must survive, so opening the controller layout leaves popup_h_index alone. The next
    // case does not set it and expects 0, which shows that the reset popup clears it.
    cases.push_back({"controller layout", ConfirmControlsPage, &var::menu_controls_controller, 0,
                     [](CInstance*) { script::SetGlobal(var::popup_h_index, 9); }, Popup,
                     "popup texts; sound 179 | popup 1 1 content 2 index 0 h 9"});
    // The reset entry gets its position from the set-up, too late for the cursor to be read from
    // it, so the cursor is given as 4. The other entry is moved to 5, as both at 4 would leave
    // open which of them was confirmed.
    cases.push_back({"reset save", ConfirmOptionsPage, nullptr, 4,
                     [](CInstance* c) {
                         script::Set(c, var::menu_options_reset_save, 4);
                         script::Set(c, var::menu_options_other, 5);
                     },
                     Popup, "sound 179; popup texts | popup 1 1 content 4 index 1 h 0"});
    cases.push_back({"collection log", ConfirmMainPage, &var::menu_main_log, 0,
                     [](CInstance*) {
                         // A category and a page other than the first, so that the zeros
                         // afterwards show that the log opens at its beginning.
                         script::SetGlobal(var::popup_collectibles_index, 2);
                         script::SetGlobal(var::collectibles_page_current, 5);
                     },
                     [](CInstance* c) {
                         return Popup(c) + " category " + Num(script::GetGlobal(var::popup_collectibles_index)) +
                                " page " + Num(script::GetGlobal(var::collectibles_page_current));
                     },
                     "sound 179; pick 0; popup texts; log stats | popup 1 1 content 3 index 3 h 0 category 0 page 0"});
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// The tournament setup: row 0 steps a setting, rows 1 and 2 start a mode.

TEST(GameMainMenuConfirm, TheTournamentPageStepsItsSettingsAndStartsItsModes) {
    struct Setting {
        // `column` picks the setting that is stepped: 0 the hearts, 1 the rounds, 2 the area; 3
        // picks none.
        double column, hearts, rounds, area;
        // The areas, from 0 to 5, that are locked for the case.
        std::vector<int32_t> locked;
        const char* expected;
    };
    // Hearts start again at 0 after 6, rounds after 4 and the area after 6. The area's step also
    // passes over locked ones: from 4 with 5 locked it goes to 6, and from 6 with 0 and 1 locked
    // to 2. With all six locked it comes round to 6 again, so the search still ends. Column 3
    // changes nothing but sounds all the same.
    const std::vector<Setting> settings = {
        {0, 5, 0, 0, {}, "hearts 6 rounds 0 area 0"},
        {0, 6, 0, 0, {}, "hearts 0 rounds 0 area 0"},
        {1, 0, 4, 0, {}, "hearts 0 rounds 0 area 0"},
        {1, 0, 2, 0, {}, "hearts 0 rounds 3 area 0"},
        {2, 0, 0, 1, {}, "hearts 0 rounds 0 area 2"},
        {2, 0, 0, 4, {5}, "hearts 0 rounds 0 area 6"},
        {2, 0, 0, 6, {0, 1}, "hearts 0 rounds 0 area 2"},
        {2, 0, 0, 6, {0, 1, 2, 3, 4, 5}, "hearts 0 rounds 0 area 6"},
        {3, 2, 2, 2, {}, "hearts 2 rounds 2 area 2"},
    };
    std::vector<Case> cases;
    for (const Setting& st : settings) {
        // On this page the menu's cursor is the row, here 0, and menu_row_index is the column
        // within it.
        cases.push_back({"setting", ConfirmTournamentPage, nullptr, 0,
                         [st](CInstance*) {
                             script::SetGlobal(var::menu_row_index, st.column);
                             script::SetGlobal(var::settings_hearts, st.hearts);
                             script::SetGlobal(var::settings_rounds, st.rounds);
                             script::SetGlobal(var::settings_area, st.area);
                             // The locks of the case before are still set in the shared game, so
                             // all six are opened before this case's own are closed.
                             for (int32_t a = 0; a < 6; ++a) script::SetGlobal(var::map_locked, 0, a);
                             for (int32_t a : st.locked) script::SetGlobal(var::map_locked, 1, a);
                         },
                         [](CInstance*) {
                             return "hearts " + Num(script::GetGlobal(var::settings_hearts)) + " rounds " +
                                    Num(script::GetGlobal(var::settings_rounds)) + " area " +
                                    Num(script::GetGlobal(var::settings_area));
                         },
                         std::string("sound 180 | ") + st.expected});
    }
    struct Mode {
        double row, column;
        const char* expected;
    };
    // The first five modes number on through the rows, (row - 1) * 3 + column: row 2, column 1
    // gives 4. The last one sets the random flag instead and leaves the tournament at the 9 of the
    // set-up.
    const std::vector<Mode> modes = {
        {1, 0, "tournament 0 random 0"}, {1, 1, "tournament 1 random 0"}, {1, 2, "tournament 2 random 0"},
        {2, 0, "tournament 3 random 0"}, {2, 1, "tournament 4 random 0"}, {2, 2, "tournament 9 random 1"},
    };
    for (const Mode& m : modes) {
        cases.push_back({"mode", ConfirmTournamentPage, nullptr, m.row,
                         [m](CInstance* c) {
                             script::SetGlobal(var::menu_row_index, m.column);
                             script::SetGlobal(var::tournament, 9);
                             script::SetGlobal(var::t_on, 1);
                             script::Set(c, var::tournament_random, 0);
                             // The mode before has already left the menu's state, so the
                             // controller is put back into it; the 1224 in the result is then this
                             // mode's own.
                             script::Set(c, var::state, game::row::MainMenuState);
                             script::Set(c, var::cam_stops, 1);
                         },
                         [](CInstance* c) {
                             return "state " + Num(script::Get(c, var::state)) + " cam " +
                                    Num(script::Get(c, var::cam_stops)) + " " + Num(script::Get(c, var::cam_pos)) +
                                    " " + Num(script::Get(c, var::cam_dir)) + " t_on " +
                                    Num(script::GetGlobal(var::t_on)) + " tournament " +
                                    Num(script::GetGlobal(var::tournament)) + " random " +
                                    Num(script::Get(c, var::tournament_random));
                         },
                         std::string("sound 179 | state 1224 cam 0 707 1 t_on 1 ") + m.expected});
    }
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// The run starts: each kind with its seed and difficulty.

std::string SeedText() {
    // Reads the raw value, since a seed's kind matters as well as its number: a start leaves an
    // int64, and a plain number of the same size would print as "number".
    script::Value seed;
    script::ReadGlobal(var::seed.slot, *seed);
    return std::string(ScriptValue_KindName(*seed)) + " " + Num(ScriptValue_ToReal(*seed));
}

TEST(GameMainMenuConfirm, EachRunStartsThePlayerSelectionWithItsKindSeedAndDifficulty) {
    // Gives the run, its difficulty, the seed and t_on values that none of the starts leaves
    // behind, so each number in the result shows a write, and the refused start shows none. The
    // argument is the difficulty chosen in the menu.
    auto ready = [](double difficulty) {
        return [difficulty](CInstance* c) {
            script::Set(c, var::state, game::row::MainMenuState);
            script::Set(c, var::cam_stops, 1);
            script::Set(c, var::cam_pos, 0);
            script::Set(c, var::cam_dir, 0);
            script::SetGlobal(var::t_on, 1);
            script::SetGlobal(var::run, 9);
            script::SetGlobal(var::difficulty, 9);
            script::SetGlobal(var::seed, -5);
            script::Set(c, var::difficulty_menu, difficulty);
            script::Set(c, var::server_received, 1);
            script::Set(c, var::daily_played, 0);
            // The day's seed arrives as a text. Its leading zeros must not matter: the daily run
            // is expected to hold the int64 12345678.
            script::Value s("00012345678");
            script::Write(c, var::server_seed.slot, *s);
        };
    };
    auto seedUse = [ready](CInstance* c) {
        ready(2)(c);
        script::Value code;
        script::Value v;
        // The seed is made with the game's own int64 function, so the seeded run starts from a
        // value of that kind and not from a plain number.
        controllerstep::CallValue(c, "int64", {987654321}, v);
        script::WriteGlobal(var::seed_use.slot, *v);
    };
    auto startAndSeed = [](CInstance* c) { return Start(c) + " seed " + SeedText(); };
    // A random seed has no expected value, so only its form is checked: a whole number from 0 to
    // 999999999. The -5 of the set-up lies outside and reads as "stale". The range is tested
    // first, so the conversion to int64_t is made only for values that fit.
    auto randomSeed = [](CInstance* c) {
        script::Value seed;
        script::ReadGlobal(var::seed.slot, *seed);
        const double v = ScriptValue_ToReal(*seed);
        const bool fresh = v >= 0 && v <= 999999999 && v == double(int64_t(v));
        return Start(c) + " seed " + ScriptValue_KindName(*seed) + (fresh ? " fresh" : " stale");
    };
    // The run kinds are 0 normal, 1 seeded, 2 daily and 3 challenge. The daily run does not take
    // the menu's difficulty: chosen as 0, it starts with 1. Without the server's seed the daily
    // entry sounds but leaves everything as set up, down to the seed's kind.
    const std::vector<Case> cases = {
        {"normal", ConfirmPlayModePage, &var::menu_story_normal, 0, ready(2), randomSeed,
         "sound 179 | state 1224 cam 0 707 1 t_on 0 run 0 difficulty 2 seed int64 fresh"},
        {"seeded", ConfirmPlayModePage, &var::menu_story_seeded, 0, seedUse, startAndSeed,
         "sound 179 | state 1224 cam 0 707 1 t_on 0 run 1 difficulty 2 seed int64 987654321"},
        {"daily", ConfirmPlayModePage, &var::menu_story_daily, 0, ready(0), startAndSeed,
         "sound 179 | state 1224 cam 0 707 1 t_on 0 run 2 difficulty 1 seed int64 12345678"},
        {"challenge", ConfirmChallengesPage, &var::menu_challenges_play, 0, ready(1), randomSeed,
         "sound 179 | state 1224 cam 0 707 1 t_on 0 run 3 difficulty 1 seed int64 fresh"},
        {"daily before the seed", ConfirmPlayModePage, &var::menu_story_daily, 0,
         [ready](CInstance* c) {
             // Called first, because it marks the seed as received; the line after it takes that
             // back.
             ready(0)(c);
             script::Set(c, var::server_received, 0);
         },
         startAndSeed, "sound 179 | state 1212 cam 1 0 0 t_on 1 run 9 difficulty 9 seed number -5"},
    };
    RunCases(cases);
}

// ---------------------------------------------------------------------------
// A played day: the board's popup, the results cleared, and the request of
// the build without Steam to the score server named by its setting.

void RecordPost(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Logs every argument, so an extra or missing one changes the line. The 33 it returns is what
    // the controller should keep as the request's id.
    std::string line = "post";
    for (int i = 0; i < argc; ++i) line += std::string(" ") + (args[i].GetStringText() ? args[i].GetStringText() : "?");
    g_log.push_back(line);
    result.SetReal(33);
}

TEST(GameMainMenuConfirm, APlayedDayOpensTheBoardClearsItsRowsAndAsksTheScoreServer) {
    // Set before RunCases starts the game, whose process takes over the environment of this one.
    // Nothing is sent to the address, since the post is replaced; it only has to appear in the
    // logged call.
    setenv("QUILLFRAY_SCORE_SERVER", "http://127.0.0.1:9", 1);
    auto played = [](double drmFree) {
        return [drmFree](CInstance* c) {
            controllerstep::Replace("http_post_string", RecordPost);
            // Decides between the two cases: 1 sends the request to the score server, 0 sends
            // none.
            script::SetGlobal(var::drm_free, drmFree);
            script::Set(c, var::server_received, 1);
            script::Set(c, var::daily_played, 1);
            script::Set(c, var::df_user_id, 77);
            // Stays at -7 when no request was made and becomes 33 when RecordPost answered one.
            script::Set(c, var::lb_score_id, -7);
            // Fills three boards of ten rows, each row with 5 points, so the sum the check takes
            // starts at 3 * 10 * 5 = 150 and must come down to 0.
            for (int32_t i = 0; i < 3; ++i) {
                script::Set(c, var::daily_size, 10, i);
                script::Set(c, var::daily_my_pos, 4, i);
                for (int32_t k = 0; k < 10; ++k) script::Set(c, var::daily_points, 5, script::Element(i, k));
            }
            script::Set(c, var::daily_results_ready, 1);
            script::SetGlobal(var::leaderboard_popup, 2);
        };
    };
    auto board = [](CInstance* c) {
        double points = 0;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t k = 0; k < 10; ++k) points += script::Get(c, var::daily_points, script::Element(i, k));
        // The points are summed over all three boards, while the size and the player's own place
        // are read from the last one, so a clearing loop that stops early shows.
        return Popup(c) + " tab " + Num(script::GetGlobal(var::leaderboard_popup)) + " points " + Num(points) +
               " size " + Num(script::Get(c, var::daily_size, 2)) + " mine " +
               Num(script::Get(c, var::daily_my_pos, 2)) + " ready " + Num(script::Get(c, var::daily_results_ready)) +
               " id " + Num(script::Get(c, var::lb_score_id)) + " state " + Num(script::Get(c, var::state));
    };
    // Both cases open the popup and clear the board; they differ in the post and in the id. The
    // state stays 1212, as a played day does not start a run.
    const std::vector<Case> cases = {
        {"without Steam", ConfirmPlayModePage, &var::menu_story_daily, 0, played(1), board,
         "sound 179; popup texts; post http://127.0.0.1:9/getScore.php type=global&uid=77 | popup 1 1 content 6 "
         "index 1 h 0 tab 0 points 0 size 0 mine -1 ready 0 id 33 state 1212"},
        {"Steam not running", ConfirmPlayModePage, &var::menu_story_daily, 0, played(0), board,
         "sound 179; popup texts | popup 1 1 content 6 index 1 h 0 tab 0 points 0 size 0 mine -1 ready 0 id -7 "
         "state 1212"},
    };
    RunCases(cases);
    // The variable belongs to the whole test process and would otherwise be seen by the tests that
    // run after this one.
    unsetenv("QUILLFRAY_SCORE_SERVER");
}

// The played day's request, sent for real: the score server named by its
// setting gets the global board's request for the player's id, and the
// controller keeps the request's id.
TEST(GameMainMenuConfirm, APlayedDaysRequestReachesTheScoreServer) {
    httptest::LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    httptest::ScriptedResponse ok;
    ok.body = "[]";
    server.Respond("/", ok);
    CurlHttpTransport transport;
    // The transport is held by pointer and lives on this function's stack, so it must be taken out
    // again before the function returns.
    HTTP_SetTransport(&transport);
    gametest::EnvSetting address("QUILLFRAY_SCORE_SERVER", server.Url("").c_str());
    controllerstep::StepRun run;
    run.afterStep = [&run](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != 2) return;
        SetGlobal(var::drm_free, 1);
        Set(c, var::server_received, 1);
        Set(c, var::daily_played, 1);
        Set(c, var::df_user_id, 77);
        Set(c, var::lb_score_id, -7);
        SetGlobal(var::menu_content, 7);
        // The cursor is read from the controller after the page is set, because the handler
        // compares it with the entry's position.
        SetGlobal(var::menu_index, Get(c, var::menu_story_daily));
        main_menu_state::StateLocals locals;
        main_menu_state::ConfirmPlayModePage(c, c, locals);
        // The id of a real request is not known beforehand, so only its sign is looked at; the -7
        // set above would read as "none".
        run.harness.Report("id " + std::string(Get(c, var::lb_score_id) >= 0 ? "a request's" : "none"));
    };
    // Counted before the game runs, so the checks below speak of this run's requests alone.
    const size_t before = server.RequestCount();
    EXPECT_EQ(run.Run(4), "id a request's\n");
    // The report only proves that an id was kept. The request itself travels on its own and may
    // reach the server later, so the test waits for it before looking.
    EXPECT_TRUE(server.WaitForRequests(before + 1, 2000));
    const std::vector<httptest::ReceivedRequest> got = server.Requests();
    // Exactly one new request: a second one fails here, and an empty list never gets as far as
    // back().
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().method, "POST");
    EXPECT_EQ(got.back().target, "/getScore.php");
    EXPECT_EQ(got.back().body, "type=global&uid=77");
    HTTP_SetTransport(nullptr);
    server.Stop();
}

// On the way into the play mode page after a played day, the story entry
// asks the seed server again once less than a second of the countdown is
// left (or it is long past); with a second or more left, the day not
// played, or a seed request still waiting for its reply, it asks nothing.
std::vector<std::string> g_gets;
// Keeps the address asked for and answers 41, which must turn up as the controller's request id.
void RecordGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_gets.push_back(argc > 0 && args[0].GetStringText() ? args[0].GetStringText() : "?");
    result.SetReal(41);
}

TEST(GameMainMenuConfirm, TheStoryEntryAsksForTheNextDaysSeedOnceItsCountdownHasRunOut) {
    struct Case {
        const char* name;
        // `waiting` is 1 when an earlier seed request has not been answered yet; it must then stay
        // 1 with no second request sent.
        double played, secondsLeft, waiting;
        const char* expected;
    };
    const Case cases[] = {
        {"half a second left", 1, 0.5, 0, "asked https://seeds.test/seed.php, request 41, waiting 1"},
        {"a second and a half left", 1, 1.5, 0, "asked nothing, request -3, waiting 0"},
        {"long past", 1, -3600, 0, "asked https://seeds.test/seed.php, request 41, waiting 1"},
        {"the day not played", 0, 0.5, 0, "asked nothing, request -3, waiting 0"},
        {"a request in flight", 1, 0.5, 1, "asked nothing, request -3, waiting 1"},
    };
    controllerstep::StepRun run;
    run.afterStep = [&run, &cases](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != 2) return;
        controllerstep::Replace("http_get", RecordGet);
        // A known address is written over the game's own, so the expected text does not depend on
        // the game's data.
        Value url;
        url->SetString("https://seeds.test/seed.php");
        WriteGlobal(var::seed_server_url.slot, *url);
        for (const Case& k : cases) {
            // The cases share one frame of one game, so the list and each value the entry looks at
            // are set anew for every case.
            g_gets.clear();
            SetGlobal(var::menu_content, 0);
            SetGlobal(var::menu_index, Get(c, var::menu_main_story));
            Set(c, var::server_received, 1);
            Set(c, var::daily_played, k.played);
            // No request answers with -3, so "request -3" means the id was not touched.
            Set(c, var::server_seed_map, -3);
            Set(c, var::server_seed_waiting, k.waiting);
            // The timer is read anew for each case, so the time the cases before it took does not
            // eat into this one's countdown.
            Set(c, var::current_time_now, BuiltinReal(c, c, game::builtin::get_timer));
            // The countdown is kept in millionths of a second: half a second left is 500000, and
            // an hour past is -3600000000.
            Set(c, var::server_new_daily_in, k.secondsLeft * 1000000);
            main_menu_state::StateLocals locals;
            main_menu_state::ConfirmMainPage(c, c, locals);
            run.harness.Report(std::string(k.name) + ": asked " + (g_gets.empty() ? "nothing" : g_gets[0]) +
                               ", request " + Num(Get(c, var::server_seed_map)) + ", waiting " +
                               Num(Get(c, var::server_seed_waiting)));
            SetGlobal(var::menu_lock, 0);  // the page change under way is not this case's
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(3), expected);
}

// On the console whose boards are its own service, a played day's board asks
// the service for the day's scores, at most once in its 20-second cool-down,
// and keeps the rows it has while the cool-down runs; one wait object counts
// the cool-down down.
std::vector<std::string> g_serviceCalls;
// An argument that is not of the real kind prints as -99, so the expected "scores 5 3 1 10" checks
// the kinds as well as the numbers. The 5 and the 3 are the account and the weekday set in the
// test.
void RecordServiceCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string line = "scores";
    for (int i = 0; i < argc; ++i) line += " " + Num(args[i].Kind() == kKindReal ? args[i].real : -99);
    g_serviceCalls.push_back(line);
    result.SetReal(0);
}
// Stands in for the getter of os_type, so the game takes itself to be on the console wherever the
// test runs.
bool ConsolePlatform(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(21);
    return true;
}

TEST(GameMainMenuConfirm, OnTheConsoleAPlayedDaysBoardAsksItsServiceOnceACoolDown) {
    struct Case {
        const char* name;
        // The cool-down left when the entry is confirmed; at 0 the service may be asked again.
        double timer;
        const char* expected;
    };
    // The order matters: the first case asks, clears the rows and makes the wait object, and the
    // second finds that object still there and must not add another, so both count 1. While the
    // cool-down runs, the timer keeps its 300 and the board its 10 rows.
    const Case cases[] = {
        {"the cool-down over", 0, "scores 5 3 1 10, timer 1200, size 0, waits 1"},
        {"the cool-down running", 300, "no call, timer 300, size 10, waits 1"},
    };
    controllerstep::StepRun run;
    run.afterStep = [&run, &cases](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != 2) return;
        controllerstep::Replace("switch_leaderboard_get_scores", RecordServiceCall);
        const int32_t platform = Variable_BuiltIn_Find("os_type");
        // The getter is changed in the table of the game's own process, and only when the name was
        // found, since a negative index would write outside the table.
        if (platform >= 0) g_BuiltinVariables[platform].getter = ConsolePlatform;
        SetGlobal(var::os_console, 1);
        SetGlobal(var::drm_free, 0);
        for (const Case& k : cases) {
            g_serviceCalls.clear();
            Set(c, var::server_received, 1);
            Set(c, var::daily_played, 1);
            Set(c, var::switch_acc, 5);
            Set(c, var::server_weekday, 3);
            Set(c, var::switch_leaderboard_timer, k.timer);
            // Ten rows on each board, so the size afterwards tells whether they were cleared (0)
            // or kept (10).
            for (int32_t i = 0; i < 3; ++i) Set(c, var::daily_size, 10, i);
            SetGlobal(var::menu_content, 7);
            SetGlobal(var::menu_index, Get(c, var::menu_story_daily));
            main_menu_state::StateLocals locals;
            main_menu_state::ConfirmPlayModePage(c, c, locals);
            run.harness.Report(std::string(k.name) + ": " +
                               (g_serviceCalls.empty() ? std::string("no call") : g_serviceCalls[0]) + ", timer " +
                               Num(Get(c, var::switch_leaderboard_timer)) + ", size " +
                               Num(Get(c, var::daily_size, 2)) + ", waits " +
                               std::to_string(gameharness::LiveInstances(870).size()));  // o_SwitchLeaderboardWait
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    // The whole report is compared at once, so a case that is missing, repeated or out of order
    // fails as well as one with a wrong value.
    EXPECT_EQ(run.Run(3), expected);
}

}  // namespace menuconfirm

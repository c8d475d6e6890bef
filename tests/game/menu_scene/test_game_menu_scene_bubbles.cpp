// The speech bubbles of the main-menu scene and of the tutorial, and the
// menu's speech topics: the two menu bubbles as the real start-up's menu makes
// them (their topics in the main menu and in the player select, the second
// one's flash at start-up), the tutorial's bubble made and driven as its
// eagle does (pieces lighting, bob, hiding, pause), and what each draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/player_select/PlayerSelectSupport.h"

namespace menu_scene_bubbles_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Controller;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBubble = game::object::o_text_bubble, kBubble2 = game::object::o_text_bubble2,
                  kBubble3 = game::object::o_text_bubble3;
constexpr double kMainMenuState = game::row::MainMenuState, kSelectState = game::row::SelectPlayersState;

using gametest::First;

inline std::string TextOf(CInstance* self) {
    script::Value v;
    script::Read(self, var::bubble_text.slot, *v);
    const char* s = v->GetStringText();
    return s ? s : "(not a text)";
}
inline std::string Language(CInstance* c, const char* key) {
    script::Value v;
    script::LanguageText(c, c, key, v);
    const char* s = v->GetStringText();
    return s ? s : "(missing)";
}
inline void SetText(CInstance* self, const char* text) {
    script::Value v(text);
    script::Write(self, var::bubble_text.slot, *v);
}
inline std::string Lit(CInstance* b) {
    return Num(Get(b, var::bubble_on, 0)) + Num(Get(b, var::bubble_on, 1)) + Num(Get(b, var::bubble_on, 2));
}

// The key among `keys` whose text the bubble holds, or the text itself.
inline std::string KeyOf(CInstance* b, const std::vector<std::string>& keys) {
    const std::string text = TextOf(b);
    for (const std::string& k : keys)
        if (Language(b, k.c_str()) == text) return k;
    return "'" + text + "'";
}
inline std::vector<std::string> TopicKeys() {
    std::vector<std::string> keys;
    for (int32_t n = 0; n <= 30; ++n) keys.push_back("menu_msg_" + std::to_string(n));
    for (int32_t n = 0; n <= 4; ++n) keys.push_back("challenge_msg_" + std::to_string(n));
    return keys;
}

// What one bubble step did to a bubble that came in hidden, unasked and
// holding the text "prior": said a key, asked to hide, or left it alone.
inline std::string Outcome(CInstance* b, const std::vector<std::string>& keys) {
    const double appear = Get(b, var::appear), disappear = Get(b, var::disappear);
    const bool prior = TextOf(b) == "prior";
    if (prior && appear == 0 && disappear == 0) return "nothing";
    if (prior && appear == 0 && disappear == 1) return "hush";
    if (!prior && appear == 1 && disappear == 0) return "say " + KeyOf(b, keys);
    return "appear " + Num(appear) + " disappear " + Num(disappear) + " text " + KeyOf(b, keys);
}
inline void Reset(CInstance* b, double lit0) {
    SetText(b, "prior");
    Set(b, var::appear, 0);
    Set(b, var::disappear, 0);
    for (int32_t k = 0; k < 3; ++k) Set(b, var::bubble_on, k == 0 ? lit0 : 0, k);
}

// ---------------------------------------------------------------------------
// The first bubble's topics

struct Topic {
    double page;
    const VariableRefEntry* entry = nullptr;  // the cursor on this entry of the bubble's own numbering
    double index = 0;                         // else on this index
    double row = 0, storySetting = 0, challenge = 0, allMaps = 1;
    double state = kMainMenuState, lit0 = 0;
    double writeEntry = -1;  // >= 0: the entry is numbered so first (a console's numbering)
    const char* expect = "";
};

// One topic per step of the real main menu: the cursor and the flags are set
// just before the bubble's step, the bubble comes in hidden and unasked, and
// what the step did is read before the next one. The controller's own step
// always sees the menu at rest.
TEST(MenuSceneBubbles, TheFirstBubbleSaysTheHintOfTheEntryUnderTheCursor) {
    const std::vector<Topic> topics = {
        {.page = 0, .expect = "hush"},
        {.page = 0, .index = 3, .expect = "hush"},
        // This build offers the reset of the save on the other page, not here.
        {.page = 1, .index = 4, .expect = "hush"},
        {.page = 1, .entry = &var::menu_options_reset_save, .writeEntry = 4, .expect = "say menu_msg_0"},
        {.page = 1, .index = 0, .expect = "hush"},
        {.page = 2, .entry = &var::menu_video_audio_display, .expect = "say menu_msg_1"},
        {.page = 2, .entry = &var::menu_video_audio_fps, .expect = "say menu_msg_2"},
        {.page = 2, .entry = &var::menu_video_audio_screenshake, .expect = "say menu_msg_3"},
        {.page = 2, .entry = &var::menu_video_audio_sound_vol, .expect = "hush"},
        {.page = 3, .entry = &var::menu_controls_no_mouse_mode, .expect = "say menu_msg_4"},
        {.page = 3, .entry = &var::menu_controls_vibrate, .expect = "say menu_msg_5"},
        {.page = 3, .entry = &var::menu_controls_crosshair, .expect = "hush"},
        {.page = 4, .index = 0, .row = 0, .expect = "say menu_msg_7"},
        {.page = 4, .index = 0, .row = 1, .expect = "say menu_msg_8"},
        {.page = 4, .index = 0, .row = 2, .allMaps = 1, .expect = "say menu_msg_9"},
        {.page = 4, .index = 0, .row = 2, .allMaps = 0, .expect = "say menu_msg_10"},
        {.page = 4, .index = 1, .row = 0, .expect = "say menu_msg_11"},
        {.page = 4, .index = 1, .row = 1, .expect = "say menu_msg_12"},
        {.page = 4, .index = 1, .row = 2, .expect = "say menu_msg_13"},
        {.page = 4, .index = 2, .row = 0, .expect = "say menu_msg_14"},
        {.page = 4, .index = 2, .row = 1, .expect = "say menu_msg_15"},
        {.page = 4, .index = 2, .row = 2, .expect = "say menu_msg_16"},
        {.page = 4, .index = 3, .row = 1, .expect = "hush"},
        {.page = 4, .index = 0, .row = 3, .expect = "nothing"},
        {.page = 4, .index = 2, .row = -1, .expect = "nothing"},
        {.page = 4, .index = 4, .row = 0, .expect = "nothing"},
        {.page = 5, .index = 0, .expect = "nothing"},
        {.page = 6, .entry = &var::menu_game_p1_aim_assist, .expect = "say menu_msg_20"},
        {.page = 6, .entry = &var::menu_game_p2_aim_assist, .expect = "say menu_msg_21"},
        {.page = 6, .entry = &var::menu_game_p3_aim_assist, .expect = "say menu_msg_22"},
        {.page = 6, .entry = &var::menu_game_p4_aim_assist, .expect = "say menu_msg_23"},
        {.page = 6, .entry = &var::menu_game_items_effect, .expect = "say menu_msg_29"},
        {.page = 6, .entry = &var::menu_game_language, .expect = "hush"},
        {.page = 7, .entry = &var::menu_story_settings, .storySetting = 0, .expect = "say menu_msg_24"},
        {.page = 7, .entry = &var::menu_story_settings, .storySetting = 2, .expect = "say menu_msg_25"},
        {.page = 7, .entry = &var::menu_story_normal, .expect = "say menu_msg_26"},
        {.page = 7, .entry = &var::menu_story_seeded, .expect = "say menu_msg_27"},
        {.page = 7, .entry = &var::menu_story_daily, .expect = "say menu_msg_28"},
        {.page = 7, .entry = &var::menu_story_challenges, .expect = "say menu_msg_30"},
        {.page = 7, .entry = &var::menu_story_back, .expect = "hush"},
        {.page = 8, .entry = &var::menu_other_rename, .expect = "say menu_msg_6"},
        {.page = 8, .entry = &var::menu_other_reset_save, .expect = "say menu_msg_0"},
        {.page = 8, .entry = &var::menu_other_back, .expect = "hush"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 0, .expect = "say challenge_msg_0"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 1, .expect = "say challenge_msg_1"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 2, .expect = "say challenge_msg_2"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 3, .expect = "say challenge_msg_3"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 4, .expect = "say challenge_msg_4"},
        {.page = 9, .entry = &var::menu_challenges_challenge, .challenge = 5, .expect = "nothing"},
        {.page = 9, .entry = &var::menu_challenges_play, .expect = "hush"},
        {.page = 10, .index = 0, .expect = "nothing"},
        {.page = -1, .index = 0, .expect = "nothing"},
        // Outside the main-menu state: hidden only once the first piece is lit.
        {.page = 7, .entry = &var::menu_story_normal, .state = kSelectState, .lit0 = 0, .expect = "nothing"},
        {.page = 7, .entry = &var::menu_story_normal, .state = kSelectState, .lit0 = 1, .expect = "hush"},
        {.page = 0, .state = 1209, .lit0 = 1, .expect = "hush"},
    };
    controllerstep::StepRun run;
    const std::vector<std::string> keys = TopicKeys();
    int32_t first = -1;  // the frame of the first topic
    double savedState = 0, savedMaps = 0, savedChallenge = 0, savedSetting = 0, savedRow = 0;
    std::string seen, undefinedEntry;
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (first < 0) {
            if (Get(c, var::state) == kMainMenuState && First(kBubble)) {
                first = frame + 1;
                savedMaps = Get(c, var::all_maps_unlocked);
                savedChallenge = GetGlobal(var::challenge);
                savedSetting = GetGlobal(var::menu_story_setting);
                savedRow = GetGlobal(var::menu_row_index);
            }
            return;
        }
        // The menu as it was, for the controller's next step.
        Set(c, var::state, savedState);
        Set(c, var::all_maps_unlocked, savedMaps);
        SetGlobal(var::challenge, savedChallenge);
        SetGlobal(var::menu_story_setting, savedSetting);
        SetGlobal(var::menu_row_index, savedRow);
        SetGlobal(var::menu_content, 0);
        SetGlobal(var::menu_index, 0);
    };
    run.harness.WatchEvent(game::event::o_text_bubble_Step_0, [&](CInstance* b, CInstance*) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (first < 0 || frame < first) return;
        const size_t k = size_t(frame - first);
        if (k > 0 && k <= topics.size()) seen += Outcome(b, keys) + "\n";
        if (k == 0) {
            // An entry that this build does not offer holds undefined.
            script::Value v;
            script::Read(b, var::menu_options_reset_save.slot, *v);
            undefinedEntry = v->Kind() == kKindUndefined ? "undefined" : "defined";
        }
        if (k >= topics.size()) {
            if (k == topics.size()) run.harness.Report(undefinedEntry + "\n" + seen);
            return;
        }
        const Topic& t = topics[k];
        CInstance* c = Controller();
        savedState = Get(c, var::state);
        Set(c, var::state, t.state);
        Set(c, var::all_maps_unlocked, t.allMaps);
        SetGlobal(var::menu_content, t.page);
        if (t.entry && t.writeEntry >= 0) Set(b, *t.entry, t.writeEntry);
        SetGlobal(var::menu_index, t.entry ? Get(b, *t.entry) : t.index);
        SetGlobal(var::menu_row_index, t.row);
        SetGlobal(var::menu_story_setting, t.storySetting);
        SetGlobal(var::challenge, t.challenge);
        Reset(b, t.lit0);
    });
    const std::string report = run.Run(int32_t(topics.size()) + 60);
    std::string expect = "undefined\n";
    for (const Topic& t : topics) expect += std::string(t.expect) + "\n";
    EXPECT_EQ(report, expect + "\n");
}

// On a hinted entry of the real main menu the first bubble lights piece by
// piece 0.1 s apart and bobs every 0.3 s while its first piece is lit (the
// main bubble's offset -1, 0, 1, 1, 0, -1 and y with it); a change of hint
// only changes the text; a silent entry hides every piece at the next step.
// At dtr 3 the same waits take a third of the steps.
TEST(MenuSceneBubbles, TheFirstBubbleLightsBobsAndHidesOnTheRealMenu) {
    struct Case {
        double dtr;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {1,
         "lit 100 at 6\nlit 110 at 12\nlit 111 at 18\n"
         "bob at 24 offset -1 y 441\nbob at 42 offset 0 y 441\nbob at 60 offset 1 y 442\n"
         "bob at 78 offset 1 y 443\nbob at 96 offset 0 y 443\nbob at 114 offset -1 y 442\n"
         "text menu_msg_27 at 120 lit 111\nlit 000 at 131\n\n"},
        {3,
         "lit 100 at 2\nlit 110 at 4\nlit 111 at 6\n"
         "bob at 8 offset -1 y 441\nbob at 14 offset 0 y 441\nbob at 20 offset 1 y 442\n"
         "bob at 26 offset 1 y 443\nbob at 32 offset 0 y 443\nbob at 38 offset -1 y 442\n"
         "text menu_msg_27 at 120 lit 111\nlit 000 at 131\n\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("dtr " + Num(k.dtr));
        controllerstep::StepRun run;
        *run.dtr = k.dtr;
        if (k.dtr == 3) run.harness.SetStepTime(50000);
        int32_t first = -1;
        std::string lit = "000", seen;
        double offset = -99, lastY = -99;
        int32_t bobs = 0;
        run.afterStep = [&](int32_t frame, CInstance* c) {
            if (first < 0 && Get(c, var::state) == kMainMenuState && First(kBubble)) first = frame + 1;
        };
        const std::vector<std::string> keys = TopicKeys();
        run.harness.WatchEvent(game::event::o_text_bubble_Step_0, [&](CInstance* b, CInstance*) {
            const int32_t frame = run.harness.FramesStarted() - 1;
            if (first < 0 || frame < first) return;
            const int32_t n = frame - first;
            if (n == 0) {
                Set(b, var::y, 442);  // where the menu made it; start-up steps may have bobbed it
                Reset(b, 0);
                Set(b, var::offset_y, -1);
                Set(b, var::down, 1);
                Set(b, var::offset_move, 1);
            }
            SetGlobal(var::menu_content, 7);
            const VariableRefEntry& entry = n < 120 ? var::menu_story_normal
                                            : n < 130 ? var::menu_story_seeded
                                                      : var::menu_story_back;
            SetGlobal(var::menu_index, Get(b, entry));
            if (n == 121) seen += "text " + KeyOf(b, keys) + " at 120 lit " + Lit(b) + "\n";
        });
        run.harness.WatchEvent(game::event::o_text_bubble_Draw_0, [&](CInstance* b, CInstance*) {
            const int32_t frame = run.harness.FramesStarted() - 1;
            if (first < 0 || frame < first || frame - first > 135) return;
            const int32_t n = frame - first;
            if (Lit(b) != lit) seen += "lit " + Lit(b) + " at " + std::to_string(n) + "\n";
            lit = Lit(b);
            // Every bob moves the offset or, at a turn, y by the kept offset.
            const double o = Get(b, var::offset_y), y = Get(b, var::y);
            if (offset != -99 && (o != offset || y != lastY) && n < 115 && ++bobs <= 6)
                seen += "bob at " + std::to_string(n) + " offset " + Num(o) + " y " + Num(y) + "\n";
            offset = o;
            lastY = y;
            if (n == 135) run.harness.Report(seen);
        });
        EXPECT_EQ(run.Run(200), k.expect);
    }
}

// ---------------------------------------------------------------------------
// The second bubble

// Made with the scene while the controller is not in the player select and
// asked to appear: its first piece lights 0.1 s on and is hidden at the next
// step; the appear tick scheduled meanwhile lights it once more (kept: a
// pending tick relights a hidden bubble once) and it is hidden again; the
// bob scheduled meanwhile moves it up by a pixel. Then it stays hidden.
TEST(MenuSceneBubbles, TheSecondBubbleFlashesTwiceAfterTheStartUpAndStaysHidden) {
    controllerstep::StepRun run;
    std::string seen, lit = "000";
    run.harness.WatchEvent(game::event::o_text_bubble2_Draw_0, [&](CInstance* b, CInstance*) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (Lit(b) != lit) seen += "lit " + Lit(b) + " at " + std::to_string(frame) + "\n";
        lit = Lit(b);
        if (frame == 80)
            run.harness.Report(seen + "y " + Num(Get(b, var::y)) + " appear " + Num(Get(b, var::appear)) +
                               " appear_no " + Num(Get(b, var::appear_no)) + " offset " + Num(Get(b, var::offset_y)) +
                               " alarms " + Num(Get(b, var::delta_alarm, 0)) + " " +
                               Num(Get(b, var::delta_alarm, 1)));
    });
    run.harness.At(0, [&]() {
        CInstance* b = First(kBubble2);
        run.harness.Report(b ? "made at " + Num(Get(b, var::x)) + "," + Num(Get(b, var::y)) + " appear " +
                                   Num(Get(b, var::appear)) + " alarms " + Num(Get(b, var::delta_alarms)) +
                                   " more " + Num(Get(b, var::show_more_info)) + " text '" + TextOf(b) + "'"
                             : "no bubble");
    });
    EXPECT_EQ(run.Run(82),
              "made at 228,769 appear 1 alarms 2 more 0 text ' '\n"
              "lit 100 at 5\nlit 000 at 7\nlit 100 at 11\nlit 000 at 13\n"
              "y 768 appear 0 appear_no 0 offset -1 alarms 0 0\n");
}

struct Select {
    double atLeastTwo = 0, tOn = 0, setStart = 0, countdown = -1;
    int32_t activePlace = -1;    // the one place in use, or none
    bool deadFirstPlace = false;  // place 0's entry names no instance
    double state = kSelectState, lit0 = 0;
    const char* expect = "";
};

// One case per step of the real player select: the controller's flags, the
// run's tournament flag, the countdown and the places in use are set just
// before the bubble's step (and put back before the controller's next one);
// the bubble comes in hidden, unasked, holding "prior".
TEST(MenuSceneBubbles, TheSecondBubbleSpeaksDuringThePlayerSelect) {
    const std::vector<Select> cases = {
        {.atLeastTwo = 1, .tOn = 1, .expect = "say menu_msg_17 more 0"},
        // 2.4 s left reads 3; the countdown wins over the call for a second player.
        {.atLeastTwo = 1, .tOn = 1, .setStart = 1, .countdown = 144, .expect = "countdown 3 more 0"},
        {.setStart = 1, .countdown = 60, .expect = "countdown 1 more 0"},
        {.setStart = 1, .countdown = 61, .expect = "countdown 2 more 0"},
        {.setStart = 1, .countdown = 0.5, .expect = "countdown 1 more 0"},
        {.setStart = 1, .countdown = 180, .activePlace = 2, .expect = "countdown 3 more 0"},
        {.activePlace = 0, .expect = "say menu_msg_19 more 1"},
        {.activePlace = 3, .expect = "say menu_msg_19 more 1"},
        {.atLeastTwo = 1, .activePlace = 3, .expect = "say menu_msg_19 more 1"},
        // No button hint in a tournament; nothing to say hides a lit bubble.
        {.tOn = 1, .activePlace = 1, .lit0 = 1, .expect = "hush more 0"},
        {.tOn = 1, .activePlace = 1, .lit0 = 0, .expect = "nothing more 0"},
        {.lit0 = 1, .expect = "hush more 0"},
        {.lit0 = 0, .expect = "nothing more 0"},
        {.atLeastTwo = 1, .lit0 = 1, .expect = "nothing more 0"},
        // A place that names no instance is not in use.
        {.deadFirstPlace = true, .lit0 = 1, .expect = "hush more 0"},
        {.activePlace = 2, .deadFirstPlace = true, .expect = "say menu_msg_19 more 1"},
        // Outside the player select: hidden only once the first piece is lit.
        {.atLeastTwo = 1, .tOn = 1, .state = kMainMenuState, .lit0 = 1, .expect = "hush more 0"},
        {.atLeastTwo = 1, .tOn = 1, .state = kMainMenuState, .lit0 = 0, .expect = "nothing more 0"},
    };
    playerselect::SelectRun select;
    gameharness::GameHarness& harness = select.run.harness;
    const std::vector<std::string> keys = {"menu_msg_17", "menu_msg_19"};
    struct Saved {
        double atLeastTwo, setStart, tOn, state, alarm, place0;
        double active[4];
    };
    Saved saved{};
    int32_t first = -1;
    std::string seen;
    select.after = [&](int32_t, CInstance* c) {
        if (first < 0) return;
        CInstance* g = menuscene::Generator();
        Set(c, var::at_least_two, saved.atLeastTwo);
        Set(c, var::set_start, saved.setStart);
        Set(c, var::state, saved.state);
        SetGlobal(var::t_on, saved.tOn);
        Set(g, var::delta_alarm, saved.alarm, 0);
        Set(g, var::menu_player, saved.place0, 0);
        for (int32_t i = 0; i < 4; ++i)
            if (CInstance* f = playerselect::Figure(i)) Set(f, var::active, saved.active[i]);
    };
    harness.WatchEvent(game::event::o_text_bubble2_Step_0, [&](CInstance* b, CInstance*) {
        if (select.first < 0) return;
        const int32_t frame = harness.FramesStarted() - 1;
        if (first < 0) first = frame;
        const size_t k = size_t(frame - first);
        if (k > 0 && k <= cases.size()) {
            std::string outcome = Outcome(b, keys);
            const std::string countdown = Language(b, "menu_msg_18") + " ";
            const std::string text = TextOf(b);
            if (Get(b, var::appear) == 1 && text.rfind(countdown, 0) == 0)
                outcome = "countdown " + text.substr(countdown.size());
            seen += outcome + " more " + Num(Get(b, var::show_more_info)) + "\n";
        }
        if (k >= cases.size()) {
            if (k == cases.size()) harness.Report(seen);
            return;
        }
        const Select& t = cases[k];
        CInstance* c = Controller();
        CInstance* g = menuscene::Generator();
        saved.atLeastTwo = Get(c, var::at_least_two);
        saved.setStart = Get(c, var::set_start);
        saved.state = Get(c, var::state);
        saved.tOn = GetGlobal(var::t_on);
        saved.alarm = Get(g, var::delta_alarm, 0);
        saved.place0 = Get(g, var::menu_player, 0);
        for (int32_t i = 0; i < 4; ++i) {
            CInstance* f = playerselect::Figure(i);
            saved.active[i] = f ? Get(f, var::active) : 0;
            if (f) Set(f, var::active, i == t.activePlace ? 1 : 0);
        }
        if (t.deadFirstPlace) Set(g, var::menu_player, 123, 0);
        Set(c, var::at_least_two, t.atLeastTwo);
        Set(c, var::set_start, t.setStart);
        Set(c, var::state, t.state);
        SetGlobal(var::t_on, t.tOn);
        if (t.countdown >= 0) Set(g, var::delta_alarm, t.countdown, 0);
        Reset(b, t.lit0);
        Set(b, var::show_more_info, 0);
    });
    std::string expect;
    for (const Select& t : cases) expect += std::string(t.expect) + "\n";
    const std::string report = select.Run(int32_t(cases.size()) + 3);
    EXPECT_NE(report.find(expect + "\n"), std::string::npos) << report;
}

// ---------------------------------------------------------------------------
// The tutorial's bubble

// Made where the eagle makes it, beside the eagle, then driven as the eagle
// drives it: `appear` written, later `appear` 0 and `disappear` 1. The pieces
// light 0.1 s apart and bob every 0.3 s; a second `appear` while shown
// changes nothing; a pause holds every timer at -1 and the drawing as it
// was, and the timers go on after it with what they had left; hiding is
// immediate, and the bob tick already scheduled still moves it once.
TEST(MenuSceneBubbles, TheTutorialBubbleLightsBobsHoldsInAPauseAndHides) {
    struct Case {
        double dtr;
        int32_t pauseAt, pauseFor, hideAt, frames;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {1, 30, 20, 90, 110,
         "made at 125,75 depth -999 alarms 2 paused 0 text tutorial_msg sprites 3706 3708 width 132\n"
         "lit 100 at 5\nlit 110 at 11\nlit 111 at 17\n"
         "bob at 23 offset -1 y 74\n"
         "paused at 30: alarms -1 -1 saved 12 0 started 1 lit 111\n"
         "drawn while paused 20 of 20\n"
         "bob at 61 offset 0 y 74\nbob at 79 offset 1 y 75\n"
         "lit 000 at 90\nbob at 97 offset 1 y 76\n"},
        {3, 10, 5, 40, 60,
         "made at 125,75 depth -999 alarms 2 paused 0 text tutorial_msg sprites 3706 3708 width 132\n"
         "lit 100 at 1\nlit 110 at 3\nlit 111 at 5\n"
         "bob at 7 offset -1 y 74\n"
         "paused at 10: alarms -1 -1 saved 12 0 started 1 lit 111\n"
         "drawn while paused 5 of 5\n"
         "bob at 18 offset 0 y 74\nbob at 24 offset 1 y 75\nbob at 30 offset 1 y 76\nbob at 36 offset 0 y 76\n"
         "lit 000 at 40\nbob at 42 offset -1 y 75\n"},
    };
    constexpr double kEagleX = 100, kEagleY = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE("dtr " + Num(k.dtr));
        controllerstep::StepRun run;
        *run.dtr = k.dtr;
        constexpr int32_t kMake = 3;  // the frame the eagle makes it
        CInstance* bubble = nullptr;
        std::string seen, lit = "000";
        double offset = -99, lastY = -99;
        int32_t drawnPaused = 0;
        // Frames counted from the frame after the making, when the eagle asks.
        const auto at = [&]() { return run.harness.FramesStarted() - 1 - (kMake + 1); };
        run.before = [&](int32_t frame) {
            CInstance* c = Controller();
            if (frame == kMake) {
                const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, kEagleX + 25,
                                                      kEagleY - 25, -999, double(kBubble3));
                bubble = InstanceHash::Find(int32_t(id));
                seen += "made at " + Num(Get(bubble, var::x)) + "," + Num(Get(bubble, var::y)) + " depth " +
                        Num(Get(bubble, var::depth)) + " alarms " + Num(Get(bubble, var::delta_alarms)) +
                        " paused " + Num(Get(bubble, var::pause_started)) + " text " +
                        (TextOf(bubble) == Language(c, "tutorial_msg") ? "tutorial_msg" : TextOf(bubble)) +
                        " sprites " + Num(Get(bubble, var::top_sprite)) + " " + Num(Get(bubble, var::bottom_sprite)) +
                        " width " + Num(Get(bubble, var::rect_w)) + "\n";
            }
            if (!bubble) return;
            const int32_t n = frame - (kMake + 1);
            if (n == 0) Set(bubble, var::appear, 1);
            if (n == k.pauseAt - 5) Set(bubble, var::appear, 1);  // asked again while shown
            if (n == k.pauseAt) SetGlobal(var::paused, 1);
            if (n == k.pauseAt + k.pauseFor) SetGlobal(var::paused, 0);
            if (n == k.hideAt) {
                Set(bubble, var::appear, 0);
                Set(bubble, var::disappear, 1);
            }
            if (n == k.pauseAt + 1)
                seen += "paused at " + std::to_string(k.pauseAt) + ": alarms " +
                        Num(Get(bubble, var::delta_alarm, 0)) + " " + Num(Get(bubble, var::delta_alarm, 1)) +
                        " saved " + Num(Get(bubble, var::pause_alarm0)) + " " + Num(Get(bubble, var::pause_alarm1)) +
                        " started " + Num(Get(bubble, var::pause_started)) + " lit " + Lit(bubble) + "\n";
            if (n == k.pauseAt + k.pauseFor) seen += "drawn while paused " + std::to_string(drawnPaused) + " of " +
                                                     std::to_string(k.pauseFor) + "\n";
        };
        run.harness.WatchEvent(game::event::o_text_bubble3_Draw_0, [&](CInstance* b, CInstance*) {
            const int32_t n = at();
            if (n < 0) return;
            if (Lit(b) != lit) seen += "lit " + Lit(b) + " at " + std::to_string(n) + "\n";
            lit = Lit(b);
            if (script::Paused() && Lit(b) == "111") ++drawnPaused;
            const double o = Get(b, var::offset_y), y = Get(b, var::y);
            if (offset != -99 && (o != offset || y != lastY))
                seen += "bob at " + std::to_string(n) + " offset " + Num(o) + " y " + Num(y) + "\n";
            offset = o;
            lastY = y;
            if (n == k.frames - 1) run.harness.Report(seen);
        });
        EXPECT_EQ(run.Run(kMake + 1 + k.frames + 1), std::string(k.expect) + "\n");
    }
}

// ---------------------------------------------------------------------------
// Drawing

struct DrawCase {
    int32_t object;
    bool wide = false;  // the tutorial bubble made in Chinese
    const char* lit = "111";
    double more = 0, console = 0, pad = 0, topShift = 0;
    const char* text = "Hello there";
};

// The drawing expected of `b` with its pieces, offsets and text as set: the
// main bubble's frame, fill and text by its height at the bubble's wrap
// width, the button beside the text, then the small bubbles over it.
std::string ExpectedDraws(CInstance* b, const DrawCase& t) {
    using script::BuiltinReal;
    const double x = Get(b, var::x), y = Get(b, var::y), oy = Get(b, var::offset_y);
    const double b1 = Get(b, var::offset_b1_y), b2 = Get(b, var::offset_b2_y);
    const double fill = 229 + 230 * 256 + 223 * 65536, ink = 55 + 55 * 256 + 53 * 65536;
    std::string out;
    if (t.lit[2] == '1') {
        double bottom = 3705, top = 3704, topX = 0, left = -105, right = 37, textX = -101, wrap = 136;
        if (t.object == kBubble2) {
            bottom = 3707, top = 3706, left = -30, right = 112, textX = -26, wrap = t.more != 0 ? 110 : 136;
        } else if (t.object == kBubble3) {
            const double w = t.wide ? 153 : 132;
            bottom = t.wide ? 3710 : 3708, top = t.wide ? 3709 : 3706, topX = 20, left = -10, right = w, textX = -6,
            wrap = w + 4;
        }
        script::Value said, text, r;
        script::Builtin(b, b, r, builtin::draw_set_font, GetGlobal(var::font_small));
        script::Read(b, var::bubble_text.slot, *said);
        script::Builtin(b, b, text, builtin::string_hash_to_newline, said);
        const double h = BuiltinReal(b, b, builtin::string_height_ext, text, GetGlobal(var::font_small_lh), wrap) +
                         GetGlobal(var::font_offset_bubble);
        const double off = GetGlobal(var::text_bubble_top_offset);
        out += "draw_sprite " + Num(bottom) + " 0 " + Num(x) + " " + Num(y) + "\n";
        out += "draw_sprite " + Num(top) + " 0 " + Num(x + topX) + " " + Num(y - h - 4 + off) + "\n";
        out += "draw_rectangle " + Num(x + left) + " " + Num(y - h - 1 + off) + " " + Num(x + right) + " " +
               Num(y - 6) + " 0 colour " + Num(fill) + "\n";
        out += "draw_text_ext " + Num(x + textX) + " " + Num(y - h - 3) + " " + Num(GetGlobal(var::font_small_lh)) +
               " " + Num(wrap) + " '" + t.text + "' colour " + Num(ink) + " font " + Num(GetGlobal(var::font_small)) +
               "\n";
        if (t.object == kBubble2 && t.more != 0) {
            // The game's round takes halves to even, as nearbyint does.
            const double m = std::nearbyint(h * 0.5) - std::nearbyint(off * 0.5);
            const std::string at = " " + Num(y - m - 4) + "\n";
            if (t.console != 0) {
                out += "draw_sprite 3716 0 " + Num(x + 98) + at;
            } else if (t.pad == 0) {
                out += "draw_sprite 3719 0 " + Num(x + 98) + at;
            } else {
                out += "draw_sprite 3716 0 " + Num(x + 91) + at + "draw_sprite 3719 0 " + Num(x + 105) + at;
                out += "draw_text " + Num(x + 98) + " " + Num(y - m - 8) + " '/' colour " + Num(ink) + " font 0\n";
            }
        }
    }
    double sx = -2, sy = 9, mx = -5, my = 3;
    if (t.object == kBubble2) sx = 11, sy = 6, mx = 5, my = 3;
    if (t.object == kBubble3) sx = -11, sy = 6, mx = -5, my = 3;
    if (t.lit[0] == '1') out += "draw_sprite 3714 0 " + Num(x + sx) + " " + Num(y + sy - oy + b1) + "\n";
    if (t.lit[1] == '1') out += "draw_sprite 3713 0 " + Num(x + mx) + " " + Num(y + my - oy + b2) + "\n";
    return out;
}

inline std::string DrawnBy(const std::vector<gameharness::DrawCall>& draws, int32_t id, int32_t frame) {
    std::string text;
    for (const gameharness::DrawCall& d : draws) {
        if (d.instance != id || d.frame != frame) continue;
        text += d.function;
        for (double n : d.numbers) text += " " + Num(n);
        if (!d.text.empty()) text += " '" + d.text + "'";
        if (d.function == "draw_rectangle" || d.function.rfind("draw_text", 0) == 0) text += " colour " + Num(d.colour);
        if (d.function.rfind("draw_text", 0) == 0) text += " font " + Num(d.font);
        text += "\n";
    }
    return text;
}

// Each bubble's drawing in a frame of the real start-up's menu, with its
// pieces, offsets and text set just before its Draw: the three frames open
// where each bubble opens, the second's button hint narrows its text and
// shows the button of the platform, a top shift moves the frame's top and
// the button, and only lit pieces are drawn.
TEST(MenuSceneBubbles, EachBubbleDrawsItsFrameTextButtonAndSmallBubbles) {
    const std::vector<DrawCase> cases = {
        {.object = kBubble},
        {.object = kBubble, .lit = "100"},
        {.object = kBubble, .lit = "110"},
        {.object = kBubble, .lit = "000"},
        {.object = kBubble, .topShift = 3, .text = "A longer hint that wraps over more than one line of the bubble"},
        {.object = kBubble2},
        {.object = kBubble2, .more = 1},
        {.object = kBubble2, .more = 1, .pad = 1},
        {.object = kBubble2, .more = 1, .pad = 1, .topShift = 3},
        {.object = kBubble2, .more = 1, .console = 1},
        {.object = kBubble2, .lit = "110", .more = 1},
        {.object = kBubble3},
        {.object = kBubble3, .lit = "100"},
        {.object = kBubble3, .wide = true},
        {.object = kBubble3, .wide = true, .text = "A longer hint that wraps over more than one line of the bubble"},
    };
    controllerstep::StepRun run;
    constexpr int32_t kFirst = 4;
    CInstance* tutorial[2] = {nullptr, nullptr};
    std::string expected, report, platform;
    CInstance* drawn = nullptr;
    const auto target = [&](const DrawCase& t) -> CInstance* {
        return t.object == kBubble3 ? tutorial[t.wide ? 1 : 0] : First(t.object);
    };
    run.before = [&](int32_t frame) {
        CInstance* c = Controller();
        if (frame == 2) {
            for (int32_t w = 0; w < 2; ++w) {
                const double language = GetGlobal(var::lan_number);
                if (w == 1) SetGlobal(var::lan_number, 6);
                const double id =
                    script::BuiltinReal(c, c, builtin::instance_create_depth, 125, 75 + 60 * w, -999, double(kBubble3));
                SetGlobal(var::lan_number, language);
                tutorial[w] = InstanceHash::Find(int32_t(id));
            }
            platform = "os_type " + Num(Get(c, var::os_type));
        }
        const int32_t k = frame - kFirst;
        if (k >= 1 && size_t(k) <= cases.size()) {
            const std::string got = drawn ? DrawnBy(run.harness.draws, drawn->id, frame - 1) : "no bubble";
            report += got == expected ? "ok\n" : "case " + std::to_string(k - 1) + " drew\n" + got + "expected\n" +
                                                     expected;
            SetGlobal(var::text_bubble_top_offset, 0);
            SetGlobal(var::os_console, 0);
            SetGlobal(var::menu_gamepad, 0);
        }
        if (size_t(k) == cases.size()) run.harness.Report(platform + "\n" + report);
    };
    const auto draw = [&](CInstance* b, CInstance*) {
        const int32_t k = run.harness.FramesStarted() - 1 - kFirst;
        for (int32_t i = 0; i < 3; ++i) Set(b, var::bubble_on, 0, i);
        if (k < 0 || size_t(k) >= cases.size()) return;
        const DrawCase& t = cases[size_t(k)];
        if (target(t) != b) return;
        drawn = b;
        for (int32_t i = 0; i < 3; ++i) Set(b, var::bubble_on, t.lit[i] == '1' ? 1 : 0, i);
        Set(b, var::offset_y, 1);
        Set(b, var::offset_b1_y, -1);
        Set(b, var::offset_b2_y, 0);
        Set(b, var::show_more_info, t.more);
        SetText(b, t.text);
        SetGlobal(var::os_console, t.console);
        SetGlobal(var::menu_gamepad, t.pad);
        SetGlobal(var::text_bubble_top_offset, t.topShift);
        expected = ExpectedDraws(b, t);
    };
    run.harness.WatchEvent(game::event::o_text_bubble_Draw_0, draw);
    run.harness.WatchEvent(game::event::o_text_bubble2_Draw_0, draw);
    run.harness.WatchEvent(game::event::o_text_bubble3_Draw_0, draw);
    std::string expect = "os_type 0\n";
    for (size_t i = 0; i < cases.size(); ++i) expect += "ok\n";
    EXPECT_EQ(run.Run(kFirst + int32_t(cases.size()) + 2), expect + "\n");
}

}  // namespace menu_scene_bubbles_test

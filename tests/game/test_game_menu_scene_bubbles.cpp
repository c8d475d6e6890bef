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
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/PlayerSelectSupport.h"

namespace menu_scene_bubbles_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Controller;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBubble = 855, kBubble2 = 856, kBubble3 = 857;
constexpr double kMainMenuState = 1212, kSelectState = 1224;

inline CInstance* First(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids[0]);
}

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

// The draws made for instance `id` in `frame`, one line each.
inline std::string DrawsOf(const std::vector<gameharness::DrawCall>& draws, int32_t id, int32_t frame) {
    std::string text;
    for (const gameharness::DrawCall& d : draws) {
        if (d.instance != id || d.frame != frame) continue;
        text += d.function;
        for (double n : d.numbers) text += " " + Num(n);
        if (!d.text.empty()) text += " '" + d.text + "'";
        text += "\n";
    }
    return text;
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

}  // namespace menu_scene_bubbles_test

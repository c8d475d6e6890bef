// The first chicken's bubble on the main menu: it comments on the entry
// under the cursor, page by page, and hides on every entry without a hint
// and outside the main-menu state. It opens towards the left of its speaker.
#include "game/MainMenuCalls.h"
#include "game/menu_scene/SpeechBubble.h"

namespace text_bubble {

namespace var = game::var;
namespace row = game::row;
using speech_bubble::Hush;
using speech_bubble::Say;

constexpr double kMainMenuState = game::row::MainMenuState;
constexpr int32_t kController = game::object::o_MainController;

// Menu pages by menu_content.
enum Page { kMain, kOptions, kVideoAudio, kControls, kTournament, kCredits, kGame, kStory, kOther, kChallenges };

// Whether the cursor is on the entry that the bubble's own variable numbers;
// an entry the platform does not offer holds undefined and never matches.
bool On(CInstance* self, const VariableRefEntry& entry, double index) {
    script::Value number;
    if (!script::Read(self, entry.slot, *number) || !script::IsNumber(*number)) return false;
    return script::Eq(number.Real(), index);
}

// A page of entries that each have their hint; every other entry hushes.
struct Hint {
    const VariableRefEntry* entry;
    const char* key;
};
template <size_t N>
void SayOrHush(CInstance* self, CInstance* other, double index, const Hint (&hints)[N]) {
    for (const Hint& h : hints)
        if (On(self, *h.entry, index)) return Say(self, other, h.key);
    Hush(self);
}

const Hint kOptionsHints[] = {{&var::menu_options_reset_save, "menu_msg_0"}};
const Hint kVideoAudioHints[] = {{&var::menu_video_audio_display, "menu_msg_1"},
                                 {&var::menu_video_audio_fps, "menu_msg_2"},
                                 {&var::menu_video_audio_screenshake, "menu_msg_3"}};
const Hint kControlsHints[] = {{&var::menu_controls_no_mouse_mode, "menu_msg_4"},
                               {&var::menu_controls_vibrate, "menu_msg_5"}};
const Hint kGameHints[] = {{&var::menu_game_p1_aim_assist, "menu_msg_20"},
                           {&var::menu_game_p2_aim_assist, "menu_msg_21"},
                           {&var::menu_game_p3_aim_assist, "menu_msg_22"},
                           {&var::menu_game_p4_aim_assist, "menu_msg_23"},
                           {&var::menu_game_items_effect, "menu_msg_29"}};
const Hint kOtherHints[] = {{&var::menu_other_rename, "menu_msg_6"}, {&var::menu_other_reset_save, "menu_msg_0"}};

// The tournament page: three columns of three rows with a hint each; the
// back entry hushes, anything else leaves the bubble as it is.
void Tournament(CInstance* self, CInstance* other, double index) {
    using namespace script;
    static const char* const kKeys[3][3] = {{"menu_msg_7", "menu_msg_8", nullptr},
                                            {"menu_msg_11", "menu_msg_12", "menu_msg_13"},
                                            {"menu_msg_14", "menu_msg_15", "menu_msg_16"}};
    const double rowIndex = GetGlobal(var::menu_row_index);
    for (int32_t column = 0; column < 3; ++column) {
        if (!Eq(index, column)) continue;
        for (int32_t r = 0; r < 3; ++r) {
            if (!Eq(rowIndex, r)) continue;
            const char* key = kKeys[column][r];
            if (!key) key = Eq(GetOf(kController, var::all_maps_unlocked), 1) ? "menu_msg_9" : "menu_msg_10";
            return Say(self, other, key);
        }
        return;
    }
    if (Eq(index, 3)) Hush(self);
}

void Story(CInstance* self, CInstance* other, double index) {
    using namespace script;
    if (On(self, var::menu_story_settings, index))
        return Say(self, other, Eq(GetGlobal(var::menu_story_setting), 0) ? "menu_msg_24" : "menu_msg_25");
    static const Hint kHints[] = {{&var::menu_story_normal, "menu_msg_26"},
                                  {&var::menu_story_seeded, "menu_msg_27"},
                                  {&var::menu_story_daily, "menu_msg_28"},
                                  {&var::menu_story_challenges, "menu_msg_30"}};
    SayOrHush(self, other, index, kHints);
}

void Challenges(CInstance* self, CInstance* other, double index) {
    using namespace script;
    if (!On(self, var::menu_challenges_challenge, index)) return Hush(self);
    static const char* const kKeys[] = {"challenge_msg_0", "challenge_msg_1", "challenge_msg_2", "challenge_msg_3",
                                        "challenge_msg_4"};
    const double challenge = GetGlobal(var::challenge);
    for (int32_t k = 0; k < 5; ++k)
        if (Eq(challenge, k)) return Say(self, other, kKeys[k]);
}

// The hint for the page and entry under the cursor.
void Topic(CInstance* self, CInstance* other) {
    using namespace script;
    const double page = GetGlobal(var::menu_content), index = GetGlobal(var::menu_index);
    if (Eq(page, kMain)) Hush(self);
    else if (Eq(page, kOptions)) SayOrHush(self, other, index, kOptionsHints);
    else if (Eq(page, kVideoAudio)) SayOrHush(self, other, index, kVideoAudioHints);
    else if (Eq(page, kControls)) SayOrHush(self, other, index, kControlsHints);
    else if (Eq(page, kTournament)) Tournament(self, other, index);
    else if (Eq(page, kGame)) SayOrHush(self, other, index, kGameHints);
    else if (Eq(page, kStory)) Story(self, other, index);
    else if (Eq(page, kOther)) SayOrHush(self, other, index, kOtherHints);
    else if (Eq(page, kChallenges)) Challenges(self, other, index);
    // The credits page and any other page leave the bubble as it is.
}

}  // namespace text_bubble

ScriptValue* tsl_Script_TextBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::CreateBlank(self, other, frame, 0);
    frame.Line(5);
    Value r;
    main_menu::MainMenuContentNum(self, other, r);
    return result;
}

ScriptValue* tsl_Script_TextBubble(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace text_bubble;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!speech_bubble::InState(self, other, frame, kMainMenuState)) return result;
    frame.Line(5);
    Topic(self, other);
    return result;
}

ScriptValue* tsl_Script_TextBubbleDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    static constexpr speech_bubble::FrameLook kFrame{game::sprite::s_text_bubble_bottom, game::sprite::s_text_bubble_top, 0, -105, 37, -101, 136};
    if (speech_bubble::Lit(self, 2)) speech_bubble::DrawMainFrame(self, other, frame, kFrame);
    speech_bubble::DrawSmallBubbles(self, other, frame, 7, {-2, 9, -5, 3});
    return result;
}

ScriptValue* tsl_Script_TextBubbleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::BobTick(self, frame);
    return result;
}

ScriptValue* tsl_Script_TextBubbleAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    speech_bubble::AppearTick(self, frame);
    return result;
}

// The position of every entry on its page, by the platform's variant: each
// menu_<page>_<entry> of self holds where its entry stands, or undefined where
// the page does not offer it, so a cursor never matches an absent entry.
#include "game/common/GameScript.h"

namespace main_menu_content_num {

namespace var = game::var;

constexpr double kOff = -1;  // not offered: the variable holds undefined

struct Entry {
    const VariableRefEntry* v;
    double desktop, console;
};

// The main, play mode and challenges pages and the options page's first four,
// which no flag but the console changes.
constexpr Entry kFront[] = {
    {&var::menu_main_story, 0, 0},
    {&var::menu_main_tournament, 1, 1},
    {&var::menu_main_log, 2, 2},
    {&var::menu_main_options, 3, 3},
    {&var::menu_main_quit, 4, kOff},
    {&var::menu_story_settings, 0, 0},
    {&var::menu_story_normal, 1, 1},
    {&var::menu_story_seeded, 2, 2},
    {&var::menu_story_daily, 3, 3},
    {&var::menu_story_challenges, 4, 4},
    {&var::menu_story_back, 5, 5},
    {&var::menu_challenges_challenge, 0, 0},
    {&var::menu_challenges_play, 1, 1},
    {&var::menu_challenges_back, 2, 2},
    {&var::menu_options_video_audio, 0, 0},
    {&var::menu_options_controls, 1, 1},
    {&var::menu_options_game, 2, 2},
    {&var::menu_options_credits, 3, 3},
};

// The video and audio, controls, tournament setup, credits and game settings pages.
constexpr Entry kBack[] = {
    {&var::menu_video_audio_display, 0, kOff},
    {&var::menu_video_audio_fps, 1, kOff},
    {&var::menu_video_audio_screenshake, 2, 0},
    {&var::menu_video_audio_sound_vol, 3, 1},
    {&var::menu_video_audio_music_vol, 4, 2},
    {&var::menu_video_audio_back, 5, 3},
    {&var::menu_controls_no_mouse_mode, 0, kOff},
    {&var::menu_controls_vibrate, 1, 0},
    {&var::menu_controls_crosshair, 2, 1},
    {&var::menu_controls_keyboard, 3, kOff},
    {&var::menu_controls_controller, 4, 2},
    {&var::menu_controls_back, 5, 3},
    {&var::menu_tournament_back, 3, 3},
    {&var::menu_credits_back, 0, 0},
    {&var::menu_game_language, 0, 0},
    {&var::menu_game_p1_aim_assist, 1, 1},
    {&var::menu_game_p2_aim_assist, 2, 2},
    {&var::menu_game_p3_aim_assist, 3, 3},
    {&var::menu_game_p4_aim_assist, 4, 4},
    {&var::menu_game_items_effect, 5, 5},
    {&var::menu_game_back, 6, 6},
};

void Put(CInstance* self, const VariableRefEntry& v, double number) {
    if (number == kOff) {
        script::Value undefined;
        undefined->SetUndefined();
        script::Write(self, v.slot, *undefined);
        return;
    }
    script::Set(self, v, number);
}

template <size_t N>
void PutAll(CInstance* self, const Entry (&entries)[N], bool console) {
    for (const Entry& e : entries) Put(self, *e.v, console ? e.console : e.desktop);
}

}  // namespace main_menu_content_num

ScriptValue* tsl_Script_MainMenuContentNum(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace main_menu_content_num;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const bool console = !Eq(GetGlobal(var::os_console), 0);
    PutAll(self, kFront, console);
    if (!console) {
        // "other" holds renaming and the reset where the build has no copy protection.
        frame.Line(2);
        const bool other = Eq(GetGlobal(var::drm_free), 1);
        Put(self, var::menu_options_reset_save, other ? kOff : 4);
        Put(self, var::menu_options_other, other ? 4 : kOff);
        Put(self, var::menu_other_rename, other ? 0 : kOff);
        Put(self, var::menu_other_reset_save, other ? 1 : kOff);
        Put(self, var::menu_other_back, other ? 2 : kOff);
        Put(self, var::menu_options_back, 5);
        PutAll(self, kBack, false);
    } else {
        // Platform 21 offers no reset of the save.
        frame.Line(3);
        const bool noReset = Eq(Get(self, var::os_type), 21);
        Put(self, var::menu_options_reset_save, noReset ? kOff : 4);
        Put(self, var::menu_options_other, kOff);
        Put(self, var::menu_options_back, noReset ? 4 : 5);
        PutAll(self, kBack, true);
        Put(self, var::menu_other_rename, kOff);
        Put(self, var::menu_other_reset_save, kOff);
        Put(self, var::menu_other_back, kOff);
    }
    frame.Line(4);
    return result;
}

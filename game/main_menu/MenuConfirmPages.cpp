// Confirm on the main, options, credits, video and audio, controls and game settings pages.
#include <cmath>

#include "game/CollectionLogCalls.h"
#include "game/CollectionLogPagesCalls.h"
#include "game/ControllerCalls.h"
#include "game/MainMenuCalls.h"
#include "game/ModsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/ServerSettings.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/main_menu/MenuConfirmForms.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace menu_confirm_pages {

using namespace menu_confirm;
namespace builtin = game::builtin;

// Carries out a confirm on the pages whose handlers stand below, once Confirm has chosen the
// handler by menu_content. A handler compares the cursor with the positions its entries hold on
// the controller and acts on the first match: a page change, a popup, or one step of an option
// kept in the globals. Option steps end in Applied, which puts the value into effect before the
// page is rewritten and the sound played. A cursor on no entry changes nothing, though the main,
// options and credits pages sound even then.
constexpr double kMicrosPerSecond = 1000000;

// After a played daily run the next day's seed is asked for again once its
// countdown has run out, so the play mode page offers the new day.
void RequestNewDailySeed(CInstance* self, CInstance* other) {
    using namespace script;
    // Both flags must be exactly 1. Without a reply from the server the countdown read below means
    // nothing, and a day not yet played keeps the seed it has.
    if (!Eq(Get(self, var::daily_played), 1) || !Eq(Get(self, var::server_received), 1)) return;
    // One seed request at a time: its reply is what ends the wait.
    if (Eq(Get(self, var::server_seed_waiting), 1)) return;
    const double now = BuiltinReal(self, other, builtin::get_timer);
    // The countdown runs from the timer reading in current_time_now, so the time passed since then
    // is taken off. With server_new_daily_in at 5,000,000 and 4,200,000 microseconds gone, 800,000
    // remain.
    const double remaining = Get(self, var::server_new_daily_in) - (now - Get(self, var::current_time_now));
    // The lower bound of 1 keeps an overdue countdown at zero whole seconds: -500,000 would
    // otherwise round down to -1 and never pass the test below. 800,000 gives 0 and asks,
    // 1,000,000 gives 1 and does not, so the request may go out within the last second.
    const double wait = std::floor((remaining > 1 ? remaining : 1) / kMicrosPerSecond);
    if (!Eq(wait, 0)) return;
    // The address the start-up made from the seed server's setting; none set, nothing is asked.
    Value url;
    ReadGlobal(var::seed_server_url.slot, *url);
    // The text belongs to url, which must outlive the call that uses it. A value of another kind
    // counts as no address.
    const char* text = url->Kind() == kKindString ? url->GetStringText() : nullptr;
    if (!text || !*text) return;
    const double id = serversettings::AskSeedServer(self, other, text);
    Set(self, var::server_seed_map, id);
    // A negative id leaves the flag at 0, so the next confirm that opens the play mode page can
    // ask again; a 1 without a request under way would stop every later call at the waiting test.
    Set(self, var::server_seed_waiting, id >= 0 ? 1 : 0);
}

void OpenCollectionLog(CInstance* self, CInstance* other) {
    using namespace script;
    OpenPopup(self, 3, 3);
    SetGlobal(var::popup_h_index, 0);
    SetGlobal(var::popup_collectibles_index, 0);
    SetGlobal(var::collectibles_page_current, 0);
    Value state;
    // The category is read back from the index zeroed above, so the log opens on category 0. Its
    // state goes to the controller before the popup's texts are filled.
    collection_log_pages::PickCollectiblesGeneral(self, other, state,
                                                  {.category = GetGlobal(var::popup_collectibles_index)});
    Write(self, var::collectible_state.slot, *state);
    OpenPopupTexts(self, other);
    Value r;
    collection_log::GetLogStats(self, other, r);
}

// The popup opens with its cursor on 1. ConfirmOtherPage opens the same popup with the same values
// in its own code, so a change here belongs there too.
void OpenResetSave(CInstance* self, CInstance* other) {
    OpenPopup(self, 4, 1);
    script::SetGlobal(var::popup_h_index, 0);
    OpenPopupTexts(self, other);
}

// An option's step: its new value applied (where it has an option number),
// the page rewritten to show it, and the option sound, also at a bound.
void Applied(CInstance* self, CInstance* other, double option) {
    script::Value r;
    // 0 is a real option number, so only a negative one skips this call. Callers pass -1 for a
    // setting without a number, or when they have made the call themselves, as the language entry
    // does.
    if (option >= 0) settings::SwitchOptionsVars(self, other, r, {.option = option});
    Refresh(self, other);
    Sound(self, other, kOptionSound);
}

// Element `i` of an option array one up: past `top` it wraps to 0, or stays at `top`.
void StepUp(const VariableRefEntry& array, int32_t i, double top, bool wrap) {
    using namespace script;
    // With top 5 and wrap, 5 becomes 6 and goes back to 0; with top 20 and no wrap, 20 becomes 21
    // and is held at 20.
    const double v = GetGlobal(array, i) + 1;
    SetGlobal(array, Gt(v, top) ? (wrap ? 0 : top) : v, i);
}

// Plays the confirm sound itself, so it suits handlers that have not already sounded on entry. It
// saves nothing; the save comes when the options page is left.
void Back(CInstance* self, CInstance* other, double page, double cursor) {
    PageChange(self, other, page, cursor);
    Sound(self, other, kConfirmSound);
}

}  // namespace menu_confirm_pages

namespace main_menu_state {

void ConfirmMainPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    using namespace script;
    // Sounds before the entry is known, so the branches below must not play it again.
    Sound(self, other, kConfirmSound);
    const double at = Cursor();
    if (OnEntry(self, var::menu_main_story, at)) {
        SetGlobal(var::menu_story_setting, 0);
        PageChange(self, other, 7, 1);
        RequestNewDailySeed(self, other);
    } else if (OnEntry(self, var::menu_main_tournament, at)) {
        PageChange(self, other, 4, 0);
        // StartTournament leaves this flag alone, so it is still 1 when a tournament goes to the
        // player selection; StartRun sets it back to 0 for the other runs.
        SetGlobal(var::t_on, 1);
    } else if (OnEntry(self, var::menu_main_log, at)) {
        OpenCollectionLog(self, other);
    } else if (OnEntry(self, var::menu_main_options, at)) {
        PageChange(self, other, 1, 0);
    } else if (OnEntry(self, var::menu_main_quit, at)) {
        Value r;
        Builtin(self, other, r, game::builtin::game_end);
    }
}

void ConfirmOptionsPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    using namespace script;
    Sound(self, other, kConfirmSound);
    const double at = Cursor();
    if (OnEntry(self, var::menu_options_video_audio, at)) {
        PageChange(self, other, 2, 0);
    } else if (OnEntry(self, var::menu_options_controls, at)) {
        PageChange(self, other, 3, 0);
    } else if (OnEntry(self, var::menu_options_game, at)) {
        PageChange(self, other, 6, 0);
    } else if (OnEntry(self, var::menu_options_credits, at)) {
        PageChange(self, other, 5, 0);
        SetGlobal(var::credits_move, 90);
        SetGlobal(var::credits_move_number, 0);
        Value r;
        // The section is read back from the number just set to 0, so the credits start at their
        // first section on each visit. Movement is allowed only after this call.
        main_menu::CreditsText(self, other, r, {.section = GetGlobal(var::credits_move_number), .measure = 1.0});
        SetOf(kMainMenuGenerator, var::credits_can_move, 1);
    } else if (OnEntry(self, var::menu_options_reset_save, at)) {
        OpenResetSave(self, other);
    } else if (OnEntry(self, var::menu_options_other, at)) {
        PageChange(self, other, 8, 0);
    } else if (OnEntry(self, var::menu_options_back, at)) {
        PageChange(self, other, 0, 3);
        Value r;
        // The same save as BackInput makes on leaving this page; the sub-pages return here without
        // one.
        controller::SaveNow(self, other, r);
    }
}

void ConfirmCreditsPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    Sound(self, other, kConfirmSound);
    if (!OnEntry(self, var::menu_credits_back, Cursor())) return;
    PageChange(self, other, 1, 3);
    // The flag lives on the menu object, not on the controller, hence SetOf. It undoes what
    // ConfirmOptionsPage set when it opened the credits.
    script::SetOf(kMainMenuGenerator, var::credits_can_move, 0);
}

// No sound on entry here: Applied and Back each play their own, so a cursor on no entry stays
// silent.
void ConfirmVideoAudioPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    using namespace script;
    const double at = Cursor();
    const VariableRefEntry& general = var::menu_general_index;
    if (OnEntry(self, var::menu_video_audio_display, at)) {
        StepUp(general, 0, 5, true);
        Applied(self, other, 0);
    } else if (OnEntry(self, var::menu_video_audio_fps, at)) {
        StepUp(general, 1, 1, true);
        Applied(self, other, 1);
    } else if (OnEntry(self, var::menu_video_audio_screenshake, at)) {
        // On and off only: "guns off" is never offered here, and turns on.
        SetGlobal(general, Eq(GetGlobal(general, 2), 0) ? 2 : 0, 2);
        // A stored 0 has become 2, while 1 and 2 have both become 0.
        Applied(self, other, 2);
    } else if (OnEntry(self, var::menu_video_audio_sound_vol, at)) {
        // Volumes stop at 20 instead of wrapping, so one confirm too many cannot drop the sound
        // from full to nothing.
        StepUp(general, 3, 20, false);
        Applied(self, other, 3);
    } else if (OnEntry(self, var::menu_video_audio_music_vol, at)) {
        StepUp(general, 4, 20, false);
        Applied(self, other, 4);
    } else if (OnEntry(self, var::menu_video_audio_back, at)) {
        Back(self, other, 1, 0);
    }
}

void ConfirmControlsPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    using namespace script;
    const double at = Cursor();
    const VariableRefEntry& controls = var::menu_controls_index;
    if (OnEntry(self, var::menu_controls_no_mouse_mode, at)) {
        StepUp(controls, 0, 1, true);
        // The option number is not the array index here: elements 0, 1 and 2 of the controls array
        // are options 5, 6 and 7, while on the video and audio page the two agree.
        Applied(self, other, 5);
    } else if (OnEntry(self, var::menu_controls_vibrate, at)) {
        StepUp(controls, 1, 1, true);
        Applied(self, other, 6);
    } else if (OnEntry(self, var::menu_controls_crosshair, at)) {
        StepUp(controls, 2, 7, true);
        Applied(self, other, 7);
    } else if (OnEntry(self, var::menu_controls_keyboard, at)) {
        OpenPopup(self, 1, 7);
        SetGlobal(var::popup_h_index, 0);
        OpenPopupTexts(self, other);
        Sound(self, other, kConfirmSound);
    } else if (OnEntry(self, var::menu_controls_controller, at)) {
        OpenPopup(self, 2, 0);
        OpenPopupTexts(self, other);
        Sound(self, other, kConfirmSound);
    } else if (OnEntry(self, var::menu_controls_back, at)) {
        Back(self, other, 1, 1);
    }
}

void ConfirmGameSettingsPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace menu_confirm_pages;
    using namespace script;
    const double at = Cursor();
    static const VariableRefEntry* const kAimAssist[] = {&var::menu_game_p1_aim_assist, &var::menu_game_p2_aim_assist,
                                                         &var::menu_game_p3_aim_assist, &var::menu_game_p4_aim_assist};
    if (OnEntry(self, var::menu_game_language, at)) {
        const double language = GetGlobal(var::lan_number);
        // Languages run from 0 to 10: 9 goes to 10, and 10 goes back to 0.
        SetGlobal(var::lan_number, Lt(language, 10) ? language + 1 : 0);
        // The new language's texts and the custom characters' default texts
        // come first, so the page is rewritten in it.
        Value r;
        settings::SwitchOptionsVars(self, other, r, {.option = 9.0});
        mods::ReloadCustomDes(self, other, r);
        // Option 9 is already applied above, so -1 leaves only the page's rewrite and the sound.
        Applied(self, other, -1);
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        // k picks both the entry and the autoaim element, so the table's order must follow the
        // array's. An entry the page does not offer is undefined and is passed over.
        if (!OnEntry(self, *kAimAssist[k], at)) continue;
        const double aim = GetGlobal(var::autoaim, k);
        // At 10 the value stays, yet the page is still rewritten and the sound played.
        if (Lt(aim, 10)) SetGlobal(var::autoaim, aim + 1, k);
        Applied(self, other, -1);
        return;
    }
    if (OnEntry(self, var::menu_game_items_effect, at)) {
        const double level = GetGlobal(var::items_effect);
        if (Lt(level, 4)) SetGlobal(var::items_effect, level + 1);
        Applied(self, other, -1);
    } else if (OnEntry(self, var::menu_game_back, at)) {
        Back(self, other, 1, 2);
    }
}

}  // namespace main_menu_state

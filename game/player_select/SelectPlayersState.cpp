// The player select: the controller's state while up to four players join
// and pick their heroes. The figures handle their own joining and ready
// toggle; this state watches them from the controller, blinks the join
// prompt, arms the start countdown, opens the hero info on start, hands the
// choices to the loading state and goes back to the main menu on back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/CollectionLogCalls.h"
#include "game/CollectionLogPagesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/PlayerSelectCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

namespace select_players_state {

namespace var = game::var;
namespace row = game::row;

constexpr int32_t kGenerator = menuscene::kMainMenuGenerator;
constexpr double kBlinkSteps = 40;
constexpr double kCountdownSeconds = 3;
constexpr double kCollectionLog = 3;     // popup_content
constexpr double kCharactersTab = 4;     // popup_collectibles_index
constexpr double kHeroInfoRow = 3;       // the tab's row
constexpr double kBackRow = 4;
constexpr double kHeroesPerRow = 4;
constexpr double kHeroesPerPage = 12;
constexpr double kOpenSound = game::sound::snd_menu_seed_editor_confirm_row;
constexpr double kCloseSound = game::sound::snd_menu_back;
constexpr double kLeaveSound = game::sound::snd_select_players_state_leave;
constexpr double kMenuCamera = 437;
constexpr double kNoHero = -1;
constexpr double kNoPad = -1;

// What one step learns of the four figures.
struct SlotCounts {
    int32_t joined = 0;
    int32_t ready = 0;
};

// A hero index as a whole number, truncated toward zero as a 64-bit
// conversion does: what cannot be held becomes the conversion's own
// out-of-range value.
int64_t Whole(double d) {
    if (!(std::fabs(d) < 9.2e18)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Integer division of a hero index toward zero.
double Div(double d, double by) { return static_cast<double>(Whole(d) / static_cast<int64_t>(by)); }

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10, .loop = 0, .pitch = -1});
}

void BlinkJoinPrompt(CInstance* self, double dt) {
    using namespace script;
    const double timer = Get(self, var::show_join_timer);
    if (Lt(timer + dt, kBlinkSteps)) {
        Set(self, var::show_join_timer, timer + dt);
        return;
    }
    Set(self, var::show_join_timer, 0);
    Set(self, var::show_join_buttons, Eq(Get(self, var::show_join_buttons), 1) ? 0 : 1);
}

SlotCounts CountSlots(CInstance* generator) {
    SlotCounts counts;
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (!menuscene::FigureActive(figure)) continue;
        ++counts.joined;
        if (script::Eq(menuscene::FigureInput(figure, var::player_ready), 1)) ++counts.ready;
    }
    return counts;
}

bool StartPressed(CInstance* self) {
    return script::Eq(script::Get(self, var::key_start), 1) || menuscene::AnyFigurePressed(var::key_start0);
}

// The characters tab of the collection log, with the cursor on the hero of
// the player who asked: the slot whose own start went down, else the
// keyboard player's hero when the keyboard asked, else the first joined
// slot's. Every joined player is un-readied.
void OpenHeroInfo(CInstance* self, CInstance* other, CInstance* generator) {
    using namespace script;
    Set(self, var::mm_popup_appear, 1);
    Set(self, var::mm_popup_mode, 1);
    SetGlobal(var::popup_content, kCollectionLog);
    SetGlobal(var::popup_h_index, 0);
    SetGlobal(var::popup_index, kHeroInfoRow);
    SetGlobal(var::popup_collectibles_index, kCharactersTab);
    SetGlobal(var::collectibles_page_current, 0);
    double keyboardHero = kNoHero, firstHero = kNoHero;
    bool chosen = false;
    const double withKeyboard = GetGlobal(var::with_keyboard);
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (!menuscene::FigureActive(figure)) continue;
        if (Eq(menuscene::FigureInput(figure, var::player_ready), 1)) Set(figure, var::player_ready, 0);
        const double skin = menuscene::FigureInput(figure, var::skin);
        if (!chosen && Eq(menuscene::FigureInput(figure, var::key_start), 1)) {
            // A chosen slot's hero is found on the first page whatever its number.
            chosen = true;
            const double line = Div(skin, kHeroesPerRow);
            SetGlobal(var::popup_index, line);
            SetGlobal(var::popup_h_index, skin - line * kHeroesPerRow);
        }
        if (Eq(menuscene::FigureInput(figure, var::player_number), withKeyboard)) keyboardHero = skin;
        if (Eq(firstHero, kNoHero)) firstHero = skin;
    }
    if (!chosen) {
        if (Eq(Get(self, var::key_start), 1) && Ne(keyboardHero, kNoHero)) {
            const double page = Div(keyboardHero, kHeroesPerPage);
            const double line = Div(keyboardHero - page * kHeroesPerPage, kHeroesPerRow);
            SetGlobal(var::collectibles_page_current, page);
            SetGlobal(var::popup_index, line);
            SetGlobal(var::popup_h_index, keyboardHero - page * kHeroesPerPage - line * kHeroesPerRow);
        } else {
            SetGlobal(var::collectibles_page_current, 0);
            const double line = std::max(0.0, Div(firstHero, kHeroesPerRow));
            SetGlobal(var::popup_index, line);
            SetGlobal(var::popup_h_index, std::max(0.0, firstHero - line * kHeroesPerRow));
        }
    }
    const double position = GetGlobal(var::popup_index) * kHeroesPerRow +
                            GetGlobal(var::collectibles_page_current) * kHeroesPerPage +
                            GetGlobal(var::popup_h_index);
    Set(self, var::log_position, position);
    const double tab = GetGlobal(var::popup_collectibles_index);
    Value state, r;
    collection_log_pages::PickCollectible(self, other, state, {.category = tab, .entry = position});
    Write(self, var::collectible_state.slot, *state);
    collection_log::MakeLogStrings(self, other, r, {.category = tab, .entry = position});
    player_select::PopupContent(self, other, r);
    collection_log::GetLogStats(self, other, r);
    Sound(self, other, kOpenSound);
}

// Arms the countdown once while the run may start; disarms it in every step
// in which it may not, so a change restarts it in full.
void Countdown(CInstance* self, bool mayStart) {
    using namespace script;
    if (mayStart) {
        if (!Eq(Get(self, var::set_start), 0)) return;
        SetOf(kGenerator, var::delta_alarm, QfSpeed() * kCountdownSeconds, 0);
        Set(self, var::set_start, 1);
        return;
    }
    Set(self, var::set_start, 0);
    SetOf(kGenerator, var::delta_alarm, -1, 0);
}

// A figure's number, or `none` for a figure that is gone or not set up yet.
double FigureOr(CInstance* figure, const VariableRefEntry& v, double none) {
    return menuscene::FigureSetUp(figure) ? menuscene::FigureInput(figure, v) : none;
}

// Every slot's hero and pad go to the run, joined or not; the joined ones
// count. A slot without its figure goes as no hero on no pad.
void Start(CInstance* self, CInstance* generator) {
    using namespace script;
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (menuscene::FigureActive(figure)) SetGlobal(var::players, GetGlobal(var::players) + 1);
        SetGlobal(var::set_player_skin, FigureOr(figure, var::skin, kNoHero), i);
        SetGlobal(var::set_player_pad, FigureOr(figure, var::pad_num, kNoPad), i);
    }
    Set(self, var::get_start, 0);
    SetGlobal(var::with_mouse, GetGlobal(var::with_keyboard));
    if (Eq(GetGlobal(var::t_on), 1)) {
        constexpr double kRounds[] = {1, 2, 3, 5, 10};
        const double setting = GetGlobal(var::settings_rounds);
        for (int32_t k = 0; k < 5; ++k)
            if (Eq(setting, k)) SetGlobal(var::rounds, kRounds[k]);
    }
    Set(self, var::start_loading, 1);
    Set(self, var::load_type, 1);
    Set(self, var::state, row::LoadingState);
}

// Back leaves for the main menu, or closes the open popup once it has come down.
void Back(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::key_back2), 1) && !menuscene::AnyFigurePressed(var::key_back0)) return;
    const bool popupOpen = !Eq(Get(self, var::mm_popup_mode), 0);
    const bool sliding = !Eq(Get(self, var::mm_popup_disappear), 0) || !Eq(Get(self, var::mm_popup_appear), 0);
    if (!popupOpen)
        Sound(self, other, kLeaveSound);
    else if (!sliding)
        Sound(self, other, kCloseSound);
    if (!popupOpen) {
        Set(self, var::state, row::MainMenuState);
        Set(self, var::cam_stops, 0);
        Set(self, var::cam_pos, kMenuCamera);
        Set(self, var::cam_dir, -1);
        Set(self, var::at_least_two, 0);
    } else if (Eq(Get(self, var::mm_popup_appear), 0)) {
        Set(self, var::mm_popup_disappear, 1);
        SetGlobal(var::popup_index, kBackRow);
    }
}

}  // namespace select_players_state

// The controller's state while the players join; no arguments, no result.
ScriptValue* tsl_Script_SelectPlayersState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace select_players_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(GetGlobal(var::menu_lock), 0)) {
        frame.Line(2);
        BlinkJoinPrompt(self, Dtr());
        frame.Line(3);
        CInstance* generator = menuscene::Generator();
        const SlotCounts counts = CountSlots(generator);
        const bool tournament = Eq(GetGlobal(var::t_on), 1);
        frame.Line(4);
        if (Eq(GetGlobal(var::t_on), 0) && counts.joined > 0 && Eq(Get(self, var::set_start), 0) &&
            StartPressed(self))
            OpenHeroInfo(self, other, generator);
        const bool allReady = counts.joined == counts.ready && counts.joined != 0;
        if (!tournament) {
            frame.Line(5);
            Countdown(self, allReady);
            Set(self, var::already_two, Eq(GetGlobal(var::t_on), 0) && counts.joined > 1 ? 1 : 0);
        } else {
            frame.Line(6);
            Countdown(self, allReady && counts.ready > 1);
            Set(self, var::at_least_two, counts.joined == 1 && counts.ready == 1 ? 1 : 0);
        }
        frame.Line(7);
        if (Eq(Get(self, var::get_start), 1)) Start(self, generator);
        frame.Line(8);
        if (Eq(Get(self, var::players_reset), 1)) Set(self, var::players_reset, 0);
    }
    frame.Line(9);
    if (Eq(GetGlobal(var::menu_lock), 0) || Eq(Get(self, var::mm_popup_mode), 1)) Back(self, other);
    frame.Line(10);
    if (Eq(Get(self, var::mm_popup_mode), 1)) {
        Value r;
        player_select::PopupMode(self, other, r);
    }
    return result;
}

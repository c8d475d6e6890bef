// The credits' scroll and the daily entry's guard.
#include "game/MainMenuCalls.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/main_menu/MenuSeedText.h"

namespace main_menu_state {

namespace var = game::var;

// One block of credit lines rises through the window, then the next; after
// the last comes the first again.
void CreditsScroll(CInstance* self, CInstance* other, StateLocals& s) {
    using namespace script;
    constexpr double kStart = 90;  // just below the credits window
    constexpr double kRise = 0.4;  // pixels per reference step
    if (!Eq(GetGlobal(var::menu_content), 5)) return;
    CInstance* generator = menuscene::Generator();
    if (!generator || !Eq(Get(generator, var::credits_can_move), 1)) return;
    if (Gt(GetGlobal(var::credits_move), kStart - GetGlobal(var::credits_move_y))) {
        SetGlobal(var::credits_move, GetGlobal(var::credits_move) - kRise * s.dt);
        return;
    }
    SetGlobal(var::credits_move, kStart);
    const double block = GetGlobal(var::credits_move_number);
    SetGlobal(var::credits_move_number, Lt(block, GetGlobal(var::credits_move_number_max)) ? block + 1 : 0);
    Value r;
    main_menu::CreditsText(self, other, r, {.section = GetGlobal(var::credits_move_number), .measure = 1.0});
}

// The daily entry cannot be chosen before the day's seed has come.
void DailyEntryGuard(CInstance* self, CInstance*, StateLocals&) {
    using namespace script;
    if (Eq(GetGlobal(var::menu_content), 7) && Eq(Get(self, var::server_received), 0) &&
        menu_entry::CursorOn(self, var::menu_story_daily))
        SetGlobal(var::menu_index, Get(self, var::menu_story_seeded));
}

}  // namespace main_menu_state

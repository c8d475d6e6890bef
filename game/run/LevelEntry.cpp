// The way into a level begins: the requested level becomes the current one,
// the controller's seeded generator starts afresh where a run begins outside
// a tournament, the level's countdown and weapon use are set, and what the
// level left of its end, its pause pages and its banners is cleared.
#include <initializer_list>

#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"
#include "game/run/LoadingResets.h"

namespace runstate {

namespace {

namespace var = game::var;

constexpr double kTournamentCountdown = 6;
constexpr double kRiftBossCountdown = 2;
constexpr double kCountdown = 4;
constexpr double kRift = 5;
constexpr double kBossLevel = 1;
constexpr double kShop = 2;
// The controller's own stream of the seeded generator.
constexpr double kControllerStream = 0;

void CopyGlobal(const VariableRefEntry& to, const VariableRefEntry& from) {
    script::Value v;
    script::ReadGlobal(from.slot, *v);
    script::WriteGlobal(to.slot, v.Get());
}

// A new run, or the first level of the first loop, outside a tournament.
bool RunBegins() {
    using namespace script;
    if (!Eq(GetGlobal(var::t_on), 0)) return false;
    if (Eq(GetGlobal(var::world_number), -1)) return true;
    return Eq(GetGlobal(var::world_number), 0) && Eq(GetGlobal(var::level_number), 0) &&
           Eq(GetGlobal(var::loop_number), 1);
}

// The per-level clear: what the level left of its end, its pause pages and
// its banners, to the values the return to the main menu gives them too.
void ClearLevelLeft(CInstance* self) {
    using namespace script;
    Set(self, var::start_black, 0);
    Set(self, var::black_alpha, 0);
    for (const VariableRefEntry* v : {&var::levelend, &var::levelend_start, &var::hide_ingame_ui, &var::show_scores,
                                      &var::show_unlocks, &var::destruct_limit, &var::jut_lightning_limit,
                                      &var::inv_frog_proj_limit, &var::acid_zit_die_limit, &var::unfreeze_limit,
                                      &var::boulder_hit_limit, &var::piranha_en_hit_limit})
        SetGlobal(*v, 0);
    ClearLevelEnd(self);
    for (const VariableRefEntry* v :
         {&var::menu_i_name, &var::menu_i_des, &var::menu_banner_level, &var::menu_banner_seed})
        SetText(self, *v, " ");
}

}  // namespace

void EnterRequestedLevel(CInstance* self, CInstance* other, LoadingLocals&) {
    using namespace script;
    SetGlobal(var::boxes, 0);
    SetGlobal(var::can_drop, 1);
    CopyGlobal(var::world_number, var::world_number_new);
    CopyGlobal(var::level_number, var::level_number_new);
    CopyGlobal(var::level_location, var::level_location_new);
    if (RunBegins()) {
        Value r;
        run::InitiateGenerator(self, other, r, {.seed = kControllerStream});
    }
    SetGlobal(var::level_start, 0);
    double countdown = kCountdown;
    if (Eq(GetGlobal(var::t_on), 1))
        countdown = kTournamentCountdown;
    else if (Eq(GetGlobal(var::world_number), kRift) && Eq(GetGlobal(var::level_location), kBossLevel))
        countdown = kRiftBossCountdown;
    SetGlobal(var::countdown_time, countdown);
    Set(self, var::countdown_change, 0);
    Set(self, var::countdown_current, GetGlobal(var::countdown_time));
    Set(self, var::popup_stone_y_current, Get(self, var::popup_stone_y_min));
    Set(self, var::popup_end, 0);
    SetGlobal(var::leaderboard_popup, 0);
    SetGlobal(var::can_use_weapon, Eq(GetGlobal(var::level_location), kShop) ? 0 : 1);
    ClearLevelLeft(self);
}

}  // namespace runstate

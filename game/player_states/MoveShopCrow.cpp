// The move state at the shop's crow: its prompt, the talk and refusal, and
// the artefact deal.
#include "game/CombatCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace move_shop_crow {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShopCrow = game::object::o_shop_crow;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kCrowX = 196, kCrowY = 201;  // the counter's spot; the crow's own place plays no part
constexpr double kReach = 30;
constexpr double kTalkSeconds = 6;
constexpr double kAnnoyingAsks = 3;
constexpr double kOsPs4 = 14, kOsXboxOne = 15;
constexpr double kDailyRun = 2;
constexpr double kDailyDealPoints = 30;

// The live instance an id names, or null: the crow's bubbles and the
// player's prompt may be gone, and a read of a gone one would stop the game.
CInstance* Alive(CInstance* self, CInstance* other, double id) {
    return effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// The first instance of `object`, or null.
CInstance* First(CInstance* self, CInstance* other, int32_t object) {
    return Alive(self, other, script::BuiltinReal(self, other, builtin::instance_find, object, 0));
}

// A write to a companion through its id; nothing when it is gone (a stale 0
// or -1 must not write every instance of object 0, or the player itself).
void Put(CInstance* self, CInstance* other, double id, const VariableRefEntry& v, double d) {
    if (CInstance* i = Alive(self, other, id)) script::Set(i, v, d);
}

bool Pressed(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::key_action), 1) ||
           (Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)) && Eq(Get(self, var::key_action2), 1));
}

// The player's entry of the controller's weight display: the first screen
// place's player uses entry 0, everyone else entry 1.
double UiSlot(CInstance* self, CInstance* controller) {
    return controller && script::Eq(double(self->id), script::Get(controller, var::story_ui_text, 0)) ? 0 : 1;
}

// Whether the crow will hear this player: at the counter, listening (or
// still showing a refusal to someone while this player carries artefacts),
// the weight display caught up, and no floor item offered.
bool CanAsk(CInstance* self, CInstance* other, CInstance* crow, CInstance* controller, double slot, int32_t pn) {
    using namespace script;
    const double distance =
        BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y), kCrowX, kCrowY);
    if (!Lt(distance, kReach)) return false;
    if (!Eq(Get(crow, var::interactible), 1)) {
        if (!Eq(Get(crow, var::interactible), 0)) return false;
        CInstance* bubble = Alive(self, other, Get(crow, var::text_bubble));
        if (!bubble || !Eq(Get(bubble, var::show_text), 1)) return false;
        if (!Gt(GetGlobal(var::artefacts_found, pn), 0)) return false;
    }
    const double shown = controller ? Get(controller, var::artefact_weight_old, int32_t(slot)) : 0;
    if (!Eq(GetGlobal(var::artefacts_weight, pn), shown)) return false;
    return Eq(Get(self, var::item_dist), 0);
}

void AnnoyingCustomer(CInstance* self, CInstance* other) {
    using namespace script;
    MoveLine(1319);
    const double os = Get(self, var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    MoveLine(1325);
    if (!Eq(GetGlobal(var::drm_free), 0) || !Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    MoveLine(1326);
    Value r;
    Builtin(self, other, r, builtin::steam_set_achievement, "ach_annoying_customer");
}

// Nothing to sell, or the splinter's area: the crow talks for six seconds.
void Refuse(CInstance* self, CInstance* other, CInstance* crow) {
    using namespace script;
    const double bubble = Get(crow, var::text_bubble);
    MoveLine(1304);
    Put(self, other, bubble, var::show_text_switch, 1);
    MoveLine(1305);
    Put(self, other, bubble, var::show_text, 1);
    MoveLine(1306);
    SetOf(kShopCrow, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * kTalkSeconds), 1);
    MoveLine(1309);
    if (!Eq(Get(crow, var::artefact_bubble), -1)) {
        MoveLine(1310);
        Put(self, other, Get(crow, var::artefact_bubble), var::visible, 0);
    }
    MoveLine(1314);
    Set(self, var::asked_crow, Get(self, var::asked_crow) + 1);
    MoveLine(1315);
    if (Ge(Get(self, var::asked_crow), kAnnoyingAsks)) AnnoyingCustomer(self, other);
    MoveLine(1333);
    SetGlobal(var::shop_do_nothing, 0);
}

// The player's single artefacts go back to the run's pool, each once, in
// the order they were taken; the player's list is emptied.
void ReturnSingles(CInstance* self, CInstance* other, int32_t pn) {
    using namespace script;
    Value r, artefact;
    MoveLine(1372);
    for (double i = 0;
         Lt(i, BuiltinReal(self, other, builtin::ds_list_size, GetGlobal(var::artefacts_singles_collected, pn)));
         i += 1) {
        MoveLine(1373);
        Builtin(self, other, artefact, builtin::ds_list_find_value, GetGlobal(var::artefacts_singles_collected, pn), i);
        MoveLine(1375);
        const double pool = GetGlobal(var::artefacts_available);
        if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, pool, artefact), -1)) {
            MoveLine(1376);
            Builtin(self, other, r, builtin::ds_list_add, pool, artefact);
        }
        MoveLine(1372);
    }
    MoveLine(1381);
    Builtin(self, other, r, builtin::ds_list_clear, GetGlobal(var::artefacts_singles_collected, pn));
}

// Every artefact the player carries goes to the crow, whose own step plays
// the hand-over out and leaves the gift.
void Deal(CInstance* self, CInstance* other, CInstance* crow, CInstance* controller, int32_t pn) {
    using namespace script;
    const double bubble = Get(crow, var::text_bubble);
    // A refusal still on show for someone else is cut short.
    MoveLine(1335);
    if (Eq(Get(crow, var::interactible), 0) || Gt(Get(crow, var::delta_alarm, 1), 0)) {
        MoveLine(1336);
        SetOf(kShopCrow, var::delta_alarm, -1, 1);
        MoveLine(1337);
        Put(self, other, bubble, var::show_text, 0);
    }
    MoveLine(1340);
    SetOf(kShopCrow, var::made_deal, 1);
    MoveLine(1341);
    Put(self, other, bubble, var::made_deal, 1);
    MoveLine(1343);
    SetOf(kShopCrow, var::deal_with_player, double(self->id));
    MoveLine(1344);
    SetOf(kShopCrow, var::deal_player_number, pn);
    MoveLine(1345);
    SetOf(kShopCrow, var::take_artefacts, 1);
    MoveLine(1346);
    SetOf(kShopCrow, var::deal_artefacts_count, GetGlobal(var::artefacts_found, pn));
    MoveLine(1347);
    SetOf(kShopCrow, var::deal_weight, GetGlobal(var::artefacts_weight, pn));
    MoveLine(1350);
    const int32_t slot = int32_t(UiSlot(self, controller));
    const int32_t line = slot == 0 ? 1351 : 1355;
    MoveLine(line);
    SetOf(kMainController, var::artefact_weight_old, 0, slot);
    MoveLine(line + 1);
    SetOf(kMainController, var::artefact_w_level, 0, slot);
    MoveLine(line + 2);
    SetOf(kMainController, var::artefact_w_left, 0.1, slot);
    MoveLine(1360);
    SetGlobal(var::artefacts_found, 0, pn);
    MoveLine(1361);
    SetGlobal(var::artefacts_weight, 0, pn);
    MoveLine(1362);
    {
        Value r;
        combat::ResetArtefacts(self, other, r, {.first_player = double(pn), .last_player = double(pn)});
    }
    // The player's own speed stays; what the artefacts made of it goes.
    MoveLine(1363);
    Set(self, var::player_speed, 2 * GetGlobal(var::mp_player_speed, pn));
    MoveLine(1364);
    Set(self, var::player_acc, 0.4 * GetGlobal(var::mp_player_speed, pn));
    MoveLine(1365);
    Set(self, var::player_deacc, 0.15 * GetGlobal(var::mp_player_speed, pn));
    MoveLine(1367);
    const bool daily = Eq(GetGlobal(var::run), kDailyRun);
    if (daily) {
        MoveLine(1368);
        SetOf(kMainController, var::daily_mp, 1, pn);
    }
    ReturnSingles(self, other, pn);
    MoveLine(1384);
    SetGlobal(var::deals_made_counter, GetGlobal(var::deals_made_counter, pn) + 1, pn);
    MoveLine(1387);
    if (daily && controller) {
        MoveLine(1388);
        SetOf(kMainController, var::daily_score,
              Get(controller, var::daily_score) + kDailyDealPoints * Get(controller, var::daily_mp, pn));
    }
    MoveLine(1392);
    if (!Eq(Get(crow, var::artefact_bubble), -1)) {
        MoveLine(1393);
        Put(self, other, Get(crow, var::artefact_bubble), var::visible, 0);
    }
    MoveLine(1397);
    SetGlobal(var::shop_do_nothing, 0);
    MoveLine(1400);
    if (Eq(GetGlobal(var::first_area_crow), -1)) {
        MoveLine(1401);
        SetGlobal(var::first_area_crow, GetGlobal(var::world_number));
        MoveLine(1402);
        SetGlobal(var::first_loop_crow, GetGlobal(var::loop_number));
    }
}

}  // namespace move_shop_crow

void ShopCrowDeal(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    using namespace move_shop_crow;
    CInstance* crow = First(self, other, kShopCrow);
    if (!crow) return;
    CInstance* controller = First(self, other, kMainController);
    const int32_t pn = int32_t(Get(self, var::player_number));
    const double button = Get(self, var::take_button);
    MoveLine(1287);
    const double slot = UiSlot(self, controller);
    MoveLine(1292);
    if (!CanAsk(self, other, crow, controller, slot, pn)) {
        MoveLine(1410);
        if (Eq(m.prompt_shown, 0)) {
            MoveLine(1411);
            Put(self, other, button, var::visible, 0);
        }
        MoveLine(1413);
        SetOf(kShopCrow, var::show_outline, 0, pn);
        return;
    }
    MoveLine(1297);
    Put(self, other, button, var::visible, 1);
    MoveLine(1298);
    m.prompt_shown = 1;
    MoveLine(1299);
    SetOf(kShopCrow, var::show_outline, 1, pn);
    MoveLine(1301);
    if (!Pressed(self)) return;
    MoveLine(1303);
    if (!Eq(GetGlobal(var::artefacts_found, pn), 0) &&
        !Eq(GetGlobal(var::artefact_splinter_found), GetGlobal(var::world_number)))
        Deal(self, other, crow, controller, pn);
    else
        Refuse(self, other, crow);
    MoveLine(1406);
    SetOf(kShopCrow, var::interactible, 0);
}

}  // namespace player_states

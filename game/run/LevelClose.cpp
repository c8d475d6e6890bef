// The first work of the loading pass, for both destinations, while the level
// left still stands: the players' lives carried over, what was left lying
// about counted, the level-exit unlocks queued, then every instance but the
// controller and the persistent services swept away.
#include "game/common/GameScript.h"
#include "game/run/LevelExitRules.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kMusic = game::object::o_music;
constexpr int32_t kVibration = game::object::o_vibration;
constexpr int32_t kGamepadController = game::object::o_GamepadController;
constexpr double kFirstArtefact = 1000;
// Destroy events may make instances of their own; the sweep goes round again
// until a round destroys nothing. A Destroy that always makes another would
// never let it end, so the rounds stop here and the rest stays.
constexpr int32_t kMostSweeps = 64;

void CarryLives(CInstance* self, CInstance* other) {
    using namespace script;
    const VariableRefEntry* ids[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (int32_t k = 0; k < 4; ++k) {
        const double id = Get(self, *ids[k]);
        if (Eq(id, -1) || !Truth(BuiltinReal(self, other, builtin::instance_exists, id))) continue;
        const auto player = static_cast<int32_t>(id);
        SetGlobal(var::p_lives, GetOf(player, var::player_lives), k);
        SetGlobal(var::p_lives_max, GetOf(player, var::player_lives_max), k);
    }
}

void NoteArtefactLeft(CInstance* self, CInstance* other) {
    using namespace script;
    SetGlobal(var::artefacts_left_on_level, 0);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kItem))) return;
    for (int32_t i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kItem)); ++i) {
        const auto item = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_find, kItem, i));
        if (Ge(GetOf(item, var::item_number), kFirstArtefact)) {
            SetGlobal(var::artefacts_left_on_level, 1);
            break;
        }
    }
}

void CountUnopenedChests(CInstance* self, CInstance* other) {
    using namespace script;
    const double n = BuiltinReal(self, other, builtin::instance_number, kGiftChest);
    for (int32_t j = 0; Lt(j, n); ++j) {
        const auto chest = static_cast<int32_t>(BuiltinReal(self, other, builtin::instance_find, kGiftChest, j));
        if (!Eq(GetOf(chest, var::open), 0)) continue;
        Set(self, var::other_stat, Get(self, var::other_stat, 1) + 1, 1);
        SetGlobal(var::unopened_chests, GetGlobal(var::unopened_chests) + 1);
        ShopChestUnlock(self, other);
    }
}

void KeepIfThere(CInstance* self, CInstance* other, double keep, int32_t object) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, object))) return;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, keep, GetOf(object, var::id));
}

void Sweep(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double keep = BuiltinReal(self, other, builtin::ds_list_create);
    KeepIfThere(self, other, keep, kController);
    KeepIfThere(self, other, keep, kMusic);
    KeepIfThere(self, other, keep, kVibration);
    const double pads = BuiltinReal(self, other, builtin::instance_number, kGamepadController);
    for (int32_t i = 0; Lt(i, pads); ++i)
        Builtin(self, other, r, builtin::ds_list_add, keep,
                BuiltinReal(self, other, builtin::instance_find, kGamepadController, i));
    for (int32_t round = 0; round < kMostSweeps; ++round) {
        int32_t destroyed = 0;
        With(self, other, kSelectorAll, [&] {
            if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, keep, Get(self, var::id)), -1)) return;
            Builtin(self, other, r, builtin::instance_destroy);
            ++destroyed;
        });
        if (destroyed == 0) break;
    }
    Builtin(self, other, r, builtin::ds_list_destroy, keep);
}

}  // namespace

void CloseLevelLeft(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    Frame frame("tsl_Script_LoadingState");
    frame.Line(1);
    CarryLives(self, other);
    frame.Line(2);
    NoteArtefactLeft(self, other);
    frame.Line(3);
    CountUnopenedChests(self, other);
    frame.Line(4);
    LevelExitUnlocks(self, other, locals);
    frame.Line(5);
    Sweep(self, other);
}

}  // namespace runstate

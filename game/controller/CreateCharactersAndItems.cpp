// The fifth phase of the controller's creation: which heroes a level holds,
// the next item to create, the item pools with the per-item limits, the
// per-player single-artefact lists, the collection-log lock grid and unlock
// lists, the filled pools and the artefact-weight display of the two slots.
#include <iterator>

#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/controller/FirstValues.h"

namespace controller {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
constexpr Scope G = Scope::kGlobal;

const FirstValue kHeroesAndNextItem[] = {
    {382, G, &var::level_with_platytpus, 0},
    {383, G, &var::level_with_platytpus_spawn, 1},
    {384, G, &var::level_with_chicken, 0},
    {385, G, &var::level_with_penguin, 0},
    {386, G, &var::level_with_seagull, 0},
    {387, G, &var::penguin_id, -4},
    {388, G, &var::seagull_id, -4},
    {389, G, &var::penguin_heart, 0},
    {390, G, &var::item_is, 0},
    {391, G, &var::item_is_gun, -1},
    {392, G, &var::item_specific, -1},
};

struct NewListAt {
    int32_t line;
    const VariableRefEntry* global;
};
const NewListAt kPools[] = {
    {393, &var::items_available},
    {394, &var::abilities_available},
    {395, &var::artefacts_available},
    {396, &var::artefacts_singles_droped},
};
const NewListAt kLogLists[] = {
    {405, &var::log_unlocked_items},
    {406, &var::log_unlocked_artefacts},
    {407, &var::log_unlocked_abilities},
    {408, &var::log_unlocked_weapons},
    {409, &var::log_unlocked_characters},
    {411, &var::end_unlocked},
};

// Items 0 to 299 each have a limit cell; this one means none.
constexpr int32_t kItemRows = 300;
constexpr double kNoLimit = 99999;
// Columns 0 to 4 are the lists below in order; 5 and 6 stay 0 here.
constexpr int32_t kLogKinds = 7;

struct DisplaySlot {
    const VariableRefEntry* var;
    double first;
};
// The artefact-weight display, one element per slot, in the order of each pass.
const DisplaySlot kWeightDisplay[] = {
    {&var::artefacts_weight_change, 0},
    {&var::artefact_weight_old, 0},
    {&var::artefact_w_level, 0},
    {&var::artefact_w_left, 0.1},
    {&var::artefact_w_wait, 0},
    {&var::artefact_fillup_sound, -1},
    {&var::aw_diff, 0},
    {&var::aw_left_diff, 0},
    {&var::aw_lerp_time, 0},
    {&var::aw_fill_timer, 0},
    {&var::aw_filler, 0},
    {&var::add_art_radioctive_donut_show, 0},
    {&var::add_art_radioctive_donut_frame, 0},
};

void NewLists(CInstance* self, CInstance* other, script::Frame& frame, const NewListAt* lists, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        frame.Line(lists[i].line);
        script::Value list;
        script::Builtin(self, other, list, builtin::ds_list_create);
        script::WriteGlobal(lists[i].global->slot, list.Get());
    }
}

// A new grid into the global, every cell of it then set to `fill`.
void NewGrid(CInstance* self, CInstance* other, script::Frame& frame, int32_t line, const VariableRefEntry& global,
             int32_t width, int32_t height, double fill) {
    frame.Line(line);
    script::SetGlobal(global, DsGrid_Create(width, height));
    frame.Line(line + 1);
    script::Value grid, r;
    script::ReadGlobal(global.slot, *grid);
    script::Builtin(self, other, r, builtin::ds_grid_set_region, grid, 0, 0, width - 1, height - 1, fill);
}

}  // namespace

void CreateCharactersAndItems(CInstance* self, CInstance* other, script::Frame& frame) {
    StoreFirstValues(self, frame, kHeroesAndNextItem);
    NewLists(self, other, frame, kPools, std::size(kPools));
    NewGrid(self, other, frame, 397, var::items_limit, 1, kItemRows, kNoLimit);
    frame.Line(399);
    for (double i = 0; script::Lt(i, 4); i += 1) {
        script::Value list;
        script::Builtin(self, other, list, builtin::ds_list_create);
        script::WriteGlobal(var::artefacts_singles_collected.slot, list.Get(), int32_t(i));
    }
    NewGrid(self, other, frame, 402, var::log_locked, kLogKinds, kItemRows, 0);
    script::Value r;
    frame.Line(404);
    items::ResetLogLockedGrid(self, other, r);
    NewLists(self, other, frame, kLogLists, std::size(kLogLists));
    frame.Line(413);
    items::ItemsAvailable(self, other, r);
    frame.Line(414);
    for (double i = 0; script::Lt(i, 2); i += 1) {
        int32_t line = 415;
        for (const DisplaySlot& slot : kWeightDisplay) {
            frame.Line(line++);
            script::Set(self, *slot.var, slot.first, int32_t(i));
        }
    }
    frame.Line(430);
    script::SetGlobal(var::artefacts_in_level, 0);
}

}  // namespace controller

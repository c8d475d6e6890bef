// The English texts first, then the seven pool lists the item pick reads:
// one entry per catalogue entry, in catalogue order.
#include "game/SettingsCalls.h"
#include "game/controller/ControllerCreateLate.h"

namespace controller {

// Loads the texts for language 0, then builds global lists by asking one script per list about
// each catalogue entry. The loop bounds come from collectibles_count, so CreateLogCounts has to
// run first. List position and entry number stay tied: answers are appended in counting order, and
// nothing is skipped.
void CreatePools(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    namespace row = game::row;
    Value r;

    frame.Line(631);
    settings::LoadText(self, other, r, {.language = 0});

    const auto newList = [&](int32_t line, const VariableRefEntry& v) {
        frame.Line(line);
        Builtin(self, other, r, builtin::ds_list_create);
        WriteGlobal(v.slot, *r);
    };
    // Appends the pool script's answer for `entry` to the global list.
    const auto add = [&](int32_t line, const VariableRefEntry& list, int32_t script, double entry) {
        frame.Line(line);
        Value answer;
        Script(self, other, answer, script, entry);
        // The handle is read from the global on each call, so newList must have stored it before
        // the first add.
        Value handle;
        ReadGlobal(list.slot, *handle);
        Builtin(self, other, r, builtin::ds_list_add, handle, answer);
    };

    newList(633, var::prob_items);
    newList(634, var::area_items);
    newList(635, var::loop_items);
    frame.Line(636);
    for (double i = 0; Lt(i, Get(self, var::collectibles_count, 0)); i += 1) {
        add(637, var::prob_items, row::ProbabilitiesItems, i);
        add(638, var::area_items, row::AreaSpecificItems, i);
        add(639, var::loop_items, row::LoopSpecificItems, i);
        // Puts the frame back on the loop's own line before the condition reads the count again.
        frame.Line(636);
    }

    newList(642, var::area_artefacts);
    newList(643, var::loop_artefacts);
    frame.Line(644);
    for (double i = 0; Lt(i, Get(self, var::collectibles_count, 1)); i += 1) {
        // Artefact numbers start at 1000 and ability numbers at 800, while list positions start at
        // 0. With 75 artefacts the scripts get 1000 to 1074, and position 74 holds the answer for
        // 1074.
        add(645, var::area_artefacts, row::AreaSpecificArtefacts, 1000 + i);
        add(646, var::loop_artefacts, row::LoopSpecificArtefacts, 1000 + i);
        frame.Line(644);
    }

    newList(649, var::area_abilities);
    newList(650, var::loop_abilities);
    frame.Line(651);
    for (double i = 0; Lt(i, Get(self, var::collectibles_count, 2)); i += 1) {
        add(652, var::area_abilities, row::AreaSpecificAbilities, 800 + i);
        add(653, var::loop_abilities, row::LoopSpecificAbilities, 800 + i);
        frame.Line(651);
    }
}

}  // namespace controller

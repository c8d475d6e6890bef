// o_menu_inventory_item: the pause screen's scratch instance. The pause makes
// one, the item scripts fill its texts for the entry under the cursor, and
// resuming the run destroys it; it shows nothing.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_MenuInventoryItemCreate(CInstance* self, CInstance*, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::item_number, 0);
    frame.Line(2);
    Value space(" ");
    Write(self, game::var::item_name.slot, *space);
    frame.Line(3);
    Write(self, game::var::item_des_text.slot, *space);
    return result;
}

// The valuable items that the enemies' deaths look for: no behaviour of
// their own. Nothing runs this Create; it is kept as the object's.
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

ScriptValue* tsl_Script_ValuableItemsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    return result;
}

// Storing the rows of first values of the controller's creation.
#include "game/controller/FirstValues.h"

namespace controller {

// Writes table rows into variables: StoreFirstValues takes the rows in order, sets the frame line,
// and picks StoreValue for texts or StoreNumber for numbers, which both choose between global and
// instance by scope.
void StoreValue(CInstance* self, Scope scope, const VariableRefEntry& var, const ScriptValue& value,
                int32_t element) {
    if (scope == Scope::kGlobal)
        script::WriteGlobal(var.slot, value, element);
    else
        script::Write(self, var.slot, value, element);
}

void StoreNumber(CInstance* self, Scope scope, const VariableRefEntry& var, double number, int32_t element) {
    if (scope == Scope::kGlobal)
        script::WriteGlobalReal(var.slot, number, element);
    else
        script::WriteReal(self, var.slot, number, element);
}

void StoreFirstValues(CInstance* self, script::Frame& frame, const FirstValue* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FirstValue& row = rows[i];
        frame.Line(row.line);
        // The pointer decides, not the content: a row with an empty text still stores a text, and
        // its number is ignored.
        if (row.text) {
            script::Value text(row.text);
            StoreValue(self, row.scope, *row.var, text.Get(), row.element);
        } else {
            StoreNumber(self, row.scope, *row.var, row.number, row.element);
        }
    }
}

}  // namespace controller

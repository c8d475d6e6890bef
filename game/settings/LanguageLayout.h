// The language layout step of the language option: the fonts and layout
// positions of the current lan_number, set on the globals and on the
// controller (self).
#pragma once

#include <cstdint>

class CInstance;
struct VariableRefEntry;

namespace settings {

// Assigns every layout variable for the global lan_number: languages 6, 9
// and 10 take their own column, every other value the common one.
void ApplyLanguageLayout(CInstance* self);
// How many variables the step assigns, and each of them in order (global or
// the controller's).
int32_t LanguageLayoutCount();
const VariableRefEntry* LanguageLayoutVariable(int32_t i, bool* global);

}  // namespace settings

// Each object's instances, as the per-step passes, the selectors by object and
// the input and gesture events walk them: its own instances, and those of its
// whole family, in the order they joined. The lists are kept up to date by the
// object table that instances and the collision code see, installed here.
#pragma once

#include <cstdint>

class CInstance;

// Each object's own instances in the order they joined it.
int32_t ObjectInstances_Count(int32_t objectIndex);
CInstance* ObjectInstances_At(int32_t objectIndex, int32_t i);
// Instance i of the object and all its descendants, in the order they joined;
// null past the end.
CInstance* ObjectInstances_AllAt(int32_t objectIndex, int32_t i);
// Frees every list (game end in tests, shut-down).
void ObjectInstances_Free();

// Hands instances and the collision code this object table (and with it the
// lists above); ObjectInstances_Uninstall puts the previous tables back.
void ObjectInstances_Install();
void ObjectInstances_Uninstall();

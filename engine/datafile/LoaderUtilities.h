// Self-contained utilities that the loader modules carry and other
// subsystems call: the current date for the date built-ins, the test behind
// variable_instance_exists, the physics engine's message hook, and two
// growable-array operations.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/platform/MemoryManager.h"
#include "engine/platform/WallClock.h"
#include "engine/platform/cARRAY.h"

class CInstance;
struct CInstanceArray;

// Now, broken down in the date time-zone setting's zone (WallClock_NowInZone;
// g_DateTimeZone: local by default).
struct tm Date_CurrentTm();

// True when the instance has the variable and reading it without an array
// index gives a set value: a built-in variable through its getter, else the
// instance's own slot of that name (false when it never had one).
bool Variable_InstanceExists(CInstance* instance, const char* name);

// The physics engine's messages: unless suppressed, "%ls %s" of the message
// and the physics module's context text is reported as a non-fatal error.
void Physics_MessageHook(bool suppress, const wchar_t* message);
// The physics module's context text (the module keeps it current; "" when none).
void Physics_SetMessageContext(const char* text);

// CInstanceArray::AddUnique: the index of the instance in the array,
// appending it when absent (the capacity doubles when full); -1 only when
// memory ran out.
int32_t CInstanceArray_AddUnique(CInstanceArray& array, CInstance* instance);

// Stores the pointer in the first empty slot below the used count (the count
// becomes at least that index + 1); with no empty slot the pointer goes at
// the count, the capacity growing by `step` when the array is full. Returns
// the index. `count` is the array's used count, kept by the caller.
template <typename T>
int32_t cARRAY_AddToFreeSlot(cARRAY_CLASS<T>& array, int32_t& count, T pointer, int32_t step) {
    for (int32_t i = 0; i < count && i < array.Length(); ++i) {
        if (array[i] == nullptr) {
            array[i] = pointer;
            if (count < i + 1) count = i + 1;
            return i;
        }
    }
    if (count >= array.Length()) array.SetLength(array.Length() + (step > 0 ? step : 1));
    array[count] = pointer;
    return count++;
}

// Reading one key of a ds_map in a test: the real or the text stored there,
// with a marker (NaN or "<...>") when the map, the key or the kind is not there.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"

namespace dsmapvalues {

inline const DsMapEntry* FindKey(int32_t handle, const char* key) {
    CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return nullptr;
    ScriptValue k{};
    k.SetNewString(key);
    const DsMapEntry* e = map->Find(k);
    k.Free();
    return e;
}

inline double MapReal(int32_t handle, const char* key) {
    const DsMapEntry* e = FindKey(handle, key);
    return e && e->value.Kind() == kKindReal ? e->value.real : std::nan("");
}

inline std::string MapText(int32_t handle, const char* key) {
    if (!DsMap_Get(handle)) return "<no map>";
    const DsMapEntry* e = FindKey(handle, key);
    if (!e) return "<absent>";
    const char* text = e->value.GetStringText();
    return text ? text : "<not text>";
}

}  // namespace dsmapvalues

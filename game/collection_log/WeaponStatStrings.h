// The weapon figures of the collection log: five display texts per gun, by
// the gun's log number and the stat asked for.
#pragma once

#include <cstdint>

namespace collection_log {

inline constexpr int32_t kWeaponRows = 57;  // log numbers 0 to 56
inline constexpr int32_t kWeaponStats = 5;  // bullets, damage, reload, distance, speed

// The text of the gun with that log number for that stat; both in range.
const char* WeaponStatText(int32_t logNumber, int32_t stat);

}  // namespace collection_log

// Where a parked instance keeps its delta alarms: one variable per alarm.
#pragma once

#include "game/common/GameScript.h"

namespace pause_slots {

inline const VariableRefEntry* const kSavedAlarms[script::kDeltaAlarmCount] = {
    &game::var::pause_alarm0, &game::var::pause_alarm1, &game::var::pause_alarm2,  &game::var::pause_alarm3,
    &game::var::pause_alarm4, &game::var::pause_alarm5, &game::var::pause_alarm6,  &game::var::pause_alarm7,
    &game::var::pause_alarm8, &game::var::pause_alarm9, &game::var::pause_alarm10, &game::var::pause_alarm11};

}  // namespace pause_slots

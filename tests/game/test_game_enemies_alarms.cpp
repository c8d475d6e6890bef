// The enemy's alarms, its gun flash and speech bubble, and the attack start alarm.
#include <gtest/gtest.h>

#include "tests/game/EnemySupport.h"

namespace enemies_alarms {

}  // namespace enemies_alarms

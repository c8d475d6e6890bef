// The stone sign's movement and its page switch.
#include "game/common/GameScript.h"

// The main menu's drawing: its surfaces, the stone sign and the player stones.
#include "game/common/GameScript.h"

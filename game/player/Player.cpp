// o_Player's events: each runs one script of the player.
#include "game/common/GameScript.h"

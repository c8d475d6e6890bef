// o_MainMenuGenerator, the main menu's object: its events call its scripts.
#include "game/common/GameScript.h"

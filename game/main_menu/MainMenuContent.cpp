// The texts of the main menu's current page, written on the menu object.
#include "game/common/GameScript.h"

// The position of every entry on its page, by the platform's variant.
#include "game/common/GameScript.h"

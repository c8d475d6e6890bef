// The tournament boxes: one instance that times the drops of boxes in a
// tournament round.
#include "game/common/GameScript.h"

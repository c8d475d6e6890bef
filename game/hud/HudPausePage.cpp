// The pause page, the popup's content 0: in a run the players' columns, the
// banner and the gun cards; in a tournament the standings.
#include "game/hud/HudParts.h"

namespace hud {

void HudPausePage(CInstance*, CInstance*) {}

void PauseStandings(CInstance*, CInstance*) {}

}  // namespace hud

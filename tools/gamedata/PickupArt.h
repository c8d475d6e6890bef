// The pickups drawn as what they are, in the family style (plain colours, a
// darker rim, a pale edge round dark things): every item, gun, ability and
// artefact a player can carry, so that a player tells them apart by sight
// rather than by a code of letters.
#pragma once

#include <cstdint>

#include "tools/gamedata/Art.h"

// Whether pickup id `id` has a picture of its thing: items 0 to 76, guns 600
// to 656, abilities 800 to 813 and artefacts 1000 to 1074.
bool PickupArt_Has(int32_t id);
// Draws pickup `id` into `pic`, keeping its border pixel free: variant 0 the
// thing, 1 the same ringed in white, 2 its dark silhouette. False for an id
// without a picture.
bool PickupArt_Draw(Picture& pic, int32_t id, int32_t variant);

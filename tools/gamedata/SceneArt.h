// The placeholder pictures of the scenes' living decor: the main menu's
// fisher, pond creatures and water glints, the swamp's butterflies, logs
// and the columns by the boss arena's doors; and the results' views of the
// area a run ended in.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// "fisher": a grey heron-like bird on the bank holding a rod whose line
// bobs over the frames; "pond_frog" a frog rising out of the water and
// sinking back over the frames, "pond_fish" a fish leaping in an arc;
// "glint" a white glint on the water that swells and fades over the frames;
// "butterfly_RRGGBB" a butterfly in the colour, its wings beating over the
// frames; "log" a mossy log lying across the picture; "column" a stone column, "column_light" a soft light round its
// foot, "column_shadow" the dark shade it casts; "area_RRGGBB" a framed view
// into an area: a band of its bricks over a checkered floor, in the colour.
bool SceneArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for a kind
// that is not one of these.
bool SceneArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);

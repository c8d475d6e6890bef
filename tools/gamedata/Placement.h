// The check of the sprites against how the game's screens draw them
// (game/manifest/placements.tsv): origin and size for a picture placed by its
// corner, its centre or stretched, and a lettered word that fits its box.
#pragma once

#include <string>
#include <vector>

#include "tools/gamedata/Manifest.h"

// Every sprite of `sprites` that letters a word must fit it at its glyphs,
// and every sprite a row of `placements` names must agree with that row.
// Each failure is one line naming the sprite and the placement; a malformed
// placement row is a failure naming its row. True when nothing failed.
bool Placement_Check(const ManifestTable& sprites, const ManifestTable& placements,
                     std::vector<std::string>* failures);

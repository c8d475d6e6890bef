// The placeholder pictures of what a level shows for a player to tell apart:
// what an enemy carries over its head, what lies on the floor (a puddle to
// walk through, a skull to take, a chest, an egg about to burst) and what
// falls or flies at a player (a box, a spear).
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// The kinds: "carried_key" and "carried_coin" the marker over an enemy that
// carries an extra key or coin, the thing with a white "+" at its top right,
// bobbing a pixel over the frames; "puddle_RRGGBB_<N>" a flat see-through
// puddle in the colour, shape N of 1 to 3 (a round pool, a pool with a
// lobe, a pool with drops beside it), its glint moving over the frames;
// "goldskull" the tournament's golden skull; "countdown_RRGGBB" a ring in
// the colour that empties clockwise over the frames (full on frame 0);
// "eggbomb" a speckled egg with a fuse whose spark blinks over the frames;
// "crate" a wooden crate with a cross brace that splits over its last
// frames; "spear" a wooden shaft with a steel head pointing right, a glint
// running along the head over the frames.
bool LevelArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for a kind
// that is not one of these.
bool LevelArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);

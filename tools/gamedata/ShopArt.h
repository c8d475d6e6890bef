// The placeholder pictures of the shop's keepers, wares and furniture that a
// newcomer must read to get through a shop: the crow keeper in its poses, its
// wish bubble, an emptied gun stand, the floor plates, the counter, chairs, lamps, fan and ice.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// The kinds: "crow_<P>" the crow keeper, a black bird with a pale rim, a
// yellow beak and white eyes that shows on the shop's dark floor, in pose P
// (I idling, P preening with its head down, W amazed with wide eyes and a
// mark over it, G giving with its beak open); "wish_artefact" a white speech
// bubble with an artefact's gem in it that glints over the frames;
// "stand_empty" an emptied gun stand, a wooden rack with nothing on it;
// "plate_<d>" floor plate d (0 to 9) with its number, dim on frame 0 and lit
// on frame 1; "counter_top" the gun counter's planked top and "counter_front"
// its front board; "chair" a wooden chair, "chair_back" a chair's back and
// "chair_arms" its arms (a rail over the lower half) for a sitter between
// them; "belongings" a sack, a jar and books; "lamp_stand", "lamp_left" (on
// the left wall, its arm reaching right) and "lamp_right" an iron lamp with
// a warm bulb, "lamplight" its soft glow flickering over the frames,
// "lampshadow" a flat shadow round its foot; "puddle" the water under the ice; "fan" a
// standing fan whose blades turn over the frames; "iceblock" a solid block
// of ice and "ice_outline" the white rim round it, in the picture's lower part.
bool ShopArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for a kind
// that is not one of these.
bool ShopArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);

// The placeholder pictures drawn one style per family, so that a player tells
// apart what plays differently: heroes and the eagle as birds, enemy kinds by
// silhouette, walls in their area's palette, key caps, pickups and the logo.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// The kinds: "hero_<n>" hero n (0 duck, 1 platypus, 2 bluebird, 3 chicken,
// 4 parrot, 5 penguin, 6 seagull, 7 egg, 8 enigma, 9 slacker) as a bird of its
// own colour and marks, "hero_locked" a grey bird without eyes or marks, "hero_custom" a grey bird
// marked "?" (a mod's missing picture);
// "bird_crow" and "bird_penguin" the shop's crow and penguin;
// "eagle_stand", "eagle_fly", "eagle_talk" the guiding eagle; "foe_<NN>_<P>" an
// enemy of kind 00 to 28 (29 to 33 the pop-up ones) in pose P, each kind with a
// silhouette and hue of its own; "boss_<area>" an area's crowned boss;
// "riftboss_<P>", "teal_<P>" and "riftcrow_<P>" the rift's final boss, its
// small teal and its crow in pose P, facing left, the pose's letter in a
// corner; "swampboss_<P>" the swamp's boss in pose P, a crowned toad filling its box,
// "swampboss_flash" its pale hit flash; "bosspose_<area>_<P>" an area's boss
// in pose P with the pose's letter marked, "bosspose_<area>_flash" its white
// hit flash; "bosspart_RRGGBB" a boss's part or
// mark in the boss's colour on the plain enemy's shape (so a precise mask
// stays as it was); "wall_<area>" a brick wall and "crack_<area>"
// a breakable cracked block in the area's palette (swamp, graveyard,
// redforest, lake, dungeon, rift, shop); "button_<TEXT>" a round pad button
// lettered TEXT (key caps are drawn with the key pictures); "target" a bullseye on a post; "practice_<P>" the tutorial's practice target, a bullseye on a post filling a walking enemy's square, in pose P (W walking, H hit, D dying); "mouse" the tutorial board's mouse in the picture's lower two thirds; "coin" a spinning gold
// coin; "keypickup" a key with its bow and bit, hopping over its frames;
// "hero_locked_card" a locked hero's unlit card on player select; "heart" a beating heart; "chest" a chest whose
// lid lifts over its frames; "trapplate" a trap's holed steel plate and
// "spikes" its spikes growing out over the frames; "logo_<TEXT>" the title lettered TEXT (spaces as
// "_"), its letters dropping in over the first frames; "foot_RRGGBB" such a slab whose top two rows stay
// clear (what stands on it overlaps them); "slab_RRGGBB" an opaque
// stone slab in the colour with a rim; "mushroom_RRGGBB" a spotted toadstool
// and "statue_RRGGBB" a bird statue on a plinth, in the colour.
bool FamilyArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for another kind.
bool FamilyArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);
// What a lettered pad button of that size letters; false for the other kinds.
bool FamilyArt_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out);
// The kind "slab_RRGGBB" of the colour drawn over the whole picture.
void FamilyArt_DrawSlab(Picture& pic, uint32_t colour);

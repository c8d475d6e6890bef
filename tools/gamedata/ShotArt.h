// The placeholder pictures of the later guns' shots and what they leave:
// "bolt_<hue>" a streak led by its bright left end, "back_<hue>" the same
// turned round, "impact_<hue>" a burst of
// rays opening over its frames, "drop_<hue>" a round drop, "spark_<hue>" a
// spark (a plus, then a cross), "scratch_<hue>" three strokes on a wall,
// "arc_<hue>" a swing's crescent sweeping down over its frames, "spray_<hue>"
// drops spreading and thinning (light-cored pluses that shrink to single
// pixels, so the spray reads beside a muzzle flash), "grenade" a shell whose cap blinks on its fuse
// frames, "grenade_shadow" its shadow, small in flight (frame 0) and full on
// the ground (frame 1), "slug_<hue>" the plain bullet's round shot (its
// shape, and so its mask, the plain bullet's) with an orange rim round a
// bright core that flashes white on odd frames. Hues: red, orange, green,
// white, olive, yellow, gold, cyan, azure, steel, lime, ice, violet, teal,
// brown, blue, crimson, sky, frost, pearl, rust, pink, mint, purple, amber,
// magenta, sea, ember.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

bool ShotArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for a kind
// that is not one of these.
bool ShotArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);

// The placeholder pictures of the rift's boss room: its piles, the clods the
// boss tears from the floor, its violet goo, and the dark violet smoke,
// spikes, shards, bolts and vortex of the finale.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// "pile_<S>": a mound of rift earth at stage S (0 to 2), the later stages
// torn open with more of the rift's violet showing; "clod": a lump of rift
// earth; "goo": a blob of the boss's violet goo, "goo_puddle" a flat pool of
// it, "goo_bubble" a bubble that swells and pops over the frames;
// "dark_cloud", "dark_puff", "dark_smoke": dark violet smoke, denser to
// lighter; "dark_spike": a spike pointing right from its base at the left
// edge; "dark_shard": a splinter of black matter; "dark_bolt": a violet
// lightning bolt flickering over the frames; "dark_vortex": a spiral turning
// over the frames, "dark_collapse" the same shrinking to a point;
// "dark_mote": a small violet spark.
bool RiftArt_IsKind(const std::string& kind);
// Draws frame `frame` of `frames` of the kind into `pic`; false for a kind
// that is not one of these.
bool RiftArt_Draw(Picture& pic, const std::string& kind, int32_t frame, int32_t frames);

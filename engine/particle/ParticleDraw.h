// Drawing particle systems: the fourteen shape textures (and a plain white
// one) made from the built-in images, shapes the game data file replaces with
// embedded images, one system's particles as sprites, embedded images or
// built-in shape quads written straight into the vertex batch, and the depth
// queries with which rooms without layers interleave systems with instances.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/particle/ParticleSystem.h"

struct TexturePageEntry;

// The white texture's index follows the shapes' 0..13.
inline constexpr int32_t kParticleWhiteTexture = kParticleShapeCount;

// Makes the 15 textures: built-in images 1..14 for the shapes, then the white block.
void Particle_CreateShapeTextures();
// Deletes them (a slot freed meanwhile by the texture table's own shut-down is left alone).
void Particle_DeleteShapeTextures();
// The texture slot of shape 0..13 or of the white texture (14); -1 when not made.
int32_t Particle_ShapeTexture(int32_t index);

// After the embedded-image chunk: each shape whose name ("pt_shape_disk", ...)
// some embedded image's name contains is drawn from that image from now on.
void Particle_FindEmbeddedShapes();
// The embedded images are going away: every shape goes back to its built-in texture.
void Particle_ForgetEmbeddedShapes();
// The embedded image drawn for a shape, null when none.
TexturePageEntry* Particle_EmbeddedShape(int32_t shape);

// Draws the system's particles (sprites through the runner services' lookup);
// nothing for an index that names no system. The blend mode is normal afterwards.
void ParticleSystem_Draw(int32_t system);
// The layer pass: draws the system when it exists and draws automatically.
void ParticleSystem_DrawIfAutomatic(int32_t system);

// Rooms without layers: the largest depth among the automatically drawn
// systems, the largest below a depth, both -1e9 when there is none; and every
// such system within 0.01 of a depth, in index order.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// The start-up splash: one image fitted into the window with its aspect
// ratio kept, drawn as a textured fan through the runner's graphics. The
// image is the engine's own (kinds 1 and 4 of the game's display, or the
// header's splash flag) or the bundle's "splash.png". Main thread only.
#pragma once

#include <cstdint>

// Draws splash frame n (0 and up); a negative frame releases the bundle's
// image and its texture (the engine's own images are kept in the texture
// table, made anew by the next run's splash) and gives 1 when
// there was such a texture, else 0. Draws give 1 when something was drawn,
// 0 when there is no image. Every draw after the first sleeps 500 ms.
int32_t Splash_Draw(int32_t frame);

// The game's display kind (1..4, 0 when the loader gives none); kinds 1 and
// 4 choose the engine's image 16.
void Splash_SetDisplayKind(int32_t kind);

// How the splash makes, measures and frees its textures; the defaults are the
// texture table's. Tests install their own. Null members restore the defaults.
struct SplashTextures {
    int32_t (*fromBuiltin)(int32_t image) = nullptr;
    int32_t (*fromData)(const uint8_t* data, uint64_t size) = nullptr;
    bool (*size)(int32_t texture, int32_t* width, int32_t* height) = nullptr;
    void (*release)(int32_t texture) = nullptr;
};
void Splash_SetTextures(const SplashTextures& textures);
// Back to no cached image, no draws, kind 0 (tests; the cached engine images
// are forgotten, not freed, as the texture table owns them).
void Splash_Reset();
int32_t Splash_DrawCount();

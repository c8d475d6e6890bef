// The sprite table: sprite index to CSprite and name, with a name map for
// fast lookup, filled by the data file's SPRT reader and extended at run
// time. The draw walk, particles, physics and fonts stand on this module and
// call it directly.
#pragma once

#include <cstdint>

#include "engine/sprite/Sprite.h"

// Empties the table and makes room for count sprites (the start of the
// chunk's list); false when memory ran out.
bool Sprite_Reset(int32_t count);
// Puts the sprite into slot index (owned by the table from then on) under
// its own name, replacing whatever the slot held. Again after the sprite's
// name changed (its load), to enter the new name.
void Sprite_Put(int32_t index, CSprite* sprite);
CSprite* Sprite_Get(int32_t index);
bool Sprite_IsValid(int32_t index);
const char* Sprite_GetName(int32_t index);
// From the name map; -1 when absent.
int32_t Sprite_FindIndex(const char* name);
int32_t Sprite_Count();
int32_t Sprite_CountUsed();
// Appends an empty sprite named "__newsprite" and its index.
int32_t Sprite_New();
bool Sprite_Delete(int32_t index);

// Appends a sprite loaded from an image file (save area first, then the game
// bundle); keep alpha is the opposite of remove background. Its index, or -1
// (and no slot) when the file is missing or does not load. A name ending in
// ".zns", in any case, is a vector file (the frame count and flags are then
// the file's own). An http:// or https:// name appends an empty sprite at once and
// starts its download (engine/sprite/ImageDownloads.h), which fills it.
int32_t Sprite_Add(const char* fileName, int32_t frames, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t xOrigin, int32_t yOrigin);
// As Sprite_Add with remove background on, smooth off and the image's own alpha kept.
int32_t Sprite_AddAlpha(const char* fileName, int32_t frames, bool precise, bool preload, int32_t xOrigin,
                        int32_t yOrigin);
// Loads a file into a slot of the table (an empty slot gets a new sprite);
// 1 or 0 as the load succeeds, 0 for an index outside the table. The
// instances using the sprite are marked for a new bounding box. An http://
// or https:// name starts a download into the slot (an empty one gets an
// empty sprite) and gives 0: the load is done when it arrives.
int32_t Sprite_LoadFromFileOrURL(int32_t index, const char* fileName, int32_t frames, bool precise,
                                 bool removeBackground, bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin);
// Sprite_LoadFromFileOrURL with remove background on, smooth off and the image's own alpha kept.
int32_t Sprite_ReplaceAlpha(int32_t index, const char* fileName, int32_t frames, bool precise, bool preload,
                            int32_t xOrigin, int32_t yOrigin);
// The destination becomes a copy of the source (keeping its own name and
// index); false unless both name sprites.
bool Sprite_Assign(int32_t destination, int32_t source);
// Appends a copy "__newsprite<n>" that draws from textures of its own; -1
// when the index names no sprite.
int32_t Sprite_Duplicate(int32_t index);
// Every instance of the current room, active or deactivated, whose sprite or
// mask is the sprite gets a new bounding box before its next use.
void Sprite_MarkInstancesBBoxDirty(int32_t index);
// Start of every chunk pass: destroys every sprite, both arrays and the name map.
void Sprite_FreeAll();

// The sprite table: sprite index to CSprite (engine/sprite/Sprite.h) and
// name, with a name map for fast lookup, filled from the SPRT chunk and
// extended at run time.
#pragma once

#include <cstdint>

#include "engine/sprite/Sprite.h"

struct DataChunk;

bool Sprite_Load(DataChunk& chunk);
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
// Start of every chunk pass: destroys every sprite, both arrays and the name map.
void Sprite_FreeAll();

// The font table: font index to CFontTK and name, filled by the data file's
// FONT reader and extended at run time; its arrays grow five entries at a
// time. The text state below the runner reads it directly.
#pragma once

#include <cstdint>

#include "engine/font/Font.h"

// Start of every chunk pass: makes FreeType's library when there is none
// ("Error while initialising FreeType %d" on the output console when that
// fails; the load goes on), destroys every font and frees both arrays.
void Font_Init();
// Empties the table and makes room for count fonts (the chunk's list);
// false when memory ran out.
bool Font_Reset(int32_t count);
// Puts the font into slot index (owned by the table) with a copy of the
// name, replacing whatever the slot held.
void Font_Put(int32_t index, CFontTK* font, const char* name);
CFontTK* Font_Get(int32_t index);
bool Font_IsValid(int32_t index);
const char* Font_GetName(int32_t index);
int32_t Font_FindIndex(const char* name);  // lowest index with that exact name
int32_t Font_Count();
int32_t Font_CountUsed();
int32_t Font_Capacity();
// Appends an empty font named "__newfont" and its index.
int32_t Font_New();
bool Font_Delete(int32_t index);
void Font_Shutdown();

// The run-time fonts behind the font built-ins.
// A font made from the named font file (CFontTK::CreateFromFile), appended as
// "__newfont<n>"; its index (-1 when memory ran out). The anti-aliasing level
// comes from the font-file antialias switch.
int32_t Font_Add(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last,
                 int32_t antialias);
// Sprite fonts: frame i of the sprite stands for the i-th character of the
// map (UTF-8), or for code point first + i. Callers pass an existing sprite.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// False when the font index lies outside the table; else the slot's font (if
// any) is destroyed and the new sprite font takes the slot; true.
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* map, bool proportional, int32_t separation);

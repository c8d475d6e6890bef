// The images compiled into the engine (particle shapes, the legacy font image
// and two pictures): a block holding a count, then {byte size, offset from the
// start of the block} per image as 32-bit little-endian words, then the image
// data ("RAW " blocks or encoded images). Start-up records the block; textures
// made from its images keep pointing into it, so texture deletion must never
// free what lies inside it.
#pragma once

#include <cstdint>

// Records the block (null: no block) and the extent its images cover.
void BuiltinImage_Init(const uint8_t* block);
int32_t BuiltinImage_Count();
// The bytes of image index and their count; null (size 0) outside 0..count-1.
const uint8_t* BuiltinImage_Data(int32_t index, uint32_t* size);
// Whether the pointer lies inside the block's images.
bool BuiltinImage_Contains(const void* pointer);
// A texture slot made from image index through Texture_CreateFromImageData;
// an index outside the block passes no data (-1).
int32_t Texture_CreateFromBuiltinImage(int32_t index);

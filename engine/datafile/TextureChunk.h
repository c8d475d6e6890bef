// The texture chunks: TXTR holds the texture pages as compressed images, TPAG
// the page rectangles that sprites, backgrounds and fonts refer to. Loading
// makes one texture per page and rewrites each rectangle's page number into
// the id of the texture made for that page.
#pragma once

#include <cstdint>

#include "engine/datafile/DataReader.h"

// A page as the file gives it. The image data is left compressed; the graphics
// layer decodes and uploads it when it makes the texture.
struct TexturePage {
    uint32_t flags;
    uint32_t extra;            // major version above 1 only
    const uint8_t* data;       // the image bytes in the file image, or null
    uint64_t dataOffset;       // file offset of the image, 0 for none
    uint64_t dataLimit;        // bytes from the data to the end of the chunk
    int32_t textureId;
};

// Makes a texture from compressed image data (data, bytes available, 0, flags);
// returns its id, or -1. Until the graphics layer installs one, page i gets id i.
using TextureCreateFn = int32_t (*)(const uint8_t* data, uint64_t length, int32_t zero, uint32_t flags);
// Marks a texture with flag 0x10 and the extra value.
using TextureMarkFn = void (*)(int32_t textureId, uint32_t extra);
// Replaces the page numbers of the texture groups by texture ids.
using TextureGroupRemapFn = void (*)();
void Texture_SetHooks(TextureCreateFn create, TextureMarkFn mark, TextureGroupRemapFn remapGroups);

// The page texture table (one texture id per page), kept for the texture groups.
int32_t Texture_PageCount();
const TexturePage* Texture_Page(int32_t i);

// Offsets of the TexturePageEntry fields inside a TPAG record.
inline constexpr uint32_t kTpagRecordPageOffset = 20;
inline constexpr uint32_t kTpagRecordMinSize = 22;

// The TXTR loader; false only for a corrupt chunk.
bool Texture_LoadChunk(DataChunk& chunk);
// The TPAG loader: checks the list and keeps it for the texture step.
bool TexturePageList_Load(DataChunk& chunk);
void Texture_FreePages();

// Whether bytes look like a PNG file (signature and IHDR), with its size.
bool Texture_PngSize(const uint8_t* data, uint64_t length, uint32_t* width, uint32_t* height);

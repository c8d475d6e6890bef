// Texture groups (the TGIN section of the game data file) and embedded images
// (EMBI): which texture pages, sprites, skeleton sprites, fonts and tilesets
// belong together, and named page entries that particle shapes use.
//
// The loaders read from the loaded data file image, whose bytes outlive the
// records: names and id lists point into it. Every offset the file holds is
// a distance from byte 0 of the image and is checked against the image before
// use; counts are checked against the bytes that must hold them. A failing
// load leaves no records and returns false with a description in `error`.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct TexturePageEntry;

// A chunk of the loaded image: [offset, offset + length) inside [0, imageSize).
struct DataFileSection {
    uint8_t* image;
    uint64_t imageSize;
    uint64_t offset;
    uint64_t length;
};

struct TextureGroup {
    const char* name;              // in the data file; null when the file names none
    int32_t textureCount;          // the file's ids, then the skeleton sprites' atlas pages
    int32_t fileTextureCount;      // how many of them the file lists
    int32_t spriteCount;
    int32_t skeletonCount;
    int32_t fontCount;
    int32_t tilesetCount;
    int32_t* textures;             // owned: texture slot ids once mapped
    const uint8_t* fileTextures;   // the file's texture list (page numbers), little-endian 32-bit
    const uint8_t* sprites;        // id lists in the data file, little-endian 32-bit
    const uint8_t* skeletons;
    const uint8_t* fonts;
    const uint8_t* tilesets;
};

// Entry i of an id list of a group (the lists above).
int32_t TextureGroup_ListId(const uint8_t* list, int32_t i);

// Skeleton sprites contribute their atlas pages to their groups' textures.
// Until the sprite module installs a source, they have none.
struct SkeletonAtlasSource {
    int32_t (*pageCount)(int32_t sprite);
    int32_t (*pageSlot)(int32_t sprite, int32_t page);
};
void TextureGroup_SetAtlasSource(const SkeletonAtlasSource* source);  // null: none
// The installed source (both members null when none). A negative page count
// means the sprite has no skeleton.
const SkeletonAtlasSource& TextureGroup_AtlasSource();

// Reads a TGIN chunk (versions 0 and 1), replacing the groups held.
bool TextureGroup_Load(const DataFileSection& chunk, char* error, size_t errorSize);
// Gives every group's file ids (page numbers) the slot of their page: pageSlot
// for ids 0 .. pageCount - 1; other ids are kept as the file gives them.
// Repeatable: it always starts from the file's ids.
void TextureGroup_MapIds(int32_t pageCount, int32_t (*pageSlot)(int32_t page));
void TextureGroup_FreeAll();
int32_t TextureGroup_Count();
TextureGroup* TextureGroup_Get(int32_t index);
TextureGroup* TextureGroup_FindByName(const char* name);
TextureGroup* TextureGroup_FindByTexture(int32_t slot);
// The name of the first group holding the slot, or null (the texture
// unpack and flush lines).
const char* TextureGroup_NameOfTexture(int32_t slot);

struct EmbeddedImage {
    const char* name;               // in the data file; null when none
    TexturePageEntry* entry;        // in the data file; null when none
};

// Reads an EMBI chunk (version 1 only), replacing the images held.
bool EmbeddedImage_Load(const DataFileSection& chunk, char* error, size_t errorSize);
void EmbeddedImage_FreeAll();
int32_t EmbeddedImage_Count();
const EmbeddedImage* EmbeddedImage_Get(int32_t index);
// The entry of the image named exactly `name`, or with partial of the first
// whose name contains it; null when none matches.
TexturePageEntry* EmbeddedImage_Find(const char* name, bool partial);

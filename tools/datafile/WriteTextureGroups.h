// Texture groups (TGIN) and embedded images (EMBI) for the writer: chunk
// sources to add to GameDescription::extraChunks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/datafile/GameDescription.h"

struct TextureGroupDesc {
    std::optional<std::string> name;   // none: reference 0
    std::vector<std::string> textures; // texture page names (kind "texture")
    std::vector<int32_t> textureIds;   // raw ids written after the named pages
    std::vector<int32_t> sprites;
    std::vector<int32_t> skeletonSprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

struct EmbeddedImageDesc {
    std::optional<std::string> name;   // none: reference 0
    std::string region;                // a texture region name; empty: offset 0
};

// TGIN: version, count, then count offsets to group records of six offsets
// (name, then the texture, sprite, skeleton sprite, font and tileset lists).
ChunkSource TextureGroupsChunk(std::vector<TextureGroupDesc> groups, uint32_t version = 1);
// EMBI: version, count, then count pairs {name, page entry}.
ChunkSource EmbeddedImagesChunk(std::vector<EmbeddedImageDesc> images, uint32_t version = 1);

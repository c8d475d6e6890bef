// The data-file side of texture groups (TGIN) and embedded images (EMBI):
// their chunk loaders, and the step that turns the groups' page numbers into
// texture slots once the pages are textures.
#pragma once

#include "engine/datafile/DataReader.h"

// Registers the TGIN and EMBI loaders (with resets that drop what they read)
// and names textures by their group in the texture debug lines.
void TextureGroups_RegisterChunks();
bool TextureGroup_LoadChunk(DataChunk& chunk);
bool EmbeddedImage_LoadChunk(DataChunk& chunk);
// The texture loader's group hook: page numbers below the page count become
// the ids of the textures made for those pages.
void TextureGroup_MapTextureIds();

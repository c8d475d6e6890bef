// Texture group and embedded image chunks.
#include "engine/datafile/TextureGroupChunks.h"

#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/particle/ParticleDraw.h"

namespace {

DataFileSection SectionOf(const DataChunk& chunk) {
    return {chunk.file.Image(), chunk.file.ImageSize(), chunk.offset, chunk.length};
}

int32_t PageTexture(int32_t page) {
    const TexturePage* p = Texture_Page(page);
    return p ? p->textureId : -1;
}

// The particle shapes drawn from embedded images point into what goes here.
void EmbeddedImage_Release() {
    Particle_ForgetEmbeddedShapes();
    EmbeddedImage_FreeAll();
}

}  // namespace

bool TextureGroup_LoadChunk(DataChunk& chunk) {
    char error[192];
    if (!TextureGroup_Load(SectionOf(chunk), error, sizeof error)) return chunk.data.Fail("%s", error);
    return true;
}

bool EmbeddedImage_LoadChunk(DataChunk& chunk) {
    char error[192];
    if (!EmbeddedImage_Load(SectionOf(chunk), error, sizeof error)) return chunk.data.Fail("%s", error);
    Particle_FindEmbeddedShapes();
    return true;
}

void TextureGroup_MapTextureIds() { TextureGroup_MapIds(Texture_PageCount(), PageTexture); }

void TextureGroups_RegisterChunks() {
    DataFile_RegisterChunk("TGIN", TextureGroup_LoadChunk, TextureGroup_FreeAll);
    DataFile_RegisterChunk("EMBI", EmbeddedImage_LoadChunk, EmbeddedImage_Release);
    // The texture unpack and flush lines name the group of a texture.
    Texture_SetGroupNameHook(TextureGroup_NameOfTexture);
}

// The SPRT chunk's reader: each record is read by CSprite::LoadFromChunk into
// the sprite module's table.
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/sprite/SpriteTable.h"

bool Sprite_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "sprite list", Sprite_Reset, [&chunk](int32_t i, uint64_t entry) {
        CSprite* s = new CSprite();
        Sprite_Put(i, s);
        SpriteChunkSource source;
        source.image = chunk.file.Image();
        source.size = chunk.file.ImageSize();
        source.version2 = GameData_MajorAbove1();
        if (!s->LoadFromChunk(source, entry)) return chunk.file.Fail("%s", source.error);
        // Again, now that the sprite has its name.
        Sprite_Put(i, s);
        return true;
    });
}

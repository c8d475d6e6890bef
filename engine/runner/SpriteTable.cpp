// The sprite table; each record is read by CSprite::LoadFromChunk.
#include "engine/runner/SpriteTable.h"

#include <cstring>

#include "engine/platform/ProbeHashMap.h"
#include "engine/runner/GameHeader.h"
#include "engine/runner/ResourceTables.h"

namespace {

ResourceTable<CSprite> g_sprites("sprite");
// Keys point at the table's name copies, which live as long as the entries.
StringHash<int32_t> g_spriteNames;

void EnterName(int32_t index) {
    const char* name = g_sprites.NameOf(index);
    CSprite* s = g_sprites.Get(index);
    if (s) {
        s->index = index;
        s->name = name;
    }
    if (name) g_spriteNames.Insert(name, index);
}

// Takes the slot's name out of the map before the slot is emptied. When the
// map pointed at this slot and another sprite has the same name, that sprite
// (the highest index, as loading leaves it) takes its place.
void RemoveName(int32_t index) {
    const char* name = g_sprites.NameOf(index);
    if (!name) return;
    const auto* slot = g_spriteNames.Find(name);
    if (!slot || slot->value != index) return;
    g_spriteNames.Remove(name);
    for (int32_t i = g_sprites.Count() - 1; i >= 0; --i) {
        const char* other = g_sprites.NameOf(i);
        if (i != index && g_sprites.Get(i) && other && std::strcmp(other, name) == 0) {
            g_spriteNames.Insert(other, i);
            break;
        }
    }
}

}  // namespace

bool Sprite_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "sprite list",
        [](int32_t count) {
            g_spriteNames.Free();
            g_sprites.FreeAll();
            return g_sprites.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            CSprite* s = new CSprite();
            g_sprites.Set(i, s, nullptr);
            SpriteChunkSource source;
            source.image = chunk.file.Image();
            source.size = chunk.file.ImageSize();
            source.version2 = GameData_MajorAbove1();
            if (!s->LoadFromChunk(source, entry)) return chunk.file.Fail("%s", source.error);
            g_sprites.SetName(i, s->name);
            EnterName(i);
            return true;
        });
}

CSprite* Sprite_Get(int32_t index) { return g_sprites.Get(index); }
bool Sprite_IsValid(int32_t index) { return g_sprites.IsValid(index); }
const char* Sprite_GetName(int32_t index) { return g_sprites.GetName(index); }
int32_t Sprite_Count() { return g_sprites.Count(); }
int32_t Sprite_CountUsed() { return g_sprites.CountUsed(); }

int32_t Sprite_FindIndex(const char* name) {
    if (!name) return -1;
    const auto* slot = g_spriteNames.Find(name);
    return slot ? slot->value : -1;
}

int32_t Sprite_New() {
    const int32_t index = g_sprites.Append(new CSprite());
    if (index >= 0) EnterName(index);
    return index;
}

bool Sprite_Delete(int32_t index) {
    if (!g_sprites.IsValid(index)) return false;
    RemoveName(index);
    return g_sprites.Delete(index);
}

void Sprite_FreeAll() {
    g_spriteNames.Free();
    g_sprites.FreeAll();
}

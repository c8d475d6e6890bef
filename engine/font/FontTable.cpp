// The font table and the run-time fonts behind the font built-ins.
#include "engine/font/FontTable.h"

#include <cstdio>

#include "engine/code/Console.h"
#include "engine/code/ResourceTable.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Keeps the fonts in one table shared by the whole file and builds new ones from font files or
// sprites at run time. Most of the short Font_ functions pass straight through to that table. The
// run-time functions first build a font, then append it or put it into an existing slot through
// ReplaceWith, after which the table owns it. Font_Init and Font_Reset empty the table, so they
// must come before the Font_Put calls of a load.
constexpr int32_t kFontGrowStep = 5;
ResourceTable<CFontTK> g_fonts("font", kFontGrowStep);

}  // namespace

// The old fonts are destroyed before the new size is set, so they are gone even when this returns
// false.
bool Font_Reset(int32_t count) {
    g_fonts.FreeAll();
    return g_fonts.SetCount(count);
}
void Font_Put(int32_t index, CFontTK* font, const char* name) { g_fonts.Set(index, font, name); }
void Font_Init() {
    // Made once for the run; a failure leaves font files unopened and the load goes on.
    if (const int32_t error = FreeType_Init()) Console_Output()->Output("Error while initialising FreeType %d\n", error);
    g_fonts.FreeAll();
}
// Ask again for each use: a pointer kept across Font_Delete or a replacement would point at a
// destroyed font.
CFontTK* Font_Get(int32_t index) { return g_fonts.Get(index); }
bool Font_IsValid(int32_t index) { return g_fonts.IsValid(index); }
const char* Font_GetName(int32_t index) { return g_fonts.GetName(index); }
int32_t Font_FindIndex(const char* name) { return g_fonts.FindFirst(name); }
int32_t Font_Count() { return g_fonts.Count(); }
int32_t Font_CountUsed() { return g_fonts.CountUsed(); }
int32_t Font_Capacity() { return g_fonts.Capacity(); }
int32_t Font_New() { return g_fonts.Append(new CFontTK()); }
bool Font_Delete(int32_t index) { return g_fonts.Delete(index); }
void Font_Shutdown() { g_fonts.FreeAll(); }

// ---- run-time fonts ----

namespace {

// Appends a new font, or null when memory ran out.
int32_t AppendFont(CFontTK* f) { return f ? g_fonts.Append(f) : -1; }

// A sprite font over code points first, first + 1, ... one per frame.
CFontTK* SpriteFontFrom(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    CFontTK* f = new CFontTK();
    if (!f) return nullptr;
    const CSprite* s = Sprite_Get(sprite);
    const int32_t frames = s && s->frameCount > 0 ? s->frameCount : 0;
    // Without frames or memory codes stays null, and the font is still made, with a count of 0.
    auto* codes = frames > 0 ? static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(frames), false)) : nullptr;
    // First 65 with three frames gives 65, 66, 67. The sum is unsigned so that a huge first wraps
    // instead of overflowing a signed integer.
    for (int32_t i = 0; codes && i < frames; ++i) codes[i] = static_cast<int32_t>(uint32_t(first) + uint32_t(i));
    f->CreateFromSpriteCodes(sprite, codes, codes ? frames : 0, proportional, separation);
    MM_FREE(codes);
    return f;
}

CFontTK* SpriteFontOf(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    CFontTK* f = new CFontTK();
    if (f) f->CreateFromSprite(sprite, map ? map : "", proportional, separation);
    return f;
}

// Takes over made in every case: it ends in the slot or is deleted here, so callers must not use
// it after a false result. A null made leaves the slot as it was.
bool ReplaceWith(int32_t font, CFontTK* made) {
    if (font < 0 || font >= g_fonts.Count()) {
        delete made;
        return false;
    }
    if (!made) return false;
    if (g_fonts.Get(font)) {
        // A filled slot keeps its name across the swap; an empty slot 7 gets "__newfont7".
        g_fonts.Set(font, made, g_fonts.NameOf(font));
    } else {
        char name[48];
        std::snprintf(name, sizeof name, "__newfont%d", font);
        g_fonts.Set(font, made, name);
    }
    return true;
}

}  // namespace

int32_t Font_Add(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last, int32_t) {
    CFontTK* f = new CFontTK();
    if (!f) return -1;
    f->CreateFromFile(name ? name : "", size, bold, italic, first, last);
    return AppendFont(f);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return AppendFont(SpriteFontFrom(sprite, first, proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    return AppendFont(SpriteFontOf(sprite, map, proportional, separation));
}

bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // Tested before the call below so that no font is built for a bad index.
    if (font < 0 || font >= g_fonts.Count()) return false;
    return ReplaceWith(font, SpriteFontFrom(sprite, first, proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* map, bool proportional, int32_t separation) {
    if (font < 0 || font >= g_fonts.Count()) return false;
    return ReplaceWith(font, SpriteFontOf(sprite, map, proportional, separation));
}

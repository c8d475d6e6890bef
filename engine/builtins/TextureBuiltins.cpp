// The surface, texture and texture-coordinate built-ins, and the surface draws.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHooks.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/VariableServices.h"

ScriptValue* Graphics_ResultRow(ScriptValue& result, int32_t count) {
    // Whatever result held is released before its kind and array pointer are overwritten.
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // GrowTo takes the last index, so a count of 8 asks for 0 to 7. With a count of 0 or less the
    // script still gets an array, but an empty one, and the null return tells the caller to write
    // nothing.
    if (!result.arr || count <= 0 || !ScriptArray_GrowTo(result.arr, 0, count - 1)) return nullptr;
    return result.arr->rows[0].values;
}

// Fills the row entry by entry: a non-null text wins, otherwise the number at the same index is
// used. With texts {"a", null} and numbers {0, 5} the script sees "a" and 5. Both arrays are
// indexed up to n - 1, but texts itself may be null.
void Graphics_ReturnMixedArray(ScriptValue& result, int32_t n, const double* numbers, const char* const* texts) {
    ScriptValue* row = Graphics_ResultRow(result, n);
    if (!row) return;
    for (int32_t i = 0; i < n; ++i) {
        if (texts && texts[i])
            row[i].SetString(texts[i]);
        else
            row[i].SetReal(numbers[i]);
    }
}

// The numbers-only form; with no text table, each entry becomes a real.
void Graphics_ReturnArray(ScriptValue& result, int32_t n, const double* numbers) {
    Graphics_ReturnMixedArray(result, n, numbers, nullptr);
}

namespace {

using Args = ScriptValue*;
// Gives each handler the signature the tables expect and puts result, self and args in scope by
// name. It is undefined again once the last handler is written.
#define TEX_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args)

// All three colour bytes at full, used as the tint by the forms that take no colour from the
// script.
constexpr uint32_t kWhite = 0xFFFFFF;
// Checked by surface_resize only; saving uses Texture_MaxSize instead.
constexpr int32_t kMaxSurfaceSide = 8192;
constexpr const char* kNoSurface = "Trying to use non-existing surface.";
constexpr const char* kNoSpriteTexture = "Trying to get texture from non-existing sprite.";
constexpr const char* kNoBackgroundTexture = "Trying to get texture from non-existing background.";
constexpr const char* kNoFontTexture = "trying to get texture from non-existing font";

float F(Args args, int n) { return Arg_GetFloat(args, n); }
int32_t I(Args args, int n) { return Arg_GetInt32(args, n); }
// Colours are read as signed integers and reinterpreted, which keeps the bit pattern: -1 becomes
// 0xFFFFFFFF.
uint32_t C(Args args, int n) { return static_cast<uint32_t>(Arg_GetInt32(args, n)); }

// A texture value as scripts hold it: a pointer value carrying the number.
void SetTextureValue(ScriptValue& result, int64_t value) {
    // Going through intptr_t keeps the sign when the number is widened to pointer size, so a
    // negative value can be read back as the same negative number.
    result.SetPtr(reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

// A surface debug line, on the debug console and, with a remote debugger, in
// its log: only for the later data format and unless output is quiet (the
// data file's header byte is 0 only for a game run for debugging).
__attribute__((format(printf, 1, 2))) void SurfaceDebugLine(const char* format, ...) {
    if (Version2Mode == 0 || HeaderDebugByte != 0) return;
    // vsnprintf cuts a longer line at 511 characters and still ends it with a zero byte.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    Console_Debug()->Output("%s\n", line);
    const TransitionHooks& hooks = Runner_TransitionHooks();
    // The hook is optional and is null when nothing listens.
    if (hooks.debuggerOutput) hooks.debuggerOutput(line);
}

// ---------------------------------------------------------------------------
// Texture coordinates

// The eight numbers of a page entry on its page (four for fonts); the
// whole-texture default when the page has no size to divide by.
void ReturnUVs(ScriptValue& result, const TexturePageEntry* entry, int32_t count) {
    // Left, top, right, bottom, then the x and y offsets, then the kept share of the full width
    // and height. The defaults cover the whole texture with no offset and nothing trimmed. A count
    // of 4 returns the rectangle alone.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TextureSlot* slot = entry ? Texture_GetSlot(entry->texture) : nullptr;
    // The page size is the divisor below, so an unknown or empty slot keeps the defaults.
    if (slot && slot->width > 0 && slot->height > 0) {
        const float pageW = static_cast<float>(slot->width);
        const float pageH = static_cast<float>(slot->height);
        // On a 1024 by 512 page, an entry at (256, 128) with a target size of 128 by 64 gives
        // 0.25, 0.25, 0.375, 0.375.
        uvs[0] = static_cast<float>(entry->x) / pageW;
        uvs[1] = static_cast<float>(entry->y) / pageH;
        uvs[2] = static_cast<float>(entry->x + entry->targetWidth) / pageW;
        uvs[3] = static_cast<float>(entry->y + entry->targetHeight) / pageH;
        // The offsets stay in the entry's own units and are not divided by the page size.
        uvs[4] = entry->xOffset;
        uvs[5] = entry->yOffset;
        // A 48 wide entry cut from a 64 wide image gives 0.75. A full size of 0 gives 1 and avoids
        // the division.
        uvs[6] = entry->fullWidth > 0 ? double(entry->width) / double(entry->fullWidth) : 1.0;
        uvs[7] = entry->fullHeight > 0 ? double(entry->height) / double(entry->fullHeight) : 1.0;
    }
    Graphics_ReturnArray(result, count, uvs);
}

// The frame named by argument 1: a negative one is the calling instance's
// current frame; either is wrapped into the frame count.
int32_t SpriteFrame(const CSprite& sprite, CInstance* self, Args args) {
    int64_t frame = I(args, 1);
    // floor, unlike a plain cast, rounds an index of -0.5 down to -1, which the wrap below turns
    // into the last frame. A caller that is not a game instance has no image index, so frame 0 is
    // used.
    if (frame < 0) frame = Instance_IsGame(self) ? static_cast<int64_t>(std::floor(self->GetImageIndex())) : 0;
    const int64_t count = sprite.frameCount;
    // Must come before the remainder, which is undefined for a divisor of 0.
    if (count <= 0) return 0;
    frame %= count;
    // The remainder keeps the sign of its left side. With 4 frames, 5 gives 1 directly, while -1
    // stays -1 and needs the 4 added to become 3.
    if (frame < 0) frame += count;
    return static_cast<int32_t>(frame);
}

// Answers for bitmap sprites only; both error paths return without touching result. A sprite
// without page entries is not an error: it passes a null entry on and gets the whole-texture
// defaults.
TEX_BUILTIN(F_SpriteGetUVs) {
    CSprite* sprite = Sprite_Get(I(args, 0));
    if (!sprite) {
        Error_Report(kNoSpriteTexture, false);
        return;
    }
    if (sprite->kind != kSpriteKindBitmap) {
        Error_Report("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    const TexturePageEntry* entry =
        sprite->frameEntryCount > 0 ? sprite->GetFrameEntry(SpriteFrame(*sprite, self, args)) : nullptr;
    ReturnUVs(result, entry, 8);
}

// Refuses vector and skeleton sprites, and for those sets -1, whereas a missing sprite leaves
// result alone.
TEX_BUILTIN(F_SpriteGetTexture) {
    CSprite* sprite = Sprite_Get(I(args, 0));
    if (!sprite) {
        Error_Report(kNoSpriteTexture, false);
        return;
    }
    if (sprite->kind == kSpriteKindVector || sprite->kind == kSpriteKindSkeleton) {
        Error_Report(sprite->kind == kSpriteKindVector ? "sprite_get_texture: not supported for vector sprites"
                                                       : "sprite_get_texture: not supported for skeleton based sprites",
                     false);
        result.SetReal(-1);
        return;
    }
    const int32_t frame = SpriteFrame(*sprite, self, args);
    // A page entry is preferred, because its value lets texture_get_uvs find the entry's rectangle
    // again. Sprites without entries hand out the texture of the frame itself.
    if (sprite->frameEntryCount > 0)
        SetTextureValue(result, TextureValue_Of(sprite->GetFrameEntry(frame)));
    else
        SetTextureValue(result, sprite->GetTexture(frame));
}

// Shared lookup for the two background functions. The index is validated before the table is read,
// and null means the error has already been reported, so callers simply return.
BackgroundImage* TextureBackground(Args args) {
    const int32_t index = I(args, 0);
    if (!Background_IsValid(index)) {
        Error_Report(kNoBackgroundTexture, false);
        return nullptr;
    }
    return Background_Get(index);
}

TEX_BUILTIN(F_BackgroundGetUVs) {
    if (BackgroundImage* background = TextureBackground(args)) ReturnUVs(result, background->page, 8);
}

TEX_BUILTIN(F_BackgroundGetTexture) {
    BackgroundImage* background = TextureBackground(args);
    if (!background) return;
    // Same choice as for sprites: the page entry if there is one, else the background's own
    // texture.
    if (background->page)
        SetTextureValue(result, TextureValue_Of(background->page));
    else
        SetTextureValue(result, background->GetTexture());
}

// The font counterpart of TextureBackground, with the same contract: null means already reported.
CFontTK* TextureFont(Args args) {
    const int32_t index = I(args, 0);
    if (!Font_IsValid(index)) {
        Error_Report(kNoFontTexture, false);
        return nullptr;
    }
    return Font_Get(index);
}

TEX_BUILTIN(F_FontGetUVs) {
    // Fonts return four numbers, the rectangle without offsets or trim shares.
    if (CFontTK* font = TextureFont(args)) ReturnUVs(result, font->page, 4);
}

TEX_BUILTIN(F_FontGetTexture) {
    if (CFontTK* font = TextureFont(args)) SetTextureValue(result, TextureValue_Of(font->page));
}

// ---------------------------------------------------------------------------
// Textures

// A texture argument as a slot id; values that cannot be one give -2 (no slot).
int32_t TextureSlotArg(Args args, int n) {
    const int64_t value = static_cast<int64_t>(Arg_GetPtr(args, n));
    // The range test comes before the narrowing cast; otherwise 4294967297 would be cut down to 1
    // and name a real slot. -1 is let through unchanged.
    if (value < -1 || value > INT32_MAX) return -2;
    return static_cast<int32_t>(value);
}

TEX_BUILTIN(F_TextureExists) { result.SetReal(Texture_Exists(TextureSlotArg(args, 0)) ? 1.0 : 0.0); }

TEX_BUILTIN(F_TextureGetWidth) {
    const int32_t slot = TextureSlotArg(args, 0);
    // A texture that does not exist answers 1, the same extent as the whole-texture default of
    // ReturnUVs.
    result.SetReal(Texture_Exists(slot) ? Texture_GetUVWidth(slot) : 1.0);
}

TEX_BUILTIN(F_TextureGetHeight) {
    const int32_t slot = TextureSlotArg(args, 0);
    result.SetReal(Texture_Exists(slot) ? Texture_GetUVHeight(slot) : 1.0);
}

TEX_BUILTIN(F_TextureGetUVs) {
    // Only a page entry the engine handed out and still holds has its own
    // rectangle; slot ids and anything else cover the whole texture.
    ReturnUVs(result, TextureValue_Entry(static_cast<int64_t>(Arg_GetPtr(args, 0))), 8);
}

TEX_BUILTIN(F_TextureGlobalScale) {
    const int32_t scale = I(args, 0);
    // A power of two has a single bit set, so clearing the lowest set bit leaves 0: 8 & 7 is 0,
    // while 6 & 5 is 4 and is refused. The sign test is needed as well, because 0 & -1 is also 0.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Runtime("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    g_TextureGlobalScale = scale;
}

// Accepted so that scripts calling it run, but it does nothing; the same goes for
// texture_set_priority.
TEX_BUILTIN(F_TexturePreload) {}
TEX_BUILTIN(F_TextureSetPriority) {}
// The argument is not read; the only effect is that the pending batch is flushed.
TEX_BUILTIN(F_TextureSetBlending) { Batch_Flush(); }
TEX_BUILTIN(F_TextureSetInterpolation) { Texture_SetInterpolation(Arg_GetBool(args, 0)); }
TEX_BUILTIN(F_TextureSetInterpolationExt) { Texture_SetInterpolationExt(I(args, 0), Arg_GetBool(args, 1)); }
TEX_BUILTIN(F_TextureSetRepeat) { Texture_SetRepeat(Arg_GetBool(args, 0)); }
TEX_BUILTIN(F_TextureSetRepeatExt) { Texture_SetRepeatExt(I(args, 0), Arg_GetBool(args, 1)); }

// ---------------------------------------------------------------------------
// Surfaces

void CreatedLine(int32_t width, int32_t height, int32_t id) {
    // Shared by both create functions so that their debug lines read the same.
    SurfaceDebugLine("Create %ix%i surface (id %i)", width, height, id);
}

TEX_BUILTIN(F_SurfaceCreate) {
    const int32_t width = I(args, 0), height = I(args, 1);
    // Tested before the create call, so a zero side ends in an error and an id of -1.
    if (width == 0 || height == 0) {
        Error_Runtime("Can't create a surface with either a width or height of 0");
        result.SetReal(-1);
        return;
    }
    const int32_t id = Surface_Create(width, height, -1);
    result.SetReal(id);
    // A negative id is still returned to the script, but nothing is logged for it.
    if (id >= 0) CreatedLine(width, height, id);
}

// Always fails: it reports the error and returns -1 without reading its arguments.
TEX_BUILTIN(F_SurfaceCreateExt) {
    Error_Report("surface_create_ext() not supported", false);
    result.SetReal(-1);
}

TEX_BUILTIN(F_SurfaceCreateSpecial) {
    const int32_t width = I(args, 0), height = I(args, 1);
    if (width == 0 || height == 0) {
        Error_Runtime("Can't create a surface with either a width or height of 0");
        result.SetReal(-1);
        return;
    }
    // Argument 2 is handed on as it is; otherwise this follows the same steps as surface_create.
    const int32_t id = Surface_CreateSpecial(width, height, -1, I(args, 2));
    result.SetReal(id);
    if (id >= 0) CreatedLine(width, height, id);
}

TEX_BUILTIN(F_SurfaceResize) {
    const int32_t id = I(args, 0), width = I(args, 1), height = I(args, 2);
    // Both sides must lie in 1 to 8192, and this is checked ahead of the application surface
    // branch so that a bad size is never stored for later.
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        Error_Report("Invalid surface dimensions", false);
        return;
    }
    // Returns 1 although nothing has been resized yet, so a size query straight after may still
    // give the old size. A second call before the resize is picked up overwrites the first.
    if (id == Surface_GetApplicationSurface()) {
        // The frame draw resizes the application surface at its next start.
        RunCommon& common = Runner_Common();
        common.applicationSurfaceResizeWidth = width;
        common.applicationSurfaceResizeHeight = height;
        common.applicationSurfaceResizePending = true;
        result.SetReal(1);
        return;
    }
    if (!Surface_Exists(id)) {
        Error_Report("Surface does not exist", false);
        return;
    }
    // If the resize fails, result is left as it was and no line is logged.
    if (!Surface_Resize(id, width, height)) return;
    result.SetReal(1);
    SurfaceDebugLine("Resize surface to %ix%i (id %i)", width, height, id);
}

TEX_BUILTIN(F_SurfaceFree) {
    const int32_t id = I(args, 0);
    // Negative ids, such as the -1 of a failed create, are ignored without a message.
    if (id < 0) return;
    // A surface still on the target stack would be drawn to, or returned to, after it was gone, so
    // freeing it is refused until the script resets the target.
    if (Surface_IsOnStack(id)) {
        Error_ShowMessage(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface "
            "stack.",
            false);
        return;
    }
    Surface_Free(id, false);
    SurfaceDebugLine("Free surface (id %i)", id);
}

TEX_BUILTIN(F_SurfaceExists) { result.SetReal(Surface_Exists(I(args, 0)) ? 1.0 : 0.0); }
TEX_BUILTIN(F_SurfaceGetWidth) { result.SetReal(Surface_GetWidth(I(args, 0))); }
TEX_BUILTIN(F_SurfaceGetHeight) { result.SetReal(Surface_GetHeight(I(args, 0))); }
TEX_BUILTIN(F_SurfaceGetTexture) { SetTextureValue(result, Surface_GetTexture(I(args, 0))); }
TEX_BUILTIN(F_SurfaceGetTarget) { result.SetReal(Surface_GetTarget()); }
TEX_BUILTIN(F_SurfaceGetTargetExt) { result.SetReal(Surface_GetTargetExt(I(args, 0))); }
// The plain form sets target 0; the ext form takes the target number as its first argument and the
// surface as its second.
TEX_BUILTIN(F_SurfaceSetTarget) { result.SetReal(Surface_SetTarget(0, I(args, 0)) ? 1.0 : 0.0); }
TEX_BUILTIN(F_SurfaceSetTargetExt) { result.SetReal(Surface_SetTarget(I(args, 0), I(args, 1)) ? 1.0 : 0.0); }
TEX_BUILTIN(F_SurfaceResetTarget) { result.SetReal(Surface_ResetTarget() ? 1.0 : 0.0); }
// The script flag says "disable" while the stored setting says "enabled", so it is inverted here
// and again in the getter.
TEX_BUILTIN(F_SurfaceDepthDisable) { Texture_SetSurfaceDepth(!Arg_GetBool(args, 0)); }
TEX_BUILTIN(F_SurfaceGetDepthDisable) { result.SetReal(Texture_GetSurfaceDepth() ? 0.0 : 1.0); }

// The surface of argument 0, reported when missing.
bool SurfaceThere(int32_t id) {
    // Callers act only on true. The error is raised here, so they must not report it a second
    // time.
    if (Surface_Exists(id)) return true;
    Error_Report(kNoSurface, false);
    return false;
}

// Outside a room both sizes are 0, which keeps the tiled draws from reading a null room.
float RoomWidth() { return CurrentRoom ? static_cast<float>(CurrentRoom->width) : 0.0f; }
float RoomHeight() { return CurrentRoom ? static_cast<float>(CurrentRoom->height) : 0.0f; }

TEX_BUILTIN(F_DrawSurface) {
    if (SurfaceThere(I(args, 0))) Surface_Draw(I(args, 0), F(args, 1), F(args, 2));
}
TEX_BUILTIN(F_DrawSurfaceExt) {
    if (SurfaceThere(I(args, 0)))
        Surface_DrawExt(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6), F(args, 7));
}
TEX_BUILTIN(F_DrawSurfaceStretched) {
    // Forms without colour arguments draw untinted, but still follow the current draw alpha.
    if (SurfaceThere(I(args, 0)))
        Surface_DrawStretched(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), kWhite, Draw_GetAlpha());
}
TEX_BUILTIN(F_DrawSurfaceStretchedExt) {
    if (SurfaceThere(I(args, 0)))
        Surface_DrawStretched(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), F(args, 6));
}
// The part forms leave the missing-surface report to the core.
TEX_BUILTIN(F_DrawSurfacePart) {
    // The scales are fixed at 1, so the part is drawn at its own size.
    Surface_DrawPart(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), 1.0f, 1.0f,
                     kWhite, Draw_GetAlpha());
}
TEX_BUILTIN(F_DrawSurfacePartExt) {
    Surface_DrawPart(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                     F(args, 8), C(args, 9), F(args, 10));
}
TEX_BUILTIN(F_DrawSurfaceGeneral) {
    if (SurfaceThere(I(args, 0)))
        Surface_DrawGeneral(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6),
                            F(args, 7), F(args, 8), F(args, 9), C(args, 10), C(args, 11), C(args, 12), C(args, 13),
                            F(args, 14));
}
TEX_BUILTIN(F_DrawSurfaceTiled) {
    // Tiles in both directions over an area that starts at (0, 0) and is as large as the current
    // room.
    if (SurfaceThere(I(args, 0)))
        Surface_DrawTiled(I(args, 0), F(args, 1), F(args, 2), 1.0f, 1.0f, true, true, 0.0f, 0.0f, RoomWidth(),
                          RoomHeight(), kWhite, Draw_GetAlpha());
}
TEX_BUILTIN(F_DrawSurfaceTiledExt) {
    if (SurfaceThere(I(args, 0)))
        Surface_DrawTiled(I(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), true, true, 0.0f, 0.0f,
                          RoomWidth(), RoomHeight(), C(args, 5), F(args, 6));
}

// Reads the rectangle of the surface and writes it, as read, as a PNG file
// of the save area. The sides arrive in 64 bits: one below 1 or above the
// largest texture side reads nothing.
void SaveSurfaceRect(int32_t id, const char* name, int32_t x, int32_t y, int64_t width, int64_t height) {
    if (!SurfaceThere(id)) return;
    const int64_t maxSide = Texture_MaxSize();
    // This has to precede the casts below: a width of 4294967297 would otherwise narrow to 1 and
    // pass.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // The bitmap belongs to this function from here on, so each path after the null test has to
    // reach the delete at the end.
    TBitmap* bitmap = Surface_GrabBitmap(id, x, y, w, h);
    if (!bitmap) return;
    uint8_t* first = nullptr;
    int32_t stride = 0;
    // Four bytes per pixel, computed in size_t so that the products with h below are not done in
    // 32 bits.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // A stride shorter than a row is refused, since the copy would then read into the next row and
    // past the end of the last one.
    if (bitmap->Lock(0, &first, &stride) && first && stride >= static_cast<int32_t>(rowBytes)) {
        uint8_t* packed = static_cast<uint8_t*>(MM_ALLOC(rowBytes * static_cast<size_t>(h), false));
        if (packed) {
            // Bitmap rows can be padded, while the writer is given no stride and so needs them
            // tight. For 100 pixels a row is 400 bytes; with a stride of 512, row 2 is copied from
            // byte 1024 to byte 800.
            for (int32_t row = 0; row < h; ++row)
                std::memcpy(packed + static_cast<size_t>(row) * rowBytes,
                            first + static_cast<size_t>(row) * static_cast<size_t>(stride), rowBytes);
            write_png_file(VariableServices_Runner().SavePrefix(), name, packed, w, h);
            MM_FREE(packed);
        }
        // The locked memory is released before the bitmap is deleted, and only after the packed
        // copy has been written.
        bitmap->Unlock();
    }
    delete bitmap;
}

TEX_BUILTIN(F_SurfaceSave) {
    const int32_t id = I(args, 0);
    // The size is asked for before the surface is known to exist; for a missing one
    // SaveSurfaceRect reports and returns before looking at it.
    SaveSurfaceRect(id, Arg_GetString(args, 1), 0, 0, Surface_GetWidth(id), Surface_GetHeight(id));
}

TEX_BUILTIN(F_SurfaceSavePart) {
    // The sides are read in 64 bits so that the range test sees the script's number before any
    // narrowing.
    SaveSurfaceRect(I(args, 0), Arg_GetString(args, 1), I(args, 2), I(args, 3), Arg_GetInt64(args, 4),
                    Arg_GetInt64(args, 5));
}

// The pixel word (colour low, alpha on top); 0 when nothing can be read.
uint32_t SurfacePixel(int32_t id, int32_t x, int32_t y) {
    // Each pixel costs a grab of a 1 by 1 bitmap, so reading many pixels this way is slow.
    TBitmap* bitmap = Surface_GrabBitmap(id, x, y, 1, 1);
    if (!bitmap) return 0;
    uint32_t pixel = 0;
    uint8_t* first = nullptr;
    int32_t stride = 0;
    if (bitmap->Lock(0, &first, &stride) && first) {
        // Bytes 10 20 30 FF in hex give 0xFF302010. The casts to unsigned come before the shifts,
        // because a byte of 80 hex or more shifted by 24 would not fit in an int.
        pixel = uint32_t(first[0]) | uint32_t(first[1]) << 8 | uint32_t(first[2]) << 16 | uint32_t(first[3]) << 24;
        bitmap->Unlock();
    }
    delete bitmap;
    return pixel;
}

TEX_BUILTIN(F_SurfaceGetPixelExt) {
    const int32_t id = I(args, 0);
    if (!SurfaceThere(id)) return;
    // The word is unsigned, so an opaque pixel reaches the script as a large positive number and
    // not as a negative one.
    result.SetReal(SurfacePixel(id, I(args, 1), I(args, 2)));
}

TEX_BUILTIN(F_SurfaceGetPixel) {
    const int32_t id = I(args, 0);
    if (!SurfaceThere(id)) return;
    // Drops the alpha byte: 0xFF302010 becomes 0x302010.
    result.SetReal(SurfacePixel(id, I(args, 1), I(args, 2)) & 0xFFFFFFu);
}

// Draws a rectangle of the source's texture into the destination at (x, y):
// one white, opaque quad with blending given the destination id's value and
// the depth test off.
void CopySurfaceRect(int32_t destination, float x, float y, int32_t source, const float* rect) {
    // Both surfaces are checked before any state changes, so a missing one leaves the target and
    // the render states alone.
    if (!SurfaceThere(destination) || !SurfaceThere(source)) return;
    const int32_t slot = Surface_GetTexture(source);
    // rect holds left, top, width and height, not two corners; null means the whole source.
    const float left = rect ? rect[0] : 0.0f, top = rect ? rect[1] : 0.0f;
    const float width = rect ? rect[2] : static_cast<float>(Surface_GetWidth(source));
    const float height = rect ? rect[3] : static_cast<float>(Surface_GetHeight(source));
    // Nothing has been pushed yet, so a failure here can return without undoing anything.
    if (!Surface_SetTarget(0, destination)) return;
    GPUState_Push();
    GPUState_SetRenderState(kRSAlphaBlendEnable, static_cast<uint32_t>(destination));
    GPUState_SetRenderState(kRSZTestEnable, 0);
    Graphics_DrawTexturePart(slot, left, top, width, height, x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
    // The quad goes out under the copy's states, before they are restored.
    Batch_Flush();
    // Undone in reverse order: the states first, then the target. Each step pairs with one above,
    // so an early return added in between would leave the stacks unbalanced.
    GPUState_Pop();
    Surface_ResetTarget();
}

TEX_BUILTIN(F_SurfaceCopy) { CopySurfaceRect(I(args, 0), F(args, 1), F(args, 2), I(args, 3), nullptr); }

TEX_BUILTIN(F_SurfaceCopyPart) {
    // Arguments 4 to 7 are the source's left, top, width and height; the destination position
    // stays at 1 and 2, as in surface_copy.
    const float rect[4] = {F(args, 4), F(args, 5), F(args, 6), F(args, 7)};
    CopySurfaceRect(I(args, 0), F(args, 1), F(args, 2), I(args, 3), rect);
}

#undef TEX_BUILTIN

}  // namespace

void GraphicsRows_TextureCoordinates() {
    // Each row ties a script name to its handler and an argument count. When a handler starts
    // reading a further argument, its count has to grow with it.
    static const BuiltinRow kRows[] = {
        {"sprite_get_uvs", F_SpriteGetUVs, 2},
        {"background_get_uvs", F_BackgroundGetUVs, 2},
        {"font_get_uvs", F_FontGetUVs, 2},
        {"sprite_get_texture", F_SpriteGetTexture, 2},
        {"background_get_texture", F_BackgroundGetTexture, 1},
        {"font_get_texture", F_FontGetTexture, 1},
        {"texture_exists", F_TextureExists, 1},
        {"texture_get_width", F_TextureGetWidth, 1},
        {"texture_get_height", F_TextureGetHeight, 1},
        {"texture_get_uvs", F_TextureGetUVs, 1},
        {"texture_global_scale", F_TextureGlobalScale, 1},
        {"texture_preload", F_TexturePreload, 1},
        {"texture_set_priority", F_TextureSetPriority, 2},
        {"texture_set_blending", F_TextureSetBlending, 1},
        {"texture_set_interpolation", F_TextureSetInterpolation, 1},
        {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2},
        {"texture_set_repeat", F_TextureSetRepeat, 1},
        {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2},
    };
    Function_AddRows(kRows);
}

void GraphicsRows_Surfaces() {
    // As above, the count covers the highest index read: draw_surface_general reads up to argument
    // 14 and so is listed with 15. The table is static, so the rows outlive this call.
    static const BuiltinRow kRows[] = {
        {"surface_create", F_SurfaceCreate, 2},
        {"surface_create_ext", F_SurfaceCreateExt, 3},
        {"surface_create_special", F_SurfaceCreateSpecial, 3},
        {"surface_resize", F_SurfaceResize, 3},
        {"surface_free", F_SurfaceFree, 1},
        {"surface_exists", F_SurfaceExists, 1},
        {"surface_get_width", F_SurfaceGetWidth, 1},
        {"surface_get_height", F_SurfaceGetHeight, 1},
        {"surface_get_texture", F_SurfaceGetTexture, 1},
        {"surface_get_target", F_SurfaceGetTarget, 0},
        {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
        {"surface_set_target", F_SurfaceSetTarget, 1},
        {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
        {"surface_reset_target", F_SurfaceResetTarget, 0},
        {"surface_depth_disable", F_SurfaceDepthDisable, 1},
        {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
        {"draw_surface", F_DrawSurface, 3},
        {"draw_surface_ext", F_DrawSurfaceExt, 8},
        {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
        {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
        {"draw_surface_part", F_DrawSurfacePart, 7},
        {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
        {"draw_surface_general", F_DrawSurfaceGeneral, 15},
        {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
        {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
        {"surface_save", F_SurfaceSave, 2},
        {"surface_save_part", F_SurfaceSavePart, 6},
        {"surface_getpixel", F_SurfaceGetPixel, 3},
        {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
        {"surface_copy", F_SurfaceCopy, 4},
        {"surface_copy_part", F_SurfaceCopyPart, 8},
    };
    Function_AddRows(kRows);
}

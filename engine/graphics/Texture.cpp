// Texture slots, GPU textures made lazily from their source, the texture
// stages, the render-target stack, read-back and upload, and the built-ins.
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"

namespace {

// ReadWord assembles bytes lowest first, so this value matches a block that starts with the bytes
// 52 41 57 20 in that order.
constexpr uint32_t kRawTag = 0x20574152u;  // "RAW "
// The first four bytes of the PNG signature, 89 50 4E 47, as ReadWord assembles them.
constexpr uint32_t kPngTag = 0x474E5089u;
// The header is four words: the tag, the width, the height, and a word that selects 16-bit texels
// when it is 1 and 32-bit ones otherwise. The texels follow it directly.
constexpr uint32_t kRawHeaderBytes = 16;
// Reported once as too large: not retried on every bind.
constexpr uint32_t kTexFlag_TooLarge = 0x800;

// One entry of the render-target stack. The pointers are borrowed: deleting or flushing a texture
// clears them through RemoveFromTargets. The depth member names the texture whose depth view is
// used, which RenderTarget_Set keeps equal to the texture in colour slot 0.
struct RenderTargetLevel {
    GPUTexture* colour[kRenderTargetSlots];
    GPUTexture* depth;
};

// An array of separately allocated slots, so growing it moves the pointers but not the slots. A
// TextureSlot pointer handed out stays valid until TextureTable_Clear. Freed slots stay in the
// array and are reused.
TextureSlot** g_slots = nullptr;
int32_t g_slotCount = 0;
// Head of the linked list that NewTexture puts textures on, whether or not they have a slot.
// Texture_FlushAll walks it to reach the white and screen textures too.
GPUTexture* g_list = nullptr;
// Null at a stage means it shows the white texture's view, or no view at all; g_stageKnown tells
// whether that can be relied on.
GPUTexture* g_stages[kTextureStages] = {};
// False while the device's view at a stage is not known to match g_stages
// (at start and after the texture shown there lost its device objects): the
// next bind then binds whatever it is asked for.
bool g_stageKnown[kTextureStages] = {};
int32_t g_frameBinds = 0;
// Entry g_targetLevel is the one in force. Entries below it are saved for RenderTarget_Pop, and
// entries above it may still hold what an earlier push left there.
RenderTargetLevel g_targets[kRenderTargetLevels] = {};
int32_t g_targetLevel = 0;
GPUTexture* g_screen = nullptr;
GPUTexture* g_white = nullptr;
// Read when Texture_CreateRenderTarget makes a texture; changing it does not alter targets that
// already exist.
bool g_surfaceDepth = true;
int32_t g_debugLevel = 0;
TextureGroupNameFn g_groupName = nullptr;

// Works byte by byte, so the pointer needs no alignment. The caller must know that four bytes are
// there.
uint32_t ReadWord(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t DeviceFormat(int32_t format) {
    switch (format) {
    case kTexFormat_BC1:
    case kTexFormat_BC1A:
        return kFormat_BC1_UNORM;
    case kTexFormat_BC2:
    case kTexFormat_BC2A:
        return kFormat_BC2_UNORM;
    case kTexFormat_BC3:
        return kFormat_BC3_UNORM;
    case kTexFormat_RGBA8:
        return kFormat_R8G8B8A8_UNORM;
    case kTexFormat_R16F:
        return kFormat_R16_FLOAT;
    case kTexFormat_R32F:
        return kFormat_R32_FLOAT;
    case kTexFormat_B5G6R5:
        return kFormat_B5G6R5_UNORM;
    default:
        return kFormat_UNKNOWN;
    }
}

bool IsRenderTarget(const GPUTexture* t) { return (t->flags & kTexFlag_RenderTarget) != 0; }

// The texture's CPU copy takes the w x h texels (4 bytes each, red and blue
// swapped when asked), the edge repeated into the padding once so filtering
// at the border does not bleed.
void FillCpuCopy(GPUTexture* t, int32_t w, int32_t h, const uint32_t* src, bool swapRedBlue) {
    // The two images have different row lengths: the texture's sides are usually rounded up to
    // powers of two while the source is packed at w texels a row. A 100 x 60 image in a 128 x 64
    // texture copies 100 columns and 60 rows; an image larger than the texture is cut off at its
    // right and bottom.
    const int32_t tw = t->width, th = t->height;
    const int32_t cols = std::min(tw, w), rows = std::min(th, h);
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* dst = t->pixels + static_cast<size_t>(y) * tw;
        const uint32_t* row = src + static_cast<size_t>(y) * w;
        if (swapRedBlue) {
            for (int32_t x = 0; x < cols; ++x) {
                const uint32_t p = row[x];
                // Alpha and green stay where they are while the outer colour bytes trade places:
                // 0x80FF2010 becomes 0x801020FF.
                dst[x] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
            }
        } else {
            std::memcpy(dst, row, static_cast<size_t>(cols) * 4);
        }
        if (w < tw) dst[w] = dst[w - 1];
    }
    if (h < th) {
        // The repeated row takes in the repeated column, so the corner texel is filled as well.
        // For 100 x 60 in 128 x 64, 101 texels of row 59 go to row 60. This has to follow the
        // loop, which writes the row being repeated.
        const int32_t copy = std::min(tw, cols + (w < tw ? 1 : 0));
        std::memcpy(t->pixels + static_cast<size_t>(h) * tw, t->pixels + static_cast<size_t>(h - 1) * tw,
                    static_cast<size_t>(copy) * 4);
    }
}

void ReportTooLarge(int32_t w, int32_t h) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
                  "allowable dimension (%d)\n",
                  w, h, Texture_MaxSize());
    Registry_ShowMessageBox(text);
}

// Level 1 prints textures whose slot has a group name; level 2 adds those without one. A texture
// not in a slot has slot -1 and counts as having no group, so the hook is not called for it.
void DebugLine(const GPUTexture* t, const char* what) {
    if (g_debugLevel < 1) return;
    const char* group = (g_groupName && t->slot >= 0) ? g_groupName(t->slot) : nullptr;
    if (group) {
        Console_Debug()->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group,
                                t->slot, t->width, t->height);
    } else if (g_debugLevel >= 2) {
        Console_Debug()->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, t->slot,
                                t->width, t->height);
    }
}

void Release(GPUObject* object) {
    if (object) object->Release();
}

// Views go before the textures they look at. SetupD3DTexture also comes here after a failure half
// way, so members not yet made must be null. Afterwards d3d is null, which is what makes
// Texture_Prepare build the objects again.
void ReleaseObjects(GPUTexture* t) {
    GPUTextureD3D* d = t->d3d;
    if (!d) return;
    Release(d->depthView);
    Release(d->depthTexture);
    Release(d->targetView);
    Release(d->msTexture);
    Release(d->view);
    Release(d->texture);
    MM_FREE(d);
    t->d3d = nullptr;
}

// One mip level from the one above: each 2 x 2 block averaged per channel
// (two neighbours when a side is already 1).
void HalveLevel(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t dw, int32_t dh) {
    for (int32_t y = 0; y < dh; ++y) {
        for (int32_t x = 0; x < dw; ++x) {
            // The clamps keep both samples inside a side of length 1, where the two coordinates
            // become the same. With an odd side the last column or row is left out: 5 texels halve
            // to 2, made from columns 0 and 1 and columns 2 and 3.
            const int32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const int32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            uint8_t* out = dst + (static_cast<size_t>(y) * dw + x) * 4;
            for (int32_t c = 0; c < 4; ++c) {
                const uint32_t a = src[(static_cast<size_t>(y0) * w + x0) * 4 + c];
                const uint32_t b = src[(static_cast<size_t>(y0) * w + x1) * 4 + c];
                const uint32_t d = src[(static_cast<size_t>(y1) * w + x0) * 4 + c];
                const uint32_t e = src[(static_cast<size_t>(y1) * w + x1) * 4 + c];
                // When one side is 1, a and e are the two neighbours along the other side, so
                // averaging those two is enough. The shift drops the remainder: 10 and 13 give 11.
                if (w == 1 || h == 1)
                    out[c] = static_cast<uint8_t>((a + e) >> 1);
                else
                    out[c] = static_cast<uint8_t>((a + b + d + e) >> 2);
            }
        }
    }
}

void UploadMips(IGPUDevice* dev, DevTexture2D* texture, const uint8_t* level0, int32_t w, int32_t h,
                uint32_t levels) {
    // Sized for level 1, the largest level made here, so both scratch blocks can hold any later
    // one.
    const size_t firstBytes = static_cast<size_t>(std::max(w / 2, 1)) * std::max(h / 2, 1) * 4;
    uint8_t* a = static_cast<uint8_t*>(MM_ALLOC(firstBytes, false));
    uint8_t* b = static_cast<uint8_t*>(MM_ALLOC(firstBytes, false));
    const uint8_t* src = level0;
    for (uint32_t level = 1; level < levels; ++level) {
        const int32_t dw = std::max(w / 2, 1), dh = std::max(h / 2, 1);
        // Level 1 goes into a, level 2 is made from a into b, level 3 from b into a, and so on.
        // Source and destination are thus different blocks, and level0, which belongs to the
        // caller, is not written.
        uint8_t* dst = (src == a) ? b : a;
        HalveLevel(src, w, h, dst, dw, dh);
        dev->UpdateSubresource(texture, level, nullptr, dst, static_cast<uint32_t>(dw) * 4);
        src = dst;
        w = dw;
        h = dh;
    }
    MM_FREE(a);
    MM_FREE(b);
}

void LinkTexture(GPUTexture* t) {
    t->next = g_list;
    g_list = t;
}

void UnlinkTexture(GPUTexture* t) {
    // Walks the links rather than the textures, so removing the head needs no separate case. A
    // texture not on the list changes nothing.
    for (GPUTexture** p = &g_list; *p; p = &(*p)->next) {
        if (*p == t) {
            *p = t->next;
            return;
        }
    }
}

// With mayFail, null when memory runs out (else that ends the process).
GPUTexture* NewTexture(int32_t format, bool mayFail = false) {
    // The texture is on g_list as soon as it exists, so code that gives up on it must unlink it
    // before freeing it. Its slot stays -1 until FillSlot puts it into the table.
    auto* t = static_cast<GPUTexture*>(mayFail ? MM_TRY_ALLOC(sizeof(GPUTexture), true)
                                               : MM_ALLOC(sizeof(GPUTexture), true));
    if (!t) return nullptr;
    t->format = format;
    t->slot = -1;
    LinkTexture(t);
    return t;
}

// Used when a texture becomes a render target, since the device must not read and draw the same
// texture at once. Binding null shows the white texture in its place.
void UnbindEverywhere(GPUTexture* t) {
    for (int32_t s = 0; s < kTextureStages; ++s)
        if (g_stages[s] == t) Texture_BindStage(s, nullptr, true);
}

// A texture losing its device objects leaves every stage that shows it (a
// stage without a texture shows the white one) with no view. Nothing is made
// here: during a flush of every texture, binding white could remake it on a
// device about to go away.
void ForgetStages(GPUTexture* t) {
    // The device may already be gone; the tables are cleared all the same. Clearing g_stageKnown
    // matters because g_stages becomes null here: without it, a later bind of null would look like
    // a repeat and leave the stage with no view.
    IGPUDevice* dev = Graphics_Device();
    for (int32_t s = 0; s < kTextureStages; ++s) {
        if (g_stages[s] != t && !(t == g_white && g_stages[s] == nullptr)) continue;
        if (dev) dev->PSSetShaderResource(static_cast<uint32_t>(s), nullptr);
        g_stages[s] = nullptr;
        g_stageKnown[s] = false;
        StateManager_SetStageHasTexture(s, false);
    }
}

// Clears every level of the stack, not just the current one, so that a later pop cannot bring back
// a pointer to the texture. This changes the table alone; the device's targets are set by
// RenderTarget_Apply.
void RemoveFromTargets(GPUTexture* t) {
    for (RenderTargetLevel& level : g_targets) {
        for (GPUTexture*& c : level.colour)
            if (c == t) c = nullptr;
        if (level.depth == t) level.depth = nullptr;
    }
}

// Levels saved below the current one count as well, because a pop would make them current again.
// Levels above it are leftovers and are not looked at.
bool IsCurrentTarget(const GPUTexture* t) {
    for (int32_t level = 0; level <= g_targetLevel; ++level)
        for (GPUTexture* c : g_targets[level].colour)
            if (c == t) return true;
    return false;
}

// Returns false when it refuses and the texture is still whole, and true when it is gone or was
// null. The batch, the target stack and the stages let go of the texture before its device objects
// and then its memory are released.
bool DeleteTexture(GPUTexture* t) {
    if (!t) return true;
    // The screen texture is exempt because Texture_CreateScreenTexture has to replace it even
    // while it is the target being drawn to.
    if (t != g_screen && IsCurrentTarget(t)) {
        Error_ShowMessage("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return false;
    }
    Batch_ForgetTexture(t);
    RemoveFromTargets(t);
    // Must run while g_white still points at this texture: stages showing white hold null in
    // g_stages and are found by comparing with g_white, which is cleared further down.
    ForgetStages(t);
    Texture_ReleaseD3D(t);
    TargetContent_Free(t);
    // Built-in images are compiled in: never freed, whatever the flags say.
    if ((t->flags & kTexFlag_OwnsSource) && t->source && !BuiltinImage_Contains(t->source))
        MM_FREE(const_cast<uint8_t*>(t->source));
    if (t->pixels && !BuiltinImage_Contains(t->pixels)) MM_FREE(t->pixels);
    UnlinkTexture(t);
    if (t == g_screen) g_screen = nullptr;
    if (t == g_white) g_white = nullptr;
    MM_FREE(t);
    return true;
}

// Slots keep their sides in 16 bits, so larger values are held at 32767 and negative ones at 0
// instead of wrapping.
int16_t SlotSide(int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, 32767)); }

// Width and height are those of the image, while texelW and texelH are the size of one texel in
// texture coordinates. Their product is the part of the texture the image covers, which
// Texture_GetUVWidth and Texture_GetUVHeight return. Setting inUse here is what claims the slot.
void FillSlot(int32_t index, GPUTexture* t, int32_t w, int32_t h, float texelW, float texelH) {
    TextureSlot* s = g_slots[index];
    s->texture = t;
    s->width = SlotSide(w);
    s->height = SlotSide(h);
    s->texelWidth = texelW;
    s->texelHeight = texelH;
    s->inUse = true;
    if (t) t->slot = index;
}

// Gives 0 for an empty texture instead of dividing by zero.
float Reciprocal(int32_t v) { return v > 0 ? 1.0f / static_cast<float>(v) : 0.0f; }

// The value is read as a mip mode by Texture_Prepare and SetupD3DTexture: 0 asks for no mip
// levels, 1 for levels on every texture that can have them, 2 for levels on textures marked for
// them.
int32_t MipMode(int32_t stage) {
    return static_cast<int32_t>(GPUState_GetAppliedSamplerState(stage, kSSMipEnable));
}

}  // namespace

// ---------------------------------------------------------------------------
// Slot table

namespace {

// A free slot, the table grown when none is; with mayFail -1 when memory
// runs out (else that ends the process).
int32_t AllocSlot(bool mayFail) {
    // Takes the lowest free index. The slot is not marked as used until FillSlot, so a second call
    // before that can return the same index.
    for (int32_t i = 0; i < g_slotCount; ++i)
        if (!g_slots[i]->inUse) return i;
    const size_t bytes = sizeof(TextureSlot*) * (g_slotCount + 1);
    auto** grown = static_cast<TextureSlot**>(mayFail ? MM_TRY_REALLOC(g_slots, bytes) : MM_REALLOC(g_slots, bytes));
    if (!grown) return -1;
    // Stored before the next allocation can fail, because the old array may have moved and no
    // longer be valid. If the slot itself then cannot be had, g_slotCount is unchanged and the
    // extra entry is simply not used.
    g_slots = grown;
    auto* slot = static_cast<TextureSlot*>(mayFail ? MM_TRY_ALLOC(sizeof(TextureSlot), true)
                                                   : MM_ALLOC(sizeof(TextureSlot), true));
    if (!slot) return -1;
    g_slots[g_slotCount] = slot;
    return g_slotCount++;
}

}  // namespace

int32_t TextureSlot_Alloc() { return AllocSlot(false); }

int32_t TextureSlot_Count() { return g_slotCount; }

TextureSlot* Texture_GetSlot(int32_t slot) {
    // Free slots are treated like indices out of range, so the lookups built on this give their
    // defaults for both.
    if (slot < 0 || slot >= g_slotCount || !g_slots[slot]->inUse) return nullptr;
    return g_slots[slot];
}

bool Texture_Exists(int32_t slot) { return Texture_GetSlot(slot) != nullptr; }

GPUTexture* Texture_GetHandle(int32_t slot) {
    TextureSlot* s = Texture_GetSlot(slot);
    return s ? s->texture : nullptr;
}

float Texture_GetUVWidth(int32_t slot) {
    TextureSlot* s = Texture_GetSlot(slot);
    // A 100 texel wide image in a 128 texel wide texture gives 100 / 128 = 0.78125. A missing slot
    // gives 1, the whole texture.
    return s ? s->width * s->texelWidth : 1.0f;
}

float Texture_GetUVHeight(int32_t slot) {
    TextureSlot* s = Texture_GetSlot(slot);
    return s ? s->height * s->texelHeight : 1.0f;
}

// The texture keeps the pointer to data and reads the texels from it later, possibly more than
// once, so the block must outlive the texture. Returns -1 when the block is not a usable raw or
// PNG image.
int32_t Texture_CreateFromImageData(const uint8_t* data, uint64_t size, bool scaleAllowed) {
    TextureHeader header{};
    GPUTexture* t = Texture_CreateFromImageData(data, size, &header, scaleAllowed);
    if (!t) return -1;
    const int32_t slot = TextureSlot_Alloc();
    // The texel size comes from the header, not from the texture, whose size can change when a
    // scaled PNG is decoded. The image covers the whole texture either way, so the extent in
    // texture coordinates stays 1.
    FillSlot(slot, t, header.width, header.height, Reciprocal(header.width), Reciprocal(header.height));
    return slot;
}

// The byte count decides how the data is read: exactly w * h * 4 means plain 4-byte texels, for
// example 16384 bytes for 64 x 64, and any other count means a raw or PNG block with its own
// header, whose size then replaces w and h.
int32_t Texture_CreateFromPixels(int32_t w, int32_t h, const void* pixels, uint64_t bytes) {
    if (!pixels) return -1;
    GPUTexture* t = nullptr;
    int32_t width = w, height = h;
    if (w > 0 && h > 0 && bytes == static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4) {
        TextureHeader header{};
        t = Texture_CreateFromRGBA(static_cast<const uint32_t*>(pixels), w, h, &header);
    } else {
        // The caller's bytes need not outlive the texture: keep a copy as its source.
        if (bytes < 4 || bytes > static_cast<uint64_t>(INT32_MAX)) return -1;
        auto* copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(bytes), false));
        std::memcpy(copy, pixels, static_cast<size_t>(bytes));
        TextureHeader header{};
        t = Texture_CreateFromImageData(copy, bytes, &header, false);
        if (!t) {
            MM_FREE(copy);
            return -1;
        }
        // Set once the texture exists, so the copy has one owner at any time: the failure path
        // above frees it directly, and from here on DeleteTexture does.
        t->flags |= kTexFlag_OwnsSource;
        width = header.width;
        height = header.height;
    }
    if (!t) return -1;
    const int32_t slot = TextureSlot_Alloc();
    // The slot keeps the image's size while the texel size comes from the texture, which may have
    // been rounded up to a power of two.
    FillSlot(slot, t, width, height, Reciprocal(t->width), Reciprocal(t->height));
    return slot;
}

int32_t Texture_CreateFromBitmap(CBitmap32* bitmap) {
    if (!bitmap || !bitmap->GetPixels()) return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    // The count is made from the same sides that are passed on, so Texture_CreateFromPixels takes
    // its plain texel path. A negative side counts as 0, and the call then returns -1.
    return Texture_CreateFromPixels(w, h, bitmap->GetPixels(),
                                    static_cast<uint64_t>(std::max(w, 0)) * static_cast<uint64_t>(std::max(h, 0)) * 4);
}

int32_t Texture_CreateFromARGBBitmap(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid() || !bitmap->GetPixels()) return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    auto* texels = static_cast<uint32_t*>(MM_ALLOC(static_cast<size_t>(count * 4), false));
    if (!texels) return -1;
    const uint32_t* words = bitmap->GetPixels();
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t p = words[i];
        texels[i] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
    // The texels are copied into the texture's own pixel block during this call, so the temporary
    // block can be freed straight after it.
    const int32_t slot = Texture_CreateFromPixels(w, h, texels, count * 4);
    MM_FREE(texels);
    return slot;
}

namespace {

// The texture of a w x h image of 4-byte texels into a slot, every block of
// it in the form that may fail: -1, nothing made, when one cannot be had.
// The texels go straight into its pixel block, red and blue swapped when
// asked.
int32_t TryCreateFromWords(const uint32_t* words, int32_t w, int32_t h, bool swapRedBlue) {
    if (!words || w <= 0 || h <= 0) return -1;
    GPUTexture* t = Texture_TryCreateEmpty(w, h);
    if (!t) return -1;
    FillCpuCopy(t, w, h, words, swapRedBlue);
    // The slot is claimed last, so that a failure before this point leaves the table as it was. If
    // no slot can be had, DeleteTexture takes the texture off the list and frees its pixel block.
    const int32_t slot = AllocSlot(true);
    if (slot < 0) {
        DeleteTexture(t);
        return -1;
    }
    FillSlot(slot, t, w, h, Reciprocal(t->width), Reciprocal(t->height));
    return slot;
}

}  // namespace

int32_t Texture_TryCreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    return TryCreateFromWords(bitmap->GetPixels(), bitmap->GetWidth(), bitmap->GetHeight(), false);
}

int32_t Texture_TryCreateFromARGBBitmap(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsValid()) return -1;
    return TryCreateFromWords(bitmap->GetPixels(), bitmap->GetWidth(), bitmap->GetHeight(), true);
}

int32_t Texture_CreateFromAlpha(int32_t w, int32_t h, const uint8_t* alpha) {
    if (!alpha || w <= 0 || h <= 0) return -1;
    // Checked before the allocation below, so an oversized request is reported without first
    // taking four bytes for each of its texels.
    if (w > Texture_MaxSize() || h > Texture_MaxSize()) {
        ReportTooLarge(w, h);
        return -1;
    }
    const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    auto* texels = static_cast<uint32_t*>(MM_ALLOC(static_cast<size_t>(count * 4), false));
    // White with the given coverage: alpha 0x80 becomes 0x80FFFFFF.
    for (uint64_t i = 0; i < count; ++i) texels[i] = (static_cast<uint32_t>(alpha[i]) << 24) | 0x00FFFFFFu;
    const int32_t slot = Texture_CreateFromPixels(w, h, texels, count * 4);
    MM_FREE(texels);
    return slot;
}

// Makes the description and a slot; the device objects follow on first use. A target keeps its
// exact size. With renderTarget false the result is an ordinary texture with a pixel copy and
// rounded sides, and extra has no effect.
int32_t Texture_CreateRenderTarget(int32_t w, int32_t h, bool renderTarget, bool extra, int32_t kind) {
    uint32_t flags = 0;
    if (renderTarget) flags |= kTexCreate_RenderTarget;
    if (renderTarget && g_surfaceDepth) flags |= kTexCreate_Depth;
    if (extra) flags |= kTexCreate_Extra;
    const int32_t format = kind == 1 ? kTexFormat_Surface1 : kind == 2 ? kTexFormat_Surface2 : kTexFormat_RGBA8;
    GPUTexture* t = Texture_CreateEmpty(w, h, 0, flags, format);
    if (!t) return -1;
    const int32_t slot = TextureSlot_Alloc();
    FillSlot(slot, t, w, h, Reciprocal(t->width), Reciprocal(t->height));
    return slot;
}

// The slot takes the texture over: freeing the slot deletes the texture. The texture's own slot
// number becomes the new index, replacing one it had before.
int32_t Texture_CreateFromGPUTexture(GPUTexture* texture, int32_t w, int32_t h) {
    if (!texture) return -1;
    const int32_t slot = TextureSlot_Alloc();
    FillSlot(slot, texture, w, h, Reciprocal(texture->width), Reciprocal(texture->height));
    return slot;
}

int32_t Texture_CreateFontImage(const uint8_t* data, uint64_t size) {
    return Texture_CreateFromImageData(data, size, false);
}

void Texture_Free(int32_t slot) {
    TextureSlot* s = Texture_GetSlot(slot);
    if (!s) return;
    // A refused delete leaves the slot as it is, so the texture stays usable and can be freed once
    // it is no longer a target.
    if (!DeleteTexture(s->texture)) return;
    s->texture = nullptr;
    s->inUse = false;
}

// Does no work and hands the slot back; Texture_Prepare makes the device objects when the texture
// is first needed.
int32_t Texture_Preload(int32_t slot) { return slot; }

void Texture_SetPriority(int32_t, double) {}

// Flushing keeps the textures on the list, so the walk can go on from the same element. The count
// takes in textures that had no device objects. Those with a source or a pixel copy get their
// image back on the next bind, while a render target loses what was drawn in it.
int32_t Texture_FlushAll(bool includeExempt) {
    int32_t flushed = 0;
    for (GPUTexture* t = g_list; t; t = t->next) {
        if ((t->flags & kTexFlag_NoFlush) && !includeExempt) continue;
        Texture_Flush(t);
        ++flushed;
    }
    return flushed;
}

// Frees the slots but not the textures they point at; TextureTable_FreeAll deletes those before it
// calls this.
void TextureTable_Clear() {
    for (int32_t i = 0; i < g_slotCount; ++i) MM_FREE(g_slots[i]);
    MM_FREE(g_slots);
    g_slots = nullptr;
    g_slotCount = 0;
}

// Textures that sit in no slot are not reached here and stay on g_list; Texture_DeleteBuiltins
// handles the white and screen textures.
void TextureTable_FreeAll() {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        TextureSlot* s = g_slots[i];
        if (!s->inUse || !s->texture) continue;
        // Shut-down: a texture still set as a target is let go of first.
        RemoveFromTargets(s->texture);
        DeleteTexture(s->texture);
        s->texture = nullptr;
        s->inUse = false;
    }
    TextureTable_Clear();
    Surface_ForgetAll();  // their textures are gone
}

void Texture_SetSurfaceDepth(bool on) { g_surfaceDepth = on; }
bool Texture_GetSurfaceDepth() { return g_surfaceDepth; }
void Texture_SetDebugLevel(int32_t level) { g_debugLevel = level; }
int32_t Texture_GetDebugLevel() { return g_debugLevel; }

TextureGroupNameFn Texture_SetGroupNameHook(TextureGroupNameFn hook) {
    // Returns the hook that was set before, so a caller can put it back.
    return std::exchange(g_groupName, hook);
}

// ---------------------------------------------------------------------------
// GPU textures

int32_t Texture_MaxSize() { return Graphics_Display().maxTextureSize; }

namespace {

// The smallest power of two not below size, or cap if that is smaller: 100 gives 128, and 5000
// under a cap of 6000 gives 6000. Sizes of 1 and below give 1. The 64-bit type keeps the doubling
// from overflowing.
int64_t Pow2Within(int64_t size, int64_t cap) {
    int64_t p = 1;
    while (p < size && p < cap) p <<= 1;
    return std::min(p, cap);
}

}  // namespace

int32_t Texture_NextPow2(int32_t size) { return static_cast<int32_t>(Pow2Within(size, Texture_MaxSize())); }

int64_t Texture_PixelBlockBytes(int64_t width, int64_t height, int64_t maxSide) {
    // Zero stands for a size that cannot have a pixel block. Otherwise the sides are rounded as in
    // Texture_NextPow2 and 16 bytes are added: 100 x 60 becomes 128 * 64 * 4 + 16 = 32784.
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return 0;
    return Pow2Within(width, maxSide) * Pow2Within(height, maxSide) * 4 + 16;
}

// Differs from Texture_CreateEmpty in that an oversized request or a failed allocation gives null,
// with no message box and without ending the process.
GPUTexture* Texture_TryCreateEmpty(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0 || w > Texture_MaxSize() || h > Texture_MaxSize()) return nullptr;
    GPUTexture* t = NewTexture(kTexFormat_RGBA8, true);
    if (!t) return nullptr;
    t->width = Texture_NextPow2(w);
    t->height = Texture_NextPow2(h);
    t->pixels = static_cast<uint32_t*>(MM_TRY_ALLOC(static_cast<size_t>(Texture_PixelBlockBytes(w, h, Texture_MaxSize())), true));
    if (!t->pixels) {
        // NewTexture has already linked the texture, so it has to leave g_list before its memory
        // goes.
        UnlinkTexture(t);
        MM_FREE(t);
        return nullptr;
    }
    return t;
}

// Does not return null. The result takes one of four forms: size 0 with no pixels, a render target
// of exact size with no CPU copy, an oversized texture that shows as white, or a rounded texture
// with a CPU copy. Callers that write to pixels must know which one they get.
GPUTexture* Texture_CreateEmpty(int32_t w, int32_t h, int32_t mipCap, uint32_t creationFlags, int32_t format) {
    GPUTexture* t = NewTexture(format);
    if (creationFlags & kTexCreate_MarkMips) t->flags |= kTexFlag_MarkedMips;
    if (creationFlags & kTexCreate_NoFlush) t->flags |= kTexFlag_NoFlush;
    if (w <= 0 || h <= 0) return t;  // an empty texture of size 0
    // A target's size is not compared with the device's limit here; SetupD3DTexture does that when
    // the objects are made.
    if (creationFlags & kTexCreate_RenderTarget) {
        t->flags |= kTexFlag_RenderTarget;
        if (creationFlags & kTexCreate_Depth) t->flags |= kTexFlag_WantDepth;
        if (creationFlags & kTexCreate_Extra) t->flags |= kTexFlag_WantDepthExtra;
        t->width = w;
        t->height = h;
        return t;
    }
    t->mipCap = mipCap;
    if (w > Texture_MaxSize() || h > Texture_MaxSize()) {
        // Reported before a pixel copy is sized from it; binds as white.
        ReportTooLarge(w, h);
        t->width = w;
        t->height = h;
        t->flags |= kTexFlag_TooLarge;
        return t;
    }
    t->width = Texture_NextPow2(w);
    t->height = Texture_NextPow2(h);
    const auto bytes = static_cast<size_t>(Texture_PixelBlockBytes(w, h, Texture_MaxSize()));
    t->pixels = static_cast<uint32_t*>(MM_ALLOC(bytes, true));
    return t;
}

GPUTexture* Texture_CreateFromRGBA(const uint32_t* pixels, int32_t w, int32_t h, TextureHeader* header) {
    if (header) *header = {w, h, 32, kTexFormat_RGBA8};
    // Above the maximum size the texture is reported and keeps no pixels.
    GPUTexture* t = Texture_CreateEmpty(w, h, 0, 0, kTexFormat_RGBA8);
    // Copies the texels into the CPU copy. With null pixels, or a texture that has no CPU copy, it
    // leaves the texture without the image, which is still returned.
    Texture_UploadPixels(t, w, h, pixels);
    return t;
}

GPUTexture* Texture_CreateFromImageData(const uint8_t* data, uint64_t size, TextureHeader* header,
                                        bool scaleAllowed) {
    // Reads the header and makes a texture that refers to the data; no texels are unpacked here.
    // The caller keeps ownership of data unless it sets kTexFlag_OwnsSource afterwards, as
    // Texture_CreateFromPixels does.
    if (!data || size < 4) return nullptr;
    const uint32_t tag = ReadWord(data);
    if (tag == kRawTag) {
        if (size < kRawHeaderBytes) {
            Console_Debug()->Output("an error occured\n");
            return nullptr;
        }
        const uint32_t w = ReadWord(data + 4), h = ReadWord(data + 8);
        const bool is16 = ReadWord(data + 12) == 1;
        // Computed in 64 bits. The tests on w and h that go with it matter, because with both
        // sides below 2^31 this sum cannot wrap, so comparing it with size is meaningful. A 256 x
        // 256 image of 16-bit texels needs 16 + 131072 = 131088 bytes.
        const uint64_t need =
            kRawHeaderBytes + static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * (is16 ? 2u : 4u);
        if (w > static_cast<uint32_t>(INT32_MAX) || h > static_cast<uint32_t>(INT32_MAX) || need > size) {
            // The block does not hold the texels its header promises.
            Console_Debug()->Output("an error occured\n");
            return nullptr;
        }
        // A raw image keeps its exact size, since its texels are uploaded straight from the source
        // with no padding.
        GPUTexture* t = NewTexture(is16 ? kTexFormat_B5G6R5 : kTexFormat_RGBA8);
        t->width = static_cast<int32_t>(w);
        t->height = static_cast<int32_t>(h);
        t->source = data;
        t->sourceSize = size;
        if (header) *header = {t->width, t->height, is16 ? 16 : 32, t->format};
        return t;
    }
    if (tag == kPngTag) {
        int32_t w = -1, h = -1;
        if (size > static_cast<uint64_t>(INT32_MAX) ||
            !ReadPNG_GetSize(data, static_cast<int32_t>(size), &w, &h) || w <= 0 || h <= 0) {
            Console_Debug()->Output("an error occured\n");
            return nullptr;
        }
        GPUTexture* t = NewTexture(kTexFormat_RGBA8);
        t->width = w;
        t->height = h;
        t->source = data;
        t->sourceSize = size;
        // Remembered for the decode, which happens later in SourcePixels and would otherwise apply
        // the global texture scale.
        if (!scaleAllowed) t->flags |= kTexFlag_NoScale;
        if (header) *header = {w, h, 32, kTexFormat_RGBA8};
        return t;
    }
    return nullptr;
}

// The texels of a texture's source (raw block or PNG) or CPU copy; null
// when it has none. A PNG is decoded into the reader's shared state, which
// the caller closes when *decoded. False when the PNG cannot be decoded.
bool SourcePixels(GPUTexture* t, const uint8_t** pixels, bool* decoded) {
    *pixels = nullptr;
    *decoded = false;
    // The source goes before the CPU copy. A texture with neither, such as a render target, gives
    // null pixels and still returns true.
    if (t->source) {
        const uint32_t tag = t->sourceSize >= 4 ? ReadWord(t->source) : 0;
        if (tag == kRawTag) {
            *pixels = t->source + kRawHeaderBytes;
        } else if (tag == kPngTag) {
            int32_t w = -1, h = -1;
            *pixels = ReadPNG_Open(t->source, static_cast<int32_t>(t->sourceSize), &w, &h,
                                   (t->flags & kTexFlag_NoScale) == 0);
            if (!*pixels) {
                // The reader is closed here because the caller does so only when *decoded is set.
                ReadPNG_Close();
                return false;
            }
            *decoded = true;
            // The decode may give a scaled image, so the texture takes the size that came out.
            // Code that uses the width and height for the device has to read them after this call.
            t->width = w;
            t->height = h;
        }
    } else if (t->pixels) {
        *pixels = reinterpret_cast<const uint8_t*>(t->pixels);
    }
    return true;
}

// Whether the image can wait for its first read: a device that shows nothing
// (headless) needs a source's texels only then. A PNG the global texture
// scale halves gets its size from the decode, so it is unpacked at once.
bool CanDeferTexels(const GPUTexture* t, IGPUDevice* dev) {
    if (!t->source || IsRenderTarget(t) || dev->ShowsPixels()) return false;
    const uint32_t tag = t->sourceSize >= 4 ? ReadWord(t->source) : 0;
    if (tag == kRawTag) return true;
    return tag == kPngTag && ((t->flags & kTexFlag_NoScale) != 0 || g_TextureGlobalScale < 2);
}

void UploadTexels(IGPUDevice* dev, GPUTexture* t, const uint8_t* pixels) {
    GPUTextureD3D* d = t->d3d;
    const uint32_t texelBytes = GPUFormat_BytesPerTexel(d->desc.format);
    // Null pixels mean there is no image to send, and the device texture keeps what it has. A
    // format with no byte count per texel is left alone too, as no row length can be worked out
    // for it.
    if (!pixels || texelBytes == 0) return;
    // Rows are taken to be packed without gaps: a 256 texel wide 16-bit image has rows of 512
    // bytes.
    dev->UpdateSubresource(d->texture, 0, nullptr, pixels, static_cast<uint32_t>(t->width) * texelBytes);
    if (d->desc.mipLevels > 1) UploadMips(dev, d->texture, pixels, t->width, t->height, d->desc.mipLevels);
}

// Puts the image of a texture made without it on the device. False when it
// cannot be decoded: the texture then goes, as when a decode fails on making
// it; it may be bound by now, so the stages and the batch let go of it first.
bool UnpackPending(GPUTexture* t) {
    GPUTextureD3D* d = t->d3d;
    // True also covers having nothing to do. After false the texture has no device objects left,
    // so callers must stop before they use d3d.
    if (!d || !(d->state & kTexD3D_TexelsPending)) return true;
    const uint8_t* pixels = nullptr;
    bool decoded = false;
    if (!SourcePixels(t, &pixels, &decoded)) {
        Texture_Flush(t);
        return false;
    }
    UploadTexels(Graphics_Device(), t, pixels);
    if (decoded) ReadPNG_Close();
    // Cleared after the upload so that a second read or write does not put the source image over
    // later changes.
    d->state &= ~kTexD3D_TexelsPending;
    return true;
}

// Makes every device object of a texture, or none. The texture must have no device objects on
// entry, because d3d is overwritten; Texture_Prepare releases the old ones first. Returns 0 on
// failure.
uint32_t SetupD3DTexture(GPUTexture* t, int32_t mipMode) {
    IGPUDevice* dev = Graphics_Device();
    if (!t || !dev || (t->flags & kTexFlag_TooLarge)) return 0;
    if (t->width <= 0 || t->height <= 0) return 0;
    if (t->width > Texture_MaxSize() || t->height > Texture_MaxSize()) {
        ReportTooLarge(t->width, t->height);
        t->flags |= kTexFlag_TooLarge;
        return 0;
    }

    // 1. Source pixels, unless they can wait for a read.
    const uint8_t* pixels = nullptr;
    bool decoded = false;
    const bool deferred = CanDeferTexels(t, dev);
    // Comes before the description is filled in, because decoding a PNG can change the texture's
    // size.
    if (!deferred && !SourcePixels(t, &pixels, &decoded)) return 0;
    const bool renderTarget = IsRenderTarget(t);

    // 2. Description.
    auto* d = static_cast<GPUTextureD3D*>(MM_ALLOC(sizeof(GPUTextureD3D), true));
    d->desc = GPUTextureDesc{};
    d->desc.width = static_cast<uint32_t>(t->width);
    d->desc.height = static_cast<uint32_t>(t->height);
    d->desc.format = DeviceFormat(t->format);
    d->desc.bindFlags = kBind_ShaderResource;
    const uint32_t texelBytes = GPUFormat_BytesPerTexel(d->desc.format);
    // Mip levels are limited to 4-byte texels because HalveLevel averages four separate bytes.
    // Render targets are left out since their contents are drawn, not uploaded.
    if (texelBytes == 4 && !renderTarget) d->state |= kTexD3D_MipCapable;
    if ((d->state & kTexD3D_MipCapable) &&
        (mipMode == 1 || (mipMode == 2 && (t->flags & kTexFlag_MarkedMips)))) {
        uint32_t levels = 1;
        // Counts one level for each halving of the longer side down to 1, so 256 x 64 gets 9. A
        // mipCap of n allows n levels below the full image, which with a cap of 1 leaves 2; a cap
        // of 0 sets no limit.
        for (int32_t side = std::max(t->width, t->height); side > 1; side >>= 1) ++levels;
        if (t->mipCap > 0) levels = std::min(levels, static_cast<uint32_t>(t->mipCap) + 1);
        d->desc.mipLevels = levels;
    }
    t->d3d = d;

    // 3. Multisampled render targets resolve into the texture.
    GPUResult r = kGPU_OK;
    if (renderTarget) {
        const int32_t samples = Graphics_Display().antialiasLevel;
        uint32_t quality = 0;
        // A sample count the device cannot do leaves quality at 0, and the target is then drawn
        // straight into the texture with one sample.
        if (samples >= 1) {
            r = dev->CheckMultisampleQualityLevels(d->desc.format, static_cast<uint32_t>(samples), &quality);
            D3D_CheckResult(r, "GR_D3D_Device->CheckMultisampleQualityLevels", __FILE__, __LINE__);
            if (GPU_Failed(r)) quality = 0;
        }
        if (quality > 0) {
            // Drawing goes to this second texture, which shaders do not read. Texture_Prepare
            // resolves it into the ordinary one, which therefore does not need to be bindable as a
            // target.
            GPUTextureDesc ms = d->desc;
            ms.sampleCount = static_cast<uint32_t>(samples);
            ms.bindFlags = kBind_RenderTarget;
            r = dev->CreateTexture2D(ms, nullptr, &d->msTexture);
            D3D_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
            if (GPU_Failed(r)) goto fail;
            d->state |= kTexD3D_Multisampled;
        } else {
            d->desc.bindFlags |= kBind_RenderTarget;
        }
    }

    // 4. The texture and its levels.
    r = dev->CreateTexture2D(d->desc, nullptr, &d->texture);
    D3D_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    if (GPU_Failed(r)) goto fail;
    if (deferred) {
        d->state |= kTexD3D_TexelsPending;
        // The levels come with the image; counting them now keeps a bind from remaking the texture.
        if (d->desc.mipLevels > 1) d->state |= kTexD3D_HasMips;
    } else if (pixels && texelBytes > 0) {
        UploadTexels(dev, t, pixels);
        if (d->desc.mipLevels > 1) d->state |= kTexD3D_HasMips;
    }

    // 5. Views.
    r = dev->CreateShaderResourceView(d->texture, &d->view);
    D3D_CheckResult(r, "GR_D3D_Device->CreateShaderResourceView", __FILE__, __LINE__);
    if (GPU_Failed(r)) goto fail;
    if (renderTarget) {
        // The view is on whatever is drawn into: the multisampled texture when there is one,
        // otherwise the texture itself.
        r = dev->CreateRenderTargetView(d->msTexture ? d->msTexture : d->texture, &d->targetView);
        D3D_CheckResult(r, "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__);
        if (GPU_Failed(r)) goto fail;
        // Depth must match the colour target in size and sample count to be bound with it, so it
        // starts from the same description and takes the same number of samples.
        if (t->flags & (kTexFlag_WantDepth | kTexFlag_WantDepthExtra)) {
            GPUTextureDesc depth = d->desc;
            depth.mipLevels = 1;
            depth.format = kFormat_D24_UNORM_S8_UINT;
            depth.bindFlags = kBind_DepthStencil;
            if (d->msTexture) depth.sampleCount = static_cast<uint32_t>(Graphics_Display().antialiasLevel);
            r = dev->CreateTexture2D(depth, nullptr, &d->depthTexture);
            D3D_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
            if (GPU_Failed(r)) goto fail;
            r = dev->CreateDepthStencilView(d->depthTexture, &d->depthView);
            D3D_CheckResult(r, "GR_D3D_Device->CreateDepthStencilView", __FILE__, __LINE__);
            if (GPU_Failed(r)) goto fail;
        }
    }

    if (decoded) ReadPNG_Close();
    // The flag outlives a remake for mip levels, which goes through ReleaseObjects and not
    // Texture_ReleaseD3D. The debug line thus appears when a texture goes onto the device, not
    // whenever its levels change.
    if (!(t->flags & kTexFlag_OnGPU)) {
        t->flags |= kTexFlag_OnGPU;
        DebugLine(t, "unpacked");
    }
    // The top bit makes a success differ from 0 even when no state flag is set.
    return d->state | 0x80000000u;

fail:
    // The reader's shared state has to be closed on this path too. ReleaseObjects frees the
    // objects made so far and leaves d3d null, so a later bind tries again.
    if (decoded) ReadPNG_Close();
    ReleaseObjects(t);
    return 0;
}

// Makes sure the device objects exist and suit the mip mode; when it returns true, d3d is not
// null. Mode -1 matches none of the cases below, so existing objects are kept whatever levels they
// have.
bool Texture_Prepare(GPUTexture* t, bool resolve, int32_t mipMode) {
    if (!t || !Graphics_Device()) return false;
    bool remake = t->d3d == nullptr;
    if (!remake) {
        const uint32_t s = t->d3d->state;
        const bool hasMips = (s & kTexD3D_HasMips) != 0;
        const bool marked = (t->flags & kTexFlag_MarkedMips) != 0;
        // The modes differ in what they demand. Mode 1 wants levels wherever they are possible,
        // mode 2 wants them exactly on marked textures, and mode 0 wants none. An unmarked texture
        // with levels is therefore remade for mode 2 but kept for mode 1.
        if (mipMode == 1)
            remake = (s & kTexD3D_MipCapable) && !hasMips;
        else if (mipMode == 2)
            remake = (marked && (s & kTexD3D_MipCapable) && !hasMips) || (!marked && hasMips);
        else if (mipMode == 0)
            remake = hasMips;
    }
    if (remake) {
        ReleaseObjects(t);
        SetupD3DTexture(t, mipMode);
    }
    GPUTextureD3D* d = t->d3d;
    if (!d) return false;
    // Needed only when something may have been drawn since the last resolve. RenderTarget_Apply
    // sets kTexD3D_Rendered when it binds the target, and clearing it here saves repeated resolves
    // while the texture is just being read.
    if (resolve && (d->state & kTexD3D_Multisampled) && (d->state & kTexD3D_Rendered)) {
        Graphics_Device()->ResolveSubresource(d->texture, d->msTexture, d->desc.format);
        d->state &= ~kTexD3D_Rendered;
    }
    return true;
}

// Uses the mip mode of stage 0, so a first bind to that stage under the same sampler state finds
// the texture ready.
void Texture_Prefetch(GPUTexture* t) { Texture_Prepare(t, true, MipMode(0)); }

// Drops the device objects but keeps the texture, its source and its CPU copy. Pointers to the
// views obtained earlier are no longer valid afterwards.
void Texture_Flush(GPUTexture* t) {
    if (!t) return;
    Batch_ForgetTexture(t);
    RemoveFromTargets(t);
    // A stage must not keep the view released below: the next bind makes it again.
    ForgetStages(t);
    Texture_ReleaseD3D(t);
}

// Does not touch the stages, the targets or the batch. Callers must have made those let go first,
// as Texture_Flush and DeleteTexture do.
void Texture_ReleaseD3D(GPUTexture* t) {
    if (!t) return;
    TargetContent_Unknown(t);  // the texels go with the device texture
    if (t->flags & kTexFlag_OnGPU) {
        t->flags &= ~kTexFlag_OnGPU;
        DebugLine(t, "flushed");
    }
    ReleaseObjects(t);
}

void Texture_Delete(GPUTexture* t) { DeleteTexture(t); }

void Texture_SetStage(int32_t stage, GPUTexture* t) { Texture_BindStage(stage, t, false); }

GPUTexture* Texture_GetStage(int32_t stage) {
    return static_cast<uint32_t>(stage) < kTextureStages ? g_stages[stage] : nullptr;
}

void Texture_BindStage(int32_t stage, GPUTexture* t, bool force) {
    // The unsigned cast turns a negative stage into a huge number, so one comparison covers both
    // ends of the range.
    if (static_cast<uint32_t>(stage) >= kTextureStages) return;
    if (!force) {
        if (g_stageKnown[stage] && g_stages[stage] == t) return;
        // A texture being drawn to must not be read at the same time. The check applies to pushed
        // levels; level 0 is not checked. A refused bind leaves the stage with what it showed
        // before.
        if (t && g_targetLevel >= 1) {
            const RenderTargetLevel& level = g_targets[g_targetLevel];
            if (t == level.depth) {
                Console_Debug()->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (GPUTexture* c : level.colour) {
                if (c == t) {
                    Console_Debug()->Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    IGPUDevice* dev = Graphics_Device();
    if (!dev) return;
    // Wherever the screen texture's texels are about to be read or replaced by this code,
    // ScreenClear_Resolve comes first; new code that touches them has to do the same.
    if (t && t == g_screen) ScreenClear_Resolve();
    // The stage goes from the white texture to a real one, so its sampler state is marked for
    // setting again.
    if (!g_stages[stage] && t) StateManager_MarkSamplerDirty(stage);
    const int32_t mode = MipMode(stage);
    // Resolving here means a multisampled target shows its latest drawing when it is sampled.
    if (t && Texture_Prepare(t, true, mode)) {
        dev->PSSetShaderResource(static_cast<uint32_t>(stage), t->d3d->view);
        g_stages[stage] = t;
        g_stageKnown[stage] = true;
        ++g_frameBinds;
        return;
    }
    // No texture, or one that could not be made: the white texture's view.
    StateManager_SetStageHasTexture(stage, false);
    DevShaderView* view = nullptr;
    if (g_white && Texture_Prepare(g_white, true, mode)) view = g_white->d3d->view;
    dev->PSSetShaderResource(static_cast<uint32_t>(stage), view);
    // Null is recorded even when a texture was asked for and could not be made. The next bind of
    // that texture then does not look like a repeat, and making it is tried again.
    g_stages[stage] = nullptr;
    // Without a view from the white texture the stage stays unknown, so the next bind is carried
    // out even if it asks for null.
    g_stageKnown[stage] = view != nullptr;
}

int32_t Texture_FrameBindCount() { return g_frameBinds; }
void Texture_ResetFrameBindCount() { g_frameBinds = 0; }

void Texture_UnbindAllStages() {
    // Forced, so each stage is set on the device even when the table says it already shows white.
    for (int32_t s = 0; s < kTextureStages; ++s) Texture_BindStage(s, g_white, true);
}

// Sends a part of the CPU copy to the device; the caller changes t->pixels first. False means
// there is no CPU copy or the rectangle lies outside the texture.
bool Texture_UpdateRect(GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!t || !t->pixels) return false;
    // Clips to the texture: x = -10 with w = 30 leaves columns 0 to 19. The far edges are added in
    // 64 bits so that large values cannot overflow.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x) + w, t->width));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(y) + h, t->height));
    if (x1 <= x0 || y1 <= y0) return false;
    // Not on the GPU yet: the whole copy goes up when it is made.
    if (!t->d3d || !Graphics_Device()) return true;
    if (t == g_screen) ScreenClear_Resolve();
    TargetContent_Unknown(t);
    GPUBox box;
    box.left = static_cast<uint32_t>(x0);
    box.top = static_cast<uint32_t>(y0);
    box.right = static_cast<uint32_t>(x1);
    box.bottom = static_cast<uint32_t>(y1);
    // The rows are read out of the full-width copy, so the start is offset into it and the row
    // length passed on is that of the whole texture, not of the rectangle.
    const uint32_t* first = t->pixels + static_cast<size_t>(y0) * t->width + x0;
    Graphics_Device()->UpdateSubresource(t->d3d->texture, 0, &box, first, static_cast<uint32_t>(t->width) * 4);
    return true;
}

// Returns a new block of w * h * 4 bytes that the caller frees, or null. Texel (0, 0) of it is
// always (x, y) of the request, even when that lies outside the texture.
uint8_t* Texture_ReadPixels(GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h, bool alpha) {
    // Drawing still waiting in the batch has to reach the texture before it is read.
    Batch_Flush();
    if (t && t == g_screen) ScreenClear_Resolve();
    IGPUDevice* dev = Graphics_Device();
    if (!t || !dev || w <= 0 || h <= 0) return nullptr;
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, t->width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, t->height);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    if (!Texture_Prepare(t, true, -1) || !UnpackPending(t)) return nullptr;

    GPUTextureDesc desc;
    desc.width = static_cast<uint32_t>(w);
    desc.height = static_cast<uint32_t>(h);
    // A target in the blue-first order (the back buffer) is copied as it is
    // and read red first below.
    const bool blueFirst = t->d3d->desc.format == kFormat_B8G8R8A8_UNORM;
    desc.format = blueFirst ? kFormat_B8G8R8A8_UNORM : kFormat_R8G8B8A8_UNORM;
    desc.usage = kUsage_Staging;
    desc.cpuAccess = kCpuAccess_Read;
    DevTexture2D* staging = nullptr;
    GPUResult r = dev->CreateTexture2D(desc, nullptr, &staging);
    D3D_CheckResult(r, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
    if (GPU_Failed(r) || !staging) return nullptr;

    // Where the clipped part starts inside the result: x = -10 gives x0 = 0 and dx = 10, so the
    // first ten columns of the block have no texels from the texture.
    const uint32_t dx = static_cast<uint32_t>(x0 - x), dy = static_cast<uint32_t>(y0 - y);
    GPUBox box;
    box.left = static_cast<uint32_t>(x0);
    box.top = static_cast<uint32_t>(y0);
    box.right = static_cast<uint32_t>(x1);
    box.bottom = static_cast<uint32_t>(y1);
    if (alpha)
        dev->CopySubresourceRegion(staging, dx, dy, t->d3d->texture, &box);
    else
        dev->CopySubresourceColours(staging, dx, dy, t->d3d->texture, &box);
    GPUMapped mapped;
    r = dev->MapTexture(staging, kMap_Read, &mapped);
    D3D_CheckResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
    if (GPU_Failed(r) || !mapped.data) {
        staging->Release();
        return nullptr;
    }
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    auto* out = static_cast<uint8_t*>(MM_ALLOC(rowBytes * static_cast<size_t>(h), true));
    const size_t copyBytes = static_cast<size_t>(x1 - x0) * 4;
    // The mapped rows are rowPitch bytes apart, which may be more than w * 4, so the rows are
    // copied one at a time into the packed result.
    for (int64_t row = dy; row < dy + (y1 - y0); ++row) {
        const uint8_t* src = static_cast<const uint8_t*>(mapped.data) + static_cast<size_t>(row) * mapped.rowPitch +
                             static_cast<size_t>(dx) * 4;
        uint8_t* to = out + static_cast<size_t>(row) * rowBytes + static_cast<size_t>(dx) * 4;
        std::memcpy(to, src, copyBytes);
        if (blueFirst)
            for (size_t i = 0; i < copyBytes; i += 4) std::swap(to[i], to[i + 2]);
    }
    dev->UnmapTexture(staging);
    staging->Release();
    return out;
}

void Texture_WritePixels(const void* pixels, GPUTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    IGPUDevice* dev = Graphics_Device();
    if (!pixels || !t || !dev || w <= 0 || h <= 0) return;
    // The pixels keep their place when the rectangle is clipped: parts outside the texture are
    // skipped, not shifted.
    const int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + w, t->width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + h, t->height);
    if (x1 <= x0 || y1 <= y0) return;
    // A part written over an image not yet unpacked would lose the rest of it.
    if (!Texture_Prepare(t, false, -1) || !UnpackPending(t)) return;
    if (t == g_screen) ScreenClear_Resolve();
    TargetContent_Unknown(t);
    const auto* src = static_cast<const uint8_t*>(pixels);
    const uint32_t pitch = static_cast<uint32_t>(w) * 4;
    // A target in the blue-first order (the back buffer) takes the red-first
    // pixels turned round.
    uint8_t* turned = nullptr;
    if (t->d3d->desc.format == kFormat_B8G8R8A8_UNORM) {
        const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(h);
        turned = static_cast<uint8_t*>(MM_ALLOC(bytes, false));
        if (!turned) return;
        // The swap is done on a copy because the caller's pixels are const.
        std::memcpy(turned, src, bytes);
        for (size_t i = 0; i < bytes; i += 4) std::swap(turned[i], turned[i + 2]);
        src = turned;
    }
    // Frees the swapped copy on both ways out below; the pointer is null when the target needed no
    // swap.
    struct Release {
        uint8_t* block;
        ~Release() { MM_FREE(block); }
    } release{turned};
    GPUBox box;
    box.left = static_cast<uint32_t>(x0);
    box.right = static_cast<uint32_t>(x1);
    // An unclipped block as wide as the texture goes up in one call. Anything else is sent a row
    // at a time.
    if (x0 == x && y0 == y && x1 - x0 == w && y1 - y0 == h && w == t->width) {
        box.top = static_cast<uint32_t>(y0);
        box.bottom = static_cast<uint32_t>(y1);
        dev->UpdateSubresource(t->d3d->texture, 0, &box, src, pitch);
        return;
    }
    for (int64_t row = y0; row < y1; ++row) {
        box.top = static_cast<uint32_t>(row);
        box.bottom = static_cast<uint32_t>(row + 1);
        // The source is indexed from the unclipped corner: with y = -5, texture row 0 takes source
        // row 5.
        const uint8_t* line = src + static_cast<size_t>(row - y) * pitch + static_cast<size_t>(x0 - x) * 4;
        dev->UpdateSubresource(t->d3d->texture, 0, &box, line, pitch);
    }
}

// The image goes into the CPU copy first, and that copy, padding included, is what the device
// gets. A texture without a CPU copy is left unchanged.
void Texture_UploadPixels(GPUTexture* t, int32_t w, int32_t h, const void* pixels) {
    if (!t || !pixels || t->width <= 0 || t->height <= 0 || w <= 0 || h <= 0) return;
    if (t->format != kTexFormat_B5G6R5 && t->pixels) FillCpuCopy(t, w, h, static_cast<const uint32_t*>(pixels), false);
    // The device copy, when there is one; otherwise the CPU copy goes up when it is made.
    IGPUDevice* dev = Graphics_Device();
    if (dev && t->d3d && t->d3d->texture && t->pixels) {
        if (t == g_screen) ScreenClear_Resolve();
        TargetContent_Unknown(t);
        // Left set, this flag would let a later read or write unpack the old source over the new
        // image.
        t->d3d->state &= ~kTexD3D_TexelsPending;  // the whole image is replaced
        dev->UpdateSubresource(t->d3d->texture, 0, nullptr, t->pixels, static_cast<uint32_t>(t->width) * 4);
        // The smaller levels are made from the image, so they have to be built again or they would
        // still show the old one.
        if (t->d3d->desc.mipLevels > 1) {
            UploadMips(dev, t->d3d->texture, reinterpret_cast<const uint8_t*>(t->pixels), t->width, t->height,
                       t->d3d->desc.mipLevels);
        }
    }
}

void Texture_BlitRect(int32_t targetW, int32_t targetH, int32_t x, int32_t y, GPUTexture* source, int32_t left,
                      int32_t top, int32_t w, int32_t h) {
    if (!source || source->width <= 0 || source->height <= 0) return;
    // Quads already waiting must be drawn with the caller's matrices and viewport, before these
    // are replaced.
    Batch_Flush();
    Matrix saved[kMatrixCount];
    for (int32_t i = 0; i < kMatrixCount; ++i) GR_3D_GetMatrix(i, saved[i]);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);

    // An orthographic view of the target: pixel (0, 0) at its top-left corner.
    const float tw = static_cast<float>(targetW), th = static_cast<float>(targetH);
    const float eye[3] = {tw / 2, th / 2, -16000.0f};
    const float at[3] = {tw / 2, th / 2, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    Matrix world, view, projection;
    Matrix_Identity(world);
    Matrix_BuildLookAt(view, eye, at, up);
    // The negative height turns the view over so that y grows downwards. With the eye at -16000
    // and a depth range of 32000, quads at depth 0 fall in the middle of it.
    Matrix_BuildOrtho(projection, tw, -th, 0.0f, 32000.0f);
    GR_3D_SetMatrices(&world, &view, &projection);
    Graphics_SetViewport(0, 0, targetW, targetH);

    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = x0 + static_cast<float>(w), y1 = y0 + static_cast<float>(h);
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float sw = static_cast<float>(source->width), sh = static_cast<float>(source->height);
    // Texel positions become fractions of the source's sides: a left of 32 in a 128 texel wide
    // source gives 0.25.
    const float uv[4] = {static_cast<float>(left) / sw, static_cast<float>(top) / sh,
                         static_cast<float>(left + w) / sw, static_cast<float>(top + h) / sh};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    Graphics_WriteQuad4(source, corners, uv, white);
    // The quad has to be drawn before the saved matrices and viewport come back.
    Batch_Flush();

    GR_3D_SetMatrices(&saved[kMatrix_World], &saved[kMatrix_View], &saved[kMatrix_Projection]);
    Graphics_SetViewport(vx, vy, vw, vh);
}

// This and the accessors below return null until the objects have been made, and do not make them.
// The pointers are borrowed and end with the next flush, remake or delete of the texture.
DevShaderView* Texture_GetShaderView(GPUTexture* t) { return t && t->d3d ? t->d3d->view : nullptr; }
DevTargetView* Texture_GetTargetView(GPUTexture* t) { return t && t->d3d ? t->d3d->targetView : nullptr; }
DevDepthView* Texture_GetDepthView(GPUTexture* t) { return t && t->d3d ? t->d3d->depthView : nullptr; }
DevTexture2D* Texture_GetDeviceTexture(GPUTexture* t) { return t && t->d3d ? t->d3d->texture : nullptr; }
GPUTexture* Texture_ListHead() { return g_list; }

// ---------------------------------------------------------------------------
// Built-in textures

void Texture_CreateBuiltins() {
    DeleteTexture(g_white);
    g_white = nullptr;
    // The CPU copy is what fills the device texture, so the texture can be remade after a flush.
    // The cap of 1 allows one mip level below the 16 x 16 image.
    GPUTexture* white = Texture_CreateEmpty(16, 16, 1, 0, kTexFormat_RGBA8);
    std::memset(white->pixels, 0xFF, static_cast<size_t>(white->width) * white->height * 4);
    g_white = white;
    Texture_CreateScreenTexture();
}

namespace {

// The frame drawn straight into the swap chain's back buffer: the screen
// texture holds the back buffer and views of its own, and no storage. Not
// with anti-aliasing (the back buffer has one sample) nor while the back
// buffer has another size than the window.
GPUTexture* WrapBackBuffer(int32_t w, int32_t h) {
    const DisplayDevice& display = Graphics_Display();
    IGPUDevice* dev = display.device;
    if (!dev || !display.backBuffer || display.antialiasLevel > 0 || display.swapWidth != w ||
        display.swapHeight != h)
        return nullptr;
    DevTexture2D* back = nullptr;
    // The back buffer reference obtained here is given up on failure below; on success it belongs
    // to the screen texture, and ReleaseObjects releases it with the views.
    if (GPU_Failed(dev->GetBackBuffer(&back)) || !back) return nullptr;
    DevTargetView* view = nullptr;
    if (GPU_Failed(dev->CreateRenderTargetView(back, &view)) || !view) {
        back->Release();
        return nullptr;
    }
    GPUTexture* t = NewTexture(kTexFormat_RGBA8);
    // SetupD3DTexture is not used for this texture, so the flags it would set are set here.
    // kTexFlag_NoFlush keeps Texture_FlushAll from dropping the screen unless exempt textures are
    // included.
    t->flags |= kTexFlag_RenderTarget | kTexFlag_NoFlush | kTexFlag_OnGPU;
    t->width = w;
    t->height = h;
    auto* d = static_cast<GPUTextureD3D*>(MM_ALLOC(sizeof(GPUTextureD3D), true));
    d->desc = GPUTextureDesc_BackBuffer(w, h);
    d->texture = back;
    d->targetView = view;
    // Sampled (a device that lets the back buffer be read so) like any other target.
    if (GPU_Failed(dev->CreateShaderResourceView(back, &d->view))) d->view = nullptr;
    t->d3d = d;
    return t;
}

}  // namespace

void Texture_CreateScreenTexture() {
    ScreenClear_Drop();
    if (g_screen) {
        DeleteTexture(g_screen);
        g_screen = nullptr;
    }
    const DisplayDevice& display = Graphics_Display();
    // A window side of 0 is taken as 1, because a texture of size 0 gets no device objects.
    const int32_t w = std::max(display.windowWidth, 1), h = std::max(display.windowHeight, 1);
    g_screen = WrapBackBuffer(w, h);
    if (g_screen) return;
    // When the back buffer cannot be used directly, the screen is an ordinary render target of the
    // window's size. No depth flag is passed, so it has no depth of its own.
    g_screen = Texture_CreateEmpty(w, h, 0, kTexCreate_RenderTarget | kTexCreate_NoFlush, kTexFormat_RGBA8);
    Texture_Prepare(g_screen, true, -1);
}

bool Texture_ScreenIsBackBuffer() {
    const DevTexture2D* back = Graphics_Display().backBuffer;
    // Compares the textures themselves, so it is also false when the screen texture has lost its
    // device objects.
    return g_screen && g_screen->d3d && back && g_screen->d3d->texture == back;
}

void Texture_DeleteScreenTexture() {
    ScreenClear_Drop();
    if (g_screen) DeleteTexture(g_screen);
    g_screen = nullptr;
}

void Texture_DeleteBuiltins() {
    ScreenClear_Drop();
    if (g_screen) DeleteTexture(g_screen);
    if (g_white) DeleteTexture(g_white);
    g_screen = nullptr;
    g_white = nullptr;
}

GPUTexture* Texture_ScreenTexture() { return g_screen; }
GPUTexture* Texture_WhiteTexture() { return g_white; }

// ---------------------------------------------------------------------------
// Render-target stack

bool RenderTarget_Push() {
    // The last level cannot be pushed from: the call returns false and nothing changes, so callers
    // must not pair that push with a pop.
    if (g_targetLevel >= kRenderTargetLevels - 1) return false;
    // The new level starts as a copy of the current one, so the targets in force do not change and
    // nothing has to be sent to the device.
    g_targets[g_targetLevel + 1] = g_targets[g_targetLevel];
    ++g_targetLevel;
    return true;
}

bool RenderTarget_Pop() {
    // Waiting quads belong to the targets of the level being left. At level 0 the call still
    // flushes and sets the targets again, and returns false.
    Batch_Flush();
    const bool moved = g_targetLevel > 0;
    if (moved) --g_targetLevel;
    RenderTarget_Apply();
    return moved;
}

bool RenderTarget_Set(int32_t slot, GPUTexture* t) {
    Batch_Flush();
    if (static_cast<uint32_t>(slot) >= kRenderTargetSlots) return false;
    g_targets[g_targetLevel].colour[slot] = t;
    // Slot 0 also decides whose depth is used. Setting it to null takes both away, and if the
    // other slots are empty as well, drawing goes to the back buffer.
    if (slot == 0) g_targets[g_targetLevel].depth = t;
    RenderTarget_Apply();
    return true;
}

int32_t RenderTarget_Level() { return g_targetLevel; }

GPUTexture* RenderTarget_Get(int32_t slot) {
    return static_cast<uint32_t>(slot) < kRenderTargetSlots ? g_targets[g_targetLevel].colour[slot] : nullptr;
}

GPUTexture* RenderTarget_DepthOwner() { return g_targets[g_targetLevel].depth; }

// Sends the current level to the device. Must run after a change to the table for drawing to
// follow it; RenderTarget_Set and RenderTarget_Pop call it.
void RenderTarget_Apply() {
    IGPUDevice* dev = Graphics_Device();
    if (!dev) return;
    RenderTargetLevel& level = g_targets[g_targetLevel];
    DevTargetView* views[kRenderTargetSlots] = {};
    bool any = false;
    for (int32_t i = 0; i < kRenderTargetSlots; ++i) {
        GPUTexture* t = level.colour[i];
        // A target that cannot be made is skipped with its view left null, so the other targets
        // keep their slot numbers.
        if (!t || !Texture_Prepare(t, false, -1) || !t->d3d->targetView) continue;
        // Marked when bound, since no draw is reported back here. The next Texture_Prepare with
        // resolve set then copies the samples into the readable texture.
        if (t->d3d->state & kTexD3D_Multisampled) t->d3d->state |= kTexD3D_Rendered;
        views[i] = t->d3d->targetView;
        any = true;
        // Taken off the stages before the targets are set below, so that the texture is not bound
        // for reading and drawing together.
        UnbindEverywhere(t);
    }
    DevDepthView* depth = nullptr;
    if (level.depth && Texture_Prepare(level.depth, false, -1)) depth = level.depth->d3d->depthView;
    // With neither colour nor depth to draw to, output goes to the display's back buffer, without
    // depth.
    if (!any && !depth) {
        DevTargetView* back = Graphics_Display().backBufferView;
        dev->OMSetRenderTargets(1, &back, nullptr);
        return;
    }
    dev->OMSetRenderTargets(kRenderTargetSlots, views, depth);
}

// Empties the table and returns to level 0 without telling the device; RenderTarget_Apply does
// that when it next runs.
void RenderTarget_Reset() {
    for (RenderTargetLevel& level : g_targets) level = RenderTargetLevel{};
    g_targetLevel = 0;
}

// Texture slots and GPU textures. Every image the engine draws lives in a
// slot of one global table; the slot owns a GPUTexture that keeps its source
// (encoded image data, a "RAW " block or a CPU pixel copy) and makes its
// device objects lazily, on first use, so they can be dropped at any time and
// come back on the next bind (also how textures outlive a lost device).
//
// Also here: the render-target stack (nine levels of four colour targets and a
// depth owner), the eight texture stages, read-back and partial upload, and
// the built-in screen and white textures. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

class CBitmap32;

// A rectangle of a texture page (22 bytes, as sprites, backgrounds and fonts
// keep them): the rectangle on the page, its position inside the full image,
// the trimmed size drawn, the full image size and the texture slot.
struct TexturePageEntry {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    int16_t xOffset;
    int16_t yOffset;
    int16_t targetWidth;
    int16_t targetHeight;
    int16_t fullWidth;
    int16_t fullHeight;
    int16_t texture;
};
static_assert(sizeof(TexturePageEntry) == 22);

// GPU texture formats (not the device's format numbers).
enum GPUTextureFormat : int32_t {
    kTexFormat_BC1 = 1,
    kTexFormat_BC1A = 2,
    kTexFormat_BC2 = 3,
    kTexFormat_BC2A = 4,
    kTexFormat_BC3 = 5,
    kTexFormat_RGBA8 = 6,
    kTexFormat_R16F = 9,
    kTexFormat_R32F = 10,
    kTexFormat_B5G6R5 = 11,
    kTexFormat_Surface1 = 12,  // no device format: such targets fail at creation
    kTexFormat_Surface2 = 13,
};

// GPUTexture::flags
enum : uint32_t {
    kTexFlag_WantDepth = 0x1,
    kTexFlag_NoScale = 0x2,  // exempt from the global texture scale
    kTexFlag_WantDepthExtra = 0x8,
    kTexFlag_MarkedMips = 0x10,
    kTexFlag_OnGPU = 0x80,  // for the debug messages
    kTexFlag_NoFlush = 0x100,  // exempt from flush-all
    kTexFlag_RenderTarget = 0x200,
    kTexFlag_OwnsSource = 0x400,  // the source was copied and is freed with the texture
};

// Creation flags of Texture_CreateEmpty.
enum : uint32_t {
    kTexCreate_RenderTarget = 0x2,
    kTexCreate_Depth = 0x4,
    kTexCreate_Extra = 0x8,
    kTexCreate_MarkMips = 0x20,
    kTexCreate_NoFlush = 0x40,
};

// GPUTextureD3D::state
enum : uint32_t {
    kTexD3D_Rendered = 0x1,  // rendered since the last resolve
    kTexD3D_Multisampled = 0x2,
    kTexD3D_MipCapable = 0x4,
    kTexD3D_HasMips = 0x8,
    kTexD3D_TexelsPending = 0x10,  // made without its image on a device that shows nothing
};

// The device half of a texture; null while the texture is not on the GPU.
struct GPUTextureD3D {
    GPUTextureDesc desc;
    DevTexture2D* texture;
    DevShaderView* view;
    DevTexture2D* msTexture;  // multisampled colour target, resolved into texture
    DevTargetView* targetView;
    DevTexture2D* depthTexture;
    DevDepthView* depthView;
    uint32_t state;
};

struct TargetContent;

struct GPUTexture {
    int32_t format;
    int32_t width;
    int32_t height;
    int32_t mipCap;  // highest mip level allowed, 0 = no cap
    int32_t slot;    // owning slot, -1 when none
    uint32_t flags;
    GPUTextureD3D* d3d;
    TargetContent* content;  // a render target's touched tiles (TargetContent.h), or null
    uint32_t* pixels;  // CPU copy: width x height texels plus 16 bytes, or null
    const uint8_t* source;
    uint64_t sourceSize;
    GPUTexture* next;
};

struct TextureSlot {
    GPUTexture* texture;
    int16_t width;
    int16_t height;
    float texelWidth;
    float texelHeight;
    bool inUse;
};

// What Texture_CreateFromImageData read from the image header.
struct TextureHeader {
    int32_t width;
    int32_t height;
    int32_t bits;
    int32_t format;
};

constexpr int32_t kRenderTargetLevels = 9;
constexpr int32_t kRenderTargetSlots = 4;
constexpr int32_t kTextureStages = 8;

// ---------------------------------------------------------------------------
// Slot table

int32_t TextureSlot_Alloc();
bool Texture_Exists(int32_t slot);
TextureSlot* Texture_GetSlot(int32_t slot);
GPUTexture* Texture_GetHandle(int32_t slot);
int32_t TextureSlot_Count();
// Share of the GPU texture the image covers (1.0 for an unknown slot).
float Texture_GetUVWidth(int32_t slot);
float Texture_GetUVHeight(int32_t slot);

// Texture page form; -1 when the data is no image.
int32_t Texture_CreateFromImageData(const uint8_t* data, uint64_t size, bool scaleAllowed);
// Raw RGBA when bytes == w x h x 4, else image data (not scaled). -1 on failure.
int32_t Texture_CreateFromPixels(int32_t w, int32_t h, const void* pixels, uint64_t bytes);
// The bitmap's words as they lie in memory, red first (the sprite module's frames).
int32_t Texture_CreateFromBitmap(CBitmap32* bitmap);
// A bitmap of 0xAARRGGBB words (blue first in memory): red and blue are
// exchanged on the way, so the texture shows the bitmap's colours.
int32_t Texture_CreateFromARGBBitmap(const CBitmap32* bitmap);
// The same two for pictures loaded at run time: every block the texture
// takes (its record, its pixels, its slot) in the form that may fail, so
// memory that runs out gives -1, nothing made, never the end of the process.
int32_t Texture_TryCreateFromBitmap(const CBitmap32* bitmap);
int32_t Texture_TryCreateFromARGBBitmap(const CBitmap32* bitmap);
int32_t Texture_CreateFromAlpha(int32_t w, int32_t h, const uint8_t* alpha);
// kind 1 gives format 12, 2 gives 13, else 6.
int32_t Texture_CreateRenderTarget(int32_t w, int32_t h, bool renderTarget, bool extra, int32_t kind);
int32_t Texture_CreateFromGPUTexture(GPUTexture* texture, int32_t w, int32_t h);
int32_t Texture_CreateFontImage(const uint8_t* data, uint64_t size);
void Texture_Free(int32_t slot);
int32_t Texture_Preload(int32_t slot);
void Texture_SetPriority(int32_t slot, double priority);
// Flushes every texture on the list (the exempt ones only when asked).
int32_t Texture_FlushAll(bool includeExempt);
void TextureTable_Clear();
// Shut-down: deletes every slot's texture, then frees the table.
void TextureTable_FreeAll();

// Surface depth buffers (surface_depth_disable turns them off).
void Texture_SetSurfaceDepth(bool on);
bool Texture_GetSurfaceDepth();

// texture_debug_messages level: at 1 or more grouped textures print their
// unpack and flush lines, at 2 or more all textures.
void Texture_SetDebugLevel(int32_t level);
int32_t Texture_GetDebugLevel();
// Group name of a slot for those lines (null: in no group). Returns the previous hook.
using TextureGroupNameFn = const char* (*)(int32_t slot);
TextureGroupNameFn Texture_SetGroupNameHook(TextureGroupNameFn hook);

// ---------------------------------------------------------------------------
// GPU textures

GPUTexture* Texture_CreateEmpty(int32_t w, int32_t h, int32_t mipCap, uint32_t creationFlags, int32_t format);
// An RGBA texture of w x h (no larger than the device takes) with its pixel
// block, both in the form that may fail: null when memory runs out.
GPUTexture* Texture_TryCreateEmpty(int32_t w, int32_t h);
GPUTexture* Texture_CreateFromRGBA(const uint32_t* pixels, int32_t w, int32_t h, TextureHeader* header);
// "RAW " blocks and PNG images; null for anything else. The data is kept, not copied.
GPUTexture* Texture_CreateFromImageData(const uint8_t* data, uint64_t size, TextureHeader* header,
                                        bool scaleAllowed);
// Makes the device objects; 0 when nothing was made.
uint32_t SetupD3DTexture(GPUTexture* texture, int32_t mipMode);
// mipMode: -1 ignore mipmaps, 0 none, 1 on, 2 for marked textures.
bool Texture_Prepare(GPUTexture* texture, bool resolve, int32_t mipMode);
void Texture_Prefetch(GPUTexture* texture);
void Texture_Flush(GPUTexture* texture);
void Texture_ReleaseD3D(GPUTexture* texture);
void Texture_Delete(GPUTexture* texture);
void Texture_SetStage(int32_t stage, GPUTexture* texture);
void Texture_BindStage(int32_t stage, GPUTexture* texture, bool force);
GPUTexture* Texture_GetStage(int32_t stage);
void Texture_UnbindAllStages();
// Textures bound to a stage for drawing since the last reset (the debug
// overlay's per-frame count).
int32_t Texture_FrameBindCount();
void Texture_ResetFrameBindCount();
bool Texture_UpdateRect(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
// New w x h x 4 byte buffer (MM_FREE it), or null for an empty clip.
// `alpha` false: the caller reads the colours alone, and the alpha bytes
// may be any.
uint8_t* Texture_ReadPixels(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h, bool alpha = true);
void Texture_WritePixels(const void* pixels, GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
// Fills the CPU copy from w x h RGBA pixels, repeating the last column and row
// into the padding, and uploads it.
void Texture_UploadPixels(GPUTexture* texture, int32_t w, int32_t h, const void* pixels);
// surface_copy core: draws a rectangle of source at (x, y) of the current target.
void Texture_BlitRect(int32_t targetW, int32_t targetH, int32_t x, int32_t y, GPUTexture* source, int32_t left,
                      int32_t top, int32_t w, int32_t h);
int32_t Texture_MaxSize();
int32_t Texture_NextPow2(int32_t size);
// The CPU pixel block of a texture made for an image of that size on a
// device whose largest side is maxSide: each side rounded up to a power of
// two no greater than maxSide, 4 bytes a texel and 16 beyond; 0 for an image
// past maxSide, which keeps no pixels. Any thread.
int64_t Texture_PixelBlockBytes(int64_t width, int64_t height, int64_t maxSide);

// Views for the display code (null while the texture is not on the GPU).
DevShaderView* Texture_GetShaderView(GPUTexture* texture);
DevTargetView* Texture_GetTargetView(GPUTexture* texture);
DevDepthView* Texture_GetDepthView(GPUTexture* texture);
DevTexture2D* Texture_GetDeviceTexture(GPUTexture* texture);

// Every GPU texture, newest first.
GPUTexture* Texture_ListHead();

// ---------------------------------------------------------------------------
// Built-in textures

void Texture_CreateBuiltins();
// The frame's texture, of the window's size: the swap chain's back buffer
// itself where the frame can be drawn there (one sample, the window's size),
// else a render target of its own that the present copies to the back buffer.
void Texture_CreateScreenTexture();
// Whether the screen texture is the back buffer (then nothing is copied at the present).
bool Texture_ScreenIsBackBuffer();
// Frees the screen texture (the swap chain lets go of its buffers only when
// nothing else holds them).
void Texture_DeleteScreenTexture();
void Texture_DeleteBuiltins();
GPUTexture* Texture_ScreenTexture();
GPUTexture* Texture_WhiteTexture();

// ---------------------------------------------------------------------------
// Render-target stack

bool RenderTarget_Push();
bool RenderTarget_Pop();
bool RenderTarget_Set(int32_t slot, GPUTexture* texture);
int32_t RenderTarget_Level();
GPUTexture* RenderTarget_Get(int32_t slot);
GPUTexture* RenderTarget_DepthOwner();
// Binds the current level's targets (the back buffer when it has none).
void RenderTarget_Apply();
// Back to level 0 with no targets (device start and reset).
void RenderTarget_Reset();

// Surfaces and the surface target stack.
#include "engine/graphics/Surface.h"

#include <algorithm>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/Hash.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Maps surface ids to records that name a render target texture slot, and keeps a fixed stack of
// drawing states beside them. Creating fills a new record or refills an existing one, and drawing
// looks up the slot and hands it to the quad writers. Setting a target on slot 0 saves the current
// state in a stack entry, and a reset puts the top entry back. The application surface's id and
// size are reached through pointers, so they may live in the caller's fields. Queued batches are
// flushed before targets change or pixels are read, so earlier drawing lands where it was meant
// to.
constexpr int32_t kSurfaceBuckets = 128;
constexpr float kDegreesToRadians = 0.017453292f;

Hash<Surface> g_surfaces(kSurfaceBuckets);
// The search for a free id starts here. It only moves up, and neither Surface_FreeAll nor
// Surface_ForgetAll sets it back, so a freed id is not handed out again soon.
int32_t g_nextId = 0;

int32_t g_ownAppId = kSurfaceNoApplication;
int32_t g_ownAppWidth = -1;
int32_t g_ownAppHeight = -1;
// These point at the values above until Surface_SetApplicationStorage redirects them. Go through
// the pointers, because the g_own values are stale while other storage is installed.
int32_t* g_appId = &g_ownAppId;
int32_t* g_appWidth = &g_ownAppWidth;
int32_t* g_appHeight = &g_ownAppHeight;

// The surface id bound to each target slot, -1 for none. It must stay in step with the render
// targets actually set, since Surface_ResetTarget compares it with the saved copy to decide
// whether to touch the device.
int32_t g_targets[kSurfaceTargetSlots] = {-1, -1, -1, -1};
SurfaceStackEntry g_stack[kSurfaceStackSize];
int32_t g_stackCount = 0;

SurfaceServices g_services;

void RememberApplicationSize(int32_t width, int32_t height) {
    *g_appWidth = width;
    *g_appHeight = height;
}

// Empty slots hold -1, so the question only makes sense for real ids, which start at 0.
bool IsCurrentTarget(int32_t id) {
    for (int32_t t : g_targets)
        if (t == id) return true;
    return false;
}

void InvalidateViewBounds() {
    if (g_services.invalidateViewBounds) g_services.invalidateViewBounds();
}

void SetPlainView(const float view[5]) {
    if (g_services.setView) g_services.setView(view[0], view[1], view[2], view[3], view[4]);
}

// Records the state before a new target on slot 0 takes effect, so it has to run before g_targets,
// the viewport or the view change. In Version2Mode with an active camera the view and both
// matrices come from that camera, otherwise only the five view values are kept.
void SaveEntry(SurfaceStackEntry& e) {
    Graphics_GetViewport(&e.viewport[0], &e.viewport[1], &e.viewport[2], &e.viewport[3]);
    const Camera* active = Version2Mode ? CameraManager_GetActive() : nullptr;
    if (active) {
        e.view[0] = active->viewX;
        e.view[1] = active->viewY;
        e.view[2] = active->viewWidth;
        e.view[3] = active->viewHeight;
        e.view[4] = active->angle;
        e.viewMatrix = active->view;
        e.projection = active->projection;
        e.hasMatrices = 1;
    } else {
        // Zeroed first so that the entry holds defined values when no getView service is
        // installed.
        for (float& v : e.view) v = 0.0f;
        if (g_services.getView) g_services.getView(e.view);
        e.hasMatrices = 0;
    }
    e.spriteCullingOff = g_services.spriteCullingOff && *g_services.spriteCullingOff ? 1 : 0;
    std::memcpy(e.targets, g_targets, sizeof g_targets);
}

// Shared by freeing the texture and freeing the surface: a surface that is a
// current target is popped once first.
Surface* ReleaseTexture(int32_t id) {
    // Queued quads may still draw with this texture or into it, so they go out before it is
    // released.
    Batch_Flush();
    Surface* s = g_surfaces.Find(id);
    if (!s) return nullptr;
    if (IsCurrentTarget(id)) Surface_ResetTarget();
    Texture_Free(s->texture);
    return s;
}

// With a negative id it makes a record under the next free number; otherwise it reuses the
// existing record, so the id stays valid across a resize. It does not release a texture the record
// already holds: Surface_Resize does that first.
int32_t CreateSurface(int32_t width, int32_t height, int32_t id, bool extra, int32_t kind) {
    Surface* s = nullptr;
    if (id < 0) {
        id = g_nextId;
        while (Surface_Exists(id)) ++id;
        s = static_cast<Surface*>(MM_ALLOC(sizeof(Surface), true));
        if (!s) return -1;
        s->id = id;
        // Moved on before the insert, so a creation that fails later still uses up its number.
        g_nextId = id + 1;
        if (!g_surfaces.Insert(id, s)) {
            MM_FREE(s);
            return -1;
        }
    } else {
        s = g_surfaces.Find(id);
        if (!s) return -1;
    }
    const int32_t slot = Texture_CreateRenderTarget(width, height, true, extra, kind);
    // Without a render target the record goes too, even one that existed before the call, so after
    // a failed resize the id is unknown. When it was the application surface, its remembered size
    // becomes 1 x 1.
    if (slot < 0) {
        if (id == *g_appId) RememberApplicationSize(1, 1);
        g_surfaces.Delete(id);
        MM_FREE(s);
        return -1;
    }
    s->texture = slot;
    s->width = width;
    s->height = height;
    if (id == *g_appId) RememberApplicationSize(width, height);
    return id;
}

// The surface's texture slot when it exists, else -1 (the quad writers refuse -1).
bool FindSlot(int32_t id, int32_t* slot) {
    const Surface* s = g_surfaces.Find(id);
    if (!s) return false;
    *slot = s->texture;
    return true;
}

}  // namespace

// The struct is copied, but the spriteCullingOff pointer inside it is kept as it is, so the switch
// it names must outlive the installation.
void Surface_SetServices(const SurfaceServices* services) { g_services = services ? *services : SurfaceServices{}; }

const SurfaceServices& Surface_Services() { return g_services; }

// ---------------------------------------------------------------------------
// Table and sizes

int32_t Surface_Create(int32_t width, int32_t height, int32_t id) { return CreateSurface(width, height, id, false, 0); }

int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind) {
    return CreateSurface(width, height, id, true, kind);
}

bool Surface_Exists(int32_t id) { return g_surfaces.Find(id) != nullptr; }

int32_t Surface_Count() { return g_surfaces.Count(); }

Surface* Surface_Get(int32_t id) { return g_surfaces.Find(id); }

void Surface_ForEach(void (*visit)(const Surface& surface, void* context), void* context) {
    HashIterator it;
    for (Surface* s = g_surfaces.IteratorFirst(&it); s; s = Hash<Surface>::IteratorStep(&it)) visit(*s, context);
}

int32_t Surface_GetTexture(int32_t id) {
    const Surface* s = g_surfaces.Find(id);
    return s ? s->texture : -1;
}

int32_t Surface_GetWidth(int32_t id) {
    // Tested before the table, so the remembered size is the answer even when no record with that
    // id exists. After Surface_FreeTexture the record holds 0 while this gives 1.
    if (id == *g_appId) return *g_appWidth;
    const Surface* s = g_surfaces.Find(id);
    return s ? s->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
    if (id == *g_appId) return *g_appHeight;
    const Surface* s = g_surfaces.Find(id);
    return s ? s->height : -1;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    // Ids saved deeper in the stack count as well, because a later reset makes them the target
    // again. With surface 5 set and then 7 set over it, neither can be resized until its resets
    // are done.
    if (Surface_IsOnStack(id)) {
        Error_Runtime(
            "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
            "surface stack.");
        return false;
    }
    // Clears the record but keeps it in the table, which lets Surface_Create find the same id and
    // attach the new render target.
    if (!Surface_FreeTexture(id)) return false;
    return Surface_Create(width, height, id) >= 0;
}

bool Surface_FreeTexture(int32_t id) {
    Surface* s = ReleaseTexture(id);
    if (!s) return false;
    s->texture = -1;
    s->width = 0;
    s->height = 0;
    if (id == *g_appId) RememberApplicationSize(1, 1);
    return true;
}

void Surface_Free(int32_t id, bool force) {
    if (!force && id == *g_appId) return;
    Batch_Flush();
    Surface* s = ReleaseTexture(id);
    if (!s) return;
    g_surfaces.Delete(id);
    MM_FREE(s);
}

void Surface_FreeAll() {
    HashIterator it;
    // The records stay in the table until the walk is over, so the iterator never steps on from a
    // deleted one.
    for (Surface* s = g_surfaces.IteratorFirst(&it); s; s = Hash<Surface>::IteratorStep(&it)) {
        if (IsCurrentTarget(s->id)) Surface_ResetTarget();
        Texture_Free(s->texture);
    }
    g_surfaces.Clear(kHashClearFree);
    *g_appId = kSurfaceNoApplication;
}

void Surface_ForgetAll() {
    g_surfaces.Free(kHashClearFree);
    *g_appId = kSurfaceNoApplication;
    // Back to the -1 start values; Surface_FreeAll leaves the remembered size as it was.
    RememberApplicationSize(-1, -1);
    // Nothing on the stack names a surface any more.
    g_stackCount = 0;
    for (int32_t& t : g_targets) t = -1;
}

bool Surface_IsOnStack(int32_t id) {
    if (IsCurrentTarget(id)) return true;
    for (int32_t i = 0; i < g_stackCount; ++i)
        for (int32_t t : g_stack[i].targets)
            if (t == id) return true;
    return false;
}

// Writes the current values into the new storage before switching, so whatever the caller's fields
// held is overwritten. The pointers are kept, so those fields must stay alive until another call
// replaces them.
void Surface_SetApplicationStorage(int32_t* id, int32_t* width, int32_t* height) {
    // The values move with the storage so that switching loses nothing.
    int32_t* newId = id ? id : &g_ownAppId;
    int32_t* newWidth = width ? width : &g_ownAppWidth;
    int32_t* newHeight = height ? height : &g_ownAppHeight;
    *newId = *g_appId;
    *newWidth = *g_appWidth;
    *newHeight = *g_appHeight;
    g_appId = newId;
    g_appWidth = newWidth;
    g_appHeight = newHeight;
}

int32_t Surface_GetApplicationSurface() { return *g_appId; }

void Surface_SetApplicationSurface(int32_t id) {
    *g_appId = id;
    // The id is stored even when no such surface exists; the remembered size then stays unchanged.
    const Surface* s = g_surfaces.Find(id);
    if (s) RememberApplicationSize(s->width, s->height);
}

int32_t Surface_GetApplicationWidth() { return *g_appWidth; }
int32_t Surface_GetApplicationHeight() { return *g_appHeight; }

void Surface_SetApplicationSize(int32_t width, int32_t height) { RememberApplicationSize(width, height); }

// ---------------------------------------------------------------------------
// Drawing a surface

bool Surface_Draw(int32_t id, float x, float y) {
    int32_t slot;
    if (!FindSlot(id, &slot)) return false;
    return Graphics_DrawTextureSimple(slot, x, y);
}

bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                     float alpha) {
    int32_t slot;
    if (!FindSlot(id, &slot)) return false;
    return Graphics_DrawTexture(slot, 0.0f, 0.0f, x, y, xScale, yScale, angle * kDegreesToRadians, colour, alpha);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    const Surface* s = g_surfaces.Find(id);
    if (!s) return false;
    // Nothing to draw is still a success, as the surface exists. The negated tests also catch NaN,
    // and the record's size is checked because Surface_FreeTexture leaves it at 0, which would
    // divide by zero below.
    if (!(width > 0.0f) || !(height > 0.0f) || s->width <= 0 || s->height <= 0) return true;
    // The scale is the wanted size over the surface's size: a 64 x 32 surface stretched to 128 x
    // 16 gets scales 2 and 0.5.
    return Graphics_DrawTexture(s->texture, 0.0f, 0.0f, x, y, width / static_cast<float>(s->width),
                                height / static_cast<float>(s->height), 0.0f, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y,
                      float xScale, float yScale, uint32_t colour, float alpha) {
    int32_t slot;
    if (!FindSlot(id, &slot)) {
        Error_Report("Trying to use non-existing surface.", false);
        return false;
    }
    return Graphics_DrawTexturePart(slot, left, top, width, height, x, y, xScale, yScale, 0.0f, colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
    int32_t slot;
    if (!FindSlot(id, &slot)) return false;
    return Graphics_DrawTextureGeneral(slot, left, top, width, height, x, y, xScale, yScale,
                                       angle * kDegreesToRadians, c1, c2, c3, c4, alpha);
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                       float alpha) {
    int32_t slot;
    if (!FindSlot(id, &slot)) return false;
    return Graphics_DrawTextureTiled(slot, 0.0f, 0.0f, x, y, xScale, yScale, tileX, tileY, areaLeft, areaTop,
                                     areaWidth, areaHeight, colour, alpha);
}

// ---------------------------------------------------------------------------
// Targets

bool Surface_SetTarget(int32_t slot, int32_t id) {
    if (slot < 0 || slot >= kSurfaceTargetSlots) return false;
    // Only a real change needs the device and a flush; the flush sends queued drawing to the old
    // target before the new one is bound.
    const bool changes = id != g_targets[slot];
    if (changes) {
        if (!Graphics_Device()) return false;
        Batch_Flush();
    }
    const Surface* s = g_surfaces.Find(id);
    if (!s) {
        Error_Runtime("Trying to set a surface target that does not exist.");
        return false;
    }
    GPUTexture* texture = Texture_GetHandle(s->texture);
    if (!texture) return false;
    if (g_stackCount >= kSurfaceStackSize) {
        Error_Runtime("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Slots 1 to 3 take no entry of their own. They are undone by the reset of the slot 0 set
    // before them, since each entry holds all four ids: set 5 on slot 0, then 6 on slot 1, and one
    // reset brings back -1 in both.
    if (slot != 0) {
        if (!changes) return true;
        g_targets[slot] = id;
        return RenderTarget_Set(slot, texture);
    }

    // Setting the surface that already is the target still takes an entry,
    // so that every set has its reset.
    SaveEntry(g_stack[g_stackCount]);
    ++g_stackCount;
    if (!changes) return true;
    if (!RenderTarget_Push()) {
        Error_Runtime("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!RenderTarget_Set(0, texture)) return false;
    // The viewport and default view cover the whole surface, so drawing starts with its own pixel
    // coordinates.
    Graphics_SetViewport(0, 0, s->width, s->height);
    Graphics_SetDefaultView(s->width, s->height);
    g_targets[0] = id;
    InvalidateViewBounds();
    return true;
}

bool Surface_SetTargetFromCode(int32_t id) { return Surface_SetTarget(0, id); }

bool Surface_ResetTarget() {
    if (g_stackCount < 1) {
        Error_Runtime("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& e = g_stack[g_stackCount - 1];
    // Equal ids mean the matching set only took an entry and pushed no render target, so there is
    // none to pop here and the viewport and view are left alone.
    const bool changed = std::memcmp(e.targets, g_targets, sizeof g_targets) != 0;
    if (changed) {
        // The failing returns come before the count drops, so the entry stays on the stack.
        if (!Graphics_Device()) return false;
        Batch_Flush();
        if (!RenderTarget_Pop()) return false;
    }
    --g_stackCount;
    // The entry is still readable after the count drops, because it lives in a fixed array and is
    // only overwritten by the next set.
    std::memcpy(g_targets, e.targets, sizeof g_targets);
    if (g_services.spriteCullingOff) *g_services.spriteCullingOff = e.spriteCullingOff != 0;

    // Once the last entry is gone during GUI drawing, the GUI's own set-up takes the place of the
    // saved viewport and view, even when the targets did not change.
    if (g_stackCount == 0 && g_services.drawingGui && g_services.drawingGui()) {
        if (g_services.guiBeginDraw) g_services.guiBeginDraw();
    } else if (changed) {
        Graphics_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
        if (Version2Mode) {
            Camera* active = CameraManager_GetActive();
            if (g_services.setupCamera)
                g_services.setupCamera(e.view[0], e.view[1], e.view[2], e.view[3], e.view[4], active);
            if (active) {
                // Without a camera active at the set there are no matrices to
                // give back; the camera keeps the view just set up.
                if (e.hasMatrices) {
                    // Must follow setupCamera, whose orthographic view would otherwise replace the
                    // saved matrices. Camera_Apply comes last so that it works with the final
                    // ones.
                    Camera_SetView(active, e.viewMatrix);
                    Camera_SetProjection(active, e.projection);
                }
                Camera_Apply(active);
            }
        } else {
            SetPlainView(e.view);
        }
    }
    if (changed) InvalidateViewBounds();
    return true;
}

int32_t Surface_GetTarget() { return g_targets[0]; }

int32_t Surface_GetTargetExt(int32_t slot) {
    return slot >= 0 && slot < kSurfaceTargetSlots ? g_targets[slot] : -1;
}

int32_t Surface_StackCount() { return g_stackCount; }

// ---------------------------------------------------------------------------
// Pixels

TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Graphics_Device()) return nullptr;
    const Surface* s = g_surfaces.Find(id);
    if (!s) return nullptr;
    GPUTexture* texture = Texture_GetHandle(s->texture);
    if (!texture) return nullptr;
    // The pixel block is sized from these: nothing below one pixel or beyond what a texture can hold.
    const int32_t maxSide = Texture_MaxSize();
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return nullptr;
    Batch_Flush();

    // Widened to 64 bits because x + width can pass the 32-bit limit, as with x = 2147483647 and
    // width 1.
    const int64_t right = static_cast<int64_t>(x) + width, bottom = static_cast<int64_t>(y) + height;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    uint8_t* pixels = nullptr;
    if (x >= 0 && y >= 0 && right <= texture->width && bottom <= texture->height) {
        pixels = Texture_ReadPixels(texture, x, y, width, height);
    } else {
        Console_Debug()->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n",
                                x, y, width, height);
        pixels = static_cast<uint8_t*>(MM_ALLOC(rowBytes * static_cast<size_t>(height), true));
        if (!pixels) return nullptr;
        // Clips the rectangle to the texture. With x = -2, width 5 and a texture 10 wide, left is
        // 0 and insideRight 3, so three columns are read.
        const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
        const int64_t insideRight = std::min<int64_t>(right, texture->width);
        const int64_t insideBottom = std::min<int64_t>(bottom, texture->height);
        if (insideRight > left && insideBottom > top) {
            const int32_t partW = static_cast<int32_t>(insideRight - left);
            const int32_t partH = static_cast<int32_t>(insideBottom - top);
            uint8_t* part = Texture_ReadPixels(texture, static_cast<int32_t>(left), static_cast<int32_t>(top), partW,
                                               partH);
            if (part) {
                const size_t partRow = static_cast<size_t>(partW) * 4;
                // Where the clipped part starts inside the block, dx in bytes and dy in rows. For
                // x = -2 and y = -1, dx is 8 and dy is 1, so the part's first row lands in the
                // second row, two pixels in.
                const size_t dx = static_cast<size_t>(left - x) * 4;
                const size_t dy = static_cast<size_t>(top - y);
                for (int32_t row = 0; row < partH; ++row)
                    std::memcpy(pixels + (dy + static_cast<size_t>(row)) * rowBytes + dx,
                                part + static_cast<size_t>(row) * partRow, partRow);
                MM_FREE(part);
            }
        }
    }
    if (!pixels) return nullptr;

    TBitmap* bitmap = TBitmap_Create();
    if (bitmap) {
        bitmap->SetFormat(7);
        bitmap->SetWidth(width);
        bitmap->SetHeight(height);
        uint8_t* first = nullptr;
        int32_t stride = 0;
        // Rows are copied one at a time since the bitmap's stride may be wider than the tightly
        // packed pixels. A stride below one row of pixels is refused, as each copy would run into
        // the next row.
        if (bitmap->Lock(0, &first, &stride) && first && stride >= static_cast<int32_t>(rowBytes)) {
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(first + static_cast<size_t>(row) * static_cast<size_t>(stride),
                            pixels + static_cast<size_t>(row) * rowBytes, rowBytes);
            bitmap->Unlock();
        } else {
            delete bitmap;
            bitmap = nullptr;
        }
    }
    MM_FREE(pixels);
    return bitmap;
}

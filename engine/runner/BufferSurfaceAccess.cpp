// The surface pixel access the runner installs for buffer_get_surface and
// buffer_set_surface.
#include "engine/runner/BufferSurfaceAccess.h"

#include "engine/buffer/Buffer.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"

namespace {

// The surface's render target, or null when it has none (or there is no device).
GPUTexture* TargetOf(int32_t id) {
    if (!Graphics_Device()) return nullptr;
    const Surface* s = Surface_Get(id);
    return s ? Texture_GetHandle(s->texture) : nullptr;
}

bool SurfaceSize(int32_t id, int32_t* width, int32_t* height) {
    if (!Surface_Exists(id)) return false;
    const Surface* s = Surface_Get(id);
    if (!s) return false;
    *width = s->width;
    *height = s->height;
    return true;
}

uint8_t* ReadSurfacePixels(int32_t id, int32_t width, int32_t height) {
    GPUTexture* texture = TargetOf(id);
    if (!texture) return nullptr;
    Batch_Flush();  // draws still queued for the surface belong in what is read
    return Texture_ReadPixels(texture, 0, 0, width, height);
}

void WriteSurfacePixels(int32_t id, const void* pixels, int32_t width, int32_t height) {
    GPUTexture* texture = TargetOf(id);
    if (!texture) return;
    Batch_Flush();  // queued draws land before the new pixels, as they were issued
    Texture_WritePixels(pixels, texture, 0, 0, width, height);
}

}  // namespace

void Runner_InstallBufferSurfaceAccess() {
    const BufferSurfaceAccess access{&SurfaceSize, &ReadSurfacePixels, &WriteSurfacePixels};
    Buffer_SetSurfaceAccess(&access);
}

void Runner_RemoveBufferSurfaceAccess() { Buffer_SetSurfaceAccess(nullptr); }

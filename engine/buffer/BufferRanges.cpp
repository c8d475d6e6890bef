// The range operations of a buffer: files, Base64, digests, copies, fills,
// surfaces and zlib.
#include "engine/buffer/Buffer.h"

namespace {
BufferSurfaceAccess g_SurfaceAccess = {};
}  // namespace

void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access) { g_SurfaceAccess = access ? *access : BufferSurfaceAccess{}; }
const BufferSurfaceAccess& Buffer_SurfaceAccessInstalled() { return g_SurfaceAccess; }

bool IBuffer::ExtractBytes(uint8_t*& out, int32_t& outLength, int32_t, int32_t, bool) {
    out = nullptr;
    outLength = 0;
    return false;
}
bool IBuffer::Save(const char*, int32_t, int32_t) { return false; }
bool IBuffer::Load(const char*, int32_t, int32_t, int32_t) { return false; }
void IBuffer::Base64Encode(ScriptValue&, int32_t, int32_t) {}
bool IBuffer::Base64Decode(const char*, int32_t, int32_t) { return false; }
void IBuffer::MD5(ScriptValue&, int32_t, int32_t) {}
void IBuffer::SHA1(ScriptValue&, int32_t, int32_t) {}
void IBuffer::Copy(int32_t, int32_t, IBuffer*, int32_t) {}
void IBuffer::Fill(int32_t, int32_t, int32_t, const ScriptValue&, int32_t, bool) {}
void IBuffer::GetSurface(int32_t, int32_t, int32_t) {}
void IBuffer::SetSurface(int32_t, int32_t) {}
uint8_t* IBuffer::Compress(int32_t, int32_t, int32_t& outLength) {
    outLength = 0;
    return nullptr;
}
uint8_t* IBuffer::Decompress(int32_t& outLength) {
    outLength = 0;
    return nullptr;
}

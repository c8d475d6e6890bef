// Reading a shader stage record of the data file into its reflection tables.
// The record comes straight from the loaded image, so every count, offset and
// name is checked against the bytes that follow the record before it is used.
#include <cstring>

#include "engine/graphics/Shader.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr uint64_t kHeaderBytes = 52;
constexpr uint64_t kBufferEntry = 20, kUniformEntry = 32, kSamplerEntry = 12, kInputEntry = 20;

uint32_t Word(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t Int(const uint8_t* p) { return static_cast<int32_t>(Word(p)); }

// A table of count entries at offset: it must lie inside the record, and an
// absent table (offset 0) can hold nothing.
bool TableFits(ShaderRecordRef r, int32_t count, uint32_t offset, uint64_t entry) {
    if (count < 0) return false;
    if (count == 0) return true;
    if (offset == 0) return false;
    return uint64_t(offset) + uint64_t(count) * entry <= r.available;
}

// An owned copy of the NUL-terminated name at offset (0: an empty name); null
// when the name runs past the record.
char* CopyName(ShaderRecordRef r, uint32_t offset) {
    const char* text = "";
    size_t length = 0;
    if (offset != 0) {
        if (offset >= r.available) return nullptr;
        const void* end = memchr(r.data + offset, 0, r.available - offset);
        if (!end) return nullptr;
        text = reinterpret_cast<const char*>(r.data + offset);
        length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (r.data + offset));
    }
    char* copy = static_cast<char*>(MM_ALLOC(length + 1, false));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

template <typename T>
T* AllocTable(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(count), true));
}

bool ParseInto(ShaderRecordRef r, ShaderReflection* out) {
    if (!r.data || r.available < kHeaderBytes) return false;
    const uint8_t* h = r.data;
    out->word0 = Word(h);
    const int32_t buffers = Int(h + 4), uniforms = Int(h + 8), samplers = Int(h + 12), inputs = Int(h + 20);
    out->fourthCount = Int(h + 16);  // its table is not read
    const uint32_t codeSize = Word(h + 24);
    const uint32_t bufferAt = Word(h + 28), uniformAt = Word(h + 32), samplerAt = Word(h + 36), inputAt = Word(h + 44),
                   codeAt = Word(h + 48);
    if (!TableFits(r, buffers, bufferAt, kBufferEntry) || !TableFits(r, uniforms, uniformAt, kUniformEntry) ||
        !TableFits(r, samplers, samplerAt, kSamplerEntry) || !TableFits(r, inputs, inputAt, kInputEntry))
        return false;
    if (codeSize > 0 && (codeAt == 0 || uint64_t(codeAt) + codeSize > r.available)) return false;

    out->buffers = AllocTable<ShaderBufferInfo>(buffers);
    for (int32_t i = 0; i < buffers; ++i, ++out->bufferCount) {
        const uint8_t* e = r.data + bufferAt + kBufferEntry * uint64_t(i);
        ShaderBufferInfo& b = out->buffers[i];
        if (!(b.name = CopyName(r, Word(e)))) return false;
        b.slot = Int(e + 4);
        b.size = Int(e + 16);
    }
    out->uniforms = AllocTable<ShaderUniformInfo>(uniforms);
    for (int32_t i = 0; i < uniforms; ++i, ++out->uniformCount) {
        const uint8_t* e = r.data + uniformAt + kUniformEntry * uint64_t(i);
        ShaderUniformInfo& u = out->uniforms[i];
        if (!(u.name = CopyName(r, Word(e)))) return false;
        u.buffer = Int(e + 4);
        u.offset = Int(e + 8);
        u.size = Int(e + 12);
        u.type = Int(e + 16);
        u.columns = Int(e + 20);
        u.rows = Int(e + 24);
        u.elements = Int(e + 28);
    }
    out->samplers = AllocTable<ShaderSamplerInfo>(samplers);
    for (int32_t i = 0; i < samplers; ++i, ++out->samplerCount) {
        const uint8_t* e = r.data + samplerAt + kSamplerEntry * uint64_t(i);
        ShaderSamplerInfo& s = out->samplers[i];
        if (!(s.name = CopyName(r, Word(e)))) return false;
        s.reg = Int(e + 4);
    }
    out->inputs = AllocTable<ShaderInputInfo>(inputs);
    for (int32_t i = 0; i < inputs; ++i, ++out->inputCount) {
        const uint8_t* e = r.data + inputAt + kInputEntry * uint64_t(i);
        ShaderInputInfo& in = out->inputs[i];
        if (!(in.semantic = CopyName(r, Word(e)))) return false;
        in.index = Int(e + 4);
    }
    // The code is kept NUL-terminated (not counted in codeSize) so it can be handed on as text.
    out->code = static_cast<uint8_t*>(MM_ALLOC(size_t(codeSize) + 1, false));
    if (codeSize > 0) memcpy(out->code, r.data + codeAt, codeSize);
    out->code[codeSize] = 0;
    out->codeSize = codeSize;
    return true;
}

}  // namespace

bool ShaderReflection_Parse(ShaderRecordRef record, ShaderReflection* out) {
    *out = ShaderReflection{};
    if (ParseInto(record, out)) return true;
    ShaderReflection_Free(out);
    return false;
}

void ShaderReflection_Free(ShaderReflection* r) {
    // The counts are the entries filled so far, so a half-parsed record frees cleanly.
    for (int32_t i = 0; i < r->bufferCount; ++i) MM_FREE(r->buffers[i].name);
    for (int32_t i = 0; i < r->uniformCount; ++i) MM_FREE(r->uniforms[i].name);
    for (int32_t i = 0; i < r->samplerCount; ++i) MM_FREE(r->samplers[i].name);
    for (int32_t i = 0; i < r->inputCount; ++i) MM_FREE(r->inputs[i].semantic);
    if (r->buffers) MM_FREE(r->buffers);
    if (r->uniforms) MM_FREE(r->uniforms);
    if (r->samplers) MM_FREE(r->samplers);
    if (r->inputs) MM_FREE(r->inputs);
    if (r->code) MM_FREE(r->code);
    *r = ShaderReflection{};
}

char* ShaderRecord_CopyText(ShaderRecordRef record) {
    if (!record.data || record.available == 0) return nullptr;
    const void* end = memchr(record.data, 0, record.available);
    if (!end) return nullptr;
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - record.data);
    char* copy = static_cast<char*>(MM_ALLOC(length + 1, false));
    memcpy(copy, record.data, length + 1);
    return copy;
}

// Reads the little-endian fields of a debugger request, never past its end:
// the tool is a peer, so every count and length it sends is checked against
// the bytes that arrived. A read that would run past fails and moves nothing.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/platform/MemoryManager.h"

struct DebugRequestReader {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t at = 0;

    DebugRequestReader() = default;
    DebugRequestReader(const uint8_t* bytes, uint32_t length) : data(bytes), size(bytes ? length : 0) {}
    // The unread rest of a request buffer. Bound: every read moves the
    // buffer's position along, so direct reads of the buffer stay in step.
    static DebugRequestReader Of(IBuffer* request, bool bound) {
        DebugRequestReader r;
        if (!request || !request->data || request->position < 0 || request->position > request->size) return r;
        r.data = request->data + request->position;
        r.size = static_cast<uint32_t>(request->size - request->position);
        if (bound) r.m_request = request;
        return r;
    }
    // Moves an unbound reader's request past what was read.
    void Consume(IBuffer* request) const {
        if (!m_request && request) request->Seek(kBufferSeekStart, request->position + static_cast<int32_t>(at));
    }

    uint32_t Left() const { return size - at; }
    bool Bytes(void* out, uint32_t n) {
        if (Left() < n) return false;
        if (n > 0) std::memcpy(out, data + at, n);
        Advance(n);
        return true;
    }
    bool U32(uint32_t* out) {
        uint8_t b[4];
        if (!Bytes(b, 4)) return false;
        *out = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        return true;
    }
    bool S32(int32_t* out) {
        uint32_t v;
        if (!U32(&v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }
    bool U64(uint64_t* out) {
        uint8_t b[8];
        if (!Bytes(b, 8)) return false;
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
        *out = v;
        return true;
    }
    bool F64(double* out) {
        uint64_t v;
        if (!U64(&v)) return false;
        std::memcpy(out, &v, sizeof v);
        return true;
    }
    // A text: u32 length, then its bytes (terminator included by the tool; one
    // is added either way). A memory-manager copy, or null when it runs past.
    char* Text() {
        const uint32_t start = at;
        uint32_t n = 0;
        if (!U32(&n) || n > Left()) {
            Rewind(start);
            return nullptr;
        }
        auto* text = static_cast<char*>(MM_ALLOC(size_t{n} + 1, false));
        if (!text) {
            Rewind(start);
            return nullptr;
        }
        if (n > 0) std::memcpy(text, data + at, n);
        text[n] = '\0';
        Advance(n);
        return text;
    }
    // Skips a text; false when it runs past.
    bool SkipText() {
        const uint32_t start = at;
        uint32_t n = 0;
        if (!U32(&n) || n > Left()) {
            Rewind(start);
            return false;
        }
        Advance(n);
        return true;
    }
    void Advance(uint32_t n) {
        at += n;
        if (m_request) m_request->position += static_cast<int32_t>(n);
    }

private:
    void Rewind(uint32_t to) {
        if (m_request) m_request->position -= static_cast<int32_t>(at - to);
        at = to;
    }
    IBuffer* m_request = nullptr;
};

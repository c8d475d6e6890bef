// Expected debugger wire bytes, built field by field in the tests
// independently of the engine's writers: little-endian numbers, texts as
// u32 (length + 1), the bytes and a 0, padded byte blocks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace debugbytes {

struct Bytes {
    std::vector<uint8_t> b;

    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& s32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    Bytes& f64(double d) {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        return u64(v);
    }
    Bytes& text(const char* t) {
        const size_t n = std::strlen(t);
        u32(static_cast<uint32_t>(n + 1));
        b.insert(b.end(), t, t + n);
        return u8(0);
    }
    Bytes& text(const std::string& t) { return text(t.c_str()); }
    // A number value: kind 0 then the double.
    Bytes& real(double d) { return u32(0).f64(d); }
    Bytes& raw(const std::vector<uint8_t>& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& raw(const uint8_t* bytes, size_t n) {
        b.insert(b.end(), bytes, bytes + n);
        return *this;
    }
    // u32 length, the bytes, zeros up to the next multiple of 4.
    Bytes& block(const uint8_t* bytes, size_t n) {
        u32(static_cast<uint32_t>(n));
        raw(bytes, n);
        for (; n % 4 != 0; ++n) u8(0);
        return *this;
    }
    Bytes& zeros(int words) {
        for (int i = 0; i < words; ++i) u32(0);
        return *this;
    }
};

}  // namespace debugbytes

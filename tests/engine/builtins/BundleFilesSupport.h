// Files of a test's game bundle, by name, served through the byte stream's
// file source for as long as the object lives.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"

namespace runnertest {

class BundleFiles {
public:
    BundleFiles() {
        s_current = this;
        static const ByteStreamFileSource kSource{[](const char*) { return false; }, nullptr, Exists, Read};
        ByteStream_SetFileSource(&kSource);
    }
    ~BundleFiles() {
        ByteStream_SetFileSource(nullptr);
        s_current = nullptr;
    }
    BundleFiles(const BundleFiles&) = delete;
    BundleFiles& operator=(const BundleFiles&) = delete;
    std::map<std::string, std::string> files;

private:
    static bool Exists(const char* name) { return s_current && s_current->files.count(name) != 0; }
    static uint8_t* Read(const char* name, int64_t, int64_t* length) {
        const auto it = s_current->files.find(name);
        if (it == s_current->files.end()) return nullptr;
        auto* block = static_cast<uint8_t*>(MM_ALLOC(it->second.size() + 1, false));
        std::memcpy(block, it->second.data(), it->second.size());
        *length = static_cast<int64_t>(it->second.size());
        return block;
    }
    static inline BundleFiles* s_current = nullptr;
};

}  // namespace runnertest

// A string value longer than a record's 32-bit length can count, for the
// tests of what each producer and writer does with one.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code/ScriptValue.h"

namespace longtext {

// A string longer than a 32-bit length counts: 1025 views of one 2 MiB block
// (the last view of a second block that ends in the terminator), so it costs
// 4 MiB of memory whatever its length. Its record belongs to the test: the
// text is taken out of it before the views go, so whichever holder lets it
// go last frees no text.
class LongerThanALengthCounts {
public:
    static constexpr size_t kBlock = size_t{2} << 20;
    static constexpr size_t kViews = 1025;

    LongerThanALengthCounts() {
        m_fd = ::memfd_create("long-text", 0);
        if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(2 * kBlock)) != 0) return;
        void* fill = ::mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (fill == MAP_FAILED) return;
        std::memset(fill, 'x', 2 * kBlock);
        static_cast<char*>(fill)[2 * kBlock - 1] = '\0';
        ::munmap(fill, 2 * kBlock);
        void* base = ::mmap(nullptr, kViews * kBlock, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        m_base = static_cast<char*>(base);
        for (size_t i = 0; i < kViews; ++i) {
            const off_t from = static_cast<off_t>(i + 1 == kViews ? kBlock : 0);
            if (::mmap(m_base + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, m_fd, from) == MAP_FAILED) return;
        }
        m_record = SharedString::Create();
        if (!m_record) return;
        m_record->text = m_base;
        m_record->length = INT32_MAX;  // as the engine keeps a longer text's
        m_record->refCount = 1;
    }
    ~LongerThanALengthCounts() {
        if (m_record) {
            m_record->text = nullptr;
            m_record->Release();
        }
        if (m_base) ::munmap(m_base, kViews * kBlock);
        if (m_fd >= 0) ::close(m_fd);
    }
    LongerThanALengthCounts(const LongerThanALengthCounts&) = delete;
    LongerThanALengthCounts& operator=(const LongerThanALengthCounts&) = delete;

    bool Made() const { return m_record != nullptr; }
    static size_t Length() { return kViews * kBlock - 1; }
    // A string value holding a reference of its own.
    ScriptValue Value() const {
        __atomic_add_fetch(&m_record->refCount, 1, __ATOMIC_RELAXED);
        ScriptValue v{};
        v.kind = kKindString;
        v.str = m_record;
        return v;
    }

private:
    int m_fd = -1;
    char* m_base = nullptr;
    SharedString* m_record = nullptr;
};

}  // namespace longtext

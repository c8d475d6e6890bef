// The language chunk.
#include "engine/datafile/Language.h"

#include "engine/platform/MemoryManager.h"

namespace {
// Owns the one language table and rebuilds it from the chunk. A load first frees the old table,
// checks that both arrays fit, then turns string references into pointers. Only the pointer arrays
// belong to the table; the strings lie in the image, so the table must not be used after the image
// is freed.
LanguageTable g_languages;
}

const LanguageTable& Language_Get() { return g_languages; }

void Language_Free() {
    for (int32_t i = 0; i < g_languages.languageCount; ++i) MM_FREE(g_languages.languages[i].texts);
    MM_FREE(g_languages.languages);
    MM_FREE(g_languages.keys);
    g_languages = LanguageTable{};
}

bool Language_Load(DataChunk& chunk) {
    DataReader& d = chunk.data;
    const uint64_t b = chunk.offset;
    Language_Free();
    const int32_t languageCount = d.I32(b + 4, "language count");
    const int32_t keyCount = d.I32(b + 8, "key count");
    if (d.Failed()) return false;
    if (languageCount < 1 || keyCount < 1) return true;  // no table: counts 0, state -1

    const uint64_t keysAt = b + 12;
    const uint64_t recordsAt = keysAt + 4 * uint64_t(keyCount);
    // A record is a name, a region and one text per key, 4 bytes each. With 3 keys a record takes
    // 20 bytes, the records start at b + 24, and the second language is at b + 44.
    const uint64_t recordBytes = 4 * (2 + uint64_t(keyCount));
    // Both ranges are checked before anything is allocated, so a count too large for the data
    // fails here.
    if (!d.CheckArray(keysAt, uint64_t(keyCount), 4, "keys") ||
        !d.CheckArray(recordsAt, uint64_t(languageCount), recordBytes, "languages"))
        return false;

    // Resolve into scratch arrays and publish only a complete table.
    const char** keys = static_cast<const char**>(MM_ALLOC(size_t(keyCount) * sizeof(char*), true));
    auto* languages = static_cast<LanguageRecord*>(MM_ALLOC(size_t(languageCount) * sizeof(LanguageRecord), true));
    for (int32_t k = 0; k < keyCount; ++k) keys[k] = chunk.file.String(d.U32(keysAt + 4 * uint64_t(k)), "key");
    for (int32_t l = 0; l < languageCount && !d.Failed(); ++l) {
        const uint64_t r = recordsAt + recordBytes * uint64_t(l);
        LanguageRecord& rec = languages[l];
        rec.name = chunk.file.String(d.U32(r), "language name");
        rec.region = chunk.file.String(d.U32(r + 4), "language region");
        rec.texts = static_cast<const char**>(MM_ALLOC(size_t(keyCount) * sizeof(char*), true));
        for (int32_t k = 0; k < keyCount; ++k)
            rec.texts[k] = chunk.file.String(d.U32(r + 8 + 4 * uint64_t(k)), "language text");
    }
    // The arrays and counts are stored even after a failed read, because Language_Free finds what
    // to release through them. The state stays -1 until the test below has passed.
    g_languages.keys = keys;
    g_languages.languages = languages;
    g_languages.languageCount = languageCount;
    g_languages.keyCount = keyCount;
    if (d.Failed()) {
        Language_Free();
        return false;
    }
    g_languages.state = 0;
    return true;
}

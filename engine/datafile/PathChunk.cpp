// The PATH chunk's reader: each entry into a path of the path module's table.
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/path/PathTable.h"

namespace {

// Reads the entry's fixed words and points through the file's bounds checks,
// then hands the checked bytes to the path.
bool ReadPathEntry(DataReader& file, uint64_t entry, PathResource* path) {
    const int32_t n = file.I32(entry + 16, "path entry");
    if (file.Failed()) return false;
    if (n < 0) return file.Fail("path: point count %d is negative", n);
    if (!file.CheckArray(entry + 20, uint32_t(n), 12, "path points")) return false;
    const uint64_t size = 20 + 12 * uint64_t(n);
    const uint8_t* bytes = file.Bytes(entry, size, "path entry");
    return bytes && path->LoadFromData(bytes, size);
}

}  // namespace

bool Path_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "path list", Path_Reset, [&chunk](int32_t i, uint64_t entry) {
        PathResource* p = new PathResource();
        Path_Put(i, p, nullptr);
        if (!ReadPathEntry(chunk.file, entry, p)) return false;
        Path_Put(i, p, chunk.file.StringRef(entry, "path name"));
        return !chunk.file.Failed();
    });
}

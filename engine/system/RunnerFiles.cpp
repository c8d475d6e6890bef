// The file source of the running game: the save area, then the game's folder.
#include "engine/system/RunnerFiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/VariableServices.h"

namespace {

// A name in the save area: as given when absolute or already inside it,
// else below it. False when the path does not fit.
bool SavePath(const char* name, char* out, size_t size) {
    const char* area = VariableServices_Runner().SavePrefix();
    if (!area) area = "";
    const bool asGiven = name[0] == '/' || (*area && std::strncmp(name, area, std::strlen(area)) == 0);
    const int n = asGiven ? std::snprintf(out, size, "%s", name) : std::snprintf(out, size, "%s%s", area, name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool BundlePath(const char* name, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%s%s", GetGameDirectory(), name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

constexpr size_t kPathMax = 4096;

bool SaveExists(const char* name) {
    char path[kPathMax];
    return name && SavePath(name, path, sizeof path) && Runner_IsFile(path);
}
uint8_t* ReadSave(const char* name, int64_t* length) {
    char path[kPathMax];
    return name && SavePath(name, path, sizeof path) ? Runner_ReadWholeFile(path, length) : nullptr;
}
bool BundleExists(const char* name) {
    char path[kPathMax];
    return name && BundlePath(name, path, sizeof path) && Runner_IsFile(path);
}
uint8_t* ReadBundle(const char* name, int64_t* length) {
    char path[kPathMax];
    return name && BundlePath(name, path, sizeof path) ? Runner_ReadWholeFile(path, length) : nullptr;
}

const ByteStreamFileSource kSource{SaveExists, ReadSave, BundleExists, ReadBundle};

}  // namespace

void Runner_InstallFileSource(bool on) {
    ByteStream_SetFileSource(on ? &kSource : nullptr);
}

bool Runner_IsFile(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

uint8_t* Runner_ReadWholeFile(const char* path, int64_t* length) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t* bytes = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        bytes = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size) + 1, false));
        if (bytes && std::fread(bytes, 1, static_cast<size_t>(size), f) != static_cast<size_t>(size)) {
            MM_FREE(bytes);
            bytes = nullptr;
        }
    }
    std::fclose(f);
    *length = bytes ? static_cast<int64_t>(size) : 0;
    return bytes;
}

bool Runner_GameFilePath(const char* name, char* out, size_t size) {
    if (!name || !SavePath(name, out, size)) return false;
    if (Runner_IsFile(out)) return true;
    char bundle[kPathMax];
    if (BundlePath(name, bundle, sizeof bundle) && Runner_IsFile(bundle)) {
        const int n = std::snprintf(out, size, "%s", bundle);
        return n >= 0 && static_cast<size_t>(n) < size;
    }
    return true;
}


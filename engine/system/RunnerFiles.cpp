// The file source of the running game: the save area, then the game's folder.
#include "engine/system/RunnerFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/io/ByteStream.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/VariableServices.h"

namespace {

// True when a name lies in the game's folder (the game names its files
// below working_directory).
bool InGameFolder(const char* name) {
    const char* game = GetGameDirectory();
    const size_t n = game ? std::strlen(game) : 0;
    return n > 0 && std::strncmp(name, game, n) == 0;
}

// A name in the save area: as given when already inside it, where the file
// built-ins place it when it names the game's folder (what the game writes
// there lands in the save area), as given when absolute elsewhere, else
// below it. False when the path does not fit or the name is refused.
bool SavePath(const char* name, char* out, size_t size) {
    const char* area = VariableServices_Runner().SavePrefix();
    if (!area) area = "";
    const bool inArea = *area && std::strncmp(name, area, std::strlen(area)) == 0;
    if (!inArea && InGameFolder(name)) {
        LoadSave_ResolveSavePath(out, size, name);
        return out[0] != 0;
    }
    const int n = inArea || name[0] == '/' ? std::snprintf(out, size, "%s", name)
                                           : std::snprintf(out, size, "%s%s", area, name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// A name in the game's folder: as given when absolute, else below it.
bool BundlePath(const char* name, char* out, size_t size) {
    const int n = name[0] == '/' ? std::snprintf(out, size, "%s", name)
                                 : std::snprintf(out, size, "%s%s", GetGameDirectory(), name);
    return n >= 0 && static_cast<size_t>(n) < size;
}

constexpr size_t kPathMax = 4096;

bool SaveExists(const char* name) {
    char path[kPathMax];
    return name && SavePath(name, path, sizeof path) && Runner_IsFile(path);
}
uint8_t* ReadSave(const char* name, int64_t maxBytes, int64_t* length) {
    char path[kPathMax];
    *length = -1;
    return name && SavePath(name, path, sizeof path) ? Runner_ReadFileWithin(path, maxBytes, length) : nullptr;
}
bool BundleExists(const char* name) {
    char path[kPathMax];
    return name && BundlePath(name, path, sizeof path) && Runner_IsFile(path);
}
uint8_t* ReadBundle(const char* name, int64_t maxBytes, int64_t* length) {
    char path[kPathMax];
    *length = -1;
    return name && BundlePath(name, path, sizeof path) ? Runner_ReadFileWithin(path, maxBytes, length) : nullptr;
}

const ByteStreamFileSource kSource{SaveExists, ReadSave, BundleExists, ReadBundle};

}  // namespace

void Runner_InstallFileSource(bool on) {
    ByteStream_SetFileSource(on ? &kSource : nullptr);
}

bool Runner_IsFile(const char* path) {
    struct stat st;
    return path && *path && SaveArea_Stat(path, &st) && S_ISREG(st.st_mode);
}

namespace {

std::atomic<int64_t> g_bytesRead{0};
std::atomic<void (*)()> g_readStepHook{nullptr};

// A file is read in blocks of this much (some 0.1 ms from the page cache),
// and before each the read asks whether to go on.
constexpr size_t kReadStep = size_t{1} << 20;

// The file's size bytes into the block, a step at a time: false when a
// step could not be read, or the read gave up before one.
bool ReadSteps(FILE* f, uint8_t* bytes, size_t size) {
    for (size_t done = 0; done < size;) {
        if (void (*hook)() = g_readStepHook.load(std::memory_order_relaxed)) hook();
        if (ByteStream_ReadGivesUp()) return false;
        const size_t step = size - done < kReadStep ? size - done : kReadStep;
        const size_t read = std::fread(bytes + done, 1, step, f);
        g_bytesRead.fetch_add(static_cast<int64_t>(read), std::memory_order_relaxed);
        if (read != step) return false;
        done += step;
    }
    return true;
}

}  // namespace

uint8_t* Runner_ReadWholeFile(const char* path, int64_t* length) {
    uint8_t* bytes = Runner_ReadFileWithin(path, -1, length);
    if (!bytes) *length = 0;
    return bytes;
}

uint8_t* Runner_ReadFileWithin(const char* path, int64_t maxBytes, int64_t* length) {
    *length = -1;
    FILE* f = SaveArea_FOpen(path, "rb");
    if (!f) return nullptr;
    uint8_t* bytes = nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    const bool bounded = maxBytes >= 0;
    if (size >= 0 && bounded && size > maxBytes) {
        *length = size;  // refused unread
    } else if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        const auto blockSize = static_cast<size_t>(size) + 1;
        bytes = static_cast<uint8_t*>(bounded ? MM_TRY_ALLOC(blockSize, false) : MM_ALLOC(blockSize, false));
        if (!bytes) {
            *length = size;  // no memory for it
        } else if (!ReadSteps(f, bytes, static_cast<size_t>(size))) {
            MM_FREE(bytes);
            bytes = nullptr;
        } else {
            *length = size;
        }
    }
    std::fclose(f);
    return bytes;
}

int64_t Runner_FileBytesRead() { return g_bytesRead.load(std::memory_order_relaxed); }

void Runner_SetFileReadStepHook(void (*hook)()) { g_readStepHook.store(hook, std::memory_order_relaxed); }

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


namespace {

// The part of `path` after `area` when the path lies inside it (at a '/'
// boundary), else null.
const char* Below(const char* path, const char* area) {
    if (!area || !*area) return nullptr;
    size_t n = std::strlen(area);
    while (n > 1 && area[n - 1] == '/') --n;
    if (std::strncmp(path, area, n) != 0 || (path[n] != '/' && path[n] != 0)) return nullptr;
    return path + n;
}

// Walks to the folder that holds the file at `path` as Runner_IsFileWithoutLinks
// describes: its descriptor (the caller closes it) and the file's own name in
// `part`; -1 when a step is a link, missing or no folder.
int OpenParentWithoutLinks(const char* path, char (&part)[kSaveWalkPartMax]) {
    if (!path || path[0] != '/') return -1;
    const size_t n = std::strlen(path);
    if (path[n - 1] == '/') return -1;  // a trailing '/' names a folder
    // The area itself is the engine's own choice; only what lies below it is walked.
    const char* area = VariableServices_Runner().SavePrefix();
    const char* rest = Below(path, area);
    const char* game = GetGameDirectory();
    if (const char* inGame = Below(path, game); inGame && (!rest || inGame > rest)) {
        rest = inGame;
        area = game;
    }
    if (!rest) {
        rest = path;
        area = "/";
    }
    return SaveWalk_OpenParent(area, rest, false, part);
}

}  // namespace

bool Runner_IsFileWithoutLinks(const char* path) {
    char part[kSaveWalkPartMax];
    const int folder = OpenParentWithoutLinks(path, part);
    if (folder < 0) return false;
    struct stat st;
    const bool plain = fstatat(folder, part, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    close(folder);
    return plain;
}

uint8_t* Runner_ReadFileWithoutLinks(const char* path, int64_t* length) {
    *length = 0;
    char part[kSaveWalkPartMax];
    const int folder = OpenParentWithoutLinks(path, part);
    if (folder < 0) return nullptr;
    // The file is opened as it is checked: a link put there in between does not open.
    const int fd = openat(folder, part, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(folder);
    if (fd < 0) return nullptr;
    struct stat st;
    uint8_t* bytes = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const size_t size = static_cast<size_t>(st.st_size);
        bytes = static_cast<uint8_t*>(MM_ALLOC(size + 1, false));
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, bytes + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != size) {
            MM_FREE(bytes);
            bytes = nullptr;
        } else {
            bytes[size] = 0;
            *length = static_cast<int64_t>(size);
        }
    }
    close(fd);
    return bytes;
}

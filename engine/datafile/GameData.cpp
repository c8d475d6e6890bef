// The game data file: reading it, its container, and the two passes over its chunks.
#include "engine/datafile/GameData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Language.h"
#include "engine/datafile/Options.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/io/IniFile.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// ---------------------------------------------------------------------------
// Default platform services

bool DefaultFileExists(const char* path) {
    // stat follows symbolic links, so a link to a regular file counts as a file while a folder or
    // device does not. A null path is answered false before stat is reached.
    struct stat st;
    return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The block comes from MM_ALLOC and belongs to the caller. *size leaves zero only after a complete
// read, so a null result goes with size 0.
uint8_t* DefaultReadFile(const char* path, size_t* size) {
    *size = 0;
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t* data = nullptr;
    struct stat st;
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        const size_t n = static_cast<size_t>(st.st_size);
        // An empty regular file still gets one byte, so the result is a non-null block with size 0
        // and stays distinct from a failed read.
        data = static_cast<uint8_t*>(MM_ALLOC(n ? n : 1, false));
        // A short read counts as a failure: the partial block is freed and null returned, so no
        // caller parses half a file.
        if (std::fread(data, 1, n, f) != n) {
            MM_FREE(data);
            data = nullptr;
        } else {
            *size = n;
        }
    }
    std::fclose(f);
    return data;
}

// The game file mapped rather than read: start-up touches only the chunks it
// parses, so the texture and sound blobs are not copied until they are used,
// and runs of one file share the system's cached pages. A private mapping
// keeps the loader free to patch the image. Null when the file cannot be
// mapped (empty, or not a regular file): the caller reads it instead.
uint8_t* MapGameFile(const char* path, size_t* size) {
    *size = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* block = MAP_FAILED;
    struct stat st;
    // mmap rejects a length of zero, so empty files are left to the reading path. The SIZE_MAX
    // test keeps the cast below from cutting the length where size_t has 32 bits.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        uint64_t(st.st_size) <= uint64_t(SIZE_MAX)) {
        // PROT_WRITE is allowed on a descriptor opened read-only because the mapping is private: a
        // write changes this process's copy of the page and not the file.
        block = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (block != MAP_FAILED) *size = size_t(st.st_size);
    }
    ::close(fd);
    // mmap reports failure as MAP_FAILED, which is not null, so it is translated for the caller.
    // The mapping stays valid after its descriptor is closed.
    return block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
}

void DefaultResolveGamePath(const char* given, char* out, size_t outSize) {
    char resolved[PATH_MAX];
    // realpath turns links and relative parts into an absolute path. If the file is missing or
    // cannot be resolved, the given text passes through unchanged, so later messages still name
    // what was asked for.
    const char* path = (DefaultFileExists(given) && ::realpath(given, resolved)) ? resolved : given;
    std::snprintf(out, outSize, "%s", path);
}

void DefaultExecutablePath(char* out, size_t outSize) {
    // readlink writes no terminator, so one byte of the buffer is held back for it. A failed call
    // returns -1, which the next line turns into an empty string.
    const ssize_t n = ::readlink("/proc/self/exe", out, outSize ? outSize - 1 : 0);
    if (outSize) out[n > 0 ? size_t(n) : 0] = 0;
}

[[noreturn]] void DefaultEndGame(int exitCode) { std::exit(exitCode); }

GameDataHost DefaultHost() {
    // Value initialisation leaves the remaining hooks null. Code that uses one of those tests it
    // first, while the five set here are called without a test.
    GameDataHost h{};
    h.fileExists = DefaultFileExists;
    h.readFile = DefaultReadFile;
    h.resolveGamePath = DefaultResolveGamePath;
    h.executablePath = DefaultExecutablePath;
    h.endGame = DefaultEndGame;
    return h;
}

// Members left null take the defaults, so callers set only what they replace.
GameDataHost MergeHost(const GameDataHost& h) {
    GameDataHost d = DefaultHost();
    if (h.fileExists) d.fileExists = h.fileExists;
    if (h.readFile) d.readFile = h.readFile;
    if (h.resolveGamePath) d.resolveGamePath = h.resolveGamePath;
    if (h.executablePath) d.executablePath = h.executablePath;
    if (h.endGame) d.endGame = h.endGame;
    // From here on the members are copied as they are, null included, since they have no default
    // to fall back on.
    d.pickGameFile = h.pickGameFile;
    d.setGameFolder = h.setGameFolder;
    d.showMessageBox = h.showMessageBox;
    d.readWindowsSection = h.readWindowsSection;
    d.readVirtualButtons = h.readVirtualButtons;
    d.setOrientation = h.setOrientation;
    d.setDebugMode = h.setDebugMode;
    d.setTrace = h.setTrace;
    return d;
}

// ---------------------------------------------------------------------------
// Loader state

struct GameDataState {
    // May point at a block that Code_Load was handed and this module does not own. Only ownedImage
    // is ever released.
    uint8_t* image = nullptr;       // the image of the passes
    size_t size = 0;
    uint8_t* ownedImage = nullptr;  // the block read by RunnerLoadGame or copied in
    size_t mappedSize = 0;          // non-zero: ownedImage is a mapping of the game file
    char* path = nullptr;
    char* iniPath = nullptr;
    char* debugPath = nullptr;
    char* firstGamePath = nullptr;  // the process's first game, kept across restarts
    IniFile* ini = nullptr;
    // Shared by both passes: Code_Load resets it, and a failure recorded there makes
    // GameData_ProcessChunks refuse the same image.
    DataLoadStatus status;
    uint64_t strgOffset = 0;        // of the offset list (after the count)
    uint32_t strgCount = 0;
    uint64_t variOffset = 0;
    uint32_t variWords = 0;
    uint64_t tpagOffset = 0;
    uint32_t tpagLength = 0;
    bool hasTpag = false;
    bool codeSeen = false;
    int32_t globalCount = 0;
    int32_t instanceCount = 0;
    OrientationFlags orientation;
    uint8_t* debugImage = nullptr;
    size_t debugSize = 0;
    // Their entries point into debugImage and are not copies, so they have to be emptied whenever
    // that block is freed.
    DebugTable dbgi, scpt, inst;
};

GameDataState g_state;
GameDataConfig g_config;

// Frees the loaded image; texture values handed out for page entries inside
// it stop naming them first.
void FreeOwnedImage() {
    // Needed only when the passes worked on the owned block. The count is rounded up to cover a
    // partial entry at the end: an image ten and a half entries long gives 11.
    if (g_state.ownedImage && g_state.image == g_state.ownedImage && g_state.size > 0) {
        const size_t entries = g_state.size / sizeof(TexturePageEntry) + 1;
        TextureValue_Forget(reinterpret_cast<const TexturePageEntry*>(g_state.ownedImage),
                            entries > size_t(INT32_MAX) ? INT32_MAX : int32_t(entries));
    }
    if (g_state.mappedSize)
        ::munmap(g_state.ownedImage, g_state.mappedSize);
    else
        MM_FREE(g_state.ownedImage);
    // Cleared so that a following block from MM_ALLOC is not handed to munmap. The image pointers
    // still hold the old address here, so each caller overwrites them straight away.
    g_state.mappedSize = 0;
}
GameDataHost g_host = DefaultHost();
GameDataSteps g_steps{};

void ReplaceText(char** slot, const char* text) {
    // The old string is freed before the new one is copied, so text must not point into the slot's
    // own string. A null text just empties the slot.
    MM_FREE(*slot);
    *slot = text ? String_Duplicate(text) : nullptr;
}

// The tag as four printable characters for the console.
void TagText(const uint8_t* p, char out[5]) {
    // Bytes outside 0x20 to 0x7e become '?', so a damaged tag cannot send control characters to
    // the console.
    for (int i = 0; i < 4; ++i) out[i] = (p[i] >= 0x20 && p[i] < 0x7f) ? char(p[i]) : '?';
    out[4] = 0;
}

// The container test: the file size equals the FORM length plus 8. A file
// that fails it is refused with a line saying why, so a truncated or padded
// file stops start-up instead of running a game without resources.
bool ContainerOk(DataReader& r) {
    // The head is a four-byte tag and a four-byte length. This test has to come first because the
    // length is loaded directly from the image.
    if (r.ImageSize() < 8) return r.Fail("the file is %zu bytes, too short for a container", r.ImageSize());
    const uint64_t length = DataReader::LoadU32(r.Image() + 4);
    // A file of 1000 bytes must carry the length 992. The sum is made in 64 bits, so a length near
    // the 32-bit limit cannot wrap round to a small size.
    if (length + 8 != r.ImageSize())
        return r.Fail("the container length %llu plus 8 does not match the file size %zu", (unsigned long long)length,
                      r.ImageSize());
    return true;
}

// Steps to the next chunk head, checking that the head and the data lie inside
// the file. Fills the chunk; false at the end (at == size) or on a cut-off chunk.
bool NextChunk(DataReader& file, uint64_t* at, DataChunk* chunk) {
    const uint64_t size = file.ImageSize();
    // A normal end returns false without recording a failure, and a damaged chunk returns false as
    // well. Callers tell the two apart by the failure state.
    if (*at >= size) return false;
    if (size - *at < 8) {
        file.Fail("a chunk head at offset %llu is cut off by the end of the file", (unsigned long long)*at);
        return false;
    }
    const uint8_t* head = file.Image() + *at;
    char tag[5];
    std::memcpy(tag, head, 4);
    tag[4] = 0;
    const uint32_t length = DataReader::LoadU32(head + 4);
    DataReader named = file.Renamed(tag);
    // Subtracting from the space left avoids an overflowing sum, and the head test above keeps the
    // subtraction from going below zero. With size 100 and a head at 80, the length may be at most
    // 12.
    if (length > size - *at - 8) {
        named.Fail("its length %u runs past the end of the file (%llu bytes left)", length,
                   (unsigned long long)(size - *at - 8));
        return false;
    }
    std::memcpy(chunk->tag, head, 4);
    chunk->tag[4] = 0;
    chunk->tagWord = DataReader::LoadU32(head);
    // Offsets count from the start of the file, and the next head follows the data directly. A
    // head at 8 with length 20 has its data at 16 and is followed by a head at 36.
    chunk->offset = *at + 8;
    chunk->length = length;
    // The loader gets two readers: file reaches the whole image, for records that an offset places
    // anywhere, and data is limited to this chunk. Both take offsets from the start of the file.
    chunk->file = named;
    chunk->data = named.Window(chunk->offset, length);
    *at = chunk->offset + length;
    return true;
}

// STRG: keeps the offset list after checking every record {length, text, 0}.
bool LoadStrings(DataChunk& chunk) {
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, "string list")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // The list is read through the chunk's window, but each entry is a file offset, so the
        // record itself goes through the reader for the whole file.
        const uint32_t record = chunk.data.ListEntry(chunk.offset, i);
        const uint32_t length = chunk.file.U32(record, "string record");
        if (chunk.file.Failed()) return false;
        const uint64_t text = uint64_t(record) + 4;
        // The extra byte is the terminator, added in 64 bits so that the largest length cannot
        // wrap to zero. A record at 200 with length 5 has text at 204 to 208 and its zero at 209.
        // The range check must come before that byte is read.
        if (!chunk.file.Check(text, uint64_t(length) + 1, "string record") ||
            chunk.file.Image()[text + length] != 0)
            return chunk.file.Fail("string %u at offset %u is not terminated at its length %u", i, record, length);
    }
    // Stored only after every record has passed, because GameData_StringByIndex later follows
    // these offsets without further checks. The 4 steps over the count.
    g_state.strgOffset = chunk.offset + 4;
    g_state.strgCount = count;
    return true;
}

// ---------------------------------------------------------------------------
// Main-pass loaders of this module

bool LoadHeaderChunk(DataChunk& chunk) {
    if (!GameHeader_Read(chunk)) return false;
    // The hook waits for the header, which decides whether it is wanted, and runs before the
    // chunks that come later in the file are loaded.
    if (GameHeader_Get().newRuntime && g_steps.setupObjectRuntime) g_steps.setupObjectRuntime();
    return true;
}

bool LoadOptionsChunk(DataChunk& chunk) {
    Option_Load(chunk, g_config.inAWindow);  // a rejected layout leaves the defaults; only corruption fails
    return !chunk.data.Failed();
}

bool LoadLanguageChunk(DataChunk& chunk) { return Language_Load(chunk); }
bool LoadTpagChunk(DataChunk& chunk) { return TexturePageList_Load(chunk); }
bool LoadTxtrChunk(DataChunk& chunk) { return Texture_LoadChunk(chunk); }

bool IsSkippedInMainPass(const char* tag) {
    // VARI and STRG were dealt with by Code_Load; the other tags listed here are passed over
    // without a message. CODE is absent because it has work in both passes.
    static const char* const kSkipped[] = {"VARI", "STRG", "DAFL", "HELP", "RASP", "PSPS", "STAT"};
    for (const char* s : kSkipped)
        if (std::memcmp(tag, s, 4) == 0) return true;
    return false;
}

bool IsHeaderTag(const char* tag) {
    return std::memcmp(tag, "GEN7", 4) == 0 || std::memcmp(tag, "GEN8", 4) == 0 || std::memcmp(tag, "GENL", 4) == 0;
}

// Stops start-up after a missing game: with the message box when there is a
// message, then exit code 1, or game end with 0 for a restart into another game.
void StopStartUp(const char* message) {
    if (message && g_host.showMessageBox) g_host.showMessageBox(message);
    // A replaced endGame may return, so this function can come back. Its callers therefore still
    // leave RunnerLoadGame after calling it.
    if (g_LaunchedGame) {
        g_host.endGame(0);
        return;
    }
    Fatal_Report("%s", message ? message : "No game file was given");
}

// Everything from the last separator replaced by "/options.ini"; false without one.
bool OptionsIniPath(const char* path, char** out) {
    // A backslash counts only when the path has no '/'. "/games/a/data.win" gives
    // "/games/a/options.ini". Without a separator *out is left untouched; otherwise the caller
    // frees the new string with MM_FREE.
    const char* slash = std::strrchr(path, '/');
    if (!slash) slash = std::strrchr(path, '\\');
    if (!slash) return false;
    const size_t keep = size_t(slash - path);
    *out = static_cast<char*>(MM_ALLOC(keep + sizeof "/options.ini", false));
    std::memcpy(*out, path, keep);
    // sizeof a literal includes its terminator, so this copy also ends the string, and the
    // allocation above needs no extra byte.
    std::memcpy(*out + keep, "/options.ini", sizeof "/options.ini");
    return true;
}

// Everything from the last '.' of the file name replaced by ".zndebug"; false
// without one. A '.' in a folder name is no extension.
bool DebugFilePath(const char* path, char** out) {
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // The later of the two separators marks where the file name starts. "/a.b/game.win" gives
    // "/a.b/game.zndebug", while "/a.b/game" is refused because its only dot lies before that
    // point.
    if (backslash > slash) slash = backslash;
    if (!dot || (slash && dot < slash)) return false;
    const size_t keep = size_t(dot - path);
    *out = static_cast<char*>(MM_ALLOC(keep + sizeof ".zndebug", false));
    std::memcpy(*out, path, keep);
    std::memcpy(*out + keep, ".zndebug", sizeof ".zndebug");
    return true;
}

int OrientationFlag(IniFile* ini, const char* key, int current) {
    // A missing key keeps the current value. "True" and "False" must match in case; other text is
    // read as a decimal number, where non-zero gives 1, so "2" turns the flag on.
    const char* value = ini->ReadString("DEFAULT", key, nullptr);
    if (!value) return current;
    if (std::strcmp(value, "True") == 0) return 1;
    if (std::strcmp(value, "False") == 0) return 0;
    return String_ToLong32(value, nullptr, 10) != 0 ? 1 : 0;
}

void FreeDebugFile() {
    MM_FREE(g_state.debugImage);
    g_state.debugImage = nullptr;
    g_state.debugSize = 0;
    g_state.dbgi = g_state.scpt = g_state.inst = DebugTable{};
}

bool g_coreRegistered = false;

}  // namespace

// ---------------------------------------------------------------------------

GameDataConfig& GameData_Config() { return g_config; }
// Null puts the defaults back. Otherwise the host is merged over fresh defaults, so hooks from an
// earlier call do not linger.
void GameData_SetHost(const GameDataHost* host) { g_host = host ? MergeHost(*host) : DefaultHost(); }
// Steps have no defaults: each is optional, and the code here tests a step before calling it.
void GameData_SetSteps(const GameDataSteps* steps) { g_steps = steps ? *steps : GameDataSteps{}; }

uint8_t* GameData_Image() { return g_state.image; }
size_t GameData_ImageSize() { return g_state.size; }
// The path getters give an empty string for a missing path. Apart from the first game's path, the
// text lasts only until a later RunnerLoadGame replaces it, or GameData_FreeOptionsIni in the case
// of options.ini.
const char* GameData_Path() { return g_state.path ? g_state.path : ""; }
const char* GameData_FirstGamePath() { return g_state.firstGamePath ? g_state.firstGamePath : ""; }
const char* GameData_OptionsIniPath() { return g_state.iniPath ? g_state.iniPath : ""; }
const char* GameData_DebugFilePath() { return g_state.debugPath ? g_state.debugPath : ""; }
IniFile* GameData_OptionsIni() { return g_state.ini; }
DataLoadStatus& GameData_LoadStatus() { return g_state.status; }
uint32_t GameData_StringCount() { return g_state.strgCount; }
const char* GameData_StringByIndex(uint32_t index) {
    // A negative index converted to uint32_t becomes very large and is refused here too.
    if (index >= g_state.strgCount || !g_state.image) return nullptr;
    // Entry 3 lies 12 bytes into the list and holds the file offset of a record, whose text starts
    // 4 bytes later, after the length. The result points into the image and is valid only as long
    // as the image is.
    const uint32_t record = DataReader::LoadU32(g_state.image + g_state.strgOffset + 4 * uint64_t(index));
    return reinterpret_cast<const char*>(g_state.image + record + 4);  // checked when the list was kept
}
const uint8_t* GameData_StringTable() {
    return g_state.image && g_state.strgCount > 0 ? g_state.image + g_state.strgOffset : nullptr;
}
uint64_t GameData_VariOffset() { return g_state.variOffset; }
uint32_t GameData_VariWords() { return g_state.variWords; }
uint64_t GameData_TpagOffset() { return g_state.tpagOffset; }
uint32_t GameData_TpagLength() { return g_state.tpagLength; }
bool GameData_HasTpag() { return g_state.hasTpag; }
void GameData_SetTpag(uint64_t offset, uint32_t length) {
    g_state.tpagOffset = offset;
    g_state.tpagLength = length;
    // The main pass clears this flag before reading chunks, so a true value means the current load
    // has supplied the offset and length.
    g_state.hasTpag = true;
}
const OrientationFlags& GameData_Orientation() { return g_state.orientation; }
const uint8_t* DebugFile_Image() { return g_state.debugImage; }
size_t DebugFile_Size() { return g_state.debugSize; }
const DebugTable& DebugFile_DBGI() { return g_state.dbgi; }
const DebugTable& DebugFile_SCPT() { return g_state.scpt; }
const DebugTable& DebugFile_INST() { return g_state.inst; }

void GameData_RegisterCoreChunks() {
    // Registrations outlast a game, so a restart that comes through GameData_ProcessChunks again
    // must not add them a second time.
    if (g_coreRegistered) return;
    g_coreRegistered = true;
    DataFile_RegisterChunk("GEN8", LoadHeaderChunk);
    DataFile_RegisterChunk("GEN7", LoadHeaderChunk);
    DataFile_RegisterChunk("GENL", LoadHeaderChunk);
    DataFile_RegisterChunk("OPTN", LoadOptionsChunk, Option_ResetDefaults);
    DataFile_RegisterChunk("LANG", LoadLanguageChunk, Language_Free);
    DataFile_RegisterChunk("TPAG", LoadTpagChunk);
    DataFile_RegisterChunk("TXTR", LoadTxtrChunk, Texture_FreePages);
    DataFile_RegisterChunk("GLOB", GLOB_Load);
    DataFile_RegisterChunk("TKEN", TKEN_Load);
    // This is the second half of the CODE work; CODE_Register has already seen the chunk in
    // Code_Load.
    DataFile_RegisterChunk("CODE", CODE_Prepare);
    DataFile_RegisterChunk("FUNC", FUNC_Link);
}

void GameData_SetImageCopy(const uint8_t* bytes, size_t size) {
    // The previous image goes first, so bytes must not point into it. This also zeroes mappedSize,
    // so that the new block is later returned through MM_FREE.
    FreeOwnedImage();
    g_state.ownedImage = static_cast<uint8_t*>(MM_ALLOC(size ? size : 1, false));
    if (size) std::memcpy(g_state.ownedImage, bytes, size);
    g_state.image = g_state.ownedImage;
    g_state.size = size;
}

// ---------------------------------------------------------------------------
// RunnerLoadGame

bool RunnerLoadGame() {
    const char* given = g_config.gamePath ? g_config.gamePath : "";
    DebugConsole_Output("RunnerLoadGame: %s\n", given);

    // Made before a path is chosen, because an embedded image in the link record decides where the
    // game comes from.
    CodeLink_Create(g_config.linkFill);
    const CodeLinkRecord* link = CodeLink_Get();

    char path[PATH_MAX + 64];
    path[0] = 0;
    if (link->embeddedImage) {
        // With an embedded image the executable's own path serves as the game path, so options.ini
        // and the debug file are looked for beside the executable.
        g_host.executablePath(path, sizeof path);
    } else if (*given) {
        if (g_host.setGameFolder) g_host.setGameFolder(given);
        g_host.resolveGamePath(given, path, sizeof path);
        DebugConsole_Output("RunnerLoadGame() - %s\n", path);
    } else {
        // A headless run does not open the picker. No picker, or no choice, ends start-up without
        // a message box.
        char* picked = (!g_Headless && g_host.pickGameFile) ? g_host.pickGameFile() : nullptr;
        if (!picked) {
            StopStartUp(nullptr);
            return false;
        }
        std::snprintf(path, sizeof path, "%s", picked);
        // The host hands over ownership of the picked path, so it has to come from the allocator
        // behind MM_FREE.
        MM_FREE(picked);
        DebugConsole_Output("RunnerLoadGame() - %s\n", path);
    }
    ReplaceText(&g_state.path, path);
    if (g_host.setGameFolder) g_host.setGameFolder(path);

    // options.ini beside the game.
    MM_FREE(g_state.iniPath);
    // OptionsIniPath leaves the slot alone when it fails, so without this the freed pointer would
    // remain in it.
    g_state.iniPath = nullptr;
    DebugConsole_Output("DAD Game launching. Game file: %s\n", path);
    if (OptionsIniPath(path, &g_state.iniPath)) {
        DebugConsole_Output("Checking if INIFile exists at %s\n", g_state.iniPath);
        if (g_host.fileExists(g_state.iniPath)) {
            DebugConsole_Output("INIFile %s Exists, loading....\n", g_state.iniPath);
            // When a running game launched this one, settings already loaded are kept; otherwise
            // the old object is replaced by one read from this folder.
            if (!(g_LaunchedGame && g_state.ini)) {
                delete g_state.ini;
                g_state.ini = new IniFile(g_state.iniPath, true);
            }
        }
        // This also runs when no file was read just now: an ini kept from before is applied again,
        // and OptionsIni_ReadDefaults accepts null.
        if (g_state.ini && g_host.readVirtualButtons) g_host.readVirtualButtons(g_state.ini);
        OptionsIni_ReadDefaults(g_state.ini);
    }

    // The debug side file.
    FreeDebugFile();
    MM_FREE(g_state.debugPath);
    g_state.debugPath = nullptr;
    if (DebugFilePath(path, &g_state.debugPath) && g_host.fileExists(g_state.debugPath)) {
        size_t size = 0;
        // Ownership of the block passes to DebugFile_Parse, and FreeDebugFile later releases it
        // with MM_FREE. A replaced readFile must allocate to match.
        if (uint8_t* side = g_host.readFile(g_state.debugPath, &size)) DebugFile_Parse(side, size);
    }

    // The game file itself.
    DebugConsole_Output("Reading File %s\n", path);
    FreeOwnedImage();
    // Clearing is needed at once: GameData_SetImageCopy frees the owned block again, and the
    // fallback read below runs only when this pointer is null.
    g_state.ownedImage = nullptr;
    g_state.image = nullptr;
    g_state.size = 0;
    if (link->embeddedImage) {
        GameData_SetImageCopy(link->embeddedImage, link->embeddedLength);
    } else {
        size_t size = 0;
        // Mapping is tried only with the built-in reader, so a host that supplies its own readFile
        // gets the request for the game file itself.
        if (g_host.readFile == DefaultReadFile) {
            g_state.ownedImage = MapGameFile(path, &size);
            // Zero when mapping failed, which marks the block read by the fallback below as one
            // for MM_FREE.
            g_state.mappedSize = size;
        }
        if (!g_state.ownedImage) g_state.ownedImage = g_host.readFile(path, &size);
        g_state.image = g_state.ownedImage;
        g_state.size = g_state.image ? size : 0;
    }
    if (g_state.image)
        DebugConsole_Output("Loaded File %s(%d)\n", path, static_cast<int>(g_state.size));
    else
        Console_Output()->Output("FAILED to load File %s\n", path);

    if (g_state.image) {
        // Either byte order of the tag earns the console line. The size test keeps the comparison
        // inside a very short image.
        if (g_state.size >= 4 &&
            (std::memcmp(g_state.image, "FORM", 4) == 0 || std::memcmp(g_state.image, "MROF", 4) == 0))
            DebugConsole_Output("IFF wad found\n");
    } else {
        char message[sizeof path + sizeof "Unable to find game!!: " + 128];
        std::snprintf(message, sizeof message, "%s\nUnable to find game!!: %s", kGameFileAdvice, path);
        StopStartUp(message);
        return false;
    }
    if (!g_state.firstGamePath) g_state.firstGamePath = String_Duplicate(path);
    return false;
}

// ---------------------------------------------------------------------------
// The early pass

void Code_Load(uint8_t* image, size_t size) {
    // The image is borrowed and not copied, so it must outlive the strings and tables that point
    // into it. The old state is cleared before the null test, so a null image leaves an empty
    // state and not the previous game's.
    g_state.image = image;
    g_state.size = image ? size : 0;
    g_state.status.Reset();
    g_state.strgOffset = 0;
    g_state.strgCount = 0;
    g_state.variOffset = 0;
    g_state.variWords = 0;
    g_state.codeSeen = false;
    CodeLink_ResetLoadState();
    if (!image) return;

    DataReader file(image, size, "FORM", &g_state.status);
    if (!ContainerOk(file)) return;
    // Chunks start after the container's own tag and length.
    uint64_t at = 8;
    DataChunk chunk;
    while (!file.Failed() && NextChunk(file, &at, &chunk)) {
        if (chunk.length == 0) continue;
        if (IsHeaderTag(chunk.tag)) {
            DebugConsole_Output("Get Header Information\n");
            if (!GameHeader_ReadEarly(chunk, g_config.inAWindow, g_LaunchedGame)) break;
            // Chunks are handled in file order, so the header's format and runtime settings reach
            // the variable module before the built-ins are registered and before the chunks behind
            // it are read.
            Variable_SetFormatVersion(GameHeader_Get().formatVersion);
            Variable_SetNewRuntime(GameHeader_Get().newRuntime);
            DebugConsole_Output("InitTSLFunctions\n");
            if (g_steps.registerBuiltins) g_steps.registerBuiltins();
        } else if (std::memcmp(chunk.tag, "CODE", 4) == 0) {
            DebugConsole_Output("Code_Load()\n");
            g_state.codeSeen = true;
            if (!CODE_Register(chunk)) break;
        } else if (std::memcmp(chunk.tag, "STRG", 4) == 0) {
            DebugConsole_Output("ID_STRG\n");
            if (!LoadStrings(chunk)) break;
        } else if (std::memcmp(chunk.tag, "VARI", 4) == 0) {
            DebugConsole_Output("VARI_Load()\n");
            if (!VARI_Load(chunk)) {
                // VARI_Load can refuse a chunk that was readable. Recording a failure here is what
                // makes the main pass stop, since this function returns nothing.
                if (!chunk.data.Failed()) chunk.data.Fail("the variables could not be linked");
                break;
            }
            g_state.variOffset = chunk.offset;
            // The length is counted in four-byte words: 60 bytes give 15. Both values are stored
            // only once linking has succeeded.
            g_state.variWords = chunk.length / 4;
        }
    }
}

// ---------------------------------------------------------------------------
// The main pass

bool LoadGameData() {
    DebugConsole_Output("LoadGameData()\n");
    // Code_Load has to run on this image first: the main pass relies on the header, strings and
    // failure status it left behind.
    return GameData_ProcessChunks(g_state.image, g_state.size);
}

bool GameData_ProcessChunks(uint8_t* image, size_t size) {
    GameData_RegisterCoreChunks();
    DebugConsole_Output("initialise everything!\n");
    // Everything down to the null test runs even without an image, so a failed load does not keep
    // the previous game's tables or counts.
    DataFile_RunResets();
    g_state.hasTpag = false;
    g_state.tpagOffset = 0;
    g_state.tpagLength = 0;
    if (GameData_MajorAbove1() && g_steps.clearCameras) g_steps.clearCameras();

    const bool globalExists = g_steps.globalInstanceExists && g_steps.globalInstanceExists();
    // Fills both counts through the pointers, so it has to come before the calls below that size
    // objects and globals from them.
    CodeLink_BindVariables(globalExists, &g_state.globalCount, &g_state.instanceCount);
    // New objects and the globals get the game's variable counts as their slot capacity.
    Object_SetInstanceVariableCount(g_state.instanceCount);
    Variable_Global_SetCount(g_state.globalCount);
    if (g_steps.createGlobalInstance) {
        // The larger count wins, so the global instance has room for either set: 40 globals and 25
        // instance variables give 40.
        const int32_t capacity =
            g_state.globalCount > g_state.instanceCount ? g_state.globalCount : g_state.instanceCount;
        g_steps.createGlobalInstance(capacity, GameHeader_Get().newRuntime);
    }

    if (!image) return false;
    // The early pass ran over this image; when it met a problem the load fails here.
    if (g_state.status.failed) return false;
    DataReader file(image, size, "FORM", &g_state.status);
    if (!ContainerOk(file)) return false;

    bool unknownSeen = false;
    uint64_t at = 8;
    DataChunk chunk;
    while (NextChunk(file, &at, &chunk)) {
        char tag[5];
        // chunk.offset is where the data starts, so the tag lies 8 bytes before it.
        TagText(image + chunk.offset - 8, tag);
        DebugConsole_Output("Process Chunk: %s   %d\n", tag, static_cast<int>(chunk.length));
        if (chunk.length == 0) continue;
        if (IsSkippedInMainPass(chunk.tag)) continue;
        if (DataChunkLoader load = DataFile_FindChunkLoader(chunk.tag)) {
            if (!load(chunk)) {
                // A loader may refuse a chunk without a read error; this gives the failure a
                // message. An error already recorded keeps its own, more exact one.
                if (!chunk.data.Failed()) chunk.data.Fail("the chunk could not be read");
                return false;
            }
            // A loader can return true although a read through the whole-file reader went wrong,
            // so the shared failure state is tested as well.
            if (file.Failed()) return false;
        } else if (!DataFile_IsKnownChunk(chunk.tagWord)) {
            Console_Output()->Output("unknown Chunk %s:%d\n", tag, static_cast<int>(chunk.tagWord));
            // An unknown chunk does not stop the loop. The remaining chunks are loaded and
            // references bound, and only the final result turns false. Known tags without a loader
            // pass silently.
            unknownSeen = true;
        }
    }
    // The loop also ends when a chunk is cut off, so this separates damage from a normal end
    // before anything is built from the resources.
    if (file.Failed()) return false;

    if (GameHeader_Get().newRuntime && g_steps.buildObjectRuntimeResources) g_steps.buildObjectRuntimeResources();
    CodeLink_BindReferences();
    return !unknownSeen;
}

// ---------------------------------------------------------------------------
// The debug side file

bool DebugFile_Parse(uint8_t* image, size_t size) {
    // The previous side file is released first, so image must be a different block. From here on
    // this module owns it, even when parsing stops early.
    FreeDebugFile();
    g_state.debugImage = image;
    g_state.debugSize = image ? size : 0;
    if (!image) return true;
    // A damaged side file costs only the debug tables: its problems are printed
    // and the load goes on.
    DataLoadStatus status;
    DataReader file(image, size, "FORM", &status);
    if (!ContainerOk(file)) return true;
    uint64_t at = 8;
    DataChunk chunk;
    while (NextChunk(file, &at, &chunk)) {
        char tag[5];
        TagText(image + chunk.offset - 8, tag);
        DebugConsole_Output("Process Chunk: %s   %d\n", tag, static_cast<int>(chunk.length));
        DebugTable* table = nullptr;
        if (std::memcmp(chunk.tag, "DBGI", 4) == 0) table = &g_state.dbgi;
        if (std::memcmp(chunk.tag, "SCPT", 4) == 0) table = &g_state.scpt;
        if (std::memcmp(chunk.tag, "INST", 4) == 0) table = &g_state.inst;
        if (!table) continue;
        uint32_t count = 0;
        // Tables filled by earlier chunks stay in use; only this one and those after it are left
        // empty.
        if (!chunk.data.List(chunk.offset, &count, "debug table")) break;
        table->count = count;
        // The entries are used in place after the count: data at offset 16 puts them at 20. They
        // last until FreeDebugFile.
        table->entries = image + chunk.offset + 4;
    }
    return true;
}

// ---------------------------------------------------------------------------
// options.ini, graphics start-up and release

void OptionsIni_ReadDefaults(IniFile* ini) {
    // Called before the null test, so the host hook also runs when there is no options.ini and
    // must accept null.
    if (g_host.readWindowsSection) g_host.readWindowsSection(ini);
    if (!ini) return;
    OrientationFlags& o = g_state.orientation;
    o.landscape = OrientationFlag(ini, "OrientLandscape", o.landscape);
    o.landscapeFlipped = OrientationFlag(ini, "OrientLandscapeFlipped", o.landscapeFlipped);
    o.portrait = OrientationFlag(ini, "OrientPortrait", o.portrait);
    o.portraitFlipped = OrientationFlag(ini, "OrientPortraitFlipped", o.portraitFlipped);
    if (g_host.setOrientation) g_host.setOrientation(o.landscape, o.landscapeFlipped, o.portrait, o.portraitFlipped);
    // Debug and Trace can only be switched on here; a zero or missing key leaves the host's mode
    // as it is.
    if (ini->ReadInt("DEFAULT", "Debug", 0) != 0 && g_host.setDebugMode) g_host.setDebugMode(true);
    if (ini->ReadInt("DEFAULT", "Trace", 0) != 0 && g_host.setTrace) g_host.setTrace(true);
}

bool InitGraphics() {
    const GameOptions& options = Option_Get();
    if (options.changeDisplayMode && g_steps.setDisplayMode) {
        static const int kWidths[] = {320, 640, 800, 1024, 1280, 1600};
        static const int kHeights[] = {240, 480, 600, 768, 1024, 1200};
        static const int kFrequencies[] = {60, 70, 85, 100, 120};
        // The codes count from 1, and a value outside its table is passed on as -1. Resolution 4
        // gives 1024 by 768, frequency 3 gives 85, and colour depth 2 gives 32.
        const int r = options.resolutionCode, f = options.frequencyCode, c = options.colourDepthCode;
        g_steps.setDisplayMode(r >= 1 && r <= 6 ? kWidths[r - 1] : -1, r >= 1 && r <= 6 ? kHeights[r - 1] : -1,
                               f >= 1 && f <= 5 ? kFrequencies[f - 1] : -1, c == 1 ? 16 : c == 2 ? 32 : -1);
    }
    DebugConsole_Output("GR_D3D_Init()\n");
    const GameHeader& h = GameHeader_Get();
    // Without a hook the step counts as done. When the device fails to start, the texture steps
    // below are not reached.
    if (g_steps.startGraphicsDevice && !g_steps.startGraphicsDevice(h.windowWidth, h.windowHeight, h.infoFlags))
        return false;
    DebugConsole_Output("Background_InitTextures()\n");
    if (g_steps.backgroundInitTextures) g_steps.backgroundInitTextures();
    DebugConsole_Output("Sprite_InitTextures()\n");
    if (g_steps.spriteInitTextures) g_steps.spriteInitTextures();
    return true;
}

void GameData_FreeOptionsIni() {
    // Kept apart from GameData_Release, which leaves the ini alone, so that a game launched by
    // another can go on using the loaded settings.
    delete g_state.ini;
    g_state.ini = nullptr;
    MM_FREE(g_state.iniPath);
    g_state.iniPath = nullptr;
}

void GameData_Release() {
    if (g_steps.freePaths) g_steps.freePaths();
    if (g_steps.freeTimeLines) g_steps.freeTimeLines();
    CodeLink_Free();
    FreeDebugFile();
    // Tables of this module that point into the image go with it.
    Language_Free();
    Texture_FreePages();
    TextureGroup_FreeAll();
    Particle_ForgetEmbeddedShapes();  // those shapes were drawn from the embedded images
    EmbeddedImage_FreeAll();
    CodeLink_ResetLoadState();
    GameHeader_Reset();
    FreeOwnedImage();
    // FreeOwnedImage leaves these addresses in place, so they are cleared to keep a second release
    // from freeing the block again. For an image that was only borrowed, just the pointer is
    // dropped.
    g_state.ownedImage = nullptr;
    g_state.image = nullptr;
    g_state.size = 0;
    g_state.strgOffset = 0;
    // With a zero count GameData_StringByIndex returns null for any index and no longer reaches
    // for the released image.
    g_state.strgCount = 0;
    g_state.variOffset = 0;
    g_state.variWords = 0;
    g_state.hasTpag = false;
}

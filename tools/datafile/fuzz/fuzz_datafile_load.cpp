// libFuzzer target: any bytes as a game data file, through both passes with
// every chunk loader registered; or, when bytes 8..11 are "AUDO", as the
// group file of a fixed game's audio group 1, whose loader thread then
// readies its sounds. A corrupt file must fail cleanly; the sanitizers catch
// any read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/AudioChunks.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/LayerServices.h"
#include "engine/room/RoomTable.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/ZNOpenAL.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/system/Extensions.h"
#include "tools/datafile/fuzz/GroupFileGame.h"

namespace {

ScriptTableEntry g_rows[32];

void FillLink(CodeLinkRecord* r) {
    r->codeCount = 32;
    r->functions = g_rows;
}

void Quiet(const char*) {}
void NoFatal(const char*) {}
void NoLoadError(const char*) {}

bool Setup() {
    DebugOutput_SetHook(Quiet);
    Fatal_SetHandler(NoFatal);
    for (auto& row : g_rows) row = ScriptTableEntry{"fuzz_row", nullptr, nullptr};
    Code_SetSource({CodeMode::kCompiled, g_rows, 32, 32, nullptr});
    CodeLinkServices services = CodeLink_Services();
    services.loadError = NoLoadError;
    CodeLink_SetServices(&services);
    Resources_RegisterChunks();
    Extension_RegisterChunk();
    AudioChunks_Register();
    // Rooms give their layers back to the pools when they are freed.
    static LayerRoomServices layers;
    Room_SetServices(&layers);
    // The loader thread makes library buffers: a context without a device.
    alcMakeContextCurrent(alcCreateContext(nullptr, nullptr));
    return true;
}

std::vector<uint8_t> g_groupGame;

// The input as group 1's file of the fixed game.
void LoadGroupFile(const uint8_t* data, size_t size) {
    if (g_groupGame.empty()) {
        std::string errors;
        WriteGameDataBytes(groupfuzz::Game(), &g_groupGame, &errors);
    }
    CodeLink_Create(FillLink);
    GameData_SetImageCopy(g_groupGame.data(), g_groupGame.size());
    Code_Load(GameData_Image(), GameData_ImageSize());
    LoadGameData();
    Audio_PrepareSounds();
    char* file = static_cast<char*>(MM_ALLOC(size, false));
    if (file) {
        std::memcpy(file, data, size);
        AudioGroup_BindFile(1, file, size, "audiogroup1.dat");
    }
    // Joins the loader thread before the sounds and the file go.
    Audio_Quit();
    GameData_Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size >= 12 && std::memcmp(data + 8, "AUDO", 4) == 0) {
        LoadGroupFile(data, size);
        return 0;
    }
    CodeLink_Create(FillLink);
    GameData_SetImageCopy(data, size);
    Code_Load(GameData_Image(), GameData_ImageSize());
    LoadGameData();
    Object_FreeAll();
    Script_FreeAll();
    Sprite_FreeAll();
    Room_ClearAll();
    Extension_FreeAll();
    // The sound tables, the legacy layer's too, point into the image: they go before it.
    Audio_Quit();
    Sound_FreeAll();
    GameData_Release();
    return 0;
}

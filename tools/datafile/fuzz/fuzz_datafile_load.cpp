// libFuzzer target: any bytes as a game data file, through both passes with
// every chunk loader registered. A corrupt file must fail cleanly; the
// sanitizers catch any read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/platform/Fatal.h"
#include "engine/room/LayerServices.h"
#include "engine/runner/AudioChunks.h"
#include "engine/runner/Extensions.h"
#include "engine/runner/GameData.h"
#include "engine/runner/ObjectDef.h"
#include "engine/runner/ResourceTables.h"
#include "engine/runner/RoomTable.h"
#include "engine/runner/ScriptTable.h"
#include "engine/runner/SpriteTable.h"
#include "engine/sound/AudioMain.h"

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
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    CodeLink_Create(FillLink);
    GameData_SetImageCopy(data, size);
    Code_Load(GameData_Image(), GameData_ImageSize());
    LoadGameData();
    Object_FreeAll();
    Script_FreeAll();
    Sprite_FreeAll();
    Room_ClearAll();
    Extension_FreeAll();
    // The sound tables point into the image: they go before it.
    Audio_Quit();
    GameData_Release();
    return 0;
}

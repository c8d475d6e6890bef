// The runner's secure-map services: function (the maps) stands below the
// system's queries and the buffers the secure form needs.
#include "engine/runner/SecureMapServices.h"

#include <cstddef>
#include <cstdint>

#include "engine/function/JsonConvert.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/runner/BufferServices.h"
#include "engine/system/OSQueries.h"

namespace {

// Secure files live in the save area only: they are written there and read
// back from there, never from the game's own folder.
bool WriteSaveFile(const char* name, const void* bytes, int64_t length) {
    if (length < 0) return false;
    return LoadSave_WriteSaveFile(name, bytes, static_cast<size_t>(length));
}

uint8_t* ReadSaveFile(const char* name, int64_t* length) {
    size_t size = 0;
    char* bytes = LoadSave_ReadSaveFile(name, &size);
    if (length) *length = bytes ? static_cast<int64_t>(size) : 0;
    return reinterpret_cast<uint8_t*>(bytes);
}

// The map's JSON text, or null when the handle names no map.
char* EncodeMap(int32_t handle) { return Json_EncodeMap(handle); }

// A stored form decodes into a new map.
int32_t DecodeToMap(const char* text) { return Json_TextToMap(text, -1); }

}  // namespace

DsMapSecureServices Runner_SecureMapServices() {
    DsMapSecureServices services{};
    services.writeSaveFile = WriteSaveFile;
    services.readSaveFile = ReadSaveFile;
    services.encodeMap = EncodeMap;
    services.decodeToMap = DecodeToMap;
    services.bufferWriteText = Runner_BufferWriteText;
    services.bufferBytesFromPosition = Runner_BufferBytesFromPosition;
    services.machineId = OS_GetMachineId;  // salted and hashed: the raw id stays in the platform layer
    return services;
}

void Runner_InstallSecureMapServices() {
    const DsMapSecureServices services = Runner_SecureMapServices();
    DsMap_SetSecureServices(&services);
}

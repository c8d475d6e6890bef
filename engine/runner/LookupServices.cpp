// The runner's answers to name, code, path and object lookups: code stands
// below the sprite, sound, background, path, font and room tables whose names
// asset_get_index tries and object below the path table, so those reach them
// from here. The same-code script name and the running code are code's own and
// stay hooks only because the variable tests put stand-ins there.
#include "engine/runner/LookupServices.h"

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Constants.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/VariableNames.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Shader.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/PathGeometry.h"
#include "engine/object/TimelineTable.h"
#include "engine/object/VariableAccess.h"
#include "engine/path/PathTable.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sprite/SpriteTable.h"

namespace {

const PathGeometry* PathGeometryOf(int32_t pathIndex) {
    const PathResource* path = Path_Get(pathIndex);
    return path;
}

const char* RunningCodeName() {
    const CCode* code = g_RunningCode.code;
    return code ? code->name : nullptr;
}

CInstance* RunningSelf() { return g_RunningCode.self; }

const char* SameCodeScriptName(const char* codeName) {
    const CScript* script = Script_FindSameCode(codeName);
    return script ? script->name : nullptr;
}

// The resource tables asset_get_index tries, in its order.
struct AssetTable {
    AssetLookupKind kind;
    AssetNameLookup lookup;
};
constexpr AssetTable kAssetTables[] = {
    {kAssetSprite, Sprite_FindIndex},         {kAssetLegacySound, Sound_FindByName},
    {kAssetObject, Object_FindIndex},         {kAssetSound, Audio_FindSoundByName},
    {kAssetBackground, Background_FindIndex}, {kAssetPath, Path_FindIndex},
    {kAssetFont, Font_FindIndex},             {kAssetTimeLine, TimeLine_FindIndex},
    {kAssetScript, Script_FindIndex},         {kAssetRoom, Room_FindIndex},
    {kAssetShader, Shader_FindByName},
};

}  // namespace

void Runner_InstallLookups(bool on) {
    for (const AssetTable& table : kAssetTables) Asset_SetNameLookup(table.kind, on ? table.lookup : nullptr);
    Variable_SetSameCodeScriptHook(on ? SameCodeScriptName : nullptr);
    Variable_SetRunningCodeHook(on ? RunningCodeName : nullptr);
    Variable_SetCurrentSelfHook(on ? RunningSelf : nullptr);
    Path_SetGeometryLookup(on ? PathGeometryOf : nullptr);
}

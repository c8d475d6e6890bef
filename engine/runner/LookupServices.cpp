// The runner's answers to name, code, path and object lookups: code stands
// below the sprite, sound, background, path, font and room tables whose names
// asset_get_index tries and object below the path table, so those reach them
// from here. The object view of variable access (definitions and the instance
// lists by object that its selectors walk, all object's own), the same-code
// script name and the running code stay hooks only because the variable tests
// put stand-ins there.
#include "engine/runner/LookupServices.h"

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Constants.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/RoomTable.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Shader.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/PathGeometry.h"
#include "engine/object/TimelineTable.h"
#include "engine/object/VariableAccess.h"
#include "engine/path/PathTable.h"
#include "engine/runner/Events.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Selectors by object see the object table and, per object, the instances of
// the object and its descendants in the order they joined.
class RunnerVariableObjects final : public VariableObjects {
public:
    ObjectDef* Find(int32_t objectIndex) override { return Object_Get(objectIndex); }
    const char* Name(int32_t objectIndex) override { return Object_GetName(objectIndex); }
    bool InheritsFrom(const ObjectDef* definition, int32_t ancestor) override {
        return definition->InheritsFrom(ancestor);
    }
    // The cursor is the position of the next instance in the object's list.
    CInstance* NextInstance(const ObjectDef* definition, void*& cursor) override {
        const auto position = reinterpret_cast<uintptr_t>(cursor);
        CInstance* instance = ObjectInstances_AllAt(definition->Index(), static_cast<int32_t>(position));
        if (instance) cursor = reinterpret_cast<void*>(position + 1);
        return instance;
    }
};

RunnerVariableObjects g_objects;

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
    Variable_SetObjects(on ? &g_objects : nullptr);
}

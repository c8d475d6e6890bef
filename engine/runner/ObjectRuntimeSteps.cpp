// The loader's object-runtime steps: the runtime's engine connections and
// library at header time, the "resource" object after the chunk walk, and the
// script table as the runtime's source of script functions.
#include "engine/runner/ObjectRuntimeSteps.h"

#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/Shader.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/ObjectRuntimeInstall.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/path/PathTable.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/RunnerCode.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sprite/SpriteTable.h"

namespace {

bool LookUpScript(int32_t scriptIndex, CScript** script, CCode** code, const char** name) {
    CScript* record = Script_Get(scriptIndex);
    if (!record) return false;
    if (script) *script = record;
    if (code) *code = record->GetCode();
    if (name) *name = record->name;
    return true;
}

const char* ScriptName(const CScript* script) { return script ? script->name : nullptr; }

bool ShaderIsValid(int32_t index) { return Shader_Get(index) != nullptr; }
const char* ShaderName(int32_t index) {
    const ShaderDef* def = Shader_Get(index);
    return def ? def->name : nullptr;
}

}  // namespace

void Runner_SetupObjectRuntime() {
    // The library's global names live on the engine's global instance.
    if (ZNObjectBase* global = Runner_GlobalInstance()) {
        JS_GlobalObject = global;
        // Library names are read and defined through the ordinary property rules.
        if (!JS_GetOwnPropertyHookOf(global))
            JS_SetHooks(global, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        if (!global->className) global->className = "global";
    }
    JS_InstallObjectRuntime();
    JS_SetScriptSource({LookUpScript, ScriptName});
    JS_InitStandardLibrary();
}

void Runner_BuildObjectRuntimeResources() {
    // The name tables in their fixed order; a later kind overwrites an earlier one's name.
    const JSResourceKind kinds[] = {
        {Object_Count, Object_IsValid, Object_GetName},
        {Sprite_Count, Sprite_IsValid, Sprite_GetName},
        {Sound_Count, Sound_IsValid, Sound_GetName},
        {Audio_SoundCount, Audio_IsValidSoundId, Audio_GetName},
        {Background_Count, Background_IsValid, Background_GetName},
        {Path_Count, Path_IsValid, Path_GetName},
        {Font_Count, Font_IsValid, Font_GetName},
        {TimeLine_Count, TimeLine_IsValid, TimeLine_GetName},
        {Script_Count, Script_IsValid, Script_GetName},
        {Room_Count, Room_IsValid, Room_GetName},
        {Shader_Count, ShaderIsValid, ShaderName},
    };
    JS_MakeResourceObject(kinds, static_cast<int32_t>(sizeof kinds / sizeof kinds[0]));
}

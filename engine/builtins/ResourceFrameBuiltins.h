// The script and asset built-ins of the resource module (script_exists,
// script_get_name, script_get_text, script_execute, asset_get_index,
// asset_get_type), the header values the module registers by, and the asset
// type constants.
#pragma once

#include <cstdint>

#include "engine/builtins/ResourceBuiltins.h"

class CInstance;
struct ScriptValue;

// The registration values of the header that was read: 800 after a GEN8
// chunk, 700 after GEN7 or GENL; version 2 when its major version is above 1.
ResourceRegistration Resource_RegistrationFromHeader();

// The asset type codes of asset_get_type.
enum AssetTypeCode : int32_t {
    kAssetTypeUnknown = -1,
    kAssetTypeObject = 0,
    kAssetTypeSprite = 1,
    kAssetTypeSound = 2,
    kAssetTypeRoom = 3,
    kAssetTypeBackground = 4,
    kAssetTypePath = 5,
    kAssetTypeScript = 6,
    kAssetTypeFont = 7,
    kAssetTypeTimeLine = 8,
    kAssetTypeShader = 10,
};

// The code of the first resource table that knows the name, in the order
// object, sprite, legacy sound, sound asset, background, path, font, time
// line, script, room, shader; -1 when none does. Constants are not asked.
int32_t Asset_GetType(const char* name);

namespace resource_frame {

using Routine = void(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

Routine F_ScriptExists;
Routine F_ScriptGetName;
Routine F_ScriptGetText;
Routine F_ScriptExecute;
Routine F_AssetGetIndex;
Routine F_AssetGetType;

// script_execute hands at most this many arguments on to the script.
inline constexpr int kScriptExecuteMaxArguments = 15;

}  // namespace resource_frame

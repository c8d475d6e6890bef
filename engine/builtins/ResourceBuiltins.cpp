// The resource module's registrar, and its script and asset built-ins.
#include "engine/builtins/ResourceBuiltins.h"

#include <cstring>

#include "engine/builtins/ResourceFrameBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/GCHooks.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

// Runs the registrars one after another and hands each the same format data, so that differences
// between formats are settled inside them and the order here stays the same for all games.
void Function_Resource_InitFor(const ResourceRegistration& reg) {
    // The order is the call numbering of compiled code: it never changes.
    Resource_RegisterSprites(reg);
    Resource_RegisterBackgrounds(reg);
    Resource_RegisterTextures(reg);
    Resource_RegisterLegacySounds(reg);
    Resource_RegisterFonts(reg);
    Resource_RegisterScripts(reg);
    Resource_RegisterPaths(reg);
    Resource_RegisterTimeLines(reg);
    Resource_RegisterObjects(reg);
    Resource_RegisterRooms(reg);
    Resource_RegisterAssets(reg);
}

ResourceRegistration Resource_RegistrationFromHeader() {
    ResourceRegistration reg;
    // Only a tag of exactly 700 selects the 700 forms; 701, for example, gives 800.
    reg.formatVersion = GameHeader_Get().tagVersion == 700 ? 700 : 800;
    reg.version2 = GameData_MajorAbove1();
    return reg;
}

// Takes the format from the game header, so the header has to be loaded before this runs.
void Function_Resource_Init() { Function_Resource_InitFor(Resource_RegistrationFromHeader()); }

// ---------------------------------------------------------------------------
// Asset lookups

int32_t Asset_GetType(const char* name) {
    // Not asset_get_index's order: objects come first, rooms late.
    struct Step {
        // Kind and code are kept apart because two kinds, the legacy sounds and the sounds, answer
        // with the same type code.
        AssetLookupKind kind;
        int32_t code;
    };
    // The first table that knows the name wins. A name shared by an object and a room is therefore
    // reported as an object, and reordering the rows would change that answer.
    static constexpr Step kOrder[] = {
        {kAssetObject, kAssetTypeObject},         {kAssetSprite, kAssetTypeSprite},
        {kAssetLegacySound, kAssetTypeSound},     {kAssetSound, kAssetTypeSound},
        {kAssetBackground, kAssetTypeBackground}, {kAssetPath, kAssetTypePath},
        {kAssetFont, kAssetTypeFont},             {kAssetTimeLine, kAssetTypeTimeLine},
        {kAssetScript, kAssetTypeScript},         {kAssetRoom, kAssetTypeRoom},
        {kAssetShader, kAssetTypeShader},
    };
    if (!name) return kAssetTypeUnknown;
    for (const Step& step : kOrder) {
        const AssetNameLookup lookup = Asset_GetNameLookup(step.kind);
        // A kind may have no lookup and is then skipped. Index 0 is a valid asset, hence the test
        // for >= 0.
        if (lookup && lookup(name) >= 0) return step.code;
    }
    return kAssetTypeUnknown;
}

namespace resource_frame {

namespace {

constexpr const char* kNoSuchScript = "Trying to execute non-existing script.";

// Calls a function value with the arguments into the result; a value that is
// no function object leaves the result as it is.
void JS_Call(CInstance* self, ScriptValue& result, const ScriptValue& function, int argc, ScriptValue* args) {
    if (function.Kind() != kKindObject || !function.obj || !JS_IsFunctionObject(function.obj)) return;
    if (argc < 0) argc = 0;
    constexpr int kInline = 16;
    // Up to 16 pointers live on the stack; a call with 17 arguments takes its list from the heap.
    ScriptValue* inlinePointers[kInline];
    ScriptValue** pointers = inlinePointers;
    if (argc > kInline) {
        pointers = static_cast<ScriptValue**>(MM_ALLOC(sizeof(ScriptValue*) * static_cast<size_t>(argc), false));
        if (!pointers) return;
    }
    // The pointers refer to the caller's own values, not to copies, so args must stay in place
    // until the call returns.
    for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
    // The same instance is passed as both self and other.
    ScriptRef_Call(static_cast<const CScriptRef*>(function.obj), self, self, result, argc, pointers);
    // Only a list from the heap is freed; the comparison tells it from the stack array.
    if (pointers != inlinePointers) MM_FREE(pointers);
}

// Moves a value into storage that holds nothing: an array it owns follows it.
void MoveValue(ScriptValue& to, ScriptValue& from) {
    // A raw copy of the bits, with no new reference taken. That is right only because the source
    // is reset to unset below and so cannot release the same content a second time.
    std::memcpy(static_cast<void*>(&to), &from, sizeof(ScriptValue));
    // An array records the address of the value that owns it. Without this update it would go on
    // pointing at the old storage, in F_ScriptExecute a local that is about to disappear.
    if (to.Kind() == kKindArray && to.arr && to.arr->owner == &from) to.arr->owner = &to;
    from.InitUnset();
}

}  // namespace

void F_ScriptExists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument the result is left as the caller set it; the other short routines here do
    // the same.
    if (argc < 1) return;
    result.SetReal(Script_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.SetString(Script_GetName(Arg_GetInt32(args, 0)));
}

void F_ScriptGetText(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    const CScript* script = Script_Get(Arg_GetInt32(args, 0));
    char* text = script ? script->GetText() : nullptr;
    result.SetString(text ? text : "");
    // The text was allocated for this call and is released here, after SetString has read it.
    if (text) MM_FREE(text);
}

void F_ScriptExecute(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // Without even an index there is no script to name: reading one would
    // read past the arguments and leave the running script with a count of -1.
    if (argc < 1) {
        Error_Report(kNoSuchScript, false);
        return;
    }
    // A function object is called directly with the arguments that follow it; everything else is
    // treated as a script index.
    if (GC_IsEnabled() && args[0].Kind() == kKindObject && args[0].obj && JS_IsFunctionObject(args[0].obj)) {
        JS_Call(self, result, args[0], argc - 1, args + 1);
        return;
    }
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Script_IsValid(index)) {
        Error_Report(kNoSuchScript, false);
        return;
    }
    // The first argument is the script itself, so three arguments give a count of 2. Anything
    // beyond kScriptExecuteMaxArguments is dropped without a report.
    const int count = (argc <= kScriptExecuteMaxArguments + 1 ? argc : kScriptExecuteMaxArguments + 1) - 1;
    ScriptValue copies[kScriptExecuteMaxArguments + 1];
    for (int i = 0; i < count; ++i) {
        copies[i].InitUnset();
        copies[i].CopyFrom(args[i + 1]);
    }
    ScriptValue local;
    local.InitUnset();
    // The answer of a script that returns nothing: 0.
    local.SetReal(0.0);
    bool ran = true;
    {
        // What argument0.. and argument_count read while the script runs.
        ScriptArgumentsScope arguments(count, copies);
        // The arguments scope closes right after the run, before the copies are freed, so it never
        // refers to released values.
        ran = Script_Run(index, self, other, count, copies, &local);
    }
    // A script with nothing to run hands its arguments back unreleased.
    for (int i = 0; i < count; ++i) copies[i].Free();
    if (!ran) Error_Report(Script_ErrorText(), false);
    // The old result is kept until the script has finished, then released, because MoveValue
    // writes over its target without freeing it. A failed run also ends here, after its error
    // report.
    result.Free();
    MoveValue(result, local);
}

void F_AssetGetIndex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The lookup writes the result itself, so nothing is set here.
    Asset_FindByName(Arg_GetString(args, 0), result);
}

void F_AssetGetType(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    result.SetReal(Asset_GetType(Arg_GetString(args, 0)));
}

}  // namespace resource_frame

void Resource_RegisterScripts(const ResourceRegistration&) {
    using namespace resource_frame;
    Function_Add("script_exists", F_ScriptExists, 1);
    Function_Add("script_get_name", F_ScriptGetName, 1);
    Function_Add("script_get_text", F_ScriptGetText, 1);
    // The count of -1 stands for a variable number of arguments, which is why F_ScriptExecute
    // checks and limits argc itself.
    Function_Add("script_execute", F_ScriptExecute, -1);
}

void Resource_RegisterAssets(const ResourceRegistration&) {
    using namespace resource_frame;
    Function_Add("asset_get_index", F_AssetGetIndex, 1);
    Function_Add("asset_get_type", F_AssetGetType, 1);
}

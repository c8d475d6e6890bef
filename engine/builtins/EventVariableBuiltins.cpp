// Routines of EventVariableBuiltins.h.
#include "engine/builtins/EventVariableBuiltins.h"

#include <cstring>

#include "engine/buffer/BufferTable.h"
#include "engine/builtins/TextBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/LoaderUtilities.h"
#include "engine/debugger/Debugger.h"
#include "engine/font/FontTable.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/Surface.h"
#include "engine/io/IniFile.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/TimelineTable.h"
#include "engine/object/VariableAccess.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/path/MPGrid.h"
#include "engine/path/PathTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomTable.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/BuiltinVariablesRegister.h"

namespace {

constexpr int32_t kEventTypeOther = 7;
constexpr int32_t kUserEventBase = 10;
constexpr int32_t kGlobalInstanceId = -5;

// ---------------------------------------------------------------------------
// Variables by name

// The global instance as the built-in variables' self (they never read it as an instance).
CInstance* GlobalSelf() { return reinterpret_cast<CInstance*>(Variable_Global_Instance()); }

// The cell of slot id on the object when it exists (creates nothing).
const ScriptValue* ExistingCell(ZNObjectBase* object, int32_t id) {
    return variable_access_detail::ExistingSlot(object, id);
}

// An unset value must never reach a script.
void UnsetToUndefined(ScriptValue& result) {
    if (result.Kind() == kKindUnset) result.SetUndefined();
}

// The target of variable_instance_get_names / _names_count: an instance by id,
// or the global instance for -5.
ZNObjectBase* NamesTarget(int32_t id) {
    if (id == kGlobalInstanceId) return Variable_Global_Instance();
    return Instance_FindById(id);
}

// ---------------------------------------------------------------------------
// debug_event

bool HasPrefix(const char* text, const char* command, size_t n) { return std::strncmp(text, command, n) == 0; }

void PrintResourceCounts() {
    tagIConsole* console = Console_Debug();
    console->Output("Resource Counts\n");
    console->Output("DS Lists: %d\n", DsList_CountLive());
    console->Output("DS Maps: %d\n", DsMap_CountLive());
    console->Output("DS Queues: %d\n", DsQueue_CountLive());
    console->Output("DS Grids: %d\n", DsGrid_CountLive());
    console->Output("DS Priority: %d\n", DsPriority_CountLive());
    console->Output("DS Stacks: %d\n", DsStack_CountLive());
    console->Output("MP Grids: %d\n", MPGrid_CountLive());
    console->Output("Instances: %d\n", InstanceHash::Count());
    console->Output("Sprites: %d\n", Sprite_CountUsed());
    console->Output("Surfaces: %d\n", Surface_Count());
    console->Output("Paths: %d\n", Path_CountUsed());
    console->Output("Buffers: %d\n", Buffer_Count());
    console->Output("Fonts: %d\n", Font_CountUsed());
    console->Output("Rooms: %d\n", Room_CountUsed());
    console->Output("Timelines: %d\n", TimeLine_CountUsed());
    console->Output("Audio Emitters: %d\n", Audio_EmitterSlotCount());
    console->Output("Particle Systems: %d\n", ParticleSystem_CountLive());
    console->Output("Particle Types: %d\n", ParticleType_CountLive());
    console->Output("Particle Emitters: %d\n", ParticleEmitter_CountLive());
}

// ---------------------------------------------------------------------------
// show_debug_message

constexpr size_t kMessageWhole = 1024;  // longer texts go out in pieces
constexpr int kMessagePiece = 1023;

// Debug texts also go to the remote debugger's log in debug mode (-debug, or
// Debug in options.ini), which keeps them for a tool that attaches later, and
// in any run while a tool is attached: a run with the debugger is a debugging
// run too.
void ForwardToDebugger(const char* text) {
    if (Runner_Settings().debugMode || Debugger_IsActive()) DebugNet_Output(kDebugLogKindDebugEvent, "%s", text);
}

void WriteMessage(const char* text) {
    ForwardToDebugger(text);
    tagIConsole* console = Console_Output();
    size_t length = std::strlen(text);
    while (length > kMessageWhole) {
        console->Output("%.*s", kMessagePiece, text);
        text += kMessagePiece;
        length -= kMessagePiece;
    }
    console->Output("%s\n", text);
}

}  // namespace

void Event_PerformDirect(CInstance* instance, CInstance* other, int32_t type, int32_t number) {
    if (!Instance_IsGame(instance)) return;
    RoomEvents_PerformObject(instance, other, instance->objectIndex, type, number);
}

namespace event_variable {

// ---------------------------------------------------------------------------
// Events

EVENT_VARIABLE_BUILTIN(F_EventInherited) {
    (void)result, (void)argc, (void)args;
    RoomEvents_PerformInherited(self, other);
}

EVENT_VARIABLE_BUILTIN(F_EventPerform) {
    (void)result, (void)argc;
    const int32_t type = Arg_GetInt32(args, 0);
    const int32_t number = Arg_GetInt32(args, 1);
    if (!Instance_IsGame(self)) return;
    RoomEvents_Perform(self, other, type, number);
}

EVENT_VARIABLE_BUILTIN(F_EventUser) {
    (void)result, (void)argc;
    const int32_t n = Arg_GetInt32(args, 0);
    if (!Instance_IsGame(self)) return;
    RoomEvents_Perform(self, other, kEventTypeOther, kUserEventBase + n);
}

EVENT_VARIABLE_BUILTIN(F_EventPerformObject) {
    (void)result, (void)argc;
    const int32_t object = Arg_GetInt32(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t number = Arg_GetInt32(args, 2);
    // The dispatch reads the self's instance flags: anything else as self would be read out of bounds.
    if (!Instance_IsGame(self)) return;
    RoomEvents_PerformObject(self, other, object, type, number);
}

// ---------------------------------------------------------------------------
// Debug channel

EVENT_VARIABLE_BUILTIN(F_ShowDebugMessage) {
    (void)self, (void)other, (void)argc;
    (void)result;
    if (const char* text = args[0].GetStringText()) {
        WriteMessage(text);
        return;
    }
    if (args[0].Kind() == kKindString) {  // a string value without a text record
        WriteMessage("");
        return;
    }
    char* text = ScriptValue_ToNewText(args[0], 256);
    WriteMessage(text ? text : "");
    if (text) MM_FREE(text);
}

EVENT_VARIABLE_BUILTIN(F_ShowDebugOverlay) {
    (void)result, (void)self, (void)other, (void)argc;
    if (Arg_GetBool(args, 0))
        DebugFlags |= kDebugFlagTimings;
    else
        DebugFlags &= ~kDebugFlagTimings;
}

EVENT_VARIABLE_BUILTIN(F_DebugEvent) {
    (void)result, (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    EventStream_Write("%s", text);
    // Prefixes of fixed lengths, first match only.
    if (HasPrefix(text, "DumpMemory", 6)) {
        MemoryManager::DumpTotal();
    } else if (HasPrefix(text, "VMTraceOn", 9)) {
        Runner_Settings().vmTrace = true;
    } else if (HasPrefix(text, "VMTraceOff", 10)) {
        Runner_Settings().vmTrace = false;
    } else if (HasPrefix(text, "VMBadRefsIgnore", 15)) {
        g_VMBadRefsIgnore = true;
    } else if (HasPrefix(text, "VMBadRefsCrash", 14)) {
        g_VMBadRefsIgnore = false;
    } else if (HasPrefix(text, "MultithreadGCOn", 15)) {
        GC_SetWorkerRequested(true);
    } else if (HasPrefix(text, "MultithreadGCOff", 15)) {
        GC_SetWorkerRequested(false);
    } else if (HasPrefix(text, "OutputDebugOn", 13)) {
        Console_SetSystemDebugOutput(true);
    } else if (HasPrefix(text, "OutputDebugOff", 14)) {
        Console_SetSystemDebugOutput(false);
    } else if (HasPrefix(text, "BreakOnError", 12)) {
        g_BreakOnError = true;
    } else if (HasPrefix(text, "ResourceCounts", 14)) {
        PrintResourceCounts();
    }
    ForwardToDebugger(text);
}

// ---------------------------------------------------------------------------
// Alarms

EVENT_VARIABLE_BUILTIN(F_AlarmSet) {
    (void)result, (void)other, (void)argc;
    const int32_t n = Arg_GetInt32(args, 0);
    const int32_t value = Arg_GetInt32(args, 1);
    if (Instance_IsGame(self)) self->SetAlarm(n, value);
}

EVENT_VARIABLE_BUILTIN(F_AlarmGet) {
    (void)other, (void)argc;
    const int32_t n = Arg_GetInt32(args, 0);
    result.SetReal(Instance_IsGame(self) ? self->GetAlarm(n) : -1);
}

// ---------------------------------------------------------------------------
// Global variables

EVENT_VARIABLE_BUILTIN(F_VariableGlobalExists) {
    (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    ZNObjectBase* global = Variable_Global_Instance();
    bool set = false;
    if (global) {
        const int32_t builtin = Variable_BuiltIn_Find(name);
        if (builtin >= 0) {
            if (builtin >= Variable_BuiltIn_FirstGlobal) {
                ScriptValue value;
                value.InitUnset();
                set = Variable_BuiltIn_GlobalGet(GlobalSelf(), builtin, NoArrayIndex, value) &&
                      value.Kind() != kKindUnset;
                value.Free();
            }
        } else {
            const int32_t slot = Variable_FindSlotIndex(global, name);
            const ScriptValue* cell = slot >= 0 ? ExistingCell(global, kVariableIdBase + slot) : nullptr;
            set = cell && cell->Kind() != kKindUnset;
        }
    }
    result.SetBool(set);
}

EVENT_VARIABLE_BUILTIN(F_VariableGlobalGet) {
    (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    ZNObjectBase* global = Variable_Global_Instance();
    result.Free();
    result.InitUnset();
    if (global) {
        const int32_t builtin = Variable_BuiltIn_Find(name);
        if (builtin >= 0) {
            Variable_BuiltIn_GlobalGet(GlobalSelf(), builtin, NoArrayIndex, result);
        } else {
            const int32_t slot = Variable_FindSlotIndex(global, name);
            if (slot >= 0) Variable_Global_Get(kVariableIdBase + slot, NoArrayIndex, result);
        }
    }
    UnsetToUndefined(result);
}

EVENT_VARIABLE_BUILTIN(F_VariableGlobalSet) {
    (void)result, (void)self, (void)other, (void)argc;
    const char* name = Arg_GetString(args, 0);
    ZNObjectBase* global = Variable_Global_Instance();
    if (!global) return;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) {
        Variable_BuiltIn_GlobalSet(GlobalSelf(), builtin, NoArrayIndex, args[1]);
        return;
    }
    const int32_t slot = Variable_GetSlotIndex(global, name);
    if (slot >= 0) Variable_Global_SetBySlot(kVariableIdBase + slot, NoArrayIndex, args[1]);
}

// ---------------------------------------------------------------------------
// Instance variables

EVENT_VARIABLE_BUILTIN(F_VariableInstanceExists) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    CInstance* instance = Instance_FindById(id);
    result.SetBool(instance && !instance->IsMarked() && !instance->IsDeactivated() &&
                   Variable_InstanceExists(instance, name));
}

EVENT_VARIABLE_BUILTIN(F_VariableInstanceGet) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    result.Free();
    result.InitUnset();
    if (CInstance* instance = Instance_FindById(id)) {
        int32_t variable = Variable_BuiltIn_Find(name);
        if (variable < 0) {
            const int32_t slot = Variable_FindSlotIndex(instance, name);
            variable = slot >= 0 ? kVariableIdBase + slot : -1;
        }
        if (variable >= 0 && !Variable_GetValue_Direct(instance, variable, NoArrayIndex, result)) {
            result.Free();
            result.InitUnset();
        }
    }
    UnsetToUndefined(result);
}

EVENT_VARIABLE_BUILTIN(F_VariableInstanceSet) {
    (void)result, (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    CInstance* instance = Instance_FindById(id);
    if (!instance) return;
    int32_t variable = Variable_BuiltIn_Find(name);
    if (variable < 0) {
        const int32_t slot = Variable_GetSlotIndex(instance, name);
        if (slot < 0) return;
        variable = kVariableIdBase + slot;
    }
    Variable_SetValue_Direct(instance, variable, NoArrayIndex, args[2]);
}

EVENT_VARIABLE_BUILTIN(F_VariableInstanceGetNames) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    ZNObjectBase* target = NamesTarget(id);
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    const SlotMap* map = target ? target->slotMap : nullptr;
    if (!result.arr || !map || map->Count() <= 0) return;
    if (!ScriptArray_GrowTo(result.arr, 0, map->Count() - 1)) return;
    // Slot ids of the global instance name globals, unless the new runtime
    // gives it the instance names like any other object.
    const bool globalNames = target == Variable_Global_Instance() && !Variable_NewRuntime();
    const int32_t kind = globalNames ? kVarKindGlobal : kVarKindSelf;
    ScriptValue* row = result.arr->rows[0].values;
    const int32_t length = result.arr->rows[0].length;
    int cursor = 0;
    int32_t slot = 0;
    for (int32_t i = 0; i < length && map->NextCell(cursor, &slot); ++i)
        row[i].SetNewString(Variable_GetName("", kind, kVariableIdBase + slot));
}

EVENT_VARIABLE_BUILTIN(F_VariableInstanceNamesCount) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    const ZNObjectBase* target = NamesTarget(id);
    const SlotMap* map = target ? target->slotMap : nullptr;
    result.SetReal(map ? map->Count() : -1);
}

// ---------------------------------------------------------------------------
// Game speed and extension options

EVENT_VARIABLE_BUILTIN(F_GameSetSpeed) {
    (void)result, (void)self, (void)other, (void)argc;
    const double value = Arg_GetReal(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    if (value < 0.0) {
        Error_ShowMessage("game_set_speed() - game time can't run backwards", false);
        return;
    }
    GameSpeed& speed = GameSpeed_Get();
    if (value == 0.0)
        speed.SetFPS(0.0);
    else if (type == 0)
        speed.SetFPS(value);
    else if (type == 1)
        speed.SetFPS(1000000.0 / value);
}

EVENT_VARIABLE_BUILTIN(F_GameGetSpeed) {
    (void)self, (void)other, (void)argc;
    const int32_t type = Arg_GetInt32(args, 0);
    // A record that holds no rate answers 0, not the rate GetFPS measures.
    const GameSpeed& speed = GameSpeed_Get();
    if (!speed.RateSet()) {
        result.SetReal(0.0);
        return;
    }
    const double fps = speed.GetFPS();
    result.SetReal(type == 0 ? fps : 1000000.0 / fps);
}

EVENT_VARIABLE_BUILTIN(F_ExtensionGetString) {
    (void)self, (void)other;
    if (argc != 2) {
        Error_Report("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = Arg_GetString(args, 0);
    const char* option = Arg_GetString(args, 1);
    const IniFile* ini = GameData_OptionsIni();
    if (!ini || !ini->FindSection(extension)) {
        Error_Report("extension_get_string() - Extension not found, extension name not listed with options", false);
        return;
    }
    const char* text = ini->ReadString(extension, option, "<none>");
    if (!text) {
        Error_Report("extension_get_string() - Option name not found, option name not listed with options", false);
        return;
    }
    result.SetString(text);
}

}  // namespace event_variable

// The registry of named constants: the script language's built-in names and
// the game's own constants, looked up at run time by asset_get_index, the
// input configuration, extensions and the debugger. Also the lookup of an
// asset index by name, which tries the resource tables before the constants.
#pragma once

#include <cstdint>

struct ScriptValue;

// ---------------------------------------------------------------------------
// The table. Entries are only appended; lookups search from the newest entry
// backwards, so the last definition of a name wins.

// Appends a copy of the name and of the value (strings and arrays take a
// reference). A null name adds nothing.
void Constant_Add(const char* name, const ScriptValue& value);
void Constant_AddReal(const char* name, double value);

// Not empty; first character a letter or underscore; the rest letters, digits or underscores.
bool Constant_IsValidName(const char* text);

// A constant declared by the game's options: the name, with characters of
// code 32 and below trimmed from both ends, is defined with the number 0 (the
// value text is not evaluated). An invalid name shows "Constant name %s  is
// not valid." in a message box and returns false.
bool Constant_DefineFromData(const char* name, const char* valueText);

// The constant list of the options chunk (parallel name and value texts),
// handed over by the options loader; the texts must outlive the next
// Code_Constant_Prepare.
void Constant_SetOptionConstants(const char* const* names, const char* const* values, int32_t count);
// Defines the option constants in order; false at the first one rejected.
bool Code_Constant_Prepare();

// The stored value of the newest constant whose name equals the text ignoring
// (ASCII) case, or null. The value is the table's own: do not keep it past
// Constant_FreeAll.
const ScriptValue* Constant_Find(const char* name);

// Registers the built-in constants in their fixed order, then the platform's.
void Constant_RegisterBuiltins();
// The platform's constants (operating systems, devices, browsers, service
// codes, asset types, data-structure kinds, the virtual keyboard's), under
// the same switches; the last step of Constant_RegisterBuiltins.
void Constant_RegisterPlatform();

// Releases every name and value and the arrays; count 0.
void Constant_FreeAll();

// Number of entries (every definition counts, duplicates included).
int32_t Constant_Count();
// Entry `index` in registration order (the table's own name and value, kept
// until Constant_FreeAll); false for an index outside 0..count-1.
bool Constant_GetEntry(int32_t index, const char** name, const ScriptValue** value);

// Constant_RegisterBuiltins reads two process-wide switches: Version2Mode
// (RunState.h: the data file's header major version is above 1) and the
// sandbox flag below. Both are set while a game data file is read (the
// sandbox flag also by the command line), so at a first start they are clear
// unless -steam was given, and take effect after a restart.
// Sandbox flag: -steam, the header's no-external-libraries bit, or a restart
// into another game. Leaves the external-call and file-attribute constants out.
void Constant_SetSandboxFlag(bool on);

// ---------------------------------------------------------------------------
// Asset lookup by name

// The resource name tables, in the order Asset_FindByName tries them.
enum AssetLookupKind : int {
    kAssetSprite = 0,
    kAssetLegacySound,
    kAssetObject,
    kAssetSound,
    kAssetBackground,
    kAssetPath,
    kAssetFont,
    kAssetTimeLine,
    kAssetScript,
    kAssetRoom,
    kAssetShader,
    kAssetLookupKindCount,
};

// A resource table's lookup: the index of the resource with exactly this name, or -1.
using AssetNameLookup = int32_t (*)(const char* name);
// Installed by each resource table; null restores the default (finds nothing).
// Returns the previous routine. An out-of-range kind installs nothing.
AssetNameLookup Asset_SetNameLookup(AssetLookupKind kind, AssetNameLookup lookup);
// The installed lookup of a kind; null when none (or for an out-of-range kind).
AssetNameLookup Asset_GetNameLookup(AssetLookupKind kind);

// Sets result to the number -1, then to the first index of 0 or more that the
// resource tables give for the name; failing that, to a copy of the newest
// constant with exactly (case-sensitively) this name. False when nothing matched.
bool Asset_FindByName(const char* name, ScriptValue& result);

// ---------------------------------------------------------------------------
// Message boxes of the registries (a constant name rejected, the built-in
// variable table full). The window layer installs the platform's message box;
// until then the text goes to the debug console. Null restores the default.
using RegistryMessageBoxHook = void (*)(const char* text);
RegistryMessageBoxHook Registry_SetMessageBoxHook(RegistryMessageBoxHook hook);
void Registry_ShowMessageBox(const char* text);

// ---------------------------------------------------------------------------
// The built-in constant set as static data (ConstantTable.cpp), in
// registration order. Some groups depend on the two switches above.

enum BuiltinConstantCondition : uint8_t {
    kConstAlways = 0,
    kConstMajorVersion = 1,     // only in Version2Mode
    kConstNotMajorVersion = 2,  // only without it
    kConstNotSandbox = 3,       // only without the sandbox flag
};

struct BuiltinConstantDef {
    const char* name;
    double value;
    BuiltinConstantCondition when;
};

extern const BuiltinConstantDef kBuiltinConstants[];
extern const int32_t kBuiltinConstantCount;
// The platform's set (PlatformConstants.cpp), registered after it.
extern const BuiltinConstantDef kPlatformConstants[];
extern const int32_t kPlatformConstantCount;

// Running game code outside object events: the global instance that holds
// the global variables, and the code entries that run once on it (room
// creation code, the game-end list).
#pragma once

#include <cstdint>

class CInstance;
class ZNObjectBase;
struct CodeList;

// The loader's step that makes the global instance: a script object with this
// slot capacity (unset slots), generation 3; with the new runtime it is also a
// collector root and the collector's thread starts.
void Runner_CreateGlobalInstance(int32_t slotCapacity, bool newRuntime);
bool Runner_GlobalInstanceExists();
ZNObjectBase* Runner_GlobalInstance();
// Frees it (Common_Shutdown); forgets it when the collector already freed it.
void Runner_ReleaseGlobalInstance();
void Runner_ForgetGlobalInstance();
// The global instance as the self and other of code, which takes instances;
// null when there is none. Code reaches it through its variables only: the
// per-instance built-ins refuse an object that is not a game instance.
CInstance* Runner_GlobalInstanceAsSelf();
// Who runs room creation code: the global instance with the collector on,
// else null (a temporary empty instance).
CInstance* Runner_RoomCreationCodeSelf();

// Runs code entry `codeIndex` once with the global instance as self and other
// (a temporary empty instance, deleted afterwards, when there is none).
// Nothing for a negative index.
void Runner_RunCodeOnce(int32_t codeIndex);
// Runs every entry of a code list that way, in order.
void Runner_RunCodeList(const CodeList& list);

// Shut-down: every instance of the id hash and the deferred instance lists.
void Runner_DeleteAllInstances();

// Variable access by id: its read installed for the calls, and the table of
// global flags (10000 bytes, all 0) made for each game and freed at shut-down.
void Runner_InitVariableAccess();
void Runner_AllocGlobalFlags();
void Runner_FreeGlobalFlags();

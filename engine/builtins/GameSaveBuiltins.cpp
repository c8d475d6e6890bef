// The saved-game built-ins over the commands of GameSave.h.
#include "engine/builtins/GameSaveBuiltins.h"

#include "engine/builtins/GameSave.h"
#include "engine/code/BuiltinArgs.h"

// These routines turn script argument 0 into a file name or a buffer index and pass it to the
// matching command; the command's bool is dropped and the result value stays as the caller set it.
void F_GameSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Command_SaveGame(Arg_GetString(args, 0));
}

void F_GameLoad(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Command_LoadGame(Arg_GetString(args, 0));
}

void F_GameSaveBuffer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Command_SaveGameToBuffer(Arg_GetInt32(args, 0));
}

void F_GameLoadBuffer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    Command_LoadGameFromBuffer(Arg_GetInt32(args, 0));
}

// The game and room built-ins (end, restart, room changes and the room
// order, sleep, the transition stubs) and the registrar of the game module,
// which adds the instance, collision and geometry, motion and path, saved
// game, game and room built-ins to the built-in table in their fixed order.
#pragma once

#include "engine/code/BuiltinTable.h"

// Adds the module's built-ins. instance_create exists only in games without
// layers (header major version below 2). Run once by InitTSLFunctions.
void Game_RegisterBuiltins();

namespace game_builtins {

void F_RoomGoto(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RoomGotoPrevious(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RoomGotoNext(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RoomPrevious(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RoomNext(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_RoomRestart(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// With an argument, it becomes the process exit code; the game end itself
// runs once, never from inside the game-end code.
void F_GameEnd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GameRestart(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_TransitionDefine(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_TransitionExists(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// At most 3 seconds; nothing for 0 or less.
void F_Sleep(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

}  // namespace game_builtins

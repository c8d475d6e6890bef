// The saved-game built-ins: game_save and game_load write and queue a saved
// game as a file of the save area, game_save_buffer and game_load_buffer
// through a buffer of the buffer table (engine/builtins/GameSave.h holds the
// commands they call). Registered by the game module's registrar.
#pragma once

class CInstance;
struct ScriptValue;

// game_save(file name)
void F_GameSave(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// game_load(file name)
void F_GameLoad(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// game_save_buffer(buffer)
void F_GameSaveBuffer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// game_load_buffer(buffer)
void F_GameLoadBuffer(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

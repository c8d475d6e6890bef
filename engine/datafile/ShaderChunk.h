// The SHDR chunk of the data file: the game's shaders, handed to the shader
// table and compiled as they load.
#pragma once

struct DataChunk;

// Registers the chunk's loader (GameData's chunk registration calls it).
void ShaderChunk_Register();

// Empties the shader table, then adds and compiles every shader record of the
// chunk in order (an offset of 0 adds nothing). False, with a line naming the
// problem, when a record or the code it points at lies outside the file or is
// damaged; a shader that merely fails to compile stays in the table with its
// error text.
bool Shader_LoadChunk(DataChunk& chunk);

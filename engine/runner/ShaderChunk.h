// The SHDR chunk of the data file: the game's shaders, handed to the shader
// table and compiled as they load.
#pragma once

// Registers the chunk's loader (GameData's chunk registration calls it).
void ShaderChunk_Register();

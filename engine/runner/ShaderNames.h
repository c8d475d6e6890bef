// The name lookup of the shaders, which asset_get_index and asset_get_type
// ask. The shader subsystem keeps no table in the runner yet: it hands over
// its names when it loads them, and until it does no name is a shader.
#pragma once

#include <cstdint>

// The shader names by index (borrowed: they must outlive the next call; null
// or a count of 0 clears the list).
void Shader_SetNames(const char* const* names, int32_t count);
// The lowest index whose name equals the text exactly, or -1.
int32_t Shader_FindByName(const char* name);

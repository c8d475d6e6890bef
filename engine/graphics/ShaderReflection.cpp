// Reading a shader stage record of the data file into its reflection tables.
#include "engine/graphics/Shader.h"

bool ShaderReflection_Parse(ShaderRecordRef, ShaderReflection* out) {
    *out = ShaderReflection{};
    return false;
}
void ShaderReflection_Free(ShaderReflection* reflection) { *reflection = ShaderReflection{}; }

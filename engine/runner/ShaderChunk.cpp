// The SHDR chunk loader.
#include "engine/runner/ShaderChunk.h"

void ShaderChunk_Register() {}

// The shader name list.
#include "engine/runner/ShaderNames.h"

#include <cstring>

namespace {

const char* const* g_names = nullptr;
int32_t g_count = 0;

}  // namespace

void Shader_SetNames(const char* const* names, int32_t count) {
    const bool empty = !names || count <= 0;
    g_names = empty ? nullptr : names;
    g_count = empty ? 0 : count;
}

int32_t Shader_FindByName(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_count; ++i)
        if (g_names[i] && std::strcmp(g_names[i], name) == 0) return i;
    return -1;
}

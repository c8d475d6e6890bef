// The font built-ins' module settings.
#include "engine/font/Font.h"

namespace {

// Both settings are read while a font file loads, so a change leaves fonts already made as they
// were.
bool g_addAntialias = true;
int32_t g_dynamicTextureSize = 1024;

}  // namespace

bool Font_GetAddAntialias() { return g_addAntialias; }
void Font_SetAddAntialias(bool on) { g_addAntialias = on; }
int32_t Font_GetDynamicTextureSize() { return g_dynamicTextureSize; }
void Font_SetDynamicTextureSize(int32_t size) { g_dynamicTextureSize = size; }

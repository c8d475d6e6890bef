// The built-in default fonts.
#include "engine/font/Font.h"

CFontTK* Font_CreateDefault() { return nullptr; }
CFontTK* Font_GetDefault() { return nullptr; }
void Font_DestroyDefault() {}

// Fonts made from font files: FreeType faces rasterised on demand into a glyph cache.
#include "engine/font/Font.h"

bool CFontTK::CreateFromFile(const char*, float, bool, bool, int32_t, int32_t) { return false; }
bool CFontTK::LoadFontFile() { return false; }
void CFontTK::CacheGlyph(int32_t) {}
void CFontTK::ReleaseFileFont() {}

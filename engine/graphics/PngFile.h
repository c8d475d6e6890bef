// The PNG writer behind the screen and image saving commands.
#pragma once

#include <cstdint>

// Writes width x height pixels (4 bytes each, red, green, blue, alpha; rows top
// to bottom, packed) as an 8-bit RGBA PNG file at `path` in the save area
// folder `saveArea` (LoadSave_WriteSaveFile's rules), making the missing
// folders. A libpng failure prints a "[write_png_file]" line on the debug
// console. False when nothing was written: a null path or pixels, a size not
// above 0, an encoding failure or a file that could not be written.
bool write_png_file(const char* saveArea, const char* path, const uint8_t* pixels, int32_t width, int32_t height);

// The block of built-in images compiled into the engine, drawn by
// tools/imagegen at build time (the build folder's BuiltinImageData.cpp): a
// count, {byte size, offset} per image, then the images. Start-up hands it to
// BuiltinImage_Init.
#pragma once

#include <cstdint>

const uint8_t* BuiltinImage_Block();
uint64_t BuiltinImage_BlockSize();

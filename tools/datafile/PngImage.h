// PNG images for texture pages: encoding pixels (tests, generated pages) and
// reading the size of an encoded image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes width x height RGBA pixels (4 bytes each, rows top to bottom).
bool Png_EncodeRGBA(const uint8_t* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>* out);
// Decodes a PNG into RGBA pixels; false (with a reason) when it is not a readable PNG.
bool Png_DecodeRGBA(const std::vector<uint8_t>& png, std::vector<uint8_t>* pixels, uint32_t* width,
                    uint32_t* height, std::string* error);
// True when the bytes start like a PNG file (signature and header chunk).
bool Png_LooksValid(const std::vector<uint8_t>& bytes);

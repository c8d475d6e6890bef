// White space as the script number parser understands it: the ASCII spacing
// characters, U+00A0, U+2028, and above U+00A0 whole Unicode categories.
#pragma once

#include <cstdint>

// True for U+0020, U+0009..U+000D, U+00A0 and U+2028; above U+00A0 for the
// categories Mc, Zs, Zl, Zp, Cc, Cf, Cs and Co. Code points from U+110000 up
// are unassigned and so never white space.
bool JS_IsWhiteSpace(uint32_t codePoint);

// The white-space test of the script number parser.
#include "engine/code/WhiteSpace.h"

#include <utf8proc.h>

// Answers the listed code points straight from a switch and leaves the rest above U+00A0 to
// utf8proc's category lookup.
bool JS_IsWhiteSpace(uint32_t codePoint) {
    switch (codePoint) {
    case 0x20: case 0x09: case 0x0A: case 0x0D: case 0x0B: case 0x0C: case 0xA0: case 0x2028:
        return true;
    default:
        break;
    }
    // U+0085 is category Cc yet ends here as false, while U+FEFF (Cf) passes on and counts as
    // white space.
    if (codePoint <= 0xA0 || codePoint >= 0x110000) return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(codePoint))) {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
        return true;
    default:
        return false;
    }
}

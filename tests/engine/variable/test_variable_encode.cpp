// The code point encoder the keyboard variables use: the shared UTF-8 forms,
// and the replacement character for what lies past the last code point.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/variable/BuiltinVariableDefs.h"

namespace variable_encode {

std::string Encoded(uint32_t cp) {
    char bytes[8] = {};
    const int n = Variable_EncodeUtf8(cp, bytes);
    return std::string(bytes, static_cast<size_t>(n));
}

TEST(VariableEncode, WritesEachSequenceLength) {
    struct Case {
        uint32_t cp;
        const char* bytes;
    };
    const Case cases[] = {
        {'a', "a"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // not an overlong four-byte form
        {0xFFFFFFFFu, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(Encoded(c.cp), c.bytes) << std::hex << c.cp;
    char zero[2] = {'x', 'x'};
    EXPECT_EQ(Variable_EncodeUtf8(0, zero), 1);
    EXPECT_EQ(zero[0], '\0');
}

}  // namespace variable_encode

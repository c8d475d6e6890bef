// Base64 over the standard alphabet: encoding with padding, decoding that
// stops at "=", a foreign character, the room given or the text length given.
#include "engine/io/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace test_base64 {

std::string Encode(const std::string& bytes) {
    std::vector<char> out(Base64_EncodedSize(bytes.size()));
    const size_t n = Base64_Encode(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(n + 1, out.size());
    return std::string(out.data(), n);
}

std::string Decode(const char* text, size_t textLength = SIZE_MAX) {
    const size_t n = Base64_DecodedLength(text, textLength);
    std::vector<uint8_t> out(n + 1, 0xAA);
    EXPECT_EQ(Base64_Decode(text, out.data(), out.size(), textLength), n);
    EXPECT_EQ(out[n], 0) << "terminated when room is left";
    return std::string(reinterpret_cast<char*>(out.data()), n);
}

TEST(Base64, EncodesAndDecodesTheTableOfCases) {
    const struct Case {
        std::string plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"A", "QQ=="},
        {"AB", "QUI="},
        {"ABC", "QUJD"},
        {"foob", "Zm9vYg=="},
        {std::string("{ }\0", 4), "eyB9AA=="},  // a text sent with its terminator
        {std::string("\x00\xff\xfe\x80\x7f", 5), "AP/+gH8="},
        {std::string("\xfb\xff", 2), "+/8="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(Encode(c.plain), c.encoded);
        EXPECT_EQ(Decode(c.encoded), c.plain);
    }
}

TEST(Base64, DecodingStopsAtPaddingForeignCharactersAndTheGivenLength) {
    const struct Case {
        const char* text;
        size_t textLength;
        const char* plain;
    } cases[] = {
        {"Zm9v*Zm9v", SIZE_MAX, "foo"},  // a character outside the alphabet ends the data
        {"Zm9v=Zm9v", SIZE_MAX, "foo"},  // so does "="
        {"Zm9v\nZm9v", SIZE_MAX, "foo"},
        {"Zm9vYmFy", 4, "foo"},          // never past the length given
        {"Zm9vYmFy", 6, "foob"},
        {"Zm9vY", SIZE_MAX, "foo"},      // a lone last character makes no byte
        {"", SIZE_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Decode(c.text, c.textLength), c.plain);
    }
    EXPECT_EQ(Base64_DecodedLength(nullptr), 0u);
    uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_EQ(Base64_Decode(nullptr, out, sizeof out), 0u);
}

TEST(Base64, AnUnterminatedTextIsReadOnlyUpToItsLength) {
    // Exactly the characters, no terminator: reading one byte more would be
    // outside the block (the sanitizer build catches it).
    const char characters[] = {'Q', 'U', 'J', 'D'};
    std::unique_ptr<char[]> text(new char[sizeof characters]);
    std::memcpy(text.get(), characters, sizeof characters);
    EXPECT_EQ(Decode(text.get(), sizeof characters), "ABC");
}

TEST(Base64, HostileTextOnlyEndsTheDataEarly) {
    // Every byte value once, then the alphabet: the first foreign byte (0) ends it.
    std::string hostile;
    for (int i = 1; i < 256; ++i) hostile += static_cast<char>(i);
    const size_t n = Base64_DecodedLength(hostile.c_str());
    EXPECT_EQ(n, 0u);  // byte 1 is already outside the alphabet
    std::string letters(1001, 'A');  // 1001 characters: 250 groups and a lone one
    EXPECT_EQ(Base64_DecodedLength(letters.c_str()), 750u);
    std::vector<uint8_t> small(10);
    EXPECT_EQ(Base64_Decode(letters.c_str(), small.data(), small.size()), 10u);
}

}  // namespace test_base64

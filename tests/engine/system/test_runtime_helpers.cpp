// The runner's small shared helpers: Base64, trimming, the lossy narrow copy,
// the pointer containers and the identity matrix.
#include "engine/system/RuntimeHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runtime_helpers {

class RuntimeHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager::Init(); }
};

std::string Encode(const std::string& bytes) {
    std::vector<char> out(Base64_EncodedSize(bytes.size()));
    const size_t n = Base64_Encode(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(n + 1, out.size());
    return std::string(out.data());
}

TEST_F(RuntimeHelpersTest, Base64FollowsRfc4648) {
    // The test vectors of RFC 4648, section 10.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Encode(plain), encoded);
        uint8_t out[16] = {};
        EXPECT_EQ(Base64_Decode(encoded, out, sizeof out), std::string(plain).size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), plain);
        EXPECT_EQ(Base64_DecodedLength(encoded), std::string(plain).size());
    }
    const std::string binary("\x00\xff\xfe\x80\x7f", 5);
    uint8_t back[8];
    EXPECT_EQ(Base64_Decode(Encode(binary).c_str(), back, sizeof back), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), binary);
}

TEST_F(RuntimeHelpersTest, Base64DecodingStopsAtTheFirstForeignCharacterAndAtTheOutputSize) {
    uint8_t out[16];
    std::fill(std::begin(out), std::end(out), uint8_t{0xAA});
    // "Zm9v" is "foo"; the '*' ends the text, so "YmFy" is never read.
    EXPECT_EQ(Base64_Decode("Zm9v*YmFy", out, sizeof out), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "foo");
    EXPECT_EQ(Base64_DecodedLength("Zm9v*YmFy"), 3u);
    EXPECT_EQ(Base64_DecodedLength("Zm9vYg"), 4u);  // a partial last group of two characters: one byte
    EXPECT_EQ(Base64_DecodedLength("Zm9vY"), 3u);   // a lone character makes no byte

    std::fill(std::begin(out), std::end(out), uint8_t{0xAA});
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, 4), 4u);  // never past the room given
    EXPECT_EQ(out[4], 0xAA);                            // and no terminator without room
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "foob");
    EXPECT_EQ(Base64_Decode(nullptr, out, sizeof out), 0u);
}

TEST_F(RuntimeHelpersTest, SetTrimmedDropsBlanksAndControlsAtBothEnds) {
    char* holder = nullptr;
    const std::pair<const char*, const char*> cases[] = {
        {"  hello world \t\r\n", "hello world"}, {"\x01x\x1f", "x"}, {"   ", ""}, {"", ""}, {nullptr, ""},
        {"a", "a"},
    };
    for (const auto& [text, trimmed] : cases) {
        String_SetTrimmed(&holder, text);
        ASSERT_NE(holder, nullptr);  // an all-blank text gives an empty text, not null
        EXPECT_STREQ(holder, trimmed);
    }
    MM_FREE(holder);
}

TEST_F(RuntimeHelpersTest, WideToNarrowKeepsTheLowByte) {
    const char16_t wide[] = {u'A', 0x0142, 0x20AC, u'z', 0};
    char* narrow = WideToNarrowLossy(wide);
    EXPECT_EQ(std::string(narrow), std::string("A\x42\xAC" "z"));
    MM_FREE(narrow);
    char* empty = WideToNarrowLossy(nullptr);
    EXPECT_STREQ(empty, "");
    MM_FREE(empty);
}

TEST_F(RuntimeHelpersTest, PointerListRemovalKeepsOrderAndDropsEveryOccurrence) {
    int a, b, c, d;
    PointerList list;
    for (void* p : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&a), static_cast<void*>(&c)})
        list.Add(p);
    EXPECT_TRUE(PointerList_Remove(list, &a));
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.items[0], &b);
    EXPECT_EQ(list.items[1], &c);
    EXPECT_FALSE(PointerList_Remove(list, &d));
    EXPECT_EQ(list.count, 2);
    for (int i = 0; i < 100; ++i) list.Add(&d);  // grows
    EXPECT_EQ(list.count, 102);
    EXPECT_TRUE(list.Contains(&d));
    list.Remove(&d);
    EXPECT_EQ(list.count, 2);
    EXPECT_FALSE(list.Contains(&d));
}

TEST_F(RuntimeHelpersTest, NoDeleteArrayKeepsWhatItHoldsAlive) {
    struct Thing {
        int value;
    };
    Thing one{1}, two{2};
    cARRAY_CLASS_NO_DELETE<Thing*> array;
    array.SetLength(2);
    EXPECT_EQ(array.Get(0), nullptr);
    array[0] = &one;
    array[1] = &two;
    array.SetLength(1);  // shrinking deletes nothing
    EXPECT_EQ(two.value, 2);
    array.SetLength(3);
    EXPECT_EQ(array.Get(0), &one);
    EXPECT_EQ(array.Get(1), nullptr);
    EXPECT_EQ(array.Get(5), nullptr);
    array.SetLength(0);
    EXPECT_EQ(array.Length(), 0);
    EXPECT_EQ(one.value, 1);
}

TEST_F(RuntimeHelpersTest, IdentityMatrix) {
    float m[16];
    for (float& f : m) f = 9.0f;
    Matrix_SetIdentity(m);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(m[row * 4 + col], row == col ? 1.0f : 0.0f);
}

}  // namespace runtime_helpers

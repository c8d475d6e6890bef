// Texture values handed out for page entries die with the entries: a
// background's own page when it is remade or cleared, a font's page
// rectangle when the font is reset or freed, and every entry inside the
// loaded game image when the image is replaced or released.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/datafile/GameData.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/font/Font.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_texture_value_owners {

class TextureValueOwnersTest : public texturetest::DeviceTest {
protected:
    void TearDown() override {
        TextureValue_ForgetAll();
        DeviceTest::TearDown();
    }
};

TEST_F(TextureValueOwnersTest, ABackgroundsOwnPage) {
    BackgroundImage image;
    image.CreateBlank(3, 2, 0x00FF00, false);
    ASSERT_TRUE(image.ownsPage);
    TexturePageEntry unrelated{};
    const int64_t other = TextureValue_Of(&unrelated);
    const int64_t first = TextureValue_Of(image.page);
    ASSERT_EQ(TextureValue_Entry(first), image.page);
    image.MakeOwnPage();  // a new page replaces the old one
    EXPECT_EQ(TextureValue_Entry(first), nullptr);
    const int64_t second = TextureValue_Of(image.page);
    EXPECT_EQ(TextureValue_Entry(second), image.page);
    image.Clear();
    EXPECT_EQ(TextureValue_Entry(second), nullptr);
    EXPECT_EQ(TextureValue_Entry(other), &unrelated);
}

TEST_F(TextureValueOwnersTest, EntriesInsideTheGameImage) {
    const std::vector<uint8_t> bytes(400, 0);
    GameData_SetImageCopy(bytes.data(), bytes.size());
    auto at = [](size_t offset) { return reinterpret_cast<TexturePageEntry*>(GameData_Image() + offset); };
    const int64_t start = TextureValue_Of(at(0));
    const int64_t odd = TextureValue_Of(at(17));  // entries need not be aligned in the file
    const int64_t end = TextureValue_Of(at(400 - sizeof(TexturePageEntry)));
    TexturePageEntry outside{};
    const int64_t kept = TextureValue_Of(&outside);
    ASSERT_NE(TextureValue_Entry(odd), nullptr);

    // Another image takes the place of this one.
    GameData_SetImageCopy(bytes.data(), bytes.size());
    for (int64_t v : {start, odd, end}) EXPECT_EQ(TextureValue_Entry(v), nullptr) << v;
    const int64_t fresh = TextureValue_Of(at(40));
    EXPECT_EQ(TextureValue_Entry(fresh), at(40));

    GameData_Release();
    EXPECT_EQ(TextureValue_Entry(fresh), nullptr);
    EXPECT_EQ(TextureValue_Entry(kept), &outside);
}

TEST_F(TextureValueOwnersTest, AFontsPageRectangle) {
    auto* font = new CFontTK();
    font->pageStore = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0};
    font->page = &font->pageStore;
    const int64_t first = TextureValue_Of(font->page);
    ASSERT_EQ(TextureValue_Entry(first), &font->pageStore);
    font->Reset();
    EXPECT_EQ(TextureValue_Entry(first), nullptr) << "reset for new contents";
    font->pageStore = {0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
    font->page = &font->pageStore;
    const int64_t second = TextureValue_Of(font->page);
    EXPECT_NE(second, first);
    delete font;
    EXPECT_EQ(TextureValue_Entry(second), nullptr);
}

}  // namespace test_texture_value_owners
